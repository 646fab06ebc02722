#!/usr/bin/env bash
# Drives the Modern document forms of the real program by a key-and-mouse
# script (a 1024 x 768 work area without a display) and reads what they saved
# with the sqlite3 program. The company (m33_make_company) keeps a phone by
# serial number and a bank that takes UPI. The first road: the frame's
# "Ctrl+Alt+T Modern mode" button; F8 with a customer made by Alt+C from the
# party list, two serial numbers picked on the phone's line, part paid by
# UPI, Ctrl+A; F6 for her settling that invoice's bill with Enter; Home's
# "+ Add More" > Expense at 18 % claiming ITC; F4 from Cash to the bank; a
# service job saved, then reopened and marked Done. The second road opens
# the invoice from Sale Invoices and deletes it: its own UPI payment goes
# with it, the later Payment-In stays.
# The program plays up to 40 keys between two frames and a screen's click
# areas are those of its last frame, so every click that opens a screen or a
# list is followed by {WAIT}.
# Usage: m33_forms_road_test.sh <kestoplen> <m33_make_company>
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
# The id of the one voucher of the type (fails when there is not exactly one).
only() {
  local ids
  ids=$(q "SELECT v.id FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE t.name='$1' ${2:-}")
  [ "$(printf '%s\n' "$ids" | grep -c .)" = 1 ] || fail "not one $1 voucher ${2:-}: '$ids'"
  echo "$ids"
}
# Every voucher's entries add up to nothing.
balanced() {
  expect "vouchers out of balance" "$(q "SELECT voucher || ':' || SUM(amount) FROM entries GROUP BY voucher
                                          HAVING SUM(amount) <> 0")" ""
}
# "ledger amount" of each entry of the voucher, in order.
entries() {
  q "SELECT l.name || ' ' || e.amount FROM entries e JOIN ledgers l ON l.id=e.ledger WHERE e.voucher=$1
     ORDER BY e.seq" | tr '\n' ';'
}

# ---- the first road: the forms save -----------------------------------------
s='road{ENTER}{WAIT}{CLICK 300 742}{WAIT}'
# F8: the customer made from the list with Alt+C (her form saved with Ctrl+A),
# the date kept, the phone on line 1, quantity 2: the serial card opens on
# its own; SN-A1 clicked in the first list, the next one taken with Enter and
# the card saved. Paid by: UPI (clicked in the modes' list), its account
# taken, the reference left blank and 5,000 received. Ctrl+A.
s+='{F8}{WAIT}Meena Stores%c{WAIT}^a{WAIT}{ENTER}Smart{ENTER}{WAIT}2{ENTER}{WAIT}'
s+='{CLICK 345 239}{WAIT}{ENTER}{WAIT}^a{WAIT}'
s+='{CLICK 295 587}{WAIT}{CLICK 780 150}{WAIT}{ENTER}{TAB}5000{TAB}{WAIT}^a{WAIT}'
# F6: the customer; Enter past the amount and the payment type to her one
# open bill, whose Enter takes all that is pending. Ctrl+A.
s+='{F6}{WAIT}Meena{ENTER}{WAIT}{ENTER}{WAIT}{ENTER}{WAIT}{ENTER}{WAIT}^a{WAIT}'
# + Add More > Expense: Shop Repairs, no supplier, no bill number, 2,000 at
# 18 %, ITC claimed. Ctrl+A.
s+='{CLICK 815 152}{WAIT}{CLICK 476 308}{WAIT}Shop Repairs{ENTER}{WAIT}{ENTER}{WAIT}{ENTER}{WAIT}2000{ENTER}{WAIT}'
s+='18{ENTER}{WAIT}{ENTER}{WAIT}^a{WAIT}'
# F4: 10,000 from Cash to HDFC Bank. Ctrl+A.
s+='{F4}{WAIT}Cash{ENTER}{WAIT}HDFC{ENTER}{WAIT}10000{ENTER}{WAIT}^a{WAIT}'
# Service Jobs > + New Service Job: a repair of her phone SN-C3, saved; the
# job reopened from its row, Status Done clicked, saved.
s+='{CLICK 93 406}{WAIT}{CLICK 945 104}{WAIT}{ENTER}{ENTER}Meena{ENTER}{WAIT}9845012345{ENTER}Smart{ENTER}{WAIT}'
s+='SN-C3{ENTER}Screen flickers{ENTER}{WAIT}^a{WAIT}{CLICK 400 294}{WAIT}{CLICK 617 304}{WAIT}^a{WAIT}'
# Shut the company, quit.
s+='^{F3}y{WAIT}{ESC}y'
printf '%s' "$s" > "$tmp/forms.txt"
play "$tmp/forms.txt"

