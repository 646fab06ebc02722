#!/usr/bin/env bash
# Plays a key-and-mouse script on the real program from a fresh home folder,
# in the narrowest window the program allows: a new company in the keyboard
# mode, the frame's "Ctrl+Alt+T Modern mode" button, then the title bar's
# Restore button, which makes the window 900 pixels wide. In Branches &
# Tenders the row buttons lie under a row's figures there: "Work here" on
# the head office row, + New Branch (on its own line under the fields) with
# a branch saved, then "Work here" on the branch's row. In Salary the
# actions wrap under the month: + Employee makes an employee, and the "..."
# button of her row alters her. The sqlite3 program reads the company file
# afterwards.
# The program plays up to 40 keys between two frames and a screen's click
# areas and shown fields are those of its last frame, so every click that
# opens a screen is followed by {WAIT}.
# Usage: narrow_road_test.sh <kestoplen>
set -euo pipefail
exe=$1
source "$(dirname "$0")/../../../support/play_home.sh"
# Keyboard mode: the company (1024 x 768 work area), then the Modern mode
# and the Restore button: 900 x 652 from here on.
s="%cNarrow Traders^a{WAIT}n{WAIT}{CLICK 300 742}{WAIT}{CLICK 954 26}{WAIT}"
# Branches & Tenders: "Work here" on the head office row (the only row but
# the total), + New Branch, its name, Ctrl+S; "Work here" on its row, now
# the first.
s+="{CLICK 100 435}{WAIT}{CLICK 450 433}{WAIT}{CLICK 332 156}{WAIT}Pune Branch^s{WAIT}{CLICK 450 433}{WAIT}"
# Salary: + Employee with a name, Ctrl+A; the row's "..." with a
# designation, Ctrl+A.
s+="{CLICK 100 402}{WAIT}{CLICK 317 132}{WAIT}Asha Kumari^a{WAIT}{CLICK 470 309}{WAIT}{ENTER}Cashier^a{WAIT}"
# Shut the company, quit.
s+="{ESC}{WAIT}^{F3}y{WAIT}{ESC}y"
printf '%s' "$s" > "$tmp/script.txt"
play "$tmp/script.txt"
db=$(ls "$KESTOPLEN_HOME"/Data/*/books.db | head -1)
q() { sqlite3 -batch -noheader "$db" "$1"; }
fail() { echo "$1" >&2; exit 1; }
got=$(q "SELECT d.name || ' ' || (m.v = d.id || '|0') FROM meta m, dims d WHERE m.k='cfg.mbview' AND d.dkind='Branch'")
[ "$got" = "Pune Branch 1" ] || fail "working in: '$got'"
# An employee is a ledger with its payroll terms in the meta table, the
# designation first.
got=$(q "SELECT l.name || ' (' || substr(m.v, 1, instr(m.v, '|') - 1) || ')' FROM meta m
         JOIN ledgers l ON m.k = 'sal.emp.' || l.id")
[ "$got" = "Asha Kumari (Cashier)" ] || fail "employee: '$got'"
echo "working in Pune Branch; employee $got"
