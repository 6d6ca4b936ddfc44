#!/usr/bin/env bash
# The pager on a real terminal: a 30-line README.007 shows its status line,
# 21 lines and the mid-file prompt, C turns to the last 9 lines and the end
# prompt, E leaves it, the run ends with exit code 0 and the terminal is as
# the shell had it. The colours read back from tmux are the PC's: the status
# line white and yellow on red, the body cyan on black, the prompt row white
# on blue.
#
# Usage: terminal_pager_e2e.sh <path to the built zop> <source directory>
set -u
source "$(dirname "$0")/lib.sh"
e2e_begin pager "$@"

numbered_lines 30 >"$issue/README.007"
start_zop TERM=tmux-256color
pass_title

status='File being viewed -- README.007'
mid_prompt='         Press "C" to continue, "E" to Exit file or "P" to Print file...'
end_prompt='                 Press "E" to Exit file or "P" to Print file...'

wait_for_row 1 "$status" || fail "no status line"
wait_for_row 25 "$mid_prompt" || fail "no mid-file prompt"
for row in $(seq 3 23); do
  [[ $(screen_row "$row") == "Line $((row - 2))" ]] || fail "row $row is not Line $((row - 2))"
done
[[ $(pane '#{cursor_flag}') == 0 ]] || fail "the cursor shows during the run"

# 256 colours: white 231, yellow 227, red 124, cyan 37, black 16, blue 19.
[[ $(coloured_row 1) == $'\e[38;5;231m\e[48;5;124mFile being viewed -- \e[38;5;227mREADME.007'* ]] ||
  fail "status line colours: $(coloured_row 1 | cat -v)"
[[ $(coloured_row 3) == $'\e[38;5;37m\e[48;5;16mLine 1'* || $(coloured_row 3) == $'\e[38;5;37mLine 1'* ]] ||
  fail "body colours: $(coloured_row 3 | cat -v)"
[[ $(coloured_row 25) == *$'\e[48;5;19m'*$'\e[38;5;231mPress "C"'* ]] ||
  fail "prompt row colours: $(coloured_row 25 | cat -v)"

send c
wait_for_row 25 "$end_prompt" || fail "C did not reach the end prompt"
for row in $(seq 3 11); do
  [[ $(screen_row "$row") == "Line $((row + 19))" ]] || fail "row $row is not Line $((row + 19))"
done
[[ -z $(screen_row 12) ]] || fail "row 12 is not blank after the last line"

leave_program
exit_code=$(wait_for_exit)
[[ $exit_code == 0 ]] || fail "exit code $exit_code, expected 0"
check_terminal_restored
echo "PASS: pager pages, colours and prompts on the terminal; terminal restored"
