#pragma once
// A GST company with a tender, its partners and short ways to book the
// tender's sales, purchases and expenses, for the tests of tender partners,
// their figures, postings, money and deposits.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dims/tender.h"
#include "foundation/db.h"
#include "tests/gst/gst_company.h"

namespace dtt {

class TenderCompany : public gt::GstCompany {
public:
    std::int64_t road = 0;  // the tender "Road Work"
    std::int64_t cash = 0, bank = 0, wages = 0, alpha = 0;

    void SetUp() override {
        gt::GstCompany::SetUp();
        b.working_date = 20270331;
        road = tender("Road Work");
        cash = b.ledger_by_name("Cash")->id;
        bank = ledger("State Bank", "Bank Accounts");
        wages = ledger("Site Wages", "Direct Expenses");
        alpha = party("Alpha Traders", "Sundry Creditors", "Rajasthan", "08AAACA1111A1ZS", "Regular");
    }

    std::int64_t tender(const std::string& name, std::int64_t branch = 0, std::int64_t value = 0) {
        Dim d;
        d.dkind = "Tender";
        d.name = name;
        d.branch = branch;
        d.value = value;
        return b.save_dim(d);
    }
    std::int64_t branch(const std::string& name) {
        Dim d;
        d.dkind = "Branch";
        d.name = name;
        return b.save_dim(d);
    }

    static dims::TenderPartner partner(const std::string& name, double profit, double loss, bool salary_only = false,
                                       std::int64_t salary = 0, std::int64_t ledger = 0) {
        dims::TenderPartner p;
        p.name = name;
        p.profit_pct = profit;
        p.loss_pct = loss;
        p.salary_only = salary_only;
        p.salary_month = salary;
        p.ledger = ledger;
        return p;
    }
    std::vector<dims::TenderPartner> give(std::int64_t t, std::vector<dims::TenderPartner> ps) {
        dims::save_partners(b, t, ps);
        return ps;
    }

    // A voucher of the tender with these entries.
    std::int64_t booked(std::int64_t t, const std::string& type, int date, std::int64_t party_id,
                        std::vector<Entry> es) {
        Voucher v;
        v.vtype = b.vtype_by_name(type)->id;
        v.date = date;
        v.party = party_id;
        v.tender = t;
        v.entries = std::move(es);
        return b.save_voucher(v);
    }
    // A sale of the tender to Ravi Stores (no tax).
    std::int64_t sell(std::int64_t t, int date, std::int64_t paise) {
        return booked(t, "Sales", date, local, {e(local, paise), e(sales, -paise)});
    }
    // A purchase of the tender from Alpha Traders (registered) with CGST and
    // SGST.
    std::int64_t buy(std::int64_t t, int date, std::int64_t taxable, std::int64_t half_tax) {
        return booked(t, "Purchase", date, alpha,
                      {e(purchase, taxable), e(cgst, half_tax), e(sgst, half_tax),
                       e(alpha, -(taxable + 2 * half_tax))});
    }

    std::string meta(const std::string& key) { return b.get_meta(key); }
    std::int64_t meta_rows(const std::string& prefix) {
        db::Statement st(b.db, "SELECT COUNT(*) FROM meta WHERE substr(k,1,length(?1))=?1");
        st.bind_text(prefix);
        return st.step() ? sqlite3_column_int64(st, 0) : 0;
    }
    // The entries of a voucher as "ledger name:amount" joined by ", ".
    std::string entries_of(std::int64_t voucher) {
        const Voucher v = b.load_voucher(voucher);
        std::string out;
        for (const Entry& x : v.entries) {
            if (!out.empty()) out += ", ";
            out += b.ledger_name(x.ledger) + ":" + std::to_string(x.amount);
        }
        return out;
    }
    std::string vtype_of(std::int64_t voucher) { return b.vtype_by_id(b.load_voucher(voucher).vtype)->name; }
};

}  // namespace dtt
