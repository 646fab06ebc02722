#!/usr/bin/env bash
# Plays the printing of a long invoice on the real program: open "Cess
# Traders", Accounting Vouchers, Page Up to the saved sales invoice of 122
# HSN codes with cess, Alt+P and "PDF" on the "Print to" form, then leave.
# Checks: one Sales_*.pdf in the Exports folder passing qpdf --check, of more
# pages than the items alone fill (the HSN/SAC summary runs on over pages),
# and on every page nothing drawn in the side margins or below the footer
# (pdftoppm's grey picture read by python3).
# Usage: long_invoice_script_test.sh <kestoplen> <make_company>
set -euo pipefail
exe=$1
make_company=$2
for tool in qpdf pdftoppm python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    exit 0
  fi
done
source "$(dirname "$0")/../../../support/play_home.sh"
"$make_company" "$KESTOPLEN_HOME/Data" > /dev/null

printf '%s' 'cess{ENTER}{WAIT}v{WAIT}{PGUP}{WAIT}%p{WAIT}PDF{ENTER}{WAIT}{ESC}{ESC}y' > "$tmp/script.txt"
play "$tmp/script.txt" 120

shopt -s nullglob
pdfs=("$KESTOPLEN_HOME"/Exports/Sales_*.pdf)
if [ ${#pdfs[@]} -ne 1 ]; then
  echo "expected one Sales_*.pdf in the Exports folder, found: $(ls "$KESTOPLEN_HOME/Exports" 2>&1)" >&2
  exit 1
fi
pdf=${pdfs[0]}
qpdf --check "$pdf" > /dev/null
pages=$(qpdf --show-npages "$pdf")
# The 122 item rows fill three A4 pages; the summary's 122 rows two more.
if [ "$pages" -lt 5 ]; then
  echo "expected the summary to run on to a fifth page, the PDF has $pages" >&2
  exit 1
fi
# 36 dpi: half a point a pixel. Ink is any pixel darker than 160.
pdftoppm -r 36 -gray "$pdf" "$tmp/page"
python3 - "$tmp" <<'PY'
import glob, sys
bad = []
for path in sorted(glob.glob(sys.argv[1] + "/page-*.pgm")):
    data = open(path, "rb").read()
    parts = data.split(maxsplit=4)
    w, h = int(parts[1]), int(parts[2])
    pixels = parts[4][-w * h:]
    pt = 36 / 72  # pixels a point
    def ink(x0, y0, x1, y1):
        return any(pixels[y * w + x] < 160 for y in range(int(y0 * pt), min(h, int(y1 * pt)))
                   for x in range(int(x0 * pt), min(w, int(x1 * pt))))
    W, H = w / pt, h / pt
    # Side margins (28 points) and the strip below the footer's line.
    if ink(0, 0, 27, H) or ink(W - 27, 0, W, H) or ink(0, H - 24, W, H):
        bad.append(path)
if bad:
    print("ink in the margins of " + ", ".join(bad), file=sys.stderr)
    sys.exit(1)
PY
echo "ok: $pdf, $pages pages"
