#!/usr/bin/env bash
# Plays the tender partners' road on the real program by key script (no
# display): the company (dtenders_make_company: the tender "Road Work" with a
# sale of 10,00,000.00) opened from Select Company; Branches & Tenders > the
# tender menu > Tender Partners: Asha 60 % and Bala 40 %, shared on the books'
# profit; Partner's Money: Asha's capital of 2,00,000 into State Bank; Post
# Partners' Salary and Share for the current period; the Tender Register.
# The sqlite3 program then reads the "tp." records and the Journal.
# Usage: dtenders_script_test.sh <kestoplen> <dtenders_make_company>
set -euo pipefail
exe=$1
make_company=$2
source "$(dirname "$0")/../../support/play_home.sh"
db=$("$make_company" "$KESTOPLEN_HOME/Data")
q() { sqlite3 -batch -noheader "$db" "$1"; }
fail() { echo "$1" >&2; exit 1; }
E='{ENTER}'
# Select Company: the company; the home menu's Branches & Tenders (N), its
# tender row (e): the tender menu.
menu="n{WAIT}e{WAIT}"
s="tender${E}{WAIT}"
# Tender Partners (t), the only tender; two rows of the grid (name, profit %,
# the loss % it fills, Salary only No, no salary), Ctrl+A; the books' profit.
s+="${menu}t{WAIT}${E}{WAIT}"
s+="Asha${E}60${E}${E}${E}${E}Bala${E}40${E}${E}${E}${E}^a{WAIT}s{WAIT}"
# Partner's Money (p): Asha, capital put in, 2,00,000 into State Bank, Ctrl+A.
s+="${menu}p{WAIT}${E}{WAIT}Asha${E}${E}200000${E}State Bank${E}^a{WAIT}"
# Post Partners' Salary and Share (o) for the period, Yes.
s+="${menu}o{WAIT}${E}{WAIT}y{WAIT}"
# The Tender Register (e), then back, shut the company and quit.
s+="${menu}e{WAIT}{ESC}{WAIT}^{F3}y{WAIT}{ESC}y"
printf '%s' "$s" > "$tmp/script.txt"
play "$tmp/script.txt"

road=$(q "SELECT id FROM dims WHERE name='Road Work'")
asha=$(q "SELECT id FROM ledgers WHERE name='Asha (Road Work)'")
bala=$(q "SELECT id FROM ledgers WHERE name='Bala (Road Work)'")
[ -n "$asha" ] && [ -n "$bala" ] || fail "partner ledgers: '$asha' '$bala'"
got=$(q "SELECT v FROM meta WHERE k='tp.$road'")
[ "$got" = "$asha|60|60|0|0;$bala|40|40|0|0" ] || fail "tp.$road: '$got'"
got=$(q "SELECT COALESCE((SELECT v FROM meta WHERE k='tp.basis.$road'),'')")
[ "$got" = "Books" ] || fail "tp.basis.$road: '$got'"
got=$(q "SELECT t.name || ' ' || e.amount || ' ' || v.tender FROM vouchers v JOIN vtypes t ON t.id=v.vtype
         JOIN entries e ON e.voucher=v.id WHERE e.ledger=$asha AND v.narration LIKE 'Capital put in by%'")
[ "$got" = "Receipt -20000000 $road" ] || fail "capital: '$got'"
journal=$(q "SELECT v FROM meta WHERE k LIKE 'tp.posted.$road.%'")
jid=${journal%%|*}
got=$(q "SELECT group_concat(l.name || ':' || e.amount, ', ') FROM (SELECT * FROM entries WHERE voucher=$jid
         ORDER BY seq) e JOIN ledgers l ON l.id=e.ledger")
[ "$got" = "Tender Profit Shared:100000000, Asha (Road Work):-60000000, Bala (Road Work):-40000000" ] ||
  fail "journal $journal: '$got'"
got=$(q "SELECT t.name || ' ' || v.tender || ' ' || (SELECT SUM(amount) FROM entries WHERE voucher=v.id)
         FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE v.id=$jid")
[ "$got" = "Journal $road 0" ] || fail "journal header: '$got'"
echo "partners $asha and $bala; capital; journal $jid: Tender Profit Shared 10,00,000.00 to 6,00,000 + 4,00,000"
