#!/usr/bin/env bash
# The jump's rule (jump_frames_test.sh) for the browser edition's own room:
# web/'s sources built by Emscripten without optimisation, read by its nm.
# Usage: jump_frames_web_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1 work=$2/scratch/jump-frames-web
for tool in em++ emnm; do
  command -v "$tool" >/dev/null ||
    { echo "SKIP: $tool is missing (Debian package emscripten): web/ is not checked"; exit 77; }
done
rm -rf "$work"
mkdir -p "$work"
objects=()
for source in "$source_dir"/web/*.cpp; do
  object=$work/$(basename "${source%.cpp}").o
  em++ -std=c++20 -O0 -fno-exceptions -fno-rtti -I "$source_dir" -c "$source" -o "$object"
  objects+=("$object")
done
ZOP_NM=emnm exec bash "$source_dir/tests/rooms/jump_frames_test.sh" "${objects[@]}"
