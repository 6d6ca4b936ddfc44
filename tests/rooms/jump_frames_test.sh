#!/usr/bin/env bash
# The rule of the jump that ends a run (dos/program_end.h): no frame it skips
# holds an object with a non-trivial destructor, and the program's rooms use
# no dynamic memory. The objects given are the rooms' sources built without
# optimisation, where every such object shows as a call of its destructor and
# every allocation as a call of operator new or delete.
# Usage: jump_frames_test.sh OBJECT...
set -euo pipefail
found=$(nm -C --undefined-only "$@" 2>/dev/null |
  grep -E '::~|operator new|operator delete|__cxa_atexit|__cxa_throw|_Unwind_Resume' | sort -u || true)
defined=$(nm -C --defined-only "$@" 2>/dev/null | grep -E '::~' | sort -u || true)
if [[ -n $found$defined ]]; then
  echo "FAIL: the rooms call destructors or the allocator:"
  printf '%s\n' "$found" "$defined" | sed '/^$/d'
  exit 1
fi
echo "$# objects, no destructor, allocation, throw or exit-time destructor among them"
