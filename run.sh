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

"$root/scripts/program-summary.sh" "$program" "$linuxcnc_root"
