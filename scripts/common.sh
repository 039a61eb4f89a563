# Shared by ./run, ./test, ./bench and tests/support/wine-test.sh: the commands and packages,
# the build, a fresh Wine prefix.

# What the scripts call, and the Debian package that brings it. Debian's wine64 only recommends
# the package wine, which holds the wine, wineboot and wineserver commands: both are named.
NOLT_COMMANDS=(
    cmake:cmake
    ctest:cmake
    ninja:ninja-build
    x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64-posix
    x86_64-w64-mingw32-windres:binutils-mingw-w64-x86-64
    x86_64-w64-mingw32-dlltool:binutils-mingw-w64-x86-64
    clang++:clang
    ld.lld:lld
    wine:wine
    wineboot:wine
    wineserver:wine
    xvfb-run:xvfb
    xauth:xauth
    openssl:openssl
    osslsigncode:osslsigncode
)
# Files that no command stands for: the GoogleTest sources, the JSON library's headers.
NOLT_FILES=(
    /usr/src/googletest/CMakeLists.txt:googletest
    /usr/include/nlohmann/json.hpp:nlohmann-json3-dev
)
# Installed with the rest, though nothing is looked up for them.
NOLT_EXTRA_PACKAGES=(wine64 mingw-w64-tools)

# Each step's output goes to a log of its own; a step that fails says so and where to look.
NOLT_LOG_DIR=${NOLT_LOG_DIR:-${TMPDIR:-/tmp}/nolt-logs}

# step NAME COMMAND...: runs COMMAND with its output in a log; on failure names the step, shows
# the end of its log and stops the script with the step's exit code.
step() {
    local name=$1
    shift
    mkdir -p "$NOLT_LOG_DIR"
    local log
    log="$NOLT_LOG_DIR/$(echo "$name" | tr -c 'A-Za-z0-9\n' '-').log"
    local code=0
    "$@" >"$log" 2>&1 || code=$?
    [ "$code" -eq 0 ] && return 0
    {
        echo "Failed: $name (exit code $code). The last lines of its output:"
        tail -n 20 "$log" | sed 's/^/    /'
        echo "Its whole output is in $log."
    } >&2
    exit "$code"
}

missing_packages() {
    local entry
    for entry in "${NOLT_COMMANDS[@]}"; do
        command -v "${entry%%:*}" >/dev/null 2>&1 || echo "${entry##*:}"
    done
    for entry in "${NOLT_FILES[@]}"; do
        [ -e "${entry%%:*}" ] || echo "${entry##*:}"
    done
    for entry in "${NOLT_EXTRA_PACKAGES[@]}"; do
        dpkg -s "$entry" >/dev/null 2>&1 || echo "$entry"
    done
}

# Stops with one line for the first command or file still missing.
check_commands() {
    local entry
    for entry in "${NOLT_COMMANDS[@]}"; do
        if ! command -v "${entry%%:*}" >/dev/null 2>&1; then
            echo "Missing command: ${entry%%:*} (install the Debian package ${entry##*:})." >&2
            exit 127
        fi
    done
    for entry in "${NOLT_FILES[@]}"; do
        if [ ! -e "${entry%%:*}" ]; then
            echo "Missing file: ${entry%%:*} (install the Debian package ${entry##*:})." >&2
            exit 127
        fi
    done
}

# Every package the scripts need, named here as apt-get is given them; apt-get leaves the ones
# already installed as they are.
install_packages() {
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    step "apt-get update" "${sudo[@]}" apt-get update
    step "apt-get install" env DEBIAN_FRONTEND=noninteractive "${sudo[@]}" \
        apt-get install -y --no-install-recommends \
        cmake ninja-build g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools \
        clang lld wine wine64 xvfb xauth googletest nlohmann-json3-dev openssl osslsigncode
}

ensure_packages() {
    local missing
    mapfile -t missing < <(missing_packages | sort -u)
    if [ ${#missing[@]} -gt 0 ]; then
        echo "Installing: ${missing[*]}" >&2
        install_packages
    fi
    check_commands
}

# cmake_configure DIR TOOLCHAIN [CMAKE-OPTION...]: a Release build with Ninja for the toolchain file
# cmake/TOOLCHAIN.cmake.
cmake_configure() {
    local dir=$1 toolchain=$2
    shift 2
    step "cmake configure of $dir" cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/$toolchain.cmake" "$@"
}

# configure_and_build DIR [TARGET...]: the GCC build, which the tests and the benchmark use.
configure_and_build() {
    local dir=$1
    shift
    cmake_configure "$dir" mingw-w64-x86_64
    # The build prints its own errors.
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
    step "booting the Wine prefix $1" env WINEPREFIX="$1" WINEDEBUG=-all \
        WINEDLLOVERRIDES="$NOLT_WINEDLLOVERRIDES" wineboot -i
    step "setting up the Wine prefix $1" env WINEPREFIX="$1" WINEDEBUG=-all \
        wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f
    # Wine writes Winlogon's Shell (explorer.exe), which nothing here needs: the tests and the
    # benchmark write the Winlogon values they look at themselves. A Wine without it has none to clear.
    env WINEPREFIX="$1" WINEDEBUG=-all wine reg delete 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\Winlogon' \
        /v Shell /f >/dev/null 2>&1 || true
    WINEPREFIX=$1 wineserver -w >/dev/null 2>&1 || true
}

# boot_test_prefix DIR: a prefix for the tests. Its windows are left unmanaged (Managed=N of
# Wine's X11 driver): under Xvfb no window manager answers, and Wine waits two seconds for one
# each time a managed window that was shown is hidden or destroyed (a program's main window on
# close, every message box). The benchmark's prefixes keep Wine's default.
boot_test_prefix() {
    boot_prefix "$1"
    step "leaving the windows of the Wine prefix $1 unmanaged" env WINEPREFIX="$1" WINEDEBUG=-all \
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f
    WINEPREFIX=$1 wineserver -w >/dev/null 2>&1 || true
}
