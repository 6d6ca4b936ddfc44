#!/usr/bin/env bash
# The page's wall: an import from outside the page's folder, or of the test
# build's entry, is named by check_rooms.py. Plants both in a copy of the
# rooms under the build folder.
# Usage: planted_import_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1 build_dir=$2
work=$build_dir/scratch/planted-import
rm -rf "$work"
mkdir -p "$work"
for room in dos reader terminal web; do cp -r "$source_dir/$room" "$work/$room"; done
sed -i '1i import {Limits} from "../../dos/archive_limits.js";' "$work/web/page/page.js"
sed -i '1i import "./test_page.js";' "$work/web/page/main.js"

if python3 "$source_dir/tests/rooms/check_rooms.py" "$work" >"$work/check.txt"; then
  echo "FAIL: check_rooms.py passed a planted import"
  cat "$work/check.txt"
  exit 1
fi
for expected in \
    'web/page/page.js: imports "../../dos/archive_limits.js", which is no module of the page ("./name.js")' \
    "web/page/main.js: imports the test build's entry \"./test_page.js\""; do
  grep -qxF "$expected" "$work/check.txt" || { echo "FAIL: check_rooms.py said:"; cat "$work/check.txt"; exit 1; }
  echo "check_rooms.py refuses it: $expected"
done
