/*
 * Fills the books with one fixed year of vouchers against which the return tests compare their
 * figures. SetUp works in order of need: company dates and registration history, then parties,
 * items and a voucher type, then the vouchers that refer to them by id. The ids of some vouchers
 * and parties stay in members, so a test can ask where a certain one landed. Amounts are in paise,
 * debits positive and credits negative, and each voucher adds up to zero. The tests hold totals
 * worked from these numbers, so a changed or added voucher changes what they must expect.
 */
#pragma once
// The GST audit company: the financial year 2025-26 of the GST company,
// Regular until 31-Dec-25 and Composition from 1-Jan-26, with every kind of
// supply the returns sort: sales in and out of the state to registered,
// unregistered and consumer parties (states written "Orissa", "J&K" and
// "New Delhi" too), reverse charge both ways, an e-commerce operator, cess,
// zero-rated goods, rates of 40 %, 3 % and 0.25 %, an HSN whose rate falls
// from 12 % to 5 % on 22 September 2025, credit notes (one of a type named
// "Debit ..."), an outward and two inward debit notes (and a cancelled
// one), a cancelled sale, and purchases from regular, composition and
// unregistered suppliers. Every tax posted is the rate's exact share, so
// tax worked out from the rates equals tax posted.
#include <string>

#include "books/books.h"
#include "tests/gst/gst_company.h"

namespace gt {

// Used twice below, as the GSTIN of the operator's ledger and as the eco field of the sale made
// through it; the two must stay the same.
constexpr const char* kAuditEcoGstin = "07AAACS1234E1ZW";

class FullYearCompany : public GstCompany {
public:
    // First and last day of the year, used both for the company's dates and as the period the
    // tests ask the returns for.
    static constexpr int kYearFrom = 20250401, kYearTo = 20260331;

    // Voucher ids, 0 until SetUp has saved the voucher.
    struct Ids {
        std::int64_t large_inter = 0, exactly_lakh = 0, just_above_lakh = 0, cash_new_delhi = 0,
                     rate_before = 0, rate_after = 0, named_debit = 0, dn_out = 0, dn_in = 0, dn_in_rcm = 0;
    } ids;
    std::int64_t orissa = 0, odisha = 0, jk = 0, gujarat = 0, jaipur_consumer = 0, exporter = 0,
                 jaipur_wholesale = 0, delhi_wholesale = 0, comp_supplier = 0;

