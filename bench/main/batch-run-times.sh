#!/usr/bin/env bash
# Times whole batch runs of the bundled project (examples/stepped_block.MK3): the run as shipped, and one that
# fails in the kernel (a negative stepover), each RUNS times; prints the median wall time of each in seconds.
# Usage: bench/main/batch-run-times.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$root/build}
runs=${2:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$root/examples/stepped_block.MK3" "$root/examples/stepped_block.stl" "$work/"
sed -e 's/^StepOverMM=2/StepOverMM=-2/' "$work/stepped_block.MK3" > "$work/failing.MK3"

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

time_runs() {
  local project=$1
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s.%N)
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" \
      XDG_DATA_HOME="$work/home/data" "$build/main/MillrookPRO" "$work/$project" > /dev/null 2>&1 || true
    end=$(date +%s.%N)
    echo "$end - $start" | bc
  done | median
}

echo "bundled example: $(time_runs stepped_block.MK3) s (median of $runs)"
echo "failing run:     $(time_runs failing.MK3) s (median of $runs)"
