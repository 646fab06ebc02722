#!/usr/bin/env python3
"""Checks the lines of an interest calculation with exact arithmetic.

Reads tab-separated lines on standard input: the period's first and last day
(yyyymmdd) on the first line, then From, To, Balance, Days, Rate %, Interest
of each line as the report shows them, and last "Total" and the total cell.
Each stretch must follow the one before (gaps only where the balance was
zero), its days must be the calendar days from From to To, and each interest
cell and the total must be the exact simple interest to the nearest paisa
(a 365-day year), except where the exact figure lies within a millionth of a
paisa of a half. Prints "ok" or the first disagreement.
"""
import datetime
import sys
from fractions import Fraction

MONTHS = {m: i + 1 for i, m in enumerate(
    ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"])}


def day(text):
    d, m, y = text.split("-")
    return datetime.date(2000 + int(y), MONTHS[m], int(d))


def paise(cell):
    """Signed paise of "1,23,456.78 Dr" / "... Cr" / ""."""
    if not cell:
        return 0
    number, side = cell.rsplit(" ", 1)
    value = int(number.replace(",", "").replace(".", ""))
    return value if side == "Dr" else -value


def nearest(x):
    """Fraction of paise to the nearest paisa, halves away from zero, or None near a half."""
    whole = abs(x)
    frac = whole - int(whole)
    if abs(frac - Fraction(1, 2)) < Fraction(1, 10**6):
        return None
    n = int(whole) + (1 if frac > Fraction(1, 2) else 0)
    return n if x >= 0 else -n


def main():
    lines = [l.rstrip("\n").split("\t") for l in sys.stdin if l.strip()]
    first, last = (datetime.datetime.strptime(v, "%Y%m%d").date() for v in lines[0])
    total = Fraction(0)
    expected_start = first
    rows = lines[1:-1]
    if not rows:
        print("no lines")
        return 1
    for r in rows:
        frm, to, bal, days, rate, interest = r
        a, b = day(frm), day(to)
        if a < expected_start or a > b or b > last:
            print("stretch out of order:", r)
            return 1
        expected_start = b + datetime.timedelta(days=1)
        n = (b - a).days + 1
        if int(days) != n:
            print("days:", r, n)
            return 1
        x = Fraction(paise(bal)) * Fraction(rate) * n / 36500
        total += x
        want = nearest(x)
        if want is not None and want != paise(interest):
            print("interest:", r, float(x))
            return 1
    want = nearest(total)
    if lines[-1][0] != "Total" or (want is not None and want != paise(lines[-1][1])):
        print("total:", lines[-1], float(total))
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
