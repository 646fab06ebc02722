// The new reports on the classic report screen, driven by keys: each line
// opens what its link names (the next report, a master's alteration form),
// and the figures reach the drawn screen.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/app.h"
#include "app/joins.h"
#include "app/jobs.h"
#include "app/progress_screen.h"
#include "books/budget_store.h"
#include "reports/lists_flows.h"
#include "reports/screen.h"
#include "reports/stock_reports.h"
#include "tests/books/books_test_util.h"
#include "tests/support/app_harness.h"

using namespace reports;
namespace fs = std::filesystem;

namespace {

class ListsOnScreen : public ::testing::Test {
public:
    testsupport::AppHarness h;
    std::int64_t ravi = 0, sales = 0, budget = 0;

    App& app() { return h.app(); }
    Books& b() { return h.app().books; }

    void SetUp() override {
        const fs::path folder = h.home() / "Data" / "10001";
        fs::create_directories(folder);
        bt::make_company((folder / "books.db").string(), "Screen Traders");
        b().open_company((folder / "books.db").string());
        app().company_open = true;
        app().today = 20270331;
        b().working_date = 20270331;
        app().period_from = 20260401;
        app().period_to = 20260430;
        Ledger l;
        l.name = "Ravi";
        l.grp = b().group_id_by_name("Sundry Debtors");
        l.opening = 1000000;
        l.interest = true;
        l.int_rate = 18;
        ravi = b().save_ledger(l);
        Ledger s;
        s.name = "Sales";
        s.grp = b().group_id_by_name("Sales Accounts");
        sales = b().save_ledger(s);
        Voucher v;
        v.vtype = b().vtype_by_name("Sales")->id;
        v.date = 20260405;
        Entry c, e;
        c.ledger = b().ledger_by_name("Cash")->id;
        c.amount = 250000;
        e.ledger = sales;
        e.amount = -250000;
        v.entries = {c, e};
        b().save_voucher(v);
        BudgetRecord r{0, "Year", 20260401, 20270331, {{"ledger", sales, "On Nett Transactions", 1200000}}};
        budget = save_budget(b(), r);
    }

    ReportScreen* open(const std::string& key, const std::string& sub = {}) {
        ReportOpen o;
        o.key = key;
        o.sub = sub;
        auto s = classic_report_screen(app(), o);
        if (!s) return nullptr;
        app().push(std::move(s));
        h.repaint();
        return h.top<ReportScreen>();
    }
};

TEST_F(ListsOnScreen, EnterFollowsEachLinesLink) {
    struct Case {
        const char* name;
        const char* key;
        int downs;             // lines to move down before Enter
        const char* next_key;  // the report opened, or "" for a form
        std::int64_t* next_id;
        std::string shown;  // text drawn on what opens
    } cases[] = {
        {"interest ledger to its calculation", "interestlist", 0, "interest", &ravi, "147.95 Dr"},
        {"cash flow group to its summary", "cashflow", 0, "group", nullptr, "Sales"},
        {"budget to its variance", "budgets", 0, "budget", &budget, "986.30"},
        {"statistics type to its register", "stats", 0, "register", nullptr, "Sales Register"},
        {"ledger to its alteration form", "ledgers", 1, "", nullptr, "Ravi"},
        {"voucher type to its alteration form", "vtypes", 0, "", nullptr, b().vtypes.front().name},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportScreen* list = open(c.key);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->query.from, 20260401);
        for (int i = 0; i < c.downs; ++i) h.press(plat::VK_DOWN);
        const std::size_t depth = h.depth();
        h.press(plat::VK_RETURN);
        h.repaint();
        ASSERT_EQ(h.depth(), depth + 1) << h.status();
        ReportScreen* next = h.top<ReportScreen>();
        if (*c.next_key) {
            ASSERT_NE(next, nullptr);
            EXPECT_EQ(next->query.key, c.next_key);
            if (c.next_id) {
                EXPECT_EQ(next->query.id, *c.next_id);
            }
        } else {
            EXPECT_EQ(next, nullptr);
        }
        EXPECT_TRUE(h.drawn_text_contains(c.shown)) << h.top_title();
        for (int i = 0; i < 4 && h.depth() > depth - 1; ++i) h.press(plat::VK_ESCAPE);
        ASSERT_EQ(h.depth(), depth - 1);
    }
}

