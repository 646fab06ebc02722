// Saving quick documents: the voucher with its payment vouchers and meta
// extras, finance sales, series, saving again, the refusals in their order,
// and loading what was saved back into the same document.
#include <gtest/gtest.h>

#include "quick/bills.h"
#include "quick/load.h"
#include "quick/save_doc.h"
#include "q2_fixture.h"

namespace {

using q2t::QuickBooks;
using quick::Doc;

// The tests build a quick::Doc with the fixture's doc, line and pay helpers, hand it to save_doc,
// and check the result through the vouchers, the meta texts keyed by voucher id, and load_doc.
// save_doc writes the id and number back into the document it is given, so a second call with the
// same variable saves the same voucher again. Line rates and flat discounts are in rupees, while
// payments, the bill discount and the finance amounts are in paise. Tests rely on starting from
// their own fresh company, where the first number is 1.
class QuickSaveDoc : public QuickBooks {
public:
    std::string id_text(std::int64_t id) { return std::to_string(id); }
};

TEST_F(QuickSaveDoc, SaleWithPaymentsMakesReceiptsThatSettleItsBill) {
    // Only the Cash line has a note with outer spaces and only the Card line is 0, so trimming and
    // dropping can each be seen below. Neither paying line names an account, which leaves the
    // choice to the save.
    Doc d = doc(quick::kSale, ravi, {line(widget, 2, 100, 10, 5)},
                {pay("Cash", 10000, 0, " counter 2 "), pay("Card", 0), pay("UPI / Merchant QR", 5000)});
    d.referred_by = "  Mr. Shah ";
    const std::int64_t id = quick::save_doc(b, d);
    EXPECT_EQ(d.id, id);
    EXPECT_EQ(d.number, "1");
    EXPECT_EQ(type_of(id), "Sales");
    // 2 x 100 less 10 % and 5, plus 18 % tax, comes to 206.50 or 207.09 depending on the order of
    // the discounts. Both round to the 207.00 expected here.
    EXPECT_EQ(bills_of(id), "New Ref|Sale-1|20700");

    const std::vector<std::int64_t> pays = quick::doc_payments(b, id);
    ASSERT_EQ(pays.size(), 2u);  // the line of 0 is dropped
    // The ids stand in the order of the payment lines, which is what ties each receipt to its
    // line.
    EXPECT_EQ(meta("qpay." + id_text(id)), id_text(pays[0]) + "," + id_text(pays[1]));
    EXPECT_EQ(type_of(pays[0]), "Receipt");
    EXPECT_EQ(entries_of(pays[0]), "Ravi Stores:-10000 Cash:10000");
    // The allocation must carry the same bill name as the sale's New Ref, with the opposite sign,
    // to settle it.
    EXPECT_EQ(bills_of(pays[0]), "Agst Ref|Sale-1|-10000");
    EXPECT_EQ(b.load_voucher(pays[0]).narration, "Against Sale Invoice No. 1 - Cash counter 2");
    EXPECT_EQ(entries_of(pays[1]), "Ravi Stores:-5000 State Bank:5000");  // the first bank account
    EXPECT_EQ(meta("qpl." + id_text(pays[0])), "Cash|counter 2");
    EXPECT_EQ(meta("qmoney." + id_text(pays[0])), "in||0||");
    EXPECT_EQ(meta("qdoc." + id_text(id)), "0|0");
    EXPECT_EQ(meta("qref." + id_text(id)), "Mr. Shah");
    // meta() falls back to "<absent>", so the empty text expected here and for qfs is not that
    // fallback.
    EXPECT_EQ(meta("qsm." + id_text(id)), "");
    EXPECT_EQ(meta("qfs." + id_text(id)), "");
    // 207.00 less receipts of 100.00 and 50.00 leaves 57.00.
    EXPECT_EQ(quick::doc_pending(b, id, 99999999), 5700);

    // Saving again keeps the voucher and makes its payments afresh.
    d.payments = {pay("Cash", 20700)};
    // d still holds the id from the first save, which makes this a change and not a second sale.
    EXPECT_EQ(quick::save_doc(b, d), id);
    // One receipt in the whole company shows that the two earlier ones are gone, not merely
    // unlinked from the sale.
    EXPECT_EQ(count("SELECT COUNT(*) FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE t.name='Receipt'"), 1);
    EXPECT_EQ(quick::doc_pending(b, id, 99999999), 0);
    // With a single payment qpay is one bare id without a comma, so it can serve directly as the
    // end of the qpl key.
    EXPECT_EQ(meta("qpl." + meta("qpay." + id_text(id))), "Cash|");
}

TEST_F(QuickSaveDoc, SavedDocumentLoadsBack) {
    quick::Line serial = line(phone, 3, 1000);
    // The phone is kept by serial numbers, and the three given here match the quantity of 3.
    // Newline and comma are mixed on purpose: both separate serials, and loading gives them back
    // joined by ", ".
    serial.batch = "S1\nS2,S3";
    quick::Line flat = line(widget, 1, 100, 10, 5);
    flat.batch = " LOT-4 ";
    flat.expiry = 20271231;
    // The rate of 0 is the only sign of a gift here; free is not set, yet the line loads back as
    // free.
    quick::Line gift = line(plain, 2, 0);
    Doc d = doc(quick::kPurchase, mohan, {serial, flat, gift}, {pay("Cheque", 100000, bank, "CHQ 12")});
    d.reference = "SUP/88";
    d.place_of_supply = "Rajasthan";
    d.salesman = ravi;
    d.series = "P-";
    d.bill_discount = 1000;
    d.narration = "note";
    const std::int64_t id = quick::save_doc(b, d);
    // The series is put in front of the number, and its count starts at 1.
    EXPECT_EQ(d.number, "P-1");

    const Doc back = quick::load_doc(b, id);
    EXPECT_EQ(back.kind, quick::kPurchase);
    EXPECT_EQ(back.party, mohan);
    EXPECT_EQ(back.number, "P-1");
    EXPECT_EQ(back.reference, "SUP/88");
    EXPECT_EQ(back.narration, "note");
    EXPECT_EQ(back.place_of_supply, "Rajasthan");
    EXPECT_EQ(back.salesman, ravi);
    EXPECT_EQ(back.series, "P-");
    EXPECT_EQ(back.bill_discount, 1000);
    ASSERT_EQ(back.lines.size(), 3u);
    EXPECT_EQ(back.lines[0].quantity, 3);
    EXPECT_EQ(back.lines[0].batch, "S1, S2, S3");
    EXPECT_EQ(back.lines[1].batch, "LOT-4");
    EXPECT_EQ(back.lines[1].discount_pct, 10);
    EXPECT_DOUBLE_EQ(back.lines[1].discount_amount, 5);
    EXPECT_EQ(back.lines[1].expiry, 20271231);
    // A line saved without a flat discount must give exactly 0, with no rounding remainder.
    EXPECT_EQ(back.lines[0].discount_amount, 0);
    EXPECT_TRUE(back.lines[2].free);
    ASSERT_EQ(back.payments.size(), 1u);
    EXPECT_EQ(back.payments[0].mode, "Cheque");
    EXPECT_EQ(back.payments[0].note, "CHQ 12");
    EXPECT_EQ(back.payments[0].account, bank);
    EXPECT_EQ(back.payments[0].amount, 100000);
    EXPECT_EQ(meta("qseries.purchase"), "P-");

    // Two serial lines of one item at different rates stay two lines.
    quick::Line other = line(phone, 1, 900);
    other.batch = "S9";
    Doc two = doc(quick::kSale, ravi, {line(phone, 1, 1000), other});
    two.lines[0].batch = "S8";
    const Doc back2 = quick::load_doc(b, quick::save_doc(b, two));
    EXPECT_EQ(back2.lines.size(), 2u);
}

TEST_F(QuickSaveDoc, WalkInAndFinanceSales) {
    // A walk-in sale paid in full bills "Walk-in Customer" and loads with party 0.
    Doc w = doc(quick::kSale, 0, {line(plain, 1, 1180)}, {pay("Cash", 118000)});
    const std::int64_t wid = quick::save_doc(b, w);
    const std::int64_t walk_in = b.ledger_by_name("Walk-in Customer")->id;
    EXPECT_EQ(b.load_voucher(wid).party, walk_in);
    EXPECT_EQ(meta("qdoc." + id_text(wid)), "1|0");
    const Doc wback = quick::load_doc(b, wid);
    // The voucher is posted to the walk-in ledger, but the document must show 0 again, as it was
    // entered.
    EXPECT_EQ(wback.party, 0);
    ASSERT_EQ(wback.payments.size(), 1u);
    EXPECT_EQ(wback.payments[0].mode, "Cash");

    // A finance sale: the finance company's share first, then the down payment.
    const std::int64_t fin = party("Bajaj Finance", "Sundry Debtors", "Rajasthan", true);
    // The Finance line of 777 must have no effect: the share is worked out from the bill and the
    // down payment.
    Doc f = doc(quick::kSale, ravi, {line(plain, 1, 30000)}, {pay("Finance", 777), pay("Cash", 500000)});
    f.finance = true;
    f.finance_company = fin;
    f.down_payment = 500000;
    f.emi_months = 6;
    f.emi_amount = 150000;
    f.file_charge = 50000;
    f.loan_number = " DO|77 ";
    const std::int64_t id = quick::save_doc(b, f);
    const std::vector<std::int64_t> pays = quick::doc_payments(b, id);
    ASSERT_EQ(pays.size(), 2u);
    EXPECT_EQ(type_of(pays[0]), "Journal");
    // The share is 30,000.00 less 5,000.00 down, or 25,000.00, moved from the buyer to the finance
    // company. The file charge of 500.00 does not enter into it.
    EXPECT_EQ(entries_of(pays[0]), "Ravi Stores:-2500000 Bajaj Finance:2500000");
    EXPECT_EQ(entries_of(pays[1]), "Ravi Stores:-500000 Cash:500000");
    // The loan number comes last because it may itself contain the separator; a reader has to take
    // everything after the fifth bar as one field.
    EXPECT_EQ(meta("qfs." + id_text(id)), id_text(fin) + "|500000|6|150000|50000|DO|77");
    const Doc back = quick::load_doc(b, id);
    EXPECT_TRUE(back.finance);
    EXPECT_EQ(back.finance_company, fin);
    EXPECT_EQ(back.loan_number, "DO|77");
    EXPECT_EQ(back.emi_months, 6);
    EXPECT_EQ(back.file_charge, 50000);
    // The finance share comes back through the finance fields, so only the cash line is listed as
    // a payment.
    ASSERT_EQ(back.payments.size(), 1u);
    EXPECT_EQ(back.payments[0].mode, "Cash");
}

TEST_F(QuickSaveDoc, RefusalsInTheirOrder) {
    const std::int64_t fin = party("Bajaj Finance", "Sundry Debtors", "Rajasthan", true);
    struct Case {
        const char* name;
        Doc d;
        const char* message;
    };
    Doc no_date = doc(quick::kSale, ravi, {line(plain, 1, 100)});
    no_date.date = 0;
    Doc walk_in = doc(quick::kSale, 0, {line(plain, 1, 1180)}, {pay("Cash", 100000)});
    Doc too_much = doc(quick::kSale, ravi, {line(plain, 1, 500)}, {pay("Cash", 60000)});
    // The lines add up to 99 paise, well under the bill, so the total gives no ground for refusal
    // and only the sign of the second line does.
    Doc negative = doc(quick::kSale, ravi, {line(plain, 1, 500)}, {pay("Cash", 100), pay("Card", -1)});
    Doc fin_purchase = doc(quick::kPurchase, mohan, {line(plain, 1, 500)});
    fin_purchase.finance = true;
    Doc fin_none = doc(quick::kSale, ravi, {line(plain, 1, 500)});
    fin_none.finance = true;
    // The copy keeps the finance flag; 50000 paise down equals the 500.00 bill, which leaves a
    // share of 0.
    Doc fin_whole = fin_none;
    fin_whole.finance_company = fin;
    fin_whole.down_payment = 50000;
    // Unlike Cash or UPI in the first test, this mode has no account to fall back on.
    Doc no_account = doc(quick::kSale, ravi, {line(plain, 1, 500)}, {pay("Old gold", 100)});
    Doc finance_line = doc(quick::kSale, ravi, {line(plain, 1, 500)}, {pay("Finance", 100)});
    Doc own_party = doc(quick::kSale, ravi, {line(plain, 1, 500)}, {pay("Exchange", 100, ravi)});
    const Case cases[] = {
        {"no date", no_date, "Enter the date"},
        {"walk-in not paid in full", walk_in,
         "A walk-in bill is paid in full: the payments come to 1,000.00 of 1,180.00 (or choose the party and leave "
         "the rest pending)"},
        {"paid more than the bill", too_much, "The payments (600.00) are more than the bill (500.00)"},
        {"negative payment", negative, "A payment cannot be negative"},
        {"finance purchase", fin_purchase, "A finance sale is a sale"},
        {"no finance company", fin_none, "Choose the finance company"},
        {"down payment is all", fin_whole, "The down payment is the whole bill - no finance left"},
        {"mode without account", no_account, "Old gold: choose the account"},
        {"finance line on a plain sale", finance_line, "Finance: choose the finance company"},
        {"paid by its own party", own_party, "A bill cannot be paid by its own party"},
    };
    // Taken after the finance ledger is added, so any difference later can come only from the
    // refused saves.
    const std::string before = sqlite_dump();
    // Each case is copied because save_doc changes the document it is given and the table is
    // const.
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(error_of([&] { quick::save_doc(b, c.d); }), c.message);
        // An id left behind by a failed save would make the document look already saved.
        EXPECT_EQ(c.d.id, 0);
    }
    EXPECT_EQ(sqlite_dump(), before);
    // The walk-in ledger made on the way was rolled back, in memory too.
    EXPECT_EQ(b.ledger_by_name("Walk-in Customer"), nullptr);
    // The number is filled in even when the save fails.
    Doc numbered = too_much;
    error_of([&] { quick::save_doc(b, numbered); });
    // The number is still 1 because none of the refused saves used one up.
    EXPECT_EQ(numbered.number, "1");
}

TEST_F(QuickSaveDoc, SeriesAreRememberedOnce) {
    // The repeated "B-" must not be stored twice, and the last three, which differ in case, spaces
    // or are empty, must neither be added nor replace it.
    for (const char* series : {"B-", "B-", "Default", " default ", ""}) {
        Doc d = doc(quick::kSale, ravi, {line(plain, 1, 100)});
        d.series = series;
        quick::save_doc(b, d);
    }
    EXPECT_EQ(meta("qseries.sale"), "B-");
    EXPECT_EQ(count("SELECT COUNT(*) FROM vouchers WHERE number IN ('B-1','B-2')"), 2);
}

}  // namespace
