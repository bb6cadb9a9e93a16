# Sourced by the runs that need a private X server:
#   start_xvfb WORKDIR [SCREEN]  -> an Xvfb (SCREEN defaults to 1280x800x24) that a client can open;
#                                   exports DISPLAY, sets xvfb_pid, appends its log to WORKDIR/xvfb.log.
# Returns non-zero, with the server's log on stderr, when three servers in turn could not be opened.

# A display number nobody here uses: no lock file, and no abstract socket of that name. Abstract
# sockets are shared by everything on the machine's network, also by servers whose /tmp is another
# (a container, a chroot), and XWayland takes the low numbers; Xvfb -displayfd sees only the lock
# files, and dies when the socket of the number it chose is taken.
free_display() {
    local n
    for n in $(shuf -i 100-999 -n 50); do
        [ -e "/tmp/.X$n-lock" ] && continue
        grep -q "@/tmp/.X11-unix/X$n\$" /proc/net/unix 2>/dev/null && continue
        echo "$n"
        return 0
    done
    return 1
}

xvfb_pid=""

start_xvfb() {
    local work=$1 screen=${2:-1280x800x24} attempt i n
    # Another server may still take the same number between the check and the start.
    for attempt in 1 2 3; do
        n=$(free_display) || break
        # -noreset: the probe below is the first client, and a server that resets when its last
        # client leaves refuses whoever connects meanwhile (the tray host, seen under load).
        Xvfb ":$n" -screen 0 "$screen" -nolisten tcp -noreset >>"$work/xvfb.log" 2>&1 &
        xvfb_pid=$!
        export DISPLAY=":$n"
        # Generous: a loaded machine may take seconds to start it.
        for i in $(seq 300); do
            xdpyinfo >/dev/null 2>&1 && return 0
            kill -0 "$xvfb_pid" 2>/dev/null || break
            sleep 0.1
        done
        kill "$xvfb_pid" 2>/dev/null
        echo "Xvfb attempt $attempt: display :$n could not be opened" >>"$work/xvfb.log"
    done
    echo "Xvfb did not start; its output:" >&2
    cat "$work/xvfb.log" >&2
    return 1
}
