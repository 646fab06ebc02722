#!/usr/bin/env bash
# Plays amount_road.txt on the real program from a fresh home folder: a
# payment whose amount is first typed as 1e3 (refused) and then as 750; the
# sqlite3 program then reads the company file: one payment of 750.00 to Rent.
# Usage: amount_script_test.sh <kestoplen> <amount_road.txt>
set -euo pipefail
exe=$1
road=$2
source "$(dirname "$0")/../../support/play_home.sh"
grep -v '^#' "$road" > "$tmp/script.txt"
play "$tmp/script.txt"
db=$(ls "$KESTOPLEN_HOME"/Data/*/books.db | head -1)
q() { sqlite3 -batch -noheader "$db" "$1"; }
fail() { echo "$1" >&2; exit 1; }
entries=$(q "SELECT l.name||'='||e.amount FROM entries e JOIN ledgers l ON l.id=e.ledger ORDER BY l.name" | tr '\n' ' ')
[ "$entries" = "Cash=-75000 Rent=75000 " ] || fail "payment entries: '$entries'"
echo "amount road played: $entries"
