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
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
exec 3>&-
# Generous: a loaded machine may take seconds to start it.
for _ in $(seq 300); do [ -s "$work/display" ] && break; sleep 0.1; done
if [ ! -s "$work/display" ]; then
    echo "Xvfb did not start" >&2
    cat "$work/xvfb.log" >&2
    kill "$xvfb" 2>/dev/null
    rm -rf "$work"
    exit 1
fi
export DISPLAY=":$(cat "$work/display")"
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
