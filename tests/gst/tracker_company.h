#pragma once
// The statutory tracker tests' company: the GSTR-3B company (May 2026 owes
// 260.00 of GST) with an April payroll journal that credits TDS, TCS and PF
// payable ledgers and ledgers that must not count, and a June whose input tax
// credit exceeds its output tax.
#include <string>

#include "gst/tracker.h"
#include "tests/gst/gstr3b_company.h"

namespace gt {

class TrackerCompany : public Gstr3bCompany {
public:
    std::int64_t tds = 0, tcs = 0, pf = 0;

    void SetUp() override {
        Gstr3bCompany::SetUp();
        tds = ledger("TDS Payable", "Duties & Taxes");
        Ledger collected;
        collected.name = "Collected at Source";
        collected.grp = group_id("Duties & Taxes");
        collected.tax_type = "TCS";
        tcs = b.save_ledger(collected);
        pf = ledger("PF Payable", "Current Liabilities");
        // Not payable ledgers of a head: a name other than "PF Payable", a
        // head's name outside the two groups.
        const std::int64_t provident = ledger("Provident Fund Payable", "Current Liabilities");
        const std::int64_t esi_cost = ledger("ESI Payable", "Indirect Expenses");
        const std::int64_t tds_asset = ledger("TDS Receivable", "Current Assets");
        const std::int64_t salaries = ledger("Salaries", "Indirect Expenses");
        const std::int64_t cash = b.ledger_by_name("Cash")->id;
        save("Journal", 20260415, 0,
             {e(salaries, 10000000), e(tds, -100000), e(tcs, -30000), e(pf, -180000), e(provident, -50000),
              e(esi_cost, -20000), e(tds_asset, -10000), e(cash, -9610000)});
        // June: output tax 90.00, input tax credit 180.00.
        save("Sales", 20260610, delhi, {e(delhi, 59000), e(sales, -50000, {line(widget, 1, 50000)}), e(igst, -9000)});
        save("Purchase", 20260611, wholesale,
             {e(wholesale, -118000), e(purchase, 100000, {line(widget, 1, 100000)}), e(igst, 18000)});
    }

    // The line of a head and month, or an empty line (head empty) when none.
    static gst::StatLine line_of(const std::vector<gst::StatLine>& lines, const std::string& head, int month) {
        for (const gst::StatLine& l : lines)
            if (l.head == head && l.month == month) return l;
        return {};
    }
    static gst::StatMark marked(int filed, int paid, std::int64_t amount = 0, std::string challan = {},
                                std::string note = {}) {
        gst::StatMark m;
        m.filed = filed;
        m.paid = paid;
        m.amount = amount;
        m.challan = std::move(challan);
        m.note = std::move(note);
        return m;
    }
};

}  // namespace gt
