#!/usr/bin/env bash
# Usage: plasma-e2e.sh QUORVANE_BINARY ARTIFACT_DIR SIMULATOR_BINARY OTHER_WINDOW_BINARY FAKE_INPUT_BINARY
#
# The tray item on KDE Plasma: kwin_wayland headless (--virtual) with plasmashell's panel as the
# StatusNotifierItem host, in a private session bus, as the user nobody. kwin_wayland is run from
# a copy without its file capability (which the sandbox would refuse to start); KWin's
# permission checks are off for its screenshots and its fake input. Windows are read from a KWin
# script. With real clicks and keys: a single click on the icon opens the popup beside it, with
# the focus and out of the task manager and the window switcher; the sign-in page takes a typed
# token (against the simulator); another single click closes it; a right click shows the item's
# menu, whose "Open Quorvane" opens the popup beside the icon too; a click on another window
# closes the popup. Then again with the panel on the left edge.
# Needs root only to become nobody.
set -euo pipefail

app=$1
artifacts=$2
simulator=$3
other_window=$4
fake_input=$5
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

if [ "${QUORVANE_PLASMA_STAGE:-}" = "" ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "FAIL: the Plasma run needs root to run as the user nobody" >&2
        exit 1
    fi
    for file in "$app" "$simulator" "$other_window" "$fake_input" "$0"; do
        setpriv --reuid=nobody --regid=nogroup --clear-groups test -x "$file" \
            || { echo "FAIL: the user nobody cannot run $file (a folder above it is closed to others)" >&2; exit 1; }
    done
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-plasma.XXXXXXXX")
    trap 'rm -rf "$scratch"' EXIT
    trap 'exit 143' TERM
    trap 'exit 130' INT
    # A copy has no file capabilities; the system's file is left as it is.
    cp /usr/bin/kwin_wayland "$scratch/kwin_wayland"
    mkdir -p "$artifacts"
    chown -R nobody "$scratch" "$artifacts"
    set +e
    setpriv --reuid=nobody --regid=nogroup --clear-groups --inh-caps=-all --reset-env \
        env PATH="$PATH" TMPDIR="$scratch" HOME="$scratch" QUORVANE_PLASMA_STAGE=session QUORVANE_NO_KEYRING=1 \
        QUORVANE_KWIN="$scratch/kwin_wayland" ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} "$0" "$@"
    rc=$?
    set -e
    exit "$rc"
fi

if [ "$QUORVANE_PLASMA_STAGE" = session ]; then
    export QUORVANE_PLASMA_STAGE=run
    exec "$here/../session/run-in-session.sh" "$0" "$@"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-kde.XXXXXXXX")
rm -f "$artifacts"/plasma-*.png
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
    cp "$work/kwin.log" "$artifacts/kwin.log" 2>/dev/null || true
    echo "--- windows" >&2
    windows >&2 || true
    for log in app.log kwin.log plasma.log; do
        [ -f "$work/$log" ] && { echo "--- $log" >&2; grep -v '^js: ' "$work/$log" | tail -n 20 >&2; }
    done
    exit 1
}

# shellcheck source=x-with-tray.sh
. "$here/x-with-tray.sh"
probe() { "$here/wayland_probe.py" "$@"; }

export XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=5
export KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 KWIN_WAYLAND_NO_PERMISSION_CHECKS=1
export WAYLAND_DISPLAY=wayland-quorvane QT_QPA_PLATFORM=wayland
"$QUORVANE_KWIN" --virtual --width 1280 --height 800 --no-lockscreen --no-global-shortcuts \
    --socket "$WAYLAND_DISPLAY" >"$work/kwin.log" 2>&1 &
pids+=($!)
wait_for 30 test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" || fail "kwin_wayland did not start"
# plasmashell gives up loading its shell without the activity manager.
/usr/lib/x86_64-linux-gnu/libexec/kactivitymanagerd >"$work/kam.log" 2>&1 &
pids+=($!)
# kded5 keeps the StatusNotifierWatcher.
kded5 >"$work/kded.log" 2>&1 &
pids+=($!)
has_name() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:"$1" 2>/dev/null | grep -q true
}
wait_for 20 has_name org.kde.ActivityManager || fail "kactivitymanagerd did not start"
plasmashell --no-respawn >"$work/plasma.log" 2>&1 &
pids+=($!)
wait_for 30 has_name org.kde.StatusNotifierWatcher || fail "kded5 did not start the StatusNotifierWatcher"

