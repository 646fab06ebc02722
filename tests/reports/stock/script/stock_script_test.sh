#!/usr/bin/env bash
# Plays the stock reports' road on the real program: open "Stock Road", Stock
# Summary (S), Enter on the group Hardware, Enter on Bolt: its vouchers, the
# sale first. Alt+D deletes the voucher of that line (y), then Esc back
# through the reports to the gateway and quit. The books must then have lost
# the sale and nothing else, with the deletion in the history.
# Usage: stock_script_test.sh <kestoplen> <make_company>
set -euo pipefail
exe=$1
make_company=$2
source "${BASH_SOURCE%/*}/../../../support/play_home.sh"
db=$("$make_company" "$KESTOPLEN_HOME/Data")
printf 'stock{ENTER}{WAIT}s{WAIT}{ENTER}{WAIT}{ENTER}{WAIT}%%d{WAIT}y{WAIT}{ESC}{ESC}{ESC}{WAIT}{ESC}y' > "$tmp/script.txt"
play "$tmp/script.txt"
if [ -e "$KESTOPLEN_HOME/crash.log" ]; then
  echo "the program wrote a crash log:" >&2
  cat "$KESTOPLEN_HOME/crash.log" >&2
  exit 1
fi
left=$(sqlite3 -readonly "$db" "SELECT t.name || ' ' || i.qty FROM vouchers v JOIN vtypes t ON t.id=v.vtype JOIN inv i ON i.voucher=v.id ORDER BY v.id")
if [ "$left" != "Purchase 2.0" ]; then
  echo "the vouchers left are not the purchase alone: '$left'" >&2
  exit 1
fi
deleted=$(sqlite3 -readonly "$db" "SELECT COUNT(*) FROM history WHERE action='Deleted'")
if [ "$deleted" != "1" ]; then
  echo "the history does not hold one deletion: '$deleted'" >&2
  exit 1
fi
