#!/usr/bin/env bash
# Plays the report printing road on the real program: open "Road Traders",
# Display More Reports (D), Trial Balance; Alt+E five times, once per format
# (Excel, XML, PDF, HTML, CSV) with a typed file name; Alt+P to a PDF; quit.
# The files must be in the Exports folder, whole, and each opened once (a
# stand-in xdg-open on the PATH notes what it was asked to open).
# Usage: print_reports_script_test.sh <kestoplen> <make_company>
set -euo pipefail
exe=$1
make_company=$2
source "${BASH_SOURCE%/*}/../../../support/play_home.sh"
stand_in_opener
"$make_company" "$KESTOPLEN_HOME/Data" > /dev/null
script='road{ENTER}{WAIT}d{ENTER}{WAIT}'
for f in Excel:tb-xls XML:tb-xml PDF:tb-pdf HTML:tb-html CSV:tb-csv; do
  script+="%e${f%%:*}{ENTER}{ENTER}${f#*:}{ENTER}^a{WAIT}"
done
script+='%p{ENTER}PDF{ENTER}^a{WAIT}{ESC}{ESC}{ESC}y'
printf '%s' "$script" > "$tmp/script.txt"
play "$tmp/script.txt" 120
out="$KESTOPLEN_HOME/Exports"
fail() { echo "$*" >&2; ls -la "$out" >&2 || true; exit 1; }
for f in tb-xls.xls tb-xml.xml tb-pdf.pdf tb-html.html tb-csv.csv; do
  [ -s "$out/$f" ] || fail "missing export $f"
done
head -c 21 "$out/tb-xls.xls" | grep -q '^<?xml version="1.0"?>' || fail "tb-xls.xls is not XML Spreadsheet 2003"
cmp -s "$out/tb-xls.xls" "$out/tb-xml.xml" || fail "the .xls and .xml exports differ"
if command -v xmllint > /dev/null; then xmllint --noout "$out/tb-xml.xml" || fail "xmllint refuses tb-xml.xml"; fi
grep -q '<td>Capital Account</td>' "$out/tb-html.html" || fail "the HTML page lacks the trial balance rows"
python3 - "$out/tb-csv.csv" <<'PY' || fail "the CSV file does not read back"
import csv, sys
raw = open(sys.argv[1], "rb").read()
assert raw.startswith(b"\xef\xbb\xbf"), "no byte-order mark"
rows = list(csv.reader(open(sys.argv[1], encoding="utf-8-sig", newline="")))
assert rows[0] == ["Trial Balance"], rows[0]
assert any("Capital Account" in r and r[-1] == "1,000.00" for r in rows), rows
PY
prints=("$out"/Trial_Balance-*.pdf)
[ ${#prints[@]} -eq 1 ] && [ -s "${prints[0]}" ] || fail "Alt+P to PDF wrote no Trial_Balance-<time>.pdf"
for pdf in "$out/tb-pdf.pdf" "${prints[0]}"; do
  head -c 8 "$pdf" | grep -q '^%PDF-1.4' || fail "$pdf is not a PDF"
  if command -v qpdf > /dev/null; then qpdf --check "$pdf" > /dev/null || fail "qpdf refuses $pdf"; fi
done
opened=$(wc -l < "$KESTOPLEN_HOME/opened.txt")
[ "$opened" -eq 6 ] || fail "expected 6 files opened, got $opened: $(cat "$KESTOPLEN_HOME/opened.txt")"
