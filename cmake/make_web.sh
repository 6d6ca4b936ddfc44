#!/usr/bin/env bash
# Builds the browser edition with Emscripten: configures a build directory of
# its own and builds the page (index.html, the style, the page's modules, the
# program) into the page directory, and the test build of the page (the
# browser tests' hooks and timing log) into the test page directory if given.
# Debian's Emscripten needs Debian's node-acorn, which Node.js does not look
# for by itself: NODE_PATH points it there.
#
# Usage: make_web.sh <build directory> <page directory> [<test page directory>]
#        JOBS=<n> for the number of parallel compile jobs (nproc)
set -euo pipefail

if (($# != 2 && $# != 3)); then
  echo "usage: $0 <build directory> <page directory> [<test page directory>]" >&2
  exit 2
fi
source_dir=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$2"
page_dir=$(cd "$2" && pwd)
test_page_dir=
if (($# == 3)); then
  mkdir -p "$3"
  test_page_dir=$(cd "$3" && pwd)
fi
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S "$source_dir" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DZOP_WEB_DIR="$page_dir" -DZOP_WEB_TEST_DIR="$test_page_dir"
cmake --build "$1" -j "${JOBS:-$(nproc)}"
