# Sourced by run.sh and test.sh.
#   quiet_build LOG CMAKE_BUILD_ARGS...
# On a terminal the build shows ninja's one-line progress and its errors as they come. Elsewhere
# (CI, a pipe) its output goes to LOG and is printed whole only when the build fails, so neither
# hides an error nor buries the result under hundreds of lines.
quiet_build() {
    local log=$1
    shift
    if [ -t 1 ]; then
        cmake --build "$@"
        return
    fi
    mkdir -p "$(dirname "$log")"
    echo "Building (a few minutes the first time; the output goes to $log)..."
    local started=$SECONDS
    if cmake --build "$@" >"$log" 2>&1; then
        echo "Built in $((SECONDS - started)) s."
    else
        local rc=$?
        echo "The build failed; its output (kept in $log):" >&2
        cat "$log" >&2
        return "$rc"
    fi
}
