// On a company of many item lines the stock reports and the funds flow read
// their stock figures behind the progress screen a slice of lines at a step;
// read one line a step, they show the very table a build without steps
// gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include "app/app.h"
#include "app/joins.h"
#include "app/progress_screen.h"
#include "reports/lists_flows.h"
#include "reports/screen.h"
#include "reports/statement_steps.h"
#include "reports/stock_reports.h"
#include "tests/books/books_test_util.h"
#include "tests/reports/valuation/varied_company.h"
#include "tests/support/app_harness.h"

using namespace reports;
namespace fs = std::filesystem;

namespace {

class StockSlices : public ::testing::Test {
public:
    testsupport::AppHarness h;
    std::int64_t old_stock = 0, old_flow = 0, old_ids = 0;
    std::size_t old_slice = 0;
    std::chrono::milliseconds old_time{0};

    App& app() { return h.app(); }
    Books& b() { return h.app().books; }

    void SetUp() override {
        const fs::path folder = h.home() / "Data" / "10001";
        fs::create_directories(folder);
        bt::make_company((folder / "books.db").string(), "Slice Traders");
        b().open_company((folder / "books.db").string());
        vt::fill_varied(b());
        app().company_open = true;
        app().today = 20280930;
        b().working_date = 20280930;
        // Every report steps, one item line a step.
        old_stock = std::exchange(stock_step_lines(), 1);
        old_flow = std::exchange(flow_step_vouchers(), 1);
        old_slice = std::exchange(statement_slice_lines(), 1);
        old_ids = std::exchange(exception_step_ids(), 1);  // one voucher a step as well
        old_time = std::exchange(statement_step_time(), std::chrono::milliseconds(0));
        forget_stock_values();
        forget_flow_figures();
        forget_figures();
    }
    void TearDown() override {
        stock_step_lines() = old_stock;
        flow_step_vouchers() = old_flow;
        statement_slice_lines() = old_slice;
        exception_step_ids() = old_ids;
        statement_step_time() = old_time;
        forget_stock_values();
        forget_flow_figures();
        forget_figures();
    }

    // Opens the report and lets the progress screen run to its end; the
    // number of progress runs seen.
    ReportScreen* open(const std::string& key, int from, int to, int& slices) {
        ReportOpen o;
        o.key = key;
        o.from = from;
        o.to = to;
        auto s = classic_report_screen(app(), o);
        if (!s) return nullptr;
        app().push(std::move(s));
        h.repaint();
        slices = 0;
        for (int k = 0; k < 100000 && h.top<ProgressScreen>(); ++k) {
            h.advance(50);
            ++slices;
        }
        return h.top<ReportScreen>();
    }
};

TEST_F(StockSlices, SteppedReportsShowTheTableOfABuildWithoutSteps) {
    struct Case {
        const char* key;
        int from, to;
    } cases[] = {
        {"stock", 20270401, 20280331},       // opening values read on the way
        {"stock", 20260401, 20270331},       // the period begins with the books
        {"items", 20270401, 20280331},
        {"exceptions", 20270401, 20280331},
        {"godown", 20270401, 20280331},
        {"profit", 20270215, 20280610},
        {"fundsflow", 20270401, 20280331},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.from));
        const std::size_t depth = h.depth();
        int slices = 0;
        ReportScreen* s = open(c.key, c.from, c.to, slices);
        ASSERT_NE(s, nullptr) << h.status();
        EXPECT_GT(slices, 0);  // it went through the progress screen
        EXPECT_TRUE(s->error_text.empty()) << s->error_text;
        const RTable stepped = s->table;
        const RQuery q = s->query;
        ASSERT_TRUE(h.escape_to(depth));
        forget_stock_values();
        forget_flow_figures();
        forget_figures();
        const RTable direct = run_report(b(), q);
        ASSERT_EQ(direct.sections.size(), stepped.sections.size());
        for (std::size_t n = 0; n < direct.sections.size(); ++n) {
            const RSection& d = direct.sections[n];
            const RSection& t = stepped.sections[n];
            ASSERT_EQ(d.rows.size(), t.rows.size());
            EXPECT_GT(d.rows.size(), 0u);
            for (std::size_t k = 0; k < d.rows.size(); ++k)
                EXPECT_EQ(d.rows[k].cells.back(), t.rows[k].cells.back()) << k;
            // The screen puts a serial number column first.
            if (d.total.cells.empty()) continue;
            ASSERT_EQ(t.total.cells.size(), d.total.cells.size() + 1);
            EXPECT_EQ(d.total.cells, std::vector<std::string>(t.total.cells.begin() + 1, t.total.cells.end()));
        }
    }
}

}  // namespace
