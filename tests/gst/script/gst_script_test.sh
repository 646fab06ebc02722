#!/usr/bin/env bash
# Plays the GST correction road on the real program: open "Kesar Traders",
# Display More Reports (D), GST Reports (G), GSTR-1 (1); Up puts the focus on
# the banner and Enter opens the correction list, exported to CSV; Enter on
# the missing HSN/SAC line opens the item, which gets HSN 8473 from the first
# day of the year; the list, exported again, has one correction less. Back on
# GSTR-1, Enter on 4A opens the B2B table (exported) and Enter there the
# voucher; Esc back. GSTR-3B (3) is exported; then Alt+G to the Dashboard,
# down to "Output tax (on sales)", Enter opens GSTR-3B again, exported too.
# Afterwards: the CSV files read back through python3's csv, GSTR-3B's
# figures equal to the same figures worked out by SQL over the company file
# (gstr3b_sql.py), and the item's HSN/SAC read back with sqlite3.
# Usage: gst_script_test.sh <kestoplen> <make_company> <gstr3b_sql.py>
set -euo pipefail
exe=$1
make_company=$2
sql_script=$3
source "${BASH_SOURCE%/*}/../../support/play_home.sh"
stand_in_opener
db=$("$make_company" "$KESTOPLEN_HOME/Data")
fy=$(sqlite3 -readonly "$db" "SELECT v FROM meta WHERE k='fy_from'")
year=${fy:0:4}
# Alt+E to a CSV file named $1; a GST return's form first asks "As report".
export_csv() { printf '%%eCSV{ENTER}{ENTER}%s{ENTER}^a{WAIT}' "$1"; }
export_return_csv() { printf '%%eAs report{ENTER}CSV{ENTER}{ENTER}%s{ENTER}^a{WAIT}' "$1"; }
s='kesar{ENTER}{WAIT}dg1{WAIT}'                          # open the company; GSTR-1 from GST Reports
s+='{UP}{ENTER}{WAIT}'                                   # the banner, then the correction list
s+=$(export_csv fix-before)
s+='{ENTER}{WAIT}'                                       # the missing HSN/SAC line: the item
for _ in $(seq 11); do s+='{ENTER}'; done                # down to HSN/SAC
s+="8473{ENTER}^a{WAIT}1-4-${year}^a{WAIT}"              # applies from 1 April
s+=$(export_csv fix-after)
s+='{ESC}{WAIT}{ENTER}{WAIT}'                            # back to GSTR-1; 4A
s+=$(export_csv b2b)
s+='{ENTER}{WAIT}{ESC}{WAIT}{ESC}{WAIT}{ESC}{WAIT}3{WAIT}' # the voucher and back; GSTR-3B from the menu
s+=$(export_return_csv gstr3b-menu)
s+='{ESC}{ESC}{ESC}{WAIT}%gDashboard{ENTER}{WAIT}'
for _ in $(seq 22); do s+='{DOWN}'; done                 # Output tax (on sales)
s+='{ENTER}{WAIT}'
s+=$(export_return_csv gstr3b-dashboard)
s+='{ESC}{ESC}{ESC}y'                                    # the dashboard, the gateway, quit
printf '%s' "$s" > "$tmp/script.txt"
play "$tmp/script.txt" 120
out="$KESTOPLEN_HOME/Exports"
fail() { echo "$*" >&2; ls -la "$out" >&2 || true; exit 1; }
for f in fix-before fix-after b2b gstr3b-menu gstr3b-dashboard; do
  [ -s "$out/$f.csv" ] || fail "missing export $f.csv"
done
cmp -s "$out/gstr3b-menu.csv" "$out/gstr3b-dashboard.csv" || fail "GSTR-3B from the dashboard differs from the menu's"
figures=$(/usr/bin/python3 "$sql_script" "$db" "$fy" "$((year + 1))0331") || fail "gstr3b_sql.py failed"
/usr/bin/python3 - "$out" "$figures" <<'PY' || fail "the exports do not read back as expected"
import csv, sys
out, figures = sys.argv[1], sys.argv[2]


def rows(name):
    raw = open(f"{out}/{name}.csv", "rb").read()
    assert raw.startswith(b"\xef\xbb\xbf"), f"{name}: no byte-order mark"
    return list(csv.reader(open(f"{out}/{name}.csv", encoding="utf-8-sig", newline="")))


def problems(name):
    return [r for r in rows(name) if any(c.startswith(("HSN/SAC not given", "Party is ")) for c in r)]


before, after = problems("fix-before"), problems("fix-after")
assert rows("fix-before")[0] == ["GST - Correction Needed"], rows("fix-before")[0]
assert len(before) == 2, before
assert len(after) == 1 and "No Number Co" in after[0], after
assert any("Ravi Stores" in r for r in rows("b2b")), rows("b2b")


def paise(cell):
    cell = cell.strip()
    if not cell:
        return 0
    sign = -1 if cell.startswith("(-)") else 1
    return sign * int(cell.replace("(-)", "").replace(",", "").replace(".", ""))


sql = {line.split()[0]: [int(x) for x in line.split()[1:]] for line in figures.splitlines() if line.split()[0] != "inter_unreg"}
g3b = rows("gstr3b-menu")
assert g3b[0] == ["GSTR-3B"], g3b[0]


def row(prefix):
    for r in g3b:
        for k, c in enumerate(r):
            if c.startswith(prefix):
                return [paise(x) for x in r[k + 1:k + 6]]
    raise AssertionError(f"no row {prefix}: {g3b}")


# 3.1(a): taxable value, IGST, CGST, SGST, cess; 3.1(c): the nil-rated value;
# 3.1(d): inward supplies on reverse charge.
assert row("3.1(a)") == sql["out_taxable"], (row("3.1(a)"), sql["out_taxable"])
assert row("3.1(c)")[0] == sql["out_nil"][0], (row("3.1(c)"), sql["out_nil"])
assert row("3.1(d)") == sql["in_rcm"], (row("3.1(d)"), sql["in_rcm"])
# 4A(5): the input tax of the purchases (no taxable value column).
assert row("4A(5)")[1:] == sql["itc_other"][1:], (row("4A(5)"), sql["itc_other"])
assert sql["out_taxable"] == [170000, 7200, 11700, 11700, 0], sql["out_taxable"]
PY
hsn=$(sqlite3 -readonly "$db" "SELECT hsn || ' ' || gst_hist FROM items WHERE name='Plain Item'")
[ "$hsn" = "8473 0|18|;${fy}|18|8473" ] || fail "the item's HSN/SAC was not given from 1 April: '$hsn'"
