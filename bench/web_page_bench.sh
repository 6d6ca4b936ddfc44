#!/usr/bin/env bash
# The page's bench (web_page_bench.js): builds this page (cmake/make_web.sh)
# and the page of an earlier commit (its files by git archive, built with its
# own make_web.sh), both under WORK_DIR, installs the browser tests' node
# modules there, and runs the pages side by side with a bare canvas page.
# Usage: web_page_bench.sh SOURCE_DIR WORK_DIR [EARLIER_COMMIT [ROUNDS]]
set -euo pipefail
source_dir=$(cd "$1" && pwd)
mkdir -p "$2"
work_dir=$(cd "$2" && pwd)
earlier=${3:-db45480}
rounds=${4:-5}
export TMPDIR=$work_dir/tmp XDG_CACHE_HOME=$work_dir/xdg/cache XDG_CONFIG_HOME=$work_dir/xdg/config
mkdir -p "$TMPDIR"

JOBS=${JOBS:-4} bash "$source_dir/cmake/make_web.sh" "$work_dir/this-cmake" "$work_dir/this-site" \
  >"$work_dir/this-build.log" 2>&1 || { tail -n 20 "$work_dir/this-build.log"; exit 1; }
if [[ ! -e $work_dir/$earlier-site/index.html ]]; then
  rm -rf "$work_dir/$earlier-src" && mkdir -p "$work_dir/$earlier-src"
  git -C "$source_dir" archive "$earlier" | tar -x -C "$work_dir/$earlier-src"
  (cd "$work_dir/$earlier-src" && JOBS=${JOBS:-4} bash cmake/make_web.sh "$work_dir/$earlier-cmake" "$work_dir/$earlier-site") \
    >"$work_dir/$earlier-build.log" 2>&1 || { tail -n 20 "$work_dir/$earlier-build.log"; exit 1; }
fi
bash "$source_dir/tests/web/install_node_modules.sh" "$source_dir" "$work_dir"
cd "$source_dir/bench"
NODE_PATH=$work_dir/node/node_modules exec node web_page_bench.js "$rounds" "this page=$work_dir/this-site" \
  "$earlier=$work_dir/$earlier-site"
