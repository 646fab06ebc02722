#!/usr/bin/env python3
"""Compares a spreadsheet program's CSV of an exported report with the
report's own CSV text, cell by cell.

usage: same_cells.py <converted.csv> <report.csv> <company name> <xml|html>

Empty rows and trailing empty cells are left out on both sides and cells are
compared stripped. The exported files open with the company's name, so it
comes first. A cell the report writes as a figure ("1,00,000.50",
"(-)450.00") may come back as a number and is compared by value. The CSV text
keeps formula-like cells as text with a leading apostrophe; the XML file
holds them as string cells without one. A web page shows a run of blanks
as one blank.
"""
import csv
import re
import sys

FIGURE = re.compile(r"^(\(-\))?[0-9,]*\.[0-9,]*$")


def rows_of(path, encoding):
    with open(path, newline="", encoding=encoding) as f:
        out = []
        for row in csv.reader(f):
            cells = [c.strip() for c in row]
            while cells and not cells[-1]:
                cells.pop()
            if cells:
                out.append(cells)
        return out


def figure(text):
    t = text.strip()
    if not FIGURE.match(t):
        return None
    negative = t.startswith("(-)")
    try:
        v = float(t[3:].replace(",", "") if negative else t.replace(",", ""))
    except ValueError:
        return None
    return -v if negative else v


def number(text):
    try:
        return float(text.replace(",", ""))
    except ValueError:
        return None


def same(expected, got, mode):
    if mode == "html":
        # A web page shows a run of blanks as one.
        expected, got = " ".join(expected.split()), " ".join(got.split())
    if mode == "xml" and len(expected) > 1 and expected[0] == "'" and expected[1] in "=+-@":
        expected = expected[1:]
    if expected == got:
        return True
    want = figure(expected)
    have = number(got)
    return want is not None and have is not None and abs(want - have) < 0.005


def main():
    converted, report, company, mode = sys.argv[1:5]
    got = rows_of(converted, "utf-8")
    want = [[company]] + rows_of(report, "utf-8-sig")
    problems = []
    if len(got) != len(want):
        problems.append("rows: %d converted, %d expected" % (len(got), len(want)))
    for i, (g, w) in enumerate(zip(got, want)):
        if len(g) != len(w) or not all(same(a, b, mode) for a, b in zip(w, g)):
            problems.append("row %d: converted %r, expected %r" % (i + 1, g, w))
    if problems:
        print("\n".join(problems[:10]))
        return 1
    print("%d rows agree" % len(want))
    return 0


if __name__ == "__main__":
    sys.exit(main())
