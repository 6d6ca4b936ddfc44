#!/usr/bin/env bash
# A line of 64 GiB (a sparse file: 21 lines, then zero bytes to 64 GiB, so
# that it takes no disk) while the pager skips it and while the whole file
# is printed: the break key, SIGTERM and Ctrl+Z are each acted on long
# before the line's end, although skipping the line takes half a minute (the
# time each took is printed). After Ctrl+Z the
# terminal is the shell's until the run is continued; the break key then
# still ends it. The printer keeps the 21 lines it got, and no form feed.
# What was written before such a line is on screen while it is read: the
# page of a file picked at the menu whose third line is the long one, and
# "Sending File to Printer..." for a whole-file job whose first line is.
#
# Usage: faults_long_line_e2e.sh <path to the built zop> <source directory>
set -u
source "$(dirname "$0")/faults_lib.sh"
e2e_begin faults-long-line "$@"

huge_file() {
  numbered_lines 21 >"$issue/README.007"
  truncate -s 64G "$issue/README.007" || fail "cannot make a sparse file of 64 GiB"
}

# The file of the issue that holds the long line.
long_file=README.007

# How far zop has read into the long line's file, through any of its
# descriptors (0 once it is gone).
read_position() {
  local info position furthest=0
  for info in /proc/"$zop_pid"/fdinfo/*; do
    [[ $(readlink "/proc/$zop_pid/fd/${info##*/}" 2>/dev/null) == "$issue/$long_file" ]] || continue
    position=$(awk '/^pos:/ { print $2 }' "$info" 2>/dev/null)
    ((${position:-0} > furthest)) && furthest=$position
  done
  echo "$furthest"
}

# True once zop has read more than 64 MiB into README.007: it is skipping
# the long line.
in_long_line() { (($(read_position) > 64 << 20)); }

# Polls the condition $1 (for at most two minutes); fails with $2 unless it
# came while zop was still more than 1 GiB before the line's end. A zop that
# left the key or signal waiting until the line was skipped cannot pass,
# however busy the machine; one that acts on it within the 8 MiB it skips
# between looks always does. The time it took is printed as a figure.
before_the_line_ends() {
  local started furthest position
  started=$(now_ms)
  furthest=$(read_position)
  until eval "$1"; do
    (($(now_ms) - started <= 120000)) || fail "$2: not within two minutes"
    position=$(read_position)
    ((position > furthest)) && furthest=$position
    sleep 0.02
  done
  position=$(read_position)  # a stopped zop keeps its place
  ((position > furthest)) && furthest=$position
  ((furthest < 63 << 30)) || fail "$2 only at the line's end, at $((furthest >> 20)) MiB"
  local seen="last seen $((furthest >> 20)) MiB into the 64 GiB line"
  ((furthest > 0)) || seen="done before the first look"
  echo "  $2: $(($(now_ms) - started)) ms, $seen"
}

zop_gone() { ! kill -0 "$zop_pid" 2>/dev/null; }
zop_stopped() { [[ $(ps -o stat= -p "$zop_pid") == T* ]]; }

# Into the long line: viewing (C after the first page) or printing (P, F).
view_long_line() {
  huge_file
  start_zop
  pass_title
  wait_for_row 25 "$mid_prompt" || fail "no mid-file prompt"
  send c
  wait_until in_long_line || fail "zop did not go into the long line"
}
print_long_line() {
  huge_file
  rm -f "$work/printer"  # the printer file of an earlier row
  start_whole_file_print
  wait_until in_long_line || fail "the print job did not go into the long line"
}

check_printer_kept_lines() {
  cmp -s "$work/printer" <(numbered_lines 21) ||
    fail "the printer holds $(wc -c <"$work/printer") bytes, not the 21 lines sent before the long line"
}

