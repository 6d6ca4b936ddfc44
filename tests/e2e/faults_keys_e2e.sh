#!/usr/bin/env bash
# Keys that arrive in bulk, broken, or while zop is busy, in a real 80x25
# terminal: random bytes and broken escape sequences leave the pager's screen
# as it was and the keys after them still work; a paste of 100,000 "c" turns
# exactly 100,000 pages; a paste of 100,000 keys of no meaning at the menu
# does not hang it; keys typed during the title's pauses and during a print
# job to a slow printer wait and are taken afterwards; an arrow key whose
# bytes arrive apart is still the arrow key, within ESCDELAY.
#
# Usage: faults_keys_e2e.sh <path to the built zop> <source directory>
set -u
source "$(dirname "$0")/faults_lib.sh"
e2e_begin faults-keys "$@"

status='File being viewed -- README.007'

# Pastes $2 copies of the text $1 into the pane in one go.
paste_text() {
  local copies=$2
  while ((copies-- > 0)); do printf '%s' "$1"; done >"$work/paste"
  zop_tmux load-buffer -b paste "$work/paste" || fail "tmux did not load the paste"
  zop_tmux paste-buffer -b paste -d -t zop || fail "tmux did not paste"
}

# Returns once zop has taken every key sent so far: P, sent after them, opens
# the print dialogue over the prompt row alone (the rows above it stay as the
# keys left them) only when its turn comes. $1 names the keys in a failure.
all_keys_taken() {
  send p
  wait_for_row 25 "$choice_prompt" || fail "$1: P sent after them did not open the print dialogue"
}

# Q closes the print dialogue that all_keys_taken opened.
close_print_dialogue() {
  send q
  wait_for_row 25 "$mid_prompt" || fail "Q did not close the print dialogue"
}

# Once the keys named $1 are all taken, rows 1 to 24 are still the first page
# as it showed before them ($first_page).
check_first_page() {
  all_keys_taken "$1"
  [[ $(screen | sed -n 1,24p) == "$first_page" ]] || fail "$1 changed the first page: $(screen)"
  close_print_dialogue
}

# --- rows -------------------------------------------------------------------

