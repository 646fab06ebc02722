#!/usr/bin/env bash
# Drives the real program (a 1024 x 768 work area without a display) through
# the pick lists of a sales voucher in the keyboard mode: a party with a long
# name made from its cell, chosen again with a click on its row of the Ship To
# list, and the saved invoice printed with Alt+P and a click on "PDF" in the
# "Print to" list. The clicks land only where the lists are drawn whole inside
# the window. The books are read back with the sqlite3 program and the PDF
# with qpdf.
# Usage: play_pick_list_test.sh <kestoplen> <pick_list_road.txt>
set -euo pipefail
exe=$1
road=$2
source "$(dirname "$0")/../../../support/play_home.sh"
stand_in_opener
grep -v '^#' "$road" > "$tmp/road.txt"
play "$tmp/road.txt" 120
db=$(ls "$KESTOPLEN_HOME"/Data/*/books.db | head -1)
q() { sqlite3 -batch -noheader "$db" "$1"; }
fail() { echo "$1" >&2; exit 1; }
party="Shree Rajasthan Agro Industries and Cold Storage"
[ "$(q 'SELECT COUNT(*) FROM vouchers')" = 1 ] || fail "expected 1 voucher, found $(q 'SELECT COUNT(*) FROM vouchers')"
[ "$(q "SELECT l.name FROM vouchers v JOIN ledgers l ON l.id=v.party")" = "$party" ] ||
  fail "the invoice is not for $party: $(q 'SELECT v.number, l.name FROM vouchers v LEFT JOIN ledgers l ON l.id=v.party')"
# 1,000.00 of Sales Services: the keys after the Ship To click went to the
# sales ledger's cell, so the click took its row and moved on.
sale=$(q "SELECT -e.amount FROM entries e JOIN ledgers l ON l.id=e.ledger WHERE l.name='Sales Services'")
[ "$sale" = 100000 ] || fail "the invoice does not hold 1,000.00 of Sales Services: '$sale'"
number=$(q "SELECT number FROM vouchers")
shopt -s nullglob
files=("$KESTOPLEN_HOME"/Exports/Sales_"$number"-*.pdf)
[ ${#files[@]} = 1 ] || fail "expected one Sales_$number-*.pdf in Exports, found: $(ls "$KESTOPLEN_HOME/Exports" 2>&1)"
qpdf --check "${files[0]}" > "$tmp/check.txt" || { cat "$tmp/check.txt" >&2; fail "qpdf --check failed"; }
echo "chose Ship To and PDF by click: $(basename "${files[0]}")"
