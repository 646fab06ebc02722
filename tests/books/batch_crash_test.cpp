// Batches survive a crash whole or not at all: a child process saves a long
// list of vouchers (SalesSaver) or deletes one (BulkDelete) and is killed
// with SIGKILL at random moments; after each kill the database must pass
// SQLite's integrity check and hold either the whole batch or none of it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "books/bulk_delete.h"
#include "books/sales_saver.h"
#include "voucher_fixture.h"

namespace {

namespace fs = std::filesystem;

// The sanitized build saves some twenty times slower: a tenth of the batch keeps
// enough runs within the time allowed.
constexpr int kScale = testsupport::kSanitized ? 10 : 1;
constexpr int kBase = 2500 / kScale;   // vouchers in the company before each run
constexpr int kCrashBatch = 2500 / kScale;  // vouchers saved or deleted by one batch

struct Masters {
    std::int64_t party, sales, tax, item, sales_type;
};

Masters masters_of(Books& b) {
    return {b.ledger_by_name("Ravi Stores")->id, b.ledger_by_name("Sales")->id, b.ledger_by_name("Output GST")->id,
            b.item_by_name("Widget")->id, b.vtype_by_name("Sales")->id};
}

// A sales invoice: party, sales and tax entries, two item lines.
Voucher sale(const Masters& m, int i) {
    Voucher v;
    v.vtype = m.sales_type;
    v.date = 20260401 + (i % 28);
    v.party = m.party;
    const std::int64_t a = 10000 + i, c = 20000 + i, tax = (a + c) / 10;
    v.entries.push_back(Entry{0, m.party, a + c + tax, {}, {}, {}});
    Entry s{0, m.sales, -(a + c), {}, {}, {}};
    InvLine l1;
    l1.item = m.item;
    l1.qty = 1;
    l1.amount = a;
    InvLine l2 = l1;
    l2.qty = 2;
    l2.amount = c;
    s.inv = {l1, l2};
    v.entries.push_back(s);
    v.entries.push_back(Entry{0, m.tax, -tax, {}, {}, {}});
    return v;
}

std::vector<PlannedSale> plan(const Masters& m, int n, int offset) {
    std::vector<PlannedSale> list(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) list[static_cast<std::size_t>(i)].voucher = sale(m, offset + i);
    return list;
}

// What the child does; never returns.
[[noreturn]] void child_run(const std::string& path, bool saving) {
    int rc = 0;
    try {
        Books b;
        b.open_company(path);
        const Masters m = masters_of(b);
        if (saving) {
            const auto list = plan(m, kCrashBatch, kBase);
            SalesSaver job(b, &list);
            while (job.step(100)) {
            }
        } else {
            std::vector<std::int64_t> ids;
            for (std::int64_t id = 1; id <= kCrashBatch; ++id) ids.push_back(id);
            BulkDelete job(b, std::move(ids));
            while (job.step(200)) {
            }
        }
    } catch (...) {
        rc = 3;
    }
    _exit(rc);
}

struct State {
    std::string integrity;
    std::int64_t vouchers, entries, inv, bills, generated, deleted;
};

State read_state(const std::string& path) {
    db::Database d;
    d.open(path);
    State s;
    s.integrity = bt::integrity(d);
    s.vouchers = db::query_int(d, "SELECT COUNT(*) FROM vouchers");
    s.entries = db::query_int(d, "SELECT COUNT(*) FROM entries");
    s.inv = db::query_int(d, "SELECT COUNT(*) FROM inv");
    s.bills = db::query_int(d, "SELECT COUNT(*) FROM bills");
    s.generated = db::query_int(d, "SELECT COUNT(*) FROM history WHERE action='Generated'");
    s.deleted = db::query_int(d, "SELECT COUNT(*) FROM history WHERE action='Deleted'");
    return s;
}

TEST(BatchCrash, KilledBatchesLeaveAllOrNothing) {
    testsupport::TempDir dir;
    fs::create_directories(dir.path() / "10001");
    const std::string tmpl = (dir.path() / "10001" / "books.db").string();
    {
        bt::make_company(tmpl);
        Books b;
        b.open_company(tmpl);
        exec_sql(b.db,
                 "INSERT INTO ledgers(name,grp,billwise) VALUES('Ravi Stores',(SELECT id FROM groups WHERE "
                 "name='Sundry Debtors'),1),('Sales',(SELECT id FROM groups WHERE name='Sales Accounts'),0),"
                 "('Output GST',(SELECT id FROM groups WHERE name='Duties & Taxes'),0);"
                 "INSERT INTO items(name) VALUES('Widget');");
        b.load_masters();
        b.add_extra_indexes();
        const auto list = plan(masters_of(b), kBase, 0);
        SalesSaver job(b, &list);
        while (job.step(500)) {
        }
    }
    const State base = read_state(tmpl);
    ASSERT_EQ(base.integrity, "ok\n");
    ASSERT_EQ(base.vouchers, kBase);

    const fs::path run_dir = dir.path() / "run";
    const std::string run = (run_dir / "books.db").string();
    auto fresh_copy = [&] {
        fs::remove_all(run_dir);
        fs::create_directories(run_dir);
        fs::copy_file(tmpl, run);
    };

    // How long an uninterrupted batch takes, so that kills land all over it.
    auto timed = [&](bool saving) {
        fresh_copy();
        const auto t0 = std::chrono::steady_clock::now();
        const pid_t pid = fork();
        if (pid == 0) child_run(run, saving);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0).count();
    };
    long long save_us = timed(true);
    const State saved_all = read_state(run);
    ASSERT_EQ(saved_all.vouchers, kBase + kCrashBatch);
    long long delete_us = timed(false);
    const State deleted_all = read_state(run);
    ASSERT_EQ(deleted_all.vouchers, kBase - kCrashBatch);

