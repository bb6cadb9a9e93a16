# Sourced by the Wayland end-to-end run:
#   start_sway WORKDIR            -> sway on the headless backend (pixman, no input devices) with
#                                    one 1280 x 800 output; exports WAYLAND_DISPLAY, SWAYSOCK and
#                                    DISPLAY (its XWayland) and appends its pid to sway_pids.
#   start_bar WORKDIR dark|light  -> waybar at the top, 30 px high, with only its tray (the
#                                    StatusNotifierItem host and watcher), on a dark or light bar.
#   stop_bar                      -> ends that waybar.
#   start_keyboard WORKDIR        -> a virtual keyboard that stays for the whole run. The seat has
#                                    no keyboard otherwise, and one that comes and goes with each
#                                    wtype takes the keyboard focus from the window with it.
# Needs a session bus and an XDG_RUNTIME_DIR of its own; sway will not run as root.
sway_pids=()
bar_pid=""
bar_height=30

start_sway() {
    local work=$1
    # Its buffers, and every Wayland client's, are shared memory files in /dev/shm. A desktop
    # mounts a tmpfs there that anyone may write to; a bare chroot or container may not.
    if [ ! -w /dev/shm ]; then
        echo "sway needs a writable /dev/shm (a tmpfs with mode 1777, as every desktop has)" >&2
        return 1
    fi
    cat >"$work/sway.conf" <<EOF
output HEADLESS-1 resolution 1280x800 position 0 0 scale 1
default_border none
default_floating_border none
focus_on_window_activation focus
# The rule README gives sway users who want the popup under the pointer: sway centres it on the
# pointer and keeps it on the output, which for a click on a top bar is the output's top edge.
for_window [app_id="com.quorvane.app"] move position cursor, move down $bar_height px
exec env > "$work/sway.env"
EOF
    rm -f "$work/sway.env"
    WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 WLR_HEADLESS_OUTPUTS=1 \
        sway --config "$work/sway.conf" >"$work/sway.log" 2>&1 &
    sway_pids+=($!)
    local i
    for i in $(seq 100); do
        grep -q '^SWAYSOCK=' "$work/sway.env" 2>/dev/null && break
        sleep 0.1
    done
    if ! grep -q '^SWAYSOCK=' "$work/sway.env" 2>/dev/null; then
        echo "sway did not start: $(tail -n 5 "$work/sway.log")" >&2
        return 1
    fi
    export WAYLAND_DISPLAY SWAYSOCK DISPLAY
    WAYLAND_DISPLAY=$(sed -n 's/^WAYLAND_DISPLAY=//p' "$work/sway.env")
    SWAYSOCK=$(sed -n 's/^SWAYSOCK=//p' "$work/sway.env")
    DISPLAY=$(sed -n 's/^DISPLAY=//p' "$work/sway.env")
    # As sway started from a console leaves them: no session type to tell Qt it is on Wayland.
    unset XDG_SESSION_TYPE
    export XDG_CURRENT_DESKTOP=sway
}

start_bar() {
    local work=$1 look=$2 background foreground
    if [ "$look" = dark ]; then background="#1d1f21" foreground="#ffffff"; else background="#eeeeee" foreground="#1d1f21"; fi
    mkdir -p "$work/bar"
    cat >"$work/bar/config" <<EOF
{ "layer": "top", "position": "top", "height": $bar_height, "spacing": 4,
  "modules-left": [], "modules-center": [], "modules-right": ["tray"],
  "tray": { "icon-size": 20, "spacing": 8 } }
EOF
    cat >"$work/bar/style.css" <<EOF
* { border: none; border-radius: 0; min-height: 0; font-family: "DejaVu Sans"; font-size: 13px; }
window#waybar { background: $background; color: $foreground; }
#tray { padding: 0 10px; }
EOF
    GDK_BACKEND=wayland waybar --config "$work/bar/config" --style "$work/bar/style.css" >"$work/bar-$look.log" 2>&1 &
    bar_pid=$!
    local i
    for i in $(seq 100); do
        swaymsg -t get_tree 2>/dev/null | grep -q '"name": "waybar"' && break
        # waybar is a layer surface: no node in the tree, but its watcher takes the name.
        dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.kde.StatusNotifierWatcher 2>/dev/null | grep -q true && return 0
        sleep 0.1
    done
    echo "waybar did not start: $(tail -n 5 "$work/bar-$look.log")" >&2
    return 1
}

stop_bar() {
    [ -n "$bar_pid" ] || return 0
    kill "$bar_pid" 2>/dev/null || true
    wait "$bar_pid" 2>/dev/null || true
    bar_pid=""
}

keyboard_pid=""
start_keyboard() {
    local work=$1
    mkfifo "$work/keyboard"
    wtype - <"$work/keyboard" &
    keyboard_pid=$!
    sway_pids+=($keyboard_pid)
    # Held open until the run ends: wtype keeps its keyboard while its input lasts.
    exec 7>"$work/keyboard"
}
