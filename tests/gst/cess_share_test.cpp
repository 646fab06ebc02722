// The cess of a voucher on the goods that carry it: the one sharing rule on a
// table of lines (on value, per unit, none, a 0 % line), and a month of two
// sales (an aerated drink with 12 % cess beside steel rods and rice, and
// beside milk at 0 %) read through GSTR-1's tables, both HSN summaries, the
// JSON, GSTR-3B and the correction checks.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "books/gst_rates.h"
#include "gst/checks.h"
#include "gst/gstr1.h"
#include "gst/gstr1_json.h"
#include "gst/gstr3b.h"
#include "tests/gst/gst_company.h"

namespace {

TEST(CessShare, SharingRuleTable) {
    const CessRates none{}, on_value{12, 0}, per_unit{0, 4.5}, both{5, 1};
    struct Case {
        const char* name;
        std::int64_t cess;
        std::vector<CessClaim> lines;
        std::vector<std::int64_t> expected;
        bool by_value;
    };
    const std::vector<Case> cases = {
        // 12 % of 2,278.00 is 273.36: all of it stays with the drink.
        {"on value beside goods without cess", 27336,
         {cess_claim(on_value, 2278.00L, 10, 40), cess_claim(none, 14111.00L, 2, 18),
          cess_claim(none, 8436.00L, 5, 5)},
         {27336, 0, 0},
         false},
        // 4.50 a unit on 12 units of the second line, nothing on the first.
        {"per unit", 5400, {cess_claim(none, 1000.00L, 3, 18), cess_claim(per_unit, 500.00L, 12, 28)}, {0, 5400}, false},
        // Two carriers share by their own cess: 5 % of 100 + 1 x 2 = 7 against 12 % of 100 = 12.
        {"two carriers in proportion", 1900, {cess_claim(both, 100.00L, 2, 28), cess_claim(on_value, 100.00L, 1, 28)},
         {700, 1200}, false},
        // No line carries a rate: spread by value over the taxed lines, the 0 % milk left out.
        {"none: by value over taxed lines", 1000,
         {cess_claim(none, 300.00L, 1, 18), cess_claim(none, 100.00L, 1, 5), cess_claim(none, 600.00L, 1, 0)},
         {750, 250, 0},
         true},
        {"none and nothing taxed: by value over all", 1000,
         {cess_claim(none, 300.00L, 1, 0), cess_claim(none, 100.00L, 1, 0)}, {750, 250}, true},
        {"no cess", 0, {cess_claim(on_value, 100.00L, 1, 28), cess_claim(none, 100.00L, 1, 18)}, {0, 0}, false},
        // Thirds: the paisa left over goes to a line, the shares add up.
        {"paise add up", 100,
         {cess_claim(on_value, 1.00L, 1, 28), cess_claim(on_value, 1.00L, 1, 28), cess_claim(on_value, 1.00L, 1, 28)},
         {34, 33, 33}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(share_cess(c.cess, c.lines), c.expected);
        EXPECT_EQ(cess_without_carrier(c.cess, c.lines), c.by_value);
    }
}

TEST(CessShare, RatesOfItemElseLedger) {
    StockItem drink;
    drink.cess_rate = 12;
    StockItem rods;
    Ledger by_value;
    by_value.duty_rate = 1;
    Ledger by_qty;
    by_qty.cess_type = "Based on Quantity";
    by_qty.duty_rate = 3;
    by_qty.cess_unit = 2.5;
    struct Case {
        const char* name;
        const StockItem* item;
        const Ledger* ledger;
        double on_value, per_unit;
    };
    const std::vector<Case> cases = {
        {"item's own rate", &drink, &by_value, 12, 0},   {"ledger's rate on value", &rods, &by_value, 1, 0},
        {"ledger by quantity", &rods, &by_qty, 0, 2.5}, {"no cess ledger", &rods, nullptr, 0, 0},
        {"ledger line", nullptr, &by_value, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CessRates r = cess_rates(c.item, c.ledger);
        EXPECT_DOUBLE_EQ(r.on_value, c.on_value);
        EXPECT_DOUBLE_EQ(r.per_unit, c.per_unit);
    }
}

// A May of two sales with cess on the drink only.
class CessMonth : public gt::GstCompany {
public:
    std::int64_t drink = 0, rods = 0, rice = 0, milk = 0, plain = 0;
    std::int64_t with_rods = 0, with_milk = 0;

    void SetUp() override {
        gt::GstCompany::SetUp();
        drink = cess_item("Cola Crate", 40, "22021010", 12);
        rods = gst_item("Steel Rods", 18, "72142090");
        rice = gst_item("Rice Bag", 5, "10063020");
        milk = gst_item("Milk", 0, "04011000");
        // Drink 2,278.00 (GST 911.20, cess 273.36), rods 14,111.00 (2,539.98), rice 8,436.00 (421.80).
        const std::int64_t gst1 = 91120 + 253998 + 42180;
        with_rods = save("Sales", 20260506, local,
                         {e(local, 2482500 + gst1 + 27336), e(cess, -27336), e(cgst, -gst1 / 2), e(sgst, -gst1 / 2),
                          e(sales, -2482500,
                            {line(drink, 10, 227800), line(rods, 2, 1411100), line(rice, 5, 843600)})});
        // Drink 136.67 (GST 54.67, cess 16.40), milk 104.63 at 0 %.
        with_milk = save("Sales", 20260512, unreg,
                         {e(unreg, 24130 + 5468 + 1640), e(cess, -1640), e(cgst, -2734), e(sgst, -2734),
                          e(sales, -24130, {line(drink, 1, 13667), line(milk, 4, 10463)})});
    }

    std::int64_t cess_item(const std::string& name, double rate, const std::string& hsn, double cess_rate) {
        StockItem it;
        it.name = name;
        it.gst_rate = rate;
        it.hsn = hsn;
        it.cess_rate = cess_rate;
        return b.save_item(it);
    }

    static const gst::HsnRow* hsn_row(const std::vector<gst::HsnRow>& rows, const std::string& code) {
        for (const gst::HsnRow& r : rows)
            if (r.hsn == code) return &r;
        return nullptr;
    }
};

TEST_F(CessMonth, CessStaysWithTheDrinkInEveryTable) {
    const gst::Gstr1Data d = gst::gstr1_invoices(b, 20260501, 20260531);

    // HSN summary, registered: the rods bear no cess, their value is 16,650.98.
    const gst::HsnRow* rods_row = hsn_row(d.hsnb2b, "72142090");
    const gst::HsnRow* drink_row = hsn_row(d.hsnb2b, "22021010");
    ASSERT_TRUE(rods_row && drink_row);
    EXPECT_NEAR(rods_row->cess, 0, 0.001);
    EXPECT_NEAR(rods_row->value, 16650.98, 0.001);
    EXPECT_NEAR(drink_row->cess, 273.36, 0.001);
    EXPECT_NEAR(hsn_row(d.hsnb2b, "10063020")->cess, 0, 0.001);
    // Unregistered: the milk keeps none of the 16.40.
    const gst::HsnRow* milk_row = hsn_row(d.hsnb2c, "04011000");
    ASSERT_TRUE(milk_row);
    EXPECT_NEAR(milk_row->cess, 0, 0.001);
    EXPECT_NEAR(milk_row->value, 104.63, 0.001);
    EXPECT_NEAR(hsn_row(d.hsnb2c, "22021010")->cess, 16.40, 0.001);

    // B2B: only the 40 % line of the invoice carries cess.
    ASSERT_EQ(d.b2b.size(), 1u);
    for (const gst::GstRateLine& l : d.b2b[0].lines) {
        SCOPED_TRACE(l.rate);
        EXPECT_NEAR(l.cess, l.rate == 40 ? 273.36 : 0, 0.001);
    }
    // B2C (Others): the drink's 40 % row brings the whole 16.40.
    double b2cs = 0;
    for (const gst::B2csRow& r : d.b2cs) b2cs += r.cess;
    EXPECT_NEAR(b2cs, 16.40, 0.001);
}

// One total of cess for the month whichever table, summary, file or return is read.
TEST_F(CessMonth, Gstr1AndGstr3bCessAgree) {
    const gst::Gstr1Data d = gst::gstr1_invoices(b, 20260501, 20260531);
    const gst::Gstr3bFigures f = gst::gstr3b_figures(b, 20260501, 20260531);
    EXPECT_EQ(f.out_taxable.cess, 28976);

    double tables = 0;
    for (const auto* docs : {&d.b2b, &d.b2cl})
        for (const gst::GstDoc& doc : *docs)
            for (const gst::GstRateLine& l : doc.lines) tables += l.cess;
    for (const gst::B2csRow& r : d.b2cs) tables += r.cess;
    double hsn = 0;
    for (const auto* rows : {&d.hsnb2b, &d.hsnb2c})
        for (const gst::HsnRow& r : *rows) hsn += r.cess;
    EXPECT_EQ(std::llround(tables * 100), f.out_taxable.cess);
    EXPECT_EQ(std::llround(hsn * 100), f.out_taxable.cess);

    // The JSON's cess: the document tables once and the HSN summaries once.
    const std::string json = gst::write_gstr1_json(b, d);
    const std::regex csamt("\"csamt\":\\s*(-?[0-9.]+)");
    std::int64_t in_file = 0;
    for (auto it = std::sregex_iterator(json.begin(), json.end(), csamt); it != std::sregex_iterator(); ++it)
        in_file += std::llround(std::stod((*it)[1].str()) * 100);
    EXPECT_EQ(in_file, 2 * f.out_taxable.cess);
}

// A voucher whose cess no line carries is spread by value, and listed.
TEST_F(CessMonth, CessWithoutCarrierIsListed) {
    const std::int64_t spread = save("Sales", 20260520, local,
                                     {e(local, 100000 + 18000 + 1000), e(cess, -1000), e(cgst, -9000),
                                      e(sgst, -9000), e(sales, -100000, {line(rods, 1, 100000)})});
    std::vector<std::int64_t> listed;
    for (const gst::GstProblem& p : gst::gst_check_voucher(b, 20260501, 20260531))
        if (p.code == "cess_by_value") listed.push_back(p.voucher);
    EXPECT_EQ(listed, std::vector<std::int64_t>{spread});
    const gst::GstVoucher g = figures_of(spread);
    EXPECT_TRUE(g.cess_by_value);
    ASSERT_EQ(g.lines.size(), 1u);
    EXPECT_EQ(g.lines[0].cess, 1000);
    EXPECT_FALSE(figures_of(with_rods).cess_by_value);
}

}  // namespace
