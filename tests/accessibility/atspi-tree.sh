#!/usr/bin/env bash
# Usage: atspi-tree.sh QUORVANE_BINARY
#
# Runs the application in demo mode on the X server and accessibility bus that with-xvfb.sh --a11y
# started, and reads its tree over AT-SPI with atspi_tree.py. Addresses the application hands to
# the browser are written to a file instead of opening one.
set -euo pipefail

app=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-atspi.XXXXXXXX")
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

mkdir "$work/bin"
cat >"$work/bin/xdg-open" <<SH
#!/bin/sh
printf '%s\n' "\$1" >>"$work/opened"
SH
chmod +x "$work/bin/xdg-open"

PATH="$work/bin:$PATH" QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QUORVANE_COLOR_SCHEME=dark \
    "$app" --demo >"$work/app.log" 2>&1 &
app_pid=$!

set +e
/usr/bin/python3 "$here/atspi_tree.py" "$work/opened"
status=$?
set -e
if [ $status -ne 0 ]; then
    echo "--- application log" >&2
    cat "$work/app.log" >&2
fi
exit $status
