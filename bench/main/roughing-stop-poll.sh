#!/usr/bin/env bash
# What looking at the run's stop costs the one-thread raster roughing of the generated wave terrain (100 x 100
# mm, z = 5 sin(x / 7) cos(y / 9), 2 n^2 triangles; n = 224 gives 100,352): the bundled project's raster
# roughing plan run by the batch run, MILLROOK_THREADS=1, so that the shared kernel's own thread-local access is
# what is paid, once for each build given (an older build beside this one). Its linker's shaft profile walks
# some 270 million cells; a look at every cell made the job 10.71 s where 8.36 s was measured without (aim:
# within 2 % of the job without the looks). Prints wall and CPU seconds, the load average, and whether the NC
# program is the same as the first build's.
# Usage: bench/main/roughing-stop-poll.sh BUILD_DIR [BUILD_DIR ...] [-- n]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
builds=()
cells=224
while [ $# -gt 0 ]; do
  if [ "$1" = "--" ]; then cells=$2; break; fi
  builds+=("$1")
  shift
done
[ ${#builds[@]} -gt 0 ] || builds=("$root/build")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$(dirname "${BASH_SOURCE[0]}")/write-wave-terrain.py" "$work/wave.stl" "$cells"
# The bundled project on the terrain, as the other terrain benchmarks make it: raster roughing only.
. "$(dirname "${BASH_SOURCE[0]}")/terrain-project.sh"
terrain_project "$root" "$work" 2 roughing

echo "terrain: $((2 * cells * cells)) triangles, one thread"
first=""
for build in "${builds[@]}"; do
  load=$(cut -d' ' -f1 /proc/loadavg)
  rm -f "$work/roughing.ngc"
  MILLROOK_THREADS=1 /usr/bin/time -f "%e %U %S" -o "$work/time" \
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" \
    XDG_DATA_HOME="$work/home/data" "$build/main/MillrookPRO" "$work/roughing.MK3" > /dev/null 2>&1 || true
  read -r wall user sys < "$work/time"
  # The program's header gives the time it was written.
  grep -v '^; Written by' "$work/roughing.ngc" > "$work/program" 2> /dev/null || : > "$work/program"
  same=same
  if [ -z "$first" ]; then first="$work/first"; cp "$work/program" "$first"; else cmp -s "$first" "$work/program" || same=DIFFERS; fi
  [ -s "$work/program" ] || same=EMPTY
  echo "$build: wall ${wall} s, cpu $(echo "$user + $sys" | bc) s, program $same, load $load"
done
