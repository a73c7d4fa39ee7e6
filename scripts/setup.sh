#!/usr/bin/env bash
# Installs what the build needs on Debian and configures and builds the tree in build/.
# Sourced by run.sh and test.sh; BUILD_TYPE and BUILD_DIR may be set by the caller.
set -euo pipefail

# clang and its sanitizer runtimes build the instrumented fuzz targets (scripts/fuzz-sweep.sh); lld links.
# Open CASCADE reads the same IGES parts as the kernel in the peer tests (its CMake configuration needs TBB's).
# python3 checks the names the README and docs/ give.
packages=(cmake ninja-build g++ lld pkg-config ccache zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev libassimp-dev
  qt6-base-dev libqt6opengl6-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri libegl-mesa0 xvfb xauth locales clang
  libclang-rt-14-dev libpython3.11 libedit2 libsqlite3-dev libzip-dev libcoin-dev libpolyclipping-dev libboost-dev
  libegl-dev libgl1-mesa-dev libpng-dev libjpeg-dev libgif-dev libfreetype-dev libfontconfig-dev fonts-dejavu-core
  libocct-data-exchange-dev libocct-modeling-algorithms-dev libocct-modeling-data-dev libocct-foundation-dev libtbb-dev
  python3)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${as_root[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# LinuxCNC's standalone interpreter rs274 checks the NC programs the program writes (a test runs it on them).
# Installing linuxcnc-uspace pulls in about 140 packages, so the package and the one library it needs beyond
# these are unpacked into a cache outside the tree instead; the test runs it with LD_LIBRARY_PATH on its
# library folders, and is skipped only when the packages cannot be had.
linuxcnc_root=${MILLROOK_CACHE:-$HOME/.cache/millrook}/linuxcnc
if [ ! -x "$linuxcnc_root/usr/bin/rs274" ]; then
  downloads=$(mktemp -d)
  fetch() { (cd "$downloads" && apt-get download -qq linuxcnc-uspace libboost-python1.74.0 >/dev/null 2>&1); }
  if fetch || { "${as_root[@]}" apt-get update -qq && fetch; }; then
    mkdir -p "$linuxcnc_root"
    for deb in "$downloads"/*.deb; do dpkg -x "$deb" "$linuxcnc_root"; done
  else
    echo "setup.sh: linuxcnc-uspace could not be downloaded; the rs274 test will be skipped" >&2
  fi
  rm -rf "$downloads"
fi

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD_DIR=${BUILD_DIR:-$root/build}
BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo}
jobs=$(nproc 2>/dev/null || echo 2)

if command -v ccache >/dev/null; then
  export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
fi
cmake -S "$root" -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" ${CMAKE_EXTRA_ARGS:-} >/dev/null
cmake --build "$BUILD_DIR" -j "$jobs"
