#!/usr/bin/env bash
# Installs what is missing, builds, and runs the kernel on the bundled example: the macro the main program
# writes for a model (examples/stepped_block.stl), called through `entry` by tools/kernel-run, which prints
# one line per callback.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$root/scripts/setup.sh"
work="$BUILD_DIR/example"
mkdir -p "$work"
sed "s|@MODEL@|$root/examples/stepped_block.stl|" "$root/examples/first_plans.mco.in" > "$work/temp_BoundingBox.mco"
"$BUILD_DIR/tools/kernel-run" "$work/temp_BoundingBox.mco"
