#pragma once
// The GSTR-3B tests' company: the GST company with a year of sales, notes and
// purchases that touch every table of the return (see the figures below, worked
// by hand), Regular until 31-Dec-26 and Composition from 1-Jan-27.
#include <string>

#include "tests/gst/gst_company.h"

namespace gt {

class Gstr3bCompany : public GstCompany {
public:
    std::int64_t orissa = 0, odisha = 0, wholesale = 0, comp_supplier = 0, rice = 0;

    void SetUp() override {
        GstCompany::SetUp();
        CompanyInfo info = b.company;
        info.gst_reg_hist = "0|Regular;20270101|Composition";
        b.save_company(info);
        // One state written two ways: both are one 3.2 entry.
        orissa = party("Kalinga Consumer", "Sundry Debtors", "Orissa", "", "Consumer");
        odisha = party("Cuttack Traders", "Sundry Debtors", "Odisha", "", "Unregistered");
        wholesale = party("Delhi Wholesale", "Sundry Creditors", "Delhi", kDelhiGstin, "Regular");
        comp_supplier = party("Delhi Small Maker", "Sundry Creditors", "Delhi", "07AAACS5678M1ZR", "Composition");
        rice = gst_item("Rice", 0, "1006");
        const auto rcm = [](Voucher& v) { v.rcm = true; };

        // Sales.
        save("Sales", 20260510, local,
             {e(local, 1180000), e(sales, -1000000, {line(widget, 10, 1000000)}), e(cgst, -90000), e(sgst, -90000)});
        save("Sales", 20260511, delhi,
             {e(delhi, 2380000), e(sales, -2000000, {line(widget, 20, 2000000)}), e(igst, -360000),
              e(cess, -20000)});
        save("Sales", 20260512, unreg,
             {e(unreg, 690000), e(sales, -600000, {line(widget, 5, 500000), line(rice, 10, 100000)}),
              e(cgst, -45000), e(sgst, -45000)});
        save("Sales", 20260513, orissa, {e(orissa, 354000), e(sales, -300000, {line(widget, 3, 300000)}),
                                         e(igst, -54000)});
        save("Sales", 20260514, odisha,
             {e(odisha, 286000), e(sales, -250000, {line(widget, 2, 200000), line(rice, 5, 50000)}),
              e(igst, -36000)});
        save("Sales", 20260515, delhi, {e(delhi, 1000000), e(service, -1000000)}, rcm);
        save("Sales", 20260516, delhi, {e(delhi, 400000), e(sales, -400000, {line(rice, 40, 400000)})});
        // Notes on buyers: credit notes lower the outward tables, a debit
        // note raised on a buyer raises them.
        save("Credit Note", 20260520, odisha,
             {e(odisha, -118000), e(sales, 100000, {line(widget, 1, 100000)}), e(igst, 18000)});
        save("Credit Note", 20260521, local,
             {e(local, -256000), e(sales, 220000, {line(widget, 2, 200000), line(rice, 2, 20000)}), e(cgst, 18000),
              e(sgst, 18000)});
        save("Debit Note", 20260522, delhi,
             {e(delhi, 118000), e(sales, -100000, {line(widget, 1, 100000)}), e(igst, -18000)});

        // Purchases and returns to suppliers.
        save("Purchase", 20260525, wholesale,
             {e(wholesale, -3570000), e(purchase, 3000000, {line(widget, 30, 3000000)}), e(igst, 540000),
              e(cess, 30000)});
        save("Purchase", 20260526, local,
             {e(local, -1044000), e(purchase, 900000, {line(gadget, 10, 800000), line(rice, 10, 100000)}),
              e(cgst, 72000), e(sgst, 72000)});
        save("Purchase", 20260527, supplier, {e(supplier, -500000), e(purchase, 500000, {line(widget, 5, 500000)})},
             rcm);
        save("Purchase", 20260528, comp_supplier,
             {e(comp_supplier, -250000), e(purchase, 250000, {line(widget, 2, 250000)})});
        save("Debit Note", 20260529, wholesale,
             {e(wholesale, 236000), e(purchase, -200000, {line(widget, 2, 200000)}), e(igst, -36000)});
        save("Debit Note", 20260530, supplier,
             {e(supplier, 100000), e(purchase, -100000, {line(widget, 1, 100000)})}, rcm);

        // Under Composition: CMP-08 only.
        save("Sales", 20270110, local, {e(local, 700000), e(sales, -700000, {line(widget, 7, 700000)})});
        save("Credit Note", 20270205, local, {e(local, -100000), e(sales, 100000, {line(widget, 1, 100000)})});
    }
};

}  // namespace gt
