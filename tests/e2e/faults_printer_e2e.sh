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
# the job $2 ("s" the page, "f" the whole file) at its first page; $3 are
# options for env(1) that zop is started through. The job's
# bytes, as a printer that works would get them, are in $work/job.
print_to() {
  wide_lines 2000 >"$issue/README.007"
  if [[ $2 == s ]]; then
    { head -n 21 "$issue/README.007"; printf '\r\n\r\n\f\r\n'; } >"$work/job"
  else
    { cat "$issue/README.007"; printf '\f\r\n'; } >"$work/job"
  fi
  use_printer "$1" "${3:-}"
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

# Reported at the title's first letter: on a terminal without an alternate
# screen (linux), whose last screen stays, the report stands in the place of
# the title's "Z" and nothing else of the title was written. (The report is
# then not repeated on standard error; terminal_ends_e2e.sh has this end on
# both kinds of terminal.)
printer_path_cannot_be_opened() {
  use_printer /nonexistent/dir/file
  start_zop TERM=linux
  wait_for_exit >/dev/null
  [[ $(screen_row 8) == "$(at_column 25 'Runtime error 2: No such file or directory.')" ]] ||
    fail "no report in the place of the title's first letter"
  [[ $(screen | sed 8d | tr -d '\n') == "" ]] || fail "more of the title was written than its first letter"
}

# A file printer on a file system of 64 KiB: the job stops where the disk is
# full, and the file holds the job's first 64 KiB, every byte there was room
# for (the line being written when the room ran out is cut short, as on paper).
printer_disk_fills() {
  mkdir "$work/disk"
  ((EUID == 0)) || skip_row "mounting a small tmpfs needs root; this run is $(id -un)'s"
  mount -t tmpfs -o size=64k tmpfs "$work/disk" 2>/dev/null ||
    skip_row "a small tmpfs cannot be mounted here (a container without CAP_SYS_ADMIN?)"
  at_row_end 'umount "$work/disk"; rmdir "$work/disk"'
  print_to "$work/disk/printer" f
  wait_for_exit >/dev/null
  local size
  size=$(stat -c %s "$work/disk/printer")
  ((size == 65536)) || fail "the disk holds $size bytes, not 64 KiB"
  cmp -s -n "$size" "$work/disk/printer" "$work/job" || fail "the disk holds no start of the job"
  echo "  the disk holds $((size / 81)) whole lines and $((size % 81)) bytes of the next"
}

# --- print commands ---------------------------------------------------------

# A print command that copies its input into $work/sink, $1 bytes every $2 ms,
# and makes $work/sink.eof when its input ends; its process group's id is
# written to $work/group.
slow_command() {
  cat >"$work/slow_copy.py" <<'COPY'
import os, sys, time
sink, chunk, pause_ms = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
with open(sink, "wb", buffering=0) as out:
    while True:
        data = os.read(0, chunk)
        if not data:
            break
        out.write(data)
        time.sleep(pause_ms / 1000)
open(sink + ".eof", "w").close()
COPY
  printf '|echo $$ >%q; exec python3 %q %q %d %d' "$work/group" "$work/slow_copy.py" \
    "$work/sink" "$1" "$2"
}

# The command's whole process group is gone, and it never saw the end of its
# input: the job it got is no whole job.
check_command_cut() {
  local group
  group=$(cat "$work/group")
  wait_until '! ps -eo pid=,pgid=,stat= | awk -v g="$group" '\''($1 == g || $2 == g) && $3 !~ /^Z/'\'' | grep -q .' ||
    fail "the command ($group) or its process group lives on"
  [[ ! -e $work/sink.eof ]] || fail "the command saw a normal end of its input"
  whole_line_prefix "$work/sink" "$work/job" || cmp -s -n "$(stat -c %s "$work/sink")" "$work/sink" "$work/job" ||
    fail "the command got no start of the job"
  echo "  the command got $(stat -c %s "$work/sink") of $(stat -c %s "$work/job") bytes"
}

# Sends the key $1 and waits for the run to end; the time it took is
# printed. That the job was cut, not waited for, check_command_cut shows.
ended_by_key() {
  local started
  started=$(now_ms)
  send "$1"
  wait_for_exit >/dev/null
  echo "  ended $(($(now_ms) - started)) ms after $1"
}

# Ctrl+Z: zop stops with the shell's modes back, the command goes on (it is
# not in the reader's job); then zop is continued in the foreground.
suspend_and_resume() {
  send C-z
  wait_until '[[ -e $work/stopped ]]' || fail "Ctrl+Z did not stop zop"
  [[ $(ps -o stat= -p "$zop_pid") == T* ]] || fail "zop is not stopped after Ctrl+Z"
  cmp -s "$work/stty-before" "$work/stty-stopped" || fail "the modes are not the shell's while zop is stopped"
  local group
  group=$(cat "$work/group" 2>/dev/null)
  if [[ -n $group ]]; then
    [[ $(ps -o stat= -p "$group") != T* ]] || fail "the command was stopped with zop"
  fi
  touch "$work/resume"
  wait_until '[[ ! -e $work/stopped ]]' || fail "the pane did not continue zop"
}

# After a job that ends well: the prompt is back, the printer has the whole
# job, and E and * end the run.
job_completes() {
  wait_for_row 25 "$mid_prompt" 30 || fail "the prompt did not come back after the job"
  cmp -s "$1" "$work/job" || fail "the printer did not get the whole job"
  leave_program
}

command_reads_nothing() { print_to '|true' s; }
command_closes_its_input() { print_to '|exec 0<&-; sleep 5' s; }

# Reported at the title's first letter, as a path that cannot be opened.
empty_command() {
  use_printer '|'
  start_zop
  wait_for_exit >/dev/null
}

break_mid_command_job() {
  print_to "$(slow_command 2048 20)" f
  wait_for_bytes "$work/sink" 10000
  ended_by_key C-c
  check_command_cut
}

# The whole job is in the pipe; the command takes its time to finish.
break_while_command_finishes() {
  print_to "|echo \$\$ >'$work/group'; cat >'$work/sink'; sleep 30; touch '$work/sink.eof'" s
  wait_for_bytes "$work/sink" "$(stat -c %s "$work/job")"
  ended_by_key C-c
  check_command_cut
}

sigterm_mid_command_job() {
  print_to "$(slow_command 2048 20)" f
  wait_for_bytes "$work/sink" 10000
  kill -TERM "$zop_pid"
  wait_for_exit >/dev/null
  check_command_cut
}

# The ending signal $1 in the middle of a job to a command that ignores
# SIGTERM: its group is still ended before the job's pipe closes.
ending_signal_mid_deaf_command_job() {
  local command
  command=$(slow_command 2048 20)
  print_to "|trap '' TERM; ${command#|}" f
  wait_for_bytes "$work/sink" 10000
  kill "-$1" "$zop_pid"
  wait_for_exit >/dev/null
  check_command_cut
}
sigterm_mid_deaf_command_job() { ending_signal_mid_deaf_command_job TERM; }
sighup_mid_deaf_command_job() { ending_signal_mid_deaf_command_job HUP; }

# The command takes 10,000 bytes, closes its input and carries on: the next
# write fails, and the fatal error ends the command too.
fatal_error_mid_command_job() {
  print_to "|echo \$\$ >'$work/group'; exec python3 -c 'import os, sys, time
open(sys.argv[1], \"wb\").write(os.read(0, 10000))
os.close(0)
time.sleep(30)
open(sys.argv[1] + \".eof\", \"w\")' '$work/sink'" f
  wait_for_exit >/dev/null
  check_command_cut
}

ctrl_z_mid_command_job() {
  print_to "$(slow_command 2048 20)" f
  wait_for_bytes "$work/sink" 10000
  suspend_and_resume
  job_completes "$work/sink"
  wait_until '[[ -e $work/sink.eof ]]' || fail "the command did not see its input end"
}

ctrl_z_while_command_finishes() {
  print_to "|echo \$\$ >'$work/group'; cat >'$work/sink'; sleep 2" s
  wait_for_bytes "$work/sink" "$(stat -c %s "$work/job")"
  suspend_and_resume
  job_completes "$work/sink"
}

# A FIFO printer that stalls: its reader takes the job's first $1 bytes into
# $work/sink, then nothing until $work/release exists, then the rest. Its
# pipe buffer is 4 KB, so that zop's write waits in the meantime.
start_stalling_reader() {
  rm -f "$work/fifo" "$work/release"
  mkfifo "$work/fifo" || fail "cannot make a FIFO"
  python3 - "$work/fifo" "$work/sink" "$1" "$work/release" <<'READER' &
import fcntl, os, sys, time
fifo, sink, first, release = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
fd = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
fcntl.fcntl(fd, 1031, 4096)  # F_SETPIPE_SZ
fcntl.fcntl(fd, fcntl.F_SETFL, 0)
got = 0
with open(sink, "wb", buffering=0) as out:
    while True:
        if got >= first and not os.path.exists(release):
            time.sleep(0.02)
            continue
        data = os.read(fd, 4096 if got >= first else min(4096, first - got))
        if not data:
            if got:
                break  # the writer is gone
            time.sleep(0.01)  # no writer yet
            continue
        out.write(data)
        got += len(data)
READER
  reader_pid=$!
  at_row_end stop_slow_reader
  wait_until '[[ -e $work/sink ]]' || fail "the FIFO's reader did not start"
}

# Ctrl+Z while a write waits for the stalled printer: zop stops at once.
ctrl_z_during_stalled_write() {
  start_stalling_reader 10000
  print_to "$work/fifo" f
  wait_for_bytes "$work/sink" 10000
  suspend_and_resume
  (($(stat -c %s "$work/sink") == 10000)) || fail "the printer was not stalled"
  touch "$work/release"
  wait_for_bytes "$work/sink" "$(stat -c %s "$work/job")" 30
  job_completes "$work/sink"
}

# Ctrl+Z, then continued in the background (as bg does): zop must not take
# the terminal from the shell; SIGTTOU stops it again until fg. The pane's
# non-interactive job control leaves SIGTTOU and SIGTTIN ignored, where an
# interactive shell gives its jobs the default: zop gets the default here.
background_after_ctrl_z_mid_job() {
  start_stalling_reader 10000
  print_to "$work/fifo" f --default-signal=SIGTTOU,SIGTTIN
  wait_for_bytes "$work/sink" 10000
  send C-z
  wait_until '[[ -e $work/stopped ]]' || fail "Ctrl+Z did not stop zop"
  kill -CONT "$zop_pid"
  wait_until '[[ $(ps -o stat= -p "$zop_pid") == T* ]]' || fail "zop runs on in the background"
  [[ $(pane '#{alternate_on}') == 0 ]] || fail "zop took the screen from the background"
  touch "$work/resume" "$work/release"
  wait_until '[[ ! -e $work/stopped ]]' || fail "the pane did not continue zop"
  wait_for_bytes "$work/sink" "$(stat -c %s "$work/job")" 30
  job_completes "$work/sink"
}

# --- terminal devices ---------------------------------------------------------

# A serial printer: the slave of a pseudo-terminal, its master copied into
# $work/sink. Every byte arrives unchanged, CR LF as CR LF.
serial_printer() {
  python3 - "$work/slave" "$work/sink" <<'PTY' &
import os, pty, sys
master, slave = pty.openpty()
open(sys.argv[2], "wb").close()
with open(sys.argv[1] + ".tmp", "w") as name:
    name.write(os.ttyname(slave))
os.rename(sys.argv[1] + ".tmp", sys.argv[1])
with open(sys.argv[2], "ab", buffering=0) as out:
    while True:
        out.write(os.read(master, 4096))
PTY
  local pty_pid=$!
  at_row_end "kill $pty_pid 2>/dev/null"
  wait_until '[[ -s $work/slave ]]' || fail "no pseudo-terminal"
  print_to "$(cat "$work/slave")" s
  wait_for_bytes "$work/sink" "$(stat -c %s "$work/job")"
  job_completes "$work/sink"
  stty -F "$(cat "$work/slave")" -a | grep -q -- '-opost' || fail "the serial line is not set to raw output"
}

# The reader's own terminal is no printer: not ready, and nothing reaches the screen.
own_terminal_is_not_ready() {
  wide_lines 30 >"$issue/README.007"
  through "ZOP_PRINTER=$1 exec \"\$ZOP\""
  start_zop
  pass_title
  wait_for_row 25 "$mid_prompt" || fail "no mid-file prompt"
  send p
  wait_for_row 25 "$(at_column 32 'Device Not Ready...')" || fail "the terminal was taken as a printer"
  wait_for_row 25 "$mid_prompt" || fail "the prompt did not come back"
  [[ $(screen_row 3) == "Line 1" && $(screen_row 23) == "Line 21" ]] || fail "the page was disturbed"
  leave_program
}
printer_is_dev_tty() { own_terminal_is_not_ready /dev/tty; }
printer_is_the_readers_terminal() { own_terminal_is_not_ready '$(tty)'; }

# --- files and limits ---------------------------------------------------------

# The file-size limit (ulimit -f, in KiB blocks) of 16 KiB: the write fails,
# the file holds the job's first 16 KiB.
printer_file_size_limit() {
  wide_lines 2000 >"$issue/README.007"
  { cat "$issue/README.007"; printf '\f\r\n'; } >"$work/job"
  through 'ulimit -f 16; ZOP_PRINTER="$WORK/sink" exec "$ZOP"'
  start_whole_file_print
  wait_for_exit >/dev/null
  local size
  size=$(stat -c %s "$work/sink")
  ((size == 16384)) || fail "the file holds $size bytes, not 16 KiB"
  cmp -s -n "$size" "$work/sink" "$work/job" || fail "the file holds no start of the job"
}

# ZOP_PRINTER names the article being printed: the job prints the file as it
# stood (2000 lines, more than the reader's buffer) and ends.
printer_is_the_article() {
  wide_lines 2000 >"$issue/README.007"
  { cat "$issue/README.007"; cat "$issue/README.007"; printf '\f\r\n'; } >"$work/job"
  use_printer README.007
  start_whole_file_print
  job_completes "$issue/README.007"
}

# The README's recipe for a printer of today, exactly as given there: each
# job through iconv to the spooler. A stand-in lp first on PATH keeps what it
# gets: the page as UTF-8, its box-drawing characters intact.
printer_recipe_iconv_to_lp() {
  mkdir -p "$work/bin"
  printf '#!/bin/sh\ncat >>%q\n' "$work/spooled" >"$work/bin/lp"
  chmod +x "$work/bin/lp"
  printf '\xc9\xcd\xcd\xbb\r\n\xba Box \xba\r\n\xc8\xcd\xcd\xbc\r\n' >"$issue/README.007"
  use_printer '|iconv -f CP437 -t UTF-8 | lp' "PATH=$work/bin:$PATH"
  start_zop
  pass_title
  wait_for_row 25 "$end_prompt" || fail "no end prompt"
  send p
  wait_for_row 25 "$choice_prompt" || fail "no print dialogue"
  send s
  wait_for_row 25 "$end_prompt" 30 || fail "the prompt did not come back after the job"
  { printf '╔══╗\r\n║ Box ║\r\n╚══╝\r\n'; printf '\r\n%.0s' {1..20}; printf '\f\r\n'; } >"$work/expected"
  cmp -s "$work/spooled" "$work/expected" || fail "lp got $(od -c "$work/spooled" | head -5)"
  leave_program
}

# A printer file that may not be written (immutable) gives error 1, EPERM,
# an exit code of its own, not the one for a terminal that cannot be used.
printer_file_not_permitted() {
  touch "$work/locked"
  ((EUID == 0)) || skip_row "making a file immutable (chattr +i) needs root; this run is $(id -un)'s"
  chattr +i "$work/locked" 2>/dev/null ||
    skip_row "chattr +i does not work here (a file system without it, or no CAP_LINUX_IMMUTABLE)"
  at_row_end 'chattr -i "$work/locked"'
  use_printer "$work/locked"
  start_zop
  wait_for_exit >/dev/null
}

run_table \
  "printer_is_dev_full|159|zop: Runtime error 159: printer out of paper." \
  "fifo_reader_leaves_mid_job|160|zop: Runtime error 160: device write fault." \
  "printer_command_fails|160|zop: Runtime error 160: device write fault." \
  "printer_path_cannot_be_opened|2|" \
  "printer_disk_fills|159|zop: Runtime error 159: printer out of paper." \
  "command_reads_nothing|160|zop: Runtime error 160: device write fault." \
  "command_closes_its_input|160|zop: Runtime error 160: device write fault." \
  "empty_command|2|zop: Runtime error 2: No such file or directory." \
  "break_mid_command_job|255|zop: ^C" \
  "break_while_command_finishes|255|zop: ^C" \
  "sigterm_mid_command_job|143|" \
  "sigterm_mid_deaf_command_job|143|" \
  "sighup_mid_deaf_command_job|129|" \
  "fatal_error_mid_command_job|160|zop: Runtime error 160: device write fault." \
  "ctrl_z_mid_command_job|0|" \
  "ctrl_z_while_command_finishes|0|" \
  "ctrl_z_during_stalled_write|0|" \
  "background_after_ctrl_z_mid_job|0|" \
  "serial_printer|0|" \
  "printer_is_dev_tty|0|" \
  "printer_is_the_readers_terminal|0|" \
  "printer_file_size_limit|159|zop: Runtime error 159: printer out of paper." \
  "printer_is_the_article|0|" \
  "printer_file_not_permitted|1|zop: Runtime error 1: Operation not permitted." \
  "printer_recipe_iconv_to_lp|0|"
