#!/usr/bin/env bash
# Installs ZOP into a temporary prefix and uses it as a newcomer would: the
# man page renders without a single warning and the installed program reads
# the installed sample issue in an 80x25 tmux window. (The Debian package has
# a test of its own, package_e2e.sh.)
#
# Usage: install_e2e.sh <path to the built zop> <source directory>
set -u

zop=$1
source_dir=$2
build_dir=$(cd "$(dirname "$zop")" && pwd)
work=$(mktemp -d)
prefix=$work/prefix
socket=zop-install-$$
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

issue_files=(README.007 FILE1.007 FILE2.007 FILE3.007 FILE4.007 FILE5.007 FILE6.007
             CONTACT.007 DISTRIB.007 BBSLIST.FRM)

# --- Install into the temporary prefix ---------------------------------------
cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  fail "cmake --install: $(cat "$work/install.log")"
[[ -x $prefix/bin/zop ]] || fail "bin/zop is not installed"
for path in share/man/man1/zop.1.gz share/doc/zop/copyright share/doc/zop/changelog.gz; do
  [[ -f $prefix/$path ]] || fail "$path is not installed"
done
for name in "${issue_files[@]}"; do
  cmp -s "$source_dir/issue/$name" "$prefix/share/zop/issue/$name" ||
    fail "share/zop/issue/$name is missing or differs from issue/$name"
done

# --- The installed man page: rendered, with every groff warning a failure ----
MANWIDTH=80 man --warnings=w -l "$prefix/share/man/man1/zop.1.gz" >"$work/man.txt" 2>"$work/man.err" ||
  fail "man -l failed: $(cat "$work/man.err")"
[[ -s $work/man.err ]] && fail "man -l warned: $(cat "$work/man.err")"
for heading in NAME SYNOPSIS DESCRIPTION OPTIONS PRINTING ENVIRONMENT FILES "EXIT STATUS"; do
  grep -q "^$heading\$" "$work/man.txt" || fail "the man page has no section $heading"
done

# --- The installed program on the installed issue, in tmux ---------------------
# In one command, as the README and the man page show it, from elsewhere.
cat >"$work/launch.sh" <<EOF
cd "$work" || exit 99
"$prefix/bin/zop" "$prefix/share/zop/issue"
echo \$? >"$work/exit-code"
EOF
tmux -u -L "$socket" -f /dev/null new-session -d -s zop -x 80 -y 25 "bash $work/launch.sh" ||
  fail "tmux did not start"

screen_row() {
  tmux -L "$socket" capture-pane -p -t zop 2>/dev/null | sed -n "${1}p"
}

# Polls until row $1 holds the text $2 (trailing blanks ignored) or $3 seconds pass.
wait_for_row() {
  local deadline=$((SECONDS + $3))
  while ((SECONDS < deadline)); do
    [[ $(screen_row "$1" | sed 's/ *$//') == *"$2"* ]] && return 0
    [[ -e $work/exit-code ]] && return 1
    sleep 0.1
  done
  return 1
}

wait_for_exit() {
  local deadline=$((SECONDS + $1))
  while ((SECONDS < deadline)); do
    [[ -s $work/exit-code ]] && return 0
    sleep 0.1
  done
  return 1
}

show_screen() {
  tmux -L "$socket" capture-pane -p -t zop 2>/dev/null
  [[ -e $work/exit-code ]] && echo "(zop ended with exit code $(cat "$work/exit-code"))"
}

# The first screen is the title (name on row 8, then the prompt on row 25), or,
# in a build without the title screen, the editorial in the pager.
status_line="File being viewed -- README.007"
deadline=$((SECONDS + 30))
until [[ $(screen_row 1) == "$status_line"* ]]; do
  if [[ $(screen_row 8) == *"Zantrel   Oskin   Pelvane..."* ]]; then
    wait_for_row 25 "Press ANY KEY to continue..." 30 ||
      fail "the title screen shows no prompt: $(show_screen)"
    tmux -L "$socket" send-keys -t zop Space
    break
  fi
  if ((SECONDS >= deadline)) || [[ -e $work/exit-code ]]; then
    fail "neither the title nor the editorial appeared: $(show_screen)"
  fi
  sleep 0.1
done

# The editorial comes from the installed issue: its first line on row 3.
wait_for_row 1 "$status_line" 30 || fail "the editorial is not shown: $(show_screen)"
first_line=$(head -n 1 "$prefix/share/zop/issue/README.007" | tr -d '\r' | iconv -f CP437 -t UTF-8 |
             sed 's/ *$//')
wait_for_row 3 "$first_line" 30 || fail "row 3 is not the first line of README.007: $(show_screen)"

# Leave the editorial; where the menu follows, leave the program from it.
tmux -L "$socket" send-keys -t zop E
if wait_for_row 23 "Exit the ZOP User Interface" 30; then
  tmux -L "$socket" send-keys -t zop '*'
fi
wait_for_exit 30 || fail "zop did not end: $(show_screen)"
exit_code=$(cat "$work/exit-code")
[[ $exit_code == 0 ]] || fail "zop ended with exit code $exit_code, expected 0"

echo "PASS: installed, man page clean, installed zop read the installed issue"
