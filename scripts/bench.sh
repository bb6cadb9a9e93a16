#!/usr/bin/env bash
# Builds and runs the benchmarks; they print figures and never fail.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh bench
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVANE_BUILD_TESTS=ON -DQUORVANE_BUILD_BENCH=ON >/dev/null
cmake --build build/bench -j "$(nproc)"
for b in build/bench/bench/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  # These need an X server with a tray host, or serve until killed: run by the scripts below.
  case "$(basename "$b")" in bench_popup | bench_floor | bench_open_popup | bench_account) continue ;; esac
  echo "== $(basename "$b")"
  "$b"
done
echo "== refresh tick, instructions (callgrind; takes a minute or two)"
./bench/refresh-instructions.sh build/bench/bench/bench_refresh
echo "== open popup: CPU and frames for 30 s with nothing building, with one row building (Xvfb + trayer)"
./bench/open-popup-bench.sh build/bench/bench/bench_open_popup 30
# QUORVANE_BENCH_LONG=1 makes the resting run ten minutes, to show that memory does not grow.
echo "== tray start, popup opens, and resident cost at rest beside a bare tray popup (Xvfb + trayer)"
./bench/popup-bench.sh build/bench 60
