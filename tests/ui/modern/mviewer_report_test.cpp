// The Modern report viewer on a small company: the run (once, never again
// for a paint, hover, wheel or search), a failing run, the period and date
// fields, Alt+F1 and the refresh keys, drilling from a group to a ledger, a
// voucher and a stock journal, the refusal without view_reports, and which
// screen make_report_screen gives in each mode.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <stdexcept>

#include "app/app.h"
#include "app/painter.h"
#include "platform/canvas.h"
#include "platform/keys.h"
#include "reports/screen.h"
#include "tests/ui/modern/mviewer_fixture.h"

namespace mviewer_test {
namespace {

class ViewerReport : public ViewerApp {
protected:
    std::int64_t sale = 0, journal_stock = 0;

    void SetUp() override {
        ViewerApp::SetUp();
        sale = voucher("Sales", 20260502, party, sales, 1180000, party);
        voucher("Purchase", 20260503, purchase, party, 500000, party);
        voucher("Receipt", 20260610, cash, party, 300000, party);
        voucher("Payment", 20260611, rent, bank, 45000, 0, "June rent");
        journal_stock = stock_journal(20260612, 3);
        reports::add_report_builder("mviewer_fails", [](Books&, const reports::RQuery& q) -> reports::RTable {
            if (q.sub == "fail") throw std::runtime_error("The figures cannot be read");
            reports::RTable t;
            t.title = "Mended";
            return t;
        });
    }

    // Types into the field with the key and commits it with Enter.
    void enter_in(mui::MReport& r, const std::string& key, const std::string& text) {
        r.kit.focus_key(key);
        h.type(text);
        h.press(plat::VK_RETURN);
    }
};

TEST_F(ViewerReport, RunsOnceAndViewingReadsAndWritesNothing) {
    mui::MReport* r = open_report("bs");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->runs, 1) << "run once, in the constructor";
    EXPECT_EQ(r->title(), "Balance Sheet");
    ASSERT_EQ(r->table.sections.size(), 2u);
    EXPECT_TRUE(h.drawn_text_contains("Balance Sheet"));
    EXPECT_TRUE(h.drawn_text_contains("Liabilities"));
    EXPECT_TRUE(h.drawn_text_contains("Export"));
    EXPECT_EQ(r->kit.value("period"), "Custom");
    EXPECT_EQ(r->kit.value("from"), "1-Apr-26");
    EXPECT_EQ(r->kit.value("to"), "31-Mar-27");

    // Paints, the pointer, the wheel, the search and the row keys read
    // nothing from the books and write nothing into them. (The viewer is
    // painted by itself: the window's side bar reads its switches after a
    // key, which is not the viewer's doing.)
    plat::Canvas canvas(1048, 748);
    const plat::Rect rc{0, 52, 1048, 748};
    const auto paint = [&] {
        Painter p(canvas, 1.0);
        r->paint(p, rc);
    };
    const auto type = [&](char16_t c) {
        Key k;
        k.ch = c;
        r->key(k);
        paint();
    };
    sqlite3* db = books().db.handle();
    const int changes = sqlite3_total_changes(db);
    modern_test::StatementCount statements(db);
    for (int i = 0; i < 3; ++i) paint();
    for (int y = 200; y < 600; y += 40) {
        r->hover(300 + y, y);
        paint();
    }
    r->wheel(-120);
    paint();
    r->wheel(120);
    paint();
    for (int vk : {plat::VK_DOWN, plat::VK_NEXT, plat::VK_UP, plat::VK_PRIOR}) {
        r->key(key_of(vk));
        paint();
    }
    r->kit.focus_key("q");
    for (char16_t c : std::u16string(u"cash")) type(c);
    EXPECT_EQ(r->kit.value("q"), "cash");
    for (int i = 0; i < 4; ++i) {
        r->key(key_of(plat::VK_BACK));
        paint();
    }
    EXPECT_EQ(statements.count(), 0);
    EXPECT_EQ(r->runs, 1);
    EXPECT_EQ(sqlite3_total_changes(db), changes);
}

TEST_F(ViewerReport, FailingRunLeavesAnEmptyReportAndTheMessage) {
    reports::RQuery q;
    q.key = "mviewer_fails";
    q.sub = "fail";
    q.from = 20260401;
    q.to = 20270331;
    h.app().push(mui::make_mreport(h.app(), q));
    h.repaint();
    auto* r = h.top<mui::MReport>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->title(), "Report");
    EXPECT_EQ(r->kit.error, "The figures cannot be read");
    EXPECT_TRUE(h.drawn_text_contains("Nothing to show"));
    EXPECT_TRUE(h.drawn_text_contains("The figures cannot be read"));
    // Not retried at every paint; the header still works; a good run clears
    // the message.
    h.repaint();
    EXPECT_EQ(r->runs, 1);
    EXPECT_FALSE(r->on_key(key_of(plat::VK_DOWN))) << "no sections: no row keys";
    r->query.sub.clear();
    h.press(plat::VK_F5, false, true);
    EXPECT_EQ(r->runs, 2);
    EXPECT_EQ(r->title(), "Mended");
    EXPECT_EQ(r->kit.error, "");
}