# Every window KWin has, one line each: "CLASS|CAPTION|X Y W H|ACTIVE SKIPTASKBAR SKIPSWITCHER POPUP TOOLTIP".
windows() {
    # Each call's own name: called in a $(...), a counter here would never count.
    local tag="quorvane-$(date +%s%N):"
    cat >"$work/$tag.js" <<JS
workspace.clientList().forEach(function (c) {
    print("$tag " + [c.resourceClass, c.caption, [c.x, c.y, c.width, c.height].join(" "),
        [c.active, c.skipTaskbar, c.skipSwitcher, c.popupWindow, c.tooltip].join(" ")].join("|"));
});
print("$tag end");
JS
    dbus-send --session --print-reply --dest=org.kde.KWin /Scripting org.kde.kwin.Scripting.loadScript \
        string:"$work/$tag.js" string:"$tag" >/dev/null || return 1
    dbus-send --session --print-reply --dest=org.kde.KWin /Scripting org.kde.kwin.Scripting.start >/dev/null || return 1
    local i
    for i in $(seq 50); do grep -q "^js: $tag end" "$work/kwin.log" && break; sleep 0.05; done
    dbus-send --session --print-reply --dest=org.kde.KWin /Scripting org.kde.kwin.Scripting.unloadScript \
        string:"$tag" >/dev/null || true
    # KWin may run a script more than once: its first round only.
    sed -n "s/^js: $tag //p" "$work/kwin.log" | awk '$0 == "end" {exit} {print}'
}
snap() {
    "$here/kwin_screenshot.py" "$work/shot.png" >/dev/null 2>&1 || return 1
    [ -z "${1:-}" ] || cp "$work/shot.png" "$artifacts/plasma-$1.png"
}
# The panel: "X Y W H".
panel() { windows | awk -F'|' '$1 == "org.kde.plasmashell" && $2 == "Plasma" {print $3}' | head -n 1; }
has_panel() { [ -n "$(panel)" ]; }
wait_for 30 has_panel || fail "plasmashell shows no panel"

"$simulator" >"$work/sim.out" 2>&1 &
pids+=($!)
wait_for 30 grep -q '^Base URL: ' "$work/sim.out" || fail "the simulator did not start"
base=$(sed -n 's/^Base URL: //p' "$work/sim.out")
token=$(sed -n 's/^Token: //p' "$work/sim.out")

"$other_window" >"$work/other.log" 2>&1 &
pids+=($!)

item_registered() {
    dbus-send --session --print-reply=literal --dest=org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
        org.freedesktop.DBus.Properties.Get string:org.kde.StatusNotifierWatcher string:RegisteredStatusNotifierItems \
        2>/dev/null | grep -q StatusNotifierItem
}
# icon_on_panel: sets icon_x icon_y icon_w icon_h from the panel's change since before.png.
icon_on_panel() {
    local box
    read -r px py pw ph <<<"$(panel)"
    snap || return 1
    box=$(probe changed "$work/before.png" "$work/shot.png" "$px,$py,$pw,$ph") || return 1
    read -r icon_x icon_y icon_w icon_h <<<"$box"
    # The tray's icons after ours move along to make room: ours, an application's status
    # (the tray's first kind), is the first square of what changed along the panel.
    if [ "$pw" -gt "$ph" ]; then
        [ "$icon_h" -le 48 ] || return 1
        icon_w=$icon_h
    else
        [ "$icon_w" -le 48 ] || return 1
        icon_h=$icon_w
    fi
}
# start_app: the application, and its icon found as what changes on the panel when the item
# arrives (the panel settles first, the pointer away from it).
start_app() {
    input move 640 300
    sleep 2
    snap && cp "$work/shot.png" "$work/before.png" || fail "no screenshot"
    QUORVANE_API_URL=$base QUORVANE_COLOR_SCHEME=light "$app" >>"$work/app.log" 2>&1 &
    app_pid=$!
    pids+=("$app_pid")
    wait_for 20 item_registered || fail "the item is not registered with the StatusNotifierWatcher"
    wait_for 20 icon_on_panel || fail "the icon did not show on the panel (changed: ${icon_x:-} ${icon_y:-} ${icon_w:-}x${icon_h:-})"
    sleep 1
    icon_on_panel || fail "the icon moved on the panel"
}
input() { "$fake_input" "$@"; }
start_app
snap 1-item

