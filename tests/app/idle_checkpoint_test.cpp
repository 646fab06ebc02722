// The idle timer: once a whole tick passes with no key, the open company's
// log is copied into its file; never while keys come, a job holds the App's
// lock or a stepped save holds the company.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>

#include "app/app.h"
#include "foundation/db.h"
#include "platform/keys.h"
#include "tests/books/books_test_util.h"
#include "tests/support/app_harness.h"

namespace {

class IdleCheckpoint : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir.path() / "10001");
        path = (dir.path() / "10001" / "books.db").string();
        bt::make_company(path);
        App& app = h.app();
        app.books.open_company(path);
        app.company_open = true;
        exec_sql(app.books.db, "CREATE TABLE IF NOT EXISTS idle_probe(id INTEGER PRIMARY KEY, b BLOB)");
    }
    // Saves until the log holds more than the idle checkpoint's threshold.
    void fill_log() {
        db::Database& d = h.app().books.db;
        while (d.wal_pages() <= db::Database::wal_idle_pages) {
            db::Transaction tx(d);
            db::Statement ins(d, "INSERT INTO idle_probe(b) VALUES(zeroblob(4000))");
            for (int i = 0; i < 20; ++i) ins.run();
            tx.commit();
        }
    }
    int log_pages() { return h.app().books.db.wal_pages(); }

    testsupport::TempDir dir;
    testsupport::AppHarness h;
    std::string path;
};

TEST_F(IdleCheckpoint, TimerRunsEverySecondFromStartUp) {
    EXPECT_EQ(h.platform().timers().at(kTimerIdle), App::kIdleTickMs);
}

TEST_F(IdleCheckpoint, CopiesTheLogAfterAWholeIdleTickOnly) {
    fill_log();
    // Keys every half second: the user is never idle for a whole tick.
    for (int i = 0; i < 8; ++i) {
        h.press(plat::VK_DOWN);
        h.advance(App::kIdleTickMs / 2);
    }
    EXPECT_GT(log_pages(), db::Database::wal_idle_pages) << "checkpointed while keys came";
    h.advance(2 * App::kIdleTickMs);
    EXPECT_EQ(log_pages(), 0);
}

TEST_F(IdleCheckpoint, WaitsWhileSomethingHoldsTheCompany) {
    fill_log();
    App& app = h.app();
    {
        std::lock_guard<std::mutex> job(app.lock);  // a job at work on the books
        h.advance(3 * App::kIdleTickMs);
        EXPECT_GT(log_pages(), db::Database::wal_idle_pages);
    }
    {
        SyncHold stepped_save(app);
        db::Transaction open_save(app.books.db);
        h.advance(3 * App::kIdleTickMs);
        EXPECT_GT(log_pages(), db::Database::wal_idle_pages);
    }
    app.company_open = false;
    h.advance(3 * App::kIdleTickMs);
    EXPECT_GT(log_pages(), db::Database::wal_idle_pages);
    app.company_open = true;
    h.advance(2 * App::kIdleTickMs);
    EXPECT_EQ(log_pages(), 0);
}

}  // namespace
