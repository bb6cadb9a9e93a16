#!/usr/bin/env bash
# Usage: wayland-e2e.sh QUORVANE_BINARY SIMULATOR_BINARY ARTIFACT_DIR
#
# The application end to end on a Wayland compositor: sway on its headless backend with waybar's
# tray as the StatusNotifierItem host, in a private session bus with a real keyring
# (run-in-session.sh), against the simulator. Checked with grim screenshots and sway's tree:
#   1. the item shows in waybar's tray and its plain triangle stands out on a dark bar and on a
#      light one, whichever appearance the application has;
#   2. an activation as the host sends it opens the popup, floating at 380 x 500 beside the
#      icon; another closes it; focusing another window and switching workspaces close it;
#   3. the sign-in page takes a token typed through the compositor's virtual keyboard, and
#      "Connect" signs in against the simulator;
#   4. the item's exported menu lists the deployments and the commands, and "Open Quorvane" opens
#      the popup with the focus;
#   5. an activation token handed to the item reaches the compositor with the popup's surface.
# sway will not run as root, so as root the whole run is handed to the unprivileged user nobody,
# with a scratch folder of its own for HOME, the runtime folder and the bus.
set -euo pipefail

app=$1
simulator=$2
artifacts=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

if [ "$(id -u)" -eq 0 ]; then
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-wayland.XXXXXXXX")
    trap 'rm -rf "$scratch"' EXIT
    trap 'exit 143' TERM
    trap 'exit 130' INT
    mkdir -p "$artifacts"
    chown nobody "$scratch" "$artifacts"
    for file in "$app" "$simulator" "$0"; do
        setpriv --reuid=nobody --regid=nogroup --clear-groups test -x "$file" \
            || { echo "FAIL: the user nobody cannot run $file (a folder above it is closed to others)" >&2; exit 1; }
    done
    set +e
    setpriv --reuid=nobody --regid=nogroup --clear-groups --inh-caps=-all --reset-env \
        env PATH="$PATH" TMPDIR="$scratch" HOME="$scratch" ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} \
        ${UBSAN_OPTIONS:+UBSAN_OPTIONS="$UBSAN_OPTIONS"} ${LSAN_OPTIONS:+LSAN_OPTIONS="$LSAN_OPTIONS"} \
        "$0" "$@"
    rc=$?
    set -e
    exit "$rc"
fi

if [ "${QUORVANE_IN_SESSION:-}" != 1 ]; then
    exec "$here/../session/run-in-session.sh" "$0" "$@"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-wl.XXXXXXXX")
mkdir -p "$artifacts"
rm -f "$artifacts"/wayland-*.png
pids=()
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    stop_bar 2>/dev/null || true
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    snap failure || true
    for log in app.log sway.log; do
        [ -f "$work/$log" ] && { echo "--- $log" >&2; tail -n 40 "$work/$log" >&2; }
    done
    exit 1
}

# shellcheck source=x-with-tray.sh
. "$here/x-with-tray.sh"
# shellcheck source=sway-with-bar.sh
. "$here/sway-with-bar.sh"
probe() { "$here/wayland_probe.py" "$@"; }

shot() { grim -t ppm "$work/shot.ppm"; }
snap() { grim "$artifacts/wayland-$1.png" 2>/dev/null || true; }
tree() { swaymsg -t get_tree >"$work/tree.json"; }

"$simulator" >"$work/sim.out" 2>&1 &
pids+=($!)
wait_for 30 grep -q '^Base URL: ' "$work/sim.out" || fail "the simulator did not start"
base=$(sed -n 's/^Base URL: //p' "$work/sim.out")
token=$(sed -n 's/^Token: //p' "$work/sim.out")

start_sway "$work" || fail "no compositor"
start_keyboard "$work"
pids+=("${sway_pids[@]}")
echo "sway: $WAYLAND_DISPLAY, XWayland $DISPLAY"

start_app() {
    QUORVANE_API_URL=$base QUORVANE_COLOR_SCHEME=$1 "$app" >>"$work/app.log" 2>&1 &
    app_pid=$!
}
stop_app() {
    kill -TERM "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
}

# The item's bus name as the host's watcher lists it ("name/path" or "name").
item_service() {
    dbus-send --session --print-reply=literal --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
        org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher \
        string:RegisteredStatusNotifierItems 2>/dev/null | tr ' ' '\n' | grep StatusNotifierItem | head -n 1 | sed 's|/.*||'
}
item_registered() { [ -n "$(item_service)" ]; }