popup() { windows | awk -F'|' '$1 == "com.quorvane.app" && $2 == "Quorvane"'; }
has_popup() { [ -n "$(popup)" ]; }
no_popup() { ! has_popup; }
menu() { windows | awk -F'|' '$1 == "plasmashell" && $4 ~ / true false$/'; }
has_menu() { [ -n "$(menu)" ]; }
no_menu() { ! has_menu; }
focused() { popup | awk -F'|' '{split($4, s, " "); exit s[1] == "true" ? 0 : 1}'; }

# Distance in px between the popup's rectangle and the icon's (0 when they touch).
gap_to_icon() {
    read -r x y w h <<<"$(popup | awk -F'|' '{print $3}')"
    local dx=0 dy=0
    [ "$x" -gt $((icon_x + icon_w)) ] && dx=$((x - icon_x - icon_w))
    [ $((x + w)) -lt "$icon_x" ] && dx=$((icon_x - x - w))
    [ "$y" -gt $((icon_y + icon_h)) ] && dy=$((y - icon_y - icon_h))
    [ $((y + h)) -lt "$icon_y" ] && dy=$((icon_y - y - h))
    echo $((dx > dy ? dx : dy))
}
click_icon() { input move $((icon_x + icon_w / 2)) $((icon_y + icon_h / 2)) sleep 150 click "${1:-1}"; }

# open_beside EDGE: a single click opens the popup beside the icon, focused, out of the task
# manager and the window switcher; a second single click closes it.
open_beside() {
    click_icon
    wait_for 10 has_popup || fail "a single click on the icon ($1 panel) did not open the popup"
    wait_for 5 focused || fail "the popup ($1 panel) does not have the focus: $(popup)"
    sleep 0.5
    local line gap
    line=$(popup)
    gap=$(gap_to_icon)
    echo "$1 panel: icon at $icon_x,$icon_y ${icon_w}x$icon_h; popup ${line#*|*|}; $gap px from the icon"
    snap "2-open-$1"
    [ "$gap" -le 40 ] || fail "the popup is $gap px from the icon ($1 panel)"
    # Beside it, not over it: KWin keeps the panel above the popup.
    read -r x y w h <<<"$(awk -F'|' '{print $3}' <<<"$line")"
    read -r px py pw ph <<<"$(panel)"
    if [ "$x" -lt $((px + pw)) ] && [ $((x + w)) -gt "$px" ] && [ "$y" -lt $((py + ph)) ] && [ $((y + h)) -gt "$py" ]; then
        fail "the popup ($x,$y ${w}x$h) lies under the panel ($px,$py ${pw}x$ph)"
    fi
    read -r _ skip_taskbar skip_switcher _ <<<"$(awk -F'|' '{print $4}' <<<"$line")"
    [ "$skip_taskbar" = true ] || fail "the popup is in the task manager"
    [ "$skip_switcher" = true ] || fail "the popup is in the window switcher"
}

open_beside bottom
# Typing reaches the sign-in page: Continue (the first control), then the token field takes the
# focus by itself; from the field past "Cancel" to "Connect". Linux key codes.
declare -A code=([a]=30 [b]=48 [c]=46 [d]=32 [e]=18 [f]=33 [g]=34 [h]=35 [i]=23 [j]=36 [k]=37 [l]=38
    [m]=50 [n]=49 [o]=24 [p]=25 [q]=16 [r]=19 [s]=31 [t]=20 [u]=22 [v]=47 [w]=17 [x]=45 [y]=21 [z]=44
    [0]=11 [1]=2 [2]=3 [3]=4 [4]=5 [5]=6 [6]=7 [7]=8 [8]=9 [9]=10 [-]=12 [_]=12)
