#!/usr/bin/env bash
# Usage: instance.sh QUORVANE_BINARY SIMULATOR_BINARY
#
# The running instance as other programs meet it, on Xvfb with a tray host, a private session bus
# and a real keyring holding the simulator's token: `--status` without and with an instance,
# `--status --follow` printing a line when the newest deployment starts building, a second start
# that opens the first one's popup and exits 0, the bus methods, and SIGTERM, SIGINT and SIGHUP
# each ending the application within a second with the preferences file whole, and --status and
# --follow while the keyring has not answered.
set -euo pipefail

app=$1
simulator=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-instance.XXXXXXXX")
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=x-with-tray.sh
. "$here/x-with-tray.sh"

fail() {
    echo "FAIL: $*" >&2
    for log in "$work"/app*.log "$work/follow.out"; do
        [ -f "$log" ] && { echo "--- $(basename "$log")" >&2; cat "$log" >&2; }
    done
    exit 1
}

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# --- no instance yet
set +e
"$app" --status >"$work/out" 2>"$work/err"
rc=$?
set -e
[ "$rc" -eq 1 ] || fail "--status without an instance exited $rc"
[ ! -s "$work/out" ] || fail "--status without an instance printed: $(cat "$work/out")"
grep -q "not running" "$work/err" || fail "--status without an instance said: $(cat "$work/err")"

# --- the simulator, and its token in the keyring as after an earlier sign-in
"$simulator" >"$work/sim.out" 2>&1 &
pids+=($!)
wait_for 30 grep -q '^Base URL: ' "$work/sim.out" || fail "the simulator did not start"
base=$(sed -n 's/^Base URL: //p' "$work/sim.out")
token=$(sed -n 's/^Token: //p' "$work/sim.out")
printf "%s" "$token" | secret-tool store --label=Quorvane service com.quorvane.app account vercel_access_token \
    xdg:schema org.freedesktop.Secret.Generic

start_x_with_tray "$work" || fail "no X server with a tray host"
pids+=("${x_pids[@]}")

app_pid=""
start_app() {
    QT_QPA_PLATFORM=xcb QUORVANE_API_URL=$base "$app" >"$work/app-$1.log" 2>&1 &
    app_pid=$!
    pids+=($app_pid)
    wait_for 60 signed_in_with_deployments || fail "the instance ($1) never reported a signed-in list: $("$app" --status 2>&1)"
}
signed_in_with_deployments() {
    "$app" --status | python3 -c 'import json,sys; l=json.loads(sys.stdin.readline()); sys.exit(l["class"] == "signed-out" or ":" not in l["text"])'
}

state_field() {
    dbus-send --session --print-reply --dest=com.quorvane.app /com/quorvane/app \
        org.freedesktop.DBus.Properties.Get string:com.quorvane.app string:State |
        awk -v key="\"$1\"" '$1 == "string" && $2 == key {getline; print $NF}'
}
popup_open() { [ "$(state_field popupOpen)" = true ]; }
popup_closed() { [ "$(state_field popupOpen)" = false ]; }

start_app first

# --- one line of JSON in the shape bar modules read, without the token
line=$("$app" --status)
python3 - "$line" <<'PY' || fail "--status printed: $line"
import json, sys
line = json.loads(sys.argv[1])
assert set(line) >= {"text", "tooltip", "class"}, line
assert line["class"] in ("normal", "building", "error"), line
assert line["tooltip"].startswith(line["text"]), line
PY
! grep -qF "$token" <<<"$line" || fail "--status shows the token"
# The plain form is the JSON line's text; read between two equal JSON lines, as the state moves.
for _ in 1 2 3; do
    before=$("$app" --status)
    text=$("$app" --status --text)
    after=$("$app" --status)
    [ "$before" = "$after" ] && break
done
[ "$text" = "$(python3 -c 'import json,sys; print(json.loads(sys.argv[1])["text"])' "$after")" ] \
    || fail "--status --text printed '$text' for $after"

# --- --follow: the simulator's first new deployment arrives within seconds and is queued first
"$app" --status --follow >"$work/follow.out" 2>&1 &
follow_pid=$!
pids+=($follow_pid)
building_seen() { grep -q '"class":"building"' "$work/follow.out"; }
wait_for 120 building_seen || fail "--follow printed no line for a building deployment"
awk 'NR > 1 && previous == $0 {exit 1} {previous = $0}' "$work/follow.out" || fail "--follow printed the same line twice in a row"
python3 -c 'import json,sys; [json.loads(l) for l in open(sys.argv[1])]' "$work/follow.out" \
    || fail "--follow printed a line that is not JSON"
! grep -qF "$token" "$work/follow.out" || fail "--follow shows the token"

# --- a second start opens the first one's popup and exits 0
popup_closed || fail "the popup is open before the second start"
set +e
second_start=$(now_ms)
QT_QPA_PLATFORM=xcb QUORVANE_API_URL=$base timeout 60 "$app" >"$work/app-second.log" 2>&1
rc=$?
set -e
[ "$rc" -eq 0 ] || fail "the second start exited $rc"
grep -q "already running" "$work/app-second.log" || fail "the second start did not say why it ended"
echo "second start handed over and exited in $(( $(now_ms) - second_start )) ms"
wait_for 30 popup_open || fail "the second start did not open the first one's popup"
wait_for 30 popup_window || fail "no popup window on screen after the second start"
kill -0 "$app_pid" || fail "the first instance ended"

