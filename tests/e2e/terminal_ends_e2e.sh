#!/usr/bin/env bash
# Every way a run ends, on a terminal with an alternate screen
# (tmux-256color) and on one without (linux, as the Linux console): the last
# screen is drawn before the terminal is given back, the terminal is as the
# shell had it (the same stty modes, the cursor shown, the main screen), and
# the run's report is shown exactly once. With the alternate screen the
# shell's own screen comes back and the report is repeated on standard
# error; without it the last screen stays in sight, and the report is
# repeated only when that screen does not show it (a line end scrolled it
# out of the one-row prompt window, or the terminal is too small and shows
# the size notice). A fault (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) gives
# the terminal back as well, and zop still dies of it.
#
# Usage: terminal_ends_e2e.sh <path to the built zop> <source directory>
set -u
source "$(dirname "$0")/faults_lib.sh"
e2e_begin ends "$@"

status='File being viewed -- README.007'
missing='Invalid or Missing File README.007...'
no_printer='Runtime error 2: No such file or directory.'
printer_full='Runtime error 159: printer out of paper.'

# A row runs on the terminal type its variant names.
has_alternate_screen() { [[ $row_variant != linux ]]; }
start() { start_zop "TERM=$row_variant"; }

# The pane after the run: the shell's own screen, blank, where the terminal
# has an alternate screen; otherwise the last screen, checked by the
# function $1.
check_last_screen() {
  if has_alternate_screen; then
    [[ -z $(screen | tr -d '\n') ]] || fail "the shell's screen did not come back"
  else
    "$1"
  fi
}

# The terminal's cursor at column $1, row $2 (from 1).
cursor_at() {
  [[ $(pane '#{cursor_x},#{cursor_y}') == "$(($1 - 1)),$(($2 - 1))" ]] ||
    fail "the cursor is at $(pane '#{cursor_x},#{cursor_y}') (from 0), not at column $1, row $2"
}

rows_blank_from() { [[ -z $(screen | sed -n "$1,\$p" | tr -d '\n') ]]; }

# --- rows -------------------------------------------------------------------

# Blanks on black, the cursor shown at column 1, row 1.
star_at_the_menu() {
  numbered_lines 30 >"$issue/README.007"
  start
  pass_title
  wait_for_row 25 "$mid_prompt" || fail "no mid-file prompt"
  leave_program
  wait_for_exit >/dev/null
  [[ -z $(screen | tr -d '\n') ]] || fail "the screen is not blank after *"
  cursor_at 1 1
}

# The status line, the report blinking in cyan on row 2, the cursor below it.
missing_editorial() {
  start
  pass_title
  wait_for_exit >/dev/null
  check_last_screen missing_file_screen
}
missing_file_screen() {
  [[ $(screen_row 1) == "$status" ]] || fail "no status line on row 1"
  [[ $(screen_row 2) == "$missing" ]] || fail "no report on row 2"
  [[ $(coloured_row 2) =~ $'\e['([0-9]+\;)*5m.*36m ]] || fail "the report does not blink in cyan"
  rows_blank_from 3 || fail "the body below the report is not blank"
  cursor_at 1 3
}

# On a terminal too small for the picture the last screen is the size
# notice, which does not show the report: it is repeated on both kinds.
missing_editorial_while_too_small() {
  pane_columns=60 pane_rows=20 start
  wait_for_row 1 'Enlarge the terminal to 80×25 (now 60×20)' || fail "no size notice"
  send Space
  wait_for_exit >/dev/null
  check_last_screen notice_screen
}
notice_screen() {
  [[ $(screen_row 1) == 'Enlarge the terminal to 80×25 (now 60×20)' ]] || fail "the notice is gone"
  rows_blank_from 2 || fail "more than the notice shows"
}

# While the title's words come: "^C" and a line end at the cursor, in sight.
break_during_the_title() {
  start
  wait_until '[[ $(screen_row 8) == *Zantrel* ]]' || fail "the title's first word did not show"
  send C-c
  wait_for_exit >/dev/null
  check_last_screen title_break_screen
}
title_break_screen() {
  local row
  row=$(screen | grep -n '\^C$' | cut -d: -f1)
  [[ $row == 8 || $row == 9 || $row == 10 ]] || fail "no ^C at the end of the title's words"
  [[ $(screen_row 8) == *Zantrel* ]] || fail "the title's words are gone"
  cursor_at 1 $((row + 1))
}

# At the pager's prompt the line end scrolls "^C" out of the one-row prompt
# window: the page stays, row 25 is blank, and the report goes to standard
# error on both kinds of terminal.
break_at_the_pager() {
  numbered_lines 30 >"$issue/README.007"
  start
  pass_title
  wait_for_row 25 "$mid_prompt" || fail "no mid-file prompt"
  send C-c
  wait_for_exit >/dev/null
  check_last_screen pager_break_screen
}
pager_break_screen() {
  page_left_standing
  [[ -z $(screen_row 25) ]] || fail "row 25 is not blank"
  cursor_at 1 25
}
page_left_standing() {
  [[ $(screen_row 1) == "$status" && $(screen_row 3) == "Line 1" && $(screen_row 23) == "Line 21" ]] ||
    fail "the page is not left standing"
}

