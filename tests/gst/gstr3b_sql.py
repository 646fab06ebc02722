#!/usr/bin/python3
# GSTR-3B and CMP-08 figures worked out again straight from a company file
# with SQL, for the cross-check of the builders: prints one line per figure,
# "name amount ..." in paise. The test company's masters carry no dated GST
# history and its vouchers carry goods on one side only.
import math
import sqlite3
import sys

db_path, date_from, date_to = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
con = sqlite3.connect(db_path)
meta = dict(con.execute("SELECT k, v FROM meta"))
own_state = (meta.get("state") or "").strip().lower()
comp_rate = float(meta.get("gst_comp_rate") or 1)

# Registration type on a date: the last history row on or before it, else the first.
hist = sorted((int(r.split("|")[0]), r.split("|")[1]) for r in (meta.get("gst_reg_hist") or "").split(";") if r)


def reg_type(date):
    if not hist:
        return meta.get("gst_reg_type") or "Regular"
    kind = hist[0][1]
    for d, k in hist:
        if d <= date:
            kind = k
    return kind or "Regular"


UNDER = """WITH RECURSIVE up(id, top) AS (
             SELECT id, name FROM groups WHERE name IN ('Sales Accounts', 'Purchase Accounts')
             UNION SELECT g.id, up.top FROM groups g JOIN up ON g.parent = up.id)"""
under = {row[0]: row[1] for row in con.execute(UNDER + " SELECT l.id, up.top FROM ledgers l JOIN up ON up.id = l.grp")}
ledgers = {row[0]: row for row in con.execute(
    "SELECT id, COALESCE(duty_head,''), COALESCE(roundoff,0), COALESCE(gst_applicable,0), COALESCE(gst_rate,0), "
    "COALESCE(state,''), COALESCE(gstin,''), COALESCE(reg_type,'') FROM ledgers")}
ALIASES = {"orissa": "odisha"}


def paise(x):
    return int(math.copysign(math.floor(abs(x) + 0.5), x))


def state_key(name):
    key = name.strip().lower()
    return ALIASES.get(key, key)


vouchers = con.execute(
    "SELECT v.id, t.base, v.date, v.party, COALESCE(v.rcm,0), COALESCE(v.ship_state,'') FROM vouchers v "
    "JOIN vtypes t ON t.id = v.vtype WHERE t.base IN ('Sales','Credit Note','Purchase','Debit Note') "
    "AND COALESCE(v.optional,0) = 0 AND COALESCE(v.cancelled,0) = 0 AND v.date BETWEEN ? AND ? ORDER BY v.id",
    (date_from, date_to)).fetchall()
tax = {}
for vid, head, amount in con.execute(
        "SELECT e.voucher, l.duty_head, SUM(ABS(e.amount)) FROM entries e JOIN ledgers l ON l.id = e.ledger "
        "JOIN vouchers v ON v.id = e.voucher WHERE e.ledger <> v.party AND l.duty_head IN "
        "('IGST','CGST','SGST','SGST/UTGST','Cess') GROUP BY e.voucher, l.duty_head"):
    head = "SGST" if head == "SGST/UTGST" else head
    tax.setdefault(vid, {})[head] = amount
value = dict(con.execute("SELECT e.voucher, SUM(ABS(e.amount)) FROM entries e JOIN vouchers v ON v.id = e.voucher "
                         "WHERE e.ledger = v.party GROUP BY e.voucher"))
lines = {}  # voucher -> [(paise, rate)]
for vid, amount, item_rate, ledger_rate in con.execute(
        "SELECT i.voucher, ABS(i.amount), CASE WHEN COALESCE(it.gst_app,1) = 1 THEN it.gst_rate ELSE 0 END, "
        "l.gst_rate FROM inv i JOIN entries e ON e.id = i.entry JOIN items it ON it.id = i.item "
        "JOIN ledgers l ON l.id = e.ledger ORDER BY i.voucher, i.seq"):
    lines.setdefault(vid, []).append((amount, item_rate or ledger_rate or 0))
goods_entries = {row[0] for row in con.execute("SELECT DISTINCT entry FROM inv")}
for vid, eid, lid, amount, party in con.execute(
        "SELECT e.voucher, e.id, e.ledger, e.amount, v.party FROM entries e JOIN vouchers v ON v.id = e.voucher"):
    l = ledgers[lid]
    if lid == party or l[1] or l[2] or eid in goods_entries or not (l[3] or lid in under):
        continue
    if l[4] > 0 or not lines.get(vid):
        lines.setdefault(vid, []).append((abs(amount), l[4]))


def outward_debit(vid, party):
    rows = con.execute("SELECT e.id, e.ledger FROM entries e WHERE e.voucher = ?", (vid,)).fetchall()
    has_goods = any(eid in goods_entries for eid, _ in rows)
    return any(under.get(lid) == "Sales Accounts" for eid, lid in rows
               if lid != party and not ledgers[lid][1] and not ledgers[lid][2]
               and (eid in goods_entries or not has_goods))


fig = {k: [0, 0, 0, 0, 0] for k in ("out_taxable", "out_rcm", "in_rcm", "itc_other")}
out_nil = in_exempt_inter = in_exempt_intra = 0
inter_unreg = {}
cmp_turnover = 0
for vid, base, date, party, rcm, ship in vouchers:
    p = ledgers.get(party)
    if reg_type(date) == "Composition":
        if base in ("Sales", "Credit Note"):
            cmp_turnover += value.get(vid, 0) * (1 if base == "Sales" else -1)
        continue
    state = ship.strip() or (p[5] if p else "")
    inter = bool(state.strip()) and state.strip().lower() != own_state
    taxable = sum(a for a, _ in lines.get(vid, []))
    nil = sum(a for a, r in lines.get(vid, []) if r == 0)
    t = tax.get(vid, {})
    if rcm:
        worked = sum(a * r / 100 for a, r in lines.get(vid, []))
        heads = [paise(worked), 0, 0, 0] if inter else [0, paise(worked / 2), paise(worked / 2), 0]
    else:
        heads = [t.get("IGST", 0), t.get("CGST", 0), t.get("SGST", 0), t.get("Cess", 0)]
    outward = base in ("Sales", "Credit Note") or (base == "Debit Note" and outward_debit(vid, party))
    sign = -1 if base in ("Credit Note", "Debit Note") and not (base == "Debit Note" and outward) else 1
    if outward:
        key = "out_rcm" if rcm else "out_taxable"
        if not rcm:
            out_nil += sign * nil
        if inter and p and not p[6]:
            entry = inter_unreg.setdefault(state_key(state), [0, 0])
            entry[0] += sign * (taxable - nil)
            entry[1] += sign * t.get("IGST", 0)
    else:
        key = "in_rcm" if rcm else "itc_other"
        if base == "Purchase":
            amount = taxable if p and p[7] == "Composition" else nil
            if inter:
                in_exempt_inter += amount
            else:
                in_exempt_intra += amount
    fig[key][0] += sign * taxable
    for i in range(4):
        fig[key][i + 1] += sign * heads[i]
fig["out_taxable"][0] -= out_nil
fig["itc_other"][0] = 0
for k in ("out_taxable", "out_rcm", "in_rcm", "itc_other"):
    print(k, *fig[k])
print("out_nil", out_nil)
print("in_exempt", in_exempt_inter, in_exempt_intra)
for k in sorted(inter_unreg):
    print("inter_unreg", k, *inter_unreg[k])
cmp_tax = paise(cmp_turnover * comp_rate / 100)
cgst = int(cmp_tax / 2)
print("cmp08", cmp_turnover, cgst, cmp_tax - cgst, cmp_tax)
