#!/usr/bin/env bash
# Plays the GST returns' whole road on the real program in one session on
# "Gulab GST Traders" (a month of sales and a purchase from Alpha Traders):
# GSTR-1 (Display More Reports, GST Reports) exported with Alt+E "As GST
# return" as the JSON file, the offline-tool workbook and the tables PDF;
# GSTR-3B exported as FORM GSTR-3B; the home menu's Statutory Tracker and ITC:
# Import GSTR-2B JSON through the file picker, the ITC Register with Enter on
# the purchase (its ITC status form: Blocked, claimed next month), the
# Statutory Tracker with Enter on April's GST (its marks form: filed and
# paid); Create > Ledger, Alt+L, the GSTIN and the captcha of the GST portal
# stand-in. Afterwards sqlite3 reads the marks, the import and the party back
# from the company file, and the outside programs check the four files.
# Usage: returns_road_script_test.sh <kestoplen> <make_company> <tests/gst folder>
set -euo pipefail
exe=$1
make_company=$2
here=$3
source "${BASH_SOURCE%/*}/../../support/play_home.sh"
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$tmp"' EXIT
stand_in_opener
db=$("$make_company" "$KESTOPLEN_HOME/Data")
fy=$(sqlite3 -readonly "$db" "SELECT v FROM meta WHERE k='fy_from'")
year=${fy:0:4}
yy=${year:2:2}
purchase=$(sqlite3 -readonly "$db" "SELECT id FROM vouchers WHERE ref_no='INV-7'")

# The supplier's invoice as the GSTR-2B statement of April holds it.
export HOME="$tmp/user"
mkdir -p "$HOME/Downloads"
cat > "$HOME/Downloads/gstr2b.json" <<JSON
{"data":{"gstin":"08AAACR5055K1Z7","rtnprd":"04$year","docdata":{"b2b":[
 {"ctin":"08AAACA1111A1ZS","trdnm":"Alpha Traders","inv":[
  {"inum":"INV/7","dt":"10-04-$year","val":11800,"items":[{"txval":10000,"igst":0,"cgst":900,"sgst":900,"cess":0}]}]}]}}}
JSON

/usr/bin/python3 "$here/portal/portal_standin.py" "$tmp/port" &
pid=$!
for _ in $(seq 1 300); do [ -s "$tmp/port" ] && break; sleep 0.05; done
port=$(cat "$tmp/port")
printf 'GstPortal=http://127.0.0.1:%s/services/\r\n' "$port" >> "$KESTOPLEN_HOME/KestoPlen.ini"

# Alt+E "As GST return" in the format whose name begins with $1, to the file $2.
export_return() { printf '%%e{ENTER}%s{ENTER}{ENTER}%s{ENTER}^a{WAIT}' "$1" "$2"; }
wait_a_while=$(printf '{WAIT}%.0s' $(seq 1 60))    # about two seconds of ticks
s='gulab{ENTER}{WAIT}dg1{WAIT}'                     # open the company; GSTR-1 from GST Reports
s+=$(export_return JSON g1-json)
s+=$(export_return Spreadsheet g1-book)
s+=$(export_return 'PDF - GSTR-1' g1-tables)
s+='{ESC}{WAIT}3{WAIT}'                             # back to GST Reports; GSTR-3B
s+=$(export_return 'PDF - FORM' g3b-form)
s+='{ESC}{WAIT}{ESC}{WAIT}{ESC}{WAIT}'              # GST Reports, Display More Reports, the gateway
s+='x{WAIT}m{WAIT}{DOWN}{ENTER}{WAIT}'              # Statutory and ITC; Import GSTR-2B JSON: the statement
s+='x{WAIT}i{WAIT}{ENTER}{WAIT}'                    # the ITC Register; Enter on the purchase
s+="Blocked{ENTER}May-$yy{ENTER}^a{WAIT}{ESC}{WAIT}" # blocked, claimed in May; back to the gateway
s+='x{WAIT}{ENTER}{WAIT}{ENTER}{WAIT}'              # the Statutory Tracker; Enter on April's GST
s+="18-May-$yy{ENTER}19-May-$yy{ENTER}^a{WAIT}{ESC}{WAIT}" # filed and paid; back to the gateway
s+='cl%l{ENTER}'                                    # Create > Ledger; Alt+L; "The GSTIN is of": a customer
s+="27aapfu0939f1zv{ENTER}$wait_a_while"            # the GSTIN, then the captcha loads
s+="ok{ENTER}$wait_a_while"                         # the captcha typed: the details come
s+='^a{WAIT}'                                       # the portal's state is not the proposed one: take its details
s+='^a{WAIT}y{WAIT}{ESC}{ESC}'                      # save the ledger
s+='^{F3}y{WAIT}{ESC}y'                             # shut the company, quit
printf '%s' "$s" > "$tmp/script.txt"
play "$tmp/script.txt" 150

