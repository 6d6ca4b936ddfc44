#!/usr/bin/env bash
# Builds the browser edition with Emscripten: configures a build directory of
# its own and builds the page (index.html, zop.css, zop.js, zop.wasm) into the
# page directory. Debian's Emscripten needs Debian's node-acorn, which Node.js
# does not look for by itself: NODE_PATH points it there.
#
# Usage: make_web.sh <build directory> <page directory>
#        JOBS=<n> for the number of parallel compile jobs (nproc)
set -euo pipefail

if (($# != 2)); then
  echo "usage: $0 <build directory> <page directory>" >&2
  exit 2
fi
source_dir=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$2"
page_dir=$(cd "$2" && pwd)
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S "$source_dir" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DZOP_WEB_DIR="$page_dir"
cmake --build "$1" -j "${JOBS:-$(nproc)}"
