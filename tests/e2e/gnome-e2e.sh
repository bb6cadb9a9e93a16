#!/usr/bin/env bash
# Usage: gnome-e2e.sh QUORVANE_BINARY ARTIFACT_DIR SIMULATOR_BINARY OTHER_WINDOW_BINARY
#
# The tray item on GNOME Shell: gnome-shell headless on Wayland with the AppIndicator extension as
# the StatusNotifierItem host, in a private session bus, a private system bus, and a mount
# namespace whose /run/systemd is empty (so that the shell does not look for logind). Checked
# through the shell's own unsafe-mode interfaces (org.gnome.Shell.Eval, org.gnome.Shell.Screenshot):
# the item shows on the top bar and its triangle stands out there; an activation as the host sends
# it opens the popup (380 x 500) and another closes it. Then, with real clicks and keys from the
# shell's own virtual input devices once the shell has finished starting: a single click shows the
# item's menu, whose "Open Quorvane" opens the popup with the focus; the sign-in page takes a typed
# token (against the simulator); a double click toggles the popup, again and again, and a single
# click still shows the menu afterwards; a click on another window closes the popup. Where the
# shell places the popup, and what a click on the empty desktop does, are printed, not checked:
# a Wayland window cannot place itself.
# Needs root for the mount namespace; the shell and the application run as the user nobody.
set -euo pipefail

app=$1
artifacts=$2
simulator=$3
other_window=$4
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

if [ "${QUORVANE_GNOME_STAGE:-}" = "" ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "FAIL: the GNOME Shell run needs root for its mount namespace" >&2
        exit 1
    fi
    for file in "$app" "$simulator" "$other_window" "$0"; do
        setpriv --reuid=nobody --regid=nogroup --clear-groups test -x "$file" \
            || { echo "FAIL: the user nobody cannot run $file (a folder above it is closed to others)" >&2; exit 1; }
    done
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-gnome.XXXXXXXX")
    trap 'rm -rf "$scratch"' EXIT
    trap 'exit 143' TERM
    trap 'exit 130' INT
    mkdir -p "$artifacts"
    chown nobody "$scratch" "$artifacts"
    set +e
    unshare --mount --propagation private -- sh -c '
        mkdir -p /run/systemd && mount -t tmpfs tmpfs /run/systemd || exit 1
        exec setpriv --reuid=nobody --regid=nogroup --clear-groups --inh-caps=-all --reset-env "$@"' sh \
        env PATH="$PATH" TMPDIR="$scratch" HOME="$scratch" QUORVANE_GNOME_STAGE=session QUORVANE_NO_KEYRING=1 \
        ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} "$0" "$@"
    rc=$?
    set -e
    exit "$rc"
fi

if [ "$QUORVANE_GNOME_STAGE" = session ]; then
    export QUORVANE_GNOME_STAGE=run
    exec "$here/../session/run-in-session.sh" "$0" "$@"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-gs.XXXXXXXX")
rm -f "$artifacts"/gnome-*.png
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    snap failure || true
    for log in app.log shell.log; do
        [ -f "$work/$log" ] && { echo "--- $log" >&2; tail -n 30 "$work/$log" >&2; }
    done
    exit 1
}

# shellcheck source=x-with-tray.sh
. "$here/x-with-tray.sh"
probe() { "$here/wayland_probe.py" "$@"; }

# The system bus the shell insists on, with nothing on it.
cat >"$work/system.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$work/system_bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default"><allow send_destination="*"/><allow receive_sender="*"/><allow own="*"/></policy>
</busconfig>
EOF
dbus-daemon --config-file="$work/system.conf" --nofork --nopidfile >"$work/system-bus.log" 2>&1 &
pids+=($!)
wait_for 10 test -S "$work/system_bus" || fail "the system bus did not start"
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/system_bus"

# The extension, enabled as gsettings would, in a keyfile of the run's own.
export GSETTINGS_BACKEND=keyfile
mkdir -p "$XDG_CONFIG_HOME/glib-2.0/settings"
cat >"$XDG_CONFIG_HOME/glib-2.0/settings/keyfile" <<EOF
[org/gnome/shell]
enabled-extensions=['ubuntu-appindicators@ubuntu.com']
disable-user-extensions=false
EOF

gnome-shell --headless --wayland --no-x11 --virtual-monitor 1280x800 --unsafe-mode >"$work/shell.log" 2>&1 &
pids+=($!)