tab=15 enter=28
input key $tab sleep 30 key $enter sleep 800
token_keys=()
for ((i = 0; i < ${#token}; i++)); do
    c=${token:i:1}
    [ -n "${code[$c]:-}" ] || fail "no key for the token's character $c"
    token_keys+=(key "${code[$c]}" sleep 20)
done
input "${token_keys[@]}"
sleep 0.3
snap 3-token-typed
input key $tab sleep 30 key $tab sleep 30 key $enter
signed_in() { [ "$("$app" --status 2>/dev/null | python3 -c 'import json,sys; print(json.loads(sys.stdin.readline())["class"])')" != signed-out ]; }
wait_for 15 signed_in || fail "the typed token did not sign in: $("$app" --status 2>&1)"
echo "typing reaches the popup: the typed token signed in"
sleep 0.5
click_icon
wait_for 5 no_popup || fail "a second single click on the icon did not close the popup"
echo "a single click toggles the popup"
sleep 1

# A right click shows the item's menu (drawn by plasmashell), not the popup; Escape closes it.
click_icon 3
wait_for 5 has_menu || fail "a right click on the icon did not show the menu"
snap 4-menu
no_popup || fail "a right click opened the popup"
echo "a right click shows the menu: $(menu | awk -F'|' '{print $3}')"
input key 1
wait_for 5 no_menu || fail "Escape did not close the menu"
sleep 0.5
# Its "Open Quorvane" (third from the end: Up from no entry goes to the last) opens the popup
# beside the icon too, though the menu's click carries no position.
click_icon 3
wait_for 5 has_menu || fail "a second right click on the icon did not show the menu"
sleep 0.3
input key 103 sleep 50 key 103 sleep 50 key 103 sleep 50 key $enter
wait_for 10 has_popup || fail "Open Quorvane in the menu did not open the popup"
no_menu || fail "the menu stayed open"
gap=$(gap_to_icon)
echo "from the menu: popup $(popup | awk -F'|' '{print $3}'), $gap px from the icon"
[ "$gap" -le 40 ] || fail "the popup opened from the menu is $gap px from the icon"
click_icon
wait_for 5 no_popup || fail "a single click on the icon did not close the popup opened from the menu"
sleep 1

# A click on another window closes the popup.
click_icon
wait_for 10 has_popup || fail "a single click did not open the popup again"
sleep 0.5
read -r ox oy ow oh <<<"$(windows | awk -F'|' '$2 == "Other window" {print $3}')"
[ -n "${oh:-}" ] || fail "the other window is not on the screen"
read -r popup_x popup_y popup_w popup_h <<<"$(popup | awk -F'|' '{print $3}')"
spot=""
# Inside its content: a press on the frame's corner starts a resize, which activates nothing.
for candidate in "$((ox + ow / 2)) $((oy + oh / 2))" "$((ox + 30)) $((oy + oh - 30))" "$((ox + ow - 30)) $((oy + oh - 30))"; do
    read -r sx sy <<<"$candidate"
    if [ "$sx" -lt "$popup_x" ] || [ "$sx" -ge $((popup_x + popup_w)) ] || [ "$sy" -lt "$popup_y" ] || [ "$sy" -ge $((popup_y + popup_h)) ]; then
        spot=$candidate
        break
    fi
done
[ -n "$spot" ] || fail "the other window lies under the popup"
read -r sx sy <<<"$spot"
input move "$sx" "$sy" sleep 100 click 1
wait_for 5 no_popup || fail "a click on another window did not close the popup"
echo "a click on another window ($sx,$sy) closes the popup"
sleep 1

# The panel on the left edge: the popup opens beside the icon there too.
kill "$app_pid"
wait "$app_pid" 2>/dev/null || true
wait_for 10 eval '! item_registered' || fail "the item stayed registered after the application stopped"
dbus-send --session --print-reply --dest=org.kde.plasmashell /PlasmaShell org.kde.PlasmaShell.evaluateScript \
    string:'panels().forEach(function (p) { p.location = "left"; })' >/dev/null || fail "the panel could not be moved"
left_panel() { read -r px py pw ph <<<"$(panel)"; [ "${px:-1}" -eq 0 ] && [ "${ph:-0}" -gt "${pw:-0}" ]; }
wait_for 10 left_panel || fail "the panel did not move to the left edge: $(panel)"
start_app
open_beside left
click_icon
wait_for 5 no_popup || fail "a single click on the icon (left panel) did not close the popup"
echo "PASS: the item on Plasma's panel; a single click opens the popup beside it (bottom and left edges), a right click shows the menu"
