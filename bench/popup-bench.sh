#!/usr/bin/env bash
# Usage: popup-bench.sh BENCH_POPUP [SECONDS]
#
# Runs the application's start, popup and idle figures and the bare-window floor side by side, on a
# private X server with a tray host and a private session bus. Prints figures; never fails a build.
set -uo pipefail
bin=$1
seconds=${2:-60}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

inner() {
    local work
    work=$(mktemp -d)
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    local xvfb=$!
    exec 3>&-
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    export DISPLAY=":$(cat "$work/display")"
    trayer --edge top --align right --widthtype request --height 24 --SetDockType true >/dev/null 2>&1 &
    local trayer=$!
    for _ in $(seq 100); do xdotool search --onlyvisible --class trayer >/dev/null 2>&1 && break; sleep 0.1; done
    QT_QPA_PLATFORM=xcb "$bin" --seconds "$seconds" &
    local app=$!
    QT_QPA_PLATFORM=xcb "$bin" --floor --seconds "$seconds" &
    local floor=$!
    wait $app $floor
    kill $trayer $xvfb 2>/dev/null
    rm -rf "$work"
}

if [ "${1:-}" = --inner ]; then
    shift
    bin=$1 seconds=$2
    inner
    exit 0
fi
QUORVANE_NO_KEYRING=1 "$here/../tests/session/run-in-session.sh" "$0" --inner "$bin" "$seconds"
exit 0
