#!/usr/bin/env bash
# The drop cutter's speed-up from one thread to eight on the outside meshes of the speed figures:
# tools/drop-cutter's grid on mount_rush.stl (ball 3 mm, 0.2 mm) and wheel_in_box.stl (ball 6 mm, 1 mm), each
# run RUNS times at 1 and at 8 threads. The tool times its own steps to the microsecond (reading the mesh,
# building the model, the drops, writing the heights): the table gives the median wall and CPU milliseconds of the
# whole at each count, the speed-up beside the aim (OpenCAMLib's own speed-ups on these grids), the median wall of
# each step at 8 threads with the calling thread's CPU in it (a step whose calling thread works about as long as
# its wall waits for no one), whether the grid is the same at both counts, and the load as the row started.
# With BEFORE=OTHER_BUILD_DIR the other build's tool runs too, its runs taken in turn with this build's, so that
# the two rows of a mesh share the load. On a shared machine pin the runs (TASKSET="taskset -c 0-7"): with fewer
# free cores than threads the speed-up says only that the threads waited.
# Usage: bench/main/drop-cutter-scaling.sh [BUILD_DIR] [RUNS] [MESH_DIR]   (default: build, 5, ../shared/meshes)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$root/build}
runs=${2:-5}
meshes=${3:-$root/../shared/meshes}
[ -d "$meshes" ] || meshes=/work/shared/meshes
pin=${TASKSET:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
builds=("$build")
[ -n "${BEFORE:-}" ] && builds=("$BEFORE" "$build")

# The median of the numbers on standard input.
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One run of build number B at THREADS threads: its step lines "step wall thread process" appended to
# $work/steps.B.THREADS, one line "wall cpu" of its whole to $work/whole.B.THREADS (milliseconds), the grid in
# $work/out.B.THREADS.
run() {
  local b=$1 threads=$2
  shift 2
  MILLROOK_DROP_CUTTER_TIMES=1 MILLROOK_THREADS=$threads $pin "${builds[$b]}/tools/drop-cutter" "$@" \
    > "$work/out.$b.$threads" 2> "$work/err"
  grep '^drop-cutter time: ' "$work/err" | cut -d' ' -f3- > "$work/steps"
  cat "$work/steps" >> "$work/steps.$b.$threads"
  awk '{ w += $2; p += $4 } END { printf "%.3f %.3f\n", 1000 * w, 1000 * p }' "$work/steps" >> "$work/whole.$b.$threads"
}

# Column N's median of the lines of FILE (those of STEP only, when given), in milliseconds.
column() {
  local file=$1 n=$2 step=${3:-}
  if [ -n "$step" ]; then awk -v s="$step" -v n="$n" '$1 == s { print 1000 * $n }' "$file"; else cut -d' ' -f"$n" "$file"; fi |
    median
}

echo "drop cutter, medians of $runs runs; ${pin:-unpinned}; wall and CPU in ms"
printf "%-7s %-14s %-10s %8s %8s %8s %8s %8s %6s  %-30s %-7s %s\n" build mesh grid "wall@1" "cpu@1" "wall@8" "cpu@8" \
  speed-up aim "steps@8: wall (calling thread)" output load
while read -r mesh cutter diameter step aim; do
  load=$(cut -d' ' -f1 /proc/loadavg)
  rm -f "$work"/steps.* "$work"/whole.*
  for _ in $(seq "$runs"); do
    for threads in 1 8; do
      for b in "${!builds[@]}"; do run "$b" "$threads" "$meshes/$mesh" "$cutter" "$diameter" 0 "$step"; done
    done
  done
  for b in "${!builds[@]}"; do
    name=after
    [ ${#builds[@]} -eq 1 ] && name=this
    [ ${#builds[@]} -eq 2 ] && [ "$b" -eq 0 ] && name=before
    w1=$(column "$work/whole.$b.1" 1)
    c1=$(column "$work/whole.$b.1" 2)
    w8=$(column "$work/whole.$b.8" 1)
    c8=$(column "$work/whole.$b.8" 2)
    steps=""
    for s in read model drops write; do
      steps+="$s $(printf %.0f "$(column "$work/steps.$b.8" 2 "$s")")($(printf %.0f "$(column "$work/steps.$b.8" 3 "$s")")) "
    done
    same=same
    cmp -s "$work/out.$b.1" "$work/out.$b.8" || same=DIFFERS
    [ -s "$work/out.$b.1" ] || same=EMPTY
    printf "%-7s %-14s %-10s %8.1f %8.1f %8.1f %8.1f %7.2fx %5sx  %-30s %-7s %s\n" "$name" "${mesh%.stl}" \
      "$cutter$diameter/$step" "$w1" "$c1" "$w8" "$c8" "$(echo "$w1 / $w8" | bc -l)" "$aim" "$steps" "$same" "$load"
  done
done << 'EOF'
mount_rush.stl ball 3 0.2 6.10
wheel_in_box.stl ball 6 1 4.97
EOF
