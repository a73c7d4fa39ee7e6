#!/usr/bin/env bash
# Builds the whole code base with the address and undefined-behaviour sanitizers in a tree of its own and runs
# every default test there. Any sanitizer report fails the test that met it, and so the sweep.
# Usage: sanitizer-sweep.sh [BUILD_DIR]; SWEEP_JOBS (default 3) compiles, SWEEP_TESTS (default 4) tests at once.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build-asan}
jobs=${SWEEP_JOBS:-3}
tests=${SWEEP_TESTS:-4}
if command -v ccache >/dev/null; then
  export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMILLROOK_SANITIZE=address \
  -DMILLROOK_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
# The sweep's own test is left out: it would start itself again.
ctest --test-dir "$build" -LE slow -E '^sanitizer_sweep$' -j "$tests" --timeout 900 --output-on-failure
