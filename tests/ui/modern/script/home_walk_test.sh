#!/usr/bin/env bash
# Walks the Modern home, lists and reports of the real program by a key-and-
# mouse script (a 1024 x 768 work area without a display) and checks with the
# sqlite3 program that looking wrote nothing to the company file. The company
# (make_home_company) opens in the keyboard mode; the frame's "Ctrl+Alt+T
# Modern mode" button turns it Modern. Then: the home's "You'll Receive" card,
# the first party's Statement, Items, Cash & Bank, Sale Invoices searched for
# one customer and her invoice opened, Reports > Trial Balance drilled through
# a group and a month to a ledger, the Day Book to the stock journal's viewer,
# and Esc back home. Along the road three exported statements, the shared
# invoice's message and the stock journal's PDF show that the script reached
# those screens.
# The program plays up to 40 keys between two frames and a screen's click
# areas are those of its last frame, so every click that opens a screen is
# followed by {WAIT}.
# Usage: home_walk_test.sh <kestoplen> <make_home_company>
set -euo pipefail
exe=$1
make_company=$2
source "$(dirname "$0")/../../../support/play_home.sh"
stand_in_opener
db=$("$make_company" "$KESTOPLEN_HOME/Data")
q() { sqlite3 -batch -noheader "$db" "$1"; }
fail() { echo "$1" >&2; exit 1; }
# Everything the company file holds, table by table in a fixed order. The
# stored edges and the home's stored party amounts of whole months are left
# out: they are the reports' own reckoning kept beside the books (a report
# stores the edge at its period's end when it first walks there), never a
# figure of the books, and the triggers drop them (or mark the changed items
# stale in them) on any change.
dump() {
  local t
  for t in $(q "SELECT name FROM sqlite_master WHERE type='table' AND name NOT IN
                ('stock_edges', 'stock_place_edges', 'ledger_edge_sums', 'party_month_sums') ORDER BY name"); do
    echo "== $t"
    sqlite3 -batch -noheader "$db" "SELECT * FROM \"$t\" ORDER BY rowid" 2>/dev/null ||
      sqlite3 -batch -noheader "$db" "SELECT * FROM \"$t\" ORDER BY 1"
  done
  q "SELECT type || ' ' || name || ' ' || IFNULL(sql, '') FROM sqlite_master ORDER BY type, name"
}

W='{WHEEL -1}'
U='{WHEEL 1}'
# A report's Export button, its form's file name replaced (the stamped name
# it offers changes only once a second), Ctrl+A.
export_as() { s+="{CLICK 943 88}{WAIT}{ENTER}{ENTER}$1{ENTER}^a{WAIT}"; }
# Entering the company makes what the program keeps beside the books (its
# users' table): the file as it stands after one visit is what the walk must
# leave.
printf '%s' 'home{ENTER}{WAIT}^{F3}y{WAIT}{ESC}y' > "$tmp/enter.txt"
play "$tmp/enter.txt"
dump > "$tmp/before.txt"

# Open the company from the list, then the frame's mode button.
s='home{ENTER}{WAIT}{CLICK 300 742}{WAIT}'
# The home's "You'll Receive" card opens Parties on its first row (Asha
# Stores); her Statement, exported as it stands; back to Parties.
s+='{CLICK 323 250}{WAIT}{CLICK 650 223}{WAIT}'
export_as 'Asha Statement'
s+='{ESC}{WAIT}'
# The side bar's Items, Cash & Bank and Sale (its Sale Invoices).
s+='{CLICK 73 216}{WAIT}{CLICK 96 520}{WAIT}{CLICK 68 254}{WAIT}'
# Search "Asha": the newest row left is her second invoice; its viewer's
# Share PDF, then back to the list.
s+='{CLICK 635 104}{WAIT}Asha{WAIT}{CLICK 300 300}{WAIT}{CLICK 505 732}{WAIT}{ESC}{WAIT}'
# Reports (lower in the side bar while Sale stays open), scrolled down to
# Trial Balance: Indirect Expenses, Shop Rent, April: the ledger, exported.
s+="{CLICK 80 614}{WAIT}$W$W$W$W$W$W$W$W$W$W$W$W$W$W{WAIT}{CLICK 724 569}{WAIT}"
s+='{CLICK 330 378}{WAIT}{CLICK 330 251}{WAIT}{CLICK 330 283}{WAIT}'
export_as 'Shop Rent Ledger'
# Back to Reports, scrolled up: the Day Book's stock journal, its viewer
# printed to a PDF.
s+="{ESC}{WAIT}{ESC}{WAIT}{ESC}{WAIT}{ESC}{WAIT}$U$U$U$U$U$U$U$U$U$U$U$U$U$U{WAIT}{CLICK 724 177}{WAIT}"
s+='{CLICK 660 571}{WAIT}{CLICK 307 732}{WAIT}{DOWN}{ENTER}{WAIT}'
# Esc home: the "You'll Receive" card is there again, and the statement it
# leads to is exported once more. Shut the company, quit.
s+='{ESC}{WAIT}{ESC}{WAIT}{ESC}{WAIT}{CLICK 323 250}{WAIT}{CLICK 650 223}{WAIT}'
export_as 'Back Home'
s+='^{F3}y{WAIT}{ESC}y'
printf '%s' "$s" > "$tmp/script.txt"
play "$tmp/script.txt"

dump > "$tmp/after.txt"
diff -u "$tmp/before.txt" "$tmp/after.txt" >&2 || fail "looking changed the company file"
got=$(q "SELECT l.name || ' ' || l.opening || ' ' || g.name || ' ' ||
                (SELECT COUNT(*) FROM entries WHERE ledger=l.id) FROM ledgers l JOIN groups g ON g.id=l.grp
         WHERE l.name='Bank Account'")
[ "$got" = "Bank Account 0 Bank Accounts 0" ] || fail "the unused Bank Account: '$got'"

# What the opener was given, in order: the statement, the shared invoice,
# the ledger, the stock journal's PDF, the statement again.
mapfile -t opened < "$KESTOPLEN_HOME/opened.txt"
[ "${#opened[@]}" = 5 ] || fail "files opened: $(printf '%s; ' "${opened[@]}")"
line() {  # file, the line of the workbook naming the ledger, its amounts, the name given
  [ -f "$1" ] || fail "no file $1"
  case "$1" in
    "$KESTOPLEN_HOME/Exports/$4.xls") ;;
    *) fail "$1 is not the export '$4'" ;;
  esac
  grep -q "<Data ss:Type=\"String\">$2</Data>" "$1" || fail "$1 does not say '$2'"
  local amounts
  amounts=$(grep -o 'Number">[0-9.-]*' "$1" | cut -d'>' -f2 | tr '\n' ' ')
  [ "$amounts" = "$3" ] || fail "$1 amounts: '$amounts', not '$3'"
}
line "${opened[0]}" 'Ledger: Asha Stores   [^<]*' '1000 600 200 300 1600 500 1100 ' 'Asha Statement'
case "${opened[1]}" in
  *send?text=*Sale%20Invoice%20No.%202%20dated%20*%0ATo%3A%20Asha%20Stores%0A*) ;;
  *) fail "the searched invoice was not shared: ${opened[1]}" ;;
esac
line "${opened[2]}" 'Ledger: Shop Rent   [^<]*' '1500 1500 1500 ' 'Shop Rent Ledger'
case "${opened[3]}" in
  */Stock_Journal_1-*.pdf) qpdf --check "${opened[3]}" > /dev/null || fail "bad PDF ${opened[3]}" ;;
  *) fail "the stock journal was not printed: ${opened[3]}" ;;
esac
line "${opened[4]}" 'Ledger: Asha Stores   [^<]*' '1000 600 200 300 1600 500 1100 ' 'Back Home'
echo "the company file unchanged; Bank Account kept; ${#opened[@]} files from the walk"
