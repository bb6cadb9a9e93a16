#!/usr/bin/env bash
# Instructions per refresh tick on the main thread, counted by callgrind, for growing loaded lists.
# Counts do not depend on the machine's load, so they show how a tick grows with the list.
# Usage: bench/refresh-instructions.sh BENCH_REFRESH_BINARY
set -euo pipefail
binary=${1:?usage: $0 path/to/bench_refresh}
ticks=10
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

printf '%-30s %20s %22s\n' "refresh tick, nothing changed" "instructions" "extra per 1000 loaded"
base=""
for size in 20 1000 5000 10000; do
    rm -f "$out"/cg.*
    valgrind --tool=callgrind --collect-atstart=no --separate-threads=yes \
        --callgrind-out-file="$out/cg.%p" "$binary" --size "$size" --ticks "$ticks" >/dev/null 2>&1
    # Thread 1 is the main thread: the client's decoding and the store's work.
    main=$(ls "$out"/cg.*-01 | head -n 1)
    total=$(awk '/^(summary|totals):/ { print $2; exit }' "$main")
    per_tick=$((total / ticks))
    if [ -z "$base" ]; then
        base=$per_tick
        printf '%-30s %20d\n' "$size deployments loaded" "$per_tick"
    else
        printf '%-30s %20d %22d\n' "$size deployments loaded" "$per_tick" $(((per_tick - base) * 1000 / (size - 20)))
    fi
done
