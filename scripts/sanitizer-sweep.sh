#!/usr/bin/env bash
# Builds the whole code base with a sanitizer in a tree of its own and runs every default test there. Any
# sanitizer report fails the test that met it, and so the sweep. SWEEP_SANITIZER picks the kind: address (the
# default, with the undefined-behaviour checks) or thread.
# Usage: sanitizer-sweep.sh [BUILD_DIR]; SWEEP_JOBS (default 3) compiles, SWEEP_TESTS (default 4) tests at once;
# SWEEP_LABEL runs only the tests of that label (main: the desktop programs').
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
left_out='^sanitizer_sweep'
timeout=900
if [ "$sanitizer" = thread ]; then
  # This sanitizer makes a run five to twenty times slower: the window's round trips of whole jobs (a car's among
  # them) take longer than 15 min, and a QtTest function is otherwise ended after 5.
  timeout=3600
  export QTEST_FUNCTION_TIMEOUT=${QTEST_FUNCTION_TIMEOUT:-1800000}
  # Left out, as their bounds on time from above cannot hold at that speed: the window's stop heard within a
  # second, and the timer's first tick within its bounds (run below without it).
  left_out+='|^WindowStop\.TheRealKernelStopsWithinASecondOfTheWindowsStop$|^main_qtest_ThreadTimerTest$'
  # And kernel-run's memory shortage, met under a 1 GB limit of address space, in which this sanitizer cannot
  # even reserve its own heap.
  left_out+='|^KernelRunMemory\.AShortageNamesTheProgramThePlanAndTheParameter$'
fi
status=0
ctest --test-dir "$build" -LE slow ${SWEEP_LABEL:+-L "$SWEEP_LABEL"} -E "$left_out" -j "$tests" --timeout "$timeout" \
  --output-on-failure || status=$?
# The timer's other functions, its thread's start and end among them, are still swept.
timer=$build/tests/main/main_qtest_ThreadTimerTest
if [ "$sanitizer" = thread ] && [ "${SWEEP_LABEL:-main}" = main ] && [ -x "$timer" ]; then
  export QT_QPA_PLATFORM=offscreen
  mapfile -t functions < <("$timer" -functions | sed 's/()$//' | grep -vx FirstTickCountsFromConstruction)
  "$timer" "${functions[@]}" || status=1
fi
exit "$status"
