// A save of several masters inside quick::Savepoint under a disk that fails
// once at a chosen write, tried at every write the save makes: afterwards the
// company file holds all of the save or none of it (a dump equal to the one
// before), the lists in memory agree with the file, and the next save works.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>

#include "quick/conventions.h"
#include "quick/heads.h"
#include "quick/meta.h"
#include "quick_fixture.h"
#include "tests/support/fault_vfs.h"

namespace {

class QuickSavepointFaults : public qt::QuickCompany {
public:
    std::unique_ptr<testsupport::FaultVfs> vfs;
    int round = 0;

    void SetUp() override { vfs = std::make_unique<testsupport::FaultVfs>(); }
    void TearDown() override {
        b.db.close();
        vfs.reset();
    }

    // A fresh copy of the blank company, opened through the failing disk,
    // with a small page cache so the save writes all through, not only at
    // its end.
    void fresh() {
        b.db.close();
        const auto folder = dir.path() / std::to_string(10001 + round++);
        std::filesystem::create_directories(folder);
        path = (folder / "books.db").string();
        std::filesystem::copy_file(blank_company(), path);
        b.open_company(path);
        exec_sql(b.db, "PRAGMA cache_size=10");
    }

    // Heads, a bank account and flags made in one all-or-nothing save.
    void save_many() {
        quick::Savepoint sp(b);
        const std::int64_t walk_in = quick::walk_in_customer(b);
        quick::discount_ledger(b, true);
        quick::expense_head(b, "Rent");
        quick::asset_head(b, "Laptop", 15);
        const std::int64_t bank = quick::save_bank_ledger(b, 0, "Main Current", "0012", "ABCD0123456", 500000);
        quick::set_finance_company(b, walk_in, true);
        b.set_meta(quick::meta_key("qbank.", bank), "1|shop@upi|Shop");
        sp.commit();
    }

    bool all_in_memory() {
        for (const char* name : {"Walk-in Customer", "Discount Allowed", "Rent", "Laptop", "Main Current"})
            if (b.ledger_by_name(name) == nullptr) return false;
        return true;
    }
    bool none_in_memory() {
        for (const char* name : {"Walk-in Customer", "Discount Allowed", "Rent", "Laptop", "Main Current"})
            if (b.ledger_by_name(name) != nullptr) return false;
        return true;
    }
};

TEST_F(QuickSavepointFaults, AFailedWriteLeavesTheCompanyAsBefore) {
    fresh();
    const long start = vfs->writes;
    save_many();
    const long writes = vfs->writes - start;
    ASSERT_GT(writes, 2);

    int undone = 0;
    for (long k = 1; k <= writes; ++k) {
        for (const int code : {SQLITE_IOERR_WRITE, SQLITE_FULL}) {
            SCOPED_TRACE("write " + std::to_string(k) + " fails with " + std::to_string(code));
            fresh();
            const std::string before = dump();
            vfs->fail_write(k, code);
            std::string error;
            try {
                save_many();
            } catch (const std::exception& e) {
                error = e.what();
            }
            vfs->fail_write(0);
            EXPECT_EQ(sqlite3_get_autocommit(b.db.handle()), 1);
            EXPECT_EQ(rows("PRAGMA integrity_check"), "ok\n");
            if (error.empty()) {
                EXPECT_TRUE(all_in_memory());
                EXPECT_EQ(count("SELECT COUNT(*) FROM ledgers WHERE name IN ('Rent','Laptop','Main Current')"), 3);
                continue;
            }
            ++undone;
            EXPECT_EQ(dump(), before) << error;
            EXPECT_TRUE(none_in_memory()) << error;
            // The disk works again: the same save goes through whole.
            save_many();
            EXPECT_TRUE(all_in_memory());
            EXPECT_EQ(b.get_meta("qfin." + std::to_string(quick::ledger_id(b, "Walk-in Customer"))), "1");
        }
    }
    EXPECT_GT(undone, 0);
}

}  // namespace
