#!/usr/bin/env bash
# The terminal under stress and the run cut short: a storm of window-size
# changes while pages turn loses no key; the break key and SIGTERM during a
# print job to a slow printer end the run with all bytes already sent in the
# printer's sink; a terminal with long give-back strings starts and ends
# cleanly; standard output or input not a terminal refuses to start.
#
# Usage: faults_terminal_e2e.sh <path to the built zop> <source directory>
set -u
source "$(dirname "$0")/faults_lib.sh"
e2e_begin faults-terminal "$@"

status='File being viewed -- README.007'

# --- rows -------------------------------------------------------------------

# 400 changes between 60x20 and 100x30, a "c" after every 20: back at 80x25
# the pager shows page 21 whole.
resize_storm_while_paging() {
  numbered_lines 1000 >"$issue/README.007"
  start_zop
  pass_title
  wait_for_row 25 "$mid_prompt" || fail "no mid-file prompt"
  local change
  for ((change = 1; change <= 400; change++)); do
    if ((change % 2)); then resize 60 20; else resize 100 30; fi
    ((change % 20 == 0)) && send c
  done
  resize 80 25
  wait_for_row 3 'Line 421' || fail "the 20 keys typed during the storm did not turn 20 pages"
  wait_for_row 1 "$status" || fail "no status line after the storm"
  wait_for_row 23 'Line 441' || fail "page 21 is not whole"
  wait_for_row 25 "$mid_prompt" || fail "no mid-file prompt after the storm"
  leave_program
}

# Prints a whole file of 2000 lines ($work/job) to a FIFO whose reader takes
# $1 bytes every $2 ms, and returns once $3 bytes have reached it.
start_whole_file_job() {
  wide_lines 2000 >"$issue/README.007"
  { cat "$issue/README.007"; printf '\f\r\n'; } >"$work/job"
  start_slow_reader "$work/fifo" "$work/sink" "$1" "$2" 0
  use_printer "$work/fifo"
  start_zop
  pass_title
  wait_for_row 3 'Line 1' || fail "no first page"
  send p
  wait_for_row 25 "$choice_prompt" || fail "no print dialogue"
  send f
  wait_for_bytes "$work/sink" "$3"
}

# A job to a printer that takes 2 KB every 20 ms; the command $1 ends it
# while it runs. What reached the printer is whole lines, the start of the
# job, and the job did not go on to its end.
print_job_cut_short() {
  start_whole_file_job 2048 20 20000
  eval "$1"
  wait_for_exit >/dev/null
  wait_until '! kill -0 "$reader_pid" 2>/dev/null' || fail "the printer's reader did not see the end"
  whole_line_prefix "$work/sink" "$work/job" || fail "the printer did not receive whole lines of the job"
  (($(stat -c %s "$work/sink") < $(stat -c %s "$work/job"))) ||
    fail "the job went on to its end after the run was to end"
  echo "  the printer received $(($(stat -c %s "$work/sink") / 81)) of 2000 lines"
}
break_key_during_a_print_job() { print_job_cut_short 'send C-c'; }
sigterm_during_a_print_job() { print_job_cut_short 'kill -TERM "$zop_pid"'; }

# A printer that takes what its first read gets (at most 2 KB) and then
# nothing: zop waits in a write that does not end, and the break key still
# ends the run.
break_key_at_a_stalled_printer() {
  start_whole_file_job 2048 600000 1
  send C-c
  wait_for_exit >/dev/null
  cmp -s -n "$(stat -c %s "$work/sink")" "$work/sink" "$work/job" ||
    fail "what the printer took is not the start of the job"
}

# A terminal whose give-back strings are long (1208 bytes of rmcup, the
# main screen's part last; 311 of cnorm), compiled with tic into the work
# folder: the run starts and ends cleanly, every byte given back.
long_give_back_strings() {
  command -v tic >/dev/null || skip_row "tic (ncurses-bin) is not installed"
  local repeat400 repeat100
  repeat400=$(printf '\\E[m%.0s' {1..400})
  repeat100=$(printf '\\E[m%.0s' {1..100})
  cat >"$work/long.src" <<ENTRY
zop-long-leave|tmux-256color whose give-back strings are long,
	rmcup=$repeat400\E[?1049l, cnorm=$repeat100\E[34h\E[?25h, use=tmux-256color,
ENTRY
  # tic warns of the long strings ("Missing separator?"), and compiles them.
  tic -x -o "$work/terminfo" "$work/long.src" 2>"$work/tic.log" || fail "tic failed: $(cat "$work/tic.log")"
  [[ $(TERMINFO=$work/terminfo TERM=zop-long-leave tput rmcup | wc -c) == 1208 ]] ||
    fail "the compiled rmcup is not 1208 bytes long"
  printf 'Short editorial\r\n' >"$issue/README.007"
  start_zop TERM=zop-long-leave TERMINFO="$work/terminfo"
  pass_title
  wait_for_row 25 "$end_prompt" || fail "no end prompt"
  leave_program
}

# Refused before the terminal is touched: the shell's screen stays blank.
refused_start() {
  through "$1"
  start_zop
  wait_for_exit >/dev/null
  [[ -z $(screen | tr -d '\n') ]] || fail "the shell's screen is not blank"
}
output_not_a_terminal() {
  refused_start 'exec "$ZOP" >"$WORK/output"'
  [[ -e $work/output && ! -s $work/output ]] || fail "zop wrote to its redirected output"
}
input_not_a_terminal() { refused_start 'exec "$ZOP" </dev/null'; }
unknown_terminal_type() { refused_start 'TERM=nosuchterm exec "$ZOP"'; }

# Names from outside with bytes that are no printable text: an OSC 52
# clipboard write (ESC ... BEL), C1 CSI as UTF-8 and as a lone byte, bytes
# that are no UTF-8. The message shows each such byte as \ooo, and printable
# UTF-8 text as is.
hostile_directory() { zop_args=("$1"); refused_start 'exec "$ZOP" "$@"'; }
directory_with_osc52() { hostile_directory $'\e]52;c;SGVsbG8=\a'; }
directory_with_c1_and_no_utf8() { hostile_directory $'caf\xc3\xa9\xc2\x9b2J\x9b\xff'; }
terminal_type_with_osc() { refused_start "TERM=$(printf %q $'\e]2;title\a') exec \"\$ZOP\""; }

run_table \
  "resize_storm_while_paging|0|" \
  "break_key_during_a_print_job|255|zop: ^C" \
  "sigterm_during_a_print_job|143|" \
  "break_key_at_a_stalled_printer|255|zop: ^C" \
  "long_give_back_strings|0|" \
  "output_not_a_terminal|200|zop: standard output is not a terminal" \
  "input_not_a_terminal|200|zop: standard input is not a terminal" \
  "unknown_terminal_type|200|zop: terminfo does not know the terminal type nosuchterm" \
  "directory_with_osc52|202|zop: cannot read an issue in '\\033]52;c;SGVsbG8=\\007': No such file or directory" \
  "directory_with_c1_and_no_utf8|202|zop: cannot read an issue in 'café\\302\\2332J\\233\\377': No such file or directory" \
  "terminal_type_with_osc|200|zop: terminfo does not know the terminal type \\033]2;title\\007"
