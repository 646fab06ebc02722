// The inventory reports on small stock companies, each figure worked out by
// hand: the stock summary's tree, layouts, zero test, filter and totals; its
// agreement with the books' four valuation methods; the godown summary; an
// item's movements over several periods; item-wise gross profit with returns
// and without stock; percentages of figures too large for 64-bit products.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <map>
#include <random>

#include "foundation/dates.h"
#include "foundation/db.h"
#include "foundation/util.h"
#include "reports/report.h"
#include "reports/stock_reports.h"
#include "tests/reports/stock/stock_company.h"
#include "tests/support/test_support.h"

using namespace reports;

namespace {

// A section as text: one line per row, "*" before a bold row, two blanks per
// level, the cells joined by '|', then " @" and the link when there is one.
std::string rows_text(const std::vector<RRow>& rows) {
    std::string out;
    for (const RRow& r : rows) {
        out += r.bold ? "*" : "";
        for (std::size_t i = 0; i < r.cells.size(); ++i) out += (i ? "|" : "") + r.cells[i];
        if (!r.link.empty()) out += " @" + r.link;
        out += "\n";
    }
    return out;
}
std::string cells(const RRow& r) { return rows_text({r}); }

class StockReports : public ::testing::Test {
public:
    testsupport::TempDir dir;
    Books books;
    std::unique_ptr<st::Company> co;

    void SetUp() override {
        std::filesystem::create_directories(dir.path() / "10001");
        co = std::make_unique<st::Company>(books, (dir.path() / "10001" / "books.db").string());
    }

    RTable run(const std::string& key, int from = 20260401, int to = 20270331, std::int64_t id = 0,
               bool detailed = false, bool c_trans = false, const std::string& filter = {}) {
        RQuery q;
        q.key = key;
        q.from = from;
        q.to = to;
        q.id = id;
        q.detailed = detailed;
        q.c_trans = c_trans;
        q.filter = filter;
        forget_figures();
        return run_report(books, q);
    }
    std::string link(const std::string& kind, std::int64_t id) { return " @" + link_key(kind, id); }
};

// Hardware > Fasteners holds Bolt (FIFO, 18 % GST and 12 % cess) and Nut
// (average); Paints holds Paint in Kg and Brush in Nos; Idle Group holds an
// item that never moved; Loose has no group.
class Summary : public StockReports {
public:
    std::int64_t hardware = 0, fasteners = 0, paints = 0, idle_group = 0, bolt = 0, nut = 0, paint = 0, brush = 0,
                 idle = 0, loose = 0;

