#!/usr/bin/env bash
# Window sizes: a terminal smaller than 80x25 shows one line that says what
# to do instead of a broken picture, zop keeps taking keys meanwhile, and the
# whole screen comes back, with what those keys did, once the terminal is
# large enough again (the picture at the top-left of a larger one). A run
# that starts on a terminal of 80x24 (tmux ignores the window-size request;
# terminal_pty_e2e.py checks the request itself) shows the notice until the
# terminal is enlarged, and then the title.
#
# Usage: terminal_resize_e2e.sh <path to the built zop> <source directory>
set -u
source "$(dirname "$0")/lib.sh"
e2e_begin resize "$@"

numbered_lines 30 >"$issue/README.007"
status='File being viewed -- README.007'
start_zop
pass_title
wait_for_row 3 'Line 1' || fail "no first page"

resize 60 20
wait_for_row 1 'Enlarge the terminal to 80×25 (now 60×20)' || fail "no notice at 60x20"
[[ -z $(screen | sed 1d | tr -d '\n') ]] || fail "more than the notice shows at 60x20"

# One column short is too small as well; keys are still taken.
resize 79 25
wait_for_row 1 'Enlarge this terminal to 80×25 or more to read ZOP (it is 79×25).' || fail "no notice at 79x25"
send c
wait_until '[[ -s $work/exit ]]' 1 && fail "zop ended while the terminal was small"

resize 100 30
wait_for_row 1 "$status" || fail "the status line did not come back at 100x30"
wait_for_row 3 'Line 22' || fail "the C typed while small did not turn the page"
wait_for_row 25 '                 Press "E" to Exit file or "P" to Print file...' ||
  fail "the end prompt is not on row 25 at 100x30"
[[ -z $(screen | sed -n '26,30p' | tr -d '\n') ]] || fail "rows below the picture are not blank"

resize 80 25
wait_for_row 1 "$status" || fail "the status line is not on row 1 at 80x25"
leave_program
exit_code=$(wait_for_exit)
[[ $exit_code == 0 ]] || fail "exit code $exit_code, expected 0"
check_terminal_restored

# --- Started at 80x24 -----------------------------------------------------------
pane_columns=80 pane_rows=24 start_zop
wait_for_row 1 'Enlarge this terminal to 80×25 or more to read ZOP (it is 80×24).' || fail "no notice at 80x24"
[[ -z $(screen | sed 1d | tr -d '\n') ]] || fail "more than the notice shows at 80x24"
[[ $(pane '#{pane_width}x#{pane_height}') == 80x24 ]] || fail "tmux took the window-size request"
resize 80 25
pass_title
wait_for_row 3 'Line 1' || fail "no first page after enlarging"
leave_program
exit_code=$(wait_for_exit)
[[ $exit_code == 0 ]] || fail "started at 80x24: exit code $exit_code, expected 0"
check_terminal_restored
echo "PASS: notice while small, keys kept, whole screen back when large enough, a small start"
