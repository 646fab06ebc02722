#!/usr/bin/env bash
# Plays a key script on the real program (keyboard menus, no display) in the
# company make_dims_company makes: from the home menu's "Branches & Tenders",
# a branch North and a tender Dam run by it, 5,000.00 moved from the head
# office's cash to North's bank, and 4 Widgets moved from the main godown to
# North's own godown (at cost, 50.00 each). The sqlite3 program then reads
# back the masters, the five vouchers, their "mbx." rows pointing both ways,
# and the Inter-Branch Account at nil.
# Usage: dplaces_script_test.sh <kestoplen> <make_dims_company>
set -euo pipefail
exe=$1
make_company=$2
source "$(dirname "$0")/../../support/play_home.sh"
db=$("$make_company" "$KESTOPLEN_HOME/Data")
q() { sqlite3 -batch -noheader "$db" "$1"; }
fail() { echo "$1" >&2; exit 1; }
E='{ENTER}'
# Open the company; Branches & Tenders (N): Branch Creation (B), the name,
# Ctrl+A; again, Tender Creation (T): name, number, client, site, run by North.
s="dims${E}{WAIT}"
s+="n{WAIT}b{WAIT}North^a{WAIT}"
s+="n{WAIT}t{WAIT}Dam${E}WO-7${E}PWD${E}Dam Site${E}North${E}^a{WAIT}"
# Money Transfer (M): date and Head Office kept, Cash kept, to North, received
# in HDFC Bank, 5000, a narration, Ctrl+A.
s+="n{WAIT}m{WAIT}${E}${E}${E}North${E}HDFC${E}5000${E}seed money^a{WAIT}"
# Goods Transfer (G): date kept, from Main Location to North's godown, a
# narration, Ctrl+A; the item grid: Widget, no batch, 4, rate blank, Ctrl+A.
s+="n{WAIT}g{WAIT}${E}Main${E}North${E}KA01 1234^a{WAIT}Widget${E}${E}4${E}${E}^a{WAIT}"
# Shut the company and quit.
s+="^{F3}y{WAIT}{ESC}y"
printf '%s' "$s" > "$tmp/script.txt"
play "$tmp/script.txt"

got=$(q "SELECT d.dkind || ' ' || d.name || ' ' || COALESCE(b.name,'-') FROM dims d LEFT JOIN dims b ON b.id=d.branch
         ORDER BY d.id")
[ "$got" = "Branch North -
Tender Dam North" ] || fail "branch and tender: '$got'"
got=$(q "SELECT t.name || '|' || COALESCE(d.name,'HO') || '|' || v.narration FROM vouchers v JOIN vtypes t ON t.id=v.vtype
         LEFT JOIN dims d ON d.id=v.branch ORDER BY v.id")
[ "$got" = "Payment|HO|Sent to North - seed money
Receipt|North|Received from Head Office - seed money
Stock Journal|HO|Goods from Main Location to North Godown - KA01 1234
Journal|HO|Goods sent to North (North Godown) - KA01 1234
Journal|North|Goods received from Head Office (Main Location) - KA01 1234" ] || fail "vouchers: '$got'"
# Every voucher balances; the money moved and the goods' value (4 x 50.00).
got=$(q "SELECT COUNT(*) FROM (SELECT voucher FROM entries GROUP BY voucher HAVING SUM(amount)<>0)")
[ "$got" = 0 ] || fail "unbalanced vouchers: $got"
got=$(q "SELECT SUM(e.amount) || ' ' || SUM(ABS(e.amount)) FROM entries e JOIN ledgers l ON l.id=e.ledger
         WHERE l.name='Inter-Branch Account'")
[ "$got" = "0 1040000" ] || fail "Inter-Branch Account: '$got'"
# Each voucher has its link row, and every id a row names names it back.
got=$(q "SELECT COUNT(*) FROM vouchers v WHERE NOT EXISTS (SELECT 1 FROM meta WHERE k='mbx.' || v.id)")
[ "$got" = 0 ] || fail "vouchers without a link row: $got"
got=$(q "WITH RECURSIVE parts(src, rest, id) AS (
           SELECT CAST(substr(k,5) AS INTEGER), v || '|', NULL FROM meta WHERE k LIKE 'mbx.%'
           UNION ALL SELECT src, substr(rest, instr(rest,'|')+1), CAST(substr(rest,1,instr(rest,'|')-1) AS INTEGER)
           FROM parts WHERE rest<>'')
         SELECT COUNT(*) FROM parts p WHERE p.id IS NOT NULL AND (
           NOT EXISTS (SELECT 1 FROM vouchers WHERE id=p.id) OR
           NOT EXISTS (SELECT 1 FROM meta WHERE k='mbx.' || p.id AND ('|' || v || '|') LIKE '%|' || p.src || '|%'))")
[ "$got" = 0 ] || fail "link rows not pointing both ways: $got"
got=$(q "SELECT COUNT(*) FROM meta WHERE k LIKE 'mbx.%'")
[ "$got" = 5 ] || fail "link rows: $got"
got=$(q "SELECT g.name || ' ' || SUM(CASE i.role WHEN 2 THEN i.qty ELSE -i.qty END) FROM inv i JOIN godowns g
         ON g.id=i.godown GROUP BY g.name ORDER BY g.name")
[ "$got" = "Main Location -4.0
North Godown 4.0" ] || fail "goods moved: '$got'"
echo "branch, tender, money and goods moved; 5 linked vouchers; Inter-Branch Account nil"
