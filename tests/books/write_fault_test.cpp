// Batches under a disk that fails once at a chosen write, tried at every write
// a batch makes: after the failure SQLite may have undone the whole batch, and
// a caller that keeps stepping must not get the rest saved or deleted one
// voucher at a time. Afterwards the company holds all of the batch or none of
// it, its history row tells the truth, and the next save works.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "books/bulk_delete.h"
#include "books/sales_saver.h"
#include "tests/support/fault_vfs.h"
#include "voucher_fixture.h"

namespace {

constexpr int kBatch = 20;

class WriteFault : public vt::Company {
public:
    std::unique_ptr<testsupport::FaultVfs> vfs;

    void SetUp() override {
        vt::Company::SetUp();
        vfs = std::make_unique<testsupport::FaultVfs>();
        b.open_company(path);  // again, through the failing disk
        b.working_date = 20270331;
    }
    void TearDown() override {
        b.db.close();
        vfs.reset();
    }
    // A small page cache makes the batch spill pages to the WAL while it runs,
    // so writes (and failures) happen at every step, not only at the commit.
    void small_cache() { exec_sql(b.db, "PRAGMA cache_size=10"); }

    std::vector<PlannedSale> plan(int first) {
        std::vector<PlannedSale> list(kBatch);
        for (int i = 0; i < kBatch; ++i)
            list[i].voucher = voucher("Sales", 20260501 + i % 20, {{debtor, first + i}, {sales, -(first + i)}}, debtor);
        return list;
    }

    // Steps the job one record at a time like a caller that keeps going after
    // errors (at most three), then drops it. Returns how many steps threw.
    template <class Job>
    int run_stubbornly(std::unique_ptr<Job>& job) {
        int errors = 0;
        for (int guard = 0; guard < 10 * kBatch && errors < 3; ++guard) {
            try {
                if (!job->step(1)) break;
            } catch (const std::runtime_error&) {
                ++errors;
            }
        }
        job.reset();
        return errors;
    }

