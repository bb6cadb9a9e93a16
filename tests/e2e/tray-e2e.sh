#!/usr/bin/env bash
# Usage: tray-e2e.sh QUORVANE_BINARY
#
# The application end to end on a real X server with a real tray host: Xvfb, trayer, and
# `quorvane --demo`. The plain icon must stand out from trayer's panel in both appearances. The
# tray icon is found and clicked with xdotool, the popup must open next to it, close on a click
# elsewhere, and toggle on the icon; a right click shows the icon's menu, whose "Open Quorvane"
# opens it; the icon must turn orange while the demo's newest deployment
# builds. Runs inside a private D-Bus session (run-in-session.sh).
set -euo pipefail

app=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-e2e.XXXXXXXX")
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    [ -f "$work/app.log" ] && { echo "--- application output" >&2; cat "$work/app.log" >&2; }
    exit 1
}

# shellcheck source=x-with-tray.sh
. "$here/x-with-tray.sh"
# Whatever of the two came up is stopped on the way out, also when the other did not.
x_started=0
start_x_with_tray "$work" || x_started=$?
pids+=("${x_pids[@]}")
[ "$x_started" = 0 ] || fail "no X server with a tray host"

# The plain triangle stands out from trayer's light grey panel in either appearance (the panel
# does not follow it).
legible_icon() {
    xwd -silent -id "$icon" >"$work/icon.xwd" || return 1
    read -r _ panel _ standout <<<"$("$here/xwd_pixels.py" "$work/icon.xwd" --standout)"
    [ "$standout" -ge 30 ]
}
for scheme in dark light; do
    QT_QPA_PLATFORM=xcb QUORVANE_COLOR_SCHEME=$scheme "$app" --demo >"$work/app.log" 2>&1 &
    app_pid=$!
    pids+=($app_pid)
    wait_for 60 icon_window || fail "no tray icon appeared ($scheme appearance)"
    icon=$(icon_window)
    sleep 0.5
    legible_icon || fail "the plain icon does not stand out on the panel ($panel) in the $scheme appearance: $standout pixels"
    echo "$scheme appearance: $standout icon pixels stand out from the panel ($panel)"
    [ "$scheme" = light ] && break
    kill "$app_pid"
    wait "$app_pid" 2>/dev/null || true
done

icon=$(icon_window)
eval "$(xdotool getwindowgeometry --shell "$icon")"
icon_x=$X icon_y=$Y icon_w=$WIDTH icon_h=$HEIGHT
echo "tray icon: window $icon at ${icon_x},${icon_y} size ${icon_w}x${icon_h}"

click_icon() { xdotool mousemove $((icon_x + icon_w / 2)) $((icon_y + icon_h / 2)) click 1; }

# Opens next to the icon: below the top panel, horizontally over it or pushed inside the screen.
click_icon
wait_for 10 popup_window || fail "the popup did not open on a click on the icon"
popup=$(popup_window)
eval "$(xdotool getwindowgeometry --shell "$popup")"
echo "popup: window $popup at ${X},${Y} size ${WIDTH}x${HEIGHT}"
[ "$Y" -ge $((icon_y + icon_h)) ] && [ "$Y" -le $((icon_y + icon_h + 16)) ] || fail "the popup is not just below the icon (y=$Y)"
[ $((X + WIDTH)) -le 1280 ] && [ "$X" -ge 0 ] || fail "the popup leaves the screen (x=$X)"
icon_center=$((icon_x + icon_w / 2))
[ "$icon_center" -ge "$X" ] && [ "$icon_center" -le $((X + WIDTH)) ] || fail "the popup is not over the icon"
xprop -id "$popup" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_UTILITY \
    || fail "the popup is an ordinary window: $(xprop -id "$popup" _NET_WM_WINDOW_TYPE)"

# The demo signs in by itself: the popup shows its page background, white in the light appearance.
sleep 0.5
xwd -silent -id "$popup" >"$work/popup.xwd"
white=$("$here/xwd_pixels.py" "$work/popup.xwd" FFFFFF | awk '$1 == "FFFFFF" {print $2}')
[ "$white" -gt 100000 ] || fail "the popup does not show its white background ($white white pixels)"

# A click elsewhere closes it.
xdotool mousemove 200 600 click 1
wait_for 5 no_popup || fail "a click elsewhere did not close the popup"

# The icon toggles it.
click_icon
wait_for 10 popup_window || fail "the popup did not open again"
click_icon
wait_for 5 no_popup || fail "a second click on the icon did not close the popup"

# A right click shows the icon's menu; from its end, "Quit", "Refresh", then "Open Quorvane"
# opens the popup.
menu_window() {
    local w
    for w in $(xdotool search --onlyvisible --class quorvane 2>/dev/null); do
        [ "$w" = "$icon" ] && continue
        eval "$(xdotool getwindowgeometry --shell "$w")"
        [ "$WIDTH" -ne 380 ] && [ "$HEIGHT" -gt 60 ] && { echo "$w"; return 0; }
    done
    return 1
}
xdotool mousemove $((icon_x + icon_w / 2)) $((icon_y + icon_h / 2)) click 3
wait_for 10 menu_window || fail "a right click on the icon showed no menu"
menu=$(menu_window)
eval "$(xdotool getwindowgeometry --shell "$menu")"
echo "menu: window $menu at ${X},${Y} size ${WIDTH}x${HEIGHT}"
no_popup || fail "the right click opened the popup"
sleep 0.3
xdotool key Up Up Up Return
wait_for 10 popup_window || fail "Open Quorvane in the icon's menu did not open the popup"
click_icon
wait_for 5 no_popup || fail "a click on the icon did not close the popup opened from the menu"

# The demo starts a build within seconds: the icon turns orange while it queues and builds.
orange_icon() {
    xwd -silent -id "$icon" >"$work/icon.xwd" || return 1
    local n
    n=$("$here/xwd_pixels.py" "$work/icon.xwd" FF9500 | awk '$1 == "FF9500" {print $2}')
    [ "$n" -gt 10 ]
}
wait_for 40 orange_icon || fail "the tray icon never turned orange while a demo deployment was building"

kill -0 "$app_pid" 2>/dev/null || fail "the application exited"
echo "PASS: tray icon legible in both appearances, popup placement, outside click, toggle, the menu and building colour"
