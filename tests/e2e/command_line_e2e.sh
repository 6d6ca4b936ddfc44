#!/usr/bin/env bash
# The command line: --help, -h and --version answer on standard output with
# exit code 0; an unknown option or an extra argument is a usage error (201),
# a directory that cannot be entered another (202), a file that is no archive
# of the issue a third (203), all on standard error.
# These rows run with no terminal at all: had zop touched the terminal first,
# it would end with "zop: standard input is not a terminal" and exit code 200.
# Then zop DIRECTORY in tmux reads the issue of that directory, given by an
# absolute or a relative path.
#
# Usage: command_line_e2e.sh <path to the built zop> <source directory>
set -u
source "$(dirname "$0")/lib.sh"
e2e_begin command_line "$@"

version=$(sed -n 's/^project(zop VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
[[ -n $version ]] || fail "no project version in CMakeLists.txt"
# The help's first line and the usage error's line name the same usage.
synopsis='zop [DIRECTORY | ARCHIVE | --help | --version]'
usage="zop: usage: $synopsis"
cannot_read='zop: cannot read an issue in'

mkdir "$work/locked" && chmod 000 "$work/locked"
touch "$work/plain-file"

# Runs zop with the arguments $@ as file permissions apply to any user: for
# root, without the capabilities that let it enter any directory and read any
# file. Root stays root, so the build folder stays reachable however private
# the folder it lies in (another user could not even start the program there).
run_unprivileged() {
  if ((EUID == 0)); then
    local overrides=-dac_override,-dac_read_search
    setpriv --inh-caps="$overrides" --bounding-set="$overrides" "$zop" "$@"
  else
    "$zop" "$@"
  fi
}

# One row a line: name | arguments, separated by blanks ('' for an empty one,
# $'...' for control bytes) | exit code | standard output's first line |
# standard error, lines joined by "\n" (a backslash in it doubled); HELP_LINE
# stands for "Usage: $synopsis", whose bars the table cannot hold. The
# standard output goes to a file, or to /dev/full where the row's name ends in
# _to_full_disk.
rows=(
  "help|--help|0|HELP_LINE|"
  "short_help|-h|0|HELP_LINE|"
  "version|--version|0|zop $version|"
  "help_to_full_disk|--help|28||zop: cannot write to standard output: No space left on device"
  "unknown_option|--frobnicate|201||zop: unknown option '--frobnicate'\\n$usage"
  "lone_dash|-|201||zop: unknown option '-'\\n$usage"
  "help_and_more|--help now|201||zop: unexpected argument 'now'\\n$usage"
  "option_with_escapes|\$'-\\e[2J\\a'|201||zop: unknown option '-\\\\033[2J\\\\007'\\n$usage"
  "argument_with_c1_and_no_utf8|--help \$'\\xc2\\x9b\\x9b\\xff'|201||zop: unexpected argument '\\\\302\\\\233\\\\233\\\\377'\\n$usage"
  "two_directories|$work/issue $work/issue|201||zop: unexpected argument '$work/issue'\\n$usage"
  "options_ended|-- --help|202||$cannot_read '--help': No such file or directory"
  "options_ended_then_two|-- $work/issue $work/issue|201||zop: unexpected argument '$work/issue'\\n$usage"
  "missing_directory|$work/nowhere|202||$cannot_read '$work/nowhere': No such file or directory"
  "empty_argument|''|202||$cannot_read '': No such file or directory"
  "a_file|$work/plain-file|203||$cannot_read '$work/plain-file': neither a folder nor an archive of a kind zop reads (ZIP, 7z, tar, tar.gz, tar.bz2, tar.xz): 'Unrecognized archive format'"
  "below_a_file|$work/plain-file/x|202||$cannot_read '$work/plain-file/x': Not a directory"
  "unenterable_directory|$work/locked|202||$cannot_read '$work/locked': Permission denied"
)

failed=0
for row in "${rows[@]}"; do
  IFS='|' read -r name arguments code first_line message <<<"$row"
  [[ $first_line != HELP_LINE ]] || first_line="Usage: $synopsis"
  eval "args=($arguments)"
  out=$work/stdout
  [[ $name == *_to_full_disk ]] && out=/dev/full
  if [[ $name == unenterable_directory ]]; then
    run_unprivileged "${args[@]}" </dev/null >"$out" 2>"$work/stderr"
  else
    "$zop" "${args[@]}" </dev/null >"$out" 2>"$work/stderr"
  fi
  got_code=$?
  got_first=""
  [[ $out == /dev/full ]] || got_first=$(head -n 1 "$work/stdout")
  problem=""
  [[ $got_code == "$code" ]] || problem="exit code $got_code, expected $code"
  [[ $got_first == "$first_line" ]] || problem+=" standard output '$got_first', expected '$first_line'"
  [[ $(cat "$work/stderr") == "$(printf '%b' "$message")" ]] ||
    problem+=" standard error '$(cat "$work/stderr")', expected '$(printf '%b' "$message")'"
  if [[ -z $problem ]]; then
    printf 'PASS %-24s exit %s\n' "$name" "$code"
  else
    printf 'FAIL %-24s %s\n' "$name" "$problem"
    ((++failed))
  fi
done
((failed == 0)) || fail "$failed rows failed"

# The help fits an 80-column terminal.
"$zop" --help >"$work/stdout"
awk 'length($0) > 80 { exit 1 }' "$work/stdout" || fail "a line of the help is wider than 80 columns"

# --- zop DIRECTORY: the issue of that directory, by an absolute and a relative path ---
mkdir -p "$issue/elsewhere/issue"
printf 'The editorial from elsewhere.\r\n' >"$issue/elsewhere/issue/README.007"
for directory in "$issue/elsewhere/issue" elsewhere/issue; do
  zop_args=("$directory")
  start_zop
  pass_title
  wait_for_row 1 'File being viewed -- README.007' || fail "$directory: the pager did not show"
  wait_for_row 3 'The editorial from elsewhere.' || fail "$directory: the editorial is not the directory's"
  leave_program
  exit_code=$(wait_for_exit)
  [[ $exit_code == 0 ]] || fail "$directory: exit code $exit_code, expected 0"
  [[ ! -s $work/stderr ]] || fail "$directory: standard error holds '$(cat "$work/stderr")'"
  check_terminal_restored
  echo "PASS directory $directory"
done
echo "PASS: command line"
