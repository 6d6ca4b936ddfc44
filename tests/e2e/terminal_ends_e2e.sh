#!/usr/bin/env bash
# Every way a run ends gives the terminal back as the shell had it (the same
# stty modes, the cursor shown, the main screen) and leaves its last message
# on standard error: a missing README.007 (exit code 0), Ctrl+C ("zop: ^C", 255),
# SIGTERM (143), SIGHUP (129). Ctrl+Z gives the terminal back while zop is
# stopped and the whole screen comes back when it continues.
#
# Usage: terminal_ends_e2e.sh <path to the built zop> <source directory>
set -u
source "$(dirname "$0")/lib.sh"
e2e_begin ends "$@"

status='File being viewed -- README.007'

# --- Missing README.007 -------------------------------------------------------
start_zop
pass_title
exit_code=$(wait_for_exit)
[[ $exit_code == 0 ]] || fail "missing file: exit code $exit_code, expected 0"
[[ $(cat "$work/stderr") == "zop: Invalid or Missing File README.007..." ]] ||
  fail "missing file: standard error holds '$(cat "$work/stderr")'"
check_terminal_restored

numbered_lines 30 >"$issue/README.007"

# --- Ctrl+C at the pager's prompt -----------------------------------------------
start_zop
pass_title
wait_for_text 'Press "C" to continue' || fail "no mid-file prompt"
send C-c
exit_code=$(wait_for_exit)
[[ $exit_code == 255 ]] || fail "Ctrl+C: exit code $exit_code, expected 255"
[[ $(cat "$work/stderr") == "zop: ^C" ]] || fail "Ctrl+C: standard error holds '$(cat "$work/stderr")'"
check_terminal_restored

# --- SIGTERM and SIGHUP --------------------------------------------------------
for signal in TERM:143 HUP:129; do
  start_zop
  pass_title
  kill -"${signal%:*}" "$zop_pid"
  exit_code=$(wait_for_exit)
  [[ $exit_code == "${signal#*:}" ]] || fail "SIG${signal%:*}: exit code $exit_code, expected ${signal#*:}"
  check_terminal_restored
done

# --- Ctrl+Z, then continued ------------------------------------------------------
start_zop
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
[[ $(pane '#{alternate_on}') == 1 ]] || fail "zop is not on the alternate screen after the stop"
send c
wait_for_row 3 'Line 22' || fail "C after resuming did not turn the page"
# The pager discards waiting keys on reaching the end: E only after the prompt.
wait_for_text 'Press "E" to Exit file' || fail "no end prompt after resuming"
leave_program
exit_code=$(wait_for_exit)
[[ $exit_code == 0 ]] || fail "after Ctrl+Z: exit code $exit_code, expected 0"
check_terminal_restored

echo "PASS: missing file, Ctrl+C, SIGTERM, SIGHUP and Ctrl+Z all give the terminal back"
