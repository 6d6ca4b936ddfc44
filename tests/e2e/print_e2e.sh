#!/usr/bin/env bash
# Printing in a real 80x25 terminal, to each kind of printer ZOP_PRINTER can
# name: a file, a FIFO read by cat, and a command ("|cat >> file"). At the
# editorial's first page "p" then "s" prints the page, "p" then "f" the whole
# file; the printer must receive exactly the lines with CR LF and a form-feed
# line after each job, and the run must end normally after "e" and "*".
#
# Usage: print_e2e.sh <path to the built zop> <source directory>
set -u

zop=$(realpath "$1")
source_dir=$2
work=$(mktemp -d)
socket=zop-print-$$
export LC_ALL=C.UTF-8

cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null
  [[ -n ${reader:-} ]] && kill "$reader" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL ($kind): $*" >&2
  echo "--- screen ---" >&2
  screen >&2
  [[ -s $work/stderr ]] && { echo "--- zop's standard error ---" >&2; cat "$work/stderr" >&2; }
  exit 1
}

now_ms() { date +%s%3N; }
screen() { tmux -L "$socket" capture-pane -p -t print 2>/dev/null | sed 's/ *$//'; }
row_of() { sed -n "${1}p" <<<"$2"; }
at_column() { printf '%*s%s' $(($1 - 1)) '' "$2"; }

# Waits up to 20 s for a row to show a text.
wait_for_row() {
  local row=$1 want=$2 deadline=$(($(now_ms) + 20000))
  while (($(now_ms) < deadline)); do
    [[ -e $work/exit ]] && fail "zop ended early, with exit code $(cat "$work/exit")"
    [[ $(row_of "$row" "$(screen)") == "$want" ]] && return 0
    sleep 0.02
  done
  fail "row $row never showed '$want'"
}

press() { tmux -L "$socket" send-keys -t print "$1"; }

title_prompt=$(at_column 26 'Press ANY KEY to continue...')
mid_file_prompt=$(at_column 10 'Press "C" to continue, "E" to Exit file or "P" to Print file...')
choice_prompt=$(at_column 10 'Press "S" to Print Screen ,"F" to Print File or "Q" to Quit...')

cp "$source_dir"/issue/* "$work"/ || { kind=setup; fail "cannot copy the sample issue"; }

# What the printer must receive: the first page's 21 lines and two empty ones,
# a form feed; then every line of the file (it ends with 1Ah), a form feed.
{
  head -n 21 "$work/README.007"
  printf '\r\n\r\n\f\r\n'
  tr -d '\032' <"$work/README.007"
  printf '\f\r\n'
} >"$work/expected"

for kind in file fifo command; do
  rm -f "$work/exit" "$work/out" "$work/printer"
  reader=
  case $kind in
    file) printer=$work/out ;;
    fifo)
      mkfifo "$work/printer"
      cat "$work/printer" >"$work/out" &
      reader=$!
      printer=$work/printer
      # cat opens the FIFO as its reader before zop looks for one.
      sleep 0.5
      ;;
    command) printer="|cat >> '$work/out'" ;;
  esac

  run="cd '$work' && ZOP_PRINTER=\"\$PRINTER\" '$zop' 2>'$work/stderr'"
  tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 25 -s print \
    -e "PRINTER=$printer" "$run; echo \$? >'$work/exit'; sleep 600" || fail "tmux did not start"

  wait_for_row 25 "$title_prompt"
  press p
  wait_for_row 25 "$choice_prompt"
  press s
  wait_for_row 25 "$mid_file_prompt"
  press p
  wait_for_row 25 "$choice_prompt"
  press f
  wait_for_row 25 "$mid_file_prompt"
  press e
  deadline=$(($(now_ms) + 20000))
  while [[ $(row_of 1 "$(screen)") == "File being viewed"* ]] && (($(now_ms) < deadline)); do
    sleep 0.02
  done
  sleep 0.3
  press '*'
  deadline=$(($(now_ms) + 20000))
  while [[ ! -e $work/exit ]] && (($(now_ms) < deadline)); do sleep 0.05; done
  [[ -e $work/exit ]] || fail "zop did not end after \"*\""
  [[ $(cat "$work/exit") == 0 ]] || fail "exit code $(cat "$work/exit"), expected 0"
  tmux -L "$socket" kill-server 2>/dev/null
  if [[ -n $reader ]]; then
    wait "$reader"
    reader=
  fi
  cmp "$work/expected" "$work/out" || fail "the printer did not receive the two jobs exactly"
  echo "$kind: both jobs received exactly ($(wc -c <"$work/out") bytes)"
done

echo "PASS"