# A printer path that cannot be opened: the report replaces the title's
# first letter, at column 25 of row 8.
fatal_error_at_the_title() {
  use_printer /nonexistent/dir/file
  start
  wait_for_exit >/dev/null
  check_last_screen title_report_screen
}
title_report_screen() {
  [[ $(screen_row 8) == "$(at_column 25 "$no_printer")" ]] || fail "no report on row 8"
  cursor_at 1 9
}

# A printer that refuses the page: the report is written in the prompt row
# and scrolled out of it, so it is repeated on both kinds of terminal.
fatal_error_at_the_prompt() {
  numbered_lines 30 >"$issue/README.007"
  use_printer /dev/full
  start
  pass_title
  wait_for_row 25 "$mid_prompt" || fail "no mid-file prompt"
  send p
  wait_for_row 25 "$choice_prompt" || fail "no print dialogue"
  send s
  wait_for_exit >/dev/null
  check_last_screen page_left_standing
}

# The ending signals leave the screen as it was drawn.
ended_by_signal() {
  numbered_lines 30 >"$issue/README.007"
  start
  pass_title
  wait_for_row 25 "$mid_prompt" || fail "no mid-file prompt"
  kill -"$1" "$zop_pid"
  wait_for_exit >/dev/null
  check_last_screen page_left_standing
}
sigterm() { ended_by_signal TERM; }
sighup() { ended_by_signal HUP; }
sigquit() { ended_by_signal QUIT; }

# A fault gives the terminal back too, then zop dies of it: the shell
# reports the signal in its own words ($2) on its screen, and the table
# checks the exit status (128 + the signal's number) and the terminal. No
# core file is written.
died_of_fault() {
  numbered_lines 30 >"$issue/README.007"
  through 'ulimit -c 0; exec "$ZOP"'
  start
  pass_title
  wait_for_row 25 "$mid_prompt" || fail "no mid-file prompt"
  kill -"$1" "$zop_pid"
  wait_for_exit >/dev/null
  local report=$2
  wait_until '[[ $(screen -J) == *"$report"* ]]' || fail "the shell did not report the signal $1"
}
sigsegv() { died_of_fault SEGV 'Segmentation fault'; }
sigbus() { died_of_fault BUS 'Bus error'; }
sigfpe() { died_of_fault FPE 'Floating point exception'; }
sigill() { died_of_fault ILL 'Illegal instruction'; }
sigabrt() { died_of_fault ABRT 'Aborted'; }

# Ctrl+Z gives the terminal back while zop is stopped; the whole screen
# comes back when it continues.
stopped_and_continued() {
  numbered_lines 30 >"$issue/README.007"
  start
  pass_title
  wait_for_row 3 'Line 1' || fail "no first page"
  send C-z
  wait_until '[[ -e $work/stopped ]]' || fail "Ctrl+Z did not stop zop"
  [[ $(ps -o stat= -p "$zop_pid") == T* ]] || fail "zop is not stopped after Ctrl+Z"
  cmp -s "$work/stty-before" "$work/stty-stopped" || fail "the modes are not the shell's while zop is stopped"
  wait_until '[[ $(pane "#{alternate_on}") == 0 && $(pane "#{cursor_flag}") == 1 ]]' ||
    fail "the screen is not given back while zop is stopped"
  touch "$work/resume"
  wait_until '[[ ! -e $work/stopped ]]' || fail "the pane did not continue zop"
  wait_for_row 3 'Line 1' || fail "the page did not come back after the stop"
  wait_for_row 1 "$status" || fail "the status line did not come back after the stop"
  if has_alternate_screen; then
    [[ $(pane '#{alternate_on}') == 1 ]] || fail "zop is not on the alternate screen after the stop"
  fi
  send c
  wait_for_row 3 'Line 22' || fail "C after resuming did not turn the page"
  # The pager discards waiting keys on reaching the end: E only after the prompt.
  wait_for_row 25 "$end_prompt" || fail "no end prompt after resuming"
  leave_program
}

# --- table ------------------------------------------------------------------

# The report on standard error, after the program's name: $1 where the last
# screen shows it, so only with the alternate screen (not on linux).
once() { [[ $term == linux ]] || echo "zop: $1"; }

# Each row on both kinds of terminal: "row@TERM", the variant naming $term.
rows=()
for term in tmux-256color linux; do
  rows+=(
    "star_at_the_menu@$term|0|"
    "missing_editorial@$term|0|$(once "$missing")"
    "missing_editorial_while_too_small@$term|0|zop: $missing"
    "break_during_the_title@$term|255|$(once '^C')"
    "break_at_the_pager@$term|255|zop: ^C"
    "fatal_error_at_the_title@$term|2|$(once "$no_printer")"
    "fatal_error_at_the_prompt@$term|159|zop: $printer_full"
    "sigterm@$term|143|"
    "sighup@$term|129|"
    "sigquit@$term|131|"
    "sigsegv@$term|139|"
    "sigbus@$term|135|"
    "sigfpe@$term|136|"
    "sigill@$term|132|"
    "sigabrt@$term|134|"
    "stopped_and_continued@$term|0|")
done
run_table "${rows[@]}"
