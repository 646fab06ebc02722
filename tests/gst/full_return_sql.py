#!/usr/bin/python3
# Every GSTR-1 table total, every GSTR-3B figure and the CMP-08 total of a
# period worked out again straight from a company file with SQL, for the
# cross-check of the return builders. Rates and HSN codes are read dated from
# the masters' GST history; tax is what the vouchers post, and under reverse
# charge the rate's share of the taxable value. Prints "name figure ..." lines,
# amounts in paise, quantities with three decimals.
# Usage: full_return_sql.py BOOKS_DB FROM TO
import sqlite3
import sys

db_path, date_from, date_to = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
con = sqlite3.connect(f"file:{db_path}?mode=ro", uri=True)
meta = dict(con.execute("SELECT k, v FROM meta"))

# State codes of the names the test company writes, and their old names.
CODES = {"rajasthan": "08", "delhi": "07", "newdelhi": "07", "gujarat": "24", "odisha": "21", "orissa": "21",
         "jammu&kashmir": "01", "j&k": "01", "karnataka": "29", "maharashtra": "27"}


def state_code(name):
    key = "".join(c for c in name.lower().replace(" and ", "&") if c.isalnum() or c == "&")
    return CODES.get(key, name.strip().lower())


def hist_field(history, date, field, fallback):
    rows = sorted(((int(r.split("|")[0]), r.split("|")[1:]) for r in (history or "").split(";") if r),
                  key=lambda r: r[0])
    if not rows:
        return fallback
    in_force = rows[0][1]
    for d, fields in rows:
        if d <= date:
            in_force = fields
    return in_force[field] if field < len(in_force) else fallback


def reg_type(date):
    return hist_field(meta.get("gst_reg_hist"), date, 0, meta.get("gst_reg_type") or "Regular") or "Regular"


def rate_text(text):
    return float(text.strip()) if text.strip() else 0.0


own_code = state_code(meta.get("state") or "")
groups = dict(con.execute("SELECT id, parent FROM groups"))
tops = dict(con.execute("SELECT id, name FROM groups WHERE name IN ('Sales Accounts', 'Purchase Accounts')"))


def top_of(gid):
    while gid:
        if gid in tops:
            return tops[gid]
        gid = groups.get(gid, 0)
    return ""


ledgers = {}
for row in con.execute("SELECT id, grp, COALESCE(duty_head,''), COALESCE(roundoff,0), COALESCE(gst_applicable,0), "
                       "COALESCE(gst_rate,0), COALESCE(hsn,''), COALESCE(gst_hist,''), COALESCE(state,''), "
                       "COALESCE(gstin,''), COALESCE(reg_type,''), COALESCE(eco_gstin,'') FROM ledgers"):
    lid, grp, head, roundoff, applicable, rate, hsn, hist, state, gstin, reg, eco_gstin = row
    ledgers[lid] = dict(top=top_of(grp), head="SGST" if head == "SGST/UTGST" else head, roundoff=roundoff,
                        applicable=applicable, rate=rate, hsn=hsn, hist=hist, state=state, gstin=gstin, reg=reg,
                        eco=eco_gstin.strip())
items = {row[0]: row[1:] for row in con.execute(
    "SELECT id, COALESCE(gst_app,1), COALESCE(gst_rate,0), COALESCE(hsn,''), COALESCE(gst_hist,'') FROM items")}


class Doc:
    pass


