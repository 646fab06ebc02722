// Dated GST history, the GSTIN check, inter-state supply and a voucher's tax
// per duty ledger.
#include <gtest/gtest.h>

#include "books/gst_rates.h"
#include "tests/books/master_fixture.h"

namespace {

// Writes rows as "date:[field],[field];". The brackets make an empty field visible: "0|5|" gives
// "[5],[]", while a row that is only a date gives nothing after the colon.
std::string dump(const std::vector<GstHistRow>& rows) {
    std::string out;
    for (const GstHistRow& r : rows) {
        out += std::to_string(r.date) + ":";
        for (std::size_t i = 0; i < r.fields.size(); ++i) {
            if (i) out += ',';
            out += '[' + r.fields[i] + ']';
        }
        out += ";";
    }
    return out;
}

// Rows are split at semicolons and fields at bars, with the date first. A date that is not a
// number counts as 0, the start of time, so "abc|7" becomes a row in force from the beginning.
TEST(GstHistory, ParsesSortsAndSkipsEmptyRows) {
    struct Case {
        const char* text;
        const char* rows;
    } cases[] = {
        {"", ""},
        {"0|12|8471;20260401|18|8471", "0:[12],[8471];20260401:[18],[8471];"},
        {"20260401|18;0|12", "0:[12];20260401:[18];"},
        {";;0|5;;", "0:[5];"},
        {"20260401", "20260401:;"},
        {"abc|7", "0:[7];"},
        {"0|5|", "0:[5],[];"},
        // Rows of one date keep their text order.
        {"20260401|a;0|x;20260401|b;20260401|c", "0:[x];20260401:[a];20260401:[b];20260401:[c];"},
    };
    for (const Case& c : cases) EXPECT_EQ(dump(parse_gst_hist(c.text)), c.rows) << c.text;
}

// The row in force is the last one dated on or before the day asked for, and a change applies on
// its own date. Field 0 is the first one after the date. The fallback is for a missing row or
// field only; a field that is present but empty is returned as it is.
TEST(GstHistory, FieldInForceOnADate) {
    struct Case {
        const char* history;
        int date;
        int field;
        const char* answer;
    } cases[] = {
        {"0|5;20260401|12", 20260331, 0, "5"},
        {"0|5;20260401|12", 20260401, 0, "12"},
        {"0|5;20260401|12", 20991231, 0, "12"},
        {"20260401|18", 20250101, 0, "18"},  // only later rows: the first one
        {"20261001|28;20260401|18", 20260501, 0, "18"},
        {"0|5", 20260401, 1, "fallback"},    // field missing
        {"0|5|", 20260401, 1, ""},           // present and empty
        {"", 20260401, 0, "fallback"},
        {";;", 20260401, 0, "fallback"},
        {"0|5", 20260401, -1, "fallback"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gst_hist_field(c.history, c.date, c.field, "fallback"), c.answer) << c.history << " @" << c.date;
}

// A GSTIN passes only with exactly 15 characters of the allowed alphabet and a last character that
// agrees with the ones before it. It is not put in capitals first, so callers have to do that
// themselves.
TEST(GstinCheck, CheckCharacterAndLength) {
    struct Case {
        const char* gstin;
        bool ok;
    } cases[] = {
        {mt::kGstinMaharashtra, true}, {mt::kGstinKarnataka, true}, {mt::kGstinRajasthan, true},
        {"27AAPFU0939F1ZW", false},    // wrong check character
        {"27aapfu0939f1zv", false},    // small letters are not in the alphabet
        {"27AAPFU0939F1Z", false},     // 14 characters
        {"27AAPFU0939F1ZVX", false},   // 16 characters
        {"27AAPFU0939F1-V", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(gstin_check_ok(c.gstin), c.ok) << c.gstin;
}

// Fixture for tax worked out on vouchers that are built in memory and not saved. It keeps the ids
// of the ledgers a new company comes with, and adds a debtor in the company's own state.
class GstBooks : public mt::NewCompany {
public:
    std::int64_t cgst = 0, sgst = 0, igst = 0, sales = 0, purchase = 0, party = 0;

    // The lookups are dereferenced without a check, so a new company must come with all five
    // ledgers under these names.
    void SetUp() override {
        NewCompany::SetUp();
        cgst = b.ledger_by_name("CGST")->id;
        sgst = b.ledger_by_name("SGST")->id;
        igst = b.ledger_by_name("IGST")->id;
        sales = b.ledger_by_name("Sales")->id;
        purchase = b.ledger_by_name("Purchase")->id;
        // Rajasthan has to match the state of the fixture's company: the tests count on this party
        // being charged CGST and SGST.
        party = party_in("Local Party", "Rajasthan");
    }

    // Without a GSTIN the state alone can make the party inter-state; tests that need the GSTIN to
    // decide pass one.
    std::int64_t party_in(const std::string& name, const std::string& state, const std::string& gstin = "") {
        Ledger l;
        l.name = name;
        l.grp = group("Sundry Debtors");
        l.state = state;
        l.gstin = gstin;
        return b.save_ledger(l);
    }

    // A sales (or other) invoice: the party, then one entry per (ledger,
    // amount) with the item lines given for it.
    struct Line {
        // Amounts are in paise and signed: credits such as sales are negative, debits such as
        // purchases positive.
        std::int64_t ledger;
        std::int64_t amount;
        std::vector<InvLine> inv;
    };
    // The party's entry is the negated total of the others, so the voucher balances before tax:
    // sales of -100000 put +100000 on the party. No duty entries are added, as the tests ask for
    // the tax separately.
    Voucher invoice(const std::string& type, std::int64_t party_id, std::vector<Line> lines, int date = 20260501) {
        Voucher v;
        v.vtype = b.vtype_by_name(type)->id;
        v.date = date;
        v.party = party_id;
        std::int64_t total = 0;
        for (Line& l : lines) {
            Entry e;
            e.ledger = l.ledger;
            e.amount = l.amount;
            e.inv = std::move(l.inv);
            total += l.amount;
            v.entries.push_back(std::move(e));
        }
        Entry p;
        p.ledger = party_id;
        p.amount = -total;
        // Put in front only now, because the total is not known until the loop ends; the party's
        // entry comes first, as on an invoice.
        v.entries.insert(v.entries.begin(), p);
        return v;
    }

    // The amount is given without a sign; the entry that holds the line says which side it is on.
    static InvLine goods(std::int64_t item_id, double qty, std::int64_t amount) {
        InvLine l;
        l.item = item_id;
        l.qty = qty;
        l.amount = amount;
        return l;
    }
};

// Rates are rounded to three decimals, so 12.3456 becomes 12.346. A history, when there is one,
// goes before the current value, field by field.
TEST_F(GstBooks, ItemAndLedgerRatesFromHistoryOrCurrentValues) {
    struct Case {
        double rate;
        double expected;
    } cases[] = {{18, 18}, {0.25, 0.25}, {12.3456, 12.346}, {0, 0}};
    for (const Case& c : cases) {
        StockItem it;
        it.gst_rate = c.rate;
        EXPECT_DOUBLE_EQ(b.item_gst_rate(it, 20260401), c.expected) << c.rate;
    }

    StockItem it;
    it.gst_rate = 28;
    it.hsn = "9999";
    // Item rows hold the rate and then the HSN. The current 28 and "9999" are there to show when
    // the fallback is used and when it is not.
    it.gst_hist = "0|5;20260401|12|";
    EXPECT_DOUBLE_EQ(b.item_gst_rate(it, 20260331), 5);
    EXPECT_DOUBLE_EQ(b.item_gst_rate(it, 20260401), 12);
    EXPECT_EQ(b.item_hsn(it, 20260331), "9999");  // row 0|5 has no HSN field
    EXPECT_EQ(b.item_hsn(it, 20260401), "");      // row ...|12| has an empty one
    // Switching GST off for the item overrides the history as well, not just the current rate.
    it.gst_app = false;
    EXPECT_DOUBLE_EQ(b.item_gst_rate(it, 20260401), 0);

    Ledger l;
    l.gst_rate = 5;
    l.reg_type = "Regular";
    l.gstin = mt::kGstinRajasthan;
    EXPECT_DOUBLE_EQ(b.ledger_gst_rate(l, 20260401), 5);
    EXPECT_EQ(b.party_reg_type(l, 20260401), "Regular");
    // Ledger rows hold rate, HSN, registration type and GSTIN in that order. The second row has
    // only a rate field, so the other three come from the ledger's current values from that date
    // on.
    l.gst_hist = "0|18|998314|Composition|" + std::string(mt::kGstinKarnataka) + ";20260401|abc";
    EXPECT_DOUBLE_EQ(b.ledger_gst_rate(l, 20260331), 18);
    EXPECT_EQ(b.ledger_hsn(l, 20260331), "998314");
    EXPECT_EQ(b.party_reg_type(l, 20260331), "Composition");
    EXPECT_EQ(b.party_gstin(l, 20260331), mt::kGstinKarnataka);
    // "abc" is present, so the current rate of 5 is not used in its place; text that cannot be
    // read as a number gives 0.
    EXPECT_DOUBLE_EQ(b.ledger_gst_rate(l, 20260401), 0);  // not a number
    EXPECT_EQ(b.party_gstin(l, 20260401), mt::kGstinRajasthan);
}

// The dated history decides when it has a row, then the current type, and an empty type is read as
// Regular.
TEST_F(GstBooks, CompanyRegistrationTypeAndItsPeriods) {
    b.company.gst_reg_type = "";
    b.company.gst_reg_hist = "";
    EXPECT_EQ(b.company_reg_type(20260401), "Regular");
    b.company.gst_reg_type = "Composition";
    EXPECT_EQ(b.company_reg_type(20260401), "Composition");

    b.company.gst_reg_hist = "0|Regular;20261001|Composition";
    EXPECT_EQ(b.company_reg_type(20260930), "Regular");
    EXPECT_EQ(b.company_reg_type(20261001), "Composition");
    using Periods = std::vector<std::pair<int, int>>;
    // Ranges include both ends, are cut to the dates asked for and stop the day before the next
    // type starts: Composition from 1 October ends Regular on 30 September.
    EXPECT_EQ(b.reg_type_periods(20260401, 20270331, "Regular"), (Periods{{20260401, 20260930}}));
    EXPECT_EQ(b.reg_type_periods(20260401, 20270331, "Composition"), (Periods{{20261001, 20270331}}));
    EXPECT_EQ(b.reg_type_periods(20260401, 20270331, "Unregistered"), Periods{});

    // Two rows of the same type in a row give one range; a leap day counts.
    b.company.gst_reg_hist = "0|Regular;20280101|Regular;20280301|Composition;20280601|Regular";
    // The second Regular row must not cut the range at the end of 2027. The day before 1 March
    // 2028 is 29 February.
    EXPECT_EQ(b.reg_type_periods(20270401, 20280331, "Regular"), (Periods{{20270401, 20280229}}));
    EXPECT_EQ(b.reg_type_periods(20270401, 20290331, "Regular"),
              (Periods{{20270401, 20280229}, {20280601, 20290331}}));
    // An empty registration type counts as Regular.
    b.company.gst_reg_hist = "0|";
    EXPECT_EQ(b.company_reg_type(20260401), "Regular");
}

// The party's state name is compared first; only when it is empty does the state code at the front
// of the GSTIN decide. Where neither is known, or the ledger does not exist, the supply counts as
// local.
TEST_F(GstBooks, InterStateByStateOrGstin) {
    b.company.gstin = mt::kGstinMaharashtra;
    b.company.state = "Maharashtra";
    const std::int64_t no_state_08 = party_in("Jaipur Buyer", "", mt::kGstinRajasthan);
    const std::int64_t case_only = party_in("Pune Buyer", "MAHARASHTRA", mt::kGstinRajasthan);
    const std::int64_t no_gstin = party_in("Walk-in", "");
    EXPECT_TRUE(b.is_interstate(no_state_08));
    EXPECT_FALSE(b.is_interstate(case_only));  // the state decides, case ignored
    EXPECT_FALSE(b.is_interstate(no_gstin));
    EXPECT_FALSE(b.is_interstate(987654));
    // One character is too short to hold a state code, so there is nothing to compare and the
    // party counts as local.
    b.company.gstin = "2";
    EXPECT_FALSE(b.is_interstate(no_state_08));
}

// 18 % of 1,000.00 is 180.00. Within the state it is halved into 90.00 CGST and 90.00 SGST;
// between states IGST takes it whole. Each duty ledger is asked by itself and gives 0 when its
// head does not apply.
TEST_F(GstBooks, IntraAndInterStateSalesOfOneThousandAtEighteen) {
    const std::int64_t it = item("Chair", 18);
    const std::int64_t outside = party_in("Delhi Buyer", "Delhi");
    Voucher local = invoice("Sales", party, {{sales, -100000, {goods(it, 1, 100000)}}});
    EXPECT_EQ(b.tax_amount(local, cgst), 9000);
    EXPECT_EQ(b.tax_amount(local, sgst), 9000);
    EXPECT_EQ(b.tax_amount(local, igst), 0);

    Voucher inter = invoice("Sales", outside, {{sales, -100000, {goods(it, 1, 100000)}}});
    EXPECT_EQ(b.tax_amount(inter, igst), 18000);
    EXPECT_EQ(b.tax_amount(inter, cgst), 0);
    EXPECT_EQ(b.tax_amount(inter, sgst), 0);

    // A consignee state on the voucher decides over the party's state.
    inter.ship_state = "  rajasthan ";
    // The consignee state is compared without outer spaces and ignoring case, so this sale to a
    // Delhi party becomes local.
    EXPECT_EQ(b.tax_amount(inter, cgst), 9000);
    EXPECT_EQ(b.tax_amount(inter, igst), 0);
    local.ship_state = "Gujarat";
    EXPECT_EQ(b.tax_amount(local, igst), 18000);

    // A purchase carries its goods on the debit side.
    Voucher bill = invoice("Purchase", party, {{purchase, 100000, {goods(it, 1, 100000)}}});
    EXPECT_EQ(b.tax_amount(bill, cgst), 9000);
}

// Rounding comes last, after the lines are added up and the total is halved.
TEST_F(GstBooks, HalfOfAnOddTaxRoundsOnceOverTheVoucher) {
    const std::int64_t it = item("Rice", 5);
    // 333.33 at 5 %: 16.6665 in all, each half 8.33325 rupees.
    Voucher v = invoice("Sales", party, {{sales, -33333, {goods(it, 1, 33333)}}});
    // Each half rounds 833.325 paise down to 833, so the two make 1666 although the whole tax of
    // 1666.65 would round to 1667. Rounding the total first and then splitting it would give other
    // figures.
    EXPECT_EQ(b.tax_amount(v, cgst), 833);
    EXPECT_EQ(b.tax_amount(v, sgst), 833);

    // Two lines of 0.25 at 5 %: each half of the whole is 1.25 paise, while
    // rounding line by line would give 0.625 -> 1 twice.
    Voucher small = invoice("Sales", party, {{sales, -50, {goods(it, 1, 25), goods(it, 1, 25)}}});
    EXPECT_EQ(b.tax_amount(small, cgst), 1);
}

// A GST-applicable ledger without a rate borrows the average rate of the goods, weighted by value:
// (7200 + 11200) / 100000 = 18.4 %. Its 1840 paise of tax joins the 18400 of the goods, and half
// of 20240 is 10120.
TEST_F(GstBooks, FreightWithoutARateTakesTheWeightedRateOfTheGoods) {
    const std::int64_t twelve = item("Fan", 12);
    const std::int64_t twenty_eight = item("Cooler", 28);
    Ledger freight;
    freight.name = "Freight Outward";
    freight.grp = group("Indirect Incomes");
    freight.gst_applicable = true;
    const std::int64_t freight_id = b.save_ledger(freight);
    Voucher v = invoice("Sales", party,
                        {{sales, -100000, {goods(twelve, 1, 60000), goods(twenty_eight, 1, 40000)}},
                         {freight_id, -10000, {}}});
    // Goods 72 + 112; freight 100 at 18.4 % = 18.40; halves of 202.40.
    EXPECT_EQ(b.tax_amount(v, cgst), 10120);

    // With a rate of its own the freight is taxed at that rate.
    freight = *b.ledger_by_id(freight_id);
    // The voucher holds only the ledger's id, so saving the ledger is enough to change the tax of
    // the same v. At 5 % the freight adds 500, of which CGST takes 250.
    freight.gst_rate = 5;
    b.save_ledger(freight);
    EXPECT_EQ(b.tax_amount(v, cgst), 9200 + 250);

    // Not GST-applicable: not taxed at all.
    freight = *b.ledger_by_id(freight_id);
    freight.gst_applicable = false;
    b.save_ledger(freight);
    EXPECT_EQ(b.tax_amount(v, cgst), 9200);
}

// The sign of the entry decides whether a line adds to the taxable value or reduces it: 100000 -
// 20000 = 80000, and half of 18 % of that is 7200.
TEST_F(GstBooks, LinesOnTheOtherSideReduceTheTax) {
    const std::int64_t it = item("Chair", 18);
    Voucher v = invoice("Sales", party, {{sales, -100000, {goods(it, 1, 100000)}}, {sales, 20000, {goods(it, 1, 20000)}}});
    EXPECT_EQ(b.tax_amount(v, cgst), 7200);
    // More returned than sold: no negative tax.
    Voucher back = invoice("Sales", party, {{sales, -10000, {goods(it, 1, 10000)}}, {sales, 20000, {goods(it, 1, 20000)}}});
    // The net value here is -10000; the tax stops at 0 instead of following it below.
    EXPECT_EQ(b.tax_amount(back, cgst), 0);
}

// With GST switched off the item's own 18 % is ignored, but its line is still taxed at the rate of
// the ledger it is booked under: 12 % of 100000, halved, is 6000.
TEST_F(GstBooks, ItemOutsideGstTakesItsLedgersRate) {
    StockItem exempt;
    exempt.name = "Books";
    exempt.gst_rate = 18;
    exempt.gst_app = false;
    const std::int64_t it = b.save_item(exempt);
    Ledger l = *b.ledger_by_id(sales);
    l.gst_rate = 12;
    b.save_ledger(l);
    Voucher v = invoice("Sales", party, {{sales, -100000, {goods(it, 1, 100000)}}});
    EXPECT_EQ(b.tax_amount(v, cgst), 6000);
}

// Three reasons for a duty ledger to get nothing: reverse charge, a ledger that is no duty ledger,
// and outward supplies of a company under Composition.
TEST_F(GstBooks, ReverseChargeCompositionAndNonDutyLedgers) {
    const std::int64_t it = item("Chair", 18);
    Voucher v = invoice("Sales", party, {{sales, -100000, {goods(it, 1, 100000)}}});
    v.rcm = true;
    EXPECT_EQ(b.tax_amount(v, cgst), 0);
    // gst_split still reports the tax of a reverse-charge voucher that tax_amount gives as 0, so
    // the two cannot be used in place of each other.
    const GstSplit split = b.gst_split(v);
    EXPECT_EQ(split.cgst, 9000);
    EXPECT_EQ(split.sgst, 9000);
    EXPECT_EQ(split.igst, 0);
    v.rcm = false;

    EXPECT_EQ(b.tax_amount(v, sales), 0);   // no duty head
    EXPECT_EQ(b.tax_amount(v, 424242), 0);  // no such ledger

    // The type is looked up on the voucher's own date. Composition stops the tax on sales and
    // credit notes, but a purchase still carries what the supplier charged.
    b.company.gst_reg_hist = "0|Regular;20260401|Composition";
    EXPECT_EQ(b.tax_amount(v, cgst), 0);
    Voucher note = invoice("Credit Note", party, {{sales, 100000, {goods(it, 1, 100000)}}});
    EXPECT_EQ(b.tax_amount(note, cgst), 0);
    Voucher bill = invoice("Purchase", party, {{purchase, 100000, {goods(it, 1, 100000)}}});
    EXPECT_EQ(b.tax_amount(bill, cgst), 9000);
    // Before the change the company was Regular.
    Voucher march = invoice("Sales", party, {{sales, -100000, {goods(it, 1, 100000)}}}, 20260331);
    EXPECT_EQ(b.tax_amount(march, cgst), 9000);
}

// Cess has a part on value, in percent, and a part on quantity, in rupees a unit, which has to be
// turned into paise: 2.5 x 400 = 1,000.00 = 100000.
TEST_F(GstBooks, CessOnValueAndOnQuantity) {
    StockItem coal;
    coal.name = "Coal";
    coal.gst_rate = 5;
    coal.cess_qty = 400;  // rupees a unit
    const std::int64_t coal_id = b.save_item(coal);
    StockItem car;
    car.name = "Car";
    car.gst_rate = 28;
    car.cess_rate = 15;
    const std::int64_t car_id = b.save_item(car);

    // This ledger has no cess_type yet, so both parts are taken from the items alone.
    Ledger cess;
    cess.name = "GST Cess";
    cess.grp = group("Duties & Taxes");
    cess.tax_type = "GST";
    cess.duty_head = "Cess";
    const std::int64_t cess_id = b.save_ledger(cess);

    Voucher v = invoice("Sales", party,
                        {{sales, -1100000, {goods(car_id, 1, 1000000), goods(coal_id, 2.5, 100000)}}});
    // 15 % of 10,000.00 and 2.5 x 400.00; no halving for cess.
    EXPECT_EQ(b.tax_amount(v, cess_id), 150000 + 100000);
    EXPECT_EQ(b.tax_amount(v, cgst), (280000 + 5000) / 2);

    // A typed cess: "On Value" takes the ledger's rate where the item has none;
    // the per-unit part only from the item.
    cess = *b.ledger_by_id(cess_id);
    cess.cess_type = "On Value";
    cess.duty_rate = 1;
    cess.cess_unit = 10;
    b.save_ledger(cess);
    Voucher coal_only = invoice("Sales", party, {{sales, -100000, {goods(coal_id, 2.5, 100000)}}});
    // Coal keeps its own 400 a unit and takes the ledger's 1 % on 100000, which is 1000. The
    // ledger's 10 a unit is left out; it would have added 2500.
    EXPECT_EQ(b.tax_amount(coal_only, cess_id), 100000 + 1000);
    cess = *b.ledger_by_id(cess_id);
    cess.cess_type = "On Quantity";
    b.save_ledger(cess);
    StockItem plain;
    plain.name = "Plain";
    const std::int64_t plain_id = b.save_item(plain);
    Voucher plain_v = invoice("Sales", party, {{sales, -100000, {goods(plain_id, 3, 100000)}}});
    // The item has no cess of its own, so the ledger's rate per unit applies. Its 1 % on value,
    // which would add 1000, does not count under "On Quantity".
    EXPECT_EQ(b.tax_amount(plain_v, cess_id), 3000);  // 3 x 10.00, no value part
}

// gst_split finds the duty ledgers by itself: the voucher has no duty entries, yet the whole 18 %
// comes back under IGST and the two other heads stay 0.
TEST_F(GstBooks, SplitTakesTheFirstLedgerOfAHeadThatGivesTax) {
    const std::int64_t it = item("Chair", 18);
    const std::int64_t outside = party_in("Delhi Buyer", "Delhi");
    Voucher inter = invoice("Sales", outside, {{sales, -100000, {goods(it, 1, 100000)}}});
    const GstSplit s = b.gst_split(inter);
    EXPECT_EQ(s.igst, 18000);
    EXPECT_EQ(s.cgst, 0);
    EXPECT_EQ(s.sgst, 0);
    // A voucher without goods or GST-applicable lines has no tax.
    Voucher none = invoice("Sales", party, {{sales, -100000, {}}});
    const GstSplit z = b.gst_split(none);
    EXPECT_EQ(z.igst + z.cgst + z.sgst, 0);
}

}  // namespace
