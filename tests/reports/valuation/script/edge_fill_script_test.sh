#!/usr/bin/env bash
# Plays the edges' fill on the real program: open "Edge Traders", whose
# stock edges hold month ends of the year before and nothing of this year;
# entering it runs the fill behind the progress screen (the script waits
# for it), then quit. The file must then hold the year ends and this year's
# month ends before its last voucher, none of last year's month ends, and
# the closing stock of each year end beside its edge, worked out by FIFO:
# 8 of the 130.00 lot (1,040.00) at the first, 5 of it (650.00) at the next.
# Usage: edge_fill_script_test.sh <kestoplen> <make_company>
set -euo pipefail
exe=$1
make_company=$2
source "${BASH_SOURCE%/*}/../../../support/play_home.sh"
db=$("$make_company" "$KESTOPLEN_HOME/Data")
month=$(date +%m)
year=$(date +%Y)
if [ "${month#0}" -lt 4 ]; then year=$((year - 1)); fi
edges=$(sqlite3 -readonly "$db" "SELECT group_concat(date, ' ') FROM (SELECT date FROM stock_edges WHERE item=0 ORDER BY date)")
if [ "$edges" != "$((year - 1))0430 $((year - 1))0531 $((year - 1))0630 $((year - 1))0731 $((year - 1))0831" ]; then
  echo "the company was not made as expected: '$edges'" >&2
  exit 1
fi
printf 'edge{ENTER}{WAIT}{WAIT}{ESC}y' > "$tmp/script.txt"
play "$tmp/script.txt"
edges=$(sqlite3 -readonly "$db" "SELECT group_concat(date, ' ') FROM (SELECT date FROM stock_edges WHERE item=0 ORDER BY date)")
want="${year}0331 ${year}0430 ${year}0531 $((year + 1))0331"
if [ "$edges" != "$want" ]; then
  echo "the fill did not store the edges: '$edges', want '$want'" >&2
  exit 1
fi
values=$(sqlite3 -readonly "$db" "SELECT group_concat(date || '=' || (CAST(state AS TEXT) LIKE '% value ' || CASE date WHEN ${year}0331 THEN 104000 ELSE 65000 END), ' ') FROM (SELECT date, state FROM stock_edges WHERE item=-1 ORDER BY date)")
if [ "$values" != "${year}0331=1 $((year + 1))0331=1" ]; then
  echo "the year ends' closing stock is not kept as worked out: '$values'" >&2
  sqlite3 -readonly "$db" "SELECT date, CAST(state AS TEXT) FROM stock_edges WHERE item=-1" >&2
  exit 1
fi
check=$(sqlite3 -readonly "$db" "PRAGMA integrity_check")
if [ "$check" != "ok" ]; then
  echo "sqlite3 finds the file damaged: '$check'" >&2
  exit 1
fi
