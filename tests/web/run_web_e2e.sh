#!/usr/bin/env bash
# The browser tests: builds the web page (cmake/make_web.sh) into WORK_DIR,
# both as readers get it (site/) and its test build (site-test/, which the
# tests load), installs puppeteer-core from the committed lock file into
# WORK_DIR (install_node_modules.sh), and runs the tests in headless Chromium.
# Nothing is written outside WORK_DIR and the timing log: npm's cache, the
# browser's profile and the caches and settings it keeps (XDG_*) are there too.
# Usage: run_web_e2e.sh SOURCE_DIR WORK_DIR [TIMING_LOG]
set -euo pipefail
source_dir=$(cd "$1" && pwd)
mkdir -p "$2"
work_dir=$(cd "$2" && pwd)
tests_dir=$source_dir/tests/web
# The log's path is taken from where the script was started, before the cd below.
export ZOP_WEB_TIMING_LOG=$(realpath -m "${3:-$work_dir/web-e2e-timing.log}")
export ZOP_WEB_DIR=$work_dir/site-test ZOP_WEB_SHIPPED_DIR=$work_dir/site
export TMPDIR=$work_dir/tmp npm_config_cache=$work_dir/npm-cache
export XDG_CACHE_HOME=$work_dir/xdg/cache XDG_CONFIG_HOME=$work_dir/xdg/config
rm -rf "$TMPDIR" && mkdir -p "$TMPDIR"  # the browser profiles and copies of the last run

# As root the tests start Chromium without its sandbox (tests/web/lib.js);
# any other user's Chromium needs user namespaces for it, which containers
# often do not allow. Chromium would only crash at start-up there.
if ((EUID != 0)) && ! unshare --user true 2>/dev/null; then
  echo "SKIP: Chromium's sandbox needs user namespaces, and this machine does not let $(id -un) make" \
    "one (a container?): allow them (sysctl user.max_user_namespaces, or" \
    "kernel.unprivileged_userns_clone=1), or run the tests as root, where Chromium runs without its sandbox"
  exit 77
fi

if ! JOBS=${JOBS:-4} bash "$source_dir/cmake/make_web.sh" "$work_dir/cmake" "$ZOP_WEB_SHIPPED_DIR" "$ZOP_WEB_DIR" \
    >"$work_dir/build.log" 2>&1; then
  tail -n 40 "$work_dir/build.log"
  echo "FAIL: the web page did not build (the whole log: $work_dir/build.log)"
  exit 1
fi

bash "$tests_dir/install_node_modules.sh" "$source_dir" "$work_dir"
modules=$work_dir/node
cd "$tests_dir"
NODE_PATH=$modules/node_modules exec node --test --test-reporter=tap web_e2e.test.js
