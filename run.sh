#!/usr/bin/env bash
# Installs what is missing, builds, and does the program's main job on the bundled example: the project
# examples/stepped_block.MK3 (raster finishing of the stepped block with a 6 mm ball-nosed cutter) goes through
# the batch run, with no window, to an NC program for LinuxCNC beside it; then prints what a machinist checks:
# the file, its lines and moves, the box of the cutting moves, and whether LinuxCNC's interpreter rs274 takes
# it (when scripts/setup.sh could unpack it). Ends with 1 when the program is not written or rs274 refuses it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$root/scripts/setup.sh"
work="$BUILD_DIR/example"
mkdir -p "$work"
cp "$root/examples/stepped_block.MK3" "$root/examples/stepped_block.stl" "$work/"
program="$work/stepped_block.fnc"
rm -f "$program"
# The batch run needs no display; the program's settings stay inside the build folder.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" \
  XDG_DATA_HOME="$work/home/data" "$BUILD_DIR/main/MillrookPRO" "$work/stepped_block.MK3"
[ -s "$program" ] || { echo "run.sh: no program was written" >&2; exit 1; }

# Modal G-code: a line without a motion word keeps the last one, and a missing axis keeps its last value.
tr -d '\r' < "$program" | awk -v file="$program" '
  function word(line, letter,   m) {
    if (match(line, letter "-?[0-9]*\\.?[0-9]+")) return substr(line, RSTART + 1, RLENGTH - 1) + 0
    return ""
  }
  {
    lines++
    line = toupper($0)
    gsub(/[ \t]/, "", line)
    if (line ~ /^\(/ || line ~ /^\[/) next
    if (line ~ /G28/) { motion = ""; next }
    if (match(line, /G0*[0-3]([^0-9]|$)/)) motion = substr(line, RSTART + 1, RLENGTH - 1) + 0
    x = word(line, "X"); y = word(line, "Y"); z = word(line, "Z")
    if (x == "" && y == "" && z == "") next
    if (x != "") px = x
    if (y != "") py = y
    if (z != "") pz = z
    if (motion == 0) { rapids++; next }
    if (motion == "") next
    feeds++
    if (feeds == 1) { minx = maxx = px; miny = maxy = py; minz = maxz = pz }
    if (px < minx) minx = px; if (px > maxx) maxx = px
    if (py < miny) miny = py; if (py > maxy) maxy = py
    if (pz < minz) minz = pz; if (pz > maxz) maxz = pz
  }
  END {
    printf "Program: %s\n", file
    printf "Lines: %d; moves: %d rapid, %d cutting\n", lines, rapids, feeds
    printf "Cutting moves span X %.3f .. %.3f, Y %.3f .. %.3f, Z %.3f .. %.3f mm\n", minx, maxx, miny, maxy, minz, maxz
  }'

rs274="$linuxcnc_root/usr/bin/rs274"
if [ -x "$rs274" ]; then
  printf 'T1 P1 D6.000 Z0\n' > "$work/tool.tbl"
  # rs274 keeps its tool table in a file it maps at $HOME/.tool.mmap and truncates when it starts: its own home
  # keeps a running LinuxCNC's table out of reach.
  if HOME="$work" LD_LIBRARY_PATH="$linuxcnc_root/usr/lib:$linuxcnc_root/usr/lib/x86_64-linux-gnu" \
      "$rs274" -g -t "$work/tool.tbl" "$program" > "$work/rs274.out" 2> "$work/rs274.err" &&
      [ "$(tr -d '[:space:]' < "$work/rs274.err")" = "executing" ]; then
    echo "LinuxCNC's rs274 accepts the program ($(grep -c 'STRAIGHT_FEED\|ARC_FEED' "$work/rs274.out") feed moves)"
  else
    echo "run.sh: LinuxCNC's rs274 refused the program:" >&2
    cat "$work/rs274.err" >&2
    exit 1
  fi
else
  echo "LinuxCNC's rs274 is not in $linuxcnc_root: the program was not checked"
fi