    void expect_sound() {
        EXPECT_EQ(sqlite3_get_autocommit(b.db.handle()), 1);
        EXPECT_EQ(rows("PRAGMA integrity_check"), "ok\n");
        EXPECT_EQ(rows("PRAGMA foreign_key_check"), "");
        EXPECT_EQ(count("SELECT COUNT(*) FROM entries e LEFT JOIN vouchers v ON v.id=e.voucher WHERE v.id IS NULL"), 0);
    }
};

// Runs a job to its end on a healthy disk and returns the writes to fail in
// the runs that follow, counted from the job's start: the first and the last
// write of every step that writes (the commit is the last step's).
template <class Job>
std::vector<long> writes_of_every_step(testsupport::FaultVfs& vfs, std::unique_ptr<Job> job) {
    const long start = vfs.writes;
    std::vector<long> chosen;
    bool more = true;
    while (more) {
        const long before = vfs.writes;
        more = job->step(1);
        if (vfs.writes > before) {
            chosen.push_back(before - start + 1);
            if (vfs.writes - 1 > before) chosen.push_back(vfs.writes - start);
        }
    }
    return chosen;
}

TEST_F(WriteFault, SalesBatchIsSavedWholeOrNotAtAll) {
    small_cache();
    std::int64_t expected_vouchers = 0, expected_history = 0;
    auto list = plan(1000);
    const std::vector<long> chosen = writes_of_every_step(*vfs, std::make_unique<SalesSaver>(b, &list));
    ASSERT_GT(chosen.size(), static_cast<std::size_t>(kBatch));  // writes happen all through the batch
    expected_vouchers = kBatch;
    expected_history = 1;
    int undone = 0;
    for (const long k : chosen) {
        SCOPED_TRACE("write " + std::to_string(k) + " fails");
        for (const int code : {SQLITE_IOERR_WRITE, SQLITE_FULL}) {
            SCOPED_TRACE(code);
            list = plan(1000 + static_cast<int>(k) * 100);
            vfs->fail_write(k, code);
            auto job = std::make_unique<SalesSaver>(b, &list);
            const int errors = run_stubbornly(job);
            vfs->fail_write(0);
            const std::int64_t now = count("SELECT COUNT(*) FROM vouchers");
            const std::int64_t history =
                count("SELECT COUNT(*) FROM history WHERE action='Generated' AND info LIKE '%(Generate Sales)'");
            if (errors == 0 || now == expected_vouchers + kBatch) {
                // Saved whole (the failure hit something SQLite could retry).
                ASSERT_EQ(now, expected_vouchers + kBatch);
                ASSERT_EQ(history, expected_history + 1);
                expected_vouchers = now;
                expected_history = history;
            } else {
                ASSERT_EQ(now, expected_vouchers) << "part of a failed batch was kept";
                ASSERT_EQ(history, expected_history);
                ++undone;
            }
            expect_sound();
        }
    }
    EXPECT_GT(undone, 0);
    // The disk works again and so does saving.
    Voucher v = voucher("Sales", 20260601, {{debtor, 5}, {sales, -5}}, debtor);
    EXPECT_NO_THROW(save(v));
}

TEST_F(WriteFault, BulkDeleteIsDoneWholeOrNotAtAll) {
    b.no_history = true;
    std::vector<std::int64_t> ids;
    for (int i = 0; i < 3 * kBatch * kBatch; ++i)
        ids.push_back(save(voucher("Journal", 20260501, {{expense, 100 + i}, {cash, -(100 + i)}})));
    b.no_history = false;
    small_cache();
    std::size_t next = 0;  // the next batch of ids to delete
    auto batch = [&] {
        return std::vector<std::int64_t>(ids.begin() + static_cast<long>(next),
                                         ids.begin() + static_cast<long>(next + kBatch / 2));
    };
    // A first batch on a healthy disk chooses the writes to fail.
    const std::vector<long> chosen = writes_of_every_step(*vfs, std::make_unique<BulkDelete>(b, batch()));
    next += kBatch / 2;
    ASSERT_GT(chosen.size(), static_cast<std::size_t>(kBatch / 2));
    int undone = 0;
    for (const long k : chosen) {
        ASSERT_LE(next + kBatch / 2, ids.size());
        SCOPED_TRACE("write " + std::to_string(k) + " fails");
        const std::int64_t before = count("SELECT COUNT(*) FROM vouchers");
        const std::int64_t history = history_count();
        vfs->fail_write(k);
        auto job = std::make_unique<BulkDelete>(b, batch());
        const int errors = run_stubbornly(job);
        vfs->fail_write(0);
        const std::int64_t now = count("SELECT COUNT(*) FROM vouchers");
        if (now == before) {
            ASSERT_GT(errors, 0);
            ASSERT_EQ(history_count(), history);
            ++undone;
        } else {
            ASSERT_EQ(now, before - kBatch / 2) << "part of a failed delete was kept";
            ASSERT_EQ(history_count(), history + 1);
            ASSERT_EQ(last_history(), "Voucher|Deleted|" + std::to_string(kBatch / 2) +
                                          " vouchers|selected in a register\n");
            next += kBatch / 2;
        }
        expect_sound();
    }
    EXPECT_GT(undone, 0);
}

// A master save is one unit with its history row and its follow-ups (a
// branch's godown and the godowns switch): a write failing anywhere in it
// leaves all of it or none, the lists in memory agree with the file, and a
// new record that was not saved keeps id 0.
TEST_F(WriteFault, MasterSavesAreOneUnit) {
    struct Case {
        const char* name;
        const char* kind;  // history kind and table of the record
        std::function<std::int64_t&(int)> save;  // saves record n, returns its id member
    };
    Dim dim;
    Godown godown;
    Group group;
    VoucherType vtype;
    auto branch = [&](int n) -> std::int64_t& {
        dim = Dim{};
        dim.name = "Branch " + std::to_string(n);
        b.save_dim(dim);
        return dim.id;
    };
    const Case cases[] = {
        {"branch", "Branch", branch},
        {"tender", "Tender",
         [&](int n) -> std::int64_t& {
             dim = Dim{};
             dim.dkind = "Tender";
             dim.name = "Tender " + std::to_string(n);
             b.save_dim(dim);
             return dim.id;
         }},
        {"group", "Group",
         [&](int n) -> std::int64_t& {
             group = Group{};
             group.name = "Group " + std::to_string(n);
             group.parent = group_id("Indirect Expenses");
             b.save_group(group);
             return group.id;
         }},
        {"voucher type", "Voucher Type",
         [&](int n) -> std::int64_t& {
             vtype = VoucherType{};
             vtype.name = "Type " + std::to_string(n);
             vtype.base = "Journal";
             b.save_vtype(vtype);
             return vtype.id;
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const long start = vfs->writes;
        ASSERT_NE(c.save(++n), 0);
        const long total = vfs->writes - start;
        ASSERT_GT(total, 0);
        int failed = 0;
        for (long k = 1; k <= total; ++k) {
            SCOPED_TRACE("write " + std::to_string(k) + " of " + std::to_string(total) + " fails");
            const std::int64_t histories = history_count();
            const std::int64_t godowns = count("SELECT COUNT(*) FROM godowns");
            vfs->fail_write(k);
            std::int64_t* id = nullptr;
            bool saved = true;
            try {
                id = &c.save(++n);
            } catch (const std::runtime_error&) {
                saved = false;
            }
            vfs->fail_write(0);
            const bool dim_kind = std::string(c.kind) == "Branch" || std::string(c.kind) == "Tender";
            if (saved) {
                EXPECT_EQ(history_count(), histories + 1);
                if (dim_kind) {
                    EXPECT_EQ(count("SELECT COUNT(*) FROM godowns"), godowns + 1);
                }
                EXPECT_NE(*id, 0);
            } else {
                ++failed;
                EXPECT_EQ(history_count(), histories);
                EXPECT_EQ(count("SELECT COUNT(*) FROM godowns"), godowns);
                EXPECT_EQ(dim.id == 0 && group.id == 0 && vtype.id == 0, true);
            }
            // Every branch and tender has its godown; the lists match the file.
            EXPECT_EQ(count("SELECT COUNT(*) FROM dims d WHERE NOT EXISTS (SELECT 1 FROM godowns g WHERE "
                            "(d.dkind='Branch' AND g.branch=d.id AND g.tender=0) OR (d.dkind='Tender' AND g.tender=d.id))"),
                      0);
            EXPECT_EQ(static_cast<std::int64_t>(b.dims.size()), count("SELECT COUNT(*) FROM dims"));
            EXPECT_EQ(static_cast<std::int64_t>(b.groups.size()), count("SELECT COUNT(*) FROM groups"));
            EXPECT_EQ(static_cast<std::int64_t>(b.vtypes.size()), count("SELECT COUNT(*) FROM vtypes"));
            expect_sound();
            dim = Dim{};
            group = Group{};
            vtype = VoucherType{};
        }
        EXPECT_GT(failed, 0);
    }
    // The disk works again and a branch saves with its godown.
    EXPECT_NE(branch(++n), 0);
    EXPECT_TRUE(b.godown_by_name("Branch " + std::to_string(n) + " Godown"));
}

// The history row of a bulk delete counts the vouchers really deleted.
TEST_F(WriteFault, BulkDeleteHistoryCountsWhatWasDeleted) {
    const std::int64_t kept = save(voucher("Journal", 20260501, {{expense, 100}, {cash, -100}}));
    auto job = std::make_unique<BulkDelete>(b, std::vector<std::int64_t>{kept, kept + 50, kept + 51});
    while (job->step(1)) {
    }
    EXPECT_EQ(last_history(), "Voucher|Deleted|1 vouchers|selected in a register\n");
    EXPECT_EQ(job->deleted, 1u);
}

}  // namespace
