// The Modern report viewer on a small company: the run and its failure, the
// levels and the search over the loaded rows, the period and date fields,
// the keys and the wheel, drilling to a ledger, a voucher and a party, the
// refusal without view_reports, and which screen make_report_screen gives
// in each mode.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/app.h"
#include "platform/keys.h"
#include "reports/screen.h"
#include "tests/ui/modern/mviewer_fixture.h"

namespace mviewer_test {
namespace {

class ViewerReport : public ViewerApp {
protected:
    void SetUp() override {
        ViewerApp::SetUp();
        voucher("Sales", 20260502, party, sales, 1180000, party);
        voucher("Purchase", 20260503, purchase, party, 500000, party);
        voucher("Receipt", 20260610, cash, party, 300000, party);
        voucher("Payment", 20260611, rent, bank, 45000, 0, "June rent");
        stock_journal(20260612, 3);
    }
};

TEST_F(ViewerReport, RunsTheReportAndShowsItsCards) {
    mui::MReport* r = open_report("bs");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->runs, 1) << "run once, in the constructor";
    EXPECT_EQ(r->title(), r->table.title);
    EXPECT_FALSE(r->table.sections.empty());
    EXPECT_TRUE(h.drawn_text_contains(r->table.title));
    EXPECT_TRUE(h.drawn_text_contains("Export"));
    EXPECT_TRUE(h.drawn_text_contains("Detailed"));
    EXPECT_EQ(r->kit.value("period"), "Custom");
    EXPECT_EQ(r->kit.value("from"), "1-Apr-26");
    EXPECT_EQ(r->kit.value("to"), "31-Mar-27");
    // Painting again, hovering and turning the wheel never run it again.
    h.repaint();
    h.move(h.app().sidebar_w + 300, 300);
    h.wheel(-120);
    EXPECT_EQ(r->runs, 1);
}

}  // namespace
}  // namespace mviewer_test