# The icon on the bar: sets icon_x, icon_y, icon_w, icon_h and icon_strong (its pixels that stand
# out from the bar).
find_icon() {
    shot || return 1
    local line
    line=$(probe icon "$work/shot.ppm" "$bar_height") || return 1
    read -r icon_x icon_y icon_w icon_h icon_strong bar_colour <<<"$line"
    [ "$icon_w" -ge 8 ] && [ "$icon_w" -le 40 ]
}

# 1. Legible on a dark bar and on a light one, each with the application in the other appearance:
# the case where following the appearance alone goes wrong.
for combination in dark:light light:dark; do
    bar=${combination%%:*} scheme=${combination##*:}
    start_bar "$work" "$bar" || fail "waybar did not start"
    start_app "$scheme"
    wait_for 20 item_registered || fail "the item did not register with waybar's watcher"
    wait_for 10 find_icon || fail "no icon appeared on the $bar bar"
    sleep 0.5
    find_icon || fail "the icon went away on the $bar bar"
    snap "1-$bar-bar"
    echo "$bar bar ($bar_colour), $scheme appearance: icon at $icon_x,$icon_y size ${icon_w}x$icon_h, $icon_strong pixels stand out"
    [ "$icon_strong" -ge 40 ] || fail "the plain icon does not stand out on the $bar bar ($icon_strong pixels)"
    stop_app
    stop_bar
done

# 2. Activation, placement and closing, on the dark bar.
start_bar "$work" dark || fail "waybar did not start"
# Another window to hand the focus to.
xeyes >/dev/null 2>&1 &
pids+=($!)
start_app light
wait_for 20 item_registered || fail "the item did not register"
wait_for 10 find_icon || fail "no icon on the bar"
item=$(item_service)
click_x=$((icon_x + icon_w / 2)) click_y=$((icon_y + icon_h / 2))
# The host passes the pointer's position; the pointer is where the user clicked.
swaymsg "seat - cursor set $click_x $click_y" >/dev/null
activate() {
    dbus-send --session --type=method_call --dest="$item" /StatusNotifierItem org.kde.StatusNotifierItem.Activate \
        int32:"$click_x" int32:"$click_y"
}
popup_window() { tree && probe window "$work/tree.json"; }
no_popup() { ! popup_window; }

activate
wait_for 10 popup_window || fail "an activation did not open the popup"
sleep 0.5
read -r popup_x popup_y popup_w popup_h placement focus <<<"$(popup_window)"
snap 2-open
echo "popup at $popup_x,$popup_y size ${popup_w}x$popup_h, $placement, $focus; icon centre $click_x,$click_y"
[ "$popup_w" -eq 380 ] && [ "$popup_h" -eq 500 ] || fail "the popup is ${popup_w}x$popup_h"
[ "$placement" = floating ] || fail "the popup is tiled"
[ "$focus" = focused ] || fail "the popup does not have the focus"
gap_y=$((popup_y - (icon_y + icon_h)))
[ "$click_x" -ge "$popup_x" ] && [ "$click_x" -le $((popup_x + popup_w)) ] && [ "$gap_y" -ge 0 ] && [ "$gap_y" -le 40 ] \
    || fail "the popup at $popup_x,$popup_y is not beside the icon at $icon_x,$icon_y"

activate
wait_for 5 no_popup || fail "a second activation did not close the popup"
sleep 0.5
popup_window >/dev/null && fail "the popup opened again after closing"

activate
wait_for 10 popup_window || fail "the popup did not open again"
sleep 0.3
swaymsg '[class="XEyes"] focus' >/dev/null
wait_for 5 no_popup || fail "focusing another window did not close the popup"
# An activation right after losing the focus counts as the click that took it.
sleep 0.5

activate
wait_for 10 popup_window || fail "the popup did not open again"
sleep 0.3
swaymsg workspace 2 >/dev/null
wait_for 5 no_popup || fail "switching workspaces did not close the popup"
swaymsg workspace 1 >/dev/null
sleep 0.5
echo "step 2: opened beside the icon, closed by a second activation, another window and a workspace switch"

# 3. The token typed through the virtual keyboard; Connect signs in.
activate
wait_for 10 popup_window || fail "the popup did not open for the sign-in"
sleep 0.5
snap 3-sign-in
# Continue (the first control), then the token field takes the focus by itself.
wtype -k Tab -k Return
sleep 0.8
wtype -d 10 "$token"
sleep 0.3
snap 3-token-typed
# From the field past "Cancel" to "Connect".
wtype -k Tab -k Tab -k Return
signed_in() { [ "$("$app" --status 2>/dev/null | python3 -c 'import json,sys; print(json.loads(sys.stdin.readline())["class"])')" != signed-out ]; }
wait_for 15 signed_in || fail "Connect did not sign in: $("$app" --status 2>&1)"
snap 3-signed-in
echo "step 3: the typed token signed in"

# 4. The item's menu, as waybar reads it on a right click: the newest deployment, then the
# commands; "Open Quorvane" opens the popup with the focus. (The seat has no pointer, so the bar
# itself cannot be clicked.)
menu_path=$(gdbus call --session --dest "$item" --object-path /StatusNotifierItem \
    --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem Menu | sed -n "s/.*objectpath '\([^']*\)'.*/\1/p")
[ "$menu_path" = /MenuBar ] || fail "the item exports no menu: '$menu_path'"
gdbus call --session --dest "$item" --object-path "$menu_path" --method com.canonical.dbusmenu.GetLayout -- 0 -1 '[]' \
    >"$work/layout.txt" || fail "GetLayout failed"
labels=$(grep -o "'label': <'[^']*'>" "$work/layout.txt" | sed "s/'label': <'\(.*\)'>/\1/" | paste -sd '|')
echo "menu: $labels"
case "$labels" in
    *": "[A-Z][a-z]*"|Open Quorvane|Refresh|Quit") ;;
    *) fail "the menu is not deployments then Open Quorvane, Refresh, Quit: $labels" ;;
