#!/usr/bin/python3
"""Checks a company's payroll from outside the program.

Usage: pay1_check_payroll.py BOOKS_DB REGISTER_CSV WORKING_DATE

Reads books.db read-only. Every slip whose voucher counts is worked out again
from its sal.slip. record and the employee's sal.emp. terms in exact
fractions (days and percentages as the decimals the records hold, rounding
half away from zero), and the Salary Register of all months is rebuilt from
the slips, the sal.pay. records and the vouchers' entries, then compared
cell by cell with the register's CSV text. Prints one line per employee,
"id|opening + paid - credited", for the ledger check; exits 1 with the
differences on stderr when anything differs.
"""
import csv
import sqlite3
import sys
from fractions import Fraction

MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]


def lead_int(text):
    text = text.lstrip()
    i = 0
    if text[:1] in "+-":
        i = 1
    j = i
    while j < len(text) and text[j].isdigit():
        j += 1
    return int(text[:j]) if j > i else 0


def field(fields, i):
    return fields[i] if i < len(fields) else ""


def decimal(text):
    return Fraction(text.strip() or "0")


def round_half_away(q):
    n, d = q.numerator, q.denominator
    whole, rest = divmod(abs(n), d)
    if 2 * rest >= d:
        whole += 1
    return whole if n >= 0 else -whole


def money(paise):
    if paise == 0:
        return ""
    sign = "(-)" if paise < 0 else ""
    rupees, p = divmod(abs(paise), 100)
    digits = str(rupees)
    head, tail = digits[:-3], digits[-3:]
    groups = []
    while len(head) > 2:
        groups.insert(0, head[-2:])
        head = head[:-2]
    if head:
        groups.insert(0, head)
    return sign + ",".join(groups + [tail]) + ".%02d" % p


