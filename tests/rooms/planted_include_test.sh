#!/usr/bin/env bash
# An include across a wall fails twice: the compiler finds no such header from
# the room's own include folder, and check_rooms.py names the break. Plants
# '#include "terminal/backend.h"' in a copy of dos/ under the build folder.
# Usage: planted_include_test.sh SOURCE_DIR BUILD_DIR CXX
set -euo pipefail
source_dir=$1 build_dir=$2 cxx=$3
work=$build_dir/scratch/planted-include
rm -rf "$work"
mkdir -p "$work"
for room in dos reader terminal web; do cp -r "$source_dir/$room" "$work/$room"; done
sed -i '1i #include "terminal/backend.h"' "$work/dos/console.cpp"

if "$cxx" -std=c++20 -fsyntax-only -I "$build_dir/rooms/dos" "$work/dos/console.cpp" 2>"$work/compiler.txt"; then
  echo "FAIL: dos/console.cpp compiled with an include of terminal/ from dos/'s include folder"
  exit 1
fi
grep -q 'terminal/backend.h' "$work/compiler.txt" || { cat "$work/compiler.txt"; exit 1; }
echo "the compiler refuses it: $(grep -m1 'terminal/backend.h' "$work/compiler.txt")"

if python3 "$source_dir/tests/rooms/check_rooms.py" "$work" >"$work/check.txt"; then
  echo "FAIL: check_rooms.py passed a planted include"
  cat "$work/check.txt"
  exit 1
fi
expected='dos/console.cpp: includes "terminal/backend.h", but dos/ does not use terminal/'
grep -qxF "$expected" "$work/check.txt" || { echo "FAIL: check_rooms.py said:"; cat "$work/check.txt"; exit 1; }
echo "check_rooms.py refuses it: $expected"
python3 "$source_dir/tests/rooms/check_rooms.py" "$source_dir"
