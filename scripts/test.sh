#!/usr/bin/env bash
# Installs what is missing, builds the warnings-as-errors and the sanitizer configurations,
# and runs every test in both. Needs no display and no session bus: the tests start their own.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/quiet-build.sh

./scripts/install-deps.sh all

jobs=$(nproc)
export CTEST_PARALLEL_LEVEL=$jobs
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"

cmake --preset dev >/dev/null
quiet_build build/dev/build.log --preset dev -j "$jobs"
cmake --preset asan >/dev/null
quiet_build build/asan/build.log --preset asan -j "$jobs"

status=0
ctest --preset dev -j "$jobs" || status=1
ctest --preset asan -j "$jobs" || status=1
exit $status
