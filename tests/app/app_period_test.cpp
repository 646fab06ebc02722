// The App's working period, Yes/No screen options and rights test.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/app.h"
#include "tests/books/books_test_util.h"
#include "tests/support/test_support.h"

namespace {

class AppOps : public ::testing::Test {
protected:
    // Builds a books database on disk and hands it to the App. The inner scope destroys the first
    // Books before app.books opens the same path, so the two never hold the file together.
    // company_open is set by hand because the open call goes to app.books and not through the App.
    void open_company(int fy_from, int books_from) {
        std::filesystem::create_directories(dir.path() / "10001");
        const std::string path = (dir.path() / "10001" / "books.db").string();
        bt::make_company(path);
        {
            Books b;
            b.db.open(path);
            b.set_meta("fy_from", std::to_string(fy_from));
            b.set_meta("books_from", std::to_string(books_from));
        }
        app.books.open_company(path);
        app.company_open = true;
    }

    // Declared before app, so that app, whose books lie in this folder, is destroyed first.
    testsupport::TempDir dir;
    App app;
};

// August 2024 falls in the financial year from 1 April 2024, but the books begin on 15 July, so
// the period starts at the later date. The end stays 31 March 2025.
TEST_F(AppOps, WorkingPeriodOfTheOpenCompany) {
    open_company(20240401, 20240715);
    app.today = 20240801;
    app.financial_year_window();
    EXPECT_EQ(app.period_from, 20240715);
    EXPECT_EQ(app.period_to, 20250331);

    // January belongs to the year that began the April before, so the period does not move.
    app.today = 20250115;
    app.recompute_period();
    EXPECT_EQ(app.period_from, 20240715);
    EXPECT_EQ(app.period_to, 20250331);

    // 1 April opens the next year. The books began before it, so the full year counts.
    app.today = 20250401;
    app.financial_year_window();
    EXPECT_EQ(app.period_from, 20250401);
    EXPECT_EQ(app.period_to, 20260331);

    app.today = 20240501;  // before the books begin
    app.financial_year_window();
    EXPECT_EQ(app.period_from, 20240715);
    EXPECT_EQ(app.period_to, 20250331);
}

// The stored key is "cfg." + scope + "." + name. The default counts only while nothing is stored;
// any stored text other than "Yes" then reads as false.
TEST_F(AppOps, ScreenOptionsReadYesExactly) {
    EXPECT_TRUE(app.cfg_yes("report.daybook", "narration", true));  // no company: the default
    EXPECT_FALSE(app.cfg_yes("report.daybook", "narration", false));

    open_company(20240401, 20240401);
    EXPECT_TRUE(app.cfg_yes("report.daybook", "narration", true));
    app.books.set_meta("cfg.report.daybook.narration", "Yes");
    EXPECT_TRUE(app.cfg_yes("report.daybook", "narration", false));
    app.books.set_meta("cfg.report.daybook.narration", "yes");
    EXPECT_FALSE(app.cfg_yes("report.daybook", "narration", true));
    app.books.set_meta("cfg.report.daybook.narration", "No");
    EXPECT_FALSE(app.cfg_yes("report.daybook", "narration", true));
    EXPECT_TRUE(app.cfg_yes("report.ledger", "narration", true));  // another scope
}

// With neither user nor role set, even an unknown right is granted.
TEST_F(AppOps, RightsApplyOnlyToALoggedInRole) {
    for (const char* key : {"view_reports", "enter_vouchers", "alter_company", "anything"}) {
        EXPECT_TRUE(app.has_right(key)) << key;
    }
    app.user = "ravi";
    app.role = "viewer";
    app.rights = {"view_reports"};
    EXPECT_TRUE(app.has_right("view_reports"));
    EXPECT_FALSE(app.has_right("enter_vouchers"));
    EXPECT_FALSE(app.has_right("View_Reports"));

    app.rights.clear();  // an empty set allows nothing while a user is recorded
    EXPECT_FALSE(app.has_right("view_reports"));

    // A role alone is enough for the rights set to be enforced.
    app.user.clear();  // an online role without a company login
    app.role = "accountant";
    app.rights = {"enter_vouchers"};
    EXPECT_TRUE(app.has_right("enter_vouchers"));
    EXPECT_FALSE(app.has_right("manage_users"));
}

}  // namespace
