#!/usr/bin/env bash
# Renders the README's screenshots: the real popup signed in to the demo account, offscreen, on the
# list, a deployment, the settings and the sign-out question, then on both sign-in steps, in both
# appearances, into docs/screenshots/.
# Usage: scripts/screenshots.sh [BUILD_DIR] (default build/dev, built here if need be)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/dev}
if [ ! -d "$build" ]; then
  ./scripts/install-deps.sh
  cmake --preset dev >/dev/null
fi
cmake --build "$build" -j4 --target docs_screenshots
# A home and a session bus of its own: the demo's preferences and the appearance portal stay away
# from the desktop of whoever runs it.
QUORVANE_NO_KEYRING=1 QT_QPA_PLATFORM=offscreen \
  ./tests/session/run-in-session.sh "$build/tests/e2e/docs_screenshots" "$PWD/docs/screenshots"
