#!/usr/bin/env bash
# Plays a key script on the real program (keyboard menus, no display) in the
# company make_bank_company makes: Alt+Y, "Import from Excel or a bank
# statement", the Import menu's "Bank Statement (PDF)"; the statement (drawn
# by draw_statement.py, locked with qpdf) is chosen by typing its path in the
# file picker, its password typed, the settings accepted, the first row given
# Sharma Textiles in the ledger form (Enter), the second left out (Space), and
# the rest saved (Ctrl+A). The sqlite3 program then reads back one voucher per
# saved row (date, type, narration, reference, both entries to the paisa), the
# bank ledger's closing balance against the statement's, the history rows and
# the learned rule.
# Usage: bank_import_script_test.sh <kestoplen> <make_bank_company>
set -euo pipefail
exe=$1
make_company=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../support/play_home.sh"
export HOME="$tmp"
unset SZ_PICK_FILE
db=$("$make_company" "$KESTOPLEN_HOME/Data")
fail() { echo "$1" >&2; exit 1; }

/usr/bin/python3 "$here/../statements/draw_statement.py" hdfc "$tmp/april.pdf" secret12 --expect "$tmp/april.json"
qpdf --requires-password "$tmp/april.pdf" || fail "the statement is not locked"
before=$(sqlite3 -batch -noheader "$db" "SELECT COUNT(*) FROM vouchers")

E='{ENTER}'
W='{WAIT}{WAIT}{WAIT}'
# Open the company; the period of the statement's year (Alt+F2); Alt+Y,
# "Import from Excel or a bank statement" (M), the Import menu's "Bank
# Statement (PDF)" (N); the path typed in the picker.
s="bank${E}${W}%{F2}${W}1-4-25${E}31-3-26${E}${W}%y${W}m${W}n${W}$tmp/april.pdf${E}${W}"
# The password, then the settings accepted as proposed.
s+="secret12${E}${W}^a${W}"
# Enter on the first row: Sharma Textiles (also for its same-party rows);
# the cursor moves down; Space leaves the second row out; Ctrl+A saves.
s+="${E}${W}Sharma Textiles${E}^a${W} ${W}^a${W}${W}${W}"
# The day book, the settings, the Import menu: back home, shut the company, quit.
s+="{ESC}${W}{ESC}${W}{ESC}${W}^{F3}y${W}{ESC}y"
printf '%s' "$s" > "$tmp/script.txt"
play "$tmp/script.txt"

sqlite3 -batch -json "$db" "
  SELECT v.id, t.name AS type, v.date, v.narration, v.ref_no AS ref,
         (SELECT group_concat(x, ';') FROM (SELECT l.name || '=' || e.amount AS x FROM entries e
          JOIN ledgers l ON l.id = e.ledger WHERE e.voucher = v.id ORDER BY e.id)) AS entries
  FROM vouchers v JOIN vtypes t ON t.id = v.vtype WHERE v.id > $before ORDER BY v.id" > "$tmp/vouchers.json"
closing=$(sqlite3 -batch -noheader "$db" "SELECT l.opening + COALESCE(SUM(e.amount), 0) FROM ledgers l
          LEFT JOIN entries e ON e.ledger = l.id WHERE l.name = 'HDFC Bank'")
history=$(sqlite3 -batch -noheader "$db" "SELECT COUNT(*) FROM history WHERE kind = 'Voucher' AND action = 'Imported'")
summary=$(sqlite3 -batch -noheader "$db" "SELECT name || '|' || info FROM history WHERE action = 'Generated'")
rules=$(sqlite3 -batch -noheader "$db" "SELECT v FROM meta WHERE k = 'bank_rules'")

/usr/bin/python3 - "$tmp/april.json" "$tmp/vouchers.json" "$closing" "$history" "$summary" "$rules" <<'PY' || fail "the saved entries do not match the statement"
import json, sys
st = json.load(open(sys.argv[1]))
got = json.load(open(sys.argv[2]))
closing, history, summary, rules = int(sys.argv[3]), int(sys.argv[4]), sys.argv[5], sys.argv[6]
rows = st['rows']
# Row 2 was left out by hand, the last row was proposed "already in the books".
want = [r for i, r in enumerate(rows) if i not in (1, len(rows) - 1)]
assert len(got) == len(want), (len(got), len(want))
sharma_rows = 0
for r, v in zip(want, got):
    a = r['amount']
    assert v['date'] == r['date'], (v, r)
    assert v['narration'] == r['narration'], (v, r)
    assert (v['ref'] or '') == r['reference'], (v, r)
    assert v['type'] in (('Receipt', 'Contra') if a > 0 else ('Payment', 'Contra')), (v, r)
    parts = [p.rsplit('=', 1) for p in v['entries'].split(';')]
    amounts = {name: int(x) for name, x in parts}
    assert len(parts) == 2 and amounts['HDFC Bank'] == a, (v, r)
    other = [n for n in amounts if n != 'HDFC Bank'][0]
    assert amounts[other] == -a, (v, r)
    assert int(parts[0][1]) > 0, ('debit first', v)
    # A contra is money between the bank and cash, nothing else.
    assert (v['type'] == 'Contra') == (other == 'Cash'), (v, r)
    sharma_rows += other == 'Sharma Textiles'
assert sharma_rows >= 1, got[0]
assert closing == st['closing'], (closing, st['closing'])
assert history == len(want), history  # one "Imported" row per saved entry
def short(d):
    return '%d-%s-%02d' % (d % 100, 'JanFebMarAprMayJunJulAugSepOctNovDec'[(d // 100 % 100 - 1) * 3:][:3], d // 10000 % 100)
assert summary == '%d entries|%s to %s  (Bank Statement april.pdf)' % (
    len(want), short(want[0]['date']), short(want[-1]['date'])), summary
assert '\tSharma Textiles' in rules, rules
PY
echo "locked statement imported by keys: vouchers, bank closing $closing, history and rules checked"
