#!/usr/bin/env bash
# Installs what is missing, builds Quorvane and starts it in demo mode: against a built-in demo
# service on 127.0.0.1, signed in with the demo token, without touching the keyring or the
# preferences. Extra arguments go to the application; `./scripts/run.sh --help` lists them (and
# needs no display, like --version, --status and --autostart).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/quiet-build.sh

./scripts/install-deps.sh build

cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_BUILD_TESTS=OFF -DQUORVANE_BUILD_BENCH=OFF >/dev/null
quiet_build build/run/build.log build/run -j "$(nproc)" --target quorvane

for arg in "$@"; do
    case "$arg" in
        -h | --help | --help-all | -v | --version | --status | --follow | --text | --autostart | --autostart=*)
            exec build/run/src/shell/quorvane "$@" ;;
    esac
done
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Built build/run/src/shell/quorvane, but there is no display to show it on (DISPLAY and WAYLAND_DISPLAY are unset)." >&2
    exit 1
fi
echo "Starting Quorvane in demo mode: click the triangle in the system tray."
exec build/run/src/shell/quorvane --demo "$@"
