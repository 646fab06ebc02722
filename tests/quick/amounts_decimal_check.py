#!/usr/bin/env python3
# Checks the quick layer's rounding against Python's decimal module (exact
# decimal arithmetic, ROUND_HALF_UP = halves away from zero). Reads the table
# the test wrote, one case a line, and prints every line whose figures differ;
# exits 1 when any does.
#   tax,<amount paise>,<rate text>,<inter 0/1>,<cgst>,<sgst>,<igst>,<total>
#   rupee,<paise>,<rounded paise>
#   share,<amount>,<part>,<whole>,<share>
import sys
from decimal import Decimal, ROUND_HALF_UP, getcontext

getcontext().prec = 60


def whole(x):
    return int(x.quantize(Decimal(1), rounding=ROUND_HALF_UP))


bad = 0
lines = 0
for line in open(sys.argv[1]):
    f = line.strip().split(",")
    if not f[0]:
        continue
    lines += 1
    if f[0] == "tax":
        amount, rate, inter = int(f[1]), Decimal(f[2]), f[3] == "1"
        got = tuple(int(x) for x in f[4:8])
        cgst = sgst = igst = 0
        if rate > 0:
            if inter:
                igst = whole(Decimal(amount) * rate / 100)
            else:
                cgst = sgst = whole(Decimal(amount) * rate / 200)
        want = (cgst, sgst, igst, amount + cgst + sgst + igst)
    elif f[0] == "rupee":
        got = (int(f[2]),)
        want = (whole(Decimal(int(f[1])) / 100) * 100,)
    elif f[0] == "share":
        amount, part, total = int(f[1]), int(f[2]), int(f[3])
        got = (int(f[4]),)
        want = (whole(Decimal(amount) * part / total) if total else 0,)
    else:
        print("unknown line:", line.strip())
        bad += 1
        continue
    if got != want:
        bad += 1
        if bad <= 20:
            print("differs:", line.strip(), "decimal gives", want)
print("checked", lines, "lines,", bad, "differ")
sys.exit(1 if bad or lines == 0 else 0)
