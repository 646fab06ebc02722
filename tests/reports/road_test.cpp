// The main road through the real menus, in process: home menu, Display More
// Reports, Trial Balance, a group, a ledger, a month, a voucher, alter its
// amount, and back up to a trial balance that shows the new amount.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/app.h"
#include "app/joins.h"
#include "books/company_create.h"
#include "foundation/util.h"
#include "reports/screen.h"
#include "tests/support/app_harness.h"
#include "ui/classic/editor.h"

using namespace reports;

namespace {

TEST(Road, TrialBalanceToAVoucherAlteredAndBack) {
    testsupport::AppHarness h;
    App& a = h.app();
    CompanyInfo info;
    info.name = "Road Traders";
    info.fy_from = 20260401;
    info.books_from = 20260401;
    const std::string path = new_company(a.data_path, info, 0);
    a.classic_mode = true;
    a.books.open_company(path);
    {
        Ledger l;
        l.name = "Road Capital";
        l.grp = a.books.group_id_by_name("Capital Account");
        const std::int64_t capital = a.books.save_ledger(l);
        Voucher v;
        v.vtype = a.books.vtype_by_name("Receipt")->id;
        v.date = 20260401;
        Entry e1, e2;
        e1.ledger = a.books.ledger_by_name("Cash")->id;
        e1.amount = 100000;
        e2.ledger = capital;
        e2.amount = -100000;
        v.entries = {e1, e2};
        a.books.save_voucher(v);
    }
    a.company_open = true;
    a.today = 20260415;
    a.books.working_date = 20260415;
    a.period_from = 20260401;
    a.period_to = 20270331;
    a.retire_all();
    a.push(make_gateway(a));
    h.type("d");
    h.press(plat::VK_RETURN);
    ReportScreen* tb = h.top<ReportScreen>();
    ASSERT_NE(tb, nullptr) << h.top_title();
    EXPECT_EQ(tb->query.key, "tb");
    EXPECT_TRUE(h.drawn_text_contains("1,000.00"));
    h.press(plat::VK_RETURN);  // Capital Account
    h.press(plat::VK_RETURN);  // Road Capital: its months
    h.press(plat::VK_RETURN);  // April
    ASSERT_NE(h.top<ReportScreen>(), nullptr);
    EXPECT_EQ(h.top<ReportScreen>()->query.key, "ledger");
    h.press(plat::VK_RETURN);  // the receipt
    Editor* ed = h.top<Editor>();
    ASSERT_NE(ed, nullptr) << h.top_title();
    // Date, cash account, the ledger (typed again), then its amount: 1,000
    // becomes 1,500.
    h.script("{ENTER}{ENTER}Road Capital{ENTER}1500{ENTER}^a");
    ReportScreen* lv = h.top<ReportScreen>();
    ASSERT_NE(lv, nullptr) << h.top_title() << " / " << h.status();
    EXPECT_EQ(lv->query.key, "ledger");
    ASSERT_EQ(lv->table.sections.size(), 1u) << lv->error_text;
    ASSERT_FALSE(lv->table.sections[0].rows.empty()) << lv->error_text << " / " << h.status();
    EXPECT_EQ(lv->table.sections[0].rows[0].cells[6], "1,500.00");
    h.press(plat::VK_ESCAPE);
    h.press(plat::VK_ESCAPE);
    h.press(plat::VK_ESCAPE);
    EXPECT_EQ(h.top<ReportScreen>(), tb);
    h.repaint();
    EXPECT_TRUE(h.drawn_text_contains("1,500.00"));
    EXPECT_FALSE(h.drawn_text_contains("1,000.00"));
}

}  // namespace
