#!/usr/bin/env bash
# Builds and runs the benchmarks; they print figures and never fail.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh bench
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVANE_BUILD_TESTS=ON -DQUORVANE_BUILD_BENCH=ON >/dev/null
cmake --build build/bench -j "$(nproc)"
for b in build/bench/bench/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  [ "$(basename "$b")" = bench_popup ] && continue
  echo "== $(basename "$b")"
  "$b"
done
echo "== refresh tick, instructions (callgrind; takes a minute or two)"
./bench/refresh-instructions.sh build/bench/bench/bench_refresh
echo "== tray start, popup opens, and 60 s idle beside a bare Qt Quick window (Xvfb + trayer)"
./bench/popup-bench.sh build/bench/bench/bench_popup 60
