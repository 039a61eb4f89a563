#!/usr/bin/env bash
# The program started where Wine can load no window driver (a display nobody serves): it must
# say why it has no window, on the debug output, and end with exit code 2, not 0.
set -u
program=$1
here=$(dirname "$0")

display=4711
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
    display=$((display + 1))
done

# Wine 8 writes OutputDebugString to its "seh" channel.
output=$(DISPLAY=":$display" WINEDEBUG=warn+seh bash "$here/wine-test.sh" "$program" 2>&1)
code=$?

fail() {
    echo "$1"
    echo "$output" | tail -n 20
    exit 1
}
[ "$code" -eq 2 ] || fail "Expected exit code 2 without a main window, got $code."
grep -q "could not open its main window" <<<"$output" ||
    fail "The debug output does not say why there is no window."
echo "Exit code 2, and the debug output says why."
