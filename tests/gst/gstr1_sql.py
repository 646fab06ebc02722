#!/usr/bin/python3
# The GSTR-1 table totals of a company file worked out again in plain SQL:
# vouchers of the period by base type, the party's GSTIN and state, the
# amounts posted to sales and tax ledgers. One line per table:
# "table taxable igst cgst sgst cess", all in paise.
# Usage: gstr1_sql.py BOOKS_DB FROM TO COMPANY_STATE
import sqlite3
import sys

db, start, end, own_state = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
con = sqlite3.connect(f"file:{db}?mode=ro", uri=True)

groups = {gid: parent for gid, parent in con.execute("SELECT id, parent FROM groups")}
(sales_group,) = con.execute("SELECT id FROM groups WHERE name = 'Sales Accounts'").fetchone()


def under_sales(gid):
    while gid:
        if gid == sales_group:
            return True
        gid = groups.get(gid, 0)
    return False


ledgers = {}
for lid, grp, state, gstin, head, rate in con.execute(
        "SELECT id, grp, COALESCE(state, ''), COALESCE(gstin, ''), COALESCE(duty_head, ''), COALESCE(gst_rate, 0)"
        " FROM ledgers"):
    ledgers[lid] = dict(sales=under_sales(grp), state=state.strip().lower(), gstin=gstin.strip(), head=head,
                        rate=rate)

tables = {k: [0, 0, 0, 0, 0] for k in ("b2b", "b2cl", "b2cs", "cdnr", "cdnur", "exemp", "total")}


def add(table, sign, amounts):
    for i, a in enumerate(amounts):
        tables[table][i] += sign * a


rows = con.execute(
    "SELECT v.id, t.base, v.party, COALESCE(v.ship_state, ''), COALESCE(v.rcm, 0) FROM vouchers v"
    " JOIN vtypes t ON t.id = v.vtype WHERE v.date BETWEEN ? AND ? AND v.optional = 0 AND v.cancelled = 0"
    " AND t.base IN ('Sales', 'Credit Note', 'Debit Note')", (start, end)).fetchall()
for vid, base, party_id, ship_state, rcm in rows:
    entries = con.execute("SELECT ledger, amount FROM entries WHERE voucher = ?", (vid,)).fetchall()
    if base == "Debit Note" and not any(ledgers[l]["sales"] for l, _ in entries if l != party_id):
        continue  # a return to a supplier: no outward supply
    party = ledgers.get(party_id, dict(state="", gstin=""))
    place = ship_state.strip().lower() or party["state"]
    inter = place != own_state.lower()
    value = taxable = igst = cgst = sgst = cess = 0
    rate = 0
    for lid, amount in entries:
        led = ledgers[lid]
        if lid == party_id:
            value += abs(amount)
        elif led["head"] == "IGST":
            igst += abs(amount)
        elif led["head"] == "CGST":
            cgst += abs(amount)
        elif led["head"] in ("SGST", "SGST/UTGST"):
            sgst += abs(amount)
        elif led["head"] == "Cess":
            cess += abs(amount)
        elif led["sales"]:
            taxable += abs(amount)
            rate = max(rate, led["rate"])
    if rcm:  # nothing posted: the tax is the rate's share of the taxable value
        tax = round(taxable * rate / 100)
        if inter:
            igst = tax
        else:
            cgst = sgst = tax // 2
    amounts = [taxable, igst, cgst, sgst, cess]
    note = base != "Sales"
    sign = -1 if base == "Credit Note" else 1
    registered = party["gstin"] != ""
    zero = igst + cgst + sgst + cess == 0
    if zero:
        add("exemp", sign, [taxable, 0, 0, 0, 0])
    if registered:
        table = "cdnr" if note else (None if zero else "b2b")
    elif inter and value > 10000000:
        table = "cdnur" if note else (None if zero else "b2cl")
    else:
        table = None if zero else "b2cs"
    if table is None:
        continue
    add(table, sign if table == "b2cs" else 1, amounts)
    add("total", sign, amounts)

for name, sums in tables.items():
    print(name, *sums)
