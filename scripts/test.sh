#!/usr/bin/env bash
# Installs what is missing, builds the warnings-as-errors and the sanitizer configurations, runs
# every test in both, and runs each fuzzer for a bounded time over its corpus. Needs no display and
# no session bus: the tests start their own.
#   FUZZ_SECONDS=N   how long each fuzzer runs (60 unless set; 0 builds the fuzzers but runs none)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/quiet-build.sh

./scripts/install-deps.sh all

fuzz_seconds=${FUZZ_SECONDS:-60}
# The tests set what they need and nothing of the caller's session leaks in: an inherited
# QUORVANE_NO_KEYRING=1 would skip the keyring cases, an inherited display or bus would be used
# instead of the private ones the tests start.
while read -r name; do
    unset "$name"
done < <(compgen -e | grep -E '^(QUORVANE_|QT_|QML_|QML2_)' || true)
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS XDG_SESSION_TYPE

jobs=$(nproc)
export CTEST_PARALLEL_LEVEL=$jobs
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"

status=0
started=$SECONDS
phase() { echo "== $1 ($((SECONDS - started)) s in)"; }

phase "dev: build"
cmake --preset dev >/dev/null
quiet_build build/dev/build.log --preset dev -j "$jobs"
phase "dev: tests"
ctest --preset dev -j "$jobs" | tee build/dev/ctest.log || status=1
# The unit tests again in another time zone and language, so that code that only works in UTC or
# English fails. The tests read the English words whatever the locale: only the program itself
# loads the catalogues.
phase "dev: unit tests in de_DE.UTF-8, America/Los_Angeles"
env -u LANGUAGE -u LC_ALL -u LC_MESSAGES TZ=America/Los_Angeles LANG=de_DE.UTF-8 \
    ctest --preset dev -j "$jobs" -R '^tst_' | tee build/dev/ctest-de.log || status=1

phase "asan: build"
cmake --preset asan >/dev/null
quiet_build build/asan/build.log --preset asan -j "$jobs"
phase "asan: tests"
ctest --preset asan -j "$jobs" | tee build/asan/ctest.log || status=1

phase "fuzz: build"
cmake --preset fuzz >/dev/null
quiet_build build/fuzz/build.log --preset fuzz -j "$jobs"
if [ "$fuzz_seconds" -gt 0 ]; then
    phase "fuzz: ${fuzz_seconds} s each"
    ./scripts/fuzz.sh "$fuzz_seconds" || status=1
fi

phase "done"
# Both configurations' counts (and the second locale's run) in one closing line, after the fuzzers' output.
passed=0 failed=0
for log in build/dev/ctest.log build/dev/ctest-de.log build/asan/ctest.log; do
    summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1 || true)
    [[ $summary =~ ([0-9]+)\ tests\ failed\ out\ of\ ([0-9]+) ]] || { status=1; continue; }
    failed=$((failed + BASH_REMATCH[1]))
    passed=$((passed + BASH_REMATCH[2] - BASH_REMATCH[1]))
done
echo "ctest: $passed passed, $failed failed"
exit $status
