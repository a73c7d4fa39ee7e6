#!/usr/bin/env bash
# The drop cutter's speed-up from one thread to eight on the outside meshes of the speed figures:
# tools/drop-cutter's grid on mount_rush.stl (ball 3 mm, 0.2 mm) and wheel_in_box.stl (ball 6 mm, 1 mm), each
# run RUNS times at 1 and at 8 threads. Prints the median wall and CPU seconds at each count, the speed-up beside
# the aim of 5x, whether the grid is the same at both counts, and the load as the row started. On a shared machine
# pin the runs (TASKSET="taskset -c 0-7"): with fewer free cores than threads the speed-up says only that the
# threads waited.
# Usage: bench/main/drop-cutter-scaling.sh [BUILD_DIR] [RUNS] [MESH_DIR]   (default: build, 5, ../shared/meshes)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$root/build}
runs=${2:-5}
meshes=${3:-$root/../shared/meshes}
[ -d "$meshes" ] || meshes=/work/shared/meshes
pin=${TASKSET:-}
aim=5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The median of the numbers on standard input.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# "wall cpu" medians of RUNS runs at THREADS threads; the grid of the last run in $work/out.THREADS.
timed() {
  local threads=$1
  shift
  : > "$work/walls"
  : > "$work/cpus"
  for _ in $(seq "$runs"); do
    MILLROOK_THREADS=$threads /usr/bin/time -f "%e %U %S" -o "$work/time" $pin "$build/tools/drop-cutter" "$@" \
      > "$work/out.$threads"
    read -r wall user sys < "$work/time"
    echo "$wall" >> "$work/walls"
    echo "$user + $sys" | bc >> "$work/cpus"
  done
  echo "$(median < "$work/walls") $(median < "$work/cpus")"
}

echo "drop cutter, medians of $runs runs; ${pin:-unpinned}; aim ${aim}x from 1 to 8 threads"
printf "%-14s %-12s %8s %8s %8s %8s %9s %5s  %-7s %s\n" mesh grid "wall@1" "cpu@1" "wall@8" "cpu@8" speed-up aim \
  output load
while read -r mesh cutter diameter step; do
  load=$(cut -d' ' -f1 /proc/loadavg)
  read -r w1 c1 < <(timed 1 "$meshes/$mesh" "$cutter" "$diameter" 0 "$step")
  read -r w8 c8 < <(timed 8 "$meshes/$mesh" "$cutter" "$diameter" 0 "$step")
  same=same
  cmp -s "$work/out.1" "$work/out.8" || same=DIFFERS
  [ -s "$work/out.1" ] || same=EMPTY
  printf "%-14s %-12s %8.2f %8.2f %8.2f %8.2f %8.2fx %4sx  %-7s %s\n" "${mesh%.stl}" "$cutter$diameter/$step" \
    "$w1" "$c1" "$w8" "$c8" "$(echo "$w1 / $w8" | bc -l)" "$aim" "$same" "$load"
done << 'EOF'
mount_rush.stl ball 3 0.2
wheel_in_box.stl ball 6 1
EOF
