#!/usr/bin/env bash
# The type check of the page's modules and its service worker: tsc over
# their JSDoc types (tests/web/tsconfig*.json), TypeScript installed from
# the lock file under WORK_DIR.
# Usage: check_page_types.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source_dir=$(cd "$1" && pwd)
bash "$source_dir/tests/web/install_node_modules.sh" "$source_dir" "$2"
tsc=$(cd "$2" && pwd)/node/node_modules/typescript/bin/tsc
status=0
for config in tsconfig.json tsconfig.worker.json; do
  node "$tsc" --project "$source_dir/tests/web/$config" || status=1
done
exit $status
