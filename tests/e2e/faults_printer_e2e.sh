#!/usr/bin/env bash
# Printers that fail, in a real 80x25 terminal: each ends the run with the
# fatal error report on standard error and its number as the exit code, the
# terminal given back, and every byte sent before the fault in the sink.
#
# Usage: faults_printer_e2e.sh <path to the built zop> <source directory>
set -u
source "$(dirname "$0")/faults_lib.sh"
e2e_begin faults-printer "$@"

# Starts zop on a 2000-line editorial with the given printer and asks for
# the job $2 ("s" the page, "f" the whole file) at its first page. The job's
# bytes, as a printer that works would get them, are in $work/job.
print_to() {
  wide_lines 2000 >"$issue/README.007"
  if [[ $2 == s ]]; then
    { head -n 21 "$issue/README.007"; printf '\r\n\r\n\f\r\n'; } >"$work/job"
  else
    { cat "$issue/README.007"; printf '\f\r\n'; } >"$work/job"
  fi
  use_printer "$1"
  start_zop
  pass_title
  wait_for_row 25 "$mid_prompt" || fail "no mid-file prompt"
  send p
  wait_for_row 25 "$choice_prompt" || fail "no print dialogue"
  send "$2"
}

# --- rows -------------------------------------------------------------------

printer_is_dev_full() { print_to /dev/full s; }

# The reader leaves in the middle of a line, after 10,000 bytes of the job.
fifo_reader_leaves_mid_job() {
  start_slow_reader "$work/fifo" "$work/sink" 2048 20 10000
  print_to "$work/fifo" f
  wait_for_exit >/dev/null
  (($(stat -c %s "$work/sink") == 10000)) || fail "the reader got $(stat -c %s "$work/sink") bytes"
  cmp -s -n 10000 "$work/sink" "$work/job" || fail "what the reader got is not the start of the job"
}

printer_command_fails() { print_to '|exit 3' s; }

# Reported at the title's first letter: the run ends long before the title's
# pauses are over, without its prompt ever showing.
printer_path_cannot_be_opened() {
  use_printer /nonexistent/dir/file
  local started
  started=$(now_ms)
  start_zop
  wait_for_exit >/dev/null
  local elapsed=$(($(now_ms) - started))
  ((elapsed < 3000)) || fail "the run ended only after $elapsed ms: not at the title's first letter"
}

# A file printer on a file system of 64 KiB: the job stops where the disk is
# full, and the file holds the job's first 64 KiB, every byte there was room
# for (the line being written when the room ran out is cut short, as on paper).
printer_disk_fills() {
  mkdir "$work/disk"
  mount -t tmpfs -o size=64k tmpfs "$work/disk" 2>/dev/null ||
    skip_row "a small tmpfs cannot be mounted here"
  at_row_end 'umount "$work/disk"; rmdir "$work/disk"'
  print_to "$work/disk/printer" f
  wait_for_exit >/dev/null
  local size
  size=$(stat -c %s "$work/disk/printer")
  ((size == 65536)) || fail "the disk holds $size bytes, not 64 KiB"
  cmp -s -n "$size" "$work/disk/printer" "$work/job" || fail "the disk holds no start of the job"
  echo "  the disk holds $((size / 81)) whole lines and $((size % 81)) bytes of the next"
}

run_table \
  "printer_is_dev_full|159|zop: Runtime error 159: printer out of paper." \
  "fifo_reader_leaves_mid_job|160|zop: Runtime error 160: device write fault." \
  "printer_command_fails|160|zop: Runtime error 160: device write fault." \
  "printer_path_cannot_be_opened|2|zop: Runtime error 2: No such file or directory." \
  "printer_disk_fills|159|zop: Runtime error 159: printer out of paper."
