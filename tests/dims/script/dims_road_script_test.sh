#!/usr/bin/env bash
# The whole road of branches, tenders and business groups, played by one key
# script on the real program (keyboard menus, no display) over the folder
# dims_road_company makes. In Dims Road Traders, from the home menu's
# "Branches & Tenders": a branch North and a tender Dam run by it, 5,000.00
# moved from the head office's cash to North's bank, 4 Widgets moved from the
# main godown to North's own (at cost, 50.00 each); then the tender menu for
# the tender Road Work: partners Asha 60 % and Bala 40 % on the books' profit,
# Asha's capital of 2,00,000 into State Bank, their shares posted for the
# period, and the Tender Register. The company shut, Select Company opens the
# group Mehta Group, its home opens Bharat Stores, and a party is created
# there. The sqlite3 program then reads everything back: the places, the
# vouchers and their "mbx." rows pointing both ways, the Inter-Branch Account
# at nil, the partners' records and the posting Journal, and the party in
# Bharat Stores and Asha Traders but not in Chetan Agencies (which asks for
# logins and nobody is signed in: Bharat keeps owing it the party), with no
# name twice in any business.
# Usage: dims_road_script_test.sh <kestoplen> <dims_road_company>
set -euo pipefail
exe=$1
maker=$2
source "$(dirname "$0")/../../support/play_home.sh"
printf 'Mode=Tally\r\nGroups=Yes\r\n' > "$KESTOPLEN_HOME/KestoPlen.ini"
mapfile -t dbs < <("$maker" "$KESTOPLEN_HOME/Data")
db=${dbs[0]} asha=${dbs[1]} bharat=${dbs[2]} chetan=${dbs[3]} delta=${dbs[4]}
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
# The tender menu (N, then its tender row e); each row asks which tender:
# "road" finds Road Work in the list.
menu="n{WAIT}e{WAIT}"
# Tender Partners (t): two rows of the grid (name, profit %, the loss % it
# fills, Salary only No, no salary), Ctrl+A; the books' profit.
s+="${menu}t{WAIT}road${E}{WAIT}"
s+="Asha${E}60${E}${E}${E}${E}Bala${E}40${E}${E}${E}${E}^a{WAIT}s{WAIT}"
# Partner's Money (p): Asha, capital put in, 2,00,000 into State Bank, Ctrl+A.
s+="${menu}p{WAIT}road${E}{WAIT}Asha${E}${E}200000${E}State Bank${E}^a{WAIT}"
# Post Partners' Salary and Share (o) for the period, Yes.
s+="${menu}o{WAIT}road${E}{WAIT}y{WAIT}"
# The Tender Register (e), back, and the company shut.
s+="${menu}e{WAIT}{ESC}{WAIT}^{F3}y{WAIT}"
# Select Company: the group row; its home opens Bharat Stores (h), where a
# party is created (Create > Ledger, under Sundry Debtors); shut and quit.
s+="mehta${E}{WAIT}h{WAIT}"
s+="clKiran Textiles${E}${E}Sundry Debtors${E}^a{WAIT}"
s+="{ESC}{ESC}{WAIT}^{F3}y{WAIT}"
# Delta Supplies joins the group: Group Reports (U), its fourth row
# "Business Group (settings)", the group's name, Ctrl+A; shut and quit.
s+="delta${E}{WAIT}u{WAIT}{DOWN}{DOWN}{DOWN}${E}{WAIT}Mehta Group^a{WAIT}"
s+="^{F3}y{WAIT}{ESC}y"
printf '%s' "$s" > "$tmp/script.txt"
play "$tmp/script.txt" 180

