#!/usr/bin/env bash
# The rule of the jump that ends a run (dos/program_end.h): no frame it skips
# holds an object with a non-trivial destructor, and the program's rooms use
# no dynamic memory. The objects given are the rooms' sources built without
# optimisation, where every such object shows as a call of its destructor and
# every allocation as a call of operator new or delete.
# Usage: [ZOP_NM=nm] jump_frames_test.sh OBJECT...
set -euo pipefail
(($# > 0)) || { echo "FAIL: no objects given"; exit 1; }
nm=${ZOP_NM:-nm}
symbols=$("$nm" -C "$@") || { echo "FAIL: $nm could not read the objects"; exit 1; }
# Each object defines its own routines: an empty listing would check nothing.
grep -q ' T ' <<<"$symbols" || { echo "FAIL: nm listed no routine"; exit 1; }
found=$(grep -E '::~|operator new|operator delete|__cxa_atexit|__cxa_throw|_Unwind_Resume' \
  <<<"$symbols" | sed 's/^ *[0-9a-f]* //' | sort -u || true)
if [[ -n $found ]]; then
  echo "FAIL: the rooms call destructors or the allocator:"
  echo "$found"
  exit 1
fi
echo "$# objects, no destructor, allocation, throw or exit-time destructor among them"
