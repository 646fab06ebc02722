#pragma once
// A whole App on the headless back end with a small company open in the
// Modern mode, its home section alone on the stack, and the working date
// fixed so that drawings do not depend on the day the test runs.
#include <gtest/gtest.h>

#include <set>

#include <sqlite3.h>
#include <string>
#include <utility>

#include "app/app.h"
#include "app/progress_screen.h"
#include "books/company_create.h"
#include "tests/support/app_harness.h"
#include "ui/modern/master.h"

namespace modern_test {

// Counts the statements a database runs while it lives.
class StatementCount {
public:
    explicit StatementCount(sqlite3* db) : db_(db) {
        sqlite3_trace_v2(
            db_, SQLITE_TRACE_STMT,
            [](unsigned, void* ctx, void*, void*) -> int {
                ++*static_cast<int*>(ctx);
                return 0;
            },
            &count_);
    }
    ~StatementCount() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
    StatementCount(const StatementCount&) = delete;
    StatementCount& operator=(const StatementCount&) = delete;
    int count() const { return count_; }

private:
    sqlite3* db_;
    int count_ = 0;
};

class ModernApp : public ::testing::Test {
protected:
    // A record chosen by a key is read right after the frame that chose it
    // (the program waits for the keys to pause), so a key's effects are all
    // there when the key's pump returns.
    struct ReadAtOnce {
        unsigned kept = std::exchange(mui::master_read_delay_ms(), 0u);
        ~ReadAtOnce() { mui::master_read_delay_ms() = kept; }
    } read_at_once;
    testsupport::AppHarness h;
    std::string db_path;

    // Creates "Modern Test Traders" (books from 1-Apr-26), opens it and
    // shows the Modern home section.
    void open_company(bool inventory = true) {
        CompanyInfo info;
        info.name = "Modern Test Traders";
        info.fy_from = 20260401;
        info.books_from = 20260401;
        info.f_inventory = inventory;
        db_path = new_company(h.app().data_path, info, 0);
        App& a = h.app();
        a.classic_mode = false;
        a.books.open_company(db_path);
        a.company_open = true;
        a.today = 20260614;
        a.books.working_date = 20260614;
        a.period_from = 20260401;
        a.period_to = 20270331;
        a.show_section("home");
        h.repaint();
        // On a slow machine the home's figures take more than one slice and
        // show their box, which would take the test's first keys.
        for (int i = 0; i < 6000 && step_run_showing(a); ++i) h.advance(10);
    }

    // A company user with a role holding exactly these rights.
    void log_in_with(std::set<std::string> rights) {
        App& a = h.app();
        a.user = "clerk";
        a.role = "Clerk";
        a.online_company.role = "Clerk";
        a.rights = std::move(rights);
    }
};

}  // namespace modern_test
