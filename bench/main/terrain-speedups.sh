#!/usr/bin/env bash
# The one-to-eight-thread speed-up of each whole job on the generated wave terrain (100 x 100 mm,
# z = 5 sin(x / 7) cos(y / 9), 2 n^2 triangles; n = 707 gives the 999,698 of the speed figures): the main
# program's macro of each strategy run through kernel-run, and tools/drop-cutter's grid on the same mesh
# (ball 6 mm, 0.4 mm grid). Each run is timed at 1 and at 8 threads; the table gives wall and CPU seconds, the
# wall ratio, the peak memory ratio and whether the output is the same at both counts. On a shared machine
# pin the runs (TASKSET="taskset -c 0-7") and read the ratios beside the load printed with each row.
# Usage: bench/main/terrain-speedups.sh [BUILD_DIR] [n]   (default: build, 707)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$root/build}
cells=${2:-707}
pin=${TASKSET:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 "$(dirname "${BASH_SOURCE[0]}")/write-wave-terrain.py" "$work/wave.stl" "$cells"

jobs=(Raster WaterLine RasterRoughing3 AreaClear ConstStepover Spiral Horizontal Pencil)
for job in "${jobs[@]}"; do
  # The window's model becomes the terrain, and the part box its whole extent.
  sed -e "s|/home/user/.local/share/Quarrow/temp.stl|$work/wave.stl|" \
      -e 's|"0.0000", "100.0000", "0.0000", "80.0000"|"0.0000", "100.0000", "0.0000", "100.0000"|' \
      "$root/tests/data/main/macros/temp_$job.mco" > "$work/$job.mco"
done

# One timed run: "wall cpu peak_kB" on stdout, the output without progress reports in $work/out.$name.$threads.
timed() {
  local name=$1 threads=$2
  shift 2
  MILLROOK_THREADS=$threads /usr/bin/time -f "%e %U %S %M" -o "$work/time" $pin "$@" > "$work/raw" 2> /dev/null || true
  grep -v '^200 ' "$work/raw" > "$work/out.$name.$threads" || true
  local wall user sys peak
  read -r wall user sys peak < "$work/time"
  echo "$wall $(echo "$user + $sys" | bc) $peak"
}

row() {
  local name=$1
  shift
  local load w1 c1 p1 w8 c8 p8 same
  load=$(cut -d' ' -f1 /proc/loadavg)
  read -r w1 c1 p1 < <(timed "$name" 1 "$@")
  read -r w8 c8 p8 < <(timed "$name" 8 "$@")
  same=same
  cmp -s "$work/out.$name.1" "$work/out.$name.8" || same=DIFFERS
  [ -s "$work/out.$name.1" ] || same=EMPTY
  printf "%-16s %8.2f %8.2f %8.2f %8.2f %7.2fx %6.2fx  %-7s %s\n" "$name" "$w1" "$c1" "$w8" "$c8" \
    "$(echo "$w1 / $w8" | bc -l)" "$(echo "$p8 / $p1" | bc -l)" "$same" "$load"
}

echo "terrain: $((2 * cells * cells)) triangles; ${pin:-unpinned}"
printf "%-16s %8s %8s %8s %8s %8s %7s  %-7s %s\n" job "wall@1" "cpu@1" "wall@8" "cpu@8" speed-up "peak8/1" output load
row drop-cutter "$build/tools/drop-cutter" "$work/wave.stl" ball 6 0 0.4
for job in "${jobs[@]}"; do row "$job" "$build/tools/kernel-run" "$work/$job.mco"; done