    void SetUp() override {
        StockReports::SetUp();
        const std::int64_t nos = co->unit("Nos"), kg = co->unit("Kg");
        hardware = co->group("Hardware");
        fasteners = co->group("Fasteners", hardware);
        paints = co->group("Paints");
        idle_group = co->group("Idle Group");
        bolt = co->item("Bolt", fasteners, nos, "FIFO");
        co->exec("UPDATE items SET gst_rate=18, cess_rate=12, hsn='7318' WHERE id=" + std::to_string(bolt));
        nut = co->item("Nut", fasteners, nos);
        paint = co->item("Paint", paints, kg);
        brush = co->item("Brush", paints, nos);
        idle = co->item("Idle", idle_group, nos);
        loose = co->item("Loose", 0, nos);
        // Bolt: 10 @ 100 at the start, 20 @ 110 bought, 15 sold: 15 @ 110 left.
        co->opening(bolt, 10, 100000);
        co->buy(20260501, bolt, 20, 220000);
        co->sell(20260601, bolt, 15, 225000);
        // Nut: 100 @ 5 bought, 40 sold: 60 @ 5 left.
        co->buy(20260510, nut, 100, 50000);
        co->sell(20260610, nut, 40, 40000);
        co->buy(20260515, paint, 20, 400000);
        co->buy(20260516, brush, 5, 25000);
        co->buy(20260517, loose, 3, 3000);
    }
};

TEST_F(Summary, TreeLayoutsAndTotals) {
    const std::string H = link("stock", hardware), F = link("stock", fasteners), P = link("stock", paints);
    const std::string B = link("item", bolt), N = link("item", nut), Pt = link("item", paint), Br = link("item", brush),
                      L = link("item", loose);
    struct Case {
        const char* name;
        bool detailed, c_trans;
        std::string rows, total;
    } cases[] = {
        // Hardware: 15 + 60 Nos worth 1,650.00 + 300.00 at 26.00; Bolt with 30 % tax 2,145.00.
        // Paints mixes Kg and Nos: no quantity and no rate.
        {"condensed", false, false,
         "*Hardware|||75 Nos|26.00|1,950.00|2,445.00" + H + "\n"
         "*Paints|||||4,250.00|4,250.00" + P + "\n"
         "Loose||%|3 Nos|10.00|30.00|30.00" + L + "\n",
         "*Grand Total|||||6,230.00|6,725.00\n"},
        {"detailed", true, false,
         "*Hardware|||75 Nos|26.00|1,950.00|2,445.00" + H + "\n"
         "*  Fasteners|||75 Nos|26.00|1,950.00|2,445.00" + F + "\n"
         "    Bolt|7318|18%|15 Nos|110.00|1,650.00|2,145.00" + B + "\n"
         "    Nut||%|60 Nos|5.00|300.00|300.00" + N + "\n"
         "*Paints|||||4,250.00|4,250.00" + P + "\n"
         "  Brush||%|5 Nos|50.00|250.00|250.00" + Br + "\n"
         "  Paint||%|20 Kg|200.00|4,000.00|4,000.00" + Pt + "\n"
         "Loose||%|3 Nos|10.00|30.00|30.00" + L + "\n",
         "*Grand Total|||||6,230.00|6,725.00\n"},
        // Opening, inwards, outwards: the outward values are the sale amounts.
        {"movements", true, true,
         "*Hardware|10 Nos|1,000.00|120 Nos|2,700.00|55 Nos|2,650.00|75 Nos||1,950.00|2,445.00" + H + "\n"
         "*  Fasteners|10 Nos|1,000.00|120 Nos|2,700.00|55 Nos|2,650.00|75 Nos||1,950.00|2,445.00" + F + "\n"
         "    Bolt|10 Nos|1,000.00|20 Nos|2,200.00|15 Nos|2,250.00|15 Nos|110.00|1,650.00|2,145.00" + B + "\n"
         "    Nut|||100 Nos|500.00|40 Nos|400.00|60 Nos|5.00|300.00|300.00" + N + "\n"
         "*Paints||||4,250.00|||||4,250.00|4,250.00" + P + "\n"
         "  Brush|||5 Nos|250.00|||5 Nos|50.00|250.00|250.00" + Br + "\n"
         "  Paint|||20 Kg|4,000.00|||20 Kg|200.00|4,000.00|4,000.00" + Pt + "\n"
         "Loose|||3 Nos|30.00|||3 Nos|10.00|30.00|30.00" + L + "\n",
         "*Grand Total||1,000.00||6,980.00||2,650.00|||6,230.00|6,725.00\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RTable t = run("stock", 20260401, 20270331, 0, c.detailed, c.c_trans);
        EXPECT_EQ(t.title, "Stock Summary");
        EXPECT_EQ(t.subtitle, "Test Traders  1-Apr-26 to 31-Mar-27");
        ASSERT_EQ(t.sections.size(), 1u);
        const RSection& s = t.sections[0];
        EXPECT_EQ(s.headers.size(), c.c_trans ? 11u : 7u);
        EXPECT_EQ(s.align, c.c_trans ? "lrrrrrrrrrr" : "lccrrrr");
        EXPECT_EQ(rows_text(s.rows), c.rows);
        EXPECT_EQ(cells(s.total), c.total);
        for (const RRow& r : s.rows) EXPECT_EQ(r.level * 2, static_cast<int>(r.cells[0].find_first_not_of(' ')));
    }
}

TEST_F(Summary, FilterGroupSummaryAndIdleItems) {
    // The filter hides item lines only; the group lines still count Nut.
    RTable t = run("stock", 20260401, 20270331, 0, true, false, "BOL");
    EXPECT_EQ(rows_text(t.sections[0].rows),
              "*Hardware|||75 Nos|26.00|1,950.00|2,445.00" + link("stock", hardware) + "\n"
              "*  Fasteners|||75 Nos|26.00|1,950.00|2,445.00" + link("stock", fasteners) + "\n"
              "    Bolt|7318|18%|15 Nos|110.00|1,650.00|2,145.00" + link("item", bolt) + "\n"
              "*Paints|||||4,250.00|4,250.00" + link("stock", paints) + "\n");
    EXPECT_EQ(cells(t.sections[0].total), "*Grand Total|||||6,230.00|6,725.00\n");

    // One group: its own title and subtitle, its lines one level up, its total.
    t = run("stock", 20260401, 20270331, hardware);
    EXPECT_EQ(t.title, "Stock Group Summary");
    EXPECT_EQ(t.subtitle, "Hardware   1-Apr-26 to 31-Mar-27");
    EXPECT_EQ(rows_text(t.sections[0].rows),
              "*Fasteners|||75 Nos|26.00|1,950.00|2,445.00" + link("stock", fasteners) + "\n");
    EXPECT_EQ(cells(t.sections[0].total), "*Grand Total|||||1,950.00|2,445.00\n");

    // A group id no group has: the company's title, no lines, empty totals.
    t = run("stock", 20260401, 20270331, 999999);
    EXPECT_EQ(t.title, "Stock Summary");
    EXPECT_TRUE(t.sections[0].rows.empty());
    EXPECT_EQ(cells(t.sections[0].total), "*Grand Total||||||\n");

    // An item that sold out to a value of 0 is listed; one with an opening
    // value but no quantity anywhere is not, and still enters the Grand Total.
    co->sell(20260701, loose, 3, 3000);
    co->exec("UPDATE items SET valuation='Std. Cost' WHERE id=" + std::to_string(idle));
    co->opening(idle, 0, 50000);
    t = run("stock", 20260401, 20270331, 0, false, true);
    const std::string rows = rows_text(t.sections[0].rows);
    EXPECT_EQ(rows.find("Idle"), std::string::npos) << rows;
    EXPECT_NE(rows.find("Loose|||3 Nos|30.00|3 Nos|30.00||||" + link("item", loose)), std::string::npos) << rows;
    EXPECT_EQ(cells(t.sections[0].total), "*Grand Total||1,500.00||6,980.00||2,680.00|||6,200.00|6,695.00\n");
}

// Buy 10 @ 100 and 10 @ 160, send 5 back (a debit note of 800.00), sell 5:
// each method gives its own closing value, and the summary shows what the
// books value (the same figure as the balance sheet's closing stock).
TEST_F(StockReports, ClosingValueFollowsTheItemsValuationMethod) {
    const std::int64_t nos = co->unit("Nos");
    const std::int64_t drum = co->item("Drum", 0, nos, "Avg. Cost", 90);
    co->buy(20260501, drum, 10, 100000);
    co->buy(20260510, drum, 10, 160000);
    co->invoice("Debit Note", 20260520, drum, 5, 80000);
    co->sell(20260601, drum, 5, 90000);
    struct Case {
        const char* method;
        const char* line;
    } cases[] = {
        {"Avg. Cost", "Drum||%|10 Nos|120.00|1,200.00|1,200.00"},            // pool 15 for 1,800.00
        {"FIFO", "Drum||%|10 Nos|130.00|1,300.00|1,300.00"},                 // 5 @ 100 + 5 @ 160
        {"Last Purchase Cost", "Drum||%|10 Nos|160.00|1,600.00|1,600.00"},  // 10 @ 160
        {"Std. Cost", "Drum||%|10 Nos|90.00|900.00|900.00"},                 // 10 @ 90
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        co->exec("UPDATE items SET valuation='" + std::string(c.method) + "' WHERE id=" + std::to_string(drum));
        const RTable t = run("stock");
        ASSERT_EQ(t.sections[0].rows.size(), 1u);
        EXPECT_EQ(rows_text(t.sections[0].rows), std::string(c.line) + link("item", drum) + "\n");
        EXPECT_EQ(t.sections[0].total.cells[5], format_paise(books.closing_stock(20270331), true));
        EXPECT_EQ(t.sections[0].total.cells[5], format_paise(books.stock_value(drum, 20260401, 20270331).closing_value));
    }
}

TEST_F(StockReports, GodownSummary) {
    const std::int64_t kg = co->unit("Kg");
    const std::int64_t alpha = co->godown("Alpha Store"), beta = co->godown("Beta Store"),
                       gamma = co->godown("Gamma Store");
    const std::int64_t rice = co->item("Rice", 0, kg), dal = co->item("Dal", 0, kg);
    co->opening(rice, 5, 25000, alpha, "B2");
    co->opening(rice, 3, 15000, alpha, "B10");
    co->sell(20260601, rice, 2, 12000, beta);        // negative stock is listed
    co->buy(20260602, dal, 4, 8000, gamma);          // bought and sold again: nothing left
    co->sell(20260603, dal, 4, 9000, gamma);
    co->buy(20260604, dal, 7, 14000);                // without a godown: never listed
    co->sell(20270401, rice, 1, 6000, alpha, "B2");  // after the date
    const std::string R = link("item", rice);
    struct Case {
        const char* name;
        std::int64_t id;
        std::string rows;
    } cases[] = {
        // Batches of one item come in byte order ("B10" before "B2").
        {"every godown", 0, "*Alpha Store\n  Rice|B10|3 Kg" + R + "\n  Rice|B2|5 Kg" + R + "\n*Beta Store\n  Rice||(-)2 Kg" + R + "\n"},
        {"one godown", beta, "*Beta Store\n  Rice||(-)2 Kg" + R + "\n"},
        {"a godown with nothing left", gamma, ""},
        {"no such godown", 424242, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RTable t = run("godown", 20260401, 20270331, c.id);
        EXPECT_EQ(t.title, "Godown Summary");
        EXPECT_EQ(t.subtitle, "Test Traders  as at 31-Mar-27");
        EXPECT_EQ(rows_text(t.sections[0].rows), c.rows);
        EXPECT_FALSE(t.sections[0].has_total);
    }
    const RTable all = run("godown");
    for (const RRow& r : all.sections[0].rows) EXPECT_EQ(r.level, r.bold ? 0 : 1);
}

// Widget in Alpha Store: 10 at the start, 5 bought, 3 sold, a count that
// finds 10 of 12, a free receipt of quantity 0 worth 50.00, and on one day a
// sale saved before a purchase.
TEST_F(StockReports, ItemVouchersOverPeriods) {
    const std::int64_t nos = co->unit("Nos");
    const std::int64_t alpha = co->godown("Alpha Store");
    const std::int64_t w = co->item("Widget", 0, nos, "FIFO");
    co->opening(w, 10, 100000, alpha);
    const std::int64_t p1 = co->buy(20260501, w, 5, 60000, alpha);
    const std::int64_t s1 = co->sell(20260601, w, 3, 45000, alpha);
    const std::int64_t ph = co->doc("Physical Stock", 20260701, 0, {st::Company::line(w, 10, 0, alpha)});
    const std::int64_t rn = co->doc("Receipt Note", 20260715, co->creditor, {st::Company::line(w, 0, 5000, alpha)});
    const std::int64_t s2 = co->sell(20260801, w, 4, 60000, alpha, "LOT-7");
    const std::int64_t p2 = co->buy(20260801, w, 6, 72000, alpha);
    auto V = [&](std::int64_t id) { return link("voucher", id); };
    const std::string body =
        "1-May-26|Mohan Suppliers|Purchase|1|5 Nos|600.00|||15 Nos" + V(p1) + "\n"
        "1-Jun-26|Ravi Stores|Sales|1|||3 Nos|450.00|12 Nos" + V(s1) + "\n"
        "1-Jul-26|Alpha Store|Physical Stock|1|||2 Nos||10 Nos" + V(ph) + "\n"
        "15-Jul-26|Mohan Suppliers|Receipt Note|1|||||10 Nos" + V(rn) + "\n"
        "1-Aug-26|Ravi Stores  [LOT-7]|Sales|2|||4 Nos|600.00|6 Nos" + V(s2) + "\n"
        "1-Aug-26|Mohan Suppliers|Purchase|2|6 Nos|720.00|||12 Nos" + V(p2) + "\n";
    struct Case {
        const char* name;
        int from, to;
        std::string head, rows, total, tail;
    } cases[] = {
        {"whole year", 20260401, 20270331, "*|Opening Balance|||||||10 Nos\n", body,
         "*|Totals|||11 Nos|1,370.00|9 Nos|1,050.00|\n", "*|Closing Balance|||||||12 Nos\n"},
        // A move on the first day belongs to the period.
        {"from a move's day", 20260601, 20260731, "*|Opening Balance|||||||15 Nos\n",
         body.substr(body.find("1-Jun-26"), body.find("1-Aug-26") - body.find("1-Jun-26")),
         "*|Totals|||0 Nos|50.00|5 Nos|450.00|\n", "*|Closing Balance|||||||10 Nos\n"},
        {"no move inside", 20261001, 20270331, "*|Opening Balance|||||||12 Nos\n", "", "*|Totals|||||||\n",
         "*|Closing Balance|||||||12 Nos\n"},
    };
    // The quantity 0 receipt adds 50.00 to the inward value and nothing to the quantity.
    cases[1].total = "*|Totals||||50.00|5 Nos|450.00|\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RTable t = run("item", c.from, c.to, w);
        EXPECT_EQ(t.title, "Stock Item Vouchers");
        EXPECT_EQ(t.subtitle, "Stock Item: Widget   " + date_text(c.from) + " to " + date_text(c.to));
        const RSection& s = t.sections[0];
        EXPECT_EQ(rows_text(s.head), c.head);
        EXPECT_EQ(rows_text(s.rows), c.rows);
        EXPECT_EQ(cells(s.total), c.total);
        EXPECT_EQ(rows_text(s.tail), c.tail);
    }
    // Opening rows carry no link; a missing item gives empty texts.
    const RTable none = run("item", 20260401, 20270331, 987654);
    EXPECT_EQ(none.subtitle, "Stock Item:    1-Apr-26 to 31-Mar-27");
    EXPECT_EQ(rows_text(none.sections[0].head), "*|Opening Balance|||||||\n");
}

// Bolt: 10 @ 100 at the start, 20 @ 110 bought, 15 sold for 2,250.00 and
// one returned for 150.00 (the return comes back into stock: 31 units worth
// 3,350.00, 108.06 each). Gift: sold with no stock. Even: sold at cost.
// Returned: 10 @ 100 bought, one sold for 100.00, three returned for 360.00.
TEST_F(StockReports, ItemGrossProfit) {
    const std::int64_t nos = co->unit("Nos");
    const std::int64_t bolt = co->item("Bolt", 0, nos, "FIFO"), gift = co->item("Gift", 0, nos),
                       even = co->item("Even", 0, nos), back = co->item("Returned", 0, nos);
    co->opening(bolt, 10, 100000);
    co->buy(20260501, bolt, 20, 220000);
    co->sell(20260601, bolt, 15, 225000);
    co->invoice("Credit Note", 20260605, bolt, 1, 15000);
    co->sell(20260602, gift, 2, 30000);
    co->buy(20260501, even, 10, 100000);
    co->sell(20260603, even, 5, 50000);
    co->buy(20260501, back, 10, 100000);
    co->sell(20260604, back, 1, 10000);
    co->invoice("Credit Note", 20260606, back, 3, 36000);
    const RTable t = run("profit");
    EXPECT_EQ(t.title, "Item-wise Gross Profit");
    EXPECT_EQ(t.subtitle, "Test Traders   1-Apr-26 to 31-Mar-27");
    const RSection& s = t.sections[0];
    // Bolt: cost 14 x 108.0645 = 1,512.90; profit 587.10 is 38.81 % of cost, 27.96 % of sales.
    // Returned: cost -2 x 104.6154 = (-)209.23; loss 50.77 is 24.27 % of (-)209.23.
    EXPECT_EQ(rows_text(s.rows),
              "Bolt|14 Nos|2,100.00|108.06|1,512.90|587.10|38.81|27.96" + link("item", bolt) + "\n"
              "Gift|2 Nos|300.00|||300.00|-|100.00" + link("item", gift) + "\n"
              "Even|5 Nos|500.00|100.00|500.00||0.00|0.00" + link("item", even) + "\n"
              "Returned|(-)2 Nos|(-)260.00|104.62|(-)209.23|(-)50.77|24.27|19.53" + link("item", back) + "\n");
    std::vector<std::string> colours;
    for (const RRow& r : s.rows) colours.push_back(r.colours);
    EXPECT_EQ(colours, (std::vector<std::string>{"     g", "     g", "     g", "     r"}));
    EXPECT_EQ(cells(s.total), "*Total||2,640.00||1,803.67|836.33|46.37|31.68\n");
    // Nothing sold in the period.
    EXPECT_TRUE(run("profit", 20270401, 20280331).sections[0].rows.empty());
    EXPECT_EQ(cells(run("profit", 20270401, 20280331).sections[0].total), "*Total|||||0.00|-|-\n");
}

// A sold quantity is a real number, so its sum depends on the order its
// lines are added in. The sales are read a slice of lines at a time and added
// in date, voucher and line order, the order in which the one grouped query
// over the period's lines added them: every sum comes out the same to the
// last bit, however many lines a step reads. Vouchers are saved out of date order, with
// up to three lines each, sales and credit notes, some outside the period.
TEST_F(StockReports, SalesReadInSlicesSumAsTheGroupedQueryDid) {
    const std::int64_t kg = co->unit("Kg");
    const std::vector<std::int64_t> items = {co->item("Rice", 0, kg), co->item("Dal", 0, kg), co->item("Oil", 0, kg)};
    std::mt19937 random(20261217);
    for (int n = 0; n < 240; ++n) {
        const bool returned = random() % 4 == 0;
        Voucher v;
        v.vtype = books.vtype_by_name(returned ? "Credit Note" : "Sales")->id;
        v.date = add_days(20260401, static_cast<int>(random() % 420));  // some before and after the period
        v.party = co->debtor;
        Entry p, l;
        p.ledger = co->debtor;
        l.ledger = co->sales;
        for (unsigned k = 0, lines = 1 + random() % 3; k < lines; ++k) {
            const double qty = static_cast<double>(1 + random() % 9999) / 1000;  // 0.001 to 9.999
            const std::int64_t amount = 100 + random() % 100000;
            l.inv.push_back(st::Company::line(items[random() % items.size()], qty, amount));
            p.amount += returned ? -amount : amount;
        }
        l.amount = -p.amount;
        v.entries = {p, l};
        ASSERT_GT(books.save_voucher(v), 0);
    }
    const int from = 20260515, to = 20270331;
    // The grouped query the report read its sales with, on the indexes every
    // company the program makes or upgrades has: SQLite reads the period's
    // vouchers by date, each one's lines in order, and adds each item's lines
    // as it meets them.
    books.add_extra_indexes();
    std::map<std::int64_t, std::pair<double, std::int64_t>> grouped;
    db::Statement q(books.db,
                    "SELECT i.item, SUM(CASE WHEN t.base='Sales' THEN i.qty ELSE -i.qty END), "
                    "SUM(CASE WHEN t.base='Sales' THEN i.amount ELSE -i.amount END) FROM inv i "
                    "JOIN vouchers v ON v.id=i.voucher JOIN vtypes t ON t.id=v.vtype "
                    "WHERE t.base IN ('Sales','Credit Note') AND v.date BETWEEN ? AND ? AND " +
                        books.posting_filter("v") + " GROUP BY i.item ORDER BY i.item");
    q.bind_int(from).bind_int(to);
    while (q.step()) grouped[sqlite3_column_int64(q, 0)] = {sqlite3_column_double(q, 1), sqlite3_column_int64(q, 2)};
    ASSERT_EQ(grouped.size(), items.size());
    // The lines added in another order (the last saved first) give another
    // sum for some item, so the fixture tells the orders apart.
    std::map<std::int64_t, double> backwards;
    db::Statement b(books.db,
                    "SELECT i.item, t.base='Sales', i.qty FROM inv i JOIN vouchers v ON v.id=i.voucher "
                    "JOIN vtypes t ON t.id=v.vtype WHERE t.base IN ('Sales','Credit Note') AND v.date BETWEEN ? "
                    "AND ? ORDER BY i.id DESC");
    b.bind_int(from).bind_int(to);
    while (b.step()) {
        const double qty = sqlite3_column_double(b, 2);
        backwards[sqlite3_column_int64(b, 0)] += sqlite3_column_int(b, 1) ? qty : -qty;
    }
    int differ = 0;
    for (const auto& [id, sum] : grouped) differ += std::bit_cast<std::uint64_t>(backwards[id]) !=
                                                    std::bit_cast<std::uint64_t>(sum.first);
    ASSERT_GT(differ, 0);
    for (std::size_t rows : {std::size_t{1}, std::size_t{7}, std::size_t{100000}}) {
        SCOPED_TRACE(rows);
        ItemSalesWalk walk(books, from, to);
        std::size_t calls = 1;  // the last reads what is left and ends
        while (walk.step(rows)) ++calls;
        EXPECT_EQ(calls, static_cast<std::size_t>(walk.rows_read()) / rows + 1);
        ASSERT_EQ(walk.values().size(), grouped.size());
        for (const auto& [id, sum] : grouped) {
            const ItemSale& sale = walk.values()[id];
            EXPECT_EQ(std::bit_cast<std::uint64_t>(sale.qty), std::bit_cast<std::uint64_t>(sum.first)) << id;
            EXPECT_EQ(sale.value, sum.second) << id;
        }
    }
}

TEST(PercentText, ExactForEveryInt64) {
    constexpr std::int64_t big = std::numeric_limits<std::int64_t>::max();
    struct Case {
        std::int64_t num, den;
        const char* text;
    } cases[] = {
        {1, 3, "33.33"},
        {2, 3, "66.67"},
        {-1, 8, "-12.50"},
        {1, -8, "-12.50"},
        {1, 16000, "0.01"},  // 0.00625 % rounds away from zero
        {-1, 16000, "-0.01"},
        {-1, 40000, "0.00"},  // no "-0.00"
        {0, 5, "0.00"},
        {5, 0, "-"},
        // Products beyond 64 bits: a profit of 9e18 paise on 1 paisa of cost.
        {9000000000000000000LL, 1, "900000000000000000000.00"},
        {-9000000000000000000LL, 1, "-900000000000000000000.00"},
        {big, big, "100.00"},
        {big / 2, big, "50.00"},
        {std::numeric_limits<std::int64_t>::min(), -1, "922337203685477580800.00"},
    };
    for (const Case& c : cases) EXPECT_EQ(percent_text(c.num, c.den), c.text) << c.num << " / " << c.den;
}

}  // namespace
