#!/usr/bin/env bash
# Usage: on-x.sh PROGRAM ARGS...
# Runs a test program on a private Xvfb with the xcb platform, so menus and pointer grabs are the
# X server's own. Runs inside a private D-Bus session (run-in-session.sh).
set -euo pipefail

work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-x.XXXXXXXX")
xvfb=""
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=../support/xvfb.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
start_xvfb "$work" || exit 1
xvfb=$xvfb_pid
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb
"$@"
