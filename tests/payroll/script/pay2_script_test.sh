#!/usr/bin/env bash
# Plays a key script on the real program (keyboard menus, no display) in the
# company make_pay_company makes: from the home menu's "Salary", a new
# employee Asha Rao (30,000.00 a month, PF 12 / 12, ESI 0.75 / 3.25, an
# Administrator login with a password that sees her own branch only), the
# month's slips for everyone, her salary paid as proposed, an advance of
# 1,000.00 and the Salary Register. The sqlite3 program then reads back the
# slip's Journal and its "sal.slip." record, the two payments, the login's
# argon2id hash and its "uscope." record.
# Usage: pay2_script_test.sh <kestoplen> <make_pay_company>
set -euo pipefail
exe=$1
make_company=$2
source "$(dirname "$0")/../../support/play_home.sh"
db=$("$make_company" "$KESTOPLEN_HOME/Data")
q() { sqlite3 -batch -noheader "$db" "$1"; }
fail() { echo "$1" >&2; exit 1; }
E='{ENTER}'
# Open the company; Salary (Y), Employees (E), "+ New Employee": name,
# designation, number, phone, joining and leaving dates kept empty; salary,
# the four percentages, TDS, opening and its side; the login: Administrator,
# a password, "Own branch only"; Ctrl+A.
s="pay${E}{WAIT}"
s+="y{WAIT}e{WAIT}${E}{WAIT}"
s+="Asha Rao${E}Accountant${E}${E}${E}${E}${E}"
s+="30000${E}12${E}12${E}0.75${E}3.25${E}${E}${E}${E}"
s+="Admin${E}asha-pass${E}Own b${E}^a{WAIT}"
# Slips of this month for every employee (A).
s+="y{WAIT}a{WAIT}"
# Pay Salary (P): Asha picked, the amount proposed, Ctrl+A.
s+="y{WAIT}p{WAIT}Asha${E}{WAIT}^a{WAIT}"
# Salary Advance (L): Asha, month and date kept, 1000, Ctrl+A.
s+="y{WAIT}l{WAIT}Asha${E}${E}${E}1000${E}^a{WAIT}"
# Salary Register (S), then back.
s+="y{WAIT}s{WAIT}{ESC}{WAIT}"
# Shut the company and quit.
s+="^{F3}y{WAIT}{ESC}y"
printf '%s' "$s" > "$tmp/script.txt"
play "$tmp/script.txt"

emp=$(q "SELECT v FROM meta WHERE k LIKE 'qemp.%'")
[ "$emp" = 1 ] || fail "employee marker: '$emp'"
got=$(q "SELECT l.name FROM ledgers l JOIN meta m ON m.k='qemp.' || l.id")
[ "$got" = "Asha Rao" ] || fail "employee ledger: '$got'"
# The slip: one Journal, balanced, its record naming her; net 30,000.00 less
# PF 3,600.00 and ESI 225.00.
got=$(q "SELECT COUNT(*) FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE t.name='Journal'")
[ "$got" = 1 ] || fail "slip journals: $got"
got=$(q "SELECT COUNT(*) FROM (SELECT voucher FROM entries GROUP BY voucher HAVING SUM(amount)<>0)")
[ "$got" = 0 ] || fail "unbalanced vouchers: $got"
slip=$(q "SELECT m.v FROM meta m JOIN vouchers v ON m.k='sal.slip.' || v.id")
[ -n "$slip" ] || fail "no sal.slip. record on the journal"
ledger=$(q "SELECT id FROM ledgers WHERE name='Asha Rao'")
[ "$(printf '%s' "$slip" | cut -d'|' -f1)" = "$ledger" ] || fail "slip record of another employee: '$slip'"
got=$(q "SELECT -SUM(e.amount) FROM entries e JOIN vouchers v ON v.id=e.voucher JOIN vtypes t ON t.id=v.vtype
         WHERE t.name='Journal' AND e.ledger=$ledger")
[ "$got" = 2617500 ] || fail "credited to her on the slip: '$got'"
# The salary paid as proposed and the advance, each a Payment with its record.
got=$(q "SELECT group_concat(a, ' ') FROM (SELECT SUM(e.amount) a FROM entries e JOIN vouchers v ON v.id=e.voucher
         JOIN vtypes t ON t.id=v.vtype WHERE t.name='Payment' AND e.ledger=$ledger GROUP BY v.id ORDER BY v.id)")
[ "$got" = "2617500 100000" ] || fail "payments to her: '$got'"
got=$(q "SELECT COUNT(*) FROM meta WHERE k LIKE 'sal.pay.%' AND v<>''")
[ "$got" = 2 ] || fail "payment records: $got"
# Her login: an Administrator with an argon2id hash, seeing the head office only.
got=$(q "SELECT role || ' ' || active || ' ' || (hash LIKE '\$argon2id\$%') FROM app_users WHERE name='Asha Rao'")
[ "$got" = "admin 1 1" ] || fail "login: '$got'"
got=$(q "SELECT v FROM meta WHERE k='uscope.asha rao'")
[ "$got" = "B-1" ] || fail "login scope: '$got'"
echo "employee with login, slip journal, salary paid and advance read back"
