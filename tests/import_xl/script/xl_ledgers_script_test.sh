#!/usr/bin/env bash
# Plays a key script on the real program (keyboard menus, no display) in the
# company make_xl_company makes: Alt+Y, "Import from Excel or a bank
# statement", the Import menu's "Blank Excel template - Ledgers" (the file is
# read back with openpyxl and was handed to the desktop's opener), then
# "Ledgers from Excel (.xlsx)": the workbook, made here by openpyxl, is chosen
# in the file picker by typing its folder, walking into a sub-folder and
# narrowing to its name; the preview is saved with Ctrl+A. The sqlite3
# program then reads the ledgers, their groups, GST fields and openings, and
# the history rows (one per ledger and one "Imported").
# Usage: xl_ledgers_script_test.sh <kestoplen> <make_xl_company>
set -euo pipefail
exe=$1
make_company=$2
source "$(dirname "$0")/../../support/play_home.sh"
stand_in_opener
export HOME="$tmp"
unset SZ_PICK_FILE
db=$("$make_company" "$KESTOPLEN_HOME/Data")
q() { sqlite3 -batch -noheader "$db" "$1"; }
fail() { echo "$1" >&2; exit 1; }

# The workbook: a title row above the headings, a note column the import does
# not use, an existing party altered and two new ones.
mkdir -p "$tmp/books/2026" "$tmp/books/archive"
/usr/bin/python3 - "$tmp/books/2026/parties.xlsx" <<'PY'
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Parties"
ws.append(["Party list for import"])
ws.append(["Name", "Under", "State", "GSTIN", "Opening Balance", "Dr/Cr", "Remarks"])
ws.append(["Asha Traders", "Sundry Debtors", "Maharashtra", "27AAPFU0939F1ZV", 5000, "Dr", "old party"])
ws.append(["Om Suppliers", "Sundry Creditors", "Rajasthan", None, 1500, "Cr", None])
ws.append(["Chetan Stores", "Sundry Debtors", None, None, None, None, "no opening"])
wb.create_sheet("Other").append(["Name"])
wb.save(sys.argv[1])
PY
cp "$tmp/books/2026/parties.xlsx" "$tmp/books/archive/parties-old.xlsx"

E='{ENTER}'
# Open the company; Alt+Y, the Data menu's "Import from Excel or a bank
# statement" (hot key M), the Import menu's "Blank Excel template - Ledgers" (B).
s="xl${E}{WAIT}%y{WAIT}m{WAIT}b{WAIT}"
# "Ledgers from Excel (.xlsx)" (L): the picker opens in the home folder; type
# the folder, Enter, then "20" narrows to the sub-folder 2026, Enter walks in,
# "part" narrows to the workbook, Enter chooses it; the preview, Ctrl+A.
s+="l{WAIT}$tmp/books${E}{WAIT}20${E}{WAIT}part${E}{WAIT}^a{WAIT}"
# Back home, shut the company and quit.
s+="{ESC}{WAIT}^{F3}y{WAIT}{ESC}y"
printf '%s' "$s" > "$tmp/script.txt"
play "$tmp/script.txt"

# The template: in Exports, handed to the opener, two rows of 15 text cells.
template="$KESTOPLEN_HOME/Exports/Ledgers-Template.xlsx"
[ -f "$template" ] || fail "no template at $template"
grep -qx "$template" "$KESTOPLEN_HOME/opened.txt" || fail "template not opened: $(cat "$KESTOPLEN_HOME/opened.txt")"
/usr/bin/python3 - "$template" <<'PY' || fail "template read back wrongly"
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
rows = [[c.value for c in r] for r in ws.iter_rows()]
want = ["Name", "Alias", "Group", "Maintain Bill by Bill (Yes/No)", "Default Credit Period (days)", "Address",
        "State", "Pincode", "Phone", "Email", "Registration Type", "GSTIN", "PAN", "Opening Balance", "Dr/Cr"]
assert ws.title == "Ledgers", ws.title
assert len(rows) == 2, rows
assert rows[0] == want, rows[0]
sample = [v if v is not None else "" for v in rows[1]]
assert sample[2:9] == ["Sundry Debtors", "Yes", "30", "Main Road", "Rajasthan", "344001", "9876543210"], sample
assert sample[10:] == ["Regular", "", "", "5000", "Dr"], sample
assert sample[0] and len(sample[1]) == 2 and "@" in sample[9], sample
PY

# The ledgers as the sheet gives them: groups, state, GSTIN and openings.
got=$(q "SELECT l.name || '|' || g.name || '|' || IFNULL(l.state,'') || '|' || IFNULL(l.gstin,'') || '|' || l.opening
         FROM ledgers l JOIN groups g ON g.id = l.grp
         WHERE l.name IN ('Asha Traders', 'Om Suppliers', 'Chetan Stores') ORDER BY l.name")
want="Asha Traders|Sundry Debtors|Maharashtra|27AAPFU0939F1ZV|500000
Chetan Stores|Sundry Debtors|||0
Om Suppliers|Sundry Creditors|Rajasthan||-150000"
[ "$got" = "$want" ] || fail "ledgers: '$got'"
# One history row per master as a single save writes it, and one "Imported".
got=$(q "SELECT action || ' ' || name FROM history WHERE kind = 'Ledger' AND id > (SELECT MAX(id) FROM history
         WHERE action = 'Created' AND name = 'Asha Traders') ORDER BY action, name")
want="Altered Asha Traders
Created Chetan Stores
Created Om Suppliers
Imported 3 from Excel"
[ "$got" = "$want" ] || fail "history: '$got'"
echo "template read back; three ledgers imported through the picker with their history"
