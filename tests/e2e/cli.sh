#!/usr/bin/env bash
# Usage: cli.sh QUORVANE_BINARY
# The command line without a display: --version and --help answer, and a refused QUORVANE_API_URL
# stops the start with its reason instead of quietly talking to another address.
set -euo pipefail
app=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$app" --version)
grep -Eq '^Quorvane [0-9]+\.[0-9]+\.[0-9]+$' <<<"$out" || fail "--version printed: $out"

out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$app" --help)
grep -q -- '--demo' <<<"$out" || fail "--help does not list --demo: $out"

set +e
err=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen QUORVANE_API_URL=http://example.com "$app" 2>&1 >/dev/null)
rc=$?
set -e
[ "$rc" -eq 2 ] || fail "a plain-http outside address was not refused (exit $rc)"
grep -q 'QUORVANE_API_URL' <<<"$err" || grep -qi 'http' <<<"$err" || fail "no reason given: $err"
echo "PASS: version, help and a refused API address"