# Typed text without any key of the prompt (c, e, p), then raw bytes (high
# bytes, control characters, broken UTF-8), then broken escape sequences,
# each left unfinished long enough for the terminal's escape delay (50 ms
# here) to end it.
random_and_broken_keys() {
  numbered_lines 100 >"$issue/README.007"
  start_zop ESCDELAY=50
  pass_title
  wait_for_row 25 "$mid_prompt" || fail "no mid-file prompt"
  local first_page
  first_page=$(screen | sed -n 1,24p)
  [[ $(sed -n '1p;3p;23p' <<<"$first_page") == "$status"$'\nLine 1\nLine 21' ]] ||
    fail "the first page is not the editorial's first 21 lines: $first_page"

  local typeable='abdfghijklmnoqrstuvwxyzABDFGHIJKLMNOQRSTUVWXYZ0123456789 !@#$%^&*()-_=+[]{}:,.<>/?|`~'
  local text='' n
  RANDOM=7
  for ((n = 0; n < 2000; n++)); do text+=${typeable:RANDOM % ${#typeable}:1}; done
  send -l -- "$text"
  check_first_page "random typed text"

  # Any byte but the prompt's keys (C E P c e p), Ctrl+C, Ctrl+Z and Ctrl+\
  # (signals), Esc and the 8-bit SS3, DCS, CSI and OSC (which could start a
  # key's sequence with the bytes after them).
  local bytes=() byte
  for ((n = 0; n < 1000; n++)); do
    byte=$((RANDOM % 256))
    case $byte in 67 | 69 | 80 | 99 | 101 | 112 | 3 | 26 | 28 | 27 | 143 | 144 | 155 | 157) continue ;; esac
    bytes+=("$(printf '%02x' "$byte")")
  done
  send -H "${bytes[@]}" c0 af e2 82 f8 88 80 80 80 ff fe ed a0 80
  check_first_page "raw bytes"

  local broken=(
    $'\e[' $'\e[1;' $'\e[99999999999999999999~' $'\e[?1049h' $'\e[<0;1;1M'
    $'\e' $'\e\e\e' $'\eO' $'\e]0;xyz' $'\eP1' $'\e['"$(printf '9%.0s' {1..300})"
  )
  local sequence
  for sequence in "${broken[@]}"; do
    send -l "$sequence"
    sleep 0.1
  done
  send -H 1b 5b 31 3b 35
  sleep 0.1
  check_first_page "broken escape sequences"

  send c
  wait_for_row 3 'Line 22' || fail "c after the garbage did not turn the page"
  leave_program
}

# 100,000 "c" pasted at a file of 100,000 pages and more: each turns one page.
paste_of_100000_page_turns() {
  awk 'BEGIN { for (n = 1; n <= 2100030; n++) printf "Line %d\r\n", n }' >"$issue/README.007"
  start_zop
  pass_title
  wait_for_row 25 "$mid_prompt" || fail "no mid-file prompt"
  local started
  started=$(now_ms)
  paste_text c 100000
  wait_for_row 3 'Line 2100001' 120 || fail "the paste did not turn 100,000 pages"
  echo "  100,000 pages turned in $(($(now_ms) - started)) ms"
  wait_for_row 23 'Line 2100021' || fail "page 100,001 is not whole"
  wait_for_row 25 "$mid_prompt" || fail "no mid-file prompt after the paste"
  all_keys_taken "the paste"
  [[ $(screen_row 3) == 'Line 2100001' ]] || fail "more pages turned than keys were pasted"
  close_print_dialogue
  leave_program
}

# 100,000 keys that name no file, pasted at the menu: the menu takes them and
# still ends on *.
paste_of_100000_keys_at_the_menu() {
  printf 'Short editorial\r\n' >"$issue/README.007"
  start_zop
  pass_title
  wait_for_row 25 "$end_prompt" || fail "no end prompt"
  leave_to_menu
  local started
  started=$(now_ms)
  paste_text 'zq0 9x/~' 12500
  end_at_the_menu "after the paste"
  echo "  the run ended $(($(now_ms) - started)) ms after the paste"
}

# Presses * until the run ends: the menu discards keys typed ahead after a
# key of no meaning, so it may take several. $1 says after what.
end_at_the_menu() {
  local attempt
  for attempt in $(seq 1 60); do
    send '*'
    wait_until '[[ -e $work/exit ]]' 1 && break
  done
  [[ -e $work/exit ]] || fail "* did not end the run $1"
}

# Bytes zop has read so far (rchar): while it waits for keys, those of its
# standard input alone.
bytes_read() { awk '/^rchar:/ { print $2 }' "/proc/$zop_pid/io"; }

# Down (ESC [ B) split by a slow link at the menu, under ESCDELAY=$1: ESC [
# first, B only once zop has read them (it then waits for the rest, or
# not), so that no row depends on how quick the machine is.
arrow_split_at_the_menu() {
  printf 'Short editorial\r\n' >"$issue/README.007"
  printf 'Second file\r\n' >"$issue/FILE2.007"
  start_zop "ESCDELAY=$1"
  pass_title
  wait_for_row 25 "$end_prompt" || fail "no end prompt"
  leave_to_menu
  local before
  before=$(bytes_read)
  send -H 1b 5b
  wait_until '(($(bytes_read) >= before + 2))' || fail "zop did not read ESC ["
  send B
}

# A delay far longer than any pause of a busy machine: zop waits for the
# rest, takes Down, which selects nothing at the menu, and * then ends the
# run. Taken as a letter, B would open FILE2.007 and no * would end it.
arrow_split_waits_for_its_rest() {
  arrow_split_at_the_menu 60000
  end_at_the_menu "after the split Down"
}

# How far the title has come: 1 to 5 (Zantrel, Oskin, Pelvane, the
# credits, the prompt), each stage at least a second after the one before.
title_stage() {
  if [[ $(screen_row 25) == *"Press ANY KEY to continue..."* ]]; then echo 5
  elif [[ -n $(screen_row 11) ]]; then echo 4
  elif [[ $(screen_row 8) == *Pelvane* ]]; then echo 3
  elif [[ $(screen_row 8) == *Oskin* ]]; then echo 2
  else echo 1
  fi
}

# Down split during the title, its rest sent more than a second after zop
# read ESC [, by the title's own clock: three stages on from the one in
# sight then (one more than needed, for a pane that lags behind zop). zop
# waits for the rest, the title ends on the Down, and the pager takes its
# scan code as P: the print dialogue. Taken as a letter, B would do nothing.
arrow_split_over_a_second() {
  numbered_lines 100 >"$issue/README.007"
  start_zop ESCDELAY=60000
  wait_until '[[ $(screen_row 8) == *Zantrel ]]' || fail "the title's first word did not show"
  local before stage
  before=$(bytes_read)
  send -H 1b 5b
  wait_until '(($(bytes_read) >= before + 2))' || fail "zop did not read ESC ["
  stage=$(($(title_stage) + 3))
  ((stage <= 5)) || skip_row "the title had passed its words before zop read ESC [ (a busy machine)"
  wait_until '(($(title_stage) >= stage))' || fail "the title did not reach stage $stage"
  send B
  wait_for_row 25 "$choice_prompt" || fail "the split Down did not open the print dialogue"
  send q
  wait_for_row 25 "$mid_prompt" || fail "Q did not quit the print dialogue"
  leave_program
}

# No delay: ESC [ is given up at once, and B is the letter, which opens
# FILE2.007.
arrow_split_without_escape_delay() {
  arrow_split_at_the_menu 0
  wait_for_row 1 "File being viewed -- FILE2.007" || fail "B did not open FILE2.007"
  wait_for_row 25 "$end_prompt" || fail "FILE2.007 did not reach its end prompt"
  leave_to_menu
  end_at_the_menu "after FILE2.007"
}

# A "c" typed during the first pause of the title and one during its last:
# the title still takes its five seconds, and the editorial takes both keys.
keys_during_the_title_pauses() {
  numbered_lines 50 >"$issue/README.007"
  local started
  started=$(now_ms)
  start_zop
  wait_until '[[ $(screen_row 8) == *Zantrel ]]' || fail "the title's first word did not show"
  send c
  wait_until '[[ -n $(screen_row 16) ]]' || fail "the credits did not show"
  send c
  wait_for_row 25 "$end_prompt" 30 || fail "the two keys did not turn the editorial's pages"
  wait_for_row 3 'Line 43' || fail "the editorial is not at its third page"
  local elapsed=$(($(now_ms) - started))
  ((elapsed >= 5000)) || fail "the title ended after $elapsed ms: its pauses were cut short"
  echo "  the editorial's third page showed $elapsed ms after the start"
  leave_program
}

# A "c" typed while a whole-file job goes to a printer that reads slowly:
# the job is sent whole, then the c turns the page.
keys_during_a_print_job() {
  wide_lines 2000 >"$issue/README.007"
  { cat "$issue/README.007"; printf '\f\r\n'; } >"$work/job"
  local job_size
  job_size=$(stat -c %s "$work/job")
  start_slow_reader "$work/fifo" "$work/sink" 2048 20 0
  use_printer "$work/fifo"
  start_zop
  pass_title
  wait_for_row 3 "Line 1" || fail "no first page"
  send p
  wait_for_row 25 "$choice_prompt" || fail "no print dialogue"
  send f
  wait_for_row 25 "$sending_text" || fail "the job did not start"
  send c
  (($(stat -c %s "$work/sink") < job_size)) || fail "the job ended before the key was typed"
  wait_for_row 25 "$mid_prompt" 30 || fail "the prompt did not come back after the job"
  wait_for_row 3 "Line 22" || fail "the c typed during the job was not taken"
  wait_for_bytes "$work/sink" "$job_size"
  cmp -s "$work/job" "$work/sink" || fail "the printer did not receive the whole file exactly"
  leave_program
}

run_table \
  "random_and_broken_keys|0|" \
  "paste_of_100000_page_turns|0|" \
  "paste_of_100000_keys_at_the_menu|0|" \
  "keys_during_the_title_pauses|0|" \
  "keys_during_a_print_job|0|" \
  "arrow_split_waits_for_its_rest|0|" \
  "arrow_split_over_a_second|0|" \
  "arrow_split_without_escape_delay|0|"
