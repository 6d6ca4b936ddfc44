#!/usr/bin/env bash
# An include across a wall fails twice: the compiler finds no such header from
# the room's own include folders, and check_rooms.py names the break. Each row
# plants one include in a copy of the rooms under the build folder: up from
# dos/ to the terminal, across from the terminal's screen to its keys, and up
# from the printer to the run's session.
# Usage: planted_include_test.sh SOURCE_DIR BUILD_DIR CXX
set -euo pipefail
source_dir=$1 build_dir=$2 cxx=$3

# file | the include planted | the include folders its room's build gives it
rows=(
  "dos/console.cpp|terminal/backend.h|dos"
  "terminal/screen/forms.cpp|terminal/keys/key_table.h|terminal_screen dos"
  "terminal/printer/printer_device.cpp|terminal/signals.h|terminal_printer dos"
)

plant() {
  local file=$1 header=$2 folders=$3 work=$build_dir/scratch/planted-include
  rm -rf "$work"
  mkdir -p "$work"
  for room in dos reader terminal web; do cp -r "$source_dir/$room" "$work/$room"; done
  sed -i "1i #include \"$header\"" "$work/$file"

  local includes=() folder
  for folder in $folders; do includes+=(-I "$build_dir/rooms/$folder"); done
  if "$cxx" -std=c++20 -fsyntax-only "${includes[@]}" "$work/$file" 2>"$work/compiler.txt"; then
    echo "FAIL: $file compiled with an include of $header from its room's include folders"
    return 1
  fi
  grep -q "$header" "$work/compiler.txt" || { cat "$work/compiler.txt"; return 1; }
  echo "the compiler refuses it: $(grep -m1 "$header" "$work/compiler.txt")"

  if python3 "$source_dir/tests/rooms/check_rooms.py" "$work" >"$work/check.txt"; then
    echo "FAIL: check_rooms.py passed a planted include"
    cat "$work/check.txt"
    return 1
  fi
  local room=${file%/*} used=${header%/*}
  local expected="$file: includes \"$header\", but $room/ does not use $used/"
  grep -qxF "$expected" "$work/check.txt" || { echo "FAIL: check_rooms.py said:"; cat "$work/check.txt"; return 1; }
  echo "check_rooms.py refuses it: $expected"
}

for row in "${rows[@]}"; do
  IFS='|' read -r file header folders <<<"$row"
  plant "$file" "$header" "$folders"
done
python3 "$source_dir/tests/rooms/check_rooms.py" "$source_dir"