def read_voucher(vid, base, date, party_id, rcm, ship, eco, vtype):
    d = Doc()
    d.id, d.base, d.date, d.rcm, d.vtype = vid, base, date, rcm, vtype
    p = ledgers.get(party_id)
    d.gstin = hist_field(p["hist"], date, 3, p["gstin"]).strip() if p else ""
    d.reg = hist_field(p["hist"], date, 2, p["reg"]) if p else ""
    place = ship.strip() or (p["state"].strip() if p else "") or (meta.get("state") or "")
    d.inter = state_code(place) != own_code
    d.place = state_code(place)
    entries = con.execute("SELECT id, ledger, amount FROM entries WHERE voucher = ? ORDER BY seq, id",
                          (vid,)).fetchall()
    inv = con.execute("SELECT entry, item, qty, ABS(amount) FROM inv WHERE voucher = ? ORDER BY seq, id",
                      (vid,)).fetchall()
    goods_entries = {r[0] for r in inv}
    d.value = sum(abs(a) for _, l, a in entries if l == party_id)
    d.tax = {"IGST": 0, "CGST": 0, "SGST": 0, "Cess": 0}
    for _, l, a in entries:
        if l != party_id and ledgers[l]["head"] in d.tax:
            d.tax[ledgers[l]["head"]] += abs(a)
    d.lines = []  # (hsn, rate, qty, taxable paise)
    for entry, item, qty, amount in inv:
        app, rate, hsn, hist = items[item]
        led = ledgers[next(l for e, l, _ in entries if e == entry)]
        r = rate_text(hist_field(hist, date, 0, str(rate))) if app else 0.0
        if r == 0:
            r = rate_text(hist_field(led["hist"], date, 0, str(led["rate"])))
        d.lines.append((hist_field(hist, date, 1, hsn), r, qty, amount))
    for eid, l, a in entries:
        led = ledgers[l]
        if l == party_id or led["head"] or led["roundoff"] or eid in goods_entries:
            continue
        if not led["applicable"] and not led["top"]:
            continue
        r = rate_text(hist_field(led["hist"], date, 0, str(led["rate"])))
        if r > 0 or not inv:
            d.lines.append((hist_field(led["hist"], date, 1, led["hsn"]), r, 0.0, abs(a)))
        else:
            raise SystemExit("charges spread over goods are not worked out here")
    if rcm:  # nothing posted: the rate's share of each line
        worked = sum(t * r / 100 for _, r, _, t in d.lines)
        d.tax = {"IGST": round(worked), "CGST": 0, "SGST": 0, "Cess": 0} if d.inter else \
            {"IGST": 0, "CGST": round(worked / 2), "SGST": round(worked / 2), "Cess": 0}
    d.taxable = sum(t for _, _, _, t in d.lines)
    d.nil = sum(t for _, r, _, t in d.lines if r == 0)
    d.outward = base in ("Sales", "Credit Note") or (base == "Debit Note" and any(
        ledgers[l]["top"] == "Sales Accounts" for e, l, _ in entries
        if l != party_id and not ledgers[l]["head"] and not ledgers[l]["roundoff"]
        and (e in goods_entries or not goods_entries)))
    d.eco = eco.strip() or next((ledgers[l]["eco"] for _, l, _ in entries if ledgers[l]["eco"]), "")
    return d


rows = con.execute(
    "SELECT v.id, t.base, v.date, v.party, COALESCE(v.rcm,0), COALESCE(v.ship_state,''), COALESCE(v.eco,''), "
    "v.vtype, COALESCE(v.cancelled,0) FROM vouchers v JOIN vtypes t ON t.id = v.vtype "
    "WHERE t.base IN ('Sales','Credit Note','Purchase','Debit Note') AND COALESCE(v.optional,0) = 0 "
    "AND v.date BETWEEN ? AND ? ORDER BY v.date, v.id", (date_from, date_to)).fetchall()
every = {r[0]: read_voucher(*r[:8]) for r in rows}
docs = [every[r[0]] for r in rows if not r[8]]

out = []


def sums_line(name, s):
    out.append(" ".join([name] + [str(round(x)) for x in s]))


# GSTR-1, Regular dates only.
zero_as_nil = meta.get("gst_zero_as", "exempt") == "nil"
tables = {k: [0] * 5 for k in ("b2b", "b2cl", "cdnr", "cdnur", "b2cs", "liability")}
zero = {"nil": [0] * 4, "exempt": [0] * 4}
hsn = {"hsnb2b": {}, "hsnb2c": {}}
eco = {}
for d in docs:
    if reg_type(d.date) != "Regular" or d.base == "Purchase" or not d.outward:
        continue
    sign = -1 if d.base == "Credit Note" else 1
    amounts = [d.taxable, d.tax["IGST"], d.tax["CGST"], d.tax["SGST"], d.tax["Cess"]]
    taxed = [d.taxable - d.nil] + amounts[1:]
    registered = d.gstin != ""
    kind = (0 if registered else 2) + (0 if d.inter else 1)
    zero["nil" if zero_as_nil else "exempt"][kind] += sign * d.nil
    all_zero = all(r == 0 for _, r, _, _ in d.lines)
    note = d.base != "Sales"
    if registered:
        table = "cdnr" if note else (None if all_zero else "b2b")
    elif d.inter and d.value > 10000000:
        table = "cdnur" if note else (None if all_zero else "b2cl")
    else:
        table = "b2cs"
    if table == "b2cs":
        for i in range(5):
            tables["b2cs"][i] += sign * taxed[i]
            tables["liability"][i] += sign * taxed[i]
    elif table:
        for i in range(5):
            tables[table][i] += amounts[i]
            tables["liability"][i] += sign * amounts[i]
    if d.eco:
        e = eco.setdefault(d.eco, [0] * 5)
        for i in range(5):
            e[i] += sign * amounts[i]
    # HSN rows: the posted tax shared by the lines' tax at their rates, the
    # cess by their taxable values.
    target = hsn["hsnb2b" if registered else "hsnb2c"]
    weight = sum(t * r for _, r, _, t in d.lines)
    for code, rate, qty, taxable in d.lines:
        h = target.setdefault((code, rate), [0] * 6)
        h[0] += sign * taxable
        h[5] += sign * qty
        for i, head in enumerate(("IGST", "CGST", "SGST")):
            h[i + 1] += sign * d.tax[head] * (taxable * rate / weight if weight else 0)
        h[4] += sign * d.tax["Cess"] * (taxable / d.taxable if d.taxable else 0)
