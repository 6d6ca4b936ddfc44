#!/usr/bin/env bash
# No byte of a file reaches the terminal raw: an editorial full of escape
# sequences (CSI, OSC set-title, DCS, the 8-bit C1 codes 9Bh and 9Dh) shows
# their code page 437 glyphs, and afterwards the pane's title and modes are
# what they were.
#
# Usage: terminal_injection_e2e.sh <path to the built zop> <source directory>
set -u
source "$(dirname "$0")/lib.sh"
e2e_begin injection "$@"

printf '%b' \
  '\e[2J\e[31mred\e[0m\r\n' \
  '\e]0;PWNED\e\\\r\n' \
  '\e]2;PWNED\a\r\n' \
  '\eP+q436f\e\\\r\n' \
  '\x9b31m\x9d0;PWNED\x9c\r\n' \
  '\ec\e[?1049l\e[?25h\r\n' >"$issue/README.007"

start_zop TERM=tmux-256color
title_before=$(pane '#{pane_title}')
pass_title
wait_for_row 1 'File being viewed -- README.007' || fail "no status line"

expected=(
  '←[2J←[31mred←[0m'
  '←]0;PWNED←\'
  '←]2;PWNED'
  '←P+q436f←\'
  '¢31m¥0;PWNED£'
  '←c←[?1049l←[?25h'
)
for index in "${!expected[@]}"; do
  row=$((index + 3))
  wait_for_row "$row" "${expected[$index]}" ||
    fail "row $row shows '$(screen_row "$row")', expected '${expected[$index]}'"
done
[[ $(pane '#{pane_title}') == "$title_before" ]] || fail "the pane's title changed to '$(pane '#{pane_title}')'"
[[ $(pane '#{alternate_on}') == 1 ]] || fail "the file's bytes left the alternate screen"
[[ $(pane '#{cursor_flag}') == 0 ]] || fail "the file's bytes showed the cursor"

wait_for_text 'Press "E" to Exit file' || fail "no end prompt"
leave_program
exit_code=$(wait_for_exit)
[[ $exit_code == 0 ]] || fail "exit code $exit_code, expected 0"
check_terminal_restored
[[ $(pane '#{pane_title}') == "$title_before" ]] || fail "the pane's title changed after the run"
echo "PASS: escape sequences in a file show as glyphs only"
