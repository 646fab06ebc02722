// The document voucher builder and the document figures: line values and
// their descriptions, serial pieces, GST within and across the state, the bill
// discount, rounding to rupees, and the refusals, strict amounts among them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "quick/doc.h"
#include "q2_fixture.h"

namespace {

using q2t::QuickBooks;
using quick::Doc;
using quick::Totals;

// Builds sale and purchase documents on the test company and checks the vouchers and figures they
// turn into, with amounts in paise and rates in rupees. doc_voucher returns the entries and fills
// a Totals, while doc_totals gives the figures alone and accepts half-typed rows. The tests rely
// on the entry order: the party comes first, then the items with their stock lines. Debits are
// positive and credits negative, so a whole voucher adds up to 0.
class QuickDocVoucher : public QuickBooks {};

TEST_F(QuickDocVoucher, LineValuesAndDescriptions) {
    struct Case {
        const char* name;
        quick::Line line;
        std::int64_t value;
        const char* descr;
    };
    quick::Line free_line = line(plain, 3, 40);
    free_line.free = true;
    // The percentage comes off before the flat amount: 200.00 less 10 % is 180.00, less 5.00 is
    // 175.00, where the other order would give 175.50. A rate of 0.125 is 12.5 paise exactly in
    // binary, so the 13 really tests the rounding of a half. Only a zero rate or the free flag
    // brings the gift text; a 100 % discount also ends at 0 but stays without it.
    const Case cases[] = {
        {"percent then flat", line(plain, 2, 100, 10, 5), 17500, ""},
        {"rate 0 is a gift", line(plain, 4, 0), 0, "Free / gift"},
        {"fully discounted keeps no text", line(plain, 1, 250, 100), 0, ""},
        {"free line", free_line, 0, "Free / gift"},
        {"paise rounded half away from zero", line(plain, 1, 0.125), 13, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Totals t;
        // The tested line goes second, after an ordinary one of 10.00, so a line worth nothing is
        // not the whole bill.
        const Voucher v = quick::doc_voucher(b, doc(quick::kSale, ravi, {line(plain, 1, 10), c.line}), t, false);
        ASSERT_EQ(t.line_amounts.size(), 2u);
        EXPECT_EQ(t.line_amounts[1], c.value);
        const InvLine& inv = v.entries[1].inv[1];
        EXPECT_EQ(inv.amount, c.value);
        EXPECT_EQ(inv.descr, c.descr);
        // The free line was given a rate of 40, yet its stock line must carry 0 to agree with its
        // amount.
        EXPECT_EQ(inv.rate, c.line.free ? 0 : c.line.rate);
    }
}

TEST_F(QuickDocVoucher, SerialNumbersSplitTheLineExactly) {
    quick::Line l = line(phone, 3, 10.0 / 3);
    // Comma, semicolon and line break all separate serials, and the empty piece between the last
    // two is dropped.
    l.batch = "A1, A2;\nA3";
    Totals t;
    const Voucher v = quick::doc_voucher(b, doc(quick::kSale, ravi, {l}), t, false);
    const std::vector<InvLine>& inv = v.entries[1].inv;
    ASSERT_EQ(inv.size(), 3u);
    EXPECT_EQ(inv[0].batch + inv[1].batch + inv[2].batch, "A1A2A3");
    // Three at 3.333... make 10.00, or 1000 paise. Rounding each piece alone would give 999, so
    // the last piece takes what is left, 334.
    EXPECT_EQ(inv[0].amount, 333);
    EXPECT_EQ(inv[1].amount, 333);
    EXPECT_EQ(inv[2].amount, 334);
    EXPECT_EQ(inv[2].qty, 1);

    l.quantity = 2;
    EXPECT_EQ(error_of([&] { quick::doc_voucher(b, doc(quick::kSale, ravi, {l}), t, false); }),
              "Phone: 3 serial numbers for a quantity of 2");
    // A single name is not counted against the quantity: it is an ordinary batch and stays one
    // stock line of 2.
    l.batch = "B7";
    const Voucher one = quick::doc_voucher(b, doc(quick::kSale, ravi, {l}), t, false);
    ASSERT_EQ(one.entries[1].inv.size(), 1u);
    EXPECT_EQ(one.entries[1].inv[0].qty, 2);
}

TEST_F(QuickDocVoucher, SaleWithinAndAcrossTheState) {
    // 2 x 100.00 less 10 % less 5.00 = 175.00; GST 18 % = 31.50; 206.50 rounds to 207.00.
    Totals t;
    Doc d = doc(quick::kSale, ravi, {line(widget, 2, 100, 10, 5)}, {pay("Cash", 10000)});
    d.number = "7";
    const Voucher v = quick::doc_voucher(b, d, t, false);
    EXPECT_FALSE(t.inter_state);
    EXPECT_EQ(t.cgst, 1575);
    EXPECT_EQ(t.sgst, 1575);
    EXPECT_EQ(t.igst, 0);
    EXPECT_EQ(t.gross, 20650);
    EXPECT_EQ(t.taxable, 17500);
    EXPECT_EQ(t.round_off, 50);
    EXPECT_EQ(t.total, 20700);
    EXPECT_EQ(t.paid, 10000);
    EXPECT_EQ(t.pending, 10700);
    EXPECT_EQ(t.line_taxes, std::vector<std::int64_t>{3150});
    std::int64_t sum = 0;
    for (const Entry& e : v.entries) sum += e.amount;
    EXPECT_EQ(sum, 0);
    // The party is debited with the full 207.00; the 100.00 paid lowers only t.pending, not this
    // entry.
    EXPECT_EQ(v.entries[0].amount, 20700);
    ASSERT_EQ(v.entries[0].bills.size(), 1u);
    EXPECT_EQ(v.entries[0].bills[0].kind, "New Ref");
    EXPECT_EQ(v.entries[0].bills[0].name, "Sale-7");
    EXPECT_EQ(v.entries[1].amount, -17500);

    d.party = delhi;
    // The same Totals is used again, so the zero CGST and SGST below also show that figures from
    // the earlier call don't remain.
    quick::doc_voucher(b, d, t, false);
    EXPECT_TRUE(t.inter_state);
    EXPECT_EQ(t.igst, 3150);
    EXPECT_EQ(t.cgst + t.sgst, 0);

    // A purchase from a party without bill-wise details: debit items, no bill.
    Doc p = doc(quick::kPurchase, kiran, {line(widget, 1, 100)});
    const Voucher pv = quick::doc_voucher(b, p, t, false);
    EXPECT_EQ(pv.entries[0].amount, -11800);
    EXPECT_TRUE(pv.entries[0].bills.empty());
    EXPECT_EQ(pv.entries[1].amount, 10000);
}

TEST_F(QuickDocVoucher, RoundingToRupees) {
    struct Case {
        const char* name;
        double rate;
        std::int64_t round_off, total;
    };
    // The item bears no tax, so the rate is the bill itself. round_off is what must be added to
    // reach whole rupees: 1005.40 gives -40 and 1005.50 gives +50.
    const Case cases[] = {
        {"down", 1005.40, -40, 100500},
        {"half up", 1005.50, 50, 100600},
        {"whole", 1005.00, 0, 100500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Totals t = quick::doc_totals(b, doc(quick::kSale, ravi, {line(plain, 1, c.rate)}));
        EXPECT_EQ(t.round_off, c.round_off);
        EXPECT_EQ(t.total, c.total);
    }
}

TEST_F(QuickDocVoucher, BillDiscountFallsOnTheTaxableValue) {
    Doc d = doc(quick::kSale, ravi, {line(widget, 1, 1000)});
    d.bill_discount = 11800;  // 118.00 off a bill of 1,180.00: 100.00 off the taxable value
    Totals t;
    // The true here puts the discount on its own ledger, which must then be found in the books by
    // name.
    const Voucher v = quick::doc_voucher(b, d, t, true);
    EXPECT_EQ(t.discount_on_taxable, 10000);
    EXPECT_EQ(t.taxable, 90000);
    EXPECT_EQ(t.cgst + t.sgst, 16200);
    EXPECT_EQ(t.total, 106200);
    EXPECT_NE(b.ledger_by_name("Discount Allowed"), nullptr);
    std::int64_t sum = 0;
    for (const Entry& e : v.entries) sum += e.amount;
    EXPECT_EQ(sum, 0);

    // 118000 is the whole bill, 1,000.00 plus 180.00 of GST, so the refusal already begins at a
    // discount equal to it.
    d.bill_discount = 118000;
    EXPECT_EQ(error_of([&] { quick::doc_totals(b, d); }), "The bill discount is more than the bill");
}

TEST_F(QuickDocVoucher, RefusalsAndStrictAmounts) {
    // Comparisons such as less than or equal are false for NaN, so a plain "quantity <= 0" test
    // would let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::vector<quick::Line> lines;
        std::int64_t bill_discount;
        std::vector<quick::PayLine> payments;
        const char* message;
    };
    // The limit is 10^15 paise, tested on single values and on their sum: 1e7 x 1e7 rupees is
    // 10^16 paise, while two lines of 6e12 rupees are 6 x 10^14 each and pass alone but not
    // together. Each row has one thing wrong, so the message doesn't hang on which check runs
    // first.
    const Case cases[] = {
        {"no item", {line(0, 1, 10)}, 0, {}, "Add at least one item"},
        {"unknown item", {line(9999, 1, 10)}, 0, {}, "Item not found"},
        {"quantity 0", {line(widget, 0, 10)}, 0, {}, "Quantity of Widget must be more than 0"},
        {"quantity NaN", {line(widget, nan, 10)}, 0, {}, "Quantity of Widget must be more than 0"},
        {"quantity infinite", {line(widget, inf, 10)}, 0, {}, "Quantity of Widget must be more than 0"},
        {"rate infinite", {line(widget, 1, inf)}, 0, {}, "The rate of Widget is not a number"},
        {"discount NaN", {line(widget, 1, 10, nan)}, 0, {}, "The discount on Widget is not a number"},
        {"flat discount too big", {line(widget, 1, 10, 0, 11)}, 0, {}, "The discount on Widget is more than its value"},
        {"line beyond 10^15 paise", {line(widget, 1e7, 1e7)}, 0, {}, "The value of Widget is too large"},
        {"lines adding up beyond it", {line(plain, 1, 6e12), line(plain, 1, 6e12)}, 0, {}, "The bill total is too large"},
        {"bill discount beyond it", {line(plain, 1, 10)}, 2'000'000'000'000'000LL, {}, "The bill discount is too large"},
        {"payment beyond it", {line(plain, 1, 10)}, 0, {pay("Cash", INT64_MAX)}, "A payment is too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Doc d = doc(quick::kSale, ravi, c.lines, c.payments);
        d.bill_discount = c.bill_discount;
        Totals t;
        EXPECT_EQ(error_of([&] { quick::doc_voucher(b, d, t, false); }), c.message);
    }
}

// Each line's tax is its own value after its share of the bill discount at
// its own rate; the lines add up to the voucher's duties, a paisa over or
// short going to the largest line. The invoice of items at 18 %, 5 % and
// 40 % once read 102.86 / 376.24 / 152.38 with a bill discount of 100.00.
TEST_F(QuickDocVoucher, EachLineTaxedAtItsOwnRate) {
    const std::int64_t tumbler = item("Steel Tumbler", 18), rice = item("Rice Bag", 5), cola = item("Cola Crate", 40);
    const std::vector<quick::Line> lines = {line(tumbler, 3, 250, 10), line(rice, 2, 1234.56), line(cola, 1, 999.99)};
    struct Case {
        const char* name;
        std::int64_t party, bill_discount;
        std::vector<std::int64_t> taxes;
        std::int64_t head_total;  // CGST within the state, IGST across it
    };
    // With the discount, IGST works the other way from the case without it: the exact 63148.52
    // rounds to 63149 while the rounded lines make 63148, so the rice line gains a paisa, 12089.
    // Largest means by value, 2,469.12 for the rice, not by tax, where the cola leads.
    const Case cases[] = {
        {"within the state", ravi, 0, {12150, 12346, 40000}, 32248},
        {"within the state, bill discount", ravi, 10000, {11896, 12088, 39164}, 31574},
        // 644.952 of IGST is 644.95: the lines' 644.96 gives the paisa back on the largest line.
        {"across the state", delhi, 0, {12150, 12345, 40000}, 64495},
        {"across the state, bill discount", delhi, 10000, {11896, 12089, 39164}, 63149},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Doc d = doc(quick::kSale, c.party, lines);
        d.bill_discount = c.bill_discount;
        Totals t;
        const Voucher v = quick::doc_voucher(b, d, t, true);  // as saved: the discount on its own ledger
        EXPECT_EQ(t.line_taxes, c.taxes);
        // Within the state head_total is only the CGST half: 32248 twice is the 64496 of the three
        // lines.
        EXPECT_EQ(c.party == delhi ? t.igst : t.cgst, c.head_total);
        std::int64_t sum = 0;
        for (std::int64_t x : t.line_taxes) sum += x;
        EXPECT_EQ(sum, t.cgst + t.sgst + t.igst + t.cess);
        // The saved voucher's duty entries are what the lines add up to.
        std::int64_t duties = 0;
        // Sale duties are credits, hence the absolute value. Ledgers without a duty head, such as
        // the items' and the party's, are left out.
        for (const Entry& e : v.entries)
            if (const Ledger* l = b.ledger_by_id(e.ledger); l && !l->duty_head.empty()) duties += std::llabs(e.amount);
        EXPECT_EQ(duties, sum);
        EXPECT_EQ(quick::doc_totals(b, d).line_taxes, c.taxes);
    }
}

// The cess stays on the line whose item carries it.
TEST_F(QuickDocVoucher, CessOnTheLineThatCarriesIt) {
    StockItem drink;
    drink.name = "Aerated Drink";
    drink.gst_rate = 40;
    drink.cess_rate = 12;
    const std::int64_t drink_id = b.save_item(drink);
    b.ensure_tax_ledgers();
    Totals t;
    quick::doc_voucher(b, doc(quick::kSale, ravi, {line(widget, 1, 1000), line(drink_id, 1, 500)}), t, false);
    EXPECT_EQ(t.cess, 6000);
    EXPECT_EQ(t.line_cess, (std::vector<std::int64_t>{0, 6000}));
    // line_taxes includes the cess that line_cess also shows apart: 40 % of 500.00 is 20000 and 12
    // % is 6000.
    EXPECT_EQ(t.line_taxes, (std::vector<std::int64_t>{18000, 20000 + 6000}));
}

TEST_F(QuickDocVoucher, TotalsWhileTyping) {
    // Only empty rows: nothing but the payments.
    Doc empty = doc(quick::kSale, ravi, {line(0, 0, 0), line(widget, 0, 50)}, {pay("Cash", 500), pay("Card", 250)});
    // A row with no item or no quantity is skipped here, though doc_voucher refuses a document for
    // it. The payments still count, so pending goes below zero, and with no usable row
    // line_amounts is empty rather than filled with zeros.
    Totals t = quick::doc_totals(b, empty);
    EXPECT_EQ(t.total, 0);
    EXPECT_EQ(t.pending, -750);
    EXPECT_TRUE(t.line_amounts.empty());

    // The line figures follow the document's own rows, 0 for the skipped ones.
    Doc d = doc(quick::kSale, ravi, {line(widget, 1, 100), line(0, 1, 5), line(widget, 2, 50)});
    t = quick::doc_totals(b, d);
    // The middle row has a quantity and a rate but no item. Its 0 keeps the figures at the same
    // index as the rows they belong to.
    EXPECT_EQ(t.line_amounts, (std::vector<std::int64_t>{10000, 0, 10000}));
    EXPECT_EQ(t.line_taxes, (std::vector<std::int64_t>{1800, 0, 1800}));

    // A walk-in bill is within the state and bills "Cash".
    Doc walk_in = doc(quick::kSale, 0, {line(widget, 1, 100)});
    const Voucher v = quick::doc_voucher(b, walk_in, t, false);
    EXPECT_EQ(v.party, cash);
    EXPECT_FALSE(t.inter_state);
    // A typed place of supply decides the tax for a walk-in, whatever its case and outer spaces.
    walk_in.place_of_supply = "  DELHI ";
    EXPECT_TRUE(quick::doc_totals(b, walk_in).inter_state);
    walk_in.place_of_supply = " rajasthan";
    EXPECT_FALSE(quick::doc_totals(b, walk_in).inter_state);

    // A finance sale counts what the finance company pays as paid.
    Doc f = doc(quick::kSale, ravi, {line(plain, 1, 30000)}, {pay("Cash", 500000), pay("Finance", 999)});
    f.finance = true;
    f.down_payment = 500000;
    t = quick::doc_totals(b, f);
    // The down payment of 5,000.00 and the financed 25,000.00 make up the 30,000.00. The "Finance"
    // payment of 999 is not added, or paid would be 3000999.
    EXPECT_EQ(t.paid, 3000000);
    EXPECT_EQ(t.pending, 0);
    EXPECT_EQ(quick::finance_amount(b, f), 2500000);
    f.down_payment = 4000000;
    // A down payment above the bill leaves nothing to finance, and the amount stops at 0 instead
    // of turning negative.
    EXPECT_EQ(quick::finance_amount(b, f), 0);
}

}  // namespace
