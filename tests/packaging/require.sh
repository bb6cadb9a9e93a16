#!/bin/sh
# require.sh PROGRAM... -- COMMAND...: runs the command when every program is installed, and fails
# naming the missing ones otherwise.
missing=
while [ $# -gt 0 ] && [ "$1" != -- ]; do
    command -v "$1" >/dev/null 2>&1 || missing="$missing $1"
    shift
done
[ "${1:-}" = -- ] && shift
if [ -n "$missing" ]; then
    echo "FAIL: not installed:$missing (scripts/install-deps.sh installs them)" >&2
    exit 1
fi
exec "$@"
