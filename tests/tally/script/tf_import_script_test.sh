#!/usr/bin/env bash
# Plays a key script on the real program (keyboard menus, no display): in the
# company make_tx_company makes, the Data menu (Alt+Y) exports to Tally; then
# the Data menu's "Import from Tally - new company (XML files)" makes "Tally
# Copy" from the two files, typed into the import form, and "Start import?"
# is answered Yes. sqlite3 then compares the two books.db files: the trial
# balance per ledger, the voucher count, and each voucher's date, type,
# number, narration and entries.
# Usage: tf_import_script_test.sh <kestoplen> <make_tx_company>
set -euo pipefail
exe=$1
make_company=$2
source "$(dirname "$0")/../../support/play_home.sh"
db=$("$make_company" "$KESTOPLEN_HOME/Data")
fail() { echo "$1" >&2; exit 1; }
out="$KESTOPLEN_HOME/Exports"
m="$out/Tx___Road_Traders-Masters.xml"
v="$out/Tx___Road_Traders-Vouchers.xml"
# Open the company, Alt+Y, E (Export to Tally); Alt+Y, O (new company from
# XML files), its name, both paths, Yes; then shut the company and quit.
printf 'tx{ENTER}{WAIT}%%ye{WAIT}{WAIT}%%yoTally Copy{ENTER}{WAIT}{WAIT}%s{ENTER}%s{ENTER}y{WAIT}{WAIT}^{F3}y{WAIT}{ESC}y' \
  "$m" "$v" > "$tmp/script.txt"
play "$tmp/script.txt"
[ -f "$v" ] || fail "no vouchers file: $(ls "$out" 2>&1)"

# The new company: the other books.db of the data folder, named Tally Copy.
copy=""
for f in "$KESTOPLEN_HOME"/Data/*/books.db; do
  [ "$f" -ef "$db" ] && continue
  copy=$f
done
[ -n "$copy" ] || fail "no new company in $(ls "$KESTOPLEN_HOME/Data")"
q() { sqlite3 -batch -noheader "$1" "$2"; }
name=$(q "$copy" "SELECT v FROM meta WHERE k='name'")
[ "$name" = "Tally Copy" ] || fail "the new company is named '$name'"

tb="SELECT l.name, l.opening + COALESCE((SELECT SUM(e.amount) FROM entries e JOIN vouchers v ON v.id=e.voucher
    WHERE e.ledger=l.id AND v.cancelled=0 AND v.optional=0),0) FROM ledgers l ORDER BY l.name"
vouchers="SELECT v.date, t.name, v.number, COALESCE(v.narration,''),
    (SELECT group_concat(x, ';') FROM (SELECT l.name || '=' || e.amount x FROM entries e JOIN ledgers l
     ON l.id=e.ledger WHERE e.voucher=v.id ORDER BY l.name, e.amount))
    FROM vouchers v JOIN vtypes t ON t.id=v.vtype ORDER BY v.date, t.name, v.number"
n=$(q "$db" "SELECT COUNT(*) FROM vouchers")
[ "$n" -gt 0 ] || fail "the company has no vouchers"
[ "$(q "$copy" "SELECT COUNT(*) FROM vouchers")" = "$n" ] || fail "voucher count: $(q "$copy" "SELECT COUNT(*) FROM vouchers"), want $n"
diff <(q "$db" "$tb") <(q "$copy" "$tb") || fail "trial balances differ"
diff <(q "$db" "$vouchers") <(q "$copy" "$vouchers") || fail "vouchers differ"
# The import left its audit trail.
[ "$(q "$copy" "SELECT COUNT(*) FROM history WHERE action='Imported' AND kind<>'Import'")" -gt "$n" ] ||
  fail "no Imported history rows"
echo ok
