#!/usr/bin/env bash
# Issue files that are huge, change while they are paged, or are no regular
# files at all, in a real 80x25 terminal. A huge file is paged with little
# memory, a huge line is skipped at once, lines appended while a file is
# paged show up, a file cut short ends the paging normally, and anything but
# a regular file in the place of the editorial gets the missing-file report.
#
# Usage: faults_files_e2e.sh <path to the built zop> <source directory>
set -u
source "$(dirname "$0")/faults_lib.sh"
e2e_begin faults-files "$@"

status='File being viewed -- README.007'
missing_report='zop: Invalid or Missing File README.007...'

# A huge file is made for its row alone, outside the issue directory, and
# linked in; with less than 5 GB free the row is skipped.
link_huge_file() {
  local free_kb
  free_kb=$(df -Pk "$work" | awk 'NR == 2 { print $4 }')
  ((free_kb >= 5 * 1024 * 1024)) || skip_row "less than 5 GB free for the huge files"
  case $1 in
    zeros) truncate -s 1G "$work/zeros" ;;
    lines) { numbered_lines 100; yes $'Line of text\r' | head -c 1G; } >"$work/lines" ;;
    long-line)
      { printf 'Before the long line\r\n'; head -c 200M /dev/zero | tr '\0' x
        printf '\r\nAfter the long line\r\n'; } >"$work/long-line" ;;
  esac
  ln "$work/$1" "$issue/README.007"
}

# Leaves the title page with a blank and prints how long the first page of
# the editorial took to come after it ($1 names the file).
leave_title_timed() {
  wait_for_row 25 "$title_prompt" 30 || fail "no title prompt"
  local started
  started=$(now_ms)
  send Space
  wait_until '[[ $(screen_row 1) == "$status" ]]' 60 || fail "the pager did not show"
  echo "  $1: the first page came $(($(now_ms) - started)) ms after the key"
}

# --- rows -------------------------------------------------------------------

# 1 GiB of NUL bytes and no line end: one line, shown as 80 blank cells,
# skipped to the end of the file.
gigabyte_of_nul_bytes() {
  link_huge_file zeros
  start_zop
  leave_title_timed "1 GiB of NUL bytes"
  wait_for_row 25 "$end_prompt" 60 || fail "no end prompt after the NUL line"
  wait_for_row 1 "$status" || fail "no status line"
  [[ -z $(screen | sed -n '2,24p' | tr -d '\n') ]] || fail "the body is not blank"
  check_memory_small "1 GiB of NUL bytes"
  leave_program
}

# 1 GiB of CR LF lines: a few pages, with little memory.
gigabyte_of_lines() {
  link_huge_file lines
  start_zop
  pass_title
  wait_for_row 25 "$mid_prompt" || fail "no mid-file prompt"
  local page
  for page in 2 3 4; do
    send c
    wait_for_row 3 "Line $((page * 21 - 20))" || fail "page $page did not show"
    wait_for_row 23 "Line $((page * 21))" || fail "page $page is not whole"
  done
  send c
  wait_for_row 3 'Line 85' || fail "page 5 did not show"
  wait_for_row 18 'Line 100' || fail "page 5 does not show Line 100 on row 18"
  wait_for_row 19 'Line of text' || fail "page 5 does not go on into the filler"
  check_memory_small "1 GiB of lines"
  leave_program
}

# A line of 200 MB: its first 80 characters fill row 4, the rest is skipped.
line_of_200_megabytes() {
  link_huge_file long-line
  start_zop
  leave_title_timed "200 MB line"
  wait_for_row 25 "$end_prompt" || fail "no end prompt after the long line"
  wait_for_row 3 'Before the long line' || fail "row 3"
  wait_for_row 4 "$(printf 'x%.0s' {1..80})" || fail "row 4 is not the line's first 80 characters"
  wait_for_row 5 '' || fail "row 5 is not the empty row after a full-width line"
  wait_for_row 6 'After the long line' || fail "the line after the long one is not on row 6"
  check_memory_small "200 MB line"
  leave_program
}

# Lines appended between page turns show up on the next pages.
file_that_grows() {
  numbered_lines 30 >"$issue/README.007"
  start_zop
  pass_title
  wait_for_row 25 "$mid_prompt" || fail "no mid-file prompt"
  numbered_lines 60 | tail -n 30 >>"$issue/README.007"
  send c
  wait_for_row 23 'Line 42' || fail "the appended lines did not show on page 2"
  wait_for_row 25 "$mid_prompt" || fail "no mid-file prompt on page 2"
  numbered_lines 70 | tail -n 10 >>"$issue/README.007"
  send c
  wait_for_row 23 'Line 63' || fail "page 3"
  send c
  wait_for_row 25 "$end_prompt" || fail "no end prompt on page 4"
  wait_for_row 3 'Line 64' || fail "page 4 does not start with Line 64"
  wait_for_row 9 'Line 70' || fail "page 4 does not end with Line 70"
  [[ -z $(screen_row 10) ]] || fail "a line after Line 70"
  leave_program
}

# A file cut short while it is paged (beyond what the pager has read ahead)
# ends the paging: the end prompt comes, E and * end the run normally.
file_that_shrinks() {
  # Lines of 79 characters, so that what the pager reads ahead is a few pages.
  wide_lines 5000 >"$issue/README.007"
  start_zop
  pass_title
  wait_for_row 25 "$mid_prompt" || fail "no mid-file prompt"
  send c
  wait_for_row 3 'Line 22' || fail "page 2"
  truncate -s 100 "$issue/README.007"
  local batches=0
  until [[ $(screen_row 25) == "$end_prompt" ]]; do
    ((++batches <= 100)) || fail "no end prompt after the file was cut short"
    send -l "$(printf 'c%.0s' {1..50})"
    wait_until '[[ $(screen_row 25) == "$end_prompt" ]]' 1
  done
  echo "  end prompt after at most $((batches * 50)) pages more"
  leave_program
}

# Anything but a regular file in the place of the editorial: the report
# "Invalid or Missing File README.007..." right after the title (exit 0).
missing_report_after_title() {
  start_zop
  pass_title
  wait_for_exit >/dev/null
  [[ -z $(screen | tr -d '\n') ]] || fail "the shell's screen is not blank after the run"
}
editorial_is_a_directory() { mkdir "$issue/README.007"; missing_report_after_title; }
editorial_is_a_fifo() { mkfifo "$issue/README.007"; missing_report_after_title; }
editorial_links_to_dev_zero() { ln -s /dev/zero "$issue/README.007"; missing_report_after_title; }

run_table \
  "file_that_grows|0|" \
  "file_that_shrinks|0|" \
  "editorial_is_a_directory|0|$missing_report" \
  "editorial_is_a_fifo|0|$missing_report" \
  "editorial_links_to_dev_zero|0|$missing_report" \
  "gigabyte_of_nul_bytes|0|" \
  "gigabyte_of_lines|0|" \
  "line_of_200_megabytes|0|"