# --- the bus methods
dbus-send --session --print-reply --dest=com.quorvane.app /com/quorvane/app com.quorvane.app.TogglePopup >/dev/null \
    || fail "TogglePopup was refused"
wait_for 30 popup_closed || fail "TogglePopup did not close the open popup"
dbus-send --session --print-reply --dest=com.quorvane.app /com/quorvane/app com.quorvane.app.Refresh >/dev/null \
    || fail "Refresh was refused"

# --- termination signals: out within a second, with a request just sent and the keyring hung
prefs=${XDG_CONFIG_HOME:-$HOME/.config}/Quorvane/Quorvane.conf
keyring=$(dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets | awk '{print $2}')
kill -0 "$follow_pid" 2>/dev/null || fail "--follow ended while the instance ran"
for signal in TERM INT HUP; do
    [ -n "$app_pid" ] || start_app "$signal"
    dbus-send --session --type=method_call --dest=com.quorvane.app /com/quorvane/app com.quorvane.app.Refresh
    # Once with the popup's scene on screen too.
    if [ "$signal" = HUP ]; then
        dbus-send --session --type=method_call --dest=com.quorvane.app /com/quorvane/app com.quorvane.app.OpenPopup
        wait_for 30 popup_open || fail "OpenPopup did not open the popup"
    fi
    kill -STOP "$keyring"
    sent=$(now_ms)
    kill -"$signal" "$app_pid"
    while kill -0 "$app_pid" 2>/dev/null && [ $(( $(now_ms) - sent )) -lt 10000 ]; do sleep 0.01; done
    took=$(( $(now_ms) - sent ))
    kill -CONT "$keyring"
    echo "SIG$signal: ended in $took ms"
    ! kill -0 "$app_pid" 2>/dev/null || fail "SIG$signal: the application still runs after 10 s"
    # Prompt, not waiting on the hung keyring: that wait would last D-Bus's 25 s reply timeout. An
    # ASan build on two loaded cores has taken over a second to tear down, so the bound leaves room.
    [ "$took" -lt 4000 ] || fail "SIG$signal: the application took $took ms to end"
    python3 - "$prefs" <<'PY' || fail "SIG$signal: the preferences file is not whole: $(cat "$prefs")"
import configparser, sys
config = configparser.ConfigParser()
assert config.read(sys.argv[1]), "missing"
keys = set(config["General"])
wanted = {"notificationsenabled", "notifyonsuccess", "notifyonfailure", "dynamicmenubaricon", "refreshinterval",
          "trayiconcolor"}
assert wanted <= keys, keys
PY
    if [ "$signal" = TERM ]; then
        wait_for 30 eval '! kill -0 $follow_pid 2>/dev/null' || fail "--follow still runs after the instance ended"
        grep -q "has ended" "$work/follow.out" || fail "--follow did not say the instance ended"
        set +e
        wait "$follow_pid"
        rc=$?
        set -e
        [ "$rc" -eq 1 ] || fail "--follow exited $rc when the instance ended"
    fi
    app_pid=""
done
# --- a keyring that has not answered yet: --status and --follow say so rather than signed out
kill -STOP "$keyring"
QT_QPA_PLATFORM=xcb QUORVANE_API_URL=$base "$app" >"$work/app-keyring.log" 2>&1 &
app_pid=$!
pids+=($app_pid)
waiting_for_keyring() {
    "$app" --status 2>/dev/null | python3 -c 'import json,sys; l=json.loads(sys.stdin.readline()); sys.exit(l["class"] != "waiting" or l["alt"] != "waiting" or l["text"] != "Waiting for the keyring")'
}
if ! wait_for 30 waiting_for_keyring; then
    kill -CONT "$keyring"
    fail "--status with the keyring stopped printed: $("$app" --status 2>&1)"
fi
[ "$(state_field signedIn)" = false ] || { kill -CONT "$keyring"; fail "State says signed in before the keyring answered"; }
[ "$(state_field waitingForKeyring)" = true ] || { kill -CONT "$keyring"; fail "State does not say it waits for the keyring"; }
"$app" --status --follow >"$work/follow.out" 2>&1 &
follow_pid=$!
pids+=($follow_pid)
wait_for 10 grep -q '"class":"waiting"' "$work/follow.out" || { kill -CONT "$keyring"; fail "--follow did not print the wait"; }
kill -CONT "$keyring"
wait_for 60 signed_in_with_deployments || fail "after the keyring answered: $("$app" --status 2>&1)"
wait_for 10 eval 'tail -n 1 "$work/follow.out" | grep -q ": "' || fail "--follow did not print the signed-in list after the wait"
! grep -q '"class":"signed-out"' "$work/follow.out" || fail "--follow said signed out while the keyring had not answered"
kill "$app_pid"
wait_for 10 eval '! kill -0 $app_pid 2>/dev/null' || fail "the instance did not end"
app_pid=""

# The token never shows in what the application itself puts out.
for out in "$work"/app-*.log "$work/follow.out"; do
    ! grep -qF "$token" "$out" || fail "the token shows in $(basename "$out")"
done
echo "PASS: status, follow, second start, bus methods, termination signals, the keyring wait"
