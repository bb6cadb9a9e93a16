#!/bin/bash
# with-xvfb.sh [--a11y] COMMAND... runs the command against a private Xvfb of its own and stops the
# server afterwards; the command's exit status is the script's. --a11y also starts the desktop's
# accessibility bus on the session bus (run it inside run-in-session.sh), so that Qt's AT-SPI bridge
# comes up as it does for a screen reader user.
set -u
a11y=0
if [ "${1:-}" = --a11y ]; then
    a11y=1
    shift
fi
work=$(mktemp -d)
# shellcheck source=../support/xvfb.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
if ! start_xvfb "$work" 1024x768x24; then
    rm -rf "$work"
    exit 1
fi
xvfb=$xvfb_pid
unset WAYLAND_DISPLAY
launcher=
if [ $a11y = 1 ]; then
    /usr/libexec/at-spi-bus-launcher >"$work/a11y.log" 2>&1 &
    launcher=$!
    a11y_up=0
    for _ in $(seq 300); do
        if dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
            >/dev/null 2>&1; then
            a11y_up=1
            break
        fi
        sleep 0.1
    done
    # Without it the accessibility checks would test nothing.
    if [ $a11y_up = 0 ]; then
        echo "FAIL: the accessibility bus did not start (at-spi2-core; scripts/install-deps.sh installs it)" >&2
        cat "$work/a11y.log" >&2
        kill "$launcher" "$xvfb" 2>/dev/null
        rm -rf "$work"
        exit 1
    fi
fi
"$@"
status=$?
[ -n "$launcher" ] && kill "$launcher" 2>/dev/null && wait "$launcher" 2>/dev/null
kill "$xvfb" 2>/dev/null
wait "$xvfb" 2>/dev/null
rm -rf "$work"
exit $status
