#!/usr/bin/env bash
# Plays contra_road.txt on the real program from a fresh home folder: a new
# Sales voucher is switched with F8 (staying Sales) and then F4 into a Contra,
# which is typed and saved; the sqlite3 program then reads the company file:
# one Contra voucher, Cash 5,000.00 Dr against the new bank ledger.
# Usage: play_contra_test.sh <kestoplen> <contra_road.txt>
set -euo pipefail
exe=$1
road=$2
source "$(dirname "$0")/../../../support/play_home.sh"
grep -v '^#' "$road" > "$tmp/script.txt"
play "$tmp/script.txt"
db=$(ls "$KESTOPLEN_HOME"/Data/*/books.db | head -1)
q() { sqlite3 -batch -noheader "$db" "$1"; }
fail() { echo "$1" >&2; exit 1; }
types=$(q "SELECT t.name FROM vouchers v JOIN vtypes t ON t.id=v.vtype ORDER BY v.id" | tr '\n' ' ')
[ "$types" = "Contra " ] || fail "stored voucher types: '$types'"
entries=$(q "SELECT l.name||'='||e.amount FROM entries e JOIN ledgers l ON l.id=e.ledger ORDER BY l.name" | tr '\n' ' ')
[ "$entries" = "Cash=500000 HDFC Bank=-500000 " ] || fail "contra entries: '$entries'"
echo "contra road played: $types| $entries"
