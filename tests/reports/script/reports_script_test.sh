#!/usr/bin/env bash
# Plays the reports' main road on the real program: open "Road Traders",
# Display More Reports (D), Trial Balance, Enter on Capital Account, on the
# ledger, on its first month and on the receipt; the receipt's amount goes
# from 1,000 to 1,500 (Ctrl+A), Esc back through the reports to the trial
# balance, copy its lines (Ctrl+Space, Ctrl+C), and quit. The books must then
# hold the new amount.
# Usage: reports_script_test.sh <kestoplen> <make_company>
set -euo pipefail
exe=$1
make_company=$2
source "${BASH_SOURCE%/*}/../../support/play_home.sh"
db=$("$make_company" "$KESTOPLEN_HOME/Data")
printf 'road{ENTER}{WAIT}d{ENTER}{WAIT}{ENTER}{ENTER}{ENTER}{WAIT}{ENTER}{WAIT}{ENTER}{ENTER}Road Capital{ENTER}1500{ENTER}^a{WAIT}{ESC}{ESC}{ESC}{WAIT}^ ^c{ESC}{ESC}{ESC}{ESC}y' > "$tmp/script.txt"
play "$tmp/script.txt"
amounts=$(sqlite3 -readonly "$db" "SELECT l.name || '=' || e.amount FROM entries e JOIN ledgers l ON l.id=e.ledger ORDER BY e.amount")
want=$'Road Capital=-150000\nCash=150000'
if [ "$amounts" != "$want" ]; then
  echo "the receipt was not altered as expected: '$amounts'" >&2
  exit 1
fi
# The monthly summary followed the alteration.
summary=$(sqlite3 -readonly "$db" "SELECT SUM(dr) || '/' || SUM(cr) FROM ledger_month")
if [ "$summary" != "150000/150000" ]; then
  echo "ledger_month does not hold the altered receipt: '$summary'" >&2
  exit 1
fi
