#!/usr/bin/env bash
# Usage: with-stalled-notifications.sh SECONDS COMMAND [ARGS...]
#
# Runs COMMAND on a private session bus that can activate org.freedesktop.Notifications, but whose
# activation program waits SECONDS and exits without taking the name: what a desktop's leftover
# activation file does in another desktop's session. The bus gives up two seconds later. The program appends a line to the file named
# by QUORVANE_ACTIVATION_LOG each time the bus starts it. Meant for inside run-in-session.sh.
set -euo pipefail

seconds=$1
shift
dir=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-stalled.XXXXXXXX")
trap 'rm -rf "$dir"' EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
mkdir "$dir/services"
cat >"$dir/services/org.freedesktop.Notifications.service" <<EOF
[D-BUS Service]
Name=org.freedesktop.Notifications
Exec=/bin/sh -c "echo started >>$dir/activations; sleep $seconds"
EOF
cat >"$dir/bus.conf" <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <keep_umask/>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <servicedir>$dir/services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
  <!-- A program that exits with 0 may have handed over to a daemon of its own, so the bus waits
       for the name until this timeout (25 s by default): shortened, the run takes seconds. -->
  <limit name="service_start_timeout">$((seconds * 1000 + 2000))</limit>
</busconfig>
EOF
set +e
QUORVANE_ACTIVATION_LOG="$dir/activations" dbus-run-session --config-file="$dir/bus.conf" -- "$@" \
    2> >(grep -v --line-buffered 'Failed to set fd limit' >&2)
rc=$?
set -e
exit "$rc"