    void SetUp() override {
        // Must run first: the books and the ledgers, parties and items used below without being
        // made here, such as sales, local and widget, come from it.
        GstCompany::SetUp();
        CompanyInfo info = b.company;
        info.fy_from = kYearFrom;
        info.books_from = kYearFrom;
        // Pairs of start date and type, parted by semicolons. The first starts at 0 and so covers
        // all earlier dates; 31 December 2025 is still Regular and 1 January 2026 is Composition.
        info.gst_reg_hist = "0|Regular;20260101|Composition";
        b.save_company(info);

        // This party and the next are in one state under two spellings; the returns must give them
        // a single entry, "Odisha".
        orissa = party("Cuttack Traders", "Sundry Debtors", "Orissa", "", "Unregistered");
        odisha = party("Puri Traders", "Sundry Debtors", "Odisha", "", "Unregistered");
        jk = party("Srinagar Buyer", "Sundry Debtors", "J&K", "", "Consumer");
        gujarat = party("Surat Consumer", "Sundry Debtors", "Gujarat", "", "Consumer");
        jaipur_consumer = party("Jaipur Consumer", "Sundry Debtors", "Rajasthan", "", "Consumer");
        exporter = party("Mysore Exporter", "Sundry Debtors", "Karnataka", mt::kGstinKarnataka, "Regular");
        // The id is not kept, because the sale names the operator by GSTIN.
        party("Shopkart Operator", "Sundry Creditors", "Delhi", kAuditEcoGstin, "Regular");
        jaipur_wholesale =
            party("Jaipur Wholesale", "Sundry Creditors", "Rajasthan", "08AAGFK4321P2Z0", "Regular");
        delhi_wholesale = party("Delhi Wholesale", "Sundry Creditors", "Delhi", kDelhiGstin, "Regular");
        comp_supplier =
            party("Delhi Small Maker", "Sundry Creditors", "Delhi", "07AAACS5678M1ZR", "Composition");
        const std::int64_t masala = gst_item("Pan Masala", 28, "2106");
        const std::int64_t yarn = gst_item("Export Yarn", 0, "5205");
        const std::int64_t rice = gst_item("Rice", 0, "1006");
        const std::int64_t car = gst_item("Motor Car", 40, "8703");
        const std::int64_t gold = gst_item("Gold Chain", 3, "7113");
        const std::int64_t diamond = gst_item("Rough Diamond", 0.25, "7102");
        // The history holds start date, rate and code: 12 % from the beginning and 5 % from 22
        // September 2025. The item's own rate is the later one.
        const std::int64_t shirt = gst_item("Cotton Shirt", 5, "6109", "0|12|6109;20250922|5|6109");
        VoucherType adj;
        adj.name = "Debit Adjustment";
        // The base decides, not the name: notes of this type must come out as credit notes, "C",
        // although the name begins with "Debit".
        adj.base = "Credit Note";
        b.save_vtype(adj);
        const std::int64_t cash = b.ledger_by_name("Cash")->id;
        // Handed to save as its last argument to mark a voucher as reverse charge. The vouchers
        // that use it post no tax entry.
        const auto rcm = [](Voucher& x) { x.rcm = true; };

        // Sales under Regular.
        save("Sales", 20250502, local,
             {e(local, 1180000), e(sales, -1000000, {line(widget, 10, 1000000)}), e(cgst, -90000),
              e(sgst, -90000)});
        save("Sales", 20250503, delhi,
             {e(delhi, 1180000), e(sales, -1000000, {line(widget, 6, 600000), line(gadget, 4, 400000)}),
              e(igst, -180000)});
        save("Sales", 20250504, local, {e(local, 500000), e(service, -500000)}, rcm);
        save("Sales", 20250505, local,
             {e(local, 1520000), e(sales, -1000000, {line(masala, 50, 1000000)}), e(cgst, -140000),
              e(sgst, -140000), e(cess, -240000)});
        save("Sales", 20250506, exporter, {e(exporter, 250050), e(sales, -250050, {line(yarn, 3, 250050)})});
        // 18 % of 84,746.00 is 15,254.28 without rounding, which brings the invoice to
        // 1,00,000.28, just above the limit for large B2C sales.
        ids.large_inter =
            save("Sales", 20250507, orissa,
                 {e(orissa, 10000028), e(sales, -8474600, {line(widget, 84, 8474600)}), e(igst, -1525428)});
        // Zero-rated rice brings the total to the limit without adding tax: 80,000.00 + 14,400.00
        // tax + 5,600.00 = 1,00,000.00. A sale at exactly the limit is not large.
        ids.exactly_lakh = save(
            "Sales", 20250508, odisha,
            {e(odisha, 10000000), e(sales, -8560000, {line(widget, 80, 8000000), line(rice, 56, 560000)}),
             e(igst, -1440000)});
        // The same sale with one paisa more of rice, which is enough to make it large.
        ids.just_above_lakh = save(
            "Sales", 20250508, gujarat,
            {e(gujarat, 10000001), e(sales, -8560001, {line(widget, 80, 8000000), line(rice, 56, 560001)}),
             e(igst, -1440000)});
        // Only the widget bears tax: 9000 + 9000 is 18 % of its 100000, and the rice goes to the
        // nil or exempt figures.
        save("Sales", 20250509, unreg,
             {e(unreg, 218000), e(sales, -200000, {line(widget, 1, 100000), line(rice, 10, 100000)}),
              e(cgst, -9000), e(sgst, -9000)});
        save("Sales", 20250510, unreg,
             {e(unreg, 393000), e(sales, -300000, {line(masala, 15, 300000)}), e(cgst, -42000),
              e(sgst, -42000), e(cess, -9000)},
             [](Voucher& x) { x.eco = kAuditEcoGstin; });
        save("Sales", 20250511, jaipur_consumer,
             {e(jaipur_consumer, 118000), e(sales, -100000, {line(widget, 1, 100000)}), e(cgst, -9000),
              e(sgst, -9000)});
        save("Sales", 20250511, gujarat,
             {e(gujarat, 236000), e(sales, -200000, {line(gadget, 2, 200000)}), e(igst, -36000)});
        save("Sales", 20250512, jk,
             {e(jk, 118000), e(sales, -100000, {line(widget, 1, 100000)}), e(igst, -18000)});
        // A cash sale has no party to give a state, so the place of supply comes from ship_state.
        // The spaces around the name are meant: the state must still be found as Delhi.
        ids.cash_new_delhi =
            save("Sales", 20250513, 0,
                 {e(cash, 59000), e(sales, -50000, {line(widget, 1, 50000)}), e(igst, -9000)},
                 [](Voucher& x) { x.ship_state = " New Delhi "; });
        save("Sales", 20250601, local,
             {e(local, 1400000), e(sales, -1000000, {line(car, 1, 1000000)}), e(cgst, -200000),
              e(sgst, -200000)});
        save("Sales", 20250602, local,
             {e(local, 515000), e(sales, -500000, {line(gold, 5, 500000)}), e(cgst, -7500), e(sgst, -7500)});
        // A quarter per cent of 1000000 is 2500, so 1250 for each half.
        save("Sales", 20250603, local,
             {e(local, 1002500), e(sales, -1000000, {line(diamond, 1, 1000000)}), e(cgst, -1250),
              e(sgst, -1250)});
        // A week before the change: 12 % of 200000 is 24000. The next sale, three days after it,
        // bears 5 % of 300000, which is 15000.
        ids.rate_before = save("Sales", 20250915, local,
                               {e(local, 224000), e(sales, -200000, {line(shirt, 4, 200000)}),
                                e(cgst, -12000), e(sgst, -12000)});
        ids.rate_after = save(
            "Sales", 20250925, local,
            {e(local, 315000), e(sales, -300000, {line(shirt, 6, 300000)}), e(cgst, -7500), e(sgst, -7500)});
        // Saved first and then cancelled by its id, so it keeps its place among the documents
        // issued: 20 sales under Regular, 1 of them cancelled.
        b.cancel_voucher(save(
            "Sales", 20251001, local,
            {e(local, 11800), e(sales, -10000, {line(widget, 1, 10000)}), e(cgst, -900), e(sgst, -900)}));

        // Notes.
        save(
            "Credit Note", 20251010, local,
            {e(sales, 200000, {line(widget, 2, 200000)}), e(cgst, 18000), e(sgst, 18000), e(local, -236000)});
        save("Credit Note", 20251011, unreg,
             {e(sales, 40000, {line(widget, 1, 40000)}), e(cgst, 3600), e(sgst, 3600), e(unreg, -47200)});
        // Takes back the whole large sale of 7 May, so over the year only the other Odisha party's
        // 8000000 and its tax of 1440000 remain in 3.2.
        save("Credit Note", 20251012, orissa,
             {e(sales, 8474600, {line(widget, 84, 8474600)}), e(igst, 1525428), e(orissa, -10000028)});
        ids.named_debit =
            save("Debit Adjustment", 20251013, delhi,
                 {e(sales, 100000, {line(widget, 1, 100000)}), e(igst, 18000), e(delhi, -118000)});
        // Posted against sales, so it is an outward note and comes out as "D". The next two are
        // posted against purchase and belong in no GSTR-1 table.
        ids.dn_out = save("Debit Note", 20251014, delhi,
                          {e(delhi, 118000), e(sales, -100000, {line(widget, 1, 100000)}), e(igst, -18000)});
        ids.dn_in = save(
            "Debit Note", 20251015, delhi_wholesale,
            {e(delhi_wholesale, 236000), e(purchase, -200000, {line(widget, 2, 200000)}), e(igst, -36000)});
        // Lowers the reverse charge purchase of 500000 made below to 400000, on which CGST at 9 %
        // is 36000.
        ids.dn_in_rcm = save("Debit Note", 20251016, supplier,
                             {e(supplier, 100000), e(purchase, -100000, {line(widget, 1, 100000)})}, rcm);
        b.cancel_voucher(save(
            "Debit Note", 20251017, delhi_wholesale,
            {e(delhi_wholesale, 118000), e(purchase, -100000, {line(widget, 1, 100000)}), e(igst, -18000)}));

        // Purchases.
        save("Purchase", 20250701, delhi_wholesale,
             {e(delhi_wholesale, -3570000), e(purchase, 3000000, {line(widget, 30, 3000000)}),
              e(igst, 540000), e(cess, 30000)});
        // Tax is on the gadgets alone, 18 % of 800000 as two halves of 72000; the 100000 of rice
        // is the exempt purchase within the state.
        save("Purchase", 20250702, jaipur_wholesale,
             {e(jaipur_wholesale, -1044000),
              e(purchase, 900000, {line(gadget, 10, 800000), line(rice, 10, 100000)}), e(cgst, 72000),
              e(sgst, 72000)});
        save("Purchase", 20250703, supplier,
             {e(supplier, -500000), e(purchase, 500000, {line(widget, 5, 500000)})}, rcm);
        // A composition supplier charges no tax, so the full 250000 is expected as an exempt
        // purchase from another state.
        save("Purchase", 20250704, comp_supplier,
             {e(comp_supplier, -250000), e(purchase, 250000, {line(widget, 2, 250000)})});

        // Under Composition: CMP-08 only.
        save("Sales", 20260110, local, {e(local, 700000), e(sales, -700000, {line(widget, 7, 700000)})});
        save("Sales", 20260111, unreg, {e(unreg, 90000), e(sales, -90000, {line(widget, 1, 90000)})});
        save("Credit Note", 20260205, local,
             {e(local, -100000), e(sales, 100000, {line(widget, 1, 100000)})});
        save("Purchase", 20260210, jaipur_wholesale,
             {e(jaipur_wholesale, -118000), e(purchase, 100000, {line(widget, 1, 100000)}), e(cgst, 9000),
              e(sgst, 9000)});
    }
};

}  // namespace gt
