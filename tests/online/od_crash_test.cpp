// kill -9 of a child process in the middle of a push and in the middle of a
// pull and apply, then a restart: nothing lost (every document up to the
// copy's revision mark is in it), nothing doubled, sqlite3 finds the file
// sound, and both copies end equal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "online/sync.h"
#include "tests/online/od_fixture.h"
#include "tests/online/od_home.h"
#include "tests/online/server_fixture.h"

namespace {

using odtest::od_int;
using namespace std::chrono_literals;

// Runs passes of the home in a child process until it is killed (or done).
pid_t od_start_child(odtest::OdHome& home) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        int code = 0;
        try {
            Books books;
            books.open_company(home.co.path);
            docsync::SyncState state;
            for (int i = 0; i < 200; ++i) {
                docsync::PassOutcome o =
                    docsync::sync_once(books.db, state, docsync::transport_for(home.client), home.company);
                if (outbox_count(books.db) == 0 && o.next_pass_ms == 0) break;
            }
        } catch (...) {
            code = 3;
        }
        _exit(code);
    }
    return pid;
}

// Waits until the server has been asked for `action` at least once.
bool od_wait_for(const office_test::OfficeServer& server, const std::string& action) {
    for (auto until = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < until;
         std::this_thread::sleep_for(5ms))
        for (const Json& e : server.requests(office_test::kRpcPath))
            if (e.get("body").text.find("\"" + action + "\"") != std::string::npos) return true;
    return false;
}

// Every live document the server holds up to the copy's mark is in the copy.
std::string od_lost(const office_test::OfficeServer& server, const std::string& company, db::Database& d) {
    const std::int64_t mark = docsync::sync_rev(d);
    std::string lost;
    for (const Json& doc : server.docs(company)) {
        if (cloud::json_int(doc.get("rev")) > mark || cloud::json_flag(doc.get("deleted"))) continue;
        const std::string kind = doc.get("kind").text;
        for (const SyncTable& t : sync_tables())
            if (kind == t.kind &&
                od_int(d, std::string("SELECT COUNT(*) FROM ") + t.table + " WHERE uid='" + doc.get("uid").text + "'") != 1)
                lost += kind + " " + doc.get("uid").text + "\n";
    }
    return lost;
}

class OdSyncCrash : public ::testing::Test {
protected:
    office_test::OfficeServer server;
    std::string company;
    void SetUp() override {
        ASSERT_TRUE(server.running()) << "the loopback server did not start";
        company = server.make_company("Crash Traders");
    }
    void kill_child(pid_t pid) {
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
    }
};

TEST_F(OdSyncCrash, KilledDuringAPushLosesAndDoublesNothing) {
    auto a = std::make_unique<odtest::OdHome>(server, company);
    const std::int64_t party = odtest::od_ledger(a->db(), "Ravi Stores");
    for (int i = 0; i < 450; ++i) odtest::od_voucher(a->db(), party, 100 + i);
    a->upload();
    for (int i = 0; i < 450; ++i) odtest::od_voucher(a->db(), party, 5000 + i, 20260601);
    exec_sql(a->db(), "UPDATE vouchers SET narration='changed' WHERE id % 7 = 0");
    // The first push of the child waits on the server; the child dies meanwhile.
    server.clear_log();
    server.set(R"({"slow": 1.5, "slow_count": 1})");
    a->co.books.db.close();
    const pid_t pid = od_start_child(*a);
    ASSERT_TRUE(od_wait_for(server, "put_docs"));
    kill_child(pid);
    std::this_thread::sleep_for(2s);  // the server finishes the push it was given

    a->co.books.open_company(a->co.path);
    EXPECT_EQ(odtest::od_sqlite3_checks(a->co.path), "ok");
    EXPECT_GT(outbox_count(a->db()), 0);  // nothing was trimmed without an answer
    a->until_quiet();
    odtest::OdHome b(server, company);
    b.download();
    for (odtest::OdHome* h : {a.get(), &b}) {
        EXPECT_EQ(od_int(h->db(), "SELECT COUNT(*) FROM vouchers"), 900);
        EXPECT_EQ(od_int(h->db(), "SELECT COUNT(*) FROM vouchers WHERE narration='changed'"),
                  od_int(a->db(), "SELECT COUNT(*) FROM vouchers WHERE narration='changed'"));
        EXPECT_EQ(odtest::od_sqlite3_checks(h->co.path), "ok");
    }
    EXPECT_EQ(odtest::od_differences(odtest::od_snapshot(a->db()), odtest::od_snapshot(b.db())), "");
    int voucher_docs = 0;
    for (const Json& doc : server.docs(company)) voucher_docs += doc.get("kind").text == "voucher";
    EXPECT_EQ(voucher_docs, 900);
}

TEST_F(OdSyncCrash, KilledDuringAPullAndApplyLosesAndDoublesNothing) {
    odtest::OdHome a(server, company);
    const std::int64_t party = odtest::od_ledger(a.db(), "Ravi Stores");
    for (int i = 0; i < 2500; ++i) odtest::od_voucher(a.db(), party, 100 + i, 20260501 + i % 25);
    a.upload();
    const auto whole = odtest::od_snapshot(a.db());
    struct Case {
        const char* name;
        std::chrono::milliseconds after_pull;  // from the first pull request to the kill
    };
    const Case cases[] = {{"at the pull", 0ms}, {"soon after", 150ms}, {"while applying", 500ms}, {"late", 1200ms}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto b = std::make_unique<odtest::OdHome>(server, company);
        exec_sql(b->db(), "DELETE FROM meta WHERE k='sync_rev'");
        b->co.books.db.close();
        server.clear_log();
        const pid_t pid = od_start_child(*b);
        ASSERT_TRUE(od_wait_for(server, "pull"));
        std::this_thread::sleep_for(c.after_pull);
        kill_child(pid);

        b->co.books.open_company(b->co.path);
        EXPECT_EQ(odtest::od_sqlite3_checks(b->co.path), "ok");
        EXPECT_EQ(od_lost(server, company, b->db()), "");
        EXPECT_EQ(outbox_count(b->db()), 0);
        b->until_quiet();
        EXPECT_EQ(od_int(b->db(), "SELECT COUNT(*) FROM vouchers"), 2500);
        EXPECT_EQ(odtest::od_differences(whole, odtest::od_snapshot(b->db())), "");
    }
}

}  // namespace
