#!/usr/bin/env bash
# Usage: simulator-cli.sh QUORVANE_SIMULATOR_BINARY
# The simulator's own command line: --log writes each request as a JSON line with the token masked,
# --rate-limit answers 429 past its budget, and bad values are refused.
set -euo pipefail
sim=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
dir=$(mktemp -d)
pid=
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$dir"; }
trap cleanup EXIT

set +e
"$sim" --rate-limit none >/dev/null 2>&1; rc=$?
[ "$rc" -eq 2 ] || fail "an invalid --rate-limit was not refused (exit $rc)"
"$sim" --log "$dir/missing/log" >/dev/null 2>&1; rc=$?
[ "$rc" -eq 1 ] || fail "an unwritable --log was not refused (exit $rc)"
set -e

"$sim" --seed 3 --log "$dir/requests.jsonl" --rate-limit 2 >"$dir/out" 2>&1 &
pid=$!
for _ in $(seq 50); do grep -q '^Token:' "$dir/out" && break; sleep 0.1; done
port=$(sed -n 's|^Base URL: http://127.0.0.1:\([0-9]*\)$|\1|p' "$dir/out")
token=$(sed -n 's|^Token: ||p' "$dir/out")
[ -n "$port" ] && [ -n "$token" ] || fail "no address printed: $(cat "$dir/out")"

# One request on its own connection; ask prints the status line, body the body.
send() {
    exec 3<>"/dev/tcp/127.0.0.1/$port"
    printf 'GET %s HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer %s\r\nConnection: close\r\n\r\n' "$1" "$token" >&3
}
ask() {
    send /v2/user
    head -n 1 <&3 | tr -d '\r'
    exec 3<&-
}
body() {
    send "$1"
    local line length=0
    while IFS= read -r line <&3; do
        line=${line%$'\r'}
        [ -z "$line" ] && break
        case "${line,,}" in content-length:*) length=${line#*: } ;; esac
    done
    head -c "$length" <&3
    exec 3<&-
}
[ "$(ask)" = "HTTP/1.1 200 OK" ] || fail "first request refused"
[ "$(ask)" = "HTTP/1.1 200 OK" ] || fail "second request refused"
[ "$(ask)" = "HTTP/1.1 429 Too Many Requests" ] || fail "third request not rate limited"
# The demo account's rarer forms reach the wire: a team in the limited form, the v10 project list
# with its production targets.
teams=$(body /v2/teams)
projects=$(body /v10/projects)
grep -q '"limited":true' <<<"$teams" || fail "no limited team listed: $teams"
grep -q '"targets":{"production":' <<<"$projects" || fail "no production target in /v10/projects"

for _ in $(seq 50); do [ "$(wc -l <"$dir/requests.jsonl")" -ge 5 ] && break; sleep 0.1; done
[ "$(wc -l <"$dir/requests.jsonl")" -eq 5 ] || fail "expected 5 log lines: $(cat "$dir/requests.jsonl")"
grep -q "$token" "$dir/requests.jsonl" && fail "the token reached the log"
grep -q '"target":"/v2/user"' "$dir/requests.jsonl" || fail "no target logged"
grep -q '\["Authorization","Bearer \*\*\*\*\*\*\*\*"\]' "$dir/requests.jsonl" || fail "no masked token logged"
echo "PASS: request log, rate limit and refused options"
