#!/usr/bin/env bash
# Drives the real program from a fresh home folder with the voucher road key
# script (voucher_road.txt: a company, a party and a sales ledger made from
# inside the voucher, a GST invoice, a receipt against its bill, the invoice
# reopened with Page Up and altered), then reads the company file with the
# sqlite3 program. Then plays voucher_items_road.txt: the company opened again
# and a sales invoice of two items with GST, each item created from its cell
# with Alt+C. Last contra_road.txt: a new Sales voucher switched with F8
# (staying Sales) and F4 into a Contra, saved. Usage: play_voucher_test.sh
# <kestoplen> <voucher_road.txt> <voucher_items_road.txt> <contra_road.txt>
set -euo pipefail
exe=$1
road=$2
items_road=$3
contra_road=$4
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export KESTOPLEN_HOME="$tmp/home"
# The keyboard (Tally) mode's roads: a company is entered on its home menu.
mkdir -p "$KESTOPLEN_HOME"
printf 'Mode=Tally\r\n' > "$KESTOPLEN_HOME/KestoPlen.ini"
export SDL_AUDIODRIVER=dummy
export SDL_VIDEODRIVER=dummy
# play_road SCRIPT NAME: plays the script (comment lines left out) on the
# program; fails unless it was played to its end.
play_road() {
  grep -v '^#' "$1" > "$tmp/$2.txt"
  timeout 120 "$exe" --play "$tmp/$2.txt"
  case "$(cat "$tmp/$2.txt.done")" in
    done*) ;;
    *) echo "the $2 script was not played to its end" >&2; exit 1 ;;
  esac
}
play_road "$road" voucher
db=$(ls "$KESTOPLEN_HOME"/Data/*/books.db | head -1)
q() { sqlite3 -batch -noheader "$db" "$1"; }
fail() { echo "$1" >&2; exit 1; }
[ "$(q 'SELECT COUNT(*) FROM vouchers')" = 2 ] || fail "expected 2 vouchers, found $(q 'SELECT COUNT(*) FROM vouchers')"
# Every voucher balances to the paisa.
[ "$(q 'SELECT COUNT(*) FROM (SELECT voucher, SUM(amount) s FROM entries GROUP BY voucher HAVING s<>0)')" = 0 ] ||
  fail "a voucher does not balance"
sale=$(q "SELECT l.name||'='||e.amount FROM entries e JOIN ledgers l ON l.id=e.ledger JOIN vouchers v ON v.id=e.voucher
          JOIN vtypes t ON t.id=v.vtype WHERE t.base='Sales' ORDER BY l.name" | tr '\n' ' ')
[ "$sale" = "CGST=-18000 Ravi Traders=236000 Sales Services=-200000 SGST=-18000 " ] || fail "sales entries: $sale"
receipt=$(q "SELECT l.name||'='||e.amount FROM entries e JOIN ledgers l ON l.id=e.ledger JOIN vouchers v ON v.id=e.voucher
             JOIN vtypes t ON t.id=v.vtype WHERE t.base='Receipt' ORDER BY l.name" | tr '\n' ' ')
[ "$receipt" = "Cash=118000 Ravi Traders=-118000 " ] || fail "receipt entries: $receipt"
# The invoice's bill INV-1: 2,360.00 billed, 1,180.00 received.
bill=$(q "SELECT b.name||'='||SUM(b.amount) FROM bills b JOIN ledgers l ON l.id=b.ledger
          WHERE l.name='Ravi Traders' GROUP BY b.name")
[ "$bill" = "INV-1=118000" ] || fail "bill balance: $bill"
echo "voucher road played: $sale| $receipt| $bill"

# Second run: an item invoice typed on the real program, its two stock items
# created from inside the voucher.
play_road "$items_road" item
inv=$(q "SELECT l.name||'='||e.amount FROM entries e JOIN ledgers l ON l.id=e.ledger
         WHERE e.voucher=(SELECT MAX(id) FROM vouchers) ORDER BY l.name" | tr '\n' ' ')
[ "$inv" = "CGST=-21750 Ravi Traders=393500 Sales=-350000 SGST=-21750 " ] || fail "item invoice entries: $inv"
lines=$(q "SELECT i.name||' '||n.qty||' @ '||n.rate||' = '||n.amount FROM inv n JOIN items i ON i.id=n.item
           WHERE n.voucher=(SELECT MAX(id) FROM vouchers) ORDER BY n.seq" | tr '\n' ';')
[ "$lines" = "Widget 2.0 @ 1000.0 = 200000;Gadget 3.0 @ 500.0 = 150000;" ] || fail "item lines: $lines"
items=$(q "SELECT i.name||' '||u.symbol||' '||i.hsn||' '||i.gst_rate||' '||i.gst_app FROM items i
           JOIN units u ON u.id=i.unit ORDER BY i.id" | tr '\n' ';')
[ "$items" = "Widget Nos 8471 18.0 1;Gadget Nos 8517 5.0 1;" ] || fail "stock items: $items"
echo "item invoice: $inv| $lines| $items"

# Third run: the type switch. The new Sales voucher becomes a Contra (F4),
# Cash 5,000.00 Dr against a bank ledger created from its cell.
play_road "$contra_road" contra
contra=$(q "SELECT t.name||': '||group_concat(l.name||'='||e.amount, ' ') FROM entries e JOIN ledgers l ON l.id=e.ledger
            JOIN vouchers v ON v.id=e.voucher JOIN vtypes t ON t.id=v.vtype
            WHERE e.voucher=(SELECT MAX(id) FROM vouchers) GROUP BY t.name")
[ "$contra" = "Contra: Cash=500000 HDFC Bank=-500000" ] || fail "switched voucher: $contra"
[ "$(q 'SELECT COUNT(*) FROM vouchers')" = 4 ] || fail "expected 4 vouchers, found $(q 'SELECT COUNT(*) FROM vouchers')"
echo "type switch: $contra"