    std::mt19937 rng(20260401);
    int runs = 0, killed = 0, none = 0, whole = 0;
    const auto started = std::chrono::steady_clock::now();
    // Kills go on until there are enough of them or the time budget ends (a
    // stalled machine; a busy one, eight builds at once, needs about 150 s):
    // only a wrong state fails, and a handful of kills must have landed.
    constexpr int kWantedKills = 40, kFewestKills = 5;
    for (int i = 0; killed < kWantedKills; ++i) {
        const bool saving = i % 2 == 0;
        long long& span = saving ? save_us : delete_us;
        const long long delay = std::uniform_int_distribution<long long>(0, span + span / 10)(rng);
        fresh_copy();
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) child_run(run, saving);
        std::this_thread::sleep_for(std::chrono::microseconds(delay));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFSIGNALED(status)) {
            ++killed;
        } else {
            // The batch ran faster than when it was timed (a busy machine
            // calmed down): aim the next kills earlier.
            span = span * 4 / 5 + 1;
        }
        ++runs;

        const State s = read_state(run);
        ASSERT_EQ(s.integrity, "ok\n") << "run " << i << " delay " << delay;
        const State& done = saving ? saved_all : deleted_all;
        const bool is_none = s.vouchers == base.vouchers && s.entries == base.entries && s.inv == base.inv &&
                             s.bills == base.bills && s.generated == base.generated && s.deleted == base.deleted;
        const bool is_whole = s.vouchers == done.vouchers && s.entries == done.entries && s.inv == done.inv &&
                              s.bills == done.bills && s.generated == done.generated && s.deleted == done.deleted;
        EXPECT_TRUE(is_none || is_whole) << "run " << i << (saving ? " saving" : " deleting") << " delay " << delay
                                         << ": " << s.vouchers << " vouchers";
        none += is_none;
        whole += is_whole;
        if (std::chrono::steady_clock::now() - started > std::chrono::seconds(300)) break;
    }
    EXPECT_GE(killed, kFewestKills) << "too few kills landed to mean anything";
    // With every kill wanted made, some fell before the batch's commit.
    if (killed >= kWantedKills) {
        EXPECT_GT(none, 0);
    }
    RecordProperty("runs", runs);
    std::printf("[batch crash] %d runs, %d killed, %d none, %d whole (save %lld us, delete %lld us)\n", runs, killed,
                none, whole, save_us, delete_us);
}

}  // namespace
