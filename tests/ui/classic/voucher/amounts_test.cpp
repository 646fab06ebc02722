// The amounts the voucher screen works out by itself, checked to the paisa:
// item amounts, inclusive rates, typed amounts, round off, manufacturing
// cost, HSN-wise taxable values and the GST of a whole invoice.
#include "tests/ui/classic/voucher/voucher_fixture.h"

namespace vt {
namespace {

class Amounts : public VoucherTest {
protected:
    void add_masters() override {
        VoucherTest::add_masters();
        item("Plain", 0, "");
        item("Bolt", 5, "7318");
        item("Nut", 12, "7318");
        item("Screw", 28, "7318");
    }

    // A sales invoice to Ravi Traders with the Sales ledger, laid out.
    VoucherScreen& invoice() {
        VoucherScreen& s = open("Sales");
        s.party = "Ravi Traders";
        s.sales_ledger = "Sales";
        s.rebuild();
        return s;
    }

    // Puts an item row in and lets the form work out its amount.
    void row(VoucherScreen& s, const char* item, const char* qty, const char* rate, const char* disc = "") {
        const int i = static_cast<int>(s.items.size()) - 1;
        s.set_item(i, item);
        s.items[static_cast<std::size_t>(i)].qty = qty;
        s.items[static_cast<std::size_t>(i)].rate = rate;
        s.items[static_cast<std::size_t>(i)].disc = disc;
        s.rebuild();
    }

    std::string line_amount(VoucherScreen& s, const std::string& ledger) {
        for (const classic::AcctRow& r : s.lines)
            if (r.ledger == ledger) return r.amount;
        return "?";
    }
};

TEST_F(Amounts, ItemAmountsFollowQuantityRateAndDiscount) {
    struct Case {
        const char* name;
        const char* qty;
        const char* rate;
        const char* disc;
        const char* amount;
    } cases[] = {
        {"three at ten", "3", "10.00", "", "30.00"},
        {"discount of 10 %", "3", "1,250.50", "10", "3,376.35"},
        {"fractional quantity", "2.5", "99.99", "", "249.98"},  // 249.975 rounds away from zero
        {"no quantity, no amount", "", "10.00", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VoucherScreen& s = invoice();
        row(s, "Plain", c.qty, c.rate, c.disc);
        EXPECT_EQ(s.items[0].amount, c.amount);
        app().pop();
    }
}

TEST_F(Amounts, TypedAmountSetsTheRateUntilTheQuantityChanges) {
    VoucherScreen& s = invoice();
    row(s, "Plain", "3", "10.00");
    s.focus("i0:amt");
    h.script("31{ENTER}");
    EXPECT_TRUE(s.items[0].amount_manual);
    EXPECT_EQ(s.items[0].rate, "10.33");
    EXPECT_EQ(s.items[0].amount, "31.00");
    s.focus("i0:qty");
    h.script("4{ENTER}");
    EXPECT_FALSE(s.items[0].amount_manual);
    EXPECT_EQ(s.items[0].amount, "41.32");  // 4 x 10.33
    // With a discount the typed amount leaves the rate alone.
    s.items[0].disc = "10";
    s.focus("i0:amt");
    h.script("50{ENTER}");
    EXPECT_EQ(s.items[0].rate, "10.33");
}

TEST_F(Amounts, InclusiveRateOfAnItemAt18Percent) {
    VoucherScreen& s = invoice();
    row(s, "Widget", "1", "100.00");
    EXPECT_EQ(s.incl_rate_text(0), "118.00");
    s.focus("i0:irate");
    h.script("118{ENTER}");
    EXPECT_EQ(s.items[0].rate, "100.00");  // confirming the shown figure changes nothing
    s.focus("i0:irate");
    h.script("100{ENTER}");
    EXPECT_EQ(s.items[0].rate, "84.75");  // 100 / 1.18 = 84.7457...
}

TEST_F(Amounts, RoundOffLineTakesTheDifferenceToWholeRupees) {
    struct Case {
        const char* rate;
        const char* round_off;
    } cases[] = {{"1,234.56", "0.44"}, {"1,234.49", "(-)0.49"}, {"1,234.50", "0.50"}, {"1,234.00", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        VoucherScreen& s = invoice();
        row(s, "Plain", "1", c.rate);
        EXPECT_EQ(line_amount(s, "Round Off"), c.round_off);
        app().pop();
    }
}

TEST_F(Amounts, ManufacturingJournalCostsTheProduct) {
    VoucherScreen& s = open("Manufacturing Journal");
    ASSERT_EQ(s.mode, classic::kModeStockJnl);
    s.items = {};
    classic::ItemRow in;
    in.item = "Bolt";
    in.qty = "10";
    in.rate = "100.00";
    in.role = classic::kRoleSource;
    classic::ItemRow out;
    out.item = "Nut";
    out.qty = "4";
    out.role = classic::kRoleDest;
    s.items = {in, out};
    s.addl_text = "10";
    s.rebuild();
    EXPECT_EQ(s.items[1].rate, "275.00");
    EXPECT_EQ(s.items[1].amount, "1,100.00");
    s.items[1].qty = "";
    s.items[1].rate = "9.00";
    s.rebuild();
    EXPECT_EQ(s.items[1].rate, "9.00");  // no production quantity: rates stay
}

TEST_F(Amounts, RatelessChargeIsSpreadOverTheItemRowsToThePaisa) {
    VoucherScreen& s = invoice();
    row(s, "Bolt", "1", "600.00");
    row(s, "Nut", "1", "400.00");
    classic::AcctRow fr;
    fr.ledger = "Freight";
    fr.amount = "100.00";
    s.lines.insert(s.lines.begin(), fr);
    std::vector<classic::HsnRow> rows = s.hsn_rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].taxable, 66000);
    EXPECT_EQ(rows[1].taxable, 44000);

    // Three equal rows of 100.00 share 100.00: 33.33 + 33.33 + 33.34.
    VoucherScreen& t = invoice();
    row(t, "Bolt", "1", "100.00");
    row(t, "Widget", "1", "100.00");
    row(t, "Screw", "1", "100.00");
    t.lines.insert(t.lines.begin(), fr);
    rows = t.hsn_rows();
    ASSERT_EQ(rows.size(), 3u);
    std::int64_t sum = 0;
    for (const classic::HsnRow& r : rows) sum += r.taxable - 10000;
    EXPECT_EQ(sum, 10000);

    // A charge with a rate of its own has its own row and takes no share of
    // a later rate-less charge: the item rows share it alone.
    VoucherScreen& r = invoice();
    row(r, "Bolt", "1", "1,000.00");
    Ledger packing;
    packing.name = "Packing";
    packing.grp = b().group_id_by_name("Indirect Incomes");
    packing.gst_applicable = true;
    packing.gst_rate = 18;
    packing.hsn = "9985";
    b().save_ledger(packing);
    classic::AcctRow pk;
    pk.ledger = "Packing";
    pk.amount = "50.00";
    r.lines.insert(r.lines.begin(), {pk, fr});
    rows = r.hsn_rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].taxable, 110000);
    EXPECT_EQ(rows[1].hsn, "9985");
    EXPECT_EQ(rows[1].taxable, 5000);

