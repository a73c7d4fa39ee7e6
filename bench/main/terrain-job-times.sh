#!/usr/bin/env bash
# Times the whole waterline job on the generated terrain of the speed figures (100 x 100 mm, 999,698 triangles,
# z = 5 sin(x / 7) cos(y / 9); 6 mm ball, 5 mm step-down, general linking) through kernel-run, once at each
# thread count given; prints wall and CPU seconds, peak memory and the load average, and whether the toolpath
# streamed is the same at every count.
# Usage: bench/main/terrain-job-times.sh [BUILD_DIR] [THREADS ...]   (default: build, 1 8)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$root/build}
shift || true
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(1 8)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 "$(dirname "${BASH_SOURCE[0]}")/write-wave-terrain.py" "$work/wave.stl" 707

cat > "$work/waterline.mco" <<MCO
entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)
{
bool bDisplayDialogs = false;
entity ekPlan0 = CreatePlan(5153, [s: ], [e: ], [s: "FileName"], [s: "\"$work/wave.stl\""], bDisplayDialogs);
entity ekPlan1 = CreatePlan(5155, [s: "Entities"], [e: ekPlan0], [s: ], [s: ], bDisplayDialogs);
entity ekPlan2 = CreatePlan(5156, [s: "Geometry"], [e: ekPlan1], [s: ], [s: ], bDisplayDialogs);
entity ekPlan3 = CreatePlan(5157, [s: "Surfaces"], [e: ekPlan2], [s: "XMin", "XMax", "YMin", "YMax"], [s: "0.0000", "100.0000", "0.0000", "100.0000"], bDisplayDialogs);
entity ekPlan4 = CreatePlan(5174, [s: "ConstraintBoundaries", "Surfaces"], [e: ekPlan3, ekPlan2], [s: "ToolCornerRadius", "PosZLo", "PosZHi", "Stepdown", "ToolCutterDiameter", "ToolShankDiameter"], [s: "3", "-6", "6", "5", "6", "6"], bDisplayDialogs);
entity ekPlan5 = CreatePlan(5148, [s: "MachiningPasses"], [e: ekPlan4], [s: "LinkSafeZ", "LinkZClearance"], [s: "20", "20"], bDisplayDialogs);
return [e: ekPlan5];
}
MCO

for threads in "${counts[@]}"; do
  load=$(cut -d' ' -f1 /proc/loadavg)
  MILLROOK_THREADS=$threads /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$build/tools/kernel-run" "$work/waterline.mco" \
    > "$work/events" 2> /dev/null
  read -r wall user sys peak < "$work/time"
  # Progress reports (200) come as the clock says; the rest is the toolpath.
  grep -v '^200 ' "$work/events" > "$work/toolpath.$threads"
  echo "threads $threads: wall ${wall} s, cpu $(echo "$user + $sys" | bc) s, peak $((peak / 1024)) MB, load $load"
done
for threads in "${counts[@]}"; do
  if ! cmp -s "$work/toolpath.${counts[0]}" "$work/toolpath.$threads"; then
    echo "the toolpath at $threads threads differs from that at ${counts[0]}"
    exit 1
  fi
done
echo "the same toolpath at every count ($(wc -l < "$work/toolpath.${counts[0]}") events)"
