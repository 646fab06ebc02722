// Makes the company the long-invoice key-script test plays on: "Cess Traders"
// of Rajasthan in the data folder given, its books beginning with the
// financial year of today, and on its first day one sales invoice to a party
// of the same state with 122 item lines of as many HSN codes, two of them
// bearing cess, CGST, SGST and cess credited as the books work them out.
// Prints its books.db path.
#include <cmath>
#include <string>

#include "tests/support/script_company.h"

namespace {

std::int64_t duty_ledger(Books& b, const char* name, const char* head) {
    Ledger l;
    l.name = name;
    l.grp = b.group_id_by_name("Duties & Taxes");
    l.tax_type = "GST";
    l.duty_head = head;
    return b.save_ledger(l);
}

std::int64_t item(Books& b, const std::string& name, double gst, const std::string& hsn,
                  double cess_rate = 0) {
    StockItem it;
    it.name = name;
    it.gst_rate = gst;
    it.hsn = hsn;
    it.cess_rate = cess_rate;
    if (const Unit* u = b.unit_by_symbol("Nos")) it.unit = u->id;
    return b.save_item(it);
}

}  // namespace

int main(int argc, char** argv) {
    CompanyInfo info;
    info.name = "Cess Traders";
    info.state = "Rajasthan";
    info.gstin = "08ABCDE1234F1Z0";
    return testsupport::script_company_main(argc, argv, info, [](Books& b, const CompanyInfo& c) {
        Ledger party;
        party.name = "Ravi Traders";
        party.grp = b.group_id_by_name("Sundry Debtors");
        party.state = "Rajasthan";
        const std::int64_t party_id = b.save_ledger(party);
        const std::int64_t duties[] = {duty_ledger(b, "Output CGST", "CGST"),
                                       duty_ledger(b, "Output SGST", "SGST/UTGST"),
                                       duty_ledger(b, "Output Cess", "Cess")};
        Voucher v;
        v.vtype = b.vtype_by_name("Sales")->id;
        v.date = c.fy_from;
        v.number = "C-1";
        v.party = party_id;
        Entry sales;
        sales.ledger = b.ledger_by_name("Sales")->id;
        auto line = [&](std::int64_t item_id, double qty, double rate) {
            InvLine l;
            l.item = item_id;
            l.qty = qty;
            l.rate = rate;
            l.amount = std::llround(qty * rate * 100);
            sales.inv.push_back(l);
            sales.amount -= l.amount;
        };
        line(item(b, "Soda", 28, "2202", 12), 10, 100);
        line(item(b, "Pan Masala", 28, "2106", 60), 4, 250);
        static const double rates[] = {5, 12, 18, 28};
        for (int i = 0; i < 120; ++i)
            line(item(b, "Part " + std::to_string(i + 1), rates[i % 4], std::to_string(8401 + i)), 1 + i % 5,
                 99.5 + i);
        v.entries.push_back({});
        v.entries[0].ledger = party_id;
        v.entries.push_back(sales);
        std::int64_t total = -sales.amount;
        for (std::int64_t duty : duties) {
            Entry e;
            e.ledger = duty;
            v.entries.push_back(e);
        }
        for (size_t i = 2; i < v.entries.size(); ++i) {
            const std::int64_t tax = b.tax_amount(v, v.entries[i].ledger);
            v.entries[i].amount = -tax;
            total += tax;
        }
        v.entries[0].amount = total;
        b.save_voucher(v);
    });
}
