#!/usr/bin/env bash
# Usage: popup-bench.sh BUILD_DIR [SECONDS]
#
# On a private X server with a tray host, a private session bus and an unlocked keyring:
#  1. the application's start to its tray icon and a click to the popup's first frame (bench_popup);
#  2. the resident cost of the whole interface: the real `quorvane` binary signed in (its token in
#     the keyring) to bench_account's twenty deployments through QUORVANE_API_URL, its popup opened
#     once onto the list and once onto a detail page by clicks on its tray icon and on the first
#     row, then hidden; beside it the floor, a bare 380 x 500 Qt Quick popup behind a tray icon
#     (bench_floor), driven the same way. After SECONDS (default 60) of rest: resident
#     memory, CPU and threads of each, read from /proc, and their ratios.
# QUORVANE_BENCH_LONG=1 goes on to ten minutes and prints the memory of both every minute.
# The first row is found by its status dot (the account's deployments are ready: green dots in the
# light appearance); QUORVANE_BENCH_ROW_Y sets the height in the popup to click instead.
# QUORVANE_BENCH_DETAIL=1 also lists each process's threads and its largest mappings by resident size.
# QUORVANE_BENCH_SHOTS=DIR keeps the window dumps (xwd) of the list and of what the row click opened.
# Prints figures; never fails a build.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

if [ "${1:-}" != --inner ]; then
    build=$(cd "${1:?usage: popup-bench.sh BUILD_DIR [SECONDS]}" && pwd)
    "$here/../tests/session/run-in-session.sh" "$0" --inner "$build" "${2:-60}"
    exit 0
fi
build=$2
seconds=$3
token=quorvane-bench-token
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=../tests/e2e/x-with-tray.sh
. "$here/../tests/e2e/x-with-tray.sh"
start_x_with_tray "$work" || exit 0
pids+=("${x_pids[@]}")



wait_for() {
    local seconds=$1; shift
    local deadline=$((SECONDS + seconds))
    until "$@" >/dev/null 2>&1; do
        [ $SECONDS -lt $deadline ] || return 1
        sleep 0.1
    done
}

