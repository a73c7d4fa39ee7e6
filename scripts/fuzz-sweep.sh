#!/usr/bin/env bash
# Builds every libFuzzer target with the whole code base instrumented (clang, coverage, address and undefined
# sanitizers) and runs each one over its seed corpus. Any crash, sanitizer report, leak or hang fails.
# Usage: fuzz-sweep.sh [BUILD_DIR]
#   FUZZ_SECONDS (default 10) bounds each target's run; FUZZ_JOBS (default 3) compiles at once.
#   FUZZ_CPU_SECONDS (default 10) is the CPU time one input may take before it fails as a hang; the CPU clock
#     (fuzz/cpu_time_guard.cpp), so a loaded machine makes no false finding. FUZZ_WALL_SECONDS (default 300)
#     is libFuzzer's wall-time -timeout, left only for an input that waits rather than spins.
#   FUZZ_CAMPAIGN=1 makes it a campaign: each target keeps fuzzing past a finding (libFuzzer's fork mode, one
#     worker), FUZZ_PARALLEL targets (default 6) run at once, the inputs that add coverage are merged into
#     fuzz/corpus/<name>, and a table of executions and findings a target is printed at the end.
#   FUZZ_TARGETS names the targets to run (without fuzz_, in that order); FUZZ_OUT keeps the logs and the
#     failing inputs in that folder instead of a scratch one.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-10}
jobs=${FUZZ_JOBS:-3}
campaign=${FUZZ_CAMPAIGN:-0}
parallel=${FUZZ_PARALLEL:-6}
export MILLROOK_FUZZ_CPU_SECONDS=${FUZZ_CPU_SECONDS:-10}
wall=${FUZZ_WALL_SECONDS:-300}
[ "$campaign" = 1 ] || parallel=1

for tool in clang clang++; do
  command -v "$tool" >/dev/null || { echo "fuzz-sweep: $tool is not installed (scripts/setup.sh installs it)" >&2; exit 1; }
done
if command -v ccache >/dev/null; then
  export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
fi

