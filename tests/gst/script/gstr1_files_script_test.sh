#!/usr/bin/env bash
# Plays the GST return files' road on the real program: open "Gulab GST Traders",
# Display More Reports (D), GST Reports (G), GSTR-1; Alt+E twice "As GST return",
# once as the JSON file and once as the offline-tool workbook, with typed file
# names; quit. The files must be in the Exports folder and pass the outside
# checks of the GST tests (strict JSON valid under the upload schema; the
# workbook read by openpyxl against the JSON, and unzip -t).
# Usage: gstr1_files_script_test.sh <kestoplen> <make_company> <tests/gst folder>
set -euo pipefail
exe=$1
make_company=$2
here=$3
source "${BASH_SOURCE%/*}/../../support/play_home.sh"
stand_in_opener
"$make_company" "$KESTOPLEN_HOME/Data" > /dev/null
# "d" and "g" are the menus' hot keys: each opens its row at once.
script='gulab{ENTER}{WAIT}d{WAIT}g{WAIT}{ENTER}{WAIT}'
script+='%e{ENTER}JSON{ENTER}{ENTER}g1-json{ENTER}^a{WAIT}'
script+='%e{ENTER}Spreadsheet{ENTER}{ENTER}g1-book{ENTER}^a{WAIT}'
script+='{ESC}{ESC}{ESC}{ESC}y'
printf '%s' "$script" > "$tmp/script.txt"
play "$tmp/script.txt" 120
out="$KESTOPLEN_HOME/Exports"
fail() { echo "$*" >&2; ls -la "$out" >&2 || true; exit 1; }
[ -s "$out/g1-json.json" ] || fail "missing export g1-json.json"
[ -s "$out/g1-book.xlsx" ] || fail "missing export g1-book.xlsx"
check="/usr/bin/python3 $here/gstr1_files_check.py"
if /usr/bin/python3 -c 'import jsonschema' 2> /dev/null; then
  $check json "$out/g1-json.json" "$here/data/gstr1_upload_v3.schema.json" || fail "the JSON file fails its checks"
else
  /usr/bin/python3 -c 'import json,sys; json.load(open(sys.argv[1]))' "$out/g1-json.json" || fail "not JSON"
fi
if /usr/bin/python3 -c 'import openpyxl' 2> /dev/null; then
  $check xlsx "$out/g1-book.xlsx" "$out/g1-json.json" || fail "the workbook fails its checks"
fi
if command -v unzip > /dev/null; then unzip -tq "$out/g1-book.xlsx" > /dev/null || fail "unzip -t refuses the workbook"; fi
opened=$(wc -l < "$KESTOPLEN_HOME/opened.txt")
# The company's month is in the files: two B2B recipients, the walk-in sale
# in B2C (Others), the credit note and the cess.
/usr/bin/python3 - "$out/g1-json.json" <<'PY' || fail "the JSON file lacks the company's sales"
import json, sys
d = json.load(open(sys.argv[1]))
assert [g["ctin"] for g in d["b2b"]] == ["07AAACD1234L1ZW", "08ABCDE1234F1Z0"], d["b2b"]
assert d["b2cs"][0]["txval"] == 1000.0, d["b2cs"]
assert d["cdnr"][0]["nt"][0]["ntty"] == "C", d["cdnr"]
assert any(i["itm_det"]["csamt"] == 2400.0 for g in d["b2b"] for v in g["inv"] for i in v["itms"]), d["b2b"]
PY
[ "$opened" -eq 2 ] || fail "expected 2 files opened, got $opened: $(cat "$KESTOPLEN_HOME/opened.txt")"
