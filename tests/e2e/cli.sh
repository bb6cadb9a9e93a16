#!/usr/bin/env bash
# Usage: cli.sh QUORVANE_BINARY
# The command line without a display: --version and --help answer, a refused QUORVANE_API_URL
# stops the start with its reason instead of quietly talking to another address, and --status and
# --autostart work without a display.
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
# Command-line mistakes are refused with the usage exit code, before anything starts.
for args in "--follow" "--autostart maybe" "--autostart="; do
    set +e
    # shellcheck disable=SC2086
    err=$(env -u DISPLAY -u WAYLAND_DISPLAY "$app" $args 2>&1 >/dev/null)
    rc=$?
    set -e
    [ "$rc" -eq 2 ] || fail "'$args' exited $rc: $err"
    [ -n "$err" ] || fail "'$args' gave no reason"
done

# Without a session bus there is no instance to ask.
set +e
err=$(env -u DISPLAY -u WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent "$app" --status 2>&1 >/dev/null)
rc=$?
set -e
[ "$rc" -eq 1 ] || fail "--status without a bus exited $rc"
grep -qi "bus" <<<"$err" || fail "--status without a bus said: $err"

# The login entry starts this very binary, and goes away again; both without a display.
config=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-cli.XXXXXXXX")
trap 'rm -rf "$config"' EXIT
entry=$config/autostart/com.quorvane.app.desktop
env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME="$config" "$app" --autostart on >/dev/null || fail "--autostart on failed"
[ -f "$entry" ] || fail "--autostart on wrote no $entry"
grep -qx "Exec=$(realpath "$app")" "$entry" || fail "the entry does not start $(realpath "$app"): $(grep Exec "$entry")"
command -v desktop-file-validate >/dev/null || fail "desktop-file-validate is not installed (desktop-file-utils; scripts/install-deps.sh installs it)"
desktop-file-validate "$entry" || fail "the autostart entry is not valid"
env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME="$config" "$app" --autostart=off >/dev/null || fail "--autostart off failed"
[ ! -e "$entry" ] || fail "--autostart off left $entry"
env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME="$config" "$app" --autostart off >/dev/null || fail "--autostart off without an entry failed"
echo "PASS: version, help, a refused API address, usage errors, --status without a bus, --autostart"
