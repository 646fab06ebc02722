#!/usr/bin/env bash
# Creates two stock items in the real program through a key script, each
# with its opening split over two godowns in the allocation grid, then
# renames one in the multiple masters grid (Alter); sqlite3 reads the
# company file afterwards: the renamed item keeps its openings.
# Usage: items_script_test.sh <kestoplen> <make_company>
set -euo pipefail
exe=$1
make_company=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export KESTOPLEN_HOME="$tmp/home"
# The keyboard (Tally) mode's roads: a company is entered on its home menu.
mkdir -p "$KESTOPLEN_HOME"
printf 'Mode=Tally\r\n' > "$KESTOPLEN_HOME/KestoPlen.ini"
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy
mkdir -p "$KESTOPLEN_HOME/Data"
db=$("$make_company" "$KESTOPLEN_HOME/Data")
# One item: name, alias, Under, Units, Category, Type of supply, Part No.,
# batches No, method, reorder, GST applicability, HSN/SAC, rate, cess, cess
# per unit, then quantity and rate; committing the value opens the grid
# (two godowns): Main Location takes $4, Back Store the rest ($5).
item() {
  s+="o$1{ENTER}{ENTER}{ENTER}Nos{ENTER}{ENTER}{ENTER}{ENTER}n{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}"
  s+="$2{ENTER}$3{ENTER}{ENTER}{WAIT}"
  s+="Main Location{ENTER}{ENTER}$4{ENTER}{ENTER}{ENTER}Back Store{ENTER}{ENTER}$5{ENTER}$3{ENTER}{ENTER}^a{WAIT}y{WAIT}{ESC}"
}
s='script{ENTER}{WAIT}c'                                    # open the company; Create
item "Red Tile" 10 20 6 4
item "Blue Tile" 5 30 2 3
s+='{ESC}ak{WAIT}Blue Tile Matt{ENTER}^a{WAIT}{ESC}'       # Alter, Multiple Stock Items: rename the first line
s+='^{F3}y{WAIT}{ESC}y'                                    # shut the company, quit
printf '%s' "$s" > "$tmp/script.txt"
timeout 60 "$exe" --play "$tmp/script.txt"
done_text=$(cat "$tmp/script.txt.done" 2>/dev/null || echo missing)
case "$done_text" in
  done*) ;;
  *) echo "the script did not finish: '$done_text'" >&2; exit 1 ;;
esac
got=$(sqlite3 "$db" "
  SELECT i.name || ' ' || g.name || ' ' || o.qty || ' ' || o.amount FROM item_openings o
    JOIN items i ON i.id=o.item JOIN godowns g ON g.id=o.godown ORDER BY i.id, o.id;
  SELECT 'items ' || COUNT(*) FROM items;")
want='Red Tile Main Location 6.0 12000
Red Tile Back Store 4.0 8000
Blue Tile Matt Main Location 2.0 6000
Blue Tile Matt Back Store 3.0 9000
items 2'
if [ "$got" != "$want" ]; then
  echo "unexpected openings:" >&2
  echo "$got" >&2
  exit 1
fi
