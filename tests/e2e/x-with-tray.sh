# Sourced by the end-to-end run and the popup benchmark:
#   start_x_with_tray WORKDIR  -> a private Xvfb with trayer docked at the top right; exports
#                                 DISPLAY and appends both processes to the array x_pids.
# Returns non-zero, with a line on stderr, when either does not come up within ten seconds.
x_pids=()

start_x_with_tray() {
    local work=$1
    # Xvfb picks a free display number and writes it to the descriptor.
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    x_pids+=($!)
    exec 3>&-
    local i
    for i in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    if [ ! -s "$work/display" ]; then
        echo "Xvfb did not start" >&2
        return 1
    fi
    export DISPLAY=":$(cat "$work/display")"
    unset WAYLAND_DISPLAY
    trayer --edge top --align right --widthtype request --height 24 --SetDockType true --transparent false \
        >"$work/trayer.log" 2>&1 &
    x_pids+=($!)
    for i in $(seq 100); do
        xdotool search --onlyvisible --class trayer >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "the tray host did not start" >&2
    return 1
}