    // With no item rows the charge is left out.
    VoucherScreen& u = invoice();
    u.lines.insert(u.lines.begin(), fr);
    EXPECT_TRUE(u.hsn_rows().empty());
}

TEST_F(Amounts, TwoItemInvoiceWithFreightIsTaxedAndSaved) {
    VoucherScreen& s = invoice();
    row(s, "Widget", "1", "1,000.00");  // 18 %
    row(s, "Gadget", "1", "500.00");    // 12 %
    classic::AcctRow fr;
    fr.ledger = "Freight";
    fr.amount = "100.00";
    s.lines.insert(s.lines.begin(), fr);
    s.rebuild();
    // 180.00 + 60.00 on the goods and 100.00 x (2/3 x 18 % + 1/3 x 12 %) =
    // 16.00 on the freight: 256.00, half each.
    EXPECT_EQ(line_amount(s, "CGST"), "128.00");
    EXPECT_EQ(line_amount(s, "SGST"), "128.00");
    EXPECT_EQ(line_amount(s, "Round Off"), "");
    h.ctrl('A');
    ASSERT_EQ(vouchers(), 1) << s.error;
    const Voucher v = last();
    EXPECT_EQ(on(v, "Ravi Traders"), 185600);
    EXPECT_EQ(on(v, "Sales"), -150000);
    EXPECT_EQ(on(v, "Freight"), -10000);
    EXPECT_EQ(on(v, "CGST"), -12800);
    EXPECT_EQ(on(v, "SGST"), -12800);
    const GstSplit g = b().gst_split(v);
    EXPECT_EQ(g.cgst, 12800);
    EXPECT_EQ(g.sgst, 12800);
    EXPECT_EQ(g.igst, 0);
}

}  // namespace
}  // namespace vt
