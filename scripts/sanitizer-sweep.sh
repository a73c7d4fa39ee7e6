#!/usr/bin/env bash
# Builds the whole code base with a sanitizer in a tree of its own and runs every default test there. Any
# sanitizer report fails the test that met it, and so the sweep. SWEEP_SANITIZER picks the kind: address (the
# default, with the undefined-behaviour checks) or thread.
# Usage: sanitizer-sweep.sh [BUILD_DIR]; SWEEP_JOBS (default 3) compiles, SWEEP_TESTS (default 4) tests at once.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
sanitizer=${SWEEP_SANITIZER:-address}
case $sanitizer in
  address) build=${1:-$root/build-asan} ;;
  thread) build=${1:-$root/build-tsan} ;;
  *) echo "sanitizer-sweep: SWEEP_SANITIZER must be address or thread, not '$sanitizer'" >&2; exit 1 ;;
esac
jobs=${SWEEP_JOBS:-3}
tests=${SWEEP_TESTS:-4}
if command -v ccache >/dev/null; then
  export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMILLROOK_SANITIZE="$sanitizer" \
  -DMILLROOK_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/lsan-suppressions.txt}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
# A test program that starts a child after its threads (the batch run from the window's tests) goes on: the
# sanitizer otherwise ends it at the child's first thread.
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:die_after_fork=0:suppressions=$root/scripts/tsan-suppressions.txt}
# The sweeps' own tests are left out: they would start themselves again.
ctest --test-dir "$build" -LE slow -E '^sanitizer_sweep' -j "$tests" --timeout 900 --output-on-failure
