#!/usr/bin/env bash
# Depreciation played by one key script on the real program (keyboard menus,
# no display) over the company am_depreciation_company makes: Go To (Alt+G) >
# Auto Entry > Post depreciation entry for the year, the year and date kept
# (the financial year holding today, journal on its last day), Ctrl+A; the
# journal opens; back, and the same posting once more. The sqlite3 program
# then checks that one automatic journal stands for the year, on its last day,
# balanced, with 15,000.00 for the Plant and 5,000.00 for the Van to the debit
# of a Depreciation ledger under Indirect Expenses.
# Usage: am_depreciation_script_test.sh <kestoplen> <am_depreciation_company>
set -euo pipefail
exe=$1
maker=$2
source "$(dirname "$0")/../../support/play_home.sh"
db=$("$maker" "$KESTOPLEN_HOME/Data")
q() { sqlite3 -batch -noheader "$db" "$1"; }
fail() { echo "$1" >&2; exit 1; }
E='{ENTER}'

# The financial year (from April) that holds today: its last day.
year=$(date +%Y)
[ "$(date +%m)" -ge 4 ] && year=$((year + 1))
year_end="${year}0331"

# Open the company; Go To, Auto Entry, Post depreciation (p), Ctrl+A: the
# journal opens; back to the menu and post again; back and quit.
s="dep${E}{WAIT}%g{WAIT}Auto Entry${E}{WAIT}p{WAIT}^a{WAIT}{ESC}{WAIT}"
s+="p{WAIT}^a{WAIT}{ESC}{WAIT}{ESC}{ESC}{ESC}{ESC}y"
printf '%s' "$s" > "$tmp/script.txt"
play "$tmp/script.txt" 90

journals="SELECT v.id FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE t.name='Journal'"
got=$(q "SELECT COUNT(*) FROM ($journals)")
[ "$got" = "1" ] || fail "$got journals after posting twice, not 1"
got=$(q "SELECT date FROM vouchers WHERE id IN ($journals)")
[ "$got" = "$year_end" ] || fail "the journal is dated $got, not $year_end"
got=$(q "SELECT SUM(amount) FROM entries WHERE voucher IN ($journals)")
[ "$got" = "0" ] || fail "the journal does not balance: $got"
got=$(q "SELECT l.name || ' ' || e.amount FROM entries e JOIN ledgers l ON l.id=e.ledger
         WHERE e.voucher IN ($journals) ORDER BY l.name")
want=$'Depreciation 2000000\nPlant -1500000\nVan -500000'
[ "$got" = "$want" ] || fail "journal lines: $got"
got=$(q "SELECT g.name FROM ledgers l JOIN groups g ON g.id=l.grp WHERE l.name='Depreciation'")
[ "$got" = "Indirect Expenses" ] || fail "the Depreciation ledger stands under '$got'"
echo "one journal of 20,000.00 on $year_end"
