#!/usr/bin/env bash
# Plays printing's main road on the real program: open "Paper Traders", the
# company menu (Alt+K), Print Settings, "Page size and reports", paper A5,
# accept; then Display More Reports, Trial Balance, Alt+P, print to the
# preview, next page and zoom keys, Ctrl+S saves the PDF (opened through a
# stand-in xdg-open that notes its argument), Esc back and quit.
# Checks: meta "prt.paper" is A5 (sqlite3); one PDF in the Exports folder,
# the file the opener was given, passing qpdf --check, A5 by pdfinfo.
# Usage: print_script_test.sh <kestoplen> <make_company>
set -euo pipefail
exe=$1
make_company=$2
for tool in sqlite3 qpdf pdfinfo; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed"
    exit 0
  fi
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export KESTOPLEN_HOME="$tmp/home"
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
mkdir -p "$KESTOPLEN_HOME/Data" "$tmp/bin"
printf 'Mode=Tally\r\n' > "$KESTOPLEN_HOME/KestoPlen.ini"
# The desktop opener: records what it was asked to open.
cat > "$tmp/bin/xdg-open" <<OPENER
#!/bin/sh
printf '%s\n' "\$1" >> "$tmp/opened.txt"
OPENER
chmod +x "$tmp/bin/xdg-open"
export PATH="$tmp/bin:$PATH"
db=$("$make_company" "$KESTOPLEN_HOME/Data")

script='paper{ENTER}{WAIT}'
script+='%kpp{WAIT}A5{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}^a{WAIT}'
script+='d{ENTER}{WAIT}'
script+='%p{WAIT}{ENTER}Preview{ENTER}^a{WAIT}'
script+='{PGDN}++-{WAIT}^s{WAIT}'
script+='{ESC}{ESC}{ESC}{ESC}y'
printf '%s' "$script" > "$tmp/script.txt"
timeout 120 "$exe" --play "$tmp/script.txt"
done_text=$(cat "$tmp/script.txt.done" 2>/dev/null || echo missing)
case "$done_text" in
  done*) ;;
  *) echo "the script did not finish: '$done_text'" >&2; exit 1 ;;
esac

paper=$(sqlite3 -readonly "$db" "SELECT v FROM meta WHERE k='prt.paper'")
if [ "$paper" != "A5" ]; then
  echo "the paper setting was not saved as A5: '$paper'" >&2
  exit 1
fi

shopt -s nullglob
pdfs=("$KESTOPLEN_HOME"/Exports/*.pdf)
if [ ${#pdfs[@]} -ne 1 ]; then
  echo "expected one PDF in the Exports folder, found ${#pdfs[@]}" >&2
  ls -la "$KESTOPLEN_HOME" "$KESTOPLEN_HOME/Exports" >&2 || true
  exit 1
fi
pdf=${pdfs[0]}
case "$(basename "$pdf")" in
  Trial_Balance-*.pdf) ;;
  *) echo "the saved PDF is not the trial balance: '$pdf'" >&2; exit 1 ;;
esac
opened=$(cat "$tmp/opened.txt" 2>/dev/null || true)
if [ "$opened" != "$pdf" ]; then
  echo "the saved PDF was not opened: '$opened' (saved '$pdf')" >&2
  exit 1
fi
qpdf --check "$pdf" >/dev/null
size=$(pdfinfo "$pdf" | sed -n 's/^Page size: *//p')
# A5 is 148 x 210 mm: 419.53 x 595.28 points.
case "$size" in
  "419.53 x 595.28 pts"*) ;;
  *) echo "the PDF is not on A5 paper: '$size'" >&2; exit 1 ;;
esac
# A picture PDF: one JPEG image per page.
if command -v pdfimages >/dev/null; then
  pages=$(pdfinfo "$pdf" | sed -n 's/^Pages: *//p')
  jpegs=$(pdfimages -list "$pdf" | awk 'NR > 2 && $9 == "jpeg"' | wc -l)
  if [ "$pages" -lt 1 ] || [ "$jpegs" -ne "$pages" ]; then
    echo "expected one JPEG per page: $pages page(s), $jpegs JPEG image(s)" >&2
    exit 1
  fi
fi
echo "ok: $pdf ($size)"