def month_text(m):
    return "%s-%02d" % (MONTHS[m % 100 - 1], (m // 100) % 100)


def date_text(d):
    if d == 0:
        return ""
    y = d // 10000
    year = "%02d" % (y % 100) if 2000 <= y <= 2099 else str(y)
    return "%d-%s-%s" % (d % 100, MONTHS[d // 100 % 100 - 1], year)


def main():
    db_path, csv_path, working = sys.argv[1], sys.argv[2], int(sys.argv[3])
    con = sqlite3.connect("file:" + db_path + "?mode=ro", uri=True)
    meta = dict(con.execute("SELECT k, COALESCE(v,'') FROM meta"))
    counted = {
        r[0]
        for r in con.execute(
            "SELECT id FROM vouchers WHERE posting=1 AND optional=0 AND cancelled=0 AND (postdated=0 OR date<=?)",
            (working,),
        )
    }
    names = dict(con.execute("SELECT id, name FROM ledgers"))
    openings = dict(con.execute("SELECT id, opening FROM ledgers"))
    entries = {}
    for v, ledger, amount in con.execute("SELECT voucher, ledger, amount FROM entries ORDER BY voucher, id"):
        entries.setdefault(v, []).append((ledger, amount))
    dates = dict(con.execute("SELECT id, date FROM vouchers"))
    problems = []

    employees = sorted(int(k[5:]) for k, v in meta.items() if k.startswith("qemp.") and v == "1")
    terms = {e: meta.get("sal.emp.%d" % e, "").split("|") for e in employees}
    rows = {}
    credited_of = {e: 0 for e in employees}
    paid_of = {e: 0 for e in employees}

    def row(emp, month):
        key = (emp, month)
        if key not in rows:
            rows[key] = {"gross": 0, "pf": 0, "esi": 0, "tds": 0, "other": 0, "net": 0, "paid": 0, "paid_on": 0}
        return rows[key]

    for k, v in meta.items():
        if not k.startswith("sal.slip.") or v == "":
            continue
        vid = int(k[9:])
        if vid not in counted:
            continue
        f = v.split("|")
        emp, month = lead_int(field(f, 0)), lead_int(field(f, 1))
        days, paid_days = decimal(field(f, 2)), decimal(field(f, 3))
        salary = lead_int(field(f, 4))
        amounts = [lead_int(field(f, i)) for i in range(5, 14)]
        earned, extra, pf, esi, tds, other, er_pf, er_esi, advance = amounts
        want_earned = round_half_away(salary * min(days, paid_days) / days)
        if earned != want_earned:
            problems.append("slip %d: earned %d, worked out %d" % (vid, earned, want_earned))
        gross = want_earned + extra
        t = terms.get(emp, [])
        pct = [decimal(field(t, i)) for i in range(5, 9)]
        want = {
            "pf": round_half_away(want_earned * pct[0] / 100),
            "esi": round_half_away(gross * pct[1] / 100),
            "er_pf": round_half_away(want_earned * pct[2] / 100),
            "er_esi": round_half_away(gross * pct[3] / 100),
        }
        for name, got in (("pf", pf), ("esi", esi), ("er_pf", er_pf), ("er_esi", er_esi)):
            if got != want[name]:
                problems.append("slip %d: %s %d, worked out %d" % (vid, name, got, want[name]))
        credited = gross - pf - esi - tds - other
        # The Journal credits the employee with exactly that.
        on_emp = sum(a for l, a in entries.get(vid, []) if l == emp)
        if on_emp != -credited:
            problems.append("slip %d: employee entry %d, credited %d" % (vid, on_emp, credited))
        credited_of[emp] = credited_of.get(emp, 0) + credited
        r = row(emp, month)
        r.update(gross=gross, pf=pf, esi=esi, tds=tds, other=other + advance, net=credited - advance)

    for k, v in meta.items():
        if not k.startswith("sal.pay.") or v == "":
            continue
        vid = int(k[8:])
        if vid not in counted:
            continue
        f = v.split("|")
        emp, month = lead_int(field(f, 0)), lead_int(field(f, 1))
        amount = sum(a for l, a in entries.get(vid, []) if l == emp)
        date = dates[vid]
        paid_of[emp] = paid_of.get(emp, 0) + amount
        r = row(emp, month if month != 0 else -(date // 100))
        r["paid"] += amount
        r["paid_on"] = max(r["paid_on"], date)

    order = sorted(rows, key=lambda k: (abs(k[1]), names.get(k[0], "").lower().encode(), k[0], -k[1]))
    want_lines = []
    for emp, month in order:
        r = rows[(emp, month)]
        balance = -r["paid"] if month < 0 else r["net"] - r["paid"]
        bal = money(balance) + " Due" if balance > 0 else money(-balance) + " Adv" if balance < 0 else "Paid"
        want_lines.append(
            [
                "Advance " + month_text(-month) if month < 0 else month_text(month),
                names.get(emp, ""),
                money(r["gross"]),
                money(r["pf"]),
                money(r["esi"]),
                money(r["tds"]),
                money(r["other"]),
                money(r["net"]),
                money(r["paid"]),
                date_text(r["paid_on"]),
                bal,
            ]
        )

    with open(csv_path, encoding="utf-8-sig", newline="") as fh:
        lines = list(csv.reader(fh))
    start = next(i for i, l in enumerate(lines) if l[:1] == ["Month"])
    got_lines = []
    for l in lines[start + 1 :]:
        if l[:1] == ["Total"]:
            break
        got_lines.append([l[0], l[1], l[3], l[4], l[5], l[6], l[7], l[8], l[9], l[10], l[14]])
    if got_lines != want_lines:
        for i in range(max(len(got_lines), len(want_lines))):
            g = got_lines[i] if i < len(got_lines) else None
            w = want_lines[i] if i < len(want_lines) else None
            if g != w:
                problems.append("register line %d: %s, worked out %s" % (i + 1, g, w))
                break
        problems.append("register: %d lines, worked out %d" % (len(got_lines), len(want_lines)))

    for e in employees:
        print("%d|%d" % (e, openings.get(e, 0) + paid_of.get(e, 0) - credited_of.get(e, 0)))
    for p in problems:
        print(p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
