#!/usr/bin/env bash
# Drives the real program from a fresh home folder: a company and a GST sales
# invoice typed in, the saved invoice reopened with Page Up and printed with
# Alt+P to "PDF" on the "Print to" form. The file in the Exports folder is
# read with qpdf and poppler's pdfinfo and pdftotext: a sound text PDF of one
# A4 page whose words hold the party, the invoice number and the amount in
# "Rs.". The invoice itself is read back with sqlite3.
# Usage: play_invoice_print_test.sh <kestoplen> <invoice_print_road.txt>
set -euo pipefail
exe=$1
road=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
grep -v '^#' "$road" > "$tmp/script.txt"
export KESTOPLEN_HOME="$tmp/home"
# The keyboard (Tally) mode's roads: a company is entered on its home menu.
mkdir -p "$KESTOPLEN_HOME"
printf 'Mode=Tally\r\n' > "$KESTOPLEN_HOME/KestoPlen.ini"
export SDL_AUDIODRIVER=dummy
export SDL_VIDEODRIVER=dummy
timeout 120 "$exe" --play "$tmp/script.txt"
fail() { echo "$1" >&2; exit 1; }
case "$(cat "$tmp/script.txt.done")" in
  done*) ;;
  *) fail "the script was not played to its end" ;;
esac
db=$(ls "$KESTOPLEN_HOME"/Data/*/books.db | head -1)
number=$(sqlite3 -batch -noheader "$db" "SELECT v.number FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE t.base='Sales'")
[ -n "$number" ] || fail "no sales invoice was saved"
# The file is named by the voucher type and number with a time stamp.
shopt -s nullglob
files=("$KESTOPLEN_HOME"/Exports/Sales_"$number"-*.pdf)
[ ${#files[@]} = 1 ] || fail "expected one Sales_$number-*.pdf in Exports, found: $(ls "$KESTOPLEN_HOME/Exports" 2>&1)"
pdf=${files[0]}
qpdf --check "$pdf" > "$tmp/check.txt" || { cat "$tmp/check.txt" >&2; fail "qpdf --check failed"; }
[ "$(qpdf --show-npages "$pdf")" = 1 ] || fail "expected one page"
pdfinfo "$pdf" | grep -Eq '^Page size: +595\.2[0-9]* x 841\.8[0-9]* pts \(A4\)' || { pdfinfo "$pdf" >&2; fail "not A4"; }
pdftotext -layout "$pdf" "$tmp/words.txt"
for want in "Ravi Traders" "INV-1" "Rs." "1,180.00"; do
  grep -qF -- "$want" "$tmp/words.txt" || { cat "$tmp/words.txt" >&2; fail "the PDF's text lacks '$want'"; }
done
echo "printed $(basename "$pdf"): one A4 page"
