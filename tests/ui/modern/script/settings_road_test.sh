#!/usr/bin/env bash
# Plays a key-and-mouse script on the real program from a fresh home folder
# (a 1024 x 768 work area without a display). In the keyboard mode: a new
# company and a capital ledger with a credit opening of 10,000. Then the
# frame's "Ctrl+Alt+T Modern mode" button, and clicks through the side bar's
# Settings: Voucher Configuration with "Finance sale" on, Users and Roles with
# a new role "Cashier" holding sales, the invoice declaration, the Salary
# section switched off, and Branches & Tenders with a new branch and 4,000 of
# the capital's opening shared to it. The sqlite3 program reads the company
# file afterwards.
# The program plays up to 40 keys between two frames and a screen's click
# areas and shown fields are those of its last frame, so every click that
# opens a screen is followed by {WAIT}.
# Usage: settings_road_test.sh <kestoplen>
set -euo pipefail
exe=$1
source "$(dirname "$0")/../../../support/play_home.sh"
E='{ENTER}'
# Keyboard mode: the company (no F11 now), then Create > Ledger.
s="%cRoad Traders^a{WAIT}n{WAIT}"
s+="clOwner Capital${E}${E}Capital Account${E}10000${E}^a{WAIT}{ESC}{ESC}{WAIT}"
# The frame's mode button, then the side bar's Settings row.
s+="{CLICK 300 742}{WAIT}{CLICK 100 635}{WAIT}"
# Voucher Configuration: the "Finance sale" box, Yes from its list, Ctrl+S.
s+="{CLICK 880 140}{WAIT}{CLICK 850 590}{WAIT}y${E}^s{WAIT}"
# Users and Roles, further down (ten wheel notches in one turn): + New
# role, the name, sales Yes, Ctrl+S.
s+="{WHEEL -10}{WAIT}{CLICK 340 350}{WAIT}{CLICK 900 268}{WAIT}Cashier{TAB}y${E}^s{WAIT}"
# Back to Settings: the declaration's first line, Ctrl+S; Salary off.
s+="{CLICK 100 635}{WAIT}{CLICK 880 225}{WAIT}Goods once sold will not be taken back.^s{WAIT}{CLICK 880 455}{WAIT}"
# Branches & Tenders: + New Branch, Ctrl+S; Openings by branch: the capital,
# 4,000 of its credit opening to the branch, Ctrl+S; the form stays open.
s+="{CLICK 620 685}{WAIT}{CLICK 744 104}{WAIT}Pune Branch^s{WAIT}{CLICK 455 204}{WAIT}Owner${E}-4000^s{WAIT}"
# Close the form, shut the company, quit.
s+="{ESC}{ESC}{WAIT}^{F3}y{WAIT}{ESC}y"
printf '%s' "$s" > "$tmp/script.txt"
play "$tmp/script.txt"
db=$(ls "$KESTOPLEN_HOME"/Data/*/books.db | head -1)
q() { sqlite3 -batch -noheader "$db" "$1"; }
fail() { echo "$1" >&2; exit 1; }
got=$(q "SELECT v FROM meta WHERE k='mcfg.sale.finance'")
[ "$got" = "Yes" ] || fail "mcfg.sale.finance: '$got'"
got=$(q "SELECT name || ':' || perms FROM app_roles WHERE name='Cashier'")
[ "$got" = "Cashier:sales" ] || fail "role: '$got'"
got=$(q "SELECT v FROM meta WHERE k='prt.decl1'")
[ "$got" = "Goods once sold will not be taken back." ] || fail "prt.decl1: '$got'"
got=$(q "SELECT v FROM meta WHERE k='qsec.salary'")
[ "$got" = "No" ] || fail "qsec.salary: '$got'"
got=$(q "SELECT d.dkind || ' ' || d.name || ' / ' || g.name FROM dims d JOIN godowns g ON g.branch=d.id")
[ "$got" = "Branch Pune Branch / Pune Branch Godown" ] || fail "branch and godown: '$got'"
got=$(q "SELECT l.name || ' ' || o.amount || ' ' || d.name FROM dim_openings o JOIN ledgers l ON l.id=o.ledger
         JOIN dims d ON d.id=o.dim")
[ "$got" = "Owner Capital -400000 Pune Branch" ] || fail "opening share: '$got'"
echo "finance sale on; role Cashier:sales; declaration; salary off; $got"
