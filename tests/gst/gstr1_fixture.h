/*
 * Books one month of vouchers that between them reach the different GSTR-1 tables, for the tests
 * of the return's data and files. The base fixture's SetUp makes the usual masters; a test then
 * calls book_month itself, which adds a few more masters, saves the vouchers and keeps their ids
 * in v. Tests read the month back over kFrom to kTo. The amounts depend on each other through
 * kNetTaxable, so a changed voucher means a changed total.
 */
#pragma once
// The GSTR-1 tests' month: September 2026 on the GST test company, with
// sales to registered and unregistered buyers in and out of the state, an
// export, notes of both kinds (and a credit note type named "Debit ..."), an
// e-commerce operator, reverse charge, cess and an HSN whose rate falls from
// 12 % to 5 % on 22 September.
#include <string>

#include "books/books.h"
#include "tests/gst/gst_company.h"

namespace gt {

constexpr const char* kEcoGstin = "07AAACS1234E1ZW";

class Gstr1Company : public GstCompany {
public:
    static constexpr int kFrom = 20260901, kTo = 20260930;
    // Taxable value of the total liability: invoices, B2C (Others), less the
    // credit notes, plus the outward debit note.
    static constexpr double kNetTaxable = 126445.76;

    // All ids stay 0 until book_month has run.
    struct Ids {
        std::int64_t b2b_intra = 0, b2b_inter = 0, b2b_rcm = 0, b2b_cess = 0, exported = 0, b2cl = 0, boundary = 0,
                     walk_in = 0, spelt_apart = 0, via_eco = 0, rate_before = 0, rate_after = 0, cancelled = 0, cn_reg = 0,
                     cn_walk_in = 0, cn_large = 0, cn_named_debit = 0, dn_out = 0, dn_in = 0;
    } v;

