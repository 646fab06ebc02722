#pragma once
// The purchase the ITC key-script tests' GSTR-2B statements hold: from the
// registered supplier "Alpha Traders" of Rajasthan, invoice INV-7 of 10,000.00
// with 900.00 CGST and 900.00 SGST, on the company's own CGST and SGST ledgers.
#include "tests/support/script_company.h"

namespace alpha {

// Saves the supplier and the purchase on `date`; returns the voucher's id.
inline std::int64_t save_purchase(Books& b, int date) {
    Ledger supplier;
    supplier.name = "Alpha Traders";
    supplier.grp = b.group_id_by_name("Sundry Creditors");
    supplier.state = "Rajasthan";
    supplier.gstin = "08AAACA1111A1ZS";
    const std::int64_t party = b.save_ledger(supplier);
    Voucher v;
    v.vtype = b.vtype_by_name("Purchase")->id;
    v.date = date;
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
    return b.save_voucher(v);
}

}  // namespace alpha
