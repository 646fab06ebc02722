#!/usr/bin/python3
"""Outside checks of the GSTR-1 files, by python3's own modules:
  json FILE SCHEMA     strict JSON (no duplicate member, no NaN, numbers of at
                       most two decimals) valid under the hand-written schema
  xlsx BOOK JSON       the workbook read by openpyxl: 22 sheets in order, heads
                       in row 4, pane at A5, figures equal to the JSON file's
  csv DIR BASE JSON    LibreOffice's CSV of every sheet: the b2b and hsn(b2b)
                       figures equal the JSON file's
Prints what differs and exits 1 on any difference."""
import csv
import json
import os
import re
import sys
from decimal import Decimal

problems = []


def check(ok, what):
    if not ok:
        problems.append(what)


def strict_load(path):
    def pairs(items):
        keys = [k for k, _ in items]
        check(len(keys) == len(set(keys)), "duplicate member among %s" % keys)
        return dict(items)

    def number(text):
        frac = text.split(".")[1] if "." in text else ""
        check(len(frac) <= 2 and "e" not in text.lower(), "number %s has more than two decimals" % text)
        return Decimal(text)

    def constant(name):
        raise ValueError("not JSON: " + name)

    with open(path, "rb") as f:
        raw = f.read()
    text = raw.decode("utf-8")  # strict: invalid UTF-8 fails here
    check(not raw.endswith(b"\n"), "line break after the closing brace")
    return json.loads(text, object_pairs_hook=pairs, parse_float=number, parse_constant=constant)


def check_json(path, schema_path):
    import jsonschema
    data = strict_load(path)
    with open(schema_path) as f:
        schema = json.load(f, parse_float=Decimal)
    validator = jsonschema.Draft7Validator(schema)
    for err in validator.iter_errors(data):
        problems.append("schema: %s at %s" % (err.message, "/".join(str(p) for p in err.absolute_path)))


SHEETS = ["Help Instruction", "b2b,sez,de", "b2ba", "b2cl", "b2cla", "b2cs", "b2csa", "cdnr", "cdnra", "cdnur",
          "cdnura", "exp", "expa", "at", "ata", "atadj", "atadja", "exemp", "hsn(b2b)", "hsn(b2c)", "docs", "eco"]
HEADS = [13, 15, 9, 11, 7, 9, 13, 15, 10, 12, 10, 12, 5, 7, 5, 7, 4, 11, 11, 5, 8]


def money(v):
    return Decimal(str(v if v is not None else 0)).quantize(Decimal("0.01"))


def entries(ws, ncols):
    out = []
    for row in ws.iter_rows(min_row=5, max_col=ncols, values_only=True):
        out.append(list(row))
    return out


def key_text(text):
    """A document number as both files can hold it: XML has no control characters."""
    return "".join(c for c in str(text) if c >= " " or c in "\t\n\r")


def doc_lines(table, docs_key, num_key):
    """Sorted (number, value, rate, taxable, cess) of every item of a JSON document table."""
    out = []
    for group in table:
        for d in (group[docs_key] if docs_key else [group]):
            for i in d["itms"]:
                det = i["itm_det"]
                out.append((key_text(d[num_key]), money(d["val"]), money(det["rt"]), money(det["txval"]),
                            money(det["csamt"])))
    return sorted(out)


def sheet_lines(rows, num, val, rt, tx, cs):
    """The same of a sheet's entry rows (one per rate line)."""
    return sorted((key_text(r[num]), money(r[val]), money(r[rt]), money(r[tx]), money(r[cs])) for r in rows)


def summary_total(ws, col, rows, idx):
    check(money(ws.cell(row=3, column=col).value) == sum((money(r[idx]) for r in rows), Decimal("0.00")),
          "%s: summary column %d is not the sum of its entries" % (ws.title, col))


