# Shared by ./run, ./test, ./bench and tests/support/wine-test.sh: the packages, the build, a fresh Wine prefix.

NOLT_PACKAGES=(cmake ninja-build g++-mingw-w64-x86-64-posix mingw-w64-tools wine64 xvfb xauth googletest)

ensure_packages() {
    local missing=()
    for package in "${NOLT_PACKAGES[@]}"; do
        dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}" >&2
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# configure_and_build DIR [TARGET...]
configure_and_build() {
    local dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" >/dev/null
    if [ $# -gt 0 ]; then
        cmake --build "$dir" --target "$@"
    else
        cmake --build "$dir"
    fi
}

# No Mono or Gecko installer; and no winemenubuilder, which Wine starts for every shortcut saved
# under the Start Menu: it would race a test deleting its shortcut and keep the file alive.
export NOLT_WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

# boot_prefix DIR: a new Wine prefix, booted and with its server stopped, ready to be copied.
# A program that crashes prints its backtrace and ends, instead of waiting in a crash dialog.
boot_prefix() {
    WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES=$NOLT_WINEDLLOVERRIDES wineboot -i >/dev/null 2>&1
    WINEPREFIX=$1 WINEDEBUG=-all wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
    WINEPREFIX=$1 wineserver -w >/dev/null 2>&1 || true
}
