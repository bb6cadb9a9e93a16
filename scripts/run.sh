#!/usr/bin/env bash
# Installs what is missing, builds Quorvane and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh build

cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_BUILD_TESTS=ON -DQUORVANE_BUILD_BENCH=OFF >/dev/null
cmake --build build/run -j "$(nproc)"

cat <<'MSG'
Built: the service client, the token store and the local API simulator.
The tray icon and its popup are not part of this build yet, so there is no application
to start. The simulator can be tried on its own:
    build/run/tests/support/quorvane-simulator --help
MSG
