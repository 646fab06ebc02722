// The inventory reports on the classic report screen: from the stock summary
// through a stock group and an item's vouchers into the voucher and back,
// the F12 switch to opening, inwards and outwards, the go-to road to each
// report, and the figures of a large company worked out in steps.
#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include "app/app.h"
#include "app/progress_screen.h"
#include "foundation/util.h"
#include "reports/screen.h"
#include "reports/statement_steps.h"
#include "reports/stock_reports.h"
#include "tests/reports/stock/stock_company.h"
#include "tests/support/app_harness.h"

using namespace reports;
namespace fs = std::filesystem;

namespace {

class StockScreen : public ::testing::Test {
public:
    testsupport::AppHarness h;
    std::unique_ptr<st::Company> co;
    std::int64_t hardware = 0, bolt = 0, sale = 0;

    App& app() { return h.app(); }

    void SetUp() override {
        const fs::path folder = h.home() / "Data" / "10001";
        fs::create_directories(folder);
        co = std::make_unique<st::Company>(app().books, (folder / "books.db").string());
        const std::int64_t nos = co->unit("Nos");
        hardware = co->group("Hardware");
        bolt = co->item("Bolt", hardware, nos, "FIFO");
        co->opening(bolt, 10, 100000);
        sale = co->sell(20260601, bolt, 4, 60000);
        co->buy(20260701, bolt, 2, 22000);
        app().company_open = true;
        app().today = 20270331;
        app().books.working_date = 20270331;
        app().period_from = 20260401;
        app().period_to = 20270331;
    }

    // The cells as the builder made them, without the screen's Sr. No. column.
    static std::vector<std::string> without_serial(const std::vector<std::string>& cells) {
        if (cells.empty()) return cells;
        return std::vector<std::string>(cells.begin() + 1, cells.end());
    }

    ReportScreen* open(const std::string& key) {
        ReportOpen o;
        o.key = key;
        auto s = classic_report_screen(app(), o);
        if (!s) return nullptr;
        app().push(std::move(s));
        h.repaint();
        return h.top<ReportScreen>();
    }
};

TEST_F(StockScreen, DrillsFromTheSummaryToTheVoucherAndBack) {
    ReportScreen* summary = open("stock");
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->title(), "Stock Summary");
    EXPECT_TRUE(h.drawn_text_contains("Hardware"));
    EXPECT_TRUE(h.drawn_text_contains("Grand Total"));
    struct Step {
        const char* name;
        std::string key;
        std::int64_t id;
        const char* shows;
    } steps[] = {
        {"the group", "stock", hardware, "Stock Group Summary"},
        {"the item's vouchers", "item", bolt, "Opening Balance"},
    };
    std::vector<ReportScreen*> screens{summary};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        h.press(plat::VK_RETURN);
        ReportScreen* next = h.top<ReportScreen>();
        ASSERT_NE(next, nullptr) << h.status();
        ASSERT_NE(next, screens.back());
        EXPECT_EQ(next->query.key, s.key);
        EXPECT_EQ(next->query.id, s.id);
        EXPECT_EQ(next->query.from, 20260401);
        EXPECT_EQ(next->query.to, 20270331);
        EXPECT_TRUE(h.drawn_text_contains(s.shows));
        screens.push_back(next);
    }
    // The first voucher line of the item is the sale; Enter opens it.
    const std::size_t depth = h.depth();
    ASSERT_FALSE(screens.back()->table.sections[0].rows.empty());
    EXPECT_EQ(screens.back()->table.sections[0].rows[0].link, link_key("voucher", sale));
    h.press(plat::VK_RETURN);
    EXPECT_EQ(h.depth(), depth + 1) << h.status();
    EXPECT_EQ(h.top<ReportScreen>(), nullptr);
    for (auto it = screens.rbegin(); it != screens.rend(); ++it) {
        h.press(plat::VK_ESCAPE);
        EXPECT_EQ(h.top<ReportScreen>(), *it);
    }
}

