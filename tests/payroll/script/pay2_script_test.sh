#!/usr/bin/env bash
# Plays a key script on the real program (keyboard menus, no display) in the
# companies make_pay_company makes. Signed in as the Administrator Boss: from
# the home menu's "Salary", a new employee Asha Rao (30,000.00 a month, PF
# 12 / 12, ESI 0.75 / 3.25, working in the branch Pune, an Accountant login
# with a password that sees her own branch only), the month's slips for
# everyone, her salary paid as proposed, an advance of 1,000.00 and the
# Salary Register. Then signed in as Asha herself: a new employee Kiran, whom
# the form places in her branch. Then as Boss again: Asha transferred (Alt+R)
# to Pay Other Traders. The sqlite3 program reads back the slip's Journal and
# its "sal.slip." record, the two payments, the login's argon2id hash, its
# "uscope." record and sign-in, Kiran's branch, and Asha in both files.
# Usage: pay2_script_test.sh <kestoplen> <make_pay_company>
set -euo pipefail
exe=$1
make_company=$2
source "$(dirname "$0")/../../support/play_home.sh"
db=$("$make_company" "$KESTOPLEN_HOME/Data")
q() { sqlite3 -batch -noheader "$db" "$1"; }
fail() { echo "$1" >&2; exit 1; }
E='{ENTER}'
# Open the company (searched by "road") as Boss; Salary (Y), Employees (E),
# "+ New Employee": name, designation, number, phone, joining and leaving
# dates kept empty, branch Pune, no tender; salary, the four percentages,
# TDS, opening and its side; the login: Accountant, a password, "Own branch
# only"; Ctrl+A.
s="road${E}{WAIT}Boss${E}boss-pass${E}{WAIT}"
s+="y{WAIT}e{WAIT}${E}{WAIT}"
s+="Asha Rao${E}Accountant${E}${E}${E}${E}${E}Pune${E}${E}"
s+="30000${E}12${E}12${E}0.75${E}3.25${E}${E}${E}${E}"
s+="Accountant${E}asha-pass${E}Own b${E}^a{WAIT}"
# Slips of this month for every employee (A).
s+="y{WAIT}a{WAIT}"
# Pay Salary (P): Asha picked, the amount proposed, Ctrl+A.
s+="y{WAIT}p{WAIT}Asha${E}{WAIT}^a{WAIT}"
# Salary Advance (L): Asha, month and date kept, 1000, Ctrl+A.
s+="y{WAIT}l{WAIT}Asha${E}${E}${E}1000${E}^a{WAIT}"
# Salary Register (S), then back; shut the company (Ctrl+F3).
s+="y{WAIT}s{WAIT}{ESC}{WAIT}^{F3}y{WAIT}"
# Asha signs in and makes the employee Kiran: only his name is typed.
s+="road${E}{WAIT}Asha Rao${E}asha-pass${E}{WAIT}"
s+="y{WAIT}e{WAIT}${E}{WAIT}Kiran${E}^a{WAIT}^{F3}y{WAIT}"
# Boss again: Employees, Asha (the row after "+ New Employee"), Alt+R, the
# other business, yes.
s+="road${E}{WAIT}Boss${E}boss-pass${E}{WAIT}"
s+="y{WAIT}e{WAIT}{DOWN}${E}{WAIT}%r{WAIT}${E}{WAIT}y{WAIT}"
# Shut the company and quit.
s+="^{F3}y{WAIT}{ESC}y"
printf '%s' "$s" > "$tmp/script.txt"
play "$tmp/script.txt"

got=$(q "SELECT group_concat(l.name, ', ') FROM ledgers l JOIN meta m ON m.k='qemp.' || l.id AND m.v='1'")
[ "$got" = "Asha Rao, Kiran" ] || fail "employee ledgers: '$got'"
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
# Her login: an Accountant with an argon2id hash who signed in, seeing Pune only.
pune=$(q "SELECT id FROM dims WHERE name='Pune'")
got=$(q "SELECT role || ' ' || active || ' ' || (hash LIKE '\$argon2id\$%') || ' ' || (last_login<>'')
         FROM app_users WHERE name='Asha Rao'")
[ "$got" = "accountant 1 1 1" ] || fail "login: '$got'"
got=$(q "SELECT v FROM meta WHERE k='uscope.asha rao'")
[ "$got" = "B$pune" ] || fail "login scope: '$got'"
# Kiran, made while she was signed in, works in her branch (field 11).
got=$(q "SELECT m.v FROM meta m JOIN ledgers l ON m.k='sal.emp.' || l.id WHERE l.name='Kiran'" | cut -d'|' -f11)
[ "$got" = "$pune" ] || fail "Kiran's branch: '$got' (Pune is $pune)"
# The transfer: here she has a leaving date (field 14) and "Transferred to";
# in the other business she is an employee without one, "Transferred from".
got=$(q "SELECT m.v FROM meta m WHERE m.k='sal.emp.$ledger'" | cut -d'|' -f14)
[ -n "$got" ] && [ "$got" != 0 ] || fail "no leaving date here: '$got'"
q "SELECT v FROM meta WHERE k='sal.hist.$ledger'" | grep -q "Transferred to Pay Other Traders" ||
  fail "no transfer in her service record here"
other=$(dirname "$(dirname "$db")")/10001/books.db
o() { sqlite3 -batch -noheader "$other" "$1"; }
[ "$(o "SELECT v FROM meta WHERE k='name'")" = "Pay Other Traders" ] || fail "the other business is not $other"
got=$(o "SELECT l.id FROM ledgers l JOIN meta m ON m.k='qemp.' || l.id AND m.v='1' WHERE l.name='Asha Rao'")
[ -n "$got" ] || fail "Asha is no employee of the other business"
left=$(o "SELECT v FROM meta WHERE k='sal.emp.$got'" | cut -d'|' -f14)
[ "$left" = 0 ] || fail "Asha has left the other business too: '$left'"
o "SELECT v FROM meta WHERE k='sal.hist.$got'" | grep -q "Transferred from Pay Road Traders" ||
  fail "no transfer in her service record there"
echo "employee with login, slip journal, salary paid and advance, her branch and her transfer read back"
