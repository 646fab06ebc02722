#!/usr/bin/env bash
# Plays a key script on the real program (keyboard menus, no display) in the
# company make_tx_company makes: the Data menu (Alt+Y), "Export to Tally".
# Then xmllint and python3 read both files (the raw "&#4;" references that
# Tally needs taken out first, as XML 1.0 forbids them), and the vouchers and
# ledgers in them are counted against the company's books.db by sqlite3.
# Usage: tx_export_script_test.sh <kestoplen> <make_tx_company>
set -euo pipefail
exe=$1
make_company=$2
source "$(dirname "$0")/../../support/play_home.sh"
db=$("$make_company" "$KESTOPLEN_HOME/Data")
q() { sqlite3 -batch -noheader "$db" "$1"; }
fail() { echo "$1" >&2; exit 1; }
# Open the company, Alt+Y, E (Export to Tally), then shut it and quit.
printf 'tx{ENTER}{WAIT}%%ye{WAIT}{WAIT}^{F3}y{WAIT}{ESC}y' > "$tmp/script.txt"
play "$tmp/script.txt"

out="$KESTOPLEN_HOME/Exports"
m="$out/Tx___Road_Traders-Masters.xml"
v="$out/Tx___Road_Traders-Vouchers.xml"
[ -f "$m" ] || fail "no masters file: $(ls "$out" 2>&1)"
[ -f "$v" ] || fail "no vouchers file"
for f in "$m" "$v"; do
  sed 's/&#4;//g' "$f" > "$tmp/clean.xml"
  xmllint --noout "$tmp/clean.xml" || fail "xmllint refuses $f"
done
count() { /usr/bin/python3 - "$1" "$2" <<'PY'
import sys, re, xml.etree.ElementTree as E
text = open(sys.argv[1], encoding='utf-8').read().replace('&#4;', '')
root = E.fromstring(text)
print(len(root.findall('.//TALLYMESSAGE/' + sys.argv[2])))
PY
}
got=$(count "$v" VOUCHER)
want=$(q "SELECT COUNT(*) FROM vouchers")
[ "$got" = "$want" ] || fail "vouchers in the file: $got, in the books: $want"
got=$(count "$m" LEDGER)
want=$(q "SELECT COUNT(*) FROM ledgers WHERE reserved=0 AND grp<>0")
[ "$got" = "$want" ] || fail "ledgers in the file: $got, in the books: $want"
grep -q '<SVCURRENTCOMPANY>Tx &amp; Road Traders</SVCURRENTCOMPANY>' "$m" || fail "company name in the masters file"
grep -q '<PARTYLEDGERNAME>Meera Stores</PARTYLEDGERNAME>' "$v" || fail "party of the sale"
echo ok
