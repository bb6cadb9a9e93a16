#!/usr/bin/env bash
# Usage: gnome-e2e.sh QUORVANE_BINARY ARTIFACT_DIR
#
# The tray item on GNOME Shell: gnome-shell headless on Wayland with the AppIndicator extension as
# the StatusNotifierItem host, in a private session bus, a private system bus, and a mount
# namespace whose /run/systemd is empty (so that the shell does not look for logind). Checked
# through the shell's own unsafe-mode interfaces (org.gnome.Shell.Eval, org.gnome.Shell.Screenshot):
# the item shows on the top bar and its triangle stands out there; an activation as the host sends
# it opens the popup (380 x 500) and another closes it. Where the shell places the popup
# is printed, not checked: a Wayland window cannot place itself there.
# Needs root for the mount namespace and `scripts/install-deps.sh gnome`; the shell and the
# application run as the user nobody.
# Run by hand, not by CTest: about one run in two here, the extension fails to set up its proxy
# for the item ("Argument two may not be null") and shows "..." in its place for good.
set -euo pipefail

app=$1
artifacts=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

if [ "${QUORVANE_GNOME_STAGE:-}" = "" ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "SKIP: the GNOME Shell run needs root for its mount namespace"
        exit 77
    fi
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

WAYLAND_DISPLAY=wayland-0 XDG_CURRENT_DESKTOP=GNOME QUORVANE_API_URL=http://127.0.0.1:9 QUORVANE_COLOR_SCHEME=light \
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
echo "PASS: the item on GNOME Shell's top bar, legible, and its activation toggling the popup"
