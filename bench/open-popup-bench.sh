#!/usr/bin/env bash
# Usage: open-popup-bench.sh BENCH_OPEN_POPUP [SECONDS]
#
# The open popup's CPU and frames with nothing building, with one deployment building, and a bare
# window running Qt's busy indicator for comparison, on a private X server with a tray host.
# Prints figures; never fails a build.
set -uo pipefail
bin=$1
seconds=${2:-30}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

inner() {
    local work
    work=$(mktemp -d)
    # shellcheck source=../tests/e2e/x-with-tray.sh
    . "$here/../tests/e2e/x-with-tray.sh"
    start_x_with_tray "$work" || return 0
    # One after the other: each has the machine to itself.
    QT_QPA_PLATFORM=xcb "$bin" --seconds "$seconds"
    QT_QPA_PLATFORM=xcb "$bin" --seconds "$seconds" --building
    QT_QPA_PLATFORM=xcb "$bin" --seconds "$seconds" --spinner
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