out="$KESTOPLEN_HOME/Exports"
fail() {
  echo "$*" >&2
  ls -la "$out" >&2 || true
  [ -f "$KESTOPLEN_HOME/crash.log" ] && cat "$KESTOPLEN_HOME/crash.log" >&2
  exit 1
}
# The company file: the import, the ITC mark of the purchase, April's GST
# marked filed and paid (the amount proposed: April's output tax less its
# credit as GSTR-3B has them, worked out again with SQL), the party filled
# from the portal.
got=$(sqlite3 -readonly "$db" "SELECT period||'|'||gstin||'|'||inv_norm||'|'||value FROM itc_2b")
[ "$got" = "04$year|08AAACA1111A1ZS|INV7|1180000" ] || fail "itc_2b does not hold the statement: '$got'"
got=$(sqlite3 -readonly "$db" "SELECT v FROM meta WHERE k='itc.$purchase'")
[ "$got" = "Blocked|${year}05" ] || fail "the purchase's ITC mark is '$got'"
liability=$(/usr/bin/python3 "$here/gstr3b_sql.py" "$db" "${year}0401" "${year}0430" | /usr/bin/python3 -c '
import sys
fig = {f[0]: [int(x) for x in f[1:]] for f in (line.split() for line in sys.stdin)}
output = sum(fig["out_taxable"][1:]) + sum(fig["in_rcm"][1:])
print(max(0, output - sum(fig["in_rcm"][1:]) - sum(fig["itc_other"][1:])))') || fail "gstr3b_sql.py failed"
[ "$liability" -gt 0 ] || fail "April owes no GST: '$liability'"
got=$(sqlite3 -readonly "$db" "SELECT v FROM meta WHERE k='stat.GST.${year}04'")
[ "$got" = "${year}0518|${year}0519|$liability||" ] || fail "April's GST mark is '$got', liability $liability"
got=$(sqlite3 -readonly "$db" "
  SELECT l.name || '|' || g.name || '|' || l.state || '|' || l.pan || '|' || l.reg_type || '|' || l.address
    FROM ledgers l JOIN groups g ON g.id=l.grp WHERE l.gstin='27AAPFU0939F1ZV'")
want='Unnati Paints|Sundry Debtors|Maharashtra|AAPFU0939F|Regular|12, Shanti Bhavan, MG Road, Camp, Pune - 411001'
[ "$got" = "$want" ] || fail "the party fetched from the portal is '$got'"

# The files, by the outside programs.
for f in g1-json.json g1-book.xlsx g1-tables.pdf g3b-form.pdf; do
  [ -s "$out/$f" ] || fail "missing export $f"
done
check="/usr/bin/python3 $here/gstr1_files_check.py"
if /usr/bin/python3 -c 'import jsonschema' 2> /dev/null; then
  $check json "$out/g1-json.json" "$here/data/gstr1_upload_v3.schema.json" || fail "the JSON file fails its checks"
else
  echo "python3-jsonschema is not installed: the JSON is read strictly only" >&2
  /usr/bin/python3 -c 'import json,sys; json.load(open(sys.argv[1]))' "$out/g1-json.json" || fail "not JSON"
fi
if /usr/bin/python3 -c 'import openpyxl' 2> /dev/null; then
  $check xlsx "$out/g1-book.xlsx" "$out/g1-json.json" || fail "the workbook fails its checks"
fi
unzip -tq "$out/g1-book.xlsx" > /dev/null || fail "unzip -t refuses the workbook"
# The program's PDFs are pages of pictures (their text is checked on the
# documents themselves by the GST PDF tests): each file must be sound and hold
# one picture a page.
for pdf in g1-tables g3b-form; do
  qpdf --check "$out/$pdf.pdf" > /dev/null || fail "qpdf refuses $pdf.pdf"
  pages=$(pdfinfo "$out/$pdf.pdf" | awk '/^Pages:/{print $2}')
  [ "${pages:-0}" -ge 1 ] || fail "pdfinfo finds no page in $pdf.pdf"
  images=$(pdfimages -list "$out/$pdf.pdf" | awk 'NR > 2' | wc -l)
  [ "$images" -eq "$pages" ] || fail "$pdf.pdf has $pages pages but $images pictures"
done
opened=$(wc -l < "$KESTOPLEN_HOME/opened.txt")
[ "$opened" -eq 4 ] || fail "expected 4 files opened, got $opened: $(cat "$KESTOPLEN_HOME/opened.txt")"
