#!/usr/bin/env bash
# Plays the balance sheet of a large company on the real program and moves
# about in it: open "Steps Road", Alt+G to the Balance Sheet (its closing
# stock walked behind the progress screen), Alt+F2 to end the period on the
# 31st of May, Enter on its first line to drill into that group and Esc back,
# then Alt+E exports what the screen then shows, with the form's defaults.
# The export must be the balance sheet as at the new end, its creditor and
# closing stock those a plain SQL sum over the books gives; the books must
# be as they were, and no crash log written.
# Usage: dates_script_test.sh <kestoplen> <make_company>
set -euo pipefail
exe=$1
make_company=$2
source "${BASH_SOURCE%/*}/../../../support/play_home.sh"
stand_in_opener
fail() { echo "$1" >&2; [ -f "$KESTOPLEN_HOME/crash.log" ] && cat "$KESTOPLEN_HOME/crash.log" >&2; exit 1; }
db=$("$make_company" "$KESTOPLEN_HOME/Data")
q() { sqlite3 -batch -noheader -readonly "$db" "$1"; }
lines=$(q "SELECT COUNT(*) FROM inv")
# The books begin with the financial year of today; the new end is its 31st of May.
year=$(date +%Y)
[ "$(date +%-m)" -lt 4 ] && year=$((year - 1))
yy=$(printf '%02d' $((year % 100)))
end="31-May-$yy"

waits=$(printf '{WAIT}%.0s' $(seq 1 20))
s="steps{ENTER}{WAIT}%gBalance Sheet{ENTER}${waits}"
s+="%{F2}{WAIT}{ENTER}31-5-${yy}{ENTER}${waits}"   # From left empty: the year's start
s+="{ENTER}{WAIT}${waits}{ESC}{WAIT}"                  # into the first line's group, and back
s+="%e{WAIT}^a{WAIT}{ESC}{WAIT}"                        # exported as shown
s+="^{F3}y{WAIT}{ESC}y"
printf '%s' "$s" > "$tmp/script.txt"
play "$tmp/script.txt" 180
[ -e "$KESTOPLEN_HOME/crash.log" ] && fail "the program wrote a crash log"
[ "$(q "SELECT COUNT(*) FROM inv")" = "$lines" ] || fail "the item lines changed"

book=$(ls "$KESTOPLEN_HOME"/Exports/Balance_Sheet*.xls 2>/dev/null | head -1)
[ -n "$book" ] || fail "no balance sheet exported: $(ls "$KESTOPLEN_HOME/Exports" 2>/dev/null | tr '\n' ' ')"
grep -q "$end" "$book" || fail "the export is not as at $end"
# The amounts the export holds, as numbers.
numbers=$(grep -o 'ss:Type="Number">[^<]*' "$book" | sed 's/.*>//' | tr '\n' ' ')
# The creditor's balance and the closing stock (10 Nos at 100 and 2 bought at
# 110, first in first out) as plain SQL sums, in rupees.
creditors=$(q "SELECT printf('%.2f', -SUM(e.amount) / 100.0) FROM entries e JOIN vouchers v ON v.id=e.voucher
               JOIN ledgers l ON l.id=e.ledger JOIN groups g ON g.id=l.grp
               WHERE g.name='Sundry Creditors' AND v.date <= ${year}0531")
stock=$(q "SELECT printf('%.2f', ((SELECT SUM(amount) FROM item_openings)
                                  + (SELECT SUM(amount) FROM inv WHERE qty > 0)) / 100.0)")
has() { for n in $numbers; do [ "$(printf '%.2f' "$n")" = "$1" ] && return 0; done; return 1; }
has "$creditors" || fail "the creditors $creditors are not among the export's amounts: $numbers"
has "$stock" || fail "the closing stock $stock is not among the export's amounts: $numbers"
echo "balance sheet as at $end: creditors $creditors, closing stock $stock"
