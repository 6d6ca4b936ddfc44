#!/usr/bin/env bash
# The bottom-right cell on terminal types whose cursor wraps at once after
# the last column (automatic margins without the delayed wrap): ansi, which
# has no erase in the background colour either, so the prompt row's blanks
# are written cell by cell up to the corner. The corner must show the
# prompt row's blue, and nothing may have scrolled: the status line stays on
# row 1. cygwin does the same through insert mode.
#
# Usage: terminal_corner_e2e.sh <path to the built zop> <source directory>
set -u
source "$(dirname "$0")/faults_lib.sh"
e2e_begin corner "$@"

status='File being viewed -- README.007'

# The row's variant is the terminal type.
bottom_right_cell() {
  local term=$row_variant row visible last_change
  numbered_lines 30 >"$issue/README.007"
  start_zop TERM=$term
  pass_title
  wait_for_row 25 "$mid_prompt" || fail "$term: no mid-file prompt"
  [[ $(screen_row 1) == "$status" ]] || fail "$term: the status line left row 1 (the screen scrolled)"
  # The row with its colours and trailing blanks: after its last colour
  # change (blue, 44), blanks up to the 80th cell.
  row=$(zop_tmux capture-pane -p -e -N -t zop | sed -n 25p)
  visible=$(sed 's/\x1b\[[0-9;]*m//g' <<<"$row")
  last_change=$(grep -o $'\e\[[0-9;]*m[^\e]*$' <<<"$row")
  ((${#visible} == 80)) || fail "$term: row 25 holds ${#visible} cells: $(cat -v <<<"$row")"
  [[ $last_change =~ ^$'\e'\[([0-9]+\;)*44m\ +$ ]] ||
    fail "$term: the prompt row is not blue to the corner: $(cat -v <<<"$row")"
  leave_program
}

run_table \
  "bottom_right_cell@ansi|0|" \
  "bottom_right_cell@cygwin|0|"
