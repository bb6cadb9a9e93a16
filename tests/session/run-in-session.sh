#!/usr/bin/env bash
# Usage: run-in-session.sh COMMAND [ARGS...]
#
# Runs COMMAND inside a private D-Bus session bus with a throw-away HOME and XDG folders, and (unless
# QUORVANE_NO_KEYRING=1) a gnome-keyring Secret Service whose default collection is unlocked.
# Nothing outside the temporary folder is read or written, so copies can run in parallel, and it
# works as root without a display or a session bus of its own. Exits with COMMAND's exit code.
set -euo pipefail

if [ $# -lt 1 ]; then
    echo "usage: $0 COMMAND [ARGS...]" >&2
    exit 2
fi

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

if [ "${QUORVANE_IN_SESSION:-}" != 1 ]; then
    root=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-session.XXXXXXXX")
    trap 'rm -rf "$root"' EXIT
    # Without these a timeout's SIGTERM would skip the EXIT trap and leave the folder behind.
    trap 'exit 143' TERM
    trap 'exit 130' INT
    trap 'exit 129' HUP
    mkdir -p "$root/home" "$root/config" "$root/data" "$root/cache"
    mkdir -m 700 "$root/runtime"

    # No `exec`: the trap must still remove the folder. The bus's own complaints (it cannot raise
    # the fd limit when run as root in a container) are dropped; the command's stderr is kept.
    set +e
    env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS -u GNOME_KEYRING_CONTROL \
        -u SSH_AUTH_SOCK \
        HOME="$root/home" XDG_RUNTIME_DIR="$root/runtime" XDG_CONFIG_HOME="$root/config" \
        XDG_DATA_HOME="$root/data" XDG_CACHE_HOME="$root/cache" QUORVANE_IN_SESSION=1 \
        dbus-run-session --config-file="$here/session-bus.conf" -- "$here/$(basename "${BASH_SOURCE[0]}")" "$@" \
        2> >(grep -v --line-buffered 'Failed to set fd limit' >&2)
    rc=$?
    set -e
    exit "$rc"
fi

# From here on we are inside the private bus.

bus_call() {
    dbus-send --session --print-reply=literal --reply-timeout=2000 "$@"
}

keyring_pid=""
stop_keyring() {
    if [ -n "$keyring_pid" ]; then
        kill "$keyring_pid" 2>/dev/null || true
        # Give it a moment to write its keyring file before the folder goes away.
        for _ in $(seq 50); do
            kill -0 "$keyring_pid" 2>/dev/null || break
            sleep 0.02
        done
    fi
}

if [ "${QUORVANE_NO_KEYRING:-}" != 1 ]; then
    trap stop_keyring EXIT
    trap 'exit 143' TERM
    trap 'exit 130' INT
    trap 'exit 129' HUP

    # --unlock reads the login password from stdin and creates the "login" keyring on first use.
    # The password is a fixed test value, so it may sit in this script; it goes through stdin only.
    daemon_env=$(echo -n quorvane-test | gnome-keyring-daemon --unlock --components=secrets)
    while IFS= read -r line; do
        [ -n "$line" ] && export "${line?}"
    done <<<"$daemon_env"

    # The daemon forks, so its pid comes from the bus rather than from `$!`.
    for _ in $(seq 100); do
        if pid=$(bus_call --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets 2>/dev/null); then
            keyring_pid=$(awk '{print $2}' <<<"$pid")
            break
        fi
        sleep 0.05
    done
    if [ -z "$keyring_pid" ]; then
        echo "run-in-session: the Secret Service did not appear on the bus" >&2
        exit 1
    fi

    default=$(bus_call --dest=org.freedesktop.secrets /org/freedesktop/secrets \
        org.freedesktop.Secret.Service.ReadAlias string:default | awk '{print $1}')
    if [ "$default" = "/" ]; then
        # A keyring without the alias (left over from an older daemon) would make every store fail.
        default=/org/freedesktop/secrets/collection/login
        bus_call --dest=org.freedesktop.secrets /org/freedesktop/secrets \
            org.freedesktop.Secret.Service.SetAlias string:default objpath:"$default" >/dev/null
    fi
    locked=$(bus_call --dest=org.freedesktop.secrets "$default" \
        org.freedesktop.DBus.Properties.Get string:org.freedesktop.Secret.Collection string:Locked |
        awk '{print $NF}')
    if [ "$locked" != "false" ]; then
        echo "run-in-session: the default keyring collection $default is not unlocked" >&2
        exit 1
    fi
fi

set +e
"$@"
rc=$?
set -e
exit "$rc"
