#!/usr/bin/env bash
# The menu in a real terminal: after the editorial the menu page shows its
# rows as they must look, B opens FILE2.007 in the pager, E comes back to the
# menu, and * ends the program with exit code 0 on a blank screen with the
# cursor shown. Runs on a copy of the sample issue in an 80x25 tmux window.
#
# Usage: menu_e2e.sh <path to the built zop> <source directory>
set -u
source "$(dirname "$0")/lib.sh"
e2e_begin menu "$@"

cp "$source_dir"/issue/* "$issue/" || fail "cannot copy the sample issue"
start_zop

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
    [[ $actual == "$expected" ]] || fail "menu row $number is \"$actual\", expected \"$expected\""
  done <<<"$expected_menu"
}

pass_title
wait_for_row 1 "File being viewed -- README.007" || fail "the editorial is not shown"

send E
wait_for_text "Exit the ZOP User Interface" || fail "no menu after the editorial"
check_menu

send B
wait_for_row 1 "File being viewed -- FILE2.007" || fail "B did not open FILE2.007"
first_line=$(head -n 1 "$issue/FILE2.007" | tr -d '\r' | iconv -f CP437 -t UTF-8 | sed 's/ *$//')
wait_for_row 3 "$first_line" || fail "row 3 is not the first line of FILE2.007"

send E
wait_for_text "Exit the ZOP User Interface" || fail "E did not bring the menu back"
check_menu

send '*'
exit_code=$(wait_for_exit)
[[ $exit_code == 0 ]] || fail "zop ended with exit code $exit_code, expected 0"
check_terminal_restored

echo "PASS: the menu page as drawn, B opens FILE2.007, E brings the menu back, * ends with exit code 0"