    // In rupees, the live sales without the export come to 228845.76, the four credit notes take
    // off 103400.00 and the outward debit note adds 1000.00, which gives kNetTaxable, 126445.76.
    // The export's 2500.50, the cancelled sale and the supplier's debit note are not in it.
    void book_month() {
        const std::int64_t sez = party("Kandla SEZ Unit", "Sundry Debtors", "Gujarat", mt::kGstinMaharashtra, "Regular");
        const std::int64_t orissa = party("Cuttack Traders", "Sundry Debtors", "Orissa", "", "Unregistered");
        const std::int64_t pune = party("Pune Buyer", "Sundry Debtors", "Maharashtra", "", "Unregistered");
        // The id is not needed: the voucher sold through the operator refers to it by GSTIN.
        party("Shopkart Operator", "Sundry Creditors", "Delhi", kEcoGstin, "Regular");
        const std::int64_t masala = gst_item("Pan Masala", 28, "2106");
        const std::int64_t yarn = gst_item("Export Yarn", 0, "5205");
        const std::int64_t shirt = gst_item("Cotton Shirt", 5, "6109", "0|12|6109;20260922|5|6109");
        // The type has to be saved before the voucher that uses it, since save looks it up by
        // name. Its base, not the word "Debit" in its name, makes it a credit note.
        VoucherType adj;
        adj.name = "Debit Adjustment";
        adj.base = "Credit Note";
        b.save_vtype(adj);

        v.b2b_intra = save("Sales", 20260902, local,
                           {e(local, 1180000), e(sales, -1000000, {line(widget, 10, 1000000)}), e(cgst, -90000),
                            e(sgst, -90000)});
        v.b2b_inter = save("Sales", 20260903, delhi,
                           {e(delhi, 1180000), e(sales, -1000000, {line(widget, 6, 600000), line(gadget, 4, 400000)}),
                            e(igst, -180000)});
        // Under reverse charge the buyer owes only the taxable 5000.00, so there are no tax
        // entries. The supply has no item line and takes its rate from the service ledger.
        v.b2b_rcm = save("Sales", 20260904, local, {e(local, 500000), e(service, -500000)},
                         [](Voucher& x) { x.rcm = true; });
        v.b2b_cess = save("Sales", 20260905, local,
                          {e(local, 1520000), e(sales, -1000000, {line(masala, 50, 1000000)}), e(cgst, -140000),
                           e(sgst, -140000), e(cess, -240000)});
        v.exported = save("Sales", 20260906, sez, {e(sez, 250050), e(sales, -250050, {line(yarn, 3, 250050)})});
        v.b2cl = save("Sales", 20260907, orissa,
                      {e(orissa, 11800000), e(sales, -10000000, {line(widget, 100, 10000000)}), e(igst, -1800000)});
        // The invoice is worth exactly 100000.00: 84745.76 plus 18 % IGST of 15254.24. That is
        // right at the limit for B2C (Large), and the JSON test expects it to stay out of that
        // table.
        v.boundary = save("Sales", 20260908, pune,
                          {e(pune, 10000000), e(sales, -8474576, {line(widget, 80, 8474576)}), e(igst, -1525424)});
        // There is no party here, so the place of supply has to come from ship_state. Its leading
        // blank and small letter must still be read as the Maharashtra of the sale before it.
        v.spelt_apart = save("Sales", 20260908, 0,
                             {e(b.ledger_by_name("Cash")->id, 11800), e(sales, -10000, {line(widget, 1, 10000)}),
                              e(igst, -1800)},
                             [](Voucher& x) { x.ship_state = " maharashtra"; });
        v.walk_in = save("Sales", 20260909, unreg,
                         {e(unreg, 118000), e(sales, -100000, {line(widget, 1, 100000)}), e(cgst, -9000),
                          e(sgst, -9000)});
        v.via_eco = save("Sales", 20260910, unreg,
                         {e(unreg, 393000), e(sales, -300000, {line(masala, 15, 300000)}), e(cgst, -42000),
                          e(sgst, -42000), e(cess, -9000)},
                         [](Voucher& x) { x.eco = kEcoGstin; });
        // Dated before the change of rate, so tax is 12 %: 120.00 each of CGST and SGST on
        // 2000.00. The next sale, after it, bears 5 %: 75.00 each on 3000.00.
        v.rate_before = save("Sales", 20260915, local,
                             {e(local, 224000), e(sales, -200000, {line(shirt, 4, 200000)}), e(cgst, -12000),
                              e(sgst, -12000)});
        v.rate_after = save("Sales", 20260925, local,
                            {e(local, 315000), e(sales, -300000, {line(shirt, 6, 300000)}), e(cgst, -7500),
                             e(sgst, -7500)});
        v.cancelled = save("Sales", 20260926, local, {e(local, 11800), e(sales, -10000, {line(widget, 1, 10000)}),
                                                      e(cgst, -900), e(sgst, -900)});
        b.cancel_voucher(v.cancelled);

        v.cn_reg = save("Credit Note", 20260920, local,
                        {e(sales, 200000, {line(widget, 2, 200000)}), e(cgst, 18000), e(sgst, 18000),
                         e(local, -236000)});
        v.cn_walk_in = save("Credit Note", 20260921, unreg,
                            {e(sales, 40000, {line(widget, 1, 40000)}), e(cgst, 3600), e(sgst, 3600),
                             e(unreg, -47200)});
        // Takes back the whole of the large sale to the same buyer, so the two cancel out in
        // kNetTaxable.
        v.cn_large = save("Credit Note", 20260922, orissa,
                          {e(sales, 10000000, {line(widget, 100, 10000000)}), e(igst, 1800000),
                           e(orissa, -11800000)});
        v.cn_named_debit = save("Debit Adjustment", 20260923, delhi,
                                {e(sales, 100000, {line(widget, 1, 100000)}), e(igst, 18000), e(delhi, -118000)});
        v.dn_out = save("Debit Note", 20260924, delhi,
                        {e(delhi, 118000), e(sales, -100000, {line(widget, 1, 100000)}), e(igst, -18000)});
        // A debit note to a supplier against purchases is no outward supply, unlike the one before
        // it, so it must not count in the month's liability.
        v.dn_in = save("Debit Note", 20260924, supplier,
                       {e(supplier, 100000), e(purchase, -100000, {line(widget, 1, 100000)})});
    }
};

}  // namespace gt
