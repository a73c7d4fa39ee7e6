#!/usr/bin/env bash
# The pencil strategies' whole jobs against the raster finishing job on the same model and boundary, through
# the same kernel-run: the window's macros of Raster, Pencil, Parallel Pencil and Corner Offset on the creased
# relief (100 x 80 mm, 15,682 triangles, a stand-in for a scanned carving such as mount_rush) and on the wave
# terrain (100 x 100 mm, 999,698 triangles), the Z window opened to the models' height. Prints each job's wall
# and CPU seconds, peak memory, its wall time over the raster job's, and the load; and whether each toolpath is
# the same at every thread count given.
# Usage: bench/main/pencil-job-times.sh [BUILD_DIR] [THREADS ...]   (default: build, 1 8)
set -euo pipefail
here=$(dirname "${BASH_SOURCE[0]}")
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
shift || true
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(1 8)
pin=${TASKSET:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 "$here/write-creased-relief.py" "$work/relief.stl" 99
python3 "$here/write-wave-terrain.py" "$work/wave.stl" 707

jobs=(Raster Pencil ParallelPencil CornerOffset)
for model in relief wave; do
  for job in "${jobs[@]}"; do
    sed -e "s|/home/user/.local/share/Quarrow/temp.stl|$work/$model.stl|" \
        -e 's|"-19.5000", "0.0000"|"-19.5000", "10.0000"|' \
        "$root/tests/data/main/macros/temp_$job.mco" > "$work/$model.$job.mco"
  done
done

for model in relief wave; do
  for threads in "${counts[@]}"; do
    raster=""
    for job in "${jobs[@]}"; do
      load=$(cut -d' ' -f1 /proc/loadavg)
      MILLROOK_THREADS=$threads /usr/bin/time -f "%e %U %S %M" -o "$work/time" $pin "$build/tools/kernel-run" \
        "$work/$model.$job.mco" > "$work/events" 2> /dev/null
      read -r wall user sys peak < "$work/time"
      # Progress reports (200) come as the clock says; the rest is the toolpath.
      grep -v '^200 ' "$work/events" > "$work/toolpath.$model.$job.$threads"
      [ -n "$raster" ] || raster=$wall
      printf '%-6s %-15s threads %s: wall %7.2f s, cpu %7.2f s, peak %5d MB, over raster %5.2f, load %s\n' \
        "$model" "$job" "$threads" "$wall" "$(echo "$user + $sys" | bc)" $((peak / 1024)) \
        "$(echo "$wall / $raster" | bc -l)" "$load"
    done
  done
  for job in "${jobs[@]}"; do
    for threads in "${counts[@]}"; do
      cmp -s "$work/toolpath.$model.$job.${counts[0]}" "$work/toolpath.$model.$job.$threads" ||
        echo "$model $job: the toolpath at $threads threads differs from that at ${counts[0]}"
    done
  done
done
