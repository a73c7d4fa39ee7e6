#!/usr/bin/env bash
# The pencil strategies' and the rest plans' whole jobs against the raster finishing job on the same model and
# boundary, through the same kernel-run: the window's macros of Raster, Pencil, Parallel Pencil and Corner
# Offset, and the rest area plans 5170 (theoretical rest) and 5136 (rest of the raster job) with their default
# parameters and the same 6 mm ball. The model is the STL file given by path, or with none the creased relief
# (100 x 80 mm, 15,682 triangles) and the wave terrain (100 x 100 mm, 999,698 triangles) this script writes. The
# boundary is the model's box grown by 5 mm in x and y, the Z window its height and 5 mm above. Prints each job's
# wall and CPU seconds, peak memory, its wall time over the raster job's beside the aim (AIM, 10x unless given;
# 15x is mount_rush's at 8 threads) and the load as it started; and whether each toolpath is the same at every
# thread count given.
# Usage: bench/main/pencil-job-times.sh [BUILD_DIR] [THREADS ...] [-- MESH.stl ...]   (default: build, 1 8)
# JOBS="Raster Pencil" runs those jobs only (the first is the one the others are set against); KEEP_TOOLPATHS=DIR
# keeps each toolpath there as MESH.JOB.THREADS; WEAVE=0.1 gives the rest plans that weave (the area detection
# benchmark's, where 5170 on the 10^6-triangle terrain stores a cell for every 0.1 mm square) in place of their
# default; PEAK_AIM (300 MB unless given) is printed beside each peak. The window's macros give Parallel Pencil's
# pencil plan the offsets' stepover, which that plan does not have: kernel-run is told to pass over such names.
set -euo pipefail
here=$(dirname "${BASH_SOURCE[0]}")
root=$(cd "$here/../.." && pwd)
build=$root/build
if [ $# -gt 0 ] && [ "$1" != "--" ]; then build=$1; shift; fi
counts=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do counts+=("$1"); shift; done
[ $# -gt 0 ] && shift
meshes=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(1 8)
pin=${TASKSET:-}
aim=${AIM:-10}
peak_aim=${PEAK_AIM:-300}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ ${#meshes[@]} -eq 0 ]; then
  python3 "$here/write-creased-relief.py" "$work/relief.stl" 99
  python3 "$here/write-wave-terrain.py" "$work/wave.stl" 707
  meshes=("$work/relief.stl" "$work/wave.stl")
fi

# "xmin xmax ymin ymax zmin zmax" of an ASCII or binary STL file.
extent() {
  python3 - "$1" << 'EOF'
import struct, sys
data = open(sys.argv[1], 'rb').read()
points = []
count = struct.unpack_from('<I', data, 80)[0] if len(data) >= 84 else -1
if len(data) == 84 + 50 * count:
    for t in range(count):
        v = struct.unpack_from('<12f', data, 84 + 50 * t)
        points += [v[3:6], v[6:9], v[9:12]]
else:
    for line in data.decode('latin-1').splitlines():
        f = line.split()
        if len(f) == 4 and f[0] == 'vertex':
            points.append(tuple(map(float, f[1:])))
print(' '.join('%.4f' % f([p[k] for p in points]) for k in range(3) for f in (min, max)))
EOF
}

read -r -a jobs <<< "${JOBS:-Raster Pencil ParallelPencil CornerOffset Rest5170 Rest5136}"
# The window's macro of a job with the mesh, its boundary and its Z window; the rest plans take the raster
# macro's model plans, and 5136 its linked toolpath as the previous one.
write_jobs() {
  local mesh=$1 name=$2 x0 x1 y0 y1 z0 z1 bx0 bx1 by0 by1 zlo zhi
  read -r x0 x1 y0 y1 z0 z1 < <(extent "$mesh")
  bx0=$(echo "$x0 - 5" | bc) bx1=$(echo "$x1 + 5" | bc) by0=$(echo "$y0 - 5" | bc) by1=$(echo "$y1 + 5" | bc)
  zlo=$(echo "$z0 - 1" | bc) zhi=$(echo "$z1 + 5" | bc)
  for job in Raster Pencil ParallelPencil CornerOffset; do
    sed -e "s|/home/user/.local/share/Quarrow/temp.stl|$mesh|" \
        -e "s|\"0.0000\", \"100.0000\", \"0.0000\", \"80.0000\"|\"$bx0\", \"$bx1\", \"$by0\", \"$by1\"|" \
        -e "s|\"-19.5000\", \"0.0000\"|\"$zlo\", \"$zhi\"|" \
        "$root/tests/data/main/macros/temp_$job.mco" > "$work/$name.$job.mco"
  done
  local ball='"ToolCornerRadius", "ToolCutterDiameter", "ToolThickness", "ToolBodyLength", "ToolFluteLength", "ToolShankDiameter"], [s: "3", "6", "0", "100", "55", "6"'
  [ -z "${WEAVE:-}" ] || ball=${ball/\], \[s: /, \"MachWeaveResolution\"], [s: }", \"$WEAVE\""
  sed -e '/^return/,$d' "$work/$name.Raster.mco" | sed -e '/Raster Passes Plan/,$d' > "$work/$name.models"
  {
    cat "$work/$name.models"
    echo "entity ekRest = CreatePlan(5170, [s: \"ConstraintBoundaries\", \"Surfaces\"], [e: ekPlan3, ekPlan2], [s: $ball], bDisplayDialogs);"
    echo "return ekRest;"
    echo "}"
  } > "$work/$name.Rest5170.mco"
  {
    sed -e '/^return/,$d' "$work/$name.Raster.mco"
    echo "entity ekPlans = CreateCollection([e: ekPlan5]);"
    echo "entity ekPrevious = CreatePlan(5175, [s: \"CollectionOfPlansIn\"], [e: ekPlans], [s: ], [s: ], bDisplayDialogs);"
    echo "entity ekRest = CreatePlan(5136, [s: \"ConstraintBoundaries\", \"MachiningPassesIn\", \"Surfaces\"], [e: ekPlan3, ekPrevious, ekPlan2], [s: $ball], bDisplayDialogs);"
    echo "return ekRest;"
    echo "}"
  } > "$work/$name.Rest5136.mco"
}

for mesh in "${meshes[@]}"; do
  name=$(basename "$mesh" .stl)
  write_jobs "$mesh" "$name"
  for threads in "${counts[@]}"; do
    raster=""
    for job in "${jobs[@]}"; do
      load=$(cut -d' ' -f1 /proc/loadavg)
      MILLROOK_THREADS=$threads /usr/bin/time -f "%e %U %S %M" -o "$work/time" $pin "$build/tools/kernel-run" \
        --allow-unknown-parameters "$work/$name.$job.mco" > "$work/events" 2> /dev/null || echo "$name $job: kernel-run failed"
      read -r wall user sys peak < "$work/time"
      # Progress reports (200) come as the clock says; the rest is the toolpath.
      grep -v '^200 ' "$work/events" > "$work/toolpath.$name.$job.$threads" || true
      [ -n "$raster" ] || raster=$wall
      printf '%-12s %-15s threads %s: wall %7.2f s, cpu %7.2f s, peak %5d MB (aim %s), over raster %6.2f (aim %s), load %s\n' \
        "$name" "$job" "$threads" "$wall" "$(echo "$user + $sys" | bc)" $((peak / 1024)) "$peak_aim" \
        "$(echo "$wall / $raster" | bc -l)" "$aim" "$load"
      [ -z "${KEEP_TOOLPATHS:-}" ] || cp "$work/toolpath.$name.$job.$threads" "$KEEP_TOOLPATHS/$name.$job.$threads"
    done
  done
  for job in "${jobs[@]}"; do
    for threads in "${counts[@]}"; do
      cmp -s "$work/toolpath.$name.$job.${counts[0]}" "$work/toolpath.$name.$job.$threads" ||
        echo "$name $job: the toolpath at $threads threads differs from that at ${counts[0]}"
    done
  done
done