def check_xlsx(book_path, json_path):
    import openpyxl
    data = strict_load(json_path)
    wb = openpyxl.load_workbook(book_path)
    check(wb.sheetnames == SHEETS, "sheets %s" % wb.sheetnames)
    if wb.sheetnames != SHEETS:
        return
    for name, heads in zip(SHEETS[1:], HEADS):
        ws = wb[name]
        check(ws.freeze_panes == "A5", "%s: pane at %s" % (name, ws.freeze_panes))
        row4 = [c.value for c in ws[4]]
        check(len(row4) == heads and all(row4), "%s: heads %s" % (name, row4))
        check(bool(ws.cell(row=1, column=1).value), "%s: no title" % name)

    b2b = entries(wb["b2b,sez,de"], 13)
    check(sheet_lines(b2b, 2, 4, 10, 11, 12) == doc_lines(data.get("b2b", []), "inv", "inum"), "b2b figures differ")
    summary_total(wb["b2b,sez,de"], 12, b2b, 11)
    b2cl = entries(wb["b2cl"], 9)
    check(sheet_lines(b2cl, 0, 2, 5, 6, 7) == doc_lines(data.get("b2cl", []), "inv", "inum"), "b2cl figures differ")
    cdnr = entries(wb["cdnr"], 13)
    check(sheet_lines(cdnr, 2, 8, 10, 11, 12) == doc_lines(data.get("cdnr", []), "nt", "nt_num"), "cdnr figures differ")
    cdnur = entries(wb["cdnur"], 10)
    check(sheet_lines(cdnur, 1, 5, 7, 8, 9) == doc_lines(data.get("cdnur", []), None, "nt_num"),
          "cdnur figures differ")
    b2cs = entries(wb["b2cs"], 7)
    ours = sorted((str(r[1]).split("-")[0], money(r[3]), money(r[4]), money(r[5])) for r in b2cs)
    theirs = sorted((l["pos"], money(l["rt"]), money(l["txval"]), money(l["csamt"])) for l in data.get("b2cs", []))
    check(ours == theirs, "b2cs figures differ: %s / %s" % (ours, theirs))
    summary_total(wb["b2cs"], 5, b2cs, 4)

    exemp = entries(wb["exemp"], 4)
    nil = data["nil"]["inv"]
    check([(money(r[1]), money(r[2])) for r in exemp] == [(money(l["nil_amt"]), money(l["expt_amt"])) for l in nil],
          "exemp figures differ")
    for name, key in (("hsn(b2b)", "hsn_b2b"), ("hsn(b2c)", "hsn_b2c")):
        rows = entries(wb[name], 11)
        lines = data["hsn"][key]
        check(len(rows) == len(lines), "%s: %d rows for %d lines" % (name, len(rows), len(lines)))
        for r, l in zip(rows, lines):
            check(str(r[0]) == l["hsn_sc"] and str(r[2]).split("-")[0] == l["uqc"], "%s: code %s" % (name, r[:3]))
            got = [money(r[i]) for i in (3, 5, 6, 7, 8, 9, 10)]
            want = [money(l[k]) for k in ("qty", "rt", "txval", "iamt", "camt", "samt", "csamt")]
            check(got == want, "%s: %s against %s" % (name, got, want))
        summary_total(wb[name], 7, rows, 6)
    eco = entries(wb["eco"], 8)
    clttx = data.get("supeco", {}).get("clttx", [])
    check([(r[1], [money(r[i]) for i in range(3, 8)]) for r in eco] ==
          [(l["etin"], [money(l[k]) for k in ("suppval", "igst", "cgst", "sgst", "cess")]) for l in clttx],
          "eco figures differ")
    summary_total(wb["eco"], 8, eco, 7)
    docs = entries(wb["docs"], 5)
    ours = sorted((r[1], r[2], r[3], r[4]) for r in docs)
    theirs = sorted((d["from"], d["to"], d["totnum"], d["cancel"]) for g in data.get("doc_issue", {}).get("doc_det", [])
                    for d in g["docs"])
    check(ours == theirs, "docs differ: %s / %s" % (ours, theirs))


def check_csv(folder, base, json_path):
    data = strict_load(json_path)

    def rows(sheet):
        path = os.path.join(folder, "%s-%s.csv" % (base, sheet))
        with open(path, encoding="utf-8", newline="") as f:
            return list(csv.reader(f))[4:]

    b2b = rows("b2b,sez,de")
    check(sheet_lines(b2b, 2, 4, 10, 11, 12) == doc_lines(data.get("b2b", []), "inv", "inum"),
          "LibreOffice's b2b figures differ")
    hsn = rows("hsn(b2b)")
    want = [[money(l[k]) for k in ("qty", "rt", "txval", "iamt", "camt", "samt", "csamt")] for l in data["hsn"]["hsn_b2b"]]
    got = [[money(r[i]) for i in (3, 5, 6, 7, 8, 9, 10)] for r in hsn]
    check(got == want, "LibreOffice's hsn(b2b) figures differ: %s / %s" % (got, want))


def main():
    mode = sys.argv[1]
    if mode == "json":
        check_json(sys.argv[2], sys.argv[3])
    elif mode == "xlsx":
        check_xlsx(sys.argv[2], sys.argv[3])
    elif mode == "csv":
        check_csv(sys.argv[2], sys.argv[3], sys.argv[4])
    for p in problems:
        print(p)
    print("ok" if not problems else "%d problems" % len(problems))
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
