#!/usr/bin/env bash
# Plays the balance sheet of a large company on the real program: open "Steps
# Road", Alt+G to the Balance Sheet, whose closing stock is walked behind the
# progress screen; once it is shown, Esc to the gateway and quit. A walk that
# never ends, or never gives the screen back, leaves the program running with
# the keys swallowed, and the play fails. The books must be as they were.
# Usage: steps_script_test.sh <kestoplen> <make_company>
set -euo pipefail
exe=$1
make_company=$2
source "${BASH_SOURCE%/*}/../../../support/play_home.sh"
db=$("$make_company" "$KESTOPLEN_HOME/Data")
lines=$(sqlite3 -readonly "$db" "SELECT COUNT(*) FROM inv")
waits=$(printf '{WAIT}%.0s' $(seq 1 200))
printf 'steps{ENTER}{WAIT}%%gBalance Sheet{ENTER}%s{ESC}{WAIT}{ESC}y' "$waits" > "$tmp/script.txt"
play "$tmp/script.txt"
if [ -e "$KESTOPLEN_HOME/crash.log" ]; then
  echo "the program wrote a crash log:" >&2
  cat "$KESTOPLEN_HOME/crash.log" >&2
  exit 1
fi
after=$(sqlite3 -readonly "$db" "SELECT COUNT(*) FROM inv")
if [ "$after" != "$lines" ]; then
  echo "the item lines changed: $lines before, $after after" >&2
  exit 1
fi
