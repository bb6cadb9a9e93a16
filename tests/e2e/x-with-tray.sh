# Sourced by the end-to-end run and the popup benchmark:
#   start_x_with_tray WORKDIR  -> a private Xvfb with trayer docked at the top right; exports
#                                 DISPLAY and appends both processes to the array x_pids.
# Returns non-zero, with a line on stderr, when either does not come up within 30 seconds.
# Also wait_for, and the finders of our windows on that display: icon_window, popup_window.
x_pids=()

# shellcheck source=../support/xvfb.sh
. "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"

start_x_with_tray() {
    local work=$1 i
    start_xvfb "$work" || return 1
    x_pids+=("$xvfb_pid")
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
