#!/usr/bin/env bash
# One whole run under valgrind's memcheck shows no error: the title, the
# editorial, the menu, one article, its page printed to a file, and *. A
# build with AddressSanitizer is not run (the two do not mix).
#
# Usage: faults_valgrind_e2e.sh <path to the built zop> <source directory>
set -u
source "$(dirname "$0")/faults_lib.sh"
e2e_begin faults-valgrind "$@"

whole_run_under_valgrind() {
  command -v valgrind >/dev/null || skip_row "valgrind is not installed"
  nm -C "$built_zop" 2>/dev/null | grep -q __asan_init && skip_row "a sanitizer build"
  cp "$source_dir"/issue/* "$issue"/ || fail "cannot copy the sample issue"
  through 'exec valgrind --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite \
    --log-file="$WORK/valgrind.log" "$ZOP"'
  start_zop
  pass_title
  wait_for_row 1 'File being viewed -- README.007' 120 || fail "no editorial"
  leave_to_menu
  send B
  wait_for_row 1 'File being viewed -- FILE2.007' 120 || fail "B did not open FILE2.007"
  wait_until '[[ $(screen_row 25) == "$mid_prompt" || $(screen_row 25) == "$end_prompt" ]]' 120 ||
    fail "no prompt under FILE2.007"
  send p
  wait_for_row 25 "$choice_prompt" 120 || fail "no print dialogue"
  send s
  wait_until '[[ -e $work/printer ]] && (($(tr -cd "\n" <"$work/printer" | wc -c) == 24))' 120 ||
    fail "the page was not printed"
  wait_until '[[ $(screen_row 25) == "$mid_prompt" || $(screen_row 25) == "$end_prompt" ]]' 120 ||
    fail "no prompt after printing"
  leave_to_menu
  send '*'
  wait_for_exit 120 >/dev/null
  grep -q 'ERROR SUMMARY: 0 errors' "$work/valgrind.log" ||
    fail "valgrind found errors: $(cat "$work/valgrind.log")"
  grep -E 'definitely lost|ERROR SUMMARY' "$work/valgrind.log" | sed 's/^==[0-9]*== /  /'
}

run_table "whole_run_under_valgrind|0|"
