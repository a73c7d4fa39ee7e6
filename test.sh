#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test except those labelled slow.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$root/scripts/setup.sh"
ctest --test-dir "$BUILD_DIR" -LE slow --output-on-failure -j "$jobs" "$@"
