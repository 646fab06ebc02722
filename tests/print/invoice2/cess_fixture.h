#pragma once
// The invoice print company with cess: a cess duty ledger, an out-of-state
// party, goods bearing cess on value (soda) and on quantity (coal), a sales
// builder that posts the tax the books work out for each duty ledger.
#include <string>
#include <vector>

#include "foundation/db.h"
#include "tests/print/invoice/invoice_fixture.h"

namespace invtest {

class CessBooks : public InvoiceBooks {
protected:
    void SetUp() override {
        InvoiceBooks::SetUp();
        ledger(b, "Output Cess", "Duties & Taxes", "Cess");
        Ledger delhi;
        delhi.name = "Delhi Mart";
        delhi.grp = b.group_id_by_name("Sundry Debtors");
        delhi.state = "Delhi";
        b.save_ledger(delhi);
        cess_item("Soda", 28, "2202", 12, 0);
        cess_item("Coal", 5, "2701", 0, 400);
    }

    std::int64_t cess_item(const std::string& name, double gst, const std::string& hsn, double cess_rate,
                           double cess_qty) {
        StockItem it;
        it.name = name;
        it.gst_rate = gst;
        it.hsn = hsn;
        it.cess_rate = cess_rate;
        it.cess_qty = cess_qty;
        if (const Unit* u = b.unit_by_symbol("Nos")) it.unit = u->id;
        return b.save_item(it);
    }

    // A sales invoice of the lines to Ravi Traders (CGST, SGST and cess) or,
    // inter-state, to Delhi Mart (IGST and cess); every duty ledger credited
    // with the tax the books work out for it, the party debited the total.
    Voucher cess_sales(const std::vector<Line>& lines, bool interstate) {
        Voucher v;
        v.vtype = type_of("Sales");
        v.date = 20260415;
        v.party = id_of(interstate ? "Delhi Mart" : "Ravi Traders");
        Entry sales;
        sales.ledger = id_of("Sales");
        std::int64_t taxable = 0;
        for (const Line& l : lines) {
            InvLine il;
            il.item = b.item_by_name(l.item)->id;
            il.qty = l.qty;
            il.rate = l.rate;
            il.amount = std::llround(l.qty * l.rate * 100);
            taxable += il.amount;
            sales.inv.push_back(il);
        }
        sales.amount = -taxable;
        v.entries.push_back(entry(v.party, 0));
        v.entries.push_back(sales);
        const std::vector<std::string> duties =
            interstate ? std::vector<std::string>{"Output IGST", "Output Cess"}
                       : std::vector<std::string>{"Output CGST", "Output SGST", "Output Cess"};
        for (const std::string& d : duties) v.entries.push_back(entry(id_of(d), 0));
        std::int64_t tax = 0;
        for (size_t i = 2; i < v.entries.size(); ++i) {
            const std::int64_t t = b.tax_amount(v, v.entries[i].ledger);
            v.entries[i].amount = -t;
            tax += t;
        }
        v.entries[0].amount = taxable + tax;
        return v;
    }

    // The tax of a saved voucher's duty ledgers of one head (a fixed name of
    // this file), read by SQL.
    std::int64_t head_tax(std::int64_t voucher, const std::string& head) {
        return db::query_int(
            b.db,
            "SELECT COALESCE(-SUM(e.amount),0) FROM entries e JOIN ledgers l ON l.id=e.ledger "
            "WHERE e.voucher=? AND l.duty_head='" +
                head + "'",
            voucher, true);
    }
};

}  // namespace invtest
