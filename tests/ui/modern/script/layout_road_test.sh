#!/usr/bin/env bash
# The Modern new invoice's road on the real program (a 1024 x 768 work area
# without a display): the frame's "Ctrl+Alt+T Modern mode" button; F8, the
# customer whose name is longer than the party list once was wide clicked
# at the right of its row in the list open under the Customer field (the
# list is as wide as that name); two bottles; 500 received in cash and the
# rest by UPI into HDFC Bank on a second payment line, opened by a click on
# its "+ another way" box; Ctrl+A. The sqlite3 program must find the
# invoice for that customer and both payments.
# The program plays up to 40 keys between two frames and a screen's click
# areas are those of its last frame, so every click that opens a screen or a
# list is followed by {WAIT}.
# Usage: layout_road_test.sh <kestoplen> <layout_make_company>
set -euo pipefail
exe=$1
make_company=$2
source "$(dirname "$0")/../../../support/play_home.sh"
db=$("$make_company" "$KESTOPLEN_HOME/Data")
q() { sqlite3 -batch -noheader "$db" "$1"; }
fail() { echo "$1" >&2; exit 1; }
expect() {  # what, got, wanted
  [ "$2" = "$3" ] || fail "$1: got '$2', wanted '$3'"
}
s='road{ENTER}{WAIT}{CLICK 300 742}{WAIT}'
# F8 opens the form with the party list open at the right; the long name's
# row is the second choice (below Create and End of List), clicked near
# its end.
s+='{F8}{WAIT}{CLICK 960 176}{WAIT}'
# The item line: Steel Bottle, quantity 2 (1,180.00 with its tax).
s+='{CLICK 420 211}{WAIT}Steel{ENTER}{WAIT}2{ENTER}{WAIT}'
# First way: Cash, its account, past the reference, 500.
s+='{CLICK 400 587}{WAIT}Cash{ENTER}{WAIT}{ENTER}{WAIT}{TAB}500{TAB}{WAIT}'
# Second way: the "+ another way" box clicked, UPI, HDFC Bank, past the
# reference, 680. Ctrl+A.
s+='{CLICK 380 675}{WAIT}UPI{ENTER}{WAIT}{ENTER}{WAIT}{TAB}680{TAB}{WAIT}^a{WAIT}'
# Shut the company, quit.
s+='^{F3}y{WAIT}{ESC}y'
printf '%s' "$s" > "$tmp/road.txt"
play "$tmp/road.txt"

expect "vouchers out of balance" "$(q "SELECT voucher || ':' || SUM(amount) FROM entries GROUP BY voucher
                                        HAVING SUM(amount) <> 0")" ""
inv=$(q "SELECT v.id FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE t.name='Sales'")
[ "$(printf '%s\n' "$inv" | grep -c .)" = 1 ] || fail "not one invoice: '$inv'"
expect "the invoice" "$(q "SELECT l.name || ' ' || e.amount FROM entries e JOIN ledgers l ON l.id=e.ledger
                           WHERE e.voucher=$inv ORDER BY e.seq" | tr '\n' ';')" \
  "Shree Venkateshwara Hardware and Sanitary Emporium 118000;Sales -100000;CGST -9000;SGST -9000;"
expect "what was received against it" \
  "$(q "SELECT l.name || ' ' || e.amount FROM entries e JOIN ledgers l ON l.id=e.ledger
        WHERE e.voucher <> $inv AND e.amount > 0 ORDER BY l.name" | tr '\n' ';')" \
  "Cash 50000;HDFC Bank 68000;"
echo "layout road: ok"
