#!/usr/bin/env bash
# The page's bench (web_page_bench.js): builds this page (cmake/make_web.sh)
# and the pages of earlier commits (their files by git archive, each built
# with its own make_web.sh, or the same emcmake line where it had none), all
# under WORK_DIR, installs the browser tests' node modules there, and runs
# the pages side by side with a bare canvas page. The goals name the first
# earlier commit.
# Usage: web_page_bench.sh SOURCE_DIR WORK_DIR ROUNDS EARLIER_COMMIT...
set -euo pipefail
source_dir=$(cd "$1" && pwd)
mkdir -p "$2"
work_dir=$(cd "$2" && pwd)
rounds=$3
shift 3
export TMPDIR=$work_dir/tmp XDG_CACHE_HOME=$work_dir/xdg/cache XDG_CONFIG_HOME=$work_dir/xdg/config
mkdir -p "$TMPDIR"

JOBS=${JOBS:-4} bash "$source_dir/cmake/make_web.sh" "$work_dir/this-cmake" "$work_dir/this-site" \
  >"$work_dir/this-build.log" 2>&1 || { tail -n 20 "$work_dir/this-build.log"; exit 1; }
pages=("this page=$work_dir/this-site")
for earlier in "$@"; do
  pages+=("$earlier=$work_dir/$earlier-site")
  [[ -e $work_dir/$earlier-site/index.html ]] && continue
  rm -rf "$work_dir/$earlier-src" && mkdir -p "$work_dir/$earlier-src"
  git -C "$source_dir" archive "$earlier" | tar -x -C "$work_dir/$earlier-src"
  (cd "$work_dir/$earlier-src" && export JOBS=${JOBS:-4} NODE_PATH=/usr/share/nodejs &&
    if [[ -e cmake/make_web.sh ]]; then
      bash cmake/make_web.sh "$work_dir/$earlier-cmake" "$work_dir/$earlier-site"
    else
      emcmake cmake -S . -B "$work_dir/$earlier-cmake" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DBUILD_TESTING=OFF -DZOP_WEB_DIR="$work_dir/$earlier-site" &&
        cmake --build "$work_dir/$earlier-cmake" -j "$JOBS"
    fi) >"$work_dir/$earlier-build.log" 2>&1 || { tail -n 20 "$work_dir/$earlier-build.log"; exit 1; }
done
bash "$source_dir/tests/web/install_node_modules.sh" "$source_dir" "$work_dir"
cd "$source_dir/bench"
NODE_PATH=$work_dir/node/node_modules exec node web_page_bench.js "$rounds" "${pages[@]}"
