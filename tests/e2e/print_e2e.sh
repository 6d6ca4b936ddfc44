#!/usr/bin/env bash
# Printing in a real 80x25 terminal, to each kind of printer ZOP_PRINTER can
# name: a file, a FIFO with a reader, and a command ("|cat >> file"). At the
# editorial's first page "p" then "s" prints the page, "p" then "f" the whole
# file; the printer must receive exactly the lines with CR LF and a form-feed
# line after each job, and the run must end normally after "e" and "*".
#
# Usage: print_e2e.sh <path to the built zop> <source directory>
set -u
source "$(dirname "$0")/faults_lib.sh"
e2e_begin print "$@"

# What the printer must receive: the first page's 21 lines and two empty ones,
# a form feed; then every line of the file (it ends with 1Ah), a form feed.
expected_jobs() {
  head -n 21 "$issue/README.007"
  printf '\r\n\r\n\f\r\n'
  tr -d '\032' <"$issue/README.007"
  printf '\f\r\n'
}

# The row's variant is the kind of printer.
both_jobs() {
  local kind=$row_variant
  cp "$source_dir"/issue/* "$issue/" || fail "cannot copy the sample issue"
  expected_jobs >"$work/expected"
  case $kind in
    file) use_printer "$work/out" ;;
    fifo)
      start_slow_reader "$work/fifo" "$work/out" 65536 0 0
      use_printer "$work/fifo"
      ;;
    command) use_printer "|cat >> '$work/out'" ;;
  esac
  start_zop
  pass_title
  wait_for_row 25 "$mid_prompt" || fail "$kind: no mid-file prompt"
  send p
  wait_for_row 25 "$choice_prompt" || fail "$kind: P did not open the print dialogue"
  send s
  wait_for_row 25 "$mid_prompt" || fail "$kind: no prompt after printing the page"
  send p
  wait_for_row 25 "$choice_prompt" || fail "$kind: P did not open the print dialogue again"
  send f
  wait_for_row 25 "$mid_prompt" || fail "$kind: no prompt after printing the file"
  leave_program
  wait_for_exit >/dev/null
  [[ $kind != fifo ]] || wait_until '! kill -0 "$reader_pid" 2>/dev/null' ||
    fail "the FIFO's reader did not see the end"
  cmp "$work/expected" "$work/out" || fail "$kind: the printer did not receive the two jobs exactly"
  echo "  $kind: both jobs received exactly ($(wc -c <"$work/out") bytes)"
}

run_table \
  "both_jobs@file|0|" \
  "both_jobs@fifo|0|" \
  "both_jobs@command|0|"