# ---- branches and transfers --------------------------------------------------
got=$(q "SELECT d.dkind || ' ' || d.name || ' ' || COALESCE(b.name,'-') FROM dims d LEFT JOIN dims b ON b.id=d.branch
         ORDER BY d.id")
[ "$got" = "Tender Road Work -
Branch North -
Tender Dam North" ] || fail "branch and tenders: '$got'"
# Every voucher in order: the maker's sale, the five of the two transfers, the
# capital and the posting Journal (its period, today's financial year, cut).
got=$(q "SELECT t.name || '|' || COALESCE(d.name,'HO') || '|' || COALESCE(r.name,'-') || '|' ||
         CASE WHEN instr(v.narration, ' 1-Apr-') > 0 THEN substr(v.narration, 1, instr(v.narration, ' 1-Apr-') - 1)
         ELSE v.narration END
         FROM vouchers v JOIN vtypes t ON t.id=v.vtype LEFT JOIN dims d ON d.id=v.branch
         LEFT JOIN dims r ON r.id=v.tender ORDER BY v.id")
[ "$got" = "Sales|HO|Road Work|
Payment|HO|-|Sent to North - seed money
Receipt|North|-|Received from Head Office - seed money
Stock Journal|HO|-|Goods from Main Location to North Godown - KA01 1234
Journal|HO|-|Goods sent to North (North Godown) - KA01 1234
Journal|North|-|Goods received from Head Office (Main Location) - KA01 1234
Receipt|HO|Road Work|Capital put in by Asha (Road Work)
Journal|HO|Road Work|Partners' salary and share of Road Work" ] || fail "vouchers: '$got'"
# Every voucher balances; the money moved and the goods' value (4 x 50.00).
got=$(q "SELECT COUNT(*) FROM (SELECT voucher FROM entries GROUP BY voucher HAVING SUM(amount)<>0)")
[ "$got" = 0 ] || fail "unbalanced vouchers: $got"
got=$(q "SELECT SUM(e.amount) || ' ' || SUM(ABS(e.amount)) FROM entries e JOIN ledgers l ON l.id=e.ledger
         WHERE l.name='Inter-Branch Account'")
[ "$got" = "0 1040000" ] || fail "Inter-Branch Account: '$got'"
# Each voucher of a transfer has its link row, and every id a row names names it back.
got=$(q "SELECT COUNT(*) FROM vouchers v WHERE (v.narration LIKE 'Sent to %' OR v.narration LIKE 'Received from %'
         OR v.narration LIKE 'Goods %') AND NOT EXISTS (SELECT 1 FROM meta WHERE k='mbx.' || v.id)")
[ "$got" = 0 ] || fail "transfer vouchers without a link row: $got"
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

# ---- tender partners ---------------------------------------------------------
road=$(q "SELECT id FROM dims WHERE name='Road Work'")
pa=$(q "SELECT id FROM ledgers WHERE name='Asha (Road Work)'")
pb=$(q "SELECT id FROM ledgers WHERE name='Bala (Road Work)'")
[ -n "$pa" ] && [ -n "$pb" ] || fail "partner ledgers: '$pa' '$pb'"
got=$(q "SELECT v FROM meta WHERE k='tp.$road'")
[ "$got" = "$pa|60|60|0|0;$pb|40|40|0|0" ] || fail "tp.$road: '$got'"
got=$(q "SELECT COALESCE((SELECT v FROM meta WHERE k='tp.basis.$road'),'')")
[ "$got" = "Books" ] || fail "tp.basis.$road: '$got'"
got=$(q "SELECT t.name || ' ' || e.amount || ' ' || v.tender FROM vouchers v JOIN vtypes t ON t.id=v.vtype
         JOIN entries e ON e.voucher=v.id WHERE e.ledger=$pa AND v.narration LIKE 'Capital put in by%'")
[ "$got" = "Receipt -20000000 $road" ] || fail "capital: '$got'"
journal=$(q "SELECT v FROM meta WHERE k LIKE 'tp.posted.$road.%'")
jid=${journal%%|*}
[ -n "$jid" ] || fail "no posting mark"
got=$(q "SELECT group_concat(l.name || ':' || e.amount, ', ') FROM (SELECT * FROM entries WHERE voucher=$jid
         ORDER BY seq) e JOIN ledgers l ON l.id=e.ledger")
[ "$got" = "Tender Profit Shared:100000000, Asha (Road Work):-60000000, Bala (Road Work):-40000000" ] ||
  fail "journal $journal: '$got'"
got=$(q "SELECT t.name || ' ' || v.tender || ' ' || (SELECT SUM(amount) FROM entries WHERE voucher=v.id)
         FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE v.id=$jid")
[ "$got" = "Journal $road 0" ] || fail "journal header: '$got'"

# ---- the group ---------------------------------------------------------------
gq() { sqlite3 -batch -noheader "$1" "$2"; }
chetan_dir=$(basename "$(dirname "$chetan")")
party="SELECT l.name || ' / ' || g.name FROM ledgers l JOIN groups g ON g.id=l.grp WHERE l.name='Kiran Textiles'"
got=$(gq "$bharat" "$party")
[ "$got" = "Kiran Textiles / Sundry Debtors" ] || fail "Bharat Stores: '$got'"
got=$(gq "$asha" "$party")
[ "$got" = "Kiran Textiles / Sundry Debtors" ] || fail "Asha Traders: '$got'"
got=$(gq "$chetan" "SELECT count(*) FROM ledgers WHERE name='Kiran Textiles'")
[ "$got" = "0" ] || fail "Chetan Agencies asks for logins, yet has the party: '$got'"
got=$(gq "$db" "SELECT count(*) FROM ledgers WHERE name='Kiran Textiles'")
[ "$got" = "0" ] || fail "Dims Road Traders is in no group, yet has the party: '$got'"
for f in "$asha" "$bharat" "$chetan" "$db"; do
  got=$(gq "$f" "SELECT lower(name) FROM ledgers GROUP BY lower(name) HAVING count(*)>1")
  [ -z "$got" ] || fail "$f: names twice: $got"
  got=$(gq "$f" "PRAGMA foreign_key_check")
  [ -z "$got" ] || fail "$f: foreign keys: $got"
  got=$(gq "$f" "SELECT count(*) FROM mb_intents WHERE member NOT LIKE '%/$chetan_dir/books.db'" 2>/dev/null ||
        echo 0)
  [ "$got" = "0" ] || fail "$f: intents left: $got"
done
# Chetan Agencies asks for logins: Bharat Stores still owes it the party, for
# an entry by a user who may alter its masters there.
got=$(gq "$bharat" "SELECT count(*) FROM mb_intents WHERE kind='party' AND member LIKE '%/$chetan_dir/books.db'")
[ "$got" = "1" ] || fail "Bharat Stores does not owe Chetan Agencies the party: '$got'"
# The join: Delta is in the group, has the group's party, and Asha and Bharat
# have Delta's parties and items; Chetan (logins) is still owed the join.
got=$(gq "$delta" "SELECT v FROM meta WHERE k='mb_group'")
[ "$got" = "Mehta Group" ] || fail "Delta Supplies' group: '$got'"
parties="SELECT group_concat(name, ',') FROM (SELECT name FROM ledgers WHERE name LIKE 'Delta Party %' OR
         name='Kiran Textiles' ORDER BY name)"
items="SELECT group_concat(i.name || '/' || g.name, ',') FROM (SELECT * FROM items ORDER BY name) i
       JOIN stock_groups g ON g.id=i.grp WHERE i.name IN ('Chisel','Hammer','Spanner')"
want_parties=$(gq "$delta" "$parties")
want_items=$(gq "$delta" "$items")
[ "$want_items" = "Chisel/Hand Tools,Hammer/Hand Tools,Spanner/Hand Tools" ] || fail "Delta's items: '$want_items'"
for f in "$asha" "$bharat"; do
  got=$(gq "$f" "$parties")
  [ "$got" = "$want_parties" ] || fail "$f: parties '$got', Delta Supplies has '$want_parties'"
  got=$(gq "$f" "$items")
  [ "$got" = "$want_items" ] || fail "$f: items '$got'"
done
case "$want_parties" in *"Kiran Textiles"*) ;; *) fail "Delta Supplies lacks Kiran Textiles: '$want_parties'" ;; esac
got=$(gq "$delta" "SELECT count(*) FROM mb_intents WHERE kind='join' AND member LIKE '%/$chetan_dir/books.db'")
[ "$got" = "1" ] || fail "Delta Supplies does not owe Chetan Agencies the join: '$got'"
got=$(gq "$delta" "SELECT count(*) FROM mb_intents WHERE member NOT LIKE '%/$chetan_dir/books.db'")
[ "$got" = "0" ] || fail "Delta Supplies: intents left: $got"

echo "branch, tender, money and goods moved; partners, capital and shares posted in tender $road;"
echo "Kiran Textiles saved in Bharat Stores is in Asha Traders; Chetan Agencies still owed it;"
echo "Delta Supplies joined Mehta Group: its masters in Asha and Bharat, theirs in Delta; Chetan owed the join"
