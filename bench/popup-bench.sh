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
    # shellcheck source=../tests/e2e/x-with-tray.sh
    . "$here/../tests/e2e/x-with-tray.sh"
    start_x_with_tray "$work" || return 0
    QT_QPA_PLATFORM=xcb "$bin" --seconds "$seconds" &
    local app=$!
    QT_QPA_PLATFORM=xcb "$bin" --floor --seconds "$seconds" &
    local floor=$!
    wait $app $floor
    kill "${x_pids[@]}" 2>/dev/null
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
