# Helpers for the tables of rows (the faults_*_e2e.sh scripts and the others
# that end in run_table), on top of lib.sh.
#
# A table is a list of rows "function|exit code|standard error". run_table
# runs each row's function in a subshell of its own (so that a failing row
# ends only itself and no setting leaks into the next row); the function sets
# up the issue, starts zop, drives it and checks the screen and the printer.
# Then the runner checks what every row has: the exit code, zop's standard
# error exactly, and the terminal as the shell had it. Each row's time is
# printed; the script fails if any row failed, and ends with 77 (skipped) if
# a row could not run here and none failed. FAULT_ROWS, a glob pattern,
# picks the rows to run (all when unset); tests/CMakeLists.txt makes each row
# a test of its own this way, listed with "SCRIPT --list". A row named
# "function@variant" runs the function with $row_variant set to the variant,
# for a table that runs its rows on several terminals, say.

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

now_ms() { date +%s%3N; }

# The next start_zop runs zop through a wrapper: the bash text $1, in which
# "$ZOP" is the built program and "$WORK" the temporary directory, e.g.
#   through 'ZOP_PRINTER=/dev/full exec "$ZOP"'
# start_zop names $work/printer as the printer; a wrapper can name another.
# The wrapper execs zop, so the pid that start_zop records stays zop's.
through() {
  {
    echo '#!/usr/bin/env bash'
    printf 'ZOP=%q WORK=%q\n' "$built_zop" "$work"
    echo "$1"
  } >"$work/wrapper"
  chmod +x "$work/wrapper"
  zop=$work/wrapper
}

# ZOP_PRINTER for the next start_zop; $2, options for env(1) to start zop with.
use_printer() { through "ZOP_PRINTER=$(printf %q "$1") exec env ${2:-} \"\$ZOP\""; }

# Fails unless the running zop's peak resident memory (VmHWM) is under 16 MB;
# $1 names the case in the message.
check_memory_small() {
  local peak
  peak=$(awk '/^VmHWM:/ { print $2 }' "/proc/$zop_pid/status")
  [[ -n $peak ]] || fail "cannot read zop's memory"
  ((peak < 16 * 1024)) || fail "$1: peak memory $peak kB, not under 16 MB"
  echo "  $1: peak memory $peak kB"
}

# The text at a column, for comparing whole rows.
at_column() { printf '%*s%s' $(($1 - 1)) '' "$2"; }
title_prompt=$(at_column 26 'Press ANY KEY to continue...')
mid_prompt=$(at_column 10 'Press "C" to continue, "E" to Exit file or "P" to Print file...')
end_prompt=$(at_column 18 'Press "E" to Exit file or "P" to Print file...')
choice_prompt=$(at_column 10 'Press "S" to Print Screen ,"F" to Print File or "Q" to Quit...')
sending_text=$(at_column 30 'Sending File to Printer...')
menu_text='Exit the ZOP User Interface'

# Starts zop on the issue as it stands and prints the whole editorial: P and
# then F at its first mid-file prompt.
start_whole_file_print() {
  start_zop
  pass_title
  wait_for_row 25 "$mid_prompt" || fail "no mid-file prompt"
  send p
  wait_for_row 25 "$choice_prompt" || fail "no print dialogue"
  send f
}

# Presses E until the menu shows: an E that was still queued when the pager
# reached the end of its file is discarded there, so it may take another.
leave_to_menu() {
  local attempt
  for attempt in 1 2 3 4 5; do
    send E
    wait_for_text "$menu_text" 3 && return 0
  done
  fail "E did not leave the pager"
}

# Waits until the printer sink holds $2 bytes ($1 the file).
wait_for_bytes() {
  local sink=$1 count=$2
  wait_until '[[ -e $sink ]] && (($(stat -c %s "$sink") >= count))' "${3:-20}" ||
    fail "the printer received $(stat -c %s "$sink" 2>/dev/null || echo no) bytes, not $count"
}

# True when $1 is a prefix of $2 (files), made of whole CR LF lines.
whole_line_prefix() {
  local got=$1 job=$2 size
  size=$(stat -c %s "$got")
  cmp -s -n "$size" "$got" "$job" || return 1
  ((size == 0)) || [[ $(tail -c 2 "$got" | od -An -tx1 | tr -d ' ') == 0d0a ]]
}

