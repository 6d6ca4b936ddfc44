#!/usr/bin/env bash
# The browser tests: builds the web page (make web) if it is not up to date,
# installs puppeteer-core from the committed lock file when node_modules does
# not match it, and runs the tests in headless Chromium.
# Usage: run_web_e2e.sh SOURCE_DIR [TIMING_LOG]
set -euo pipefail
source_dir=$(cd "$1" && pwd)
# The log's path is taken from where the script was started, before the cd below.
export ZOP_WEB_TIMING_LOG=$(realpath -m "${2:-$source_dir/build/web-e2e-timing.log}")
tests_dir=$source_dir/tests/web

make -C "$source_dir" --no-print-directory web JOBS="${JOBS:-4}" >/dev/null

cd "$tests_dir"
installed=node_modules/.zop-installed-from-lock
if ! cmp -s package-lock.json "$installed" 2>/dev/null; then
  npm ci --no-audit --no-fund --loglevel=error
  cp package-lock.json "$installed"
fi
exec node --test --test-reporter=tap web_e2e.test.js