shell_eval() {
    dbus-send --session --print-reply=literal --reply-timeout=5000 --dest=org.gnome.Shell /org/gnome/Shell \
        org.gnome.Shell.Eval string:"$1" 2>/dev/null | sed -n '2,$p' | sed 's/^ *//; s/^"//; s/"$//'
}
snap() {
    dbus-send --session --print-reply --dest=org.gnome.Shell.Screenshot /org/gnome/Shell/Screenshot \
        org.gnome.Shell.Screenshot.Screenshot boolean:false boolean:false string:"$work/shot.png" >/dev/null 2>&1 || return 1
    [ -z "${1:-}" ] || cp "$work/shot.png" "$artifacts/gnome-$1.png"
}
shell_up() { [ "$(shell_eval 'Main.layoutManager !== undefined')" = true ]; }
wait_for 40 shell_up || fail "gnome-shell did not start"
watcher() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.kde.StatusNotifierWatcher 2>/dev/null | grep -q true
}
wait_for 20 watcher || fail "the AppIndicator extension did not start its watcher"
# The shell starts in the overview; the desktop is behind it.
shell_eval 'Main.overview.hide(); true' >/dev/null

"$simulator" >"$work/sim.out" 2>&1 &
pids+=($!)
wait_for 30 grep -q '^Base URL: ' "$work/sim.out" || fail "the simulator did not start"
base=$(sed -n 's/^Base URL: //p' "$work/sim.out")
token=$(sed -n 's/^Token: //p' "$work/sim.out")

# Another application's window, to turn to.
WAYLAND_DISPLAY=wayland-0 QT_QPA_PLATFORM=wayland "$other_window" >"$work/other.log" 2>&1 &
pids+=($!)

WAYLAND_DISPLAY=wayland-0 XDG_CURRENT_DESKTOP=GNOME QUORVANE_API_URL=$base QUORVANE_COLOR_SCHEME=light \
    "$app" >"$work/app.log" 2>&1 &
pids+=($!)

# The item's box on the top bar: "X Y W H".
indicator() {
    shell_eval 'Object.entries(Main.panel.statusArea).filter(([k, v]) => k.startsWith("appindicator") && v.visible && v.width > 0).map(([k, v]) => { const [x, y] = v.get_transformed_position(); return [Math.round(x), Math.round(y), v.width, v.height].join(" "); }).join(";")'
}
# Placed on the bar: before its first layout the box has no position yet.
has_indicator() { indicator | grep -Eq '^[0-9]+ [0-9]+ [1-9][0-9]* [1-9][0-9]*$'; }
wait_for 20 has_indicator || fail "the item did not show on the top bar"
# The extension shows three dots until it has loaded the icon.
standout=0
legible() {
    read -r icon_x icon_y icon_w icon_h <<<"$(indicator)"
    snap 1-item || return 1
    read -r standout background <<<"$(probe standout "$work/shot.png" "$icon_x,$icon_y,$icon_w,$icon_h")"
    [ "$standout" -ge 60 ]
}
wait_for 30 legible || fail "the plain icon does not stand out on the top bar ($standout pixels)"
echo "item at $icon_x,$icon_y size ${icon_w}x$icon_h: $standout pixels stand out from the top bar ($background)"

item_service() {
    dbus-send --session --print-reply=literal --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
        org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher string:RegisteredStatusNotifierItems \
        2>/dev/null | tr ' ' '\n' | grep StatusNotifierItem | head -n 1 | sed 's|/.*||'
}
item_registered() { [ -n "$(item_service)" ]; }
wait_for 10 item_registered || fail "the item is not registered with the extension's watcher"
item=$(item_service)
read -r icon_x icon_y icon_w icon_h <<<"$(indicator)"
click_x=$((icon_x + icon_w / 2)) click_y=$((icon_y + icon_h / 2))
activate() {
    dbus-send --session --type=method_call --dest="$item" /StatusNotifierItem org.kde.StatusNotifierItem.Activate \
        int32:"$click_x" int32:"$click_y"
}
popup() {
    shell_eval 'global.get_window_actors().map(a => a.meta_window).filter(w => w.get_wm_class() === "com.quorvane.app" && w.showing_on_its_workspace()).map(w => { const r = w.get_frame_rect(); return [r.x, r.y, r.width, r.height, w.has_focus() ? "focused" : "unfocused"].join(" "); }).join(";")'
}
has_popup() { [ -n "$(popup)" ]; }
no_popup() { ! has_popup; }

activate
wait_for 10 has_popup || fail "an activation did not open the popup"
focused() { [ "$(popup | awk '{print $5}')" = focused ]; }
wait_for 5 focused || true
read -r popup_x popup_y popup_w popup_h focus <<<"$(popup)"
snap 2-open
echo "popup at $popup_x,$popup_y size ${popup_w}x$popup_h, $focus; the click was at $click_x,$click_y"
[ "$popup_w" -eq 380 ] && [ "$popup_h" -eq 500 ] || fail "the popup is ${popup_w}x$popup_h"
# Not checked either: the shell maps a window that an activation over the bus opens without the
# focus (no activation token comes with the click), and gives it the focus only when clicked.
activate
wait_for 5 no_popup || fail "a second activation did not close the popup"

