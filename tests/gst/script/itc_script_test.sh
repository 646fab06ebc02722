#!/usr/bin/env bash
# Plays the GSTR-2B import on the real program: open "Itc Traders", the home
# menu's Statutory Tracker and ITC (X), Import GSTR-2B JSON (M), the file
# picker on the Downloads folder of the user's home, the statement chosen;
# then the ITC Register (X, I) and quit. itc_2b (read with sqlite3) must hold
# the statement's invoices and the history the import. A second run opens
# the company again (its file now holds itc_2b and its indexes) and changes
# the working date, which shows the company was not refused.
# Usage: itc_script_test.sh <kestoplen> <make_company>
set -euo pipefail
exe=$1
make_company=$2
source "${BASH_SOURCE%/*}/../../support/play_home.sh"
db=$("$make_company" "$KESTOPLEN_HOME/Data")
year=$(date +%Y)
[ "$(date +%m)" -lt 4 ] && year=$((year - 1))
export HOME="$tmp/user"
mkdir -p "$HOME/Downloads"
cat > "$HOME/Downloads/gstr2b.json" <<JSON
{"data":{"gstin":"08AAACR5055K1Z7","rtnprd":"04$year","docdata":{"b2b":[
 {"ctin":"08AAACA1111A1ZS","trdnm":"Alpha Traders","inv":[
  {"inum":"INV/7","dt":"10-04-$year","val":11800,"items":[{"txval":10000,"igst":0,"cgst":900,"sgst":900,"cess":0}]},
  {"inum":"INV-9","dt":"31-02-$year","val":"590.50","itms":[{"itm_det":{"txval":500,"iamt":90.5}}]}]}]}}}
JSON
printf 'itc{ENTER}{WAIT}x{WAIT}m{WAIT}{DOWN}{ENTER}{WAIT}x{WAIT}i{WAIT}{ESC}{WAIT}{ESC}y' > "$tmp/import.txt"
play "$tmp/import.txt"
rows=$(sqlite3 -readonly "$db" "SELECT period||'|'||gstin||'|'||inv_norm||'|'||date||'|'||value||'|'||(igst+cgst+sgst) FROM itc_2b ORDER BY id")
want="04$year|08AAACA1111A1ZS|INV7|${year}0410|1180000|180000
04$year|08AAACA1111A1ZS|INV9|0|59050|9050"
if [ "$rows" != "$want" ]; then
  echo "itc_2b does not hold the statement: '$rows'" >&2
  [ -f "$KESTOPLEN_HOME/crash.log" ] && cat "$KESTOPLEN_HOME/crash.log" >&2
  exit 1
fi
history=$(sqlite3 -readonly "$db" "SELECT action||' '||name||' '||info FROM history WHERE kind='GSTR-2B'")
if [ "$history" != "Imported 04$year 2 invoices" ]; then
  echo "no history row of the import: '$history'" >&2
  exit 1
fi
printf 'itc{ENTER}{WAIT}{F2}15-10-%s{ENTER}{WAIT}{ESC}y' "${year: -2}" > "$tmp/again.txt"
play "$tmp/again.txt"
today=$(sqlite3 -readonly "$db" "SELECT v FROM meta WHERE k='today'")
if [ "$today" != "${year}1015" ]; then
  echo "the company holding itc_2b did not open again (meta today = '$today')" >&2
  [ -f "$KESTOPLEN_HOME/crash.log" ] && cat "$KESTOPLEN_HOME/crash.log" >&2
  exit 1
fi
