// Makes the company the ITC key-script test plays on: "Itc Traders" in the
// data folder given, its books beginning with the financial year of today,
// and one purchase from the registered supplier "Alpha Traders" on the tenth
// day (invoice INV-7: 10,000.00 with 900.00 CGST and 900.00 SGST). Prints the
// path of its books.db.
#include "tests/support/script_company.h"

int main(int argc, char** argv) {
    CompanyInfo info;
    info.name = "Itc Traders";
    info.state = "Rajasthan";
    return testsupport::script_company_main(argc, argv, info, [](Books& b, const CompanyInfo& c) {
        Ledger alpha;
        alpha.name = "Alpha Traders";
        alpha.grp = b.group_id_by_name("Sundry Creditors");
        alpha.state = "Rajasthan";
        alpha.gstin = "08AAACA1111A1ZS";
        const std::int64_t party = b.save_ledger(alpha);
        Voucher v;
        v.vtype = b.vtype_by_name("Purchase")->id;
        v.date = c.fy_from + 9;
        v.party = party;
        v.ref_no = "INV-7";
        auto entry = [](std::int64_t ledger, std::int64_t amount) {
            Entry e;
            e.ledger = ledger;
            e.amount = amount;
            return e;
        };
        v.entries = {entry(b.ledger_by_name("Purchase")->id, 1000000), entry(b.ledger_by_name("CGST")->id, 90000),
                     entry(b.ledger_by_name("SGST")->id, 90000), entry(party, -1180000)};
        b.save_voucher(v);
    });
}
