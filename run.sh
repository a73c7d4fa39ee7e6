#!/usr/bin/env bash
# Installs what is missing, builds, and runs the kernel on the bundled example: the macro the main program
# writes for a model (examples/stepped_block.stl, a stepped block of 100 x 60 x 55 mm), called through `entry`
# by tools/kernel-run, which prints one line per callback. The run streams the bounding box plan's rectangle
# (the plan's edges 0..100 x 0..60): 800, its start point and four corners as 900 lines, 1100. A run that
# ends with a status line (100) instead exits with 1.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$root/scripts/setup.sh"
work="$BUILD_DIR/example"
mkdir -p "$work"
sed "s|@MODEL@|$root/examples/stepped_block.stl|" "$root/examples/first_plans.mco.in" > "$work/temp_BoundingBox.mco"
transcript=$("$BUILD_DIR/tools/kernel-run" "$work/temp_BoundingBox.mco")
printf '%s\n' "$transcript"
if grep -q '^100 ' <<< "$transcript"; then
  echo "run.sh: the kernel reported a status instead of the boundary" >&2
  exit 1
fi