# Sweeps of single targets may run side by side over one build folder (the slow reader runs): one builds at a
# time, and the others find it built.
mkdir -p "$build"
exec 9>"$build/.fuzz-sweep.lock"
flock 9
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DMILLROOK_FUZZ=ON -DMILLROOK_TESTS=OFF -DMILLROOK_BENCH=OFF >/dev/null
mapfile -t targets < <(ninja -C "$build" -t targets all | sed -n 's/^\(fuzz_[A-Za-z0-9_]*\): .*/\1/p' | sort -u)
[ ${#targets[@]} -gt 0 ] || { echo "fuzz-sweep: no fuzz targets in $build" >&2; exit 1; }
cmake --build "$build" -j "$jobs" --target kernel "${targets[@]}"
flock -u 9
if [ -n "${FUZZ_TARGETS:-}" ]; then
  read -r -a targets <<<"$FUZZ_TARGETS"
  targets=("${targets[@]/#/fuzz_}")
fi

# The instrumented kernel links without --no-undefined (the host brings the sanitizer runtime): it must still
# be one library, every symbol but the runtime's found in it or the libraries it names.
library=$build/kernel/libkernel.so
missing=$(ldd -r "$library" 2>&1 | sed -n 's/^undefined symbol: \([^[:space:]]*\).*/\1/p' |
          grep -Ev '^(__asan|__ubsan|__lsan|__sanitizer|__sancov)' || true)
if [ -n "$missing" ]; then
  echo "fuzz-sweep: $library leaves symbols undefined:" >&2
  echo "$missing" | head -n 20 >&2
  exit 1
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=0:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
out=${FUZZ_OUT:-$scratch}
mkdir -p "$out"

# Runs one target; its log, new inputs and failing inputs stay under $out and $scratch, and its status file
# says whether it ran clean.
run_target() {
  local target=$1 name=${1#fuzz_}
  local corpus=$root/fuzz/corpus/$name log=$out/$name.log artifacts=$out/$name.artifacts
  # New inputs go to a scratch folder first on the command line, so the seed corpus stays as committed.
  mkdir -p "$scratch/$name" "$artifacts"
  local args=("$scratch/$name")
  [ -d "$corpus" ] && args+=("$corpus")
  local mode=()
  [ "$campaign" = 1 ] && mode=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  local start=$SECONDS status=0
  "$build/fuzz/$target" "${mode[@]}" -max_total_time="$seconds" -timeout="$wall" -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$artifacts/" "${args[@]}" >"$log" 2>&1 || status=$?
  echo "$((SECONDS - start))" >"$out/$name.seconds"
  # A campaign's findings are its failing inputs, however the run ended.
  if [ "$campaign" = 1 ] && compgen -G "$artifacts/*" >/dev/null; then status=1; fi
  echo "$status" >"$out/$name.status"
  if [ "$campaign" = 1 ] && [ -d "$corpus" ]; then
    local before
    before=$(ls "$corpus" | wc -l)
    "$build/fuzz/$target" -merge=1 -timeout="$wall" -rss_limit_mb=2048 "$corpus" "$scratch/$name" \
      >"$out/$name.merge.log" 2>&1 || true
    echo "$(($(ls "$corpus" | wc -l) - before))" >"$out/$name.merged"
  fi
}

report_target() {
  local target=$1 name=${1#fuzz_}
  local log=$out/$name.log artifacts=$out/$name.artifacts
  echo "== $target ($(cat "$out/$name.seconds")s)"
  if [ "$(cat "$out/$name.status")" != 0 ]; then
    tail -n 60 "$log"
    for artifact in "$artifacts"/*; do
      # head closes the pipe early; under pipefail that must not end the sweep.
      [ -e "$artifact" ] && { echo "-- input $(basename "$artifact"):"; od -An -c "$artifact" | head -n 20 || true; }
    done
    return 1
  fi
  grep -E '^stat::(number_of_executed_units|new_units_added)' "$log" | tr '\n' ' ' || true
  grep -Eo 'cov: [0-9]+' "$log" | tail -n 1 || true
}

# One table row: target, executions, seconds, inputs merged into the corpus, failing inputs by kind.
table_row() {
  local name=${1#fuzz_} log
  log=$out/$name.log
  # Fork mode's progress lines start "#<executions>: cov: ..."; the last one holds the totals.
  local runs
  runs=$(grep -Eo '^#[0-9]+: cov' "$log" | tail -n 1 | tr -dc '0-9' || true)
  [ -n "$runs" ] || runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  local kinds="" kind
  for kind in crash leak timeout oom slow-unit; do
    local n
    n=$(compgen -G "$out/$name.artifacts/$kind-*" | wc -l || true)
    [ "$n" -gt 0 ] && kinds+="$kind $n "
  done
  printf '| %s | %s | %s | %s | %s |\n' "$name" "${runs:-?}" "$(cat "$out/$name.seconds")" \
    "$(cat "$out/$name.merged" 2>/dev/null || echo 0)" "${kinds:-none}"
}

failed=()
running=0
for target in "${targets[@]}"; do
  if [ "$parallel" -le 1 ]; then
    run_target "$target"
    report_target "$target" || failed+=("$target")
    continue
  fi
  if [ "$running" -ge "$parallel" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  echo "fuzz-sweep: starting $target"
  run_target "$target" &
  running=$((running + 1))
done
wait

if [ "$parallel" -gt 1 ]; then
  for target in "${targets[@]}"; do
    report_target "$target" || failed+=("$target")
  done
fi
if [ "$campaign" = 1 ]; then
  echo "| Target | Executions | Seconds | Inputs merged | Findings |"
  echo "|---|---|---|---|---|"
  for target in "${targets[@]}"; do table_row "$target"; done
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz-sweep: failed: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz-sweep: ${#targets[@]} targets clean"
