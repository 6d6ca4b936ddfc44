# Helpers for the end-to-end runs: zop in a tmux server of its own at 80x25
# with a UTF-8 locale, in an issue directory of its own, read back with
# capture-pane. Every wait polls with a generous time-out; none sleeps a
# fixed time.
#
# A script sources this file, calls e2e_begin with its name and arguments,
# writes its issue files into $issue, then start_zop.
#
# Everything a run writes stays under the build folder: the work folder is
# made in $ZOP_E2E_WORK (tests/CMakeLists.txt sets it; by default e2e-work
# beside the built zop), and TMPDIR points there for the tools the tests
# start. Each start of zop gets a tmux server of its own, on a socket in the
# work folder, so that no start can reach a server that is still ending.

e2e_begin() {
  local name=$1
  e2e_listing=0
  if [[ ${2:-} == --list ]]; then
    e2e_listing=1  # run_table lists its rows' names and nothing is made
    return 0
  fi
  zop=$(realpath "$2")
  source_dir=$(realpath "$3")
  local root=${ZOP_E2E_WORK:-$(dirname "$zop")/e2e-work}
  mkdir -p "$root/tmp" || { echo "FAIL: cannot make the work folder under $root" >&2; exit 1; }
  export TMPDIR=$root/tmp
  work=$(mktemp -d "$root/$name.XXXXXX") || { echo "FAIL: no work folder in $root" >&2; exit 1; }
  # A socket's path must fit in 108 bytes.
  ((${#work} <= 80)) ||
    { echo "FAIL: the work folder's path $work is too long for tmux's sockets" >&2; exit 1; }
  issue=$work/issue
  socket=
  zop_starts=0
  mkdir "$issue"
  export LC_ALL=C.UTF-8
  zop_args=()  # the command line start_zop gives zop
  trap e2e_cleanup EXIT
}

# The tmux server of the latest start.
zop_tmux() { tmux -S "$socket" "$@"; }

# Ends every tmux server the script started, and removes the work folder.
e2e_cleanup() {
  local server
  for server in "$work"/tmux-*; do
    [[ -S $server ]] && tmux -S "$server" kill-server 2>/dev/null
  done
  rm -rf "$work"
}

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  screen >&2
  [[ -e $work/exit ]] && echo "--- exit: $(cat "$work/exit")" >&2
  [[ -s $work/stderr ]] && { echo "--- zop's standard error ---" >&2; cat "$work/stderr" >&2; }
  exit 1
}

# Starts zop in the pane, with extra environment assignments as arguments
# (TERM=..., LC_ALL=...). The pane records the terminal's modes before and
# after the run, zop's pid and its exit code, and stays open afterwards so
# that the last screen and the restored terminal can be read. It runs zop as
# a job of its own (set -m), as an interactive shell would, so that Ctrl+Z
# stops it: then the pane records the modes of the stopped moment, touches
# "stopped", and waits for the test to touch "resume" before it goes on with fg.
# A script may start several runs one after the other; each starts afresh.
# zop gets the arguments in the array zop_args (none unless a script sets it).
# The pane is 80x25 unless pane_columns and pane_rows say otherwise.
start_zop() {
  [[ -z $socket ]] || zop_tmux kill-server 2>/dev/null
  # A name of its own for each start, in a subshell too ($BASHPID).
  socket=$work/tmux-$BASHPID-$((++zop_starts))
  rm -f "$work"/{pid,exit,stty-before,stty-after,stty-stopped,stopped,resume,stderr}
  local quoted_args=""
  ((${#zop_args[@]} == 0)) || quoted_args=$(printf '%q ' "${zop_args[@]}")
  cat >"$work/launch.sh" <<LAUNCH
set -m
cd "$issue" || exit 99
stty -g >"$work/stty-before"
env $* ZOP_PRINTER="$work/printer" bash -c 'echo \$\$ >"$work/pid"; exec "$zop" "\$@"' zop $quoted_args 2>"$work/stderr"
code=\$?
while ((code == 128 + 20)); do
  stty -g >"$work/stty-stopped"
  touch "$work/stopped"
  until [[ -e $work/resume ]]; do sleep 0.05; done
  rm -f "$work/resume" "$work/stopped"
  fg >/dev/null
  code=\$?
done
echo \$code >"$work/exit.tmp"
stty -g >"$work/stty-after"
mv "$work/exit.tmp" "$work/exit"
exec sleep 600
LAUNCH
  tmux -u -S "$socket" -f /dev/null new-session -d -s zop -x "${pane_columns:-80}" -y "${pane_rows:-25}" \
    "bash $work/launch.sh" ||
    fail "tmux did not start"
  zop_tmux set-option -g window-size manual
  wait_until '[[ -s $work/pid ]]' || fail "zop did not start"
  zop_pid=$(cat "$work/pid")
}

# The pane's rows, trailing blanks removed; with -e, with their colours as SGR.
screen() { zop_tmux capture-pane -p -t zop "$@" 2>/dev/null | sed 's/ *$//'; }
screen_row() { screen | sed -n "${1}p"; }
coloured_row() { zop_tmux capture-pane -p -e -t zop 2>/dev/null | sed -n "${1}p"; }
pane() { zop_tmux display -p -t zop "$1"; }
# Makes the window $1 columns by $2 rows.
resize() { zop_tmux resize-window -t zop -x "$1" -y "$2"; }

# Keys by tmux name (Down, C-c, E) or, with -l, literal text.
send() { zop_tmux send-keys -t zop "$@"; }

# Polls until the shell condition $1 holds, for at most $2 seconds (60: a
# time-out that a busy machine does not run out of).
wait_until() {
  local deadline=$((SECONDS + ${2:-60}))
  while ((SECONDS < deadline)); do
    eval "$1" && return 0
    sleep 0.05
  done
  return 1
}

# The condition that wait_until evaluates sees these, not the caller's $1, $2.
wait_for_text() {
  local wanted_text=$1
  wait_until '[[ $(screen) == *"$wanted_text"* ]]' "${2:-60}"
}
wait_for_row() {
  local wanted_row=$1 wanted_text=$2
  wait_until '[[ $(screen_row "$wanted_row") == "$wanted_text" ]]' "${3:-60}"
}

# Waits for zop to end and prints its exit code.
wait_for_exit() {
  wait_until '[[ -e $work/exit ]]' "${1:-60}" || fail "zop did not end"
  cat "$work/exit"
}

# The title page, where the driver shows one, waits for any key: a blank is
# pressed once its prompt is up. Returns once the title page is passed, or
# when the run never showed one (the pager came first, or the run ended).
pass_title() {
  wait_until '[[ $(screen_row 1) == "File being viewed -- "* ||
                 $(screen_row 25) == *"Press ANY KEY to continue..."* || -e $work/exit ]]' 60 ||
    fail "neither the title page nor the pager showed"
  [[ $(screen_row 25) == *"Press ANY KEY to continue..."* ]] || return 0
  send Space
  wait_until '[[ $(screen_row 25) != *"Press ANY KEY to continue..."* || -e $work/exit ]]' 60 ||
    fail "the title page did not end on a key"
}

# Leaves the pager with E and, where the menu follows, the program with *.
leave_program() {
  send E
  wait_until '[[ -e $work/exit || $(screen) == *"Exit the ZOP User Interface"* ]]' 60 ||
    fail "E did not leave the pager"
  [[ -e $work/exit ]] || send '*'
}

# The terminal as the shell had it: the same modes, the cursor shown, the
# main screen.
check_terminal_restored() {
  wait_until '[[ -s $work/stty-after ]]' || fail "the pane did not record the modes after the run"
  cmp -s "$work/stty-before" "$work/stty-after" ||
    fail "stty before '$(cat "$work/stty-before")' and after '$(cat "$work/stty-after")' differ"
  [[ $(pane '#{cursor_flag}') == 1 ]] || fail "the cursor is hidden after the run"
  [[ $(pane '#{alternate_on}') == 0 ]] || fail "the alternate screen is still on after the run"
}

# Lines "Line 1" ... "Line n", CR LF ended.
numbered_lines() {
  local n
  for ((n = 1; n <= $1; n++)); do printf 'Line %d\r\n' "$n"; done
}
