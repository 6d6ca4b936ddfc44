#!/usr/bin/env bash
# The menu in a real terminal: after the editorial the menu page shows its
# rows as they must look, B opens FILE2.007 in the pager, E comes back to the
# menu, and * ends the program with exit code 0 on a blank screen with the
# cursor shown. Runs on a copy of the sample issue in an 80x25 tmux window.
#
# Usage: menu_e2e.sh <path to the built zop> <source directory>
set -u

zop=$(realpath "$1")
source_dir=$2
work=$(mktemp -d)
socket=zop-menu-$$
export LC_ALL=C.UTF-8

cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

mkdir "$work/issue" && cp "$source_dir"/issue/* "$work/issue/" || fail "cannot copy the sample issue"

# The pane stays open after zop ends, so that its last screen can be read.
cat >"$work/launch.sh" <<LAUNCH
cd "$work/issue" || exit 99
"$zop"
echo \$? >"$work/exit-code"
read -r
LAUNCH
tmux -u -L "$socket" -f /dev/null new-session -d -s zop -x 80 -y 25 "bash $work/launch.sh" ||
  fail "tmux did not start"

screen() { tmux -L "$socket" capture-pane -p -t zop 2>/dev/null; }
screen_row() { screen | sed -n "${1}p" | sed 's/ *$//'; }
send() { tmux -L "$socket" send-keys -t zop -l "$1"; }

show_screen() {
  screen
  [[ -e $work/exit-code ]] && echo "(zop ended with exit code $(cat "$work/exit-code"))"
}

# Polls until row $1, trailing blanks dropped, holds the text $2, for at most 30 seconds.
wait_for_row() {
  local deadline=$((SECONDS + 30))
  while ((SECONDS < deadline)); do
    [[ $(screen_row "$1") == *"$2"* ]] && return 0
    [[ -e $work/exit-code ]] && return 1
    sleep 0.1
  done
  return 1
}

wait_for_exit() {
  local deadline=$((SECONDS + 30))
  while ((SECONDS < deadline)); do
    [[ -s $work/exit-code ]] && return 0
    sleep 0.1
  done
  return 1
}

# The menu page as the terminal must show it, each row between bars after its
# number. The cells of the three large initials (rows 3-6, columns 8-12, 35-40
# and 61-66) are blank here and are not compared.
expected_menu=$(cat <<'PAGE'
01|                                                                                |
02| ╓────────────────────────────────────────────────────────────────────────────╖ |
03| ║                                                                            ║ |
04| ║                                                                            ║ |
05| ║                                                                            ║ |
06| ║            antrel                    skin                        elvane    ║ |
07| ╟────────────────────────────────────────────────────────────────────────────╢ |
08| ║ Volume 1                    September 1st 1993                     Issue 7 ║ |
09| ╠════════════════════════════════════════════════════════════════════════════╣ |
10| ║                                                                            ║ |
11| ║ A ■ IBM's Rebuttal Of Microsoft's OS/2 vs. Windows NT Document             ║ |
12| ║ B ■ What's New In PC-DOS v6.1                                              ║ |
13| ║ C ■ So You Want To Be A SysOp?                                             ║ |
14| ║ D ■ Toll Free Computer Support Numbers                                     ║ |
15| ║ E ■ How To Build Your Own "Phone In Use" Light                             ║ |
16| ║ F ■ A List Of IBM And Compatable Numerical Error Codes                     ║ |
17| ║                                                                            ║ |
18| ║                              New For Issue #7                              ║ |
19| ║                                                                            ║ |
20| ║                   % ■ See BBS Listing Application Form                     ║ |
21| ╠════════════════════════════════════════════════════════════════════════════╣ |
22| ║ ! ■ How To Contact ZOP              @ ■ ZOP Distribution Sites and Info    ║ |
23| ║ # ■ Editorial and Disclaimer        * ■ Exit the ZOP User Interface        ║ |
24| ╙────────────────────────────────────────────────────────────────────────────╜ |
25|                                                                                |
PAGE
)

blank_initials() {
  local row=$1
  row="${row:0:7}     ${row:12}"
  row="${row:0:34}      ${row:40}"
  row="${row:0:60}      ${row:66}"
  echo "$row"
}

check_menu() {
  local line number expected actual
  local -a shown
  mapfile -t shown < <(screen)
  while IFS= read -r line; do
    number=$((10#${line:0:2}))
    expected=${line:3:80}
    actual=${shown[number - 1]:-}
    while ((${#actual} < 80)); do actual+=" "; done
    if ((number >= 3 && number <= 6)); then
      actual=$(blank_initials "$actual")
    fi
    [[ $actual == "$expected" ]] ||
      fail "menu row $number is \"$actual\", expected \"$expected\": $(show_screen)"
  done <<<"$expected_menu"
}

status_of() { echo "File being viewed -- $1"; }

# The title page waits for a key; without it the editorial comes first.
deadline=$((SECONDS + 30))
until [[ $(screen_row 1) == "$(status_of README.007)" ]]; do
  if [[ $(screen_row 25) == *"Press ANY KEY to continue..."* ]]; then
    send " "
    break
  fi
  ((SECONDS < deadline)) && [[ ! -e $work/exit-code ]] ||
    fail "neither the title nor the editorial appeared: $(show_screen)"
  sleep 0.1
done
wait_for_row 1 "$(status_of README.007)" || fail "the editorial is not shown: $(show_screen)"

send E
wait_for_row 23 "Exit the ZOP User Interface" || fail "no menu after the editorial: $(show_screen)"
check_menu

send B
wait_for_row 1 "$(status_of FILE2.007)" || fail "B did not open FILE2.007: $(show_screen)"
first_line=$(head -n 1 "$work/issue/FILE2.007" | tr -d '\r' | iconv -f CP437 -t UTF-8 | sed 's/ *$//')
wait_for_row 3 "$first_line" || fail "row 3 is not the first line of FILE2.007: $(show_screen)"

send E
wait_for_row 23 "Exit the ZOP User Interface" || fail "E did not bring the menu back: $(show_screen)"
check_menu

send "*"
wait_for_exit || fail "zop did not end after *: $(show_screen)"
exit_code=$(cat "$work/exit-code")
[[ $exit_code == 0 ]] || fail "zop ended with exit code $exit_code, expected 0: $(show_screen)"
[[ -z $(screen | tr -d ' \n') ]] || fail "the screen is not blank at the end: $(show_screen)"
cursor=$(tmux -L "$socket" display-message -p -t zop '#{cursor_flag}')
[[ $cursor == 1 ]] || fail "the cursor is hidden at the end"

echo "PASS: the menu page as drawn, B opens FILE2.007, E brings the menu back, * ends with exit code 0"
