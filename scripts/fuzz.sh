#!/usr/bin/env bash
# fuzz.sh [SECONDS]: runs each fuzzer of the fuzz build (cmake --preset fuzz) for that long (60
# unless given) over its corpus, and prints how many inputs each ran. Inputs that reach new code
# go to build/fuzz/found/NAME, not into the kept corpus; an input that crashes is kept in
# build/fuzz/crashes/, and the run fails. Once mended, copy that input into the corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=build/fuzz
status=0
# fuzzer:corpus
for entry in fuzz_decoders:fuzz/corpus; do
    name=${entry%%:*}
    corpus=${entry#*:}
    binary=$build/fuzz/$name
    [ -x "$binary" ] || { echo "FAIL: $binary is not built (cmake --preset fuzz && cmake --build --preset fuzz)" >&2; exit 1; }
    found=$build/found/$name
    crashes=$build/crashes/$name
    mkdir -p "$found" "$crashes"
    log=$build/$name.log
    # One input may take 10 s at most: longer is a hang, which is a fault like a crash.
    if "$binary" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 -artifact_prefix="$crashes/" \
        "$found" "$corpus" >"$log" 2>&1; then
        runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
        echo "$name: $runs inputs in $seconds s, no crash ($(find "$found" -type f | wc -l) new inputs in $found)"
    else
        status=1
        echo "FAIL: $name found a crash; the input is in $crashes. The end of its log ($log):" >&2
        tail -n 60 "$log" >&2
    fi
done
exit $status
