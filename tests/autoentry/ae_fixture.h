#pragma once
// A small trading company for the sales generator: Rajasthan, a local and an
// out-of-state party, the built-in tax and round-off ledgers, a cash and a bank
// ledger, and stock items at 18, 12 and 5 % GST bought in April 2026.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "autoentry/sales_plan.h"
#include "books/books.h"
#include "books/company_create.h"
#include "tests/support/test_support.h"

namespace aetest {

inline const std::string& template_books() {
    static testsupport::TempDir dir;
    static const std::string path = [] {
        CompanyInfo info;
        info.name = "Kiran Traders";
        info.state = "Rajasthan";
        info.gstin = "08ABCDE1234F1Z0";
        return new_company(dir.str("Data"), info, 0);
    }();
    return path;
}

// A stock item in Nos with its GST rate and HSN code; returns its id.
inline std::int64_t make_stock_item(Books& b, const std::string& name, double gst, const std::string& hsn,
                                    double std_rate = 0, bool batches = false) {
    StockItem it;
    it.name = name;
    it.gst_rate = gst;
    it.hsn = hsn;
    it.std_rate = std_rate;
    it.batches = batches;
    if (const Unit* u = b.unit_by_symbol("Nos")) it.unit = u->id;
    return b.save_item(it);
}

// A purchase from the supplier of qty at rate (rupees) on the date, tax left
// out, into the first godown; returns its id.
inline std::int64_t record_purchase(Books& b, std::int64_t supplier, std::int64_t item_id, double qty, double rate,
                                    int date, const std::string& batch = "") {
    Voucher v;
    v.vtype = b.vtype_by_name("Purchase")->id;
    v.date = date;
    v.party = supplier;
    const auto amount = static_cast<std::int64_t>(qty * rate * 100 + 0.5);
    Entry party_entry;
    party_entry.ledger = supplier;
    party_entry.amount = -amount;
    Entry purchase;
    purchase.ledger = b.ledger_by_name("Purchase")->id;
    purchase.amount = amount;
    InvLine l;
    l.item = item_id;
    l.qty = qty;
    l.rate = rate;
    l.amount = amount;
    l.batch = batch;
    if (!b.godowns.empty()) l.godown = b.godowns.front().id;
    purchase.inv.push_back(l);
    v.entries = {party_entry, purchase};
    return b.save_voucher(v);
}

class Shop : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    Books b;
    std::int64_t ravi = 0, delhi = 0, cash = 0, bank = 0, supplier = 0;
    std::int64_t widget = 0, gadget = 0, gizmo = 0;

    void SetUp() override {
        const std::string path = dir.str("books.db");
        std::filesystem::copy_file(template_books(), path);
        b.open_company(path);
        b.working_date = 20260430;
        ravi = party("Ravi Traders", "Sundry Debtors", "Rajasthan");
        delhi = party("Delhi Mart", "Sundry Debtors", "Delhi");
        supplier = party("Mohan Suppliers", "Sundry Creditors", "Rajasthan");
        cash = b.ledger_by_name("Cash")->id;
        bank = party("State Bank", "Bank Accounts", "Rajasthan");
        widget = item("Widget", 18, "8471", 100);
        gadget = item("Gadget", 12, "8517", 250);
        gizmo = item("Gizmo", 5, "3926", 40);
    }

    std::int64_t id(const std::string& ledger) { return b.ledger_by_name(ledger)->id; }

    std::int64_t party(const std::string& name, const std::string& group, const std::string& state) {
        Ledger l;
        l.name = name;
        l.grp = b.group_id_by_name(group);
        l.state = state;
        return b.save_ledger(l);
    }

    std::int64_t item(const std::string& name, double gst, const std::string& hsn, double std_rate,
                      bool batches = false) {
        return make_stock_item(b, name, gst, hsn, std_rate, batches);
    }

    // A purchase of qty at rate (rupees) on the date, tax left out.
    std::int64_t buy(std::int64_t item_id, double qty, double rate, int date, const std::string& batch = "") {
        return record_purchase(b, supplier, item_id, qty, rate, date, batch);
    }

    // A receipt of the amount into the cash or bank ledger from the party.
    std::int64_t receive(std::int64_t into, std::int64_t from, std::int64_t amount, int date) {
        Voucher v;
        v.vtype = b.vtype_by_name("Receipt")->id;
        v.date = date;
        v.party = from;
        Entry in;
        in.ledger = into;
        in.amount = amount;
        Entry out;
        out.ledger = from;
        out.amount = -amount;
        v.entries = {in, out};
        return b.save_voucher(v);
    }

    // A request of the amount basis for April 2026 to Ravi Traders.
    autoentry::SalesRequest request() {
        autoentry::SalesRequest r;
        r.from = 20260401;
        r.to = 20260430;
        r.vtype = b.vtype_by_name("Sales")->id;
        r.party = ravi;
        r.sales = id("Sales");
        r.cgst = id("CGST");
        r.sgst = id("SGST");
        r.igst = id("IGST");
        r.round_ledger = id("Round Off");
        r.seed = 7;
        return r;
    }

    // Builds and steps a planner to its end.
    std::unique_ptr<autoentry::SalesPlanner> run(const autoentry::SalesRequest& r) {
        auto p = std::make_unique<autoentry::SalesPlanner>(b, r);
        while (p->step(50)) {
        }
        return p;
    }
};

}  // namespace aetest
