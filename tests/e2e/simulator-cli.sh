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

# One request on its own connection; prints the status line.
ask() {
    exec 3<>"/dev/tcp/127.0.0.1/$port"
    printf 'GET /v2/user HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer %s\r\nConnection: close\r\n\r\n' "$token" >&3
    head -n 1 <&3 | tr -d '\r'
    exec 3<&-
}
[ "$(ask)" = "HTTP/1.1 200 OK" ] || fail "first request refused"
[ "$(ask)" = "HTTP/1.1 200 OK" ] || fail "second request refused"
[ "$(ask)" = "HTTP/1.1 429 Too Many Requests" ] || fail "third request not rate limited"

for _ in $(seq 50); do [ "$(wc -l <"$dir/requests.jsonl")" -ge 3 ] && break; sleep 0.1; done
[ "$(wc -l <"$dir/requests.jsonl")" -eq 3 ] || fail "expected 3 log lines: $(cat "$dir/requests.jsonl")"
grep -q "$token" "$dir/requests.jsonl" && fail "the token reached the log"
grep -q '"target":"/v2/user"' "$dir/requests.jsonl" || fail "no target logged"
grep -q '\["Authorization","Bearer \*\*\*\*\*\*\*\*"\]' "$dir/requests.jsonl" || fail "no masked token logged"
echo "PASS: request log, rate limit and refused options"