TEST_F(ViewerReport, PeriodAndDatesRunTheReportForTheirDates) {
    mui::MReport* r = open_report("daybook", 20260501, 20260531);
    ASSERT_NE(r, nullptr);
    struct Case {
        const char* name;
        const char* field;
        const char* text;
        int from, to;
        const char* period;
        bool reruns;
    };
    const Case cases[] = {
        {"This Month", "period", "This Month", 20260601, 20260630, "This Month", true},
        {"a typed start", "from", "10-6-26", 20260610, 20260630, "Custom", true},
        {"a typed end without a year", "to", "12-6", 20260610, 20260612, "Custom", true},
        {"a start that is no date", "from", "45-13-26", 20260610, 20260612, "Custom", false},
        {"All stops at the end of the App's period", "period", "All", 20260401, 20270331, "All", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int runs = r->runs;
        enter_in(*r, c.field, c.text);
        h.repaint();
        EXPECT_EQ(r->query.from, c.from);
        EXPECT_EQ(r->query.to, c.to);
        EXPECT_EQ(r->kit.value("period"), c.period);
        EXPECT_EQ(r->runs, runs + (c.reruns ? 1 : 0));
        EXPECT_EQ(r->table.from, c.from);
        EXPECT_LT(r->query.to, 90000000);
    }
    // Only the dates given: the stock journal of 12-Jun shows, the sale of
    // 2-May does not.
    enter_in(*r, "from", "12-6-26");
    h.repaint();
    bool journal_seen = false, sale_seen = false;
    for (const mui::VisibleRow& v : r->visible_rows(0)) {
        journal_seen |= v.row->link == "voucher:" + std::to_string(journal_stock);
        sale_seen |= v.row->link == "voucher:" + std::to_string(sale);
    }
    EXPECT_TRUE(journal_seen);
    EXPECT_FALSE(sale_seen);
}

TEST_F(ViewerReport, DetailedSwitchAndRefreshKeys) {
    mui::MReport* r = open_report("bs");
    ASSERT_NE(r, nullptr);
    const std::size_t condensed_rows = r->visible_rows(1).size();
    h.press(plat::VK_F1, false, true);
    EXPECT_EQ(h.status(), "Detailed - + / - : more / fewer levels");
    EXPECT_TRUE(r->query.detailed);
    EXPECT_EQ(r->runs, 2);
    EXPECT_GT(r->visible_rows(1).size(), condensed_rows);
    EXPECT_TRUE(h.drawn_text_contains("Condensed"));
    EXPECT_TRUE(h.drawn_text_contains("All"));
    h.press(plat::VK_F1, false, true);
    EXPECT_EQ(h.status(), "Condensed");
    EXPECT_FALSE(r->query.detailed);

    // A sale saved meanwhile shows after Alt+F5 or Ctrl+R, not before.
    const std::string before = r->table.sections[1].total.cells.back();
    voucher("Sales", 20260615, party, sales, 100000, party);
    h.repaint();
    EXPECT_EQ(r->table.sections[1].total.cells.back(), before);
    h.ctrl('R');
    EXPECT_EQ(h.status(), "Refreshed");
    EXPECT_NE(r->table.sections[1].total.cells.back(), before);
    const int runs = r->runs;
    h.press(plat::VK_F5, false, true);
    EXPECT_EQ(r->runs, runs + 1);
}

TEST_F(ViewerReport, DrillsFromGroupToLedgerToVoucher) {
    mui::MReport* tb = open_report("tb");
    ASSERT_NE(tb, nullptr);
    ASSERT_TRUE(click_text("Current Assets"));
    mui::MReport* assets = h.top<mui::MReport>();
    ASSERT_NE(assets, tb);
    EXPECT_EQ(assets->query.key, "group");
    ASSERT_TRUE(click_text("Sundry Debtors"));
    mui::MReport* summary = h.top<mui::MReport>();
    ASSERT_NE(summary, assets);
    EXPECT_EQ(summary->query.key, "group");
    ASSERT_TRUE(click_text("Asha Stores"));
    mui::MReport* months = h.top<mui::MReport>();
    ASSERT_NE(months, summary);
    EXPECT_EQ(months->query.key, "lmonth");
    EXPECT_EQ(months->query.id, party);
    std::string may;
    for (const mui::VisibleRow& v : months->visible_rows(0))
        if (v.row->link.rfind("ledgerv:", 0) == 0 && v.row->cells[0].rfind("May", 0) == 0) may = v.row->cells[0];
    ASSERT_TRUE(click_text(may));
    mui::MReport* ledger = h.top<mui::MReport>();
    ASSERT_NE(ledger, months);
    EXPECT_EQ(ledger->query.key, "ledger");
    EXPECT_EQ(ledger->query.id, party);
    EXPECT_EQ(ledger->query.from, 20260501);
    EXPECT_EQ(ledger->query.to, 20260531);

    // Enter on the sale's row opens it in the invoice form.
    opened.clear();
    std::size_t at = 0;
    const auto& rows = ledger->visible_rows(0);
    while (at < rows.size() && rows[at].row->link != "voucher:" + std::to_string(sale)) ++at;
    ASSERT_LT(at, rows.size());
    for (std::size_t i = 0; i <= at; ++i) h.press(plat::VK_DOWN);
    EXPECT_EQ(ledger->selected, static_cast<int>(at));
    h.press(plat::VK_RETURN);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "doc 0 " + std::to_string(sale));

    // Back out: each Esc leaves one viewer.
    h.press(plat::VK_ESCAPE);
    EXPECT_EQ(h.top<mui::MReport>(), months);
}