// With many item lines the stock figures of the stock item list and the
// exception report are worked out behind the progress screen first; the
// table is then the one built without steps.
TEST_F(ListsOnScreen, StockFiguresOfALargeCompanyComeFromTheProgressScreen) {
    StockItem tea;
    tea.name = "Tea";
    tea.unit = b().unit_by_symbol("Nos")->id;
    const std::int64_t item = b().save_item(tea);
    const std::int64_t cash = b().ledger_by_name("Cash")->id;
    Ledger p;
    p.name = "Purchase";
    p.grp = b().group_id_by_name("Purchase Accounts");
    const std::int64_t purchase = b().save_ledger(p);
    // 5 bought, 8 sold: 3 short.
    for (const auto& [type, account, qty, cash_amount] :
         {std::tuple{"Purchase", purchase, 5.0, -50000LL}, std::tuple{"Sales", sales, 8.0, 96000LL}}) {
        Voucher v;
        v.vtype = b().vtype_by_name(type)->id;
        v.date = 20260410;
        Entry c, e;
        c.ledger = cash;
        c.amount = cash_amount;
        e.ledger = account;
        e.amount = -cash_amount;
        InvLine l;
        l.item = item;
        l.qty = qty;
        l.amount = cash_amount < 0 ? -cash_amount : cash_amount;
        l.rate = static_cast<double>(l.amount) / 100.0 / qty;
        e.inv = {l};
        v.entries = {c, e};
        b().save_voucher(v);
    }
    const std::int64_t old_limit = stock_step_lines();
    stock_step_lines() = 1;
    forget_stock_values();
    struct Case {
        const char* key;
        const char* shown;
    } cases[] = {{"items", "(-)3 Nos"}, {"exceptions", "Negative Stock"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const std::size_t depth = h.depth();
        open(c.key);
        EXPECT_NE(h.top<ProgressScreen>(), nullptr);
        for (int k = 0; k < 200 && h.top<ProgressScreen>(); ++k) h.advance(50);
        ReportScreen* s = h.top<ReportScreen>();
        ASSERT_NE(s, nullptr) << h.status();
        ASSERT_EQ(s->table.sections.size(), 1u);
        h.repaint();
        EXPECT_TRUE(h.drawn_text_contains(c.shown));
        forget_stock_values();
        const RTable direct = run_report(b(), s->query);
        ASSERT_EQ(direct.sections[0].rows.size(), s->table.sections[0].rows.size());
        for (std::size_t k = 0; k < direct.sections[0].rows.size(); ++k)
            EXPECT_EQ(direct.sections[0].rows[k].cells.back(), s->table.sections[0].rows[k].cells.back());
        for (int i = 0; i < 4 && h.depth() > depth; ++i) h.press(plat::VK_ESCAPE);
    }
    stock_step_lines() = old_limit;
}

// With many vouchers the funds flow, statistics, cash flow and a voucher
// register are worked out a piece at a time behind the progress screen; the
// table is the one built without steps, and opening the report again takes
// the remembered figures (a register's of its own type only).
TEST_F(ListsOnScreen, FlowsOfALargeCompanyComeFromTheProgressScreen) {
    const std::int64_t old_limit = flow_step_vouchers();
    flow_step_vouchers() = 1;
    forget_flow_figures();
    struct Case {
        const char* key;
        const char* shown;
        const char* sub;
    } cases[] = {{"fundsflow", "2,500.00", ""},
                 {"stats", "Sales", ""},
                 {"cashflow", "Sales Accounts", ""},
                 {"register", "2,500.00", "Sales"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const std::size_t depth = h.depth();
        // The balances the cash flow regroups by, not left by the reports before.
        forget_figures();
        open(c.key, c.sub);
        EXPECT_NE(h.top<ProgressScreen>(), nullptr);
        // The steps run, counted: those before the first day's, and those
        // that leave the balances of the regrouping worked out.
        int steps = 0, before_days = 0, balances = 0;
        bool worked_out = false;
        if (ProgressScreen* p = h.top<ProgressScreen>())
            p->step = [inner = p->step, &steps, &before_days, &balances, &worked_out, this](StepState& st) {
                ++steps;
                const bool more = inner(st);
                if (st.text.rfind("Days counted: 0 of", 0) == 0) ++before_days;
                if (!worked_out) {
                    ++balances;
                    worked_out = totals_remembered(b(), 20260401, 20260430);
                }
                return more;
            };
        for (int k = 0; k < 2000 && h.top<ProgressScreen>(); ++k) h.advance(50);
        // The statistics, the cash flow and the register count a day's
        // vouchers a step: thirty for April; the cash flow works out the
        // balances its parties are regrouped by before them, a part a step.
        if (std::string(c.key) == "cashflow") {
            EXPECT_TRUE(worked_out);
            EXPECT_GT(before_days, 1) << "the balances are worked out a part a step";
            EXPECT_EQ(balances, before_days);
            EXPECT_EQ(steps, before_days + 30);
        } else if (std::string(c.key) != "fundsflow") {
            EXPECT_EQ(steps, 30);
        }
        ReportScreen* s = h.top<ReportScreen>();
        ASSERT_NE(s, nullptr) << h.status();
        EXPECT_TRUE(s->error_text.empty()) << s->error_text;
        h.repaint();
        EXPECT_TRUE(h.drawn_text_contains(c.shown));
        // Esc destroys the screen: keep what is compared after it.
        const RTable stepped = s->table;
        const RQuery query = s->query;
        for (int i = 0; i < 4 && h.depth() > depth; ++i) h.press(plat::VK_ESCAPE);
        ASSERT_EQ(h.top<ReportScreen>(), nullptr);
        ReportScreen* again = open(c.key, c.sub);
        EXPECT_EQ(h.top<ProgressScreen>(), nullptr);  // remembered
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->table.sections[0].rows.size(), stepped.sections[0].rows.size());
        for (int i = 0; i < 4 && h.depth() > depth; ++i) h.press(plat::VK_ESCAPE);
        if (*c.sub) {
            // Another type's register is its own.
            open(c.key, "Purchase");
            EXPECT_NE(h.top<ProgressScreen>(), nullptr);
            for (int k = 0; k < 2000 && h.top<ProgressScreen>(); ++k) h.advance(50);
            ASSERT_NE(h.top<ReportScreen>(), nullptr);
            EXPECT_EQ(h.top<ReportScreen>()->table.title, "Purchase Register");
            h.repaint();
            EXPECT_TRUE(h.drawn_text_contains("Purchase Register"));
            EXPECT_FALSE(h.drawn_text_contains("2,500.00"));
            for (int i = 0; i < 4 && h.depth() > depth; ++i) h.press(plat::VK_ESCAPE);
        }
        forget_flow_figures();
        const RTable direct = run_report(b(), query);
        ASSERT_EQ(direct.sections[0].rows.size(), stepped.sections[0].rows.size());
        for (std::size_t k = 0; k < direct.sections[0].rows.size(); ++k)
            EXPECT_EQ(direct.sections[0].rows[k].cells.back(), stepped.sections[0].rows[k].cells.back());
    }
    flow_step_vouchers() = old_limit;
}

}  // namespace
