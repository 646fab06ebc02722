/*
 * Gives each test a company whose GST masters already exist, so a test only has to book vouchers
 * and look at what the GST code makes of them. SetUp saves the company's own state and GSTIN, then
 * the parties, ledgers and items, and keeps their ids in members. Tests and derived fixtures call
 * the same helpers for further masters. Entries and item lines are built first, save joins them
 * into a voucher and stores it, and figures_of reads it back. Amounts are in paise, debits
 * positive and credits negative, and the entries of a voucher should add up to zero.
 */
#pragma once
// The GST tests' company: the books tests' new company (Rajasthan, Regular)
// with GST parties in and out of the state, tax ledgers of every head, a
// service income ledger with its own rate and two items at 18 %, all made
// through the real saves, and short ways to add more and to save vouchers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gst/figures.h"
#include "tests/books/master_fixture.h"

namespace gt {

constexpr const char* kOwnGstin = "08AAACR5055K1Z7";
constexpr const char* kDelhiGstin = "07AAACD1234L1ZW";

class GstCompany : public mt::NewCompany {
public:
    std::int64_t local = 0, delhi = 0, unreg = 0, supplier = 0, sales = 0, purchase = 0, cgst = 0, sgst = 0,
                 igst = 0, cess = 0, freight = 0, service = 0, widget = 0, gadget = 0;

    void SetUp() override {
        mt::NewCompany::SetUp();
        // Changing a copy and saving it whole keeps the other company fields as the base fixture
        // left them.
        CompanyInfo info = b.company;
        info.state = "Rajasthan";
        info.gstin = kOwnGstin;
        b.save_company(info);
        local = party("Ravi Stores", "Sundry Debtors", "Rajasthan", mt::kGstinRajasthan, "Regular");
        delhi = party("Delhi Mart", "Sundry Debtors", "Delhi", kDelhiGstin, "Regular");
        unreg = party("Walk-in Buyer", "Sundry Debtors", "Rajasthan", "", "Unregistered");
        supplier = party("Mohan Suppliers", "Sundry Creditors", "Rajasthan", "", "Unregistered");
        sales = b.ledger_by_name("Sales")->id;
        purchase = b.ledger_by_name("Purchase")->id;
        cgst = tax_ledger("CGST Output", "CGST");
        sgst = tax_ledger("SGST Output", "SGST/UTGST");
        igst = tax_ledger("IGST Output", "IGST");
        cess = tax_ledger("Cess Output", "Cess");
        freight = ledger("Freight Outward", "Sales Accounts");
        service = rated_ledger("Service Income", 18, "998314");
        widget = gst_item("Widget", 18, "8471");
        gadget = gst_item("Gadget", 18, "8473");
    }

    // The optional hist carries dated GST details, the date first: "0|||Regular|" followed by a
    // GSTIN gives that GSTIN from the start, even with gstin left empty.
    std::int64_t party(const std::string& name, const std::string& group, const std::string& state,
                       const std::string& gstin, const std::string& reg_type, const std::string& hist = {}) {
        Ledger l;
        l.name = name;
        l.grp = group_id(group);
        l.state = state;
        l.gstin = gstin;
        l.reg_type = reg_type;
        l.gst_hist = hist;
        return b.save_ledger(l);
    }
    std::int64_t group_id(const std::string& name) { return b.group_id_by_name(name); }
    std::int64_t tax_ledger(const std::string& name, const std::string& head) {
        Ledger l;
        l.name = name;
        l.grp = group_id("Duties & Taxes");
        l.tax_type = "GST";
        l.duty_head = head;
        return b.save_ledger(l);
    }
    std::int64_t rated_ledger(const std::string& name, double rate, const std::string& hsn) {
        Ledger l;
        l.name = name;
        l.grp = group_id("Sales Accounts");
        l.gst_applicable = true;
        l.gst_rate = rate;
        l.hsn = hsn;
        return b.save_ledger(l);
    }
    // Dated rates go in hist, parted by semicolons: "0|12|6109;20260922|5|6109" is 12 % at first
    // and 5 % from 22 September 2026.
    std::int64_t gst_item(const std::string& name, double rate, const std::string& hsn, const std::string& hist = {}) {
        StockItem it;
        it.name = name;
        it.gst_rate = rate;
        it.hsn = hsn;
        it.gst_hist = hist;
        return b.save_item(it);
    }

    static Entry e(std::int64_t ledger_id, std::int64_t amount, std::vector<InvLine> lines = {}) {
        Entry x;
        x.ledger = ledger_id;
        x.amount = amount;
        x.inv = std::move(lines);
        return x;
    }
    static InvLine line(std::int64_t item, double qty, std::int64_t amount) { return bt::item_line(item, qty, amount); }

    // The voucher type must already exist under this name. fill runs last before saving, so it can
    // set or override any field; being a plain function pointer, it takes only lambdas without
    // captures.
    std::int64_t save(const std::string& type, int date, std::int64_t party_id, std::vector<Entry> es,
                      void (*fill)(Voucher&) = nullptr) {
        Voucher v;
        v.vtype = b.vtype_by_name(type)->id;
        v.date = date;
        v.party = party_id;
        v.entries = std::move(es);
        if (fill) fill(v);
        return b.save_voucher(v);
    }

    // The figures of the one voucher with the id, read over the year.
    gst::GstVoucher figures_of(std::int64_t id, const std::string& base = "Sales") {
        // Only vouchers of the given base type are read, so a note needs its own base passed in. A
        // missing id fails the test but still returns an empty GstVoucher, and the caller carries
        // on with that.
        for (gst::GstVoucher& g : gst::gst_figures(b, 20260401, 20270331, {base}, "Regular"))
            if (g.id == id) return g;
        ADD_FAILURE() << "voucher " << id << " not in the figures";
        return {};
    }
};

}  // namespace gt
