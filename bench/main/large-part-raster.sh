#!/usr/bin/env bash
# The window's raster finishing job over the whole box of a large part read from a CAD file, through kernel-run:
# the part's box found by a first run of the model plans, then the raster macro over it. Prints the load as it
# started, the wall and CPU seconds, the peak memory beside the aim (2 GB for Open CASCADE's hammer.iges, 13 x
# 4.3 m), the machining model's cell width and estimate as the kernel logged them, and how the run ended. Each
# run is held under an address-space limit (LIMIT_GB, default 6), so that a runaway run cannot take the machine.
# STEPOVER (mm, default the job's 0.6) sets the raster's step-over: at 0.6 the hammer's box would take 340 million
# points, which the run refuses up front; a wider step shows the model and the passes within memory.
# Usage: [STEPOVER=mm] bench/main/large-part-raster.sh [BUILD_DIR] [PART]   (default: build, Open CASCADE's hammer.iges)
set -euo pipefail
here=$(dirname "${BASH_SOURCE[0]}")
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build}
part=${2:-/usr/share/opencascade/data/iges/hammer.iges}
limit_kb=$(( ${LIMIT_GB:-6} * 1024 * 1024 ))
[ -f "$part" ] || { echo "no part at $part (apt-get install occt-misc)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

macro=$root/tests/data/main/macros/temp_Raster.mco
sed -e "s|/home/user/.local/share/Quarrow/temp.stl|$part|" -e "s|\"45\", \"0.6000\"|\"45\", \"${STEPOVER:-0.6000}\"|" \
  "$macro" > "$work/raster.mco"
# The model plans alone, returning the bounding box plan without its extent: its boundary is the part's box.
{
  sed -e '/Raster Passes Plan/,$d' "$work/raster.mco" |
    sed -e 's|\[s: "XMin", "XMax", "YMin", "YMax"\], \[s: "[^]]*"\]|[s: ], [s: ]|'
  echo "return [e: ekPlan3];"
  echo "}"
} > "$work/box.mco"
(ulimit -v "$limit_kb"; "$build/tools/kernel-run" "$work/box.mco" > "$work/box" 2> /dev/null)
read -r x0 x1 y0 y1 < <(awk '$1 == 900 { if (!n++ || $2 < a) a = $2; if (n == 1 || $2 > b) b = $2
                                         if (n == 1 || $3 < c) c = $3; if (n == 1 || $3 > d) d = $3 }
  END { printf "%.4f %.4f %.4f %.4f\n", a, b, c, d }' "$work/box")
sed -i -e "s|\"0.0000\", \"100.0000\", \"0.0000\", \"80.0000\"|\"$x0\", \"$x1\", \"$y0\", \"$y1\"|" "$work/raster.mco"

load=$(cut -d' ' -f1 /proc/loadavg)
status=0
(ulimit -v "$limit_kb"; /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$build/tools/kernel-run" --summary --verbose \
  "$work/raster.mco" > "$work/summary" 2> "$work/log") || status=$?
# A failed run puts its status on the first line.
read -r wall user sys peak < <(tail -n 1 "$work/time")
printf '%s over x %s..%s, y %s..%s (load %s)\n' "$(basename "$part")" "$x0" "$x1" "$y0" "$y1" "$load"
grep -E 'Box width is|Box memory (to be used|requirement)|machining model' "$work/log" | sed -e 's/^/  /' || true
printf '  wall %.1f s, cpu %.1f s, peak %d MB (aim 2000 MB), exit status %d\n' "$wall" "$(echo "$user + $sys" | bc)" \
  $((peak / 1024)) "$status"
grep -E '^(error|kernel-run)' "$work/log" | head -5 | sed -e 's/^/  /' || true
grep -E '^(toolpath header|code 400)' "$work/summary" | sed -e 's/^/  /' || true
