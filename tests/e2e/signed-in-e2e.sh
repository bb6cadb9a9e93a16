#!/usr/bin/env bash
# Usage: signed-in-e2e.sh QUORVANE_BINARY E2E_SERVICE_BINARY ARTIFACT_DIR
#
# The real application as a new user meets it, on Xvfb with trayer as the tray host, inside a
# private session with an unlocked gnome-keyring (run-in-session.sh), against the simulator through
# e2e_service, which also records desktop notifications:
#   1. no token stored: the icon opens the sign-in page; the token is typed and "Connect" clicked;
#      the list shows and the keyring holds the token;
#   2. a build starts on the newest deployment: the icon turns orange, then red when it fails,
#      and "Deployment Failed" is posted with the commit's first line; a click on it opens the
#      popup on that deployment's page, its build log's red error lines in view;
#   3. the dynamic-icon switch is turned off in settings and the application restarted: the
#      switch is still off and the icon plain;
#   4. a second launch opens the first one's popup and exits; --status prints the state;
#   5. the token is revoked: the sign-in page shows the expiry message, the keyring no longer
#      holds the token, and requests stop.
# A screenshot of every step is kept in ARTIFACT_DIR.
set -euo pipefail

app=$1
service=$2
artifacts=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-e2e.XXXXXXXX")
mkdir -p "$artifacts"
rm -f "$artifacts"/*.png
token="vcp_e2e$(od -An -N8 -tx1 /dev/urandom | tr -d ' \n')"
pids=()
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    # Not yet defined when the X server itself fails.
    if declare -F snap >/dev/null; then snap failure || true; fi
    for log in app.log service.log; do
        [ -f "$work/$log" ] && { echo "--- $log" >&2; tail -n 60 "$work/$log" >&2; }
    done
    exit 1
}

# shellcheck source=x-with-tray.sh
. "$here/x-with-tray.sh"
# Whatever of the two came up is stopped on the way out, also when the other did not.
x_started=0
start_x_with_tray "$work" || x_started=$?
pids+=("${x_pids[@]}")
[ "$x_started" = 0 ] || fail "no X server with a tray host"

# The service: commands go in through a pipe kept open here, answers come back one per line.
mkfifo "$work/service.in"
"$service" --token "$token" --notifications "$work/notifications.jsonl" <"$work/service.in" >"$work/service.out" 2>"$work/service.log" &
pids+=($!)
exec 4>"$work/service.in"
wait_for 30 test -s "$work/service.out" || fail "the service did not start"
base_url=$(head -n 1 "$work/service.out")
# The answer is the first line after those already there: asks run in command substitutions too,
# where no counter of this shell would survive them. wait_for must count the lines afresh each time.
lines_out() { wc -l <"$work/service.out"; }
ask() {
    local before
    before=$(lines_out)
    echo "$*" >&4
    answered() { [ "$(lines_out)" -gt "$before" ]; }
    wait_for 60 answered || fail "the service did not answer '$*'"
    sed -n "$((before + 1))p" "$work/service.out"
}

start_app() {
    QUORVANE_API_URL=$base_url QT_QPA_PLATFORM=xcb QUORVANE_COLOR_SCHEME=light "$app" >>"$work/app.log" 2>&1 &
    app_pid=$!
}
stop_app() {
    kill -TERM "$app_pid"
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
}


find_icon() {
    wait_for 60 icon_window || fail "no tray icon appeared"
    icon=$(icon_window)
    eval "$(xdotool getwindowgeometry --shell "$icon")"
    icon_x=$X icon_y=$Y icon_w=$WIDTH icon_h=$HEIGHT
}
click_icon() { xdotool mousemove $((icon_x + icon_w / 2)) $((icon_y + icon_h / 2)) click 1; }
open_popup() {
    popup_window >/dev/null && return 0
    click_icon
    wait_for 30 popup_window || fail "the popup did not open"
    popup=$(popup_window)
    eval "$(xdotool getwindowgeometry --shell "$popup")"
    popup_x=$X popup_y=$Y
    sleep 0.4
}
# A click at a point of the popup's own coordinates.
click_at() {
    xdotool mousemove $((popup_x + $1)) $((popup_y + $2)) click 1
    sleep 0.4
}

# How many pixels of the colour the window shows (hex, no '#').
pixels() {
    xwd -silent -id "$1" >"$work/grab.xwd" 2>/dev/null || { echo 0; return; }
    "$here/xwd_pixels.py" "$work/grab.xwd" "$2" | awk -v c="$2" '$1 == c {print $2}'
}
icon_shows() { [ "$(pixels "$icon" "$1")" -gt 10 ]; }
icon_plain() { ! icon_shows FF9500 && ! icon_shows FF3B30; }
popup_shows() { [ "$(pixels "$popup" "$1")" -ge "${2:-20}" ]; }

# A PNG of the whole screen, for the artifacts.
snap() {
    xwd -silent -root >"$work/screen.xwd" 2>/dev/null || return 0
    "$here/xwd_pixels.py" "$work/screen.xwd" --png "$artifacts/$1.png" >/dev/null 2>&1 || true
}

keyring_token() { secret-tool lookup service com.quorvane.app account vercel_access_token; }

# Points of the popup's fixed 380 x 500 layout.
continue_button=(190 308)
token_field=(190 341)
connect_button=(271 397)
settings_button=(355 25)

start_app
find_icon
echo "tray icon at ${icon_x},${icon_y}"

# 1. Signing in.
open_popup
snap 1-sign-in
popup_shows 171717 2000 || fail "the sign-in page does not show its dark 'Continue with Vercel' button"
click_at "${continue_button[@]}"
click_at "${token_field[@]}"
xdotool type --delay 15 "$token"
sleep 0.3
snap 1-token-typed
click_at "${connect_button[@]}"
signed_in() { popup_shows 26A044 20; }
wait_for 45 signed_in || fail "the list did not appear after Connect (no green status dots)"
snap 1-list
keyring_holds_token() { [ "$(keyring_token 2>/dev/null)" = "$token" ]; }
wait_for 30 keyring_holds_token || fail "the keyring does not hold the token"
echo "step 1: signed in, the keyring holds the token"

# 2. A build on the newest deployment: orange within a tick, then red, and a notification.
xdotool key Escape
wait_for 30 no_popup || fail "Escape did not close the popup"
icon_plain || fail "the icon is not plain before the build"
uid=$(ask build)
wait_for 45 icon_shows FF9500 || fail "the icon did not turn orange while $uid built"
snap 2-building
wait_for 120 icon_shows FF3B30 || fail "the icon did not turn red when $uid failed"
snap 2-failed
failed_notice() { grep -q '"summary":"Deployment Failed"' "$work/notifications.jsonl" && grep -q '"body":"Fix the checkout total"' "$work/notifications.jsonl"; }
wait_for 30 failed_notice || fail "no 'Deployment Failed' notification with the commit's first line: $(cat "$work/notifications.jsonl" 2>/dev/null)"
grep -q '"actions":\["default"' "$work/notifications.jsonl" || fail "the failure notification offers no action: $(cat "$work/notifications.jsonl")"
# The list's own red (the failed row), for comparison with the page the click opens.
open_popup
sleep 1
list_red=$(pixels "$popup" D50020)
xdotool key Escape
wait_for 30 no_popup || fail "Escape did not close the popup"
ask click default >/dev/null
wait_for 30 popup_window || fail "a click on the failure notification did not open the popup"
popup=$(popup_window)
log_shown() { [ "$(pixels "$popup" D50020)" -gt $((list_red + 150)) ]; }
wait_for 45 log_shown || fail "the popup did not open on the build log's error (red pixels: list $list_red, now $(pixels "$popup" D50020))"
snap 2-notification-opened-log
xdotool key Escape
sleep 0.6
xdotool key Escape
wait_for 30 no_popup || fail "Escape did not go back and close the popup"
echo "step 2: orange, red, the failure notification, and its click opened the build log"

# 3. The dynamic-icon switch, off in settings, stays off across a restart, and the icon is plain.
# With the settings page scrolled to its end, the switch sits at a fixed place from the bottom.
dynamic_switch=(336 156)
switch_rect="316,146,40,20"
switch_on() {
    xwd -silent -id "$popup" >"$work/grab.xwd" 2>/dev/null || return 1
    local n
    n=$("$here/xwd_pixels.py" "$work/grab.xwd" --rect "$switch_rect" 0070F7 | awk '$1 == "0070F7" {print $2}')
    [ "$n" -gt 40 ]
}
open_settings_end() {
    open_popup
    click_at "${settings_button[@]}"
    xdotool mousemove $((popup_x + 190)) $((popup_y + 300)) click --repeat 15 --delay 30 5
    sleep 0.8
}
open_settings_end
snap 3-settings
switch_on || fail "the dynamic-icon switch is not on at first"
click_at "${dynamic_switch[@]}"
wait_for 30 icon_plain || fail "the icon did not turn plain when the switch went off"
switch_on && fail "the dynamic-icon switch did not turn off"
snap 3-switched-off
# The switch's track in the light appearance when it is off.
switch_off() {
    xwd -silent -id "$popup" >"$work/grab.xwd" 2>/dev/null || return 1
    local n
    n=$("$here/xwd_pixels.py" "$work/grab.xwd" --rect "$switch_rect" E0E0E0 | awk '$1 == "E0E0E0" {print $2}')
    [ "${n:-0}" -gt 40 ]
}
stop_app
start_app
find_icon
# First the list is back (the instance's state names the failed build), so that a plain icon
# means the switch is honoured, not that nothing has loaded yet.
loaded_again() { "$app" --status 2>/dev/null | grep -q '"class":"error"'; }
wait_for 20 loaded_again || fail "the list did not load after the restart: $("$app" --status 2>&1)"
icon_plain || fail "the icon is coloured after the restart with the switch off"
open_settings_end
snap 3-after-restart
wait_for 5 switch_off || fail "the settings page with the dynamic-icon switch off did not show after the restart"
switch_on && fail "the dynamic-icon switch is on again after a restart"
xdotool key Escape
sleep 0.3
xdotool key Escape
wait_for 30 no_popup || fail "Escape did not close the popup"
echo "step 3: the switch stayed off across a restart and the icon is plain"

# 4. A second launch opens the first one's popup and exits; --status prints the state.
second_start=$SECONDS
QUORVANE_API_URL=$base_url QT_QPA_PLATFORM=xcb "$app" >>"$work/second.log" 2>&1 || fail "the second launch did not exit 0: $(cat "$work/second.log")"
[ $((SECONDS - second_start)) -le 30 ] || fail "the second launch took $((SECONDS - second_start)) s"
kill -0 "$app_pid" || fail "the first instance is gone"
wait_for 30 popup_window || fail "the second launch did not open the first one's popup"
popup=$(popup_window)
snap 4-second-launch
status=$("$app" --status) || fail "--status failed"
echo "status: $status"
grep -q '"class":"error"' <<<"$status" || fail "--status does not report the failed build: $status"
! grep -qF "$token" <<<"$status" || fail "--status shows the token"
echo "step 4: a second launch opened the popup; --status reports the failure"

# 5. The token is revoked: the sign-in page with the expiry message, the keyring emptied, no requests.
ask revoke >/dev/null
expired() { popup_shows D50020 30 && popup_shows 171717 2000; }
wait_for 45 expired || fail "the sign-in page did not show the expiry message"
snap 5-expired
keyring_empty() { [ -z "$(keyring_token 2>/dev/null)" ]; }
wait_for 30 keyring_empty || fail "the keyring still holds the token"
before=$(ask requests)
sleep 12
after=$(ask requests)
[[ $before =~ ^[0-9]+$ && $after =~ ^[0-9]+$ ]] || fail "the service's request counts are not numbers: '$before', '$after'"
[ "$before" = "$after" ] || fail "requests went on after the sign-out ($before, then $after)"
echo "step 5: signed out with the expiry message, the keyring emptied, requests stopped (at $before)"

stop_app
# The token never shows in what the application itself puts out.
for out in app.log second.log notifications.jsonl; do
    [ -f "$work/$out" ] || continue
    ! grep -qF "$token" "$work/$out" || fail "the token shows in $out"
done
echo "PASS: sign-in, build colours and notification, preference across a restart, one instance, status, revocation"
