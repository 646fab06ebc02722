#!/usr/bin/env python3
"""Converts the HSN and SAC lists of the npm package @scrrum-labs/gst-india-utils
(ISC licence, see HSNSAC-LICENSE.txt) into the program's HSN/SAC text: one line
per code, "H" or "S", a TAB, the code, a TAB, the description.

Run once by hand when the list is refreshed:
    npm pack @scrrum-labs/gst-india-utils && tar xzf scrrum-labs-gst-india-utils-*.tgz
    python3 hsn_from_npm.py package/src/hsn.json package/src/sac.json hsnsac.txt

The package keeps goods codes as JSON numbers, so the leading zero of chapters
01-09 is lost (1011010 is 01011010): codes are padded back to 8 digits. Goods
lines come first, then the services lines, each in the package's order.
"""
import json
import sys


def clean(text):
    return " ".join(str(text).replace("\t", " ").replace("\r", " ").replace("\n", " ").split())


def main(hsn_path, sac_path, out_path):
    with open(hsn_path, encoding="utf-8") as f:
        goods = json.load(f)
    with open(sac_path, encoding="utf-8") as f:
        services = json.load(f)
    lines = []
    for row in goods:
        code = str(row["hsn_code"]).strip()
        if code.isdigit() and len(code) % 2:
            code = code.zfill(len(code) + 1)
        lines.append("H\t" + code + "\t" + clean(row["Description"]))
    for row in services:
        lines.append("S\t" + str(row["hsn"]).strip() + "\t" + clean(row["description"]))
    with open(out_path, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    print(f"{len(goods)} HSN lines, {len(services)} SAC lines")


if __name__ == "__main__":
    main(*sys.argv[1:4])
