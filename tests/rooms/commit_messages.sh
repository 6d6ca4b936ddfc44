#!/usr/bin/env bash
# Holds every commit since BASE to the form a maintainer reads in `git log`:
# a subject of at most 72 characters, a blank line, then a body that says
# why (merges may stand with their subject alone). Commits before BASE are
# history and stay as they were written.
# Usage: commit_messages.sh [BASE]   (run in the clone)
set -euo pipefail
base=${1:-db45480}
if ! git rev-parse -q --verify "$base^{commit}" >/dev/null; then
  echo "commit_messages: skipped: $base is not in this clone's history (a shallow clone?)"
  exit 0
fi
faults=0
while read -r commit; do
  subject=$(git log -1 --format=%s "$commit")
  second=$(git log -1 --format=%B "$commit" | sed -n 2p)
  body=$(git log -1 --format=%b "$commit" | tr -d '[:space:]')
  parents=$(git log -1 --format=%p "$commit" | wc -w)
  problem=
  if ((${#subject} > 72)); then problem="a subject of ${#subject} characters"
  elif [[ -n $second ]]; then problem="no blank line after the subject"
  elif [[ -z $body ]] && ((parents < 2)); then problem="no body"
  fi
  if [[ -n $problem ]]; then
    echo "commit ${commit:0:12} \"$subject\": $problem"
    faults=$((faults + 1))
  fi
done < <(git rev-list "$base..HEAD")
((faults == 0)) || { echo "commit_messages: $faults commit(s) since $base break the form"; exit 1; }
echo "commit_messages: every commit since $base has a subject of at most 72 characters and a body"