# From here on real clicks, through a virtual pointer of the shell's own seat, once the shell has
# finished starting (before that, the overview may still come up over the popup).
# The shell shows the overview when it has started; hidden then, it stays hidden.
started() {
    [ "$(shell_eval 'Main.layoutManager._startingUp === false')" = true ] || return 1
    [ "$(shell_eval 'Main.overview.visible')" = false ] && [ "$(shell_eval 'Main.overview.animationInProgress')" = false ] \
        && return 0
    shell_eval 'Main.overview.hide(); true' >/dev/null
    return 1
}
wait_for 20 started || fail "the shell did not finish starting"
# Made once and kept: a keyboard that comes with the first key press loses it, as clients learn
# of the new keyboard only after that press.
shell_eval "(() => { const Clutter = imports.gi.Clutter;
    const seat = Clutter.get_default_backend().get_default_seat();
    global._quorvanePointer = seat.create_virtual_device(Clutter.InputDeviceType.POINTER_DEVICE);
    global._quorvaneKeyboard = seat.create_virtual_device(Clutter.InputDeviceType.KEYBOARD_DEVICE);
    return true; })()" >/dev/null
sleep 0.5
# click X Y [BUTTON [COUNT]]
click() {
    shell_eval "(() => { const Clutter = imports.gi.Clutter;
        const p = global._quorvanePointer;
        p.notify_absolute_motion(Clutter.CURRENT_TIME, $1, $2);
        for (let i = 0; i < ${4:-1}; i++) {
            p.notify_button(Clutter.CURRENT_TIME, ${3:-1}, Clutter.ButtonState.PRESSED);
            p.notify_button(Clutter.CURRENT_TIME, ${3:-1}, Clutter.ButtonState.RELEASED);
        }
        return true; })()" >/dev/null
}
indicator_js='Object.entries(Main.panel.statusArea).filter(([k, v]) => k.startsWith("appindicator"))[0][1]'
menu_open() { [ "$(shell_eval "$indicator_js.menu.isOpen")" = true ]; }
menu_closed() { [ "$(shell_eval "$indicator_js.menu.isOpen")" = false ]; }
menu_labels() { shell_eval "$indicator_js.menu._getMenuItems().filter(i => i.label).map(i => i.label.text).join('|')"; }
# The centre of the menu entry with that label: "X Y".
menu_entry() {
    shell_eval "$indicator_js.menu._getMenuItems().filter(i => i.label && i.label.text === '$1').map(i => { const [x, y] = i.get_transformed_position(); return [Math.round(x + i.width / 2), Math.round(y + i.height / 2)].join(' '); })[0] || ''"
}
supports_activation() { [ "$(shell_eval "$indicator_js._indicator.supportsActivation")" = true ]; }

click "$click_x" "$click_y"
wait_for 5 menu_open || fail "a single click on the item did not show its menu"
labels=$(menu_labels)
echo "a single click shows the menu: $labels"
case "$labels" in
    *"Open Quorvane|Refresh|Quit") ;;
    *) fail "the menu does not end with Open Quorvane, Refresh, Quit: $labels" ;;
esac
no_popup || fail "a single click opened the popup as well as the menu"
snap 3-menu
read -r entry_x entry_y <<<"$(menu_entry 'Open Quorvane')"
[ -n "$entry_y" ] || fail "no Open Quorvane entry to click"
click "$entry_x" "$entry_y"
wait_for 10 has_popup || fail "Open Quorvane in the menu did not open the popup"
wait_for 5 focused || true
read -r popup_x popup_y popup_w popup_h focus <<<"$(popup)"
snap 4-open-from-menu
echo "from the menu: popup at $popup_x,$popup_y, $focus"
[ "$focus" = focused ] || fail "the popup opened from the menu does not have the focus"
menu_closed || fail "the menu stayed open"

