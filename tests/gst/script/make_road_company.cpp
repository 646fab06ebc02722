// Makes the company the GST returns' road test plays on: "Gulab GST Traders"
// with its month of sales (gulab_company.h) and a purchase on the tenth day
// from the registered supplier "Alpha Traders" (invoice INV-7: 10,000.00
// with 900.00 CGST and 900.00 SGST), which the test's GSTR-2B statement
// holds. Prints the path of its books.db.
#include "tests/gst/script/gulab_company.h"

int main(int argc, char** argv) {
    return testsupport::script_company_main(argc, argv, gulab::info(), [](Books& b, const CompanyInfo& c) {
        gulab::fill(b, c);
        Ledger alpha;
        alpha.name = "Alpha Traders";
        alpha.grp = b.group_id_by_name("Sundry Creditors");
        alpha.state = "Rajasthan";
        alpha.gstin = "08AAACA1111A1ZS";
        alpha.reg_type = "Regular";
        const std::int64_t party = b.save_ledger(alpha);
        Voucher v;
        v.vtype = b.vtype_by_name("Purchase")->id;
        v.date = c.fy_from + 9;
        v.party = party;
        v.ref_no = "INV-7";
        v.entries = {gulab::entry(b.ledger_by_name("Purchase")->id, 1000000),
                     gulab::entry(b.ledger_by_name("CGST")->id, 90000),
                     gulab::entry(b.ledger_by_name("SGST")->id, 90000), gulab::entry(party, -1180000)};
        b.save_voucher(v);
    });
}
