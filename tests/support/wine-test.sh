#!/usr/bin/env bash
# Runs one test program under Wine in a throwaway prefix of its own, removed afterwards.
# NOLT_TEMPLATE_PREFIX names a booted prefix to copy (faster than booting one per program);
# NOLT_TEST_DPI, when set, the DPI of the prefix.
set -u
exe=$1
shift
source "$(dirname "$0")/../../scripts/common.sh"

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a bash "$0" "$exe" "$@"
fi

prefix=$(mktemp -d "${TMPDIR:-/tmp}/nolt-prefix.XXXXXX")
cleanup() {
    WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1
    WINEPREFIX=$prefix wineserver -w >/dev/null 2>&1
    rm -rf "$prefix"
}
trap cleanup EXIT

export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-$NOLT_WINEDLLOVERRIDES}
if [ -n "${NOLT_TEMPLATE_PREFIX:-}" ] && [ -f "$NOLT_TEMPLATE_PREFIX/system.reg" ]; then
    cp -a "$NOLT_TEMPLATE_PREFIX/." "$prefix/"
else
    boot_test_prefix "$prefix"
fi
export WINEPREFIX=$prefix

# The DPI Wine reads as each process starts (96 unless a test asks for another).
if [ -n "${NOLT_TEST_DPI:-}" ]; then
    step "setting the prefix to $NOLT_TEST_DPI DPI" wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$NOLT_TEST_DPI" /f
fi

# A process that meets no desktop makes no window for the rest of its life, and Wine waits for
# the desktop only some seconds: under a heavy load it can take longer. So a small program asks
# first, again until it could make a window (at most about a minute); the test starts after it.
ready=${NOLT_FIXTURE_DIR:-}/desktop_ready.exe
if [ -f "$ready" ]; then
    for attempt in $(seq 1 20); do
        wine "$ready" && break
        echo "the prefix's desktop is not ready (attempt $attempt)" >&2
        sleep 3
    done
fi

wine "$exe" "$@"
