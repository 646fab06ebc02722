#!/usr/bin/env bash
# Plays the dashboard's road on the real program: open "Dash Traders", Alt+G
# to the Dashboard, Enter on Sales (the sales register), Enter on its first
# month (the day book), Alt+D on the sale and yes, Esc back to the dashboard,
# and quit. The books must then hold no voucher.
# Usage: dashboard_script_test.sh <kestoplen> <make_company>
set -euo pipefail
exe=$1
make_company=$2
source "${BASH_SOURCE%/*}/../../../support/play_home.sh"
db=$("$make_company" "$KESTOPLEN_HOME/Data")
before=$(sqlite3 -readonly "$db" "SELECT COUNT(*) FROM vouchers")
if [ "$before" != "1" ]; then
  echo "the company does not hold its one sale: '$before'" >&2
  exit 1
fi
printf 'dash{ENTER}{WAIT}%%gDashboard{ENTER}{WAIT}{DOWN}{ENTER}{WAIT}{ENTER}{WAIT}%%d{WAIT}y{WAIT}{ESC}{ESC}{WAIT}{ESC}{ESC}{ESC}{ESC}y' > "$tmp/script.txt"
play "$tmp/script.txt"
after=$(sqlite3 -readonly "$db" "SELECT COUNT(*) FROM vouchers")
if [ "$after" != "0" ]; then
  echo "the sale reached from the dashboard was not deleted: '$after' vouchers left" >&2
  exit 1
fi
