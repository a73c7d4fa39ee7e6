#!/usr/bin/env bash
# Builds every libFuzzer target with the whole code base instrumented (clang, coverage, address and undefined
# sanitizers) and runs each one briefly over its seed corpus. Any crash, sanitizer report, leak or hang fails.
# Usage: fuzz-sweep.sh [BUILD_DIR]; FUZZ_SECONDS (default 10) bounds each target's run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-10}
jobs=${FUZZ_JOBS:-3}

for tool in clang clang++; do
  command -v "$tool" >/dev/null || { echo "fuzz-sweep: $tool is not installed (scripts/setup.sh installs it)" >&2; exit 1; }
done
if command -v ccache >/dev/null; then
  export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DMILLROOK_FUZZ=ON -DMILLROOK_TESTS=OFF -DMILLROOK_BENCH=OFF >/dev/null
mapfile -t targets < <(ninja -C "$build" -t targets all | sed -n 's/^\(fuzz_[A-Za-z0-9_]*\): .*/\1/p' | sort -u)
[ ${#targets[@]} -gt 0 ] || { echo "fuzz-sweep: no fuzz targets in $build" >&2; exit 1; }
cmake --build "$build" -j "$jobs" --target kernel "${targets[@]}"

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
failed=()
for target in "${targets[@]}"; do
  name=${target#fuzz_}
  corpus=$root/fuzz/corpus/$name
  # New inputs go to a scratch folder first on the command line, so the seed corpus stays as committed.
  mkdir -p "$scratch/$name" "$scratch/$name.artifacts"
  args=("$scratch/$name")
  [ -d "$corpus" ] && args+=("$corpus")
  echo "== $target (${seconds}s)"
  if ! "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$scratch/$name.artifacts/" "${args[@]}" >"$scratch/$name.log" 2>&1; then
    tail -n 60 "$scratch/$name.log"
    for artifact in "$scratch/$name.artifacts"/*; do
      # head closes the pipe early; under pipefail that must not end the sweep.
      [ -e "$artifact" ] && { echo "-- input $(basename "$artifact"):"; od -An -c "$artifact" | head -n 20 || true; }
    done
    failed+=("$target")
  else
    grep -E '^stat::(number_of_executed_units|new_units_added)' "$scratch/$name.log" | tr '\n' ' '
    grep -Eo 'cov: [0-9]+' "$scratch/$name.log" | tail -n 1
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz-sweep: failed: ${failed[*]}" >&2
  exit 1
fi
echo "fuzz-sweep: ${#targets[@]} targets clean"
