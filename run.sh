#!/usr/bin/env bash
# Installs what is missing, builds, and runs the kernel on the bundled example: the macro the main program
# writes for a raster strategy on a model (examples/stepped_block.stl, a stepped block of 100 x 60 x 55 mm):
# loader, top surfaces, tessellation, bounding box, raster passes with a 6 mm ball-nosed cutter 2 mm apart and
# the raster linking plan, called through `entry` by tools/kernel-run, which prints the summary of the linked
# toolpath the kernel streams (README, "The example's summary"). A run that ends with a status (100) instead
# exits with 1.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$root/scripts/setup.sh"
work="$BUILD_DIR/example"
mkdir -p "$work"
sed "s|@MODEL@|$root/examples/stepped_block.stl|" "$root/examples/raster_linking.mco.in" > "$work/temp_Raster.mco"
summary=$("$BUILD_DIR/tools/kernel-run" --summary "$work/temp_Raster.mco")
printf '%s\n' "$summary"
if grep -q '^code 100:' <<< "$summary"; then
  echo "run.sh: the kernel reported a status instead of the linked toolpath" >&2
  exit 1
fi