# A visible window of the program (WM_CLASS instance name): the small one the tray host embeds is the icon, the 380 x 500 one
# the popup.
window_of() {
    local class=$1 wanted=$2 w
    for w in $(xdotool search --onlyvisible --classname "^$class\$" 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$w")"
        if { [ "$wanted" = icon ] && [ "$WIDTH" -le 64 ] && [ "$HEIGHT" -le 64 ]; } \
            || { [ "$wanted" = popup ] && [ "$WIDTH" -eq 380 ] && [ "$HEIGHT" -eq 500 ]; }; then
            echo "$w"
            return 0
        fi
    done
    return 1
}
no_popup() { ! window_of "$1" popup; }

click_icon() {
    local icon
    icon=$(window_of "$1" icon) || return 1
    eval "$(xdotool getwindowgeometry --shell "$icon")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
}

# How many pixels of two window dumps differ.
changed_pixels() {
    python3 - "$1" "$2" <<'EOF'
import sys
a = open(sys.argv[1], 'rb').read()
b = open(sys.argv[2], 'rb').read()
print(sum(1 for x, y in zip(a, b) if x != y) // 4 if len(a) == len(b) else -1)
EOF
}

# The height of the first ready deployment's dot in a popup dump, or nothing.
first_row_y() {
    python3 - "$1" <<'EOF'
import struct, sys
data = open(sys.argv[1], "rb").read()
header = struct.unpack(">25I", data[:100])
size, width, height, bytes_per_line, ncolors = header[0], header[4], header[5], header[12], header[19]
offset = size + ncolors * 12
for y in range(height):
    row = data[offset + y * bytes_per_line:]
    # 32-bit pixels, blue first, as Xvfb writes them; 0x28A948 is the light appearance's green.
    if any(max(abs(row[x * 4 + 2] - 0x28), abs(row[x * 4 + 1] - 0xA9), abs(row[x * 4] - 0x48)) <= 8
           for x in range(min(48, width))):
        print(y + 4)
        break
EOF
}

# Opens the popup onto its first page and closes it; opens it again, clicks the first row, and
# closes it. Says what the row click changed.
drive() {
    local class=$1 who=$2 popup
    click_icon "$class" && wait_for 10 window_of "$class" popup || { echo "$who: the popup did not open"; return; }
    sleep 1
    click_icon "$class"; wait_for 5 no_popup "$class" || echo "$who: the popup did not close"
    sleep 0.5
    click_icon "$class" && wait_for 10 window_of "$class" popup || { echo "$who: the popup did not open again"; return; }
    sleep 1
    popup=$(window_of "$class" popup)
    xwd -silent -id "$popup" >"$work/$who-list.xwd"
    local row_y=${QUORVANE_BENCH_ROW_Y:-$(first_row_y "$work/$who-list.xwd")}
    eval "$(xdotool getwindowgeometry --shell "$popup")"
    xdotool mousemove $((X + 190)) $((Y + ${row_y:-80})) click 1
    sleep 1.5
    xwd -silent -id "$popup" >"$work/$who-detail.xwd"
    echo "$who: the click on the first row (at ${row_y:-80}) changed $(changed_pixels "$work/$who-list.xwd" "$work/$who-detail.xwd") of 190000 pixels"
    [ -n "${QUORVANE_BENCH_SHOTS:-}" ] && mkdir -p "$QUORVANE_BENCH_SHOTS" \
        && cp "$work/$who-list.xwd" "$work/$who-detail.xwd" "$QUORVANE_BENCH_SHOTS/"
    click_icon "$class"; wait_for 5 no_popup "$class" || echo "$who: the popup did not close"
    # Park the pointer away from both, as a user's would be.
    xdotool mousemove 100 700
}

# CPU time of every thread of the process, in nanoseconds (precise, unlike the tick counts of stat).
cpu_ns() {
    cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%d\n", s}'
}
status_kb() { awk -v k="$2:" '$1 == k {print $2}' /proc/"$1"/status; }
rss_parts() { awk '$1 ~ /^Rss(Anon|File|Shmem):$/ {printf "%s %.1f MB  ", $1, $2 / 1024}' /proc/"$1"/status; }
pss_kb() { awk '$1 == "Pss:" {print $2}' /proc/"$1"/smaps_rollup; }

detail() {
    local who pid
    for who in app floor; do
        pid=${!who}
        echo "  $who threads: $(cat /proc/"$pid"/task/*/comm | sort | uniq -c | awk '{printf "%s%s ", $2, ($1 > 1 ? "x" $1 : "")}')"
        echo "  $who largest mappings (kB resident):"
        awk '/^[0-9a-f]+-[0-9a-f]+ / {name = ($6 == "" ? "[anonymous]" : $6)} $1 == "Rss:" {r[name] += $2}
             END {for (n in r) printf "%8d %s\n", r[n], n}' /proc/"$pid"/smaps | sort -rn | head -25
    done
}

echo "-- resident cost: the application signed in to 20 deployments, and the floor"
"$build/bench/bench_account" >"$work/account.out" 2>&1 &
pids+=($!)
wait_for 10 test -s "$work/account.out" || { echo "bench_account did not start"; exit 0; }
url=$(head -n1 "$work/account.out")
printf %s "$token" | secret-tool store --label="Quorvane bench token" xdg:schema org.freedesktop.Secret.Generic \
    service com.quorvane.app account vercel_access_token

QT_QPA_PLATFORM=xcb QUORVANE_API_URL=$url QUORVANE_COLOR_SCHEME=light "$build/src/shell/quorvane" >"$work/app.log" 2>&1 &
app=$!
pids+=($app)
QT_QPA_PLATFORM=xcb "$build/bench/bench_floor" >"$work/floor.log" 2>&1 &
floor=$!
pids+=($floor)
wait_for 20 window_of quorvane icon || { echo "app: no tray icon"; cat "$work/app.log"; exit 0; }
wait_for 20 window_of bench_floor icon || { echo "floor: no tray icon"; cat "$work/floor.log"; exit 0; }
# Signed in and the first page loaded: a few requests and a moment.
sleep 3
drive quorvane app
drive bench_floor floor

# Rest: a sample a second; a second in which a process used any CPU is a busy second.
app_cpu0=$(cpu_ns $app) floor_cpu0=$(cpu_ns $floor)
app_last=$app_cpu0 floor_last=$floor_cpu0
app_busy=0 floor_busy=0
app_rss60=0 floor_rss60=0
total=$seconds
[ "${QUORVANE_BENCH_LONG:-}" = 1 ] && [ "$total" -lt 600 ] && total=600
report() {
    local t=$1 a_rss f_rss a_pss f_pss a_thr f_thr a_cpu f_cpu
    a_rss=$(status_kb $app VmRSS) f_rss=$(status_kb $floor VmRSS)
    a_pss=$(pss_kb $app) f_pss=$(pss_kb $floor)
    a_thr=$(status_kb $app Threads) f_thr=$(status_kb $floor Threads)
    a_cpu=$(( $(cpu_ns $app) - app_cpu0 )) f_cpu=$(( $(cpu_ns $floor) - floor_cpu0 ))
    awk -v t="$t" -v ar="$a_rss" -v fr="$f_rss" -v ap="$a_pss" -v fp="$f_pss" -v at="$a_thr" -v ft="$f_thr" \
        -v ac="$a_cpu" -v fc="$f_cpu" -v ab="$app_busy" -v fb="$floor_busy" 'BEGIN {
        printf "after %d s at rest         app      floor    app/floor\n", t
        printf "  resident (VmRSS)    %6.1f MB  %6.1f MB  %5.2f x\n", ar / 1024, fr / 1024, ar / fr
        printf "  proportional (Pss)  %6.1f MB  %6.1f MB  %5.2f x\n", ap / 1024, fp / 1024, ap / fp
        printf "  threads             %6d     %6d     %5.2f x\n", at, ft, at / ft
        printf "  CPU at rest         %6.3f s   %6.3f s   (%.3f %% and %.3f %% of one core)\n", ac / 1e9, fc / 1e9,
            100 * ac / 1e9 / t, 100 * fc / 1e9 / t
        printf "  seconds with any CPU %5d      %5d      (refreshes every 10 s: %d ticks)\n", ab, fb, int(t / 10)
    }'
    echo "  app:   $(rss_parts $app)"
    echo "  floor: $(rss_parts $floor)"
    [ "${QUORVANE_BENCH_DETAIL:-}" = 1 ] && detail
}
for ((t = 1; t <= total; ++t)); do
    sleep 1
    kill -0 $app 2>/dev/null || { echo "app: exited"; cat "$work/app.log"; exit 0; }
    a=$(cpu_ns $app) f=$(cpu_ns $floor)
    [ "$a" -gt "$app_last" ] && app_busy=$((app_busy + 1))
    [ "$f" -gt "$floor_last" ] && floor_busy=$((floor_busy + 1))
    app_last=$a floor_last=$f
    if [ $t -eq "$seconds" ]; then
        report $t
        cp /proc/$app/smaps /work/runs/app.smaps; cp /proc/$floor/smaps /work/runs/floor.smaps
        for t in /proc/$app/task/*; do echo "$(cat $t/comm) $(grep -E '^(VmStk)' $t/status)"; done > /work/runs/app.tasks
        gdb -p $app -batch -ex "thread apply all p/x \$sp" -ex "thread apply all bt 8" > /work/runs/app.gdb 2>&1
        app_rss60=$(status_kb $app VmRSS) floor_rss60=$(status_kb $floor VmRSS)
    fi
    if [ "$total" -gt "$seconds" ] && [ $((t % 60)) -eq 0 ]; then
        echo "  $t s: app $(status_kb $app VmRSS) kB ($(pss_kb $app) kB Pss), floor $(status_kb $floor VmRSS) kB"
    fi
done
if [ "$total" -gt "$seconds" ]; then
    report $total
    echo "  resident growth from $seconds s to $total s: app $(( $(status_kb $app VmRSS) - app_rss60 )) kB," \
        "floor $(( $(status_kb $floor VmRSS) - floor_rss60 )) kB"
fi
exit 0