TEST_F(StockScreen, ConfigureShowsOpeningInwardsAndOutwards) {
    ReportScreen* summary = open("stock");
    ASSERT_NE(summary, nullptr);
    EXPECT_FALSE(h.drawn_text_contains("Inwards Qty"));
    EXPECT_FALSE(summary->query.c_trans);
    // F12, the first option to Yes, accept: the company remembers it.
    h.press(plat::VK_F12);
    EXPECT_TRUE(h.drawn_text_contains("Show Opening, Inwards and Outwards"));
    h.type("y");
    h.ctrl('A');
    if (h.top<ReportScreen>() != summary) h.type("y");
    ASSERT_EQ(h.top<ReportScreen>(), summary) << h.status();
    h.repaint();
    EXPECT_TRUE(summary->query.c_trans);
    EXPECT_TRUE(h.drawn_text_contains("Inwards Qty"));
    EXPECT_EQ(app().books.get_meta("cfg.report.stock.c_trans", ""), "Yes");
}

// Every report of these builders opens from the go-to picker by its title
// and shows its own title (none says it is not available).
TEST_F(StockScreen, EveryReportOpensFromGoTo) {
    struct Case {
        const char* pick;
        const char* title;
    } cases[] = {
        {"Stock Summary", "Stock Summary"},
        {"Godown Summary", "Godown Summary"},
        {"Item-wise Gross Profit", "Item-wise Gross Profit"},
        {"Sales Order Outstanding", "Sales Order Outstanding"},
        {"Purchase Order Outstanding", "Purchase Order Outstanding"},
        {"Sales Bills Pending (Delivery Notes)", "Sales Bills Pending"},
        {"Purchase Bills Pending (Receipt Notes)", "Purchase Bills Pending"},
        {"History", "History"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pick);
        const std::size_t depth = h.depth();
        h.alt('G');
        h.type(c.pick);
        h.press(plat::VK_RETURN);
        ReportScreen* s = h.top<ReportScreen>();
        ASSERT_NE(s, nullptr) << h.status();
        EXPECT_EQ(s->title(), c.title);
        EXPECT_EQ(s->table.notes, std::vector<std::string>{});
        ASSERT_TRUE(h.escape_to(depth));
    }
}

// On a company with many item lines the three reports that value every item
// first work the figures out behind the progress screen, then show the same
// table as a build without steps; opening the report again takes the
// remembered figures, and a new voucher makes them stale.
TEST_F(StockScreen, LargeCompaniesValueTheItemsBehindTheProgressScreen) {
    const std::int64_t old_limit = stock_step_lines();
    stock_step_lines() = 1;
    forget_stock_values();
    for (const char* key : {"stock", "godown", "profit"}) {
        SCOPED_TRACE(key);
        const std::size_t depth = h.depth();
        open(key);
        EXPECT_NE(h.top<ProgressScreen>(), nullptr);
        for (int k = 0; k < 200 && h.top<ProgressScreen>(); ++k) h.advance(50);
        ReportScreen* s = h.top<ReportScreen>();
        ASSERT_NE(s, nullptr) << h.status();
        EXPECT_TRUE(s->error_text.empty()) << s->error_text;
        ASSERT_EQ(s->table.sections.size(), 1u);
        EXPECT_TRUE(s->table.notes.empty());
        forget_stock_values();
        const RTable direct = run_report(app().books, s->query);
        ASSERT_EQ(direct.sections[0].rows.size(), s->table.sections[0].rows.size());
        for (std::size_t k = 0; k < direct.sections[0].rows.size(); ++k)
            EXPECT_EQ(direct.sections[0].rows[k].cells, without_serial(s->table.sections[0].rows[k].cells));
        EXPECT_EQ(direct.sections[0].total.cells, without_serial(s->table.sections[0].total.cells));
        ASSERT_TRUE(h.escape_to(depth));
    }
    open("stock");
    for (int k = 0; k < 200 && h.top<ProgressScreen>(); ++k) h.advance(50);
    h.press(plat::VK_ESCAPE);
    open("stock");
    EXPECT_EQ(h.top<ProgressScreen>(), nullptr);  // remembered
    h.press(plat::VK_ESCAPE);
    co->buy(20260801, bolt, 1, 11000);
    open("stock");
    EXPECT_NE(h.top<ProgressScreen>(), nullptr);  // the books changed
    for (int k = 0; k < 200 && h.top<ProgressScreen>(); ++k) h.advance(50);
    ASSERT_NE(h.top<ReportScreen>(), nullptr);
    // FIFO: 6 of the opening 10 @ 100 left after the sale, then 3 bought @ 110.
    EXPECT_EQ(without_serial(h.top<ReportScreen>()->table.sections[0].total.cells)[5], "930.00");
    stock_step_lines() = old_limit;
}

