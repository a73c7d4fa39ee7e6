#!/usr/bin/env bash
# What a machinist checks of an NC program, as run.sh prints it for the bundled example: the file, its lines and
# moves, the box of the cutting moves, and whether LinuxCNC's interpreter rs274 takes it when it is unpacked
# under LINUXCNC_ROOT. Ends with 1 when rs274 refuses the program.
# Usage: program-summary.sh PROGRAM LINUXCNC_ROOT
set -euo pipefail
program=$1
linuxcnc_root=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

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
    echo "$(basename "$0"): LinuxCNC's rs274 refused the program:" >&2
    cat "$work/rs274.err" >&2
    exit 1
  fi
else
  echo "LinuxCNC's rs274 is not in $linuxcnc_root: the program was not checked"
fi
