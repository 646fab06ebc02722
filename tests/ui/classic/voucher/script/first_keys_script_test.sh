#!/usr/bin/env bash
# Keys typed into a new voucher with no pause after opening it: the program
# plays a script's keys up to the next {WAIT} in one go, so they reach the
# voucher before its first frame, as a quick typist's or a scanner's do. The
# first voucher is switched to Payment (F5) and typed through its narration,
# the second is left with half an amount until after its first frame. Both
# must be saved as typed; sqlite3 reads them back.
# Usage: first_keys_script_test.sh <kestoplen> <make_company>
set -euo pipefail
exe=$1
make_company=$2
source "$(dirname "$0")/../../../../support/play_home.sh"
db=$("$make_company" "$KESTOPLEN_HOME/Data")
fail() { echo "$1" >&2; [ -f "$KESTOPLEN_HOME/crash.log" ] && cat "$KESTOPLEN_HOME/crash.log" >&2; exit 1; }

s='{WAIT}{ENTER}{WAIT}'
# Accounting Vouchers (a Sales voucher), F5 to a Payment, and the whole entry
# at once; the narration is still being typed when the first frame comes.
s+='v{F5}{ENTER}{ENTER}Kiran Textiles{ENTER}400{ENTER}{ENTER}Paid for March{WAIT}^a{WAIT}{ESC}{WAIT}'
# Accounting Vouchers again (now a Payment): half the amount before the
# first frame, the rest after it.
s+='v{ENTER}{ENTER}Kiran Textiles{ENTER}12{WAIT}5{ENTER}{ENTER}^a{WAIT}{ESC}{WAIT}'
s+='{ESC}{WAIT}y'
printf '%s' "$s" > "$tmp/script.txt"
play "$tmp/script.txt"

q() { sqlite3 -batch -noheader "$db" "$1"; }
got=$(q "SELECT t.base||' '||e.amount||' '||quote(v.narration) FROM vouchers v JOIN vtypes t ON t.id=v.vtype
         JOIN entries e ON e.voucher=v.id JOIN ledgers l ON l.id=e.ledger
         WHERE l.name='Kiran Textiles' ORDER BY v.id" | tr '\n' ';')
[ "$got" = "Payment 40000 'Paid for March';Payment 12500 NULL;" ] ||
  [ "$got" = "Payment 40000 'Paid for March';Payment 12500 '';" ] || fail "saved payments: $got"
[ "$(q 'SELECT COUNT(*) FROM vouchers')" = 2 ] || fail "expected 2 vouchers, found $(q 'SELECT COUNT(*) FROM vouchers')"
echo "first keys kept: $got"