balanced
inv=$(only Sales)
meena=$(q "SELECT id FROM ledgers WHERE name='Meena Stores'")
[ -n "$meena" ] || fail "no ledger for the customer made with Alt+C"
expect "the invoice" "$(entries "$inv")" "Meena Stores 2360000;Sales -2000000;CGST -180000;SGST -180000;"
expect "the invoice's record (not walk-in, no bill discount)" "$(q "SELECT v FROM meta WHERE k='qdoc.$inv'")" "0|0"
expect "the serial numbers going out" \
  "$(q "SELECT batch || ' ' || qty FROM inv WHERE voucher=$inv ORDER BY id" | tr '\n' ';')" "SN-A1 1.0;SN-B7 1.0;"
upi=$(q "SELECT v FROM meta WHERE k='qpay.$inv'")
[ -n "$upi" ] || fail "the invoice names no payment"
expect "the UPI part into the bank" "$(entries "$upi")" "Meena Stores -500000;HDFC Bank 500000;"
later=$(only Receipt "AND v.id <> $upi")
expect "the Payment-In" "$(entries "$later")" "Meena Stores -1860000;Cash 1860000;"
case "$(q "SELECT v FROM meta WHERE k='qmoney.$later'")" in
  in\|invoice\|*) ;;
  *) fail "the Payment-In's record: '$(q "SELECT v FROM meta WHERE k='qmoney.$later'")'" ;;
esac
expect "the bill and what settled it" \
  "$(q "SELECT kind || ' ' || name || ' ' || amount || ' ' || (voucher=$inv) || (voucher=$upi) || (voucher=$later)
        FROM bills WHERE ledger=$meena ORDER BY id" | tr '\n' ';')" \
  "New Ref Sale-1 2360000 100;Agst Ref Sale-1 -500000 010;Agst Ref Sale-1 -1860000 001;"
expect "the bill left open" "$(q "SELECT SUM(amount) FROM bills WHERE ledger=$meena AND name='Sale-1'")" "0"
exp=$(only Purchase)
expect "the expense with its input tax" "$(entries "$exp")" "Shop Repairs 200000;CGST 18000;SGST 18000;Cash -236000;"
# not an asset, 18 %, ITC claimed, no separate payment, 2,000 before tax, no supplier
expect "the expense's record" "$(q "SELECT v FROM meta WHERE k='qexp.$exp'")" "0|18|1|0|200000|0"
contra=$(only Contra)
expect "the transfer" "$(entries "$contra")" "HDFC Bank 1000000;Cash -1000000;"
expect "the service job" "$(q "SELECT no || ' ' || party || ' ' || product || ' ' || serial || ' ' || status FROM svc_jobs")" \
  "J-1 $meena Smart Phone SN-C3 Done"
expect "the job's history" "$(q "SELECT text FROM svc_log ORDER BY rowid" | tr '\n' ';')" \
  "Job opened: Repair;Status: Open -> Done.;"

# ---- the second road: the invoice deleted ------------------------------------
# The program opens in the mode it was left in. Sale (its Sale Invoices), the
# invoice's row, Delete, Enter for yes.
s='road{ENTER}{WAIT}{CLICK 68 254}{WAIT}{CLICK 400 299}{WAIT}{CLICK 730 732}{WAIT}{ENTER}{WAIT}'
s+='^{F3}y{WAIT}{ESC}y'
printf '%s' "$s" > "$tmp/delete.txt"
play "$tmp/delete.txt"

balanced
expect "vouchers after the delete" \
  "$(q "SELECT t.name || ' ' || v.id FROM vouchers v JOIN vtypes t ON t.id=v.vtype ORDER BY v.id" | tr '\n' ';')" \
  "$(printf '%s\n' "Receipt $later" "Purchase $exp" "Contra $contra" | sort -k2 -n | tr '\n' ';')"
expect "the invoice's lines" "$(q "SELECT COUNT(*) FROM inv WHERE voucher IN ($inv, $upi)")" "0"
expect "the bills left" \
  "$(q "SELECT kind || ' ' || name || ' ' || amount || ' ' || voucher FROM bills WHERE ledger=$meena" | tr '\n' ';')" \
  "Agst Ref Sale-1 -1860000 $later;"
expect "the invoice's payment list" "$(q "SELECT v FROM meta WHERE k='qpay.$inv'")" ""
expect "the UPI payment's record" "$(q "SELECT IFNULL(v, '') FROM meta WHERE k='qmoney.$upi'")" ""
expect "the Payment-In kept" "$(entries "$later")" "Meena Stores -1860000;Cash 1860000;"
expect "the job kept" "$(q "SELECT COUNT(*) FROM svc_jobs WHERE status='Done'")" "1"
echo "invoice $inv with payment $upi saved and deleted; Payment-In $later, expense $exp, transfer $contra and job J-1 kept"
