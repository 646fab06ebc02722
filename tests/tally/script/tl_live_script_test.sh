#!/usr/bin/env bash
# Plays a key script on the real program (keyboard menus, no display): the
# Data menu (Alt+Y), "Import from Tally - new company (running Tally, live)"
# against the python3 stand-in for TallyPrime on a loopback port, the first
# company of the chooser. sqlite3 then reads the new company's books.db: the
# masters and the vouchers of the months asked for, one history row each and
# one for the run; the stand-in's log shows one request per month.
# Usage: tl_live_script_test.sh <kestoplen> <tl_server.py>
set -euo pipefail
exe=$1
server=$2
source "$(dirname "$0")/../../support/play_home.sh"
fail() { echo "$1" >&2; exit 1; }

/usr/bin/python3 "$server" "$tmp/port" &
srv=$!
trap 'kill $srv 2>/dev/null; rm -rf "$tmp"' EXIT
for _ in $(seq 1 500); do [ -s "$tmp/port" ] && break; sleep 0.01; done
[ -s "$tmp/port" ] || fail "the stand-in server did not start"
port=$(cat "$tmp/port")

# The wait box swallows keys while a request runs: each {WAIT} is one tick
# of the script timer, so long runs of them let the requests finish.
w() { printf '{WAIT}%.0s' $(seq 1 "$1"); }
{
  printf '%%yi'; w 3
  printf '127.0.0.1:%s{ENTER}10-Jun-26^a' "$port"; w 100
  printf '{ENTER}'; w 300
  printf '^{F3}y{WAIT}{ESC}y'
} > "$tmp/script.txt"
play "$tmp/script.txt" 120

db=$(find "$KESTOPLEN_HOME/Data" -name books.db | head -1)
[ -n "$db" ] || fail "no company was made: $(ls -R "$KESTOPLEN_HOME/Data")"
q() { sqlite3 -batch -noheader "$db" "$1"; }
[ "$(q "SELECT COUNT(*) FROM vouchers")" = 3 ] || fail "vouchers: $(q "SELECT date, number FROM vouchers")"
[ "$(q "SELECT group_concat(date) FROM (SELECT date FROM vouchers ORDER BY date)")" = "20260420,20260510,20260605" ] ||
  fail "voucher dates: $(q "SELECT group_concat(date) FROM vouchers")"
for name in "Meera Stores" "HDFC Bank" "Café Supplies"; do
  [ "$(q "SELECT COUNT(*) FROM ledgers WHERE name='$name'")" = 1 ] || fail "ledger $name missing"
done
[ "$(q "SELECT COUNT(*) FROM groups WHERE name='Local Debtors'")" = 1 ] || fail "group Local Debtors missing"
# The bank: 500 rupees in, 250 and 100 out, in paise; every voucher balances.
bank="SELECT e.amount FROM entries e JOIN ledgers l ON l.id=e.ledger WHERE l.name='HDFC Bank'"
[ "$(q "SELECT SUM(ABS(amount)), ABS(SUM(amount)) FROM ($bank)")" = "85000|15000" ] ||
  fail "bank lines: $(q "$bank")"
[ "$(q "SELECT COUNT(*) FROM (SELECT voucher FROM entries GROUP BY voucher HAVING SUM(amount)<>0)")" = 0 ] ||
  fail "a voucher does not balance"
[ "$(q "SELECT COUNT(*) FROM history WHERE action='Imported'")" = 7 ] || fail "history: $(q "SELECT kind, action FROM history")"
[ "$(q "SELECT COUNT(*) FROM history WHERE kind='Import' AND action='Tally live' AND name='Live & Co'")" = 1 ] ||
  fail "summary row: $(q "SELECT kind, action, name FROM history WHERE kind='Import'")"
requests=$(wc -l < "$tmp/port.log")
[ "$requests" = 5 ] || fail "requests: $requests"
echo ok