# Typing reaches the sign-in page: Continue (the first control), then the token field takes the
# focus by itself; from the field past "Cancel" to "Connect".
keys() {
    local v
    for v in "$@"; do
        shell_eval "(() => { const Clutter = imports.gi.Clutter;
            global._quorvaneKeyboard.notify_keyval(Clutter.CURRENT_TIME, $v, Clutter.KeyState.PRESSED);
            global._quorvaneKeyboard.notify_keyval(Clutter.CURRENT_TIME, $v, Clutter.KeyState.RELEASED);
            return true; })()" >/dev/null
        sleep 0.02
    done
}
tab=0xff09 enter=0xff0d
sleep 0.5
keys $tab $enter
sleep 0.8
token_keys=()
for ((i = 0; i < ${#token}; i++)); do token_keys+=("$(printf '%d' "'${token:i:1}")"); done
keys "${token_keys[@]}"
sleep 0.3
snap 5-token-typed
keys $tab $tab $enter
signed_in() { [ "$("$app" --status 2>/dev/null | python3 -c 'import json,sys; print(json.loads(sys.stdin.readline())["class"])')" != signed-out ]; }
wait_for 15 signed_in || fail "the typed token did not sign in: $("$app" --status 2>&1)"
echo "typing reaches the popup: the typed token signed in"

# A double click toggles the popup, again and again.
sleep 1
for round in 1 2 3; do
    click "$click_x" "$click_y" 1 2
    wait_for 5 no_popup || fail "double click $round did not close the popup"
    sleep 1
    click "$click_x" "$click_y" 1 2
    wait_for 10 has_popup || fail "double click $round did not open the popup"
    sleep 1
done
read -r popup_x popup_y popup_w popup_h focus <<<"$(popup)"
echo "a double click toggles the popup (three rounds); it opens at $popup_x,$popup_y, $focus"
menu_closed || fail "a double click left the menu open"
supports_activation || fail "the extension did not learn from the double clicks that the item takes Activate"

# Now that it has, a single click still shows the menu (after the double-click time), and again.
click "$click_x" "$click_y" 1 2
wait_for 5 no_popup || fail "a double click did not close the popup"
sleep 1
for round in 1 2; do
    click "$click_x" "$click_y"
    wait_for 5 menu_open || fail "single click $round after a double click did not show the menu"
    # Signed in, it lists the newest deployments first.
    [ "$round" = 1 ] && { labels=$(menu_labels); echo "signed in, the menu: $labels"; }
    case "$labels" in *": "*"|Open Quorvane|Refresh|Quit") ;; *) fail "the signed-in menu lists no deployments: $labels" ;; esac
    sleep 0.3
    click "$click_x" "$click_y"
    wait_for 5 menu_closed || fail "a single click on the item did not close its menu"
    sleep 1
done
no_popup || fail "a single click opened the popup"
echo "after a double click, a single click still shows (and hides) the menu"
# A right click shows the same menu.
click "$click_x" "$click_y" 3
wait_for 5 menu_open || fail "a right click did not show the menu"
click "$click_x" "$click_y" 3
wait_for 5 menu_closed || fail "a second right click did not close the menu"
no_popup || fail "a right click opened the popup"
sleep 1

# A click on another window closes it.
click "$click_x" "$click_y" 1 2
wait_for 10 has_popup || fail "a double click did not open the popup"
sleep 1
other_rect() {
    shell_eval 'global.get_window_actors().map(a => a.meta_window).filter(w => w.get_title() === "Other window").map(w => { const r = w.get_frame_rect(); return [r.x, r.y, r.width, r.height].join(" "); })[0] || ""'
}
read -r other_x other_y other_w other_h <<<"$(other_rect)"
[ -n "$other_h" ] || fail "the other window is not on the screen"
read -r popup_x popup_y popup_w popup_h focus <<<"$(popup)"
# A point of the other window outside the popup.
spot=""
for candidate in "$((other_x + other_w - 10)) $((other_y + other_h - 10))" "$((other_x + 10)) $((other_y + other_h - 10))" \
    "$((other_x + other_w - 10)) $((other_y + 10))" "$((other_x + 10)) $((other_y + 10))"; do
    read -r sx sy <<<"$candidate"
    if [ "$sx" -lt "$popup_x" ] || [ "$sx" -ge $((popup_x + popup_w)) ] || [ "$sy" -lt "$popup_y" ] || [ "$sy" -ge $((popup_y + popup_h)) ]; then
        spot=$candidate
        break
    fi
done
[ -n "$spot" ] || fail "the other window ($other_x,$other_y ${other_w}x$other_h) lies under the popup"
read -r sx sy <<<"$spot"
click "$sx" "$sy"
wait_for 5 no_popup || fail "a click on another window did not close the popup"
echo "a click on another window ($sx,$sy) closes the popup"
sleep 1
click "$click_x" "$click_y" 1 2
wait_for 10 has_popup || fail "a double click did not open the popup"
sleep 1

# Where turning away leads, measured: a click on the empty desktop (well clear of the other window).
click 1200 780
sleep 1
has_popup && away=stays || away=closes
echo "a click on the empty desktop: the popup $away"
has_popup && { click "$click_x" "$click_y" 1 2; wait_for 5 no_popup || true; }
echo "PASS: the item on GNOME Shell's top bar, legible; its activation, single click (menu) and double click (popup)"
