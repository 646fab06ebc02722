#!/usr/bin/env bash
# Plays a new user's first steps in the keyboard mode on the real program:
# open "Kesar Traders", Create > Ledger "Trial Party" under Sundry Debtors
# with no GSTIN; Esc on the next field asks "Quit without saving?" and Esc
# there goes back to the work, so Ctrl+A saves the ledger; then the Profit &
# Loss A/c exported with the form's defaults. Afterwards sqlite3 reads the
# party (Unregistered, as a party without a GSTIN is) and the workbook must
# have a readable name and its amounts as numbers.
# Usage: first_month_script_test.sh <kestoplen> <make_company>
set -euo pipefail
exe=$1
make_company=$2
source "$(dirname "$0")/../../support/play_home.sh"
stand_in_opener
fail() { echo "$1" >&2; [ -f "$KESTOPLEN_HOME/crash.log" ] && cat "$KESTOPLEN_HOME/crash.log" >&2; exit 1; }
db=$("$make_company" "$KESTOPLEN_HOME/Data")

s='kesar{ENTER}{WAIT}c{WAIT}'
s+='lTrial Party{ENTER}{ENTER}Sundry Debtors{ENTER}'   # name, alias, Under
s+='{ESC}{WAIT}{ESC}{WAIT}^a{WAIT}{ESC}{WAIT}{ESC}{WAIT}' # Esc: the question; Esc: No; Ctrl+A saves
s+='p{WAIT}%e{WAIT}^a{WAIT}{ESC}{WAIT}'                 # Profit & Loss A/c exported
s+='^{F3}y{WAIT}{ESC}y'
printf '%s' "$s" > "$tmp/script.txt"
play "$tmp/script.txt"

got=$(sqlite3 -batch -noheader "$db" "SELECT l.reg_type || ' ' || g.name || ' [' || COALESCE(l.gstin,'') || ']'
                                      FROM ledgers l JOIN groups g ON g.id=l.grp WHERE l.name='Trial Party'")
[ "$got" = "Unregistered Sundry Debtors []" ] || fail "the party typed: '$got' (Esc must not throw the form away)"
book=$(ls "$KESTOPLEN_HOME"/Exports/Profit_and_Loss_A_c_*.xls 2>/dev/null | head -1)
[ -n "$book" ] || fail "no readable export name: $(ls "$KESTOPLEN_HOME/Exports" 2>/dev/null | tr '\n' ' ')"
grep -q 'ss:Type="Number"' "$book" || fail "the amounts of $book are not numbers"
echo "first month road played: Trial Party $got, $(basename "$book")"
