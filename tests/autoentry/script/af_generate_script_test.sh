#!/usr/bin/env bash
# Generate Sales played by one key script on the real program (keyboard menus,
# no display) over the company af_generate_company makes: Go To (Alt+G) >
# Auto Entry > Generate Sales; the dates kept (the first of the month to the
# working date, inside the current period), no weekly off, a total of
# 50,000.00; accepted, the plan made behind the progress screen, the preview
# saved with Ctrl+A and the Sales Register opened. The sqlite3 program then
# checks the vouchers against the preview (its total is the amount asked; its
# count is the run's summary row), one history row per voucher plus that
# summary, every voucher balanced, and the record of generated vouchers.
# Usage: af_generate_script_test.sh <kestoplen> <af_generate_company>
set -euo pipefail
exe=$1
maker=$2
source "$(dirname "$0")/../../support/play_home.sh"
db=$("$maker" "$KESTOPLEN_HOME/Data")
q() { sqlite3 -batch -noheader "$db" "$1"; }
fail() { echo "$1" >&2; exit 1; }
E='{ENTER}'
W='{WAIT}{WAIT}{WAIT}{WAIT}{WAIT}{WAIT}{WAIT}{WAIT}{WAIT}{WAIT}'
history_before=$(q "SELECT COUNT(*) FROM history")

# Open the company; Go To, Auto Entry, Generate Sales (g). From and To kept;
# the weekly off "x" matches no day; holidays none; the basis kept; 50000.
s="gen${E}{WAIT}%g{WAIT}Auto Entry${E}{WAIT}g{WAIT}"
s+="${E}${E}x${E}${E}${E}50000${E}"
# Accept the form (Ctrl+A): the plan runs behind the progress screen, then the
# preview; Ctrl+A saves every invoice, the register opens; back and quit.
s+="^a${W}${W}${W}^a${W}${W}${W}{ESC}{WAIT}{ESC}{ESC}{ESC}{ESC}y"
printf '%s' "$s" > "$tmp/script.txt"
play "$tmp/script.txt" 120

n=$(q "SELECT COUNT(*) FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE t.name='Sales'")
[ "$n" -gt 0 ] || fail "no sales voucher was saved"
# The preview's total: the amount asked, met to the paisa.
total=$(q "SELECT SUM(e.amount) FROM vouchers v JOIN vtypes t ON t.id=v.vtype JOIN entries e ON e.voucher=v.id
           AND e.seq=(SELECT MIN(seq) FROM entries WHERE voucher=v.id) WHERE t.name='Sales'")
[ "$total" = "5000000" ] || fail "the invoices total $total paise, not 5000000"
# The preview's count, as the run's summary row gives it.
summary=$(q "SELECT name FROM history WHERE action='Generated' AND name NOT LIKE 'Sales No. %'")
[ "$summary" = "$n Sales vouchers" ] || fail "summary row '$summary' for $n vouchers"
got=$(q "SELECT COUNT(*) FROM history WHERE kind='Voucher' AND action='Generated' AND name LIKE 'Sales No. %'")
[ "$got" = "$n" ] || fail "$got history rows for $n vouchers"
history_after=$(q "SELECT COUNT(*) FROM history")
[ $((history_after - history_before)) = $((n + 1)) ] || fail "history grew by $((history_after - history_before))"
got=$(q "SELECT COUNT(*) FROM (SELECT voucher FROM entries GROUP BY voucher HAVING SUM(amount)<>0)")
[ "$got" = "0" ] || fail "$got vouchers do not balance"
got=$(q "SELECT COUNT(*) FROM gen_vouchers g JOIN vouchers v ON v.id=g.voucher")
[ "$got" = "$n" ] || fail "the generated record holds $got of $n vouchers"
got=$(q "SELECT basis FROM gen_runs")
[ "$got" = "total" ] || fail "generated run basis '$got'"
echo "saved $n generated vouchers"
