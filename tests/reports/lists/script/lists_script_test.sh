#!/usr/bin/env bash
# Plays the flows road on the real program: open "Flow Traders", Alt+G to
# the Cash Flow, April by F2, copy its first line (Ctrl+C) and paste it as
# the name of "Board One" from the List of Ledgers; then Alt+G to Interest
# Calculation, Enter on "Ravi Interest", April by F2, copy its line and paste
# it as the name of "Board Two". The two names then hold what the screens
# showed: the cash sale as an inflow of Sales Accounts, and (after the
# screen's serial number) 18 % a year on 10,000.00 for the 30 days of April.
# Usage: lists_script_test.sh <kestoplen> <make_company>
set -euo pipefail
exe=$1
make_company=$2
source "${BASH_SOURCE%/*}/../../../support/play_home.sh"
db=$("$make_company" "$KESTOPLEN_HOME/Data")
fy=$(sqlite3 -readonly "$db" "SELECT v FROM meta WHERE k='fy_from'")
yy=${fy:2:2}
april="{F2}1-4-$yy{ENTER}30-4-$yy{ENTER}{WAIT}"
s='flow{ENTER}{WAIT}'
s+="%g{WAIT}Cash Flow{ENTER}{WAIT}$april^c{ESC}{WAIT}"
s+='%g{WAIT}List of Ledgers{ENTER}{WAIT}{ENTER}{WAIT}^v^a{WAIT}y{WAIT}{ESC}{WAIT}'
s+="%g{WAIT}Interest Calculation{ENTER}{WAIT}{ENTER}{WAIT}$april^c{ESC}{ESC}{WAIT}"
s+='%g{WAIT}List of Ledgers{ENTER}{WAIT}{ENTER}{WAIT}^v^a{WAIT}y{WAIT}{ESC}{WAIT}'
s+='^{F3}y{WAIT}{ESC}y'
printf '%s' "$s" > "$tmp/script.txt"
play "$tmp/script.txt"
got=$(sqlite3 -readonly "$db" "SELECT name FROM ledgers WHERE grp=(SELECT id FROM groups WHERE name='Suspense A/c') ORDER BY id")
want=$(printf 'Sales Accounts\t5,000.00\n1\t1-Apr-%s\t30-Apr-%s\t10,000.00 Dr\t30\t18\t147.95 Dr' "$yy" "$yy")
if [ "$got" != "$want" ]; then
  echo "the copied report lines are not as expected:" >&2
  echo "$got" >&2
  exit 1
fi
