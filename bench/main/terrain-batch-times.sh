#!/usr/bin/env bash
# The batch run as a user runs it, on the generated wave terrain of the speed figures (100 x 100 mm, 2 n^2
# triangles; n = 707 gives 999,698): a project naming the LinuxCNC post, one plan of each of raster finishing
# (0.9 mm apart), waterline and raster roughing with the bundled project's 6 mm ball, run by
# build/main/MillrookPRO at 1 and at 8 threads. Prints wall and CPU seconds, the wall ratio, the peak memory ratio,
# the load and whether the NC program is the same at both counts. Pin the runs on a shared machine
# (TASKSET="taskset -c 7-14").
# Usage: bench/main/terrain-batch-times.sh [BUILD_DIR] [n]   (default: build, 707)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$root/build}
cells=${2:-707}
pin=${TASKSET:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$(dirname "${BASH_SOURCE[0]}")/write-wave-terrain.py" "$work/wave.stl" "$cells"

. "$(dirname "${BASH_SOURCE[0]}")/terrain-project.sh"
terrain_project "$root" "$work" 3 raster
terrain_project "$root" "$work" 8 waterline
terrain_project "$root" "$work" 2 roughing

timed() {
  local name=$1 threads=$2
  rm -f "$work/$name.ngc"
  MILLROOK_THREADS=$threads /usr/bin/time -f "%e %U %S %M" -o "$work/time" \
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" \
    XDG_DATA_HOME="$work/home/data" $pin "$build/main/MillrookPRO" "$work/$name.MK3" > /dev/null 2>&1 || true
  if [ -f "$work/$name.ngc" ]; then mv "$work/$name.ngc" "$work/$name.$threads.ngc"; else : > "$work/$name.$threads.ngc"; fi
  local wall user sys peak
  read -r wall user sys peak < "$work/time"
  echo "$wall $(echo "$user + $sys" | bc) $peak"
}

echo "terrain: $((2 * cells * cells)) triangles; ${pin:-unpinned}"
printf "%-10s %8s %8s %8s %8s %8s %7s  %-7s %s\n" job "wall@1" "cpu@1" "wall@8" "cpu@8" speed-up "peak8/1" output load
for name in raster waterline roughing; do
  load=$(cut -d' ' -f1 /proc/loadavg)
  read -r w1 c1 p1 < <(timed "$name" 1)
  read -r w8 c8 p8 < <(timed "$name" 8)
  same=same
  # The program's header gives the time it was written.
  cmp -s <(grep -v '^; Written by' "$work/$name.1.ngc") <(grep -v '^; Written by' "$work/$name.8.ngc") || same=DIFFERS
  [ -s "$work/$name.1.ngc" ] || same=EMPTY
  printf "%-10s %8.2f %8.2f %8.2f %8.2f %7.2fx %6.2fx  %-7s %s\n" "$name" "$w1" "$c1" "$w8" "$c8" \
    "$(echo "$w1 / $w8" | bc -l)" "$(echo "$p8 / $p1" | bc -l)" "$same" "$load"
done