// The item-wise gross profit reads its period's sales, and the exception
// report the dates of its vouchers to look at, behind the progress screen
// too, after the stock figures: with those remembered (the stock summary or
// the item list of the same period was opened), that reading is still not
// done in the click. Opened again, the report takes what was remembered; a
// new sale makes it stale.
TEST_F(StockScreen, ProfitAndExceptionsReadTheRestBehindTheProgressScreen) {
    const std::int64_t old_limit = std::exchange(stock_step_lines(), 1);
    const std::size_t old_slice = std::exchange(statement_slice_lines(), 1);
    const std::int64_t old_ids = std::exchange(exception_step_ids(), 1);
    for (int day = 2; day <= 9; ++day) co->sell(20260600 + day, bolt, 0.25 * day, 5000 * day);
    const auto finish = [&] {
        for (int k = 0; k < 2000 && h.top<ProgressScreen>(); ++k) h.advance(50);
        return h.top<ReportScreen>();
    };
    struct Case {
        const char* key;
        const char* first;  // opened before, for the same stock figures
        int date;           // of the new sale
    } cases[] = {{"profit", "stock", 20260801}, {"exceptions", "items", 20260802}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        forget_stock_values();
        // What a build without steps gives, with the screen's Sr. No. column.
        const auto direct = [&] {
            RQuery q;
            q.key = c.key;
            q.from = 20260401;
            q.to = 20270331;
            forget_stock_values();
            return run_report(app().books, q);
        };
        const auto same = [&](const RTable& shown, const RTable& built) {
            ASSERT_EQ(shown.sections[0].rows.size(), built.sections[0].rows.size());
            EXPECT_GT(built.sections[0].rows.size(), 0u);
            for (std::size_t k = 0; k < built.sections[0].rows.size(); ++k)
                EXPECT_EQ(without_serial(shown.sections[0].rows[k].cells), built.sections[0].rows[k].cells);
            if (built.sections[0].has_total) {
                EXPECT_EQ(without_serial(shown.sections[0].total.cells), built.sections[0].total.cells);
            }
        };
        const RTable before = direct();
        const std::size_t depth = h.depth();
        open(c.first);
        ASSERT_NE(finish(), nullptr) << h.status();
        ASSERT_TRUE(h.escape_to(depth));
        // The stock figures remembered, the rest is read behind the progress screen.
        open(c.key);
        EXPECT_NE(h.top<ProgressScreen>(), nullptr);
        ReportScreen* s = finish();
        ASSERT_NE(s, nullptr) << h.status();
        EXPECT_TRUE(s->error_text.empty()) << s->error_text;
        same(s->table, before);
        ASSERT_TRUE(h.escape_to(depth));
        // Opened again on what was remembered, at once.
        open(c.key);
        EXPECT_EQ(h.top<ProgressScreen>(), nullptr);
        ASSERT_NE(h.top<ReportScreen>(), nullptr);
        same(h.top<ReportScreen>()->table, before);
        ASSERT_TRUE(h.escape_to(depth));
        // A new sale makes it stale; the exception report's has no number.
        const std::int64_t sold = co->sell(c.date, bolt, 1.5, 20000);
        if (c.key == std::string("exceptions")) co->exec("UPDATE vouchers SET number='' WHERE id=" + std::to_string(sold));
        open(c.key);
        EXPECT_NE(h.top<ProgressScreen>(), nullptr);
        s = finish();
        ASSERT_NE(s, nullptr) << h.status();
        const RTable after = s->table;
        ASSERT_TRUE(h.escape_to(depth));
        const RTable built = direct();
        same(after, built);
        // The new sale shows: a sold quantity more, or a voucher without a number.
        EXPECT_FALSE(built.sections[0].rows.size() == before.sections[0].rows.size() &&
                     built.sections[0].total.cells == before.sections[0].total.cells);
    }
    stock_step_lines() = old_limit;
    statement_slice_lines() = old_slice;
    exception_step_ids() = old_ids;
}

}  // namespace