esac
open_id=$(grep -o "([0-9]*, {[^}]*'label': <'Open Quorvane'>" "$work/layout.txt" | sed 's/^(\([0-9]*\),.*/\1/')
[ -n "$open_id" ] || fail "no id for Open Quorvane"
# The sign-in left the popup open.
activate
wait_for 5 no_popup || fail "an activation did not close the signed-in popup"
sleep 0.5
gdbus call --session --dest "$item" --object-path "$menu_path" --method com.canonical.dbusmenu.Event \
    "$open_id" clicked '<0>' 0 >/dev/null || fail "the menu refused the click"
wait_for 10 popup_window || fail "Open Quorvane in the menu did not open the popup"
sleep 0.5
read -r _ _ _ _ _ focus <<<"$(popup_window)"
[ "$focus" = focused ] || fail "the popup opened from the menu does not have the focus"
activate
wait_for 5 no_popup || fail "an activation did not close the popup opened from the menu"
echo "step 4: the menu lists $(grep -o "'label'" "$work/layout.txt" | wc -l) entries; Open Quorvane opened the popup"
stop_app

# 5. An activation token the host hands over before Activate reaches the compositor with the
# popup's surface (Qt's Wayland plugin reads it when the window asks for activation).
export WAYLAND_DEBUG=client
start_app light
unset WAYLAND_DEBUG
wait_for 20 item_registered || fail "the item did not register again"
item=$(item_service)
sleep 1
token=quorvane-e2e-token-$RANDOM
dbus-send --session --type=method_call --dest="$item" /StatusNotifierItem \
    org.kde.StatusNotifierItem.ProvideXdgActivationToken string:"$token"
activate
wait_for 10 popup_window || fail "the popup did not open after a token"
handed() { grep -q "xdg_activation_v1@[0-9]*\.activate(\"$token\", wl_surface@" "$work/app.log"; }
wait_for 5 handed || fail "the token did not reach the compositor: $(grep -o 'xdg_activation_v1[^ ]*' "$work/app.log" | sort | uniq -c)"
activate
wait_for 5 no_popup || fail "the popup did not close"
# Used once: the next activation, without a token, hands none.
activate
wait_for 10 popup_window || fail "the popup did not open again"
sleep 0.3
[ "$(grep -c "xdg_activation_v1@[0-9]*\.activate(" "$work/app.log")" -eq 1 ] || fail "a token was handed over twice"
echo "step 5: the host's activation token went to the compositor with the popup's surface, once"
stop_app
echo "PASS: legible on dark and light bars, activation, placement, closing, typing, the menu and the activation token on sway"