# A printer on a FIFO whose reader is slow: it copies at most $3 bytes every
# $4 ms from the FIFO $1 to the sink file $2, through a pipe buffer of 4 KB
# so that zop's writes wait for it, and leaves after $5 bytes (0: at the end).
# The reader is open before this returns, so zop finds it at start-up.
start_slow_reader() {
  local sink=$2
  rm -f "$1" "$2"
  mkfifo "$1" || fail "cannot make a FIFO"
  python3 - "$@" <<'READER' &
import fcntl, os, sys, time
fifo, sink, chunk, pause_ms, limit = sys.argv[1], sys.argv[2], *map(int, sys.argv[3:6])
fd = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
fcntl.fcntl(fd, 1031, 4096)  # F_SETPIPE_SZ
fcntl.fcntl(fd, fcntl.F_SETFL, 0)
got = 0
with open(sink, "wb", buffering=0) as out:
    while limit == 0 or got < limit:
        data = os.read(fd, chunk if limit == 0 else min(chunk, limit - got))
        if not data:
            if got:
                break  # the writer is gone
            time.sleep(0.01)  # no writer yet
            continue
        out.write(data)
        got += len(data)
        time.sleep(pause_ms / 1000)
READER
  reader_pid=$!
  at_row_end stop_slow_reader
  wait_until '[[ -e $sink ]]' || fail "the FIFO's reader did not start"
}

stop_slow_reader() { kill "$reader_pid" 2>/dev/null; }

# Lines "Line n" filled to 79 characters, CR LF ended: $1 of them.
wide_lines() { awk -v n="$1" 'BEGIN { for (i = 1; i <= n; i++) printf "Line %-74d\r\n", i }'; }

# Commands run when the current row ends, however it ends.
row_end_commands=()
at_row_end() { row_end_commands+=("$1"); }
end_row() {
  local command
  for command in "${row_end_commands[@]}"; do eval "$command"; done
}

# Ends the current row as not run, for the reason $1.
skip_row() {
  echo "$1" >"$work/skipped"
  exit 0
}

# Exit code of a run in which rows were skipped and none failed; ctest shows
# it as skipped (SKIP_RETURN_CODE).
skipped_exit_code=77

run_table() {
  if ((e2e_listing)); then
    printf '%s\n' "${@%%|*}"
    return 0
  fi
  built_zop=$zop
  local row name code message started outcome passed=0 skipped=0 failed=0
  for row in "$@"; do
    IFS='|' read -r name code message <<<"$row"
    [[ $name == ${FAULT_ROWS:-*} ]] || continue
    started=$(now_ms)
    rm -rf "$issue" "$work/skipped" "$work"/sink* "$work/group" && mkdir "$issue"
    (
      # A row "function@variant" runs the function with $row_variant set.
      row_variant=
      [[ $name != *@* ]] || row_variant=${name#*@}
      trap 'end_row; zop_tmux kill-server 2>/dev/null' EXIT
      "${name%%@*}"
      exit_code=$(wait_for_exit 60)
      [[ $exit_code == "$code" ]] || fail "exit code $exit_code, expected $code"
      [[ $(cat "$work/stderr") == "$message" ]] ||
        fail "standard error holds '$(cat "$work/stderr")', expected '$message'"
      check_terminal_restored
    )
    outcome=$?
    if [[ -e $work/skipped ]]; then
      printf 'SKIP %-32s %s\n' "$name" "$(cat "$work/skipped")"
      ((++skipped))
    elif ((outcome == 0)); then
      printf 'PASS %-32s %6d ms  exit %s  "%s"\n' "$name" $(($(now_ms) - started)) "$code" "$message"
      ((++passed))
    else
      printf 'FAIL %-32s %6d ms\n' "$name" $(($(now_ms) - started))
      ((++failed))
    fi
  done
  echo "$passed passed, $skipped skipped, $failed failed"
  ((passed + skipped + failed > 0)) || { echo "FAIL: no row matches FAULT_ROWS='${FAULT_ROWS:-}'"; exit 1; }
  ((failed == 0)) || exit 1
  ((skipped == 0)) || exit $skipped_exit_code
  exit 0
}