# Ctrl+Z stops zop within a second and gives the terminal back; continued,
# it takes the screen again and goes on with the line, and the break key
# ends it.
suspend_then_break() {
  send C-z
  before_the_line_ends zop_stopped "Ctrl+Z stopped zop"
  wait_until '[[ -e $work/stopped ]]' || fail "the pane did not see zop stop"
  cmp -s "$work/stty-before" "$work/stty-stopped" || fail "the modes are not the shell's while zop is stopped"
  [[ $(pane '#{alternate_on}') == 0 ]] || fail "the screen is not given back while zop is stopped"
  touch "$work/resume"
  wait_until '[[ ! -e $work/stopped ]]' || fail "the pane did not continue zop"
  wait_until '[[ $(pane "#{alternate_on}") == 1 ]]' || fail "zop did not take the screen again"
  send C-c
  before_the_line_ends zop_gone "the break key after continuing ended zop"
}

break_key_viewing_a_long_line() {
  view_long_line
  send C-c
  before_the_line_ends zop_gone "the break key ended zop"
}
sigterm_viewing_a_long_line() {
  view_long_line
  kill -TERM "$zop_pid"
  before_the_line_ends zop_gone "SIGTERM ended zop"
}
suspend_viewing_a_long_line() {
  view_long_line
  suspend_then_break
}
break_key_printing_a_long_line() {
  print_long_line
  send C-c
  before_the_line_ends zop_gone "the break key ended zop"
  check_printer_kept_lines
}
sigterm_printing_a_long_line() {
  print_long_line
  kill -TERM "$zop_pid"
  before_the_line_ends zop_gone "SIGTERM ended zop"
  check_printer_kept_lines
}
suspend_printing_a_long_line() {
  print_long_line
  suspend_then_break
  check_printer_kept_lines
}

# B at the menu, into FILE2.007: "first line", "second", then the long line.
# Its page, the status line over a cleared body, is on screen long before the
# line ends.
page_shown_while_a_long_line_is_read() {
  numbered_lines 21 >"$issue/README.007"
  printf 'first line\r\nsecond\r\n' >"$issue/FILE2.007"
  truncate -s 64G "$issue/FILE2.007" || fail "cannot make a sparse file of 64 GiB"
  long_file=FILE2.007
  start_zop
  pass_title
  wait_for_row 25 "$mid_prompt" || fail "no mid-file prompt"
  send E
  wait_for_text "$menu_text" || fail "E did not leave the pager for the menu"
  send B
  local page
  page=$(printf 'File being viewed -- FILE2.007\n\nfirst line\nsecond')
  before_the_line_ends '[[ $(screen) == "$page" ]]' "the page of FILE2.007 showed"
  send C-c
  before_the_line_ends zop_gone "the break key ended zop"
}

# A whole-file job whose first line is the long one: README.007 becomes a
# line of 64 GiB once the pager has shown its page. The job's text is on the
# bottom row while the line is read, before the printer gets a byte.
sending_shown_while_a_long_first_line_is_read() {
  numbered_lines 21 >"$issue/README.007"
  rm -f "$work/printer"
  start_zop
  pass_title
  wait_for_row 25 "$mid_prompt" || fail "no mid-file prompt"
  send p
  wait_for_row 25 "$choice_prompt" || fail "no print dialogue"
  : >"$issue/README.007"
  truncate -s 64G "$issue/README.007" || fail "cannot make a sparse file of 64 GiB"
  send f
  before_the_line_ends '[[ $(screen_row 25) == "$sending_text" ]]' "the job's text showed"
  [[ ! -s $work/printer ]] || fail "the printer got bytes before the long first line was read"
  send C-c
  before_the_line_ends zop_gone "the break key ended zop"
  [[ ! -s $work/printer ]] || fail "the printer holds $(wc -c <"$work/printer") bytes of a job cut short in its first line"
}

run_table \
  "break_key_viewing_a_long_line|255|zop: ^C" \
  "sigterm_viewing_a_long_line|143|" \
  "suspend_viewing_a_long_line|255|zop: ^C" \
  "break_key_printing_a_long_line|255|zop: ^C" \
  "sigterm_printing_a_long_line|143|" \
  "suspend_printing_a_long_line|255|zop: ^C" \
  "page_shown_while_a_long_line_is_read|255|zop: ^C" \
  "sending_shown_while_a_long_first_line_is_read|255|zop: ^C"
