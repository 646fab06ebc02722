// The first download of an online company against the loopback server, with
// a company of three passes: it comes whole, each pass applied before the
// next pull; a failed pull in the middle pass leaves no folder; a document
// that fails there keeps the revision mark below it while the later ones come
// in, and the sync round fetches it again; a stuck server ends the pull.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include "app/app.h"
#include "books/books.h"
#include "books/company_create.h"
#include "books/sync_log.h"
#include "foundation/db.h"
#include "foundation/json.h"
#include "online/docs.h"
#include "online/session.h"
#include "online/sync.h"
#include "tests/online/server_fixture.h"
#include "tests/support/app_harness.h"

namespace fs = std::filesystem;

namespace {

// With the seed rows, more than two passes of ten pages of a thousand.
constexpr int kParties = 20500;
constexpr std::int64_t kPage = cloud::kPullPage;
constexpr std::int64_t kPass = cloud::kPullPage * docsync::kPullPagesPerPass;

// The source company and its documents as an upload sends them (made once).
struct Source {
    testsupport::TempDir dir;
    Books books;
    std::vector<docsync::Doc> docs;
    Source() {
        CompanyInfo info;
        info.name = "Patel Distributors";
        books.open_company(new_company(dir.str("Data"), info, 1));
        db::exec_sql(books.db,
                     "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i+1 FROM n WHERE i<" +
                         std::to_string(kParties - 1) +
                         ") INSERT INTO ledgers(name,grp) SELECT 'Party '||i,"
                         "(SELECT id FROM groups WHERE name='Sundry Debtors') FROM n");
        clear_outbox(books);
        fill_outbox_for_upload(books);
        std::int64_t last_id = 0;
        docs = docsync::read_outbox(books.db, 1'000'000, last_id);
    }
};

Source& source() {
    static Source s;
    return s;
}

// Ledgers and groups as uid | name | parent's uid, by uid.
std::vector<std::string> rows_by_uid(db::Database& d) {
    std::vector<std::string> out;
    for (const char* sql : {"SELECT l.uid,l.name,COALESCE(g.uid,'') FROM ledgers l LEFT JOIN groups g ON g.id=l.grp "
                            "ORDER BY l.uid",
                            "SELECT g.uid,g.name,COALESCE(p.uid,'') FROM groups g LEFT JOIN groups p ON p.id=g.parent "
                            "ORDER BY g.uid"}) {
        db::Statement st(d, sql);
        while (st.step())
            out.push_back(db::column_text(st, 0) + "|" + db::column_text(st, 1) + "|" + db::column_text(st, 2));
    }
    return out;
}

std::string integrity(db::Database& d) {
    db::Statement st(d, "PRAGMA integrity_check");
    return st.step() ? db::column_text(st, 0) : "";
}

// The sync_rev of a company file read on a connection of its own; -1 when it cannot be read.
std::int64_t mark_in_file(const std::string& path) {
    sqlite3* h = nullptr;
    std::int64_t v = -1;
    if (sqlite3_open_v2(path.c_str(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, "SELECT v FROM meta WHERE k='sync_rev'", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            v = std::stoll(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(h);
    return v;
}

// The "since" of every pull the server was asked for, in order; every one asked a page of 1000.
std::vector<std::int64_t> pulls_since(const office_test::OfficeServer& server) {
    std::vector<std::int64_t> out;
    for (const Json& e : server.requests(office_test::kRpcPath)) {
        const Json body = json_parse(e.get("body").text);
        if (body.get("action").text != "pull") continue;
        EXPECT_EQ(body.get("limit").text, std::to_string(kPage));
        out.push_back(std::stoll(body.get("since").text));
    }
    return out;
}

class OcDownloadOutside : public office_test::ServerSuite {
protected:
    void SetUp() override {
        ServerSuite::SetUp();
        if (IsSkipped()) return;
        testsupport::HarnessOptions o;
        o.settings = server().app_settings();
        h_ = std::make_unique<testsupport::AppHarness>(o);
        client().sign_in(office_test::kOwner, office_test::kOwnerPass);
        client().load_profile();
        app().offline = false;
        app().copy_sync_status();
        ASSERT_TRUE(app().signed_in);
    }
    void TearDown() override { h_.reset(); }

    testsupport::AppHarness& h() { return *h_; }
    App& app() { return h_->app(); }
    cloud::Client& client() { return cloud::account(app()).client; }

    // A server company holding the source's documents; `extra` (when given)
    // is pushed after the first `extra_at` of them. Returns its entry.
    cloud::Company put_company(const std::string& name, int number, const docsync::Doc* extra = nullptr,
                               std::size_t extra_at = 0) {
        const std::string id = server().make_company(name, "{}", number);
        const std::vector<docsync::Doc>& docs = source().docs;
        std::size_t from = 0;
        auto push_up_to = [&](std::size_t to) {
            for (; from < to; from += std::min<std::size_t>(2000, to - from)) {
                std::vector<docsync::Doc> part(docs.begin() + static_cast<std::ptrdiff_t>(from),
                                               docs.begin() + static_cast<std::ptrdiff_t>(std::min(to, from + 2000)));
                EXPECT_FALSE(client().push_docs(id, part, "import").refused);
            }
        };
        if (extra) {
            push_up_to(extra_at);
            EXPECT_FALSE(client().push_docs(id, {*extra}, "import").refused);
        }
        push_up_to(docs.size());
        app().online_companies = client().my_companies();
        for (const cloud::Company& c : app().online_companies)
            if (c.id == id) return c;
        ADD_FAILURE() << "the server does not list " << name;
        return {};
    }

    // open_online, then the App's events until the download's job ended.
    void download(const cloud::Company& co) {
        server().clear_log();
        app().open_online(co);
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(3);
        while (app().jobs.pending() != 0 || h().top_title() == "Please wait") {
            ASSERT_LT(std::chrono::steady_clock::now(), until) << "the download did not end";
            h().pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        h().pump();
    }

    std::string db_path(const cloud::Company& co) const {
        return (fs::path(h_->app().data_dir) / std::to_string(co.number) / "books.db").string();
    }

    std::unique_ptr<testsupport::AppHarness> h_;
};

// Every pull of the download asks from where the last one ended, and when it
// goes out every earlier pass is in the file with its mark: the documents of
// one pass at most are held at a time.
TEST_F(OcDownloadOutside, CompanyOfThreePassesComesWholePassByPass) {
    const cloud::Company co = put_company("Patel Whole", 5101);
    const std::int64_t total = static_cast<std::int64_t>(source().docs.size());
    ASSERT_GT(total, 2 * kPass);

    struct Seen {
        std::mutex m;
        std::vector<std::pair<std::int64_t, std::int64_t>> pulls;  // since, the file's mark then
    };
    auto seen = std::make_shared<Seen>();
    const std::string path = db_path(co);
    cloud::Transport inner = client().transport;
    client().transport = [inner, seen, path](const std::string& m, const std::string& u, const HttpHeaders& hd,
                                             const std::string& b) {
        if (b.find("\"action\":\"pull\"") != std::string::npos) {
            const std::int64_t since = std::stoll(json_parse(b).get("since").text);
            const std::int64_t mark = mark_in_file(path);
            std::lock_guard<std::mutex> g(seen->m);
            seen->pulls.emplace_back(since, mark);
        }
        return inner(m, u, hd, b);
    };

    download(co);
    ASSERT_TRUE(app().company_open) << h().status();
    // The company's own settings came with it: the source's name.
    EXPECT_EQ(h().status(), "Company ready: Patel Distributors");
    EXPECT_EQ(app().online_company.id, co.id);
    EXPECT_EQ(app().books.get_meta("sync_rev"), std::to_string(total));
    EXPECT_EQ(rows_by_uid(app().books.db), rows_by_uid(source().books.db));
    EXPECT_EQ(db::query_int(app().books.db, "SELECT COUNT(*) FROM ledgers WHERE name LIKE 'Party %'"), kParties);
    EXPECT_EQ(integrity(app().books.db), "ok");
    EXPECT_EQ(outbox_count(app().books), 0);
    // Filled with a rollback journal, the copy is open with the write-ahead log again.
    {
        db::Statement st(app().books.db, "PRAGMA journal_mode");
        ASSERT_TRUE(st.step());
        EXPECT_EQ(db::column_text(st, 0), "wal");
    }

    // One pull a page, each from the last revision of the page before.
    std::vector<std::int64_t> expected;
    for (std::int64_t since = 0; since <= total; since += kPage) expected.push_back(since);
    EXPECT_EQ(pulls_since(server()), expected);
    std::lock_guard<std::mutex> g(seen->m);
    ASSERT_EQ(seen->pulls.size(), expected.size());
    for (const auto& [since, mark] : seen->pulls) {
        SCOPED_TRACE(since);
        EXPECT_EQ(mark, since / kPass * kPass);
    }
}

// A pull that fails in the middle pass (two passes' worth of pages later the
// first pass is already in the file) fails the whole download: the folder
// made for it goes, the message shows, no company is open.
TEST_F(OcDownloadOutside, FailedPullInTheMiddlePassLeavesNothing) {
    const cloud::Company co = put_company("Patel Faults", 5102);
    struct Case {
        const char* name;
        const char* switches;
        std::string message;  // the status's beginning
    } cases[] = {
        {"503", R"({"fault_after_pulls":14,"fail_503":1})", "Service unavailable"},
        {"cut body", R"({"fault_after_pulls":14,"cut_body":1})", "No internet connection to the server ("},
    };
    const fs::path folder = fs::path(db_path(co)).parent_path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server().reset();
        server().set(c.switches);
        download(co);
        EXPECT_EQ(h().status().rfind(c.message, 0), 0u) << h().status();
        EXPECT_TRUE(h().status_error());
        EXPECT_FALSE(app().company_open);
        EXPECT_FALSE(fs::exists(folder));
        EXPECT_NE(h().top_title(), "Please wait");
        // The fault met the fifteenth pull, in the second pass; none came after it.
        const std::vector<std::int64_t> since = pulls_since(server());
        ASSERT_EQ(since.size(), 15u);
        EXPECT_EQ(since.back(), 14 * kPage);
    }
    // Nothing of the failed ones is left in the way of the next.
    server().reset();
    download(co);
    ASSERT_TRUE(app().company_open) << h().status();
    EXPECT_EQ(rows_by_uid(app().books.db), rows_by_uid(source().books.db));
}

// A document that fails to apply in the middle pass: the later ones come in,
// the mark stays just below it (so that no later pass moves it on), the pull
// goes on from the server's revision without fetching it again, and the sync
// round fetches it again afterwards.
TEST_F(OcDownloadOutside, DocumentThatFailsInTheMiddlePassIsFetchedAgainLater) {
    docsync::Doc bad;
    bad.kind = "voucher";
    bad.uid = "0123456789abcdef0123456789abcdef";
    bad.body = json_parse(R"({"vtype":"no-such-type","number":"1","date":20260502,"entries":[]})");
    const std::size_t at = 15000;  // its revision is 15001, in the second pass
    const cloud::Company co = put_company("Patel Problem", 5103, &bad, at);
    const std::int64_t total = static_cast<std::int64_t>(source().docs.size()) + 1;

    download(co);
    ASSERT_TRUE(app().company_open) << h().status();
    EXPECT_EQ(app().books.get_meta("sync_rev"), std::to_string(at));
    EXPECT_EQ(rows_by_uid(app().books.db), rows_by_uid(source().books.db));
    EXPECT_EQ(integrity(app().books.db), "ok");
    std::vector<std::int64_t> expected;
    for (std::int64_t since = 0; since <= total; since += kPage) expected.push_back(since);
    EXPECT_EQ(pulls_since(server()), expected);
    // Shown once, before the company was opened.
    EXPECT_EQ(app().status_text.rfind("Downloaded with 1 problem(s): voucher " + bad.uid + ": ", 0), 0u)
        << app().status_text;

    // The sync round starts from the mark: the document comes again, fails
    // again, and the mark stays where it was.
    server().clear_log();
    docsync::SyncState state;
    docsync::sync_once(app().books.db, state, docsync::transport_for(client()), co.id);
    const std::vector<std::int64_t> since = pulls_since(server());
    ASSERT_FALSE(since.empty());
    EXPECT_EQ(since.front(), static_cast<std::int64_t>(at));
    EXPECT_TRUE(state.error);
    EXPECT_NE(state.status.find("voucher " + bad.uid), std::string::npos) << state.status;
    EXPECT_EQ(app().books.get_meta("sync_rev"), std::to_string(at));
}

// A server that answers the same full page whatever is asked: the pull ends
// at the page that did not move the revision on, and the download with it.
TEST_F(OcDownloadOutside, StuckServerEndsTheDownload) {
    const cloud::Company co = put_company("Patel Stuck", 5104);
    server().set(R"({"stuck_pull":true})");
    download(co);
    ASSERT_TRUE(app().company_open) << h().status();
    EXPECT_EQ(pulls_since(server()), (std::vector<std::int64_t>{0, kPage}));
    EXPECT_EQ(app().books.get_meta("sync_rev"), std::to_string(kPage));
    EXPECT_EQ(integrity(app().books.db), "ok");
}

}  // namespace
