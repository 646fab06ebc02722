#!/usr/bin/env bash
# Plays the kept login's road on the real program: open "Scope Road Traders",
# log in as Asha (Accountant, kept to branch North), W for the Branch-wise
# Summary, Alt+E to a CSV file, Enter on North's line for its Profit & Loss,
# Alt+E to a CSV file again, quit. North's figures by hand: income 1,650.00
# (interest 1,000.00, sales 650.00), rent 300.00; the company's South
# (2,000.00), head office (4,200.00) and Indirect Incomes (7,000.00) must be
# in neither file.
# Usage: scope_script_test.sh <kestoplen> <make_company>
set -euo pipefail
exe=$1
make_company=$2
source "${BASH_SOURCE%/*}/../../support/play_home.sh"
stand_in_opener
"$make_company" "$KESTOPLEN_HOME/Data" > /dev/null
script='scope{ENTER}{WAIT}asha{ENTER}{WAIT}secret2{ENTER}{WAIT}w{WAIT}'
script+='%eCSV{ENTER}{ENTER}branches{ENTER}^a{WAIT}'
script+='{ENTER}{WAIT}%eCSV{ENTER}{ENTER}north-pl{ENTER}^a{WAIT}'
script+='{ESC}{ESC}{ESC}y'
printf '%s' "$script" > "$tmp/script.txt"
play "$tmp/script.txt" 120
out="$KESTOPLEN_HOME/Exports"
fail() { echo "$*" >&2; ls -la "$out" >&2 || true; exit 1; }
[ -s "$out/branches.csv" ] || fail "missing export branches.csv"
[ -s "$out/north-pl.csv" ] || fail "missing export north-pl.csv"
python3 - "$out/branches.csv" "$out/north-pl.csv" <<'PY' || fail "the exports hold another place's figures"
import csv, sys
def rows(path):
    return list(csv.reader(open(path, encoding="utf-8-sig", newline="")))
branches = rows(sys.argv[1])
assert branches[0] == ["Branch-wise Summary"], branches[0]
assert any("North" in r and "1,650.00" in r for r in branches), branches
assert any("Total" in r and "1,650.00" in r for r in branches), branches
text = open(sys.argv[1], encoding="utf-8-sig").read()
for other in ("South", "Head Office (no branch)", "2,000.00", "4,200.00", "7,850.00"):
    assert other not in text, (other, branches)
pl = open(sys.argv[2], encoding="utf-8-sig").read()
assert "Profit & Loss" in pl.splitlines()[0], pl
assert "1,000.00" in pl and "650.00" in pl, pl
for other in ("7,000.00", "4,200.00", "1,800.00", "7,550.00"):
    assert other not in pl, (other, pl)
PY
echo "kept login's road played"
