#!/usr/bin/env bash
# Special keys typed into a real terminal reach the prompts as a zero and a
# scan code, under each common terminal type: F9 and Ctrl+F6 turn the page,
# Down and Alt+F9 open the print dialogue, Del prints the screen there and
# PgDn quits it, Ctrl+F8 leaves the file, and Alt+F at the menu selects
# nothing (its scan code 21h is the code of "!").
#
# Usage: keys_e2e.sh <path to the built zop> <source directory>
set -u
source "$(dirname "$0")/faults_lib.sh"
e2e_begin keys "$@"

printed_lines() { [[ -e $work/printer ]] && tr -cd '\n' <"$work/printer" | wc -c || echo 0; }

# The row's variant is the terminal type.
special_keys() {
  local term=$row_variant attempt
  numbered_lines 100 >"$issue/README.007"
  printf 'Contact sheet\r\n' >"$issue/CONTACT.007"
  printf 'Second file\r\n' >"$issue/FILE2.007"
  start_zop TERM=$term
  pass_title
  wait_for_row 25 "$mid_prompt" || fail "$term: no mid-file prompt"

  send F9
  wait_for_row 3 "Line 22" || fail "$term: F9 did not turn the page"
  send Down
  wait_for_row 25 "$choice_prompt" || fail "$term: Down did not open the print dialogue"
  send DC
  wait_until '(( $(printed_lines) == 24 ))' || fail "$term: Del did not print the screen"
  wait_for_row 25 "$mid_prompt" || fail "$term: no prompt after printing"

  send C-F6
  wait_for_row 3 "Line 43" || fail "$term: Ctrl+F6 did not turn the page"
  send M-F9
  wait_for_row 25 "$choice_prompt" || fail "$term: Alt+F9 did not open the print dialogue"
  send NPage
  wait_for_row 25 "$mid_prompt" || fail "$term: PgDn did not quit the print dialogue"
  (( $(printed_lines) == 24 )) || fail "$term: PgDn printed something"

  send C-F8
  wait_for_text "Exit the ZOP User Interface" || fail "$term: Ctrl+F8 did not leave the file"
  send M-f
  # The menu discards keys typed ahead after a key of no meaning, so B is
  # typed again until one arrives after that flush and opens FILE2.007.
  for attempt in 1 2 3 4 5 6 7 8 9 10; do
    send B
    wait_for_row 1 "File being viewed -- FILE2.007" 2 && break
  done
  [[ $(screen_row 1) == "File being viewed -- FILE2.007" ]] ||
    fail "$term: after Alt+F the menu did not take B (status: $(screen_row 1))"
  wait_for_row 25 "$end_prompt" || fail "$term: FILE2.007 did not reach its end prompt"
  send E
  wait_for_text "Exit the ZOP User Interface" || fail "$term: E did not leave FILE2.007"
  send '*'
  wait_for_exit >/dev/null
  [[ $(screen) != *"Contact sheet"* ]] || fail "$term: Alt+F opened CONTACT.007"
}

run_table \
  "special_keys@xterm-256color|0|" \
  "special_keys@tmux-256color|0|" \
  "special_keys@screen-256color|0|" \
  "special_keys@linux|0|"
