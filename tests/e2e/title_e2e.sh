#!/usr/bin/env bash
# The title page in a real 80x25 terminal: the name builds up word by word on
# row 8 (initials yellow, the rest cyan), the credits fill rows 11, 15 and 16,
# the prompt reaches the blue row 25 about five seconds after the start and
# keeps changing colour, and the key that ends the page is the editorial's
# first command ("c" turns its first page). The measured times are printed;
# the only assertion on them is that the pauses were not cut short.
#
# Usage: title_e2e.sh <path to the built zop> <source directory>
set -u
source "$(dirname "$0")/lib.sh"
e2e_begin title "$@"

cp "$source_dir"/issue/* "$issue"/ || fail "cannot copy the sample issue"

now_ms() { date +%s%3N; }
row_of() { sed -n "${1}p" <<<"$2"; }
# A text that starts in the given column.
at_column() { printf '%*s%s' $(($1 - 1)) '' "$2"; }

name='Zantrel   Oskin   Pelvane...'
prompt='Press ANY KEY to continue...'
declare -A expected=(
  [8]=$(at_column 25 "$name")
  [11]=$(at_column 26 'Your Editor: René Quillfeather')
  [15]='        ZOP User interface written by: Corwin Ashdale of Tinker Softworks.'
  [16]='Call Tinker Softworks: Midnight Tinker BBS, (414) 555-0167, FidoNet 1:555/801.'
  [25]=$(at_column 26 "$prompt")
)

started=$(now_ms)
start_zop TERM=tmux-256color

# --- The name, a word at a time, then the credits, then the prompt -----------
# Row 8 may only grow through these lengths of the name; the words that stay
# for a whole second must each be seen.
allowed_lengths=" 0 1 7 11 15 19 28 "
longest=0
seen=" "
credits_at=
prompt_at=
deadline=$((started + 120000))
while (($(now_ms) < deadline)); do
  [[ -e $work/exit ]] && fail "zop ended during the title page"
  shown=$(screen)
  row8=$(row_of 8 "$shown")
  words=${row8:24}
  [[ -z $row8 || ${row8:0:24} == "$(at_column 25 '')" ]] ||
    fail "row 8 does not start in column 25: '$row8'"
  [[ $name == "$words"* && $allowed_lengths == *" ${#words} "* ]] ||
    fail "row 8 shows '$words', not a word-by-word part of the name"
  ((${#words} >= longest)) || fail "row 8 went back from $longest to ${#words} characters"
  longest=${#words}
  [[ $seen == *" $longest:"* ]] || seen="$seen$longest:$(($(now_ms) - started)) "
  [[ -z $credits_at && -n $(row_of 16 "$shown") ]] && credits_at=$(now_ms)
  if [[ $(row_of 25 "$shown") == "${expected[25]}" ]]; then
    prompt_at=$(now_ms)
    break
  fi
  sleep 0.02
done
[[ -n $prompt_at ]] || fail "no prompt on row 25 within two minutes"
elapsed=$((prompt_at - started))
echo "row 8 lengths first seen (length:ms after start): $seen"
echo "credits at $((credits_at - started)) ms, prompt at $elapsed ms" \
  "(the pauses before them add up to 3000 and 5000 ms)"
for length in 7 15 28; do
  [[ $seen == *" $length:"* ]] || fail "row 8 never showed the first $length characters of the name"
done
((elapsed >= 4500)) || fail "the prompt came after $elapsed ms: the pauses were cut short"

# --- The whole title page at the prompt --------------------------------------
shown=$(screen)
for row in $(seq 1 25); do
  want=${expected[$row]:-}
  got=$(row_of "$row" "$shown")
  [[ $got == "$want" ]] || fail "row $row is '$got', expected '$want'"
done
# 256 colours: yellow 227, cyan 37, blue 19.
[[ $(coloured_row 8) == *$'\e[38;5;227mZ\e[38;5;37mantrel\e[38;5;227m   O\e[38;5;37mskin'* ]] ||
  fail "name colours: $(coloured_row 8 | cat -v)"
[[ $(coloured_row 25) == *$'\e[48;5;19m'* ]] || fail "prompt row not blue: $(coloured_row 25 | cat -v)"

# --- The prompt changes colour (a whole cycle takes about 0.7 s) -------------
first_colours=$(coloured_row 25)
wait_until '[[ $(coloured_row 25) != "$first_colours" ]]' 60 || fail "the prompt kept one colour"

# --- The key that ends the page turns the editorial's first page -------------
line22=$(iconv -f CP437 -t UTF-8 "$issue/README.007" | tr -d '\r' | sed -n 22p | cut -c1-80 |
  sed 's/ *$//')
send c
wait_until '[[ $(screen_row 1) == "File being viewed -- README.007" &&
               $(screen_row 3) == "$line22" ]]' 10 ||
  fail "\"c\" on the title page did not show the editorial's second page"

echo "PASS: title rows, colours and timing on the terminal; its key turned the editorial's page"