for name in ("b2b", "b2cl", "cdnr", "cdnur", "b2cs"):
    sums_line(name, tables[name])
out.append("zero " + " ".join(str(x) for x in zero["nil"] + zero["exempt"]))
for name in ("hsnb2b", "hsnb2c"):
    total = [0] * 6
    for h in hsn[name].values():
        total = [a + b for a, b in zip(total, h)]
    out.append(" ".join([name, str(len(hsn[name]))] + [str(round(x)) for x in total[:5]] + ["%.3f" % total[5]]))
for gstin in sorted(eco):
    sums_line("eco " + gstin, eco[gstin])
for base, nature in (("Sales", "Invoices for outward supply"), ("Credit Note", "Credit Note"),
                     ("Debit Note", "Debit Note")):
    series = {}
    for vid, b, date, party, _, _, _, vtype, was_cancelled in rows:
        if b != base or reg_type(date) != "Regular":
            continue
        if base == "Debit Note" and not every[vid].outward:
            continue
        s = series.setdefault(vtype, [0, 0])
        s[0] += 1
        s[1] += was_cancelled
    for vtype in sorted(series):
        out.append("docs %s|%d|%d" % (nature, series[vtype][0], series[vtype][1]))
sums_line("liability", tables["liability"])

# GSTR-3B, Regular dates only.
fig = {k: [0] * 5 for k in ("out_taxable", "out_rcm", "in_rcm", "itc_other")}
out_nil = 0
in_exempt = [0, 0]
inter_unreg = {}
for d in docs:
    if reg_type(d.date) != "Regular":
        continue
    heads = [d.tax["IGST"], d.tax["CGST"], d.tax["SGST"], 0 if d.rcm else d.tax["Cess"]]
    if d.outward:
        sign = -1 if d.base == "Credit Note" else 1
        key = "out_rcm" if d.rcm else "out_taxable"
        if not d.rcm:
            out_nil += sign * d.nil
        if d.inter and not d.gstin:
            entry = inter_unreg.setdefault(d.place, [0, 0])
            entry[0] += sign * (d.taxable - d.nil)
            entry[1] += sign * d.tax["IGST"]
    else:
        sign = -1 if d.base == "Debit Note" else 1
        key = "in_rcm" if d.rcm else "itc_other"
        if d.base == "Purchase":
            in_exempt[0 if d.inter else 1] += d.taxable if d.reg == "Composition" else d.nil
    fig[key][0] += sign * d.taxable
    for i in range(4):
        fig[key][i + 1] += sign * heads[i]
fig["out_taxable"][0] -= out_nil
fig["itc_other"][0] = 0
itc_rcm = [0] + fig["in_rcm"][1:]
for k in ("out_taxable", "out_rcm", "in_rcm"):
    sums_line(k, fig[k])
sums_line("itc_rcm", itc_rcm)
sums_line("itc_other", fig["itc_other"])
out.append("out_nil %d" % out_nil)
out.append("in_exempt %d %d" % tuple(in_exempt))
for code in sorted(inter_unreg):
    out.append("inter_unreg %s %d %d" % (code, *inter_unreg[code]))
sums_line("payable", [0] + [fig["out_taxable"][i] + fig["in_rcm"][i] - itc_rcm[i] - fig["itc_other"][i]
                            for i in range(1, 5)])

# CMP-08, Composition dates only: sales less credit notes at the company's rate.
turnover = sum((1 if d.base == "Sales" else -1) * d.value for d in docs
               if reg_type(d.date) == "Composition" and d.base in ("Sales", "Credit Note"))
tax = round(turnover * float(meta.get("gst_comp_rate") or 1) / 100)
out.append("cmp08 %d %d %d %d" % (turnover, tax // 2, tax - tax // 2, tax))
print("\n".join(out))
