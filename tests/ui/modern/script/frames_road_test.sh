#!/usr/bin/env bash
# The Modern frames' road on the real program (a 1024 x 768 work area without
# a display): a new company with three customers made in the keyboard mode,
# then the frame's "Ctrl+Alt+T Modern mode" button; the home, then Ctrl+2
# opens Parties, where Down, Up and the wheel choose party after party
# (each chosen party's transactions read once the keys pause) and Enter
# opens the party chosen last in its form, where its name is changed. The
# program must finish the script, and the sqlite3 program must find that
# party renamed and nothing else written.
# The program plays up to 40 keys between two frames and a screen's click
# areas are those of its last frame, so every click that opens a screen is
# followed by {WAIT}; a run of {WAIT}s lets the pause pass after which a
# chosen party is read.
# Usage: frames_road_test.sh <kestoplen>
set -euo pipefail
exe=$1
source "$(dirname "$0")/../../../support/play_home.sh"
E='{ENTER}'
P='{WAIT}{WAIT}{WAIT}{WAIT}{WAIT}{WAIT}'
# Keyboard mode: the company, then Create > Ledger, saved three times (the
# form stays open for the next one).
s="%cRoad Traders^a{WAIT}n{WAIT}cl"
for name in 'Asha Stores' 'Bharat Mart' 'Chetan Agencies'; do
  s+="${name}${E}${E}Sundry Debtors${E}^a{WAIT}"
done
s+="{ESC}{ESC}{WAIT}"
# The frame's mode button: the Modern home.
s+="{CLICK 300 742}{WAIT}${P}"
# Ctrl+2 opens Parties; party after party by keys and the wheel.
s+="^2{WAIT}{DOWN}{DOWN}{UP}{WAIT}{DOWN}${P}{WHEEL -1}{WAIT}{WHEEL 1}${P}{DOWN}{DOWN}${P}"
# The party chosen last (Chetan Agencies: Down, Down, Up, Down; the wheel
# down and back up to the first; Down, Down) opens in its form, its name
# (chosen whole as the form opens) typed anew with a word more, Ctrl+S;
# Esc home.
s+="${E}{WAIT}Chetan Agencies Road^s{WAIT}{ESC}{WAIT}"
# Shut the company, quit.
s+="^{F3}y{WAIT}{ESC}y"
printf '%s' "$s" > "$tmp/script.txt"
play "$tmp/script.txt"
db=$(ls "$KESTOPLEN_HOME"/Data/*/books.db | head -1)
q() { sqlite3 -batch -noheader "$db" "$1"; }
fail() { echo "$1" >&2; exit 1; }
got=$(q "SELECT group_concat(l.name, '|') FROM (SELECT l.name FROM ledgers l JOIN groups g ON g.id=l.grp
          WHERE g.name='Sundry Debtors' ORDER BY l.name) l")
[ "$got" = 'Asha Stores|Bharat Mart|Chetan Agencies Road' ] || fail "customers: '$got'"
got=$(q "SELECT COUNT(*) FROM vouchers")
[ "$got" = 0 ] || fail "vouchers: '$got', not 0"
echo "frames road: ok"