TEST_F(ViewerReport, DayBookOpensAStockJournalInTheVoucherView) {
    mui::MReport* r = open_report("daybook", 20260612, 20260612);
    ASSERT_NE(r, nullptr);
    r->open_row("voucher:" + std::to_string(journal_stock));
    auto* view = h.top<mui::MVoucher>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->voucher_id, journal_stock);
    h.press(plat::VK_ESCAPE);
    EXPECT_EQ(h.top<mui::MReport>(), r);
}

TEST_F(ViewerReport, RoleWithoutReportsIsRefused) {
    log_in_with({"sales", "alter_vouchers"});
    EXPECT_EQ(open_report("bs"), nullptr);
    EXPECT_EQ(h.status(), reports::kNoReportRight);
    EXPECT_TRUE(h.app().status_error);
    reports::RQuery q;
    q.key = "tb";
    EXPECT_EQ(reports::make_report_screen(h.app(), q), nullptr);
}

TEST_F(ViewerReport, ReportScreenFollowsTheAppsMode) {
    reports::RQuery q;
    q.key = "tb";
    // The Modern mode: the viewer, the working period filled in.
    auto modern = reports::make_report_screen(h.app(), q);
    auto* viewer = dynamic_cast<mui::MReport*>(modern.get());
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->query.from, 20260401);
    EXPECT_EQ(viewer->query.to, 20270331);
    // Asked under a question standing over a Modern screen: still the viewer.
    h.app().confirm("Go on?", [] {});
    auto under_question = reports::make_report_screen(h.app(), q);
    EXPECT_NE(dynamic_cast<mui::MReport*>(under_question.get()), nullptr);
    h.press(plat::VK_ESCAPE);
    // A keyboard-mode report screen's own drill-downs keep that screen.
    h.app().push(std::make_unique<reports::ReportScreen>(h.app(), q));
    auto drilled = reports::make_report_screen(h.app(), q);
    EXPECT_NE(dynamic_cast<reports::ReportScreen*>(drilled.get()), nullptr);
    h.app().pop();
    // The keyboard mode keeps its own report screen.
    h.app().classic_mode = true;
    auto classic = reports::make_report_screen(h.app(), q);
    EXPECT_NE(dynamic_cast<reports::ReportScreen*>(classic.get()), nullptr);
}

}  // namespace
}  // namespace mviewer_test
