#!/usr/bin/env bash
# Creates masters in the real program through a key script: from the home
# menu (Create) a group, a ledger with bill-wise openings, a unit, a godown
# and a stock group; then (Alter) alters the godown and deletes the stock
# group. sqlite3 reads the company file afterwards.
# Usage: masters_script_test.sh <kestoplen> <make_company>
set -euo pipefail
exe=$1
make_company=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export KESTOPLEN_HOME="$tmp/home"
# The keyboard (Tally) mode's roads: a company is entered on its home menu.
mkdir -p "$KESTOPLEN_HOME"
printf 'Mode=Tally\r\n' > "$KESTOPLEN_HOME/KestoPlen.ini"
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
mkdir -p "$KESTOPLEN_HOME/Data"
db=$("$make_company" "$KESTOPLEN_HOME/Data")
s='script{ENTER}{WAIT}c'                                     # open the company; Create
s+='gSite Expenses{ENTER}{ENTER}Indirect Expenses{ENTER}{ENTER}y{WAIT}{ESC}'
# Ledger under Sundry Debtors, bill-wise (Yes moves on by itself), ten
# empty party fields, opening 5,000 Dr split into two bills in the grid.
s+='lRaman Traders{ENTER}{ENTER}Sundry Debtors{ENTER}y{ENTER}'
s+='{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}5000{ENTER}{ENTER}'
s+='INV-1{ENTER}{ENTER}3000{ENTER}{ENTER}INV-2{ENTER}{ENTER}2000{ENTER}{ENTER}^a{WAIT}y{WAIT}{ESC}'
s+='uCrate{ENTER}Crates{ENTER}BOX{ENTER}0{ENTER}y{WAIT}{ESC}'
s+='dCold Room{ENTER}{ENTER}{ENTER}y{WAIT}{ESC}'
s+='sPaints{ENTER}{ENTER}{ENTER}y{WAIT}{ESC}{ESC}'
s+='adCold Room{ENTER}{WAIT}{ENTER}{ENTER}Ring Road{ENTER}y{WAIT}'   # Alter: the godown's address
s+='sPaints{ENTER}{WAIT}%dy{WAIT}{ESC}'                             # Alter: delete the stock group
s+='^{F3}y{WAIT}{ESC}y'                                             # shut the company, quit
printf '%s' "$s" > "$tmp/script.txt"
timeout 60 "$exe" --play "$tmp/script.txt"
done_text=$(cat "$tmp/script.txt.done" 2>/dev/null || echo missing)
case "$done_text" in
  done*) ;;
  *) echo "the script did not finish: '$done_text'" >&2; exit 1 ;;
esac
got=$(sqlite3 "$db" "
  SELECT 'group ' || g.name || ' under ' || p.name FROM groups g JOIN groups p ON p.id=g.parent WHERE g.name='Site Expenses';
  SELECT 'ledger ' || l.name || ' ' || g.name || ' ' || l.opening || ' billwise ' || l.billwise
    FROM ledgers l JOIN groups g ON g.id=l.grp WHERE l.name='Raman Traders';
  SELECT 'bill ' || b.name || ' ' || b.amount || ' ' || b.kind FROM bills b JOIN ledgers l ON l.id=b.ledger
    WHERE l.name='Raman Traders' AND b.voucher IS NULL ORDER BY b.id;
  SELECT 'unit ' || symbol || ' ' || formal || ' ' || uqc FROM units WHERE symbol='Crate';
  SELECT 'godown ' || name || ' ' || address FROM godowns WHERE name='Cold Room';
  SELECT 'stock groups ' || COUNT(*) FROM stock_groups WHERE name='Paints';")
want='group Site Expenses under Indirect Expenses
ledger Raman Traders Sundry Debtors 500000 billwise 1
bill INV-1 300000 New Ref
bill INV-2 200000 New Ref
unit Crate Crates BOX
godown Cold Room Ring Road
stock groups 0'
if [ "$got" != "$want" ]; then
  echo "unexpected masters:" >&2
  echo "$got" >&2
  exit 1
fi
