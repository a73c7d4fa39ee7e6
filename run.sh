#!/usr/bin/env bash
# Installs what is missing, builds, and runs the kernel on the bundled example.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$root/scripts/setup.sh"
if [ -x "$BUILD_DIR/tools/kernel-run" ] && [ -f "$root/examples/run.mco" ]; then
  exec "$BUILD_DIR/tools/kernel-run" "$root/examples/run.mco"
fi
echo "The kernel is built ($BUILD_DIR/kernel/libkernel.so); the end-to-end example is not part of it yet."
