# Sourced by the end-to-end run and the popup benchmark:
#   start_x_with_tray WORKDIR  -> a private Xvfb with trayer docked at the top right; exports
#                                 DISPLAY and appends both processes to the array x_pids.
# Returns non-zero, with a line on stderr, when either does not come up within 30 seconds.
# Also wait_for, and the finders of our windows on that display: icon_window, popup_window.
x_pids=()

# One Xvfb on a display number of its choosing; 0 once a client can open that display.
start_xvfb() {
    local work=$1 pid i
    rm -f "$work/display"
    # Xvfb picks a free display number and writes it to the descriptor.
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp >>"$work/xvfb.log" 2>&1 &
    pid=$!
    x_pids+=($pid)
    exec 3>&-
    for i in $(seq 300); do [ -s "$work/display" ] && break; sleep 0.1; done
    [ -s "$work/display" ] || return 1
    export DISPLAY=":$(cat "$work/display")"
    for i in $(seq 100); do
        xdpyinfo >/dev/null 2>&1 && return 0
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill "$pid" 2>/dev/null
    return 1
}

start_x_with_tray() {
    local work=$1 attempt i
    # Seen twice in parallel runs: the server reported its display and no client could open it.
    # Another X server starting beside it is the likely cause; a new Xvfb picks another number.
    for attempt in 1 2 3; do
        start_xvfb "$work" && break
        echo "Xvfb attempt $attempt: display '${DISPLAY:-}' could not be opened" >>"$work/xvfb.log"
    done
    if ! xdpyinfo >/dev/null 2>&1; then
        echo "Xvfb did not start; its output:" >&2
        cat "$work/xvfb.log" >&2
        return 1
    fi
    unset WAYLAND_DISPLAY
    trayer --edge top --align right --widthtype request --height 24 --SetDockType true --transparent false \
        >"$work/trayer.log" 2>&1 &
    x_pids+=($!)
    for i in $(seq 300); do
        xdotool search --onlyvisible --class trayer >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    echo "the tray host did not start; its output:" >&2
    cat "$work/trayer.log" >&2
    return 1
}

# wait_for SECONDS COMMAND...: runs the command until it succeeds; fails after that many seconds.
# The deadlines are generous: on a loaded machine, and under the sanitizers, things take seconds.
wait_for() {
    local seconds=$1; shift
    local deadline=$((SECONDS + seconds))
    until "$@" >/dev/null 2>&1; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.1
    done
}

# A visible window of ours whose size the caller names: the small one the tray host embeds is the
# icon, the 380 x 500 one is the popup.
our_window() {
    local wanted=$1 w
    for w in $(xdotool search --onlyvisible --class quorvane 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$w")"
        if { [ "$wanted" = icon ] && [ "$WIDTH" -le 64 ] && [ "$HEIGHT" -le 64 ]; } \
            || { [ "$wanted" = popup ] && [ "$WIDTH" -eq 380 ] && [ "$HEIGHT" -eq 500 ]; }; then
            echo "$w"
            return 0
        fi
    done
    return 1
}
icon_window() { our_window icon; }
popup_window() { our_window popup; }
no_popup() { ! popup_window; }
