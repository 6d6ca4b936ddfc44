#!/usr/bin/env bash
# Installs ZOP into a temporary prefix and uses it as a newcomer would: the
# man page renders without a single warning and the installed program reads
# the installed sample issue in an 80x25 tmux window. (The Debian package has
# a test of its own, package_e2e.sh.)
#
# Usage: install_e2e.sh <path to the built zop> <source directory>
set -u
source "$(dirname "$0")/lib.sh"
e2e_begin install "$@"
build_dir=$(dirname "$zop")
prefix=$work/prefix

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
zop=$prefix/bin/zop
zop_args=("$prefix/share/zop/issue")
issue=$work
start_zop
pass_title

# The editorial comes from the installed issue: its first line on row 3.
status_line="File being viewed -- README.007"
wait_for_row 1 "$status_line" 30 || fail "the editorial is not shown"
first_line=$(head -n 1 "$prefix/share/zop/issue/README.007" | tr -d '\r' | iconv -f CP437 -t UTF-8 |
             sed 's/ *$//')
wait_for_row 3 "$first_line" 30 || fail "row 3 is not the first line of README.007"

leave_program
exit_code=$(wait_for_exit 30)
[[ $exit_code == 0 ]] || fail "zop ended with exit code $exit_code, expected 0"
check_terminal_restored

echo "PASS: installed, man page clean, installed zop read the installed issue"
