// The App's online account against the loopback server: the sealed session
// file and its permissions, signing out without waiting for the server or the
// App's lock, opening and downloading an online company, and no secret in the
// status line, stderr, the settings or any file of the home folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/app.h"
#include "books/books.h"
#include "books/company_create.h"
#include "books/sync_log.h"
#include "foundation/json.h"
#include "online/docs.h"
#include "online/session.h"
#include "platform/session_protect.h"
#include "tests/online/server_fixture.h"
#include "tests/support/app_harness.h"
#include "tests/support/run_command.h"

namespace fs = std::filesystem;

namespace {

using office_test::OfficeServer;

int oc_mode(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

// Pumps the App's events until done() holds or the time is up (by default far
// more than any machine needs: only a fault runs it out).
template <class Pred>
bool oc_wait(testsupport::AppHarness& h, Pred done,
             int ms = static_cast<int>(std::chrono::milliseconds(testsupport::kBlowUpLimit).count())) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        h.pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class OcSessionOutside : public office_test::ServerSuite {
protected:
    void SetUp() override {
        ServerSuite::SetUp();
        if (IsSkipped()) return;
        testsupport::HarnessOptions o;
        o.settings = server().app_settings();
        h_ = std::make_unique<testsupport::AppHarness>(o);
        server().clear_log();
    }
    void TearDown() override { h_.reset(); }

    testsupport::AppHarness& h() { return *h_; }
    App& app() { return h_->app(); }
    cloud::Client& client() { return cloud::account(app()).client; }

    // Signs the App's client in as the owner, as the sign-in form's job does.
    void sign_in() {
        client().sign_in(office_test::kOwner, office_test::kOwnerPass);
        client().load_profile();
        app().online_companies = client().my_companies();
        app().offline = false;
        app().copy_sync_status();
        ASSERT_TRUE(app().signed_in);
    }

    std::unique_ptr<testsupport::AppHarness> h_;
};

TEST_F(OcSessionOutside, ClientIsSetUpFromTheSettings) {
    EXPECT_EQ(client().auth_url, server().auth_url());
    EXPECT_EQ(client().rpc_url, server().rpc_url());
    EXPECT_EQ(client().auth_key, office_test::kAuthKey);
    EXPECT_EQ(client().rpc_key, office_test::kRpcKey);
    EXPECT_TRUE(client().transport);
    EXPECT_GT(client().clock(), 1'700'000'000);
    EXPECT_TRUE(cloud::server_configured(app()));
    // The CA setting alone makes the server's authority trusted.
    http_detail::set_ca_file("");
    cloud::prepare_client(app());
    EXPECT_NO_THROW(client().sign_in(office_test::kOwner, office_test::kOwnerPass));
    // The settings file keeps the five values as they were given.
    app().save_settings();
    const std::string ini = testsupport::read_file(app().settings_path);
    EXPECT_NE(ini.find("OnlineRpc=" + server().rpc_url() + "\r\n"), std::string::npos);
    EXPECT_NE(ini.find("OnlineCA=" + server().ca_path() + "\r\n"), std::string::npos);
}

TEST_F(OcSessionOutside, SessionFileIsSealedPrivateAndReadsBack) {
    sign_in();
    server().make_company("Zeta Works", R"({"owner@office.test":"owner"})");
    server().make_company("Alpha Stores", R"({"owner@office.test":"owner"})");
    app().online_companies = client().my_companies();
    ASSERT_GE(app().online_companies.size(), 2u);
    // A home folder made earlier with the usual 0755 is made private.
    fs::permissions(h().home(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    app().save_session();

    const fs::path file = app().session_path;
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(oc_mode(file), 0600);
    EXPECT_EQ(oc_mode(session_key_path()), 0600);
    EXPECT_EQ(oc_mode(file.parent_path()), 0700);
    const std::string sealed = testsupport::read_file(file);
    EXPECT_EQ(sealed.find(client().refresh_token), std::string::npos);
    EXPECT_EQ(sealed.find(office_test::kOwner), std::string::npos);

    std::string text;
    ASSERT_TRUE(unprotect_session(file.string(), text));
    EXPECT_EQ(text, cloud::session_json(app()));
    const Json s = json_parse(text);
    ASSERT_EQ(s.members.size(), 7u);
    const char* order[] = {"email", "refresh", "user", "name", "admin", "server", "companies"};
    for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(s.members[i].first, order[i]);
    EXPECT_EQ(s.get("email").text, office_test::kOwner);
    EXPECT_EQ(s.get("refresh").text, client().refresh_token);
    EXPECT_EQ(s.get("name").text, "Asha Owner");
    EXPECT_TRUE(s.get("admin").flag);
    EXPECT_EQ(s.get("server").text, server().auth_url());
    ASSERT_EQ(s.get("companies").items.size(), app().online_companies.size());
    for (const Json& c : s.get("companies").items) {
        std::vector<std::string> perms;
        for (const Json& p : c.get("perms").items) perms.push_back(p.text);
        EXPECT_TRUE(std::is_sorted(perms.begin(), perms.end()));
        EXPECT_EQ(perms.size(), 10u);
        EXPECT_EQ(c.get("number").type, Json::Number);
    }

    // A changed byte anywhere is refused, and so is another user's key.
    for (std::size_t at : {std::size_t{5}, sealed.size() / 2, sealed.size() - 1}) {
        SCOPED_TRACE(at);
        std::string bad = sealed;
        bad[at] = static_cast<char>(bad[at] ^ 0x01);
        testsupport::write_file(file, bad);
        std::string out;
        EXPECT_FALSE(unprotect_session(file.string(), out));
    }
    testsupport::write_file(file, sealed);
    fs::remove(session_key_path());
    std::string out;
    EXPECT_FALSE(unprotect_session(file.string(), out));
}

TEST_F(OcSessionOutside, SignedOutSessionDeletesTheFile) {
    sign_in();
    app().save_session();
    ASSERT_TRUE(fs::exists(app().session_path));
    client().refresh_token.clear();
    app().save_session();
    EXPECT_FALSE(fs::exists(app().session_path));
}

// Signing out empties everything at once; the logout reaches the server from
// a job of its own, while the window goes on. The server holds its answers
// until the test lets them go, so sign-out coming back at all, with the
// logout still waiting, shows it never waited for the server.
TEST_F(OcSessionOutside, SignOutNeverWaitsForTheServer) {
    sign_in();
    app().save_session();
    server().set(R"({"hold":true})");
    app().sign_out();
    EXPECT_GT(app().jobs.pending(), 0u);  // the logout waits on the server
    server().set(R"({"hold":false})");
    EXPECT_FALSE(app().signed_in);
    EXPECT_TRUE(app().online_companies.empty());
    EXPECT_FALSE(fs::exists(app().session_path));
    EXPECT_TRUE(client().access_token.empty());
    EXPECT_TRUE(client().refresh_token.empty());
    EXPECT_EQ(h().top_title(), "Select Company");
    ASSERT_TRUE(oc_wait(h(), [&] { return app().jobs.pending() == 0; }));
    EXPECT_EQ(server().requests("/auth/v1/logout").size(), 1u);
}

// A job (a sync pass, say) holds the App's lock: sign-out does not wait for
// it; the client is emptied and the logout sent as soon as the job lets go.
TEST_F(OcSessionOutside, SignOutWhileAJobHoldsTheLock) {
    sign_in();
    std::unique_lock<std::mutex> held(app().lock);
    app().sign_out();  // this thread holds the lock: a sign-out that waited for it would never end
    EXPECT_FALSE(app().signed_in);
    EXPECT_FALSE(fs::exists(app().session_path));
    EXPECT_TRUE(server().requests("/auth/v1/logout").empty());

    held.unlock();
    app().copy_sync_status();  // what the end of the job does
    EXPECT_TRUE(client().refresh_token.empty());
    EXPECT_FALSE(app().signed_in);
    ASSERT_TRUE(oc_wait(h(), [&] { return app().jobs.pending() == 0; }));
    EXPECT_EQ(server().requests("/auth/v1/logout").size(), 1u);
}

// The same with a real job: a call under the lock that the server holds
// unanswered, and sign-out meanwhile.
TEST_F(OcSessionOutside, SignOutDuringASlowCall) {
    sign_in();
    server().set(R"({"hold":true})");
    app().busy("Opening your companies", [this] { client().my_companies(); }, [] {});
    ASSERT_TRUE(oc_wait(h(), [&] { return !server().requests(office_test::kRpcPath).empty(); }));
    app().sign_out();
    EXPECT_GT(app().jobs.pending(), 0u);  // the call is still unanswered
    server().set(R"({"hold":false})");
    EXPECT_FALSE(app().signed_in);
    ASSERT_TRUE(oc_wait(h(), [&] { return app().jobs.pending() == 0 && !server().requests("/logout").empty(); }));
    EXPECT_TRUE(client().access_token.empty());
    EXPECT_TRUE(client().refresh_token.empty());
    EXPECT_FALSE(app().signed_in);
    EXPECT_FALSE(fs::exists(app().session_path));
}

TEST_F(OcSessionOutside, OpenOnlineRefusesWhatItMustNotTouch) {
    const fs::path data = app().data_dir;
    CompanyInfo other;
    other.name = "Local Only";
    const std::string other_db = new_company(data.string(), other, 55);
    const std::string before = testsupport::read_file(other_db);
    fs::create_directories(data / "56");
    testsupport::write_file(data / "56" / "notes.txt", "mine");

    struct Case {
        const char* name;
        int number;
        bool signed_in;
        const char* message;
    } cases[] = {
        {"number 0", 0, true, "The server gave Remote the number 0, which cannot name a data folder (1 to 999,999,999)"},
        {"negative number", -3, true, "The server gave Remote the number -3, which cannot name a data folder (1 to 999,999,999)"},
        {"number too large", 1'000'000'000, true,
         "The server gave Remote the number 1000000000, which cannot name a data folder (1 to 999,999,999)"},
        {"folder of another company", 55, true, "Data folder 55 holds a different company. Move it away and try again."},
        {"folder with other files", 56, true, "Data folder 56 is already in use"},
        {"offline without a copy", 57, false, "Connect to the internet once to download this company"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.signed_in)
            sign_in();
        else
            app().offline = true;
        cloud::Company co;
        co.id = "remote-id";
        co.name = "Remote";
        co.number = c.number;
        app().open_online(co);
        EXPECT_EQ(h().status(), c.message);
        EXPECT_FALSE(app().company_open);
        app().offline = false;
    }
    EXPECT_EQ(testsupport::read_file(other_db), before);
    EXPECT_EQ(testsupport::read_file(data / "56" / "notes.txt"), "mine");
    EXPECT_FALSE(fs::exists(data / "57"));
    EXPECT_FALSE(fs::exists(data / "0"));
}

// The company pushed from one copy is downloaded into a new folder, opened and
// linked; a failed download leaves no folder behind.
TEST_F(OcSessionOutside, DownloadsACompanyAndCleansUpAFailedOne) {
    sign_in();
    const std::string id = server().make_company("Mehta Traders", R"({})", 4321);

    // The documents of a real company, as an upload sends them.
    testsupport::TempDir src;
    CompanyInfo info;
    info.name = "Mehta Traders";
    Books books;
    books.open_company(new_company(src.str("Data"), info, 1));
    db::exec_sql(books.db, "INSERT INTO ledgers(name,grp) VALUES('Shree Ganesh Agencies',"
                  "(SELECT id FROM groups WHERE name='Sundry Debtors'))");
    clear_outbox(books);
    fill_outbox_for_upload(books);
    std::int64_t last_id = 0;
    std::vector<docsync::Doc> docs = docsync::read_outbox(books.db, 100000, last_id);
    ASSERT_GT(docs.size(), 10u);
    for (std::size_t i = 0; i < docs.size(); i += 200) {
        std::vector<docsync::Doc> pass(docs.begin() + static_cast<std::ptrdiff_t>(i),
                                       docs.begin() + static_cast<std::ptrdiff_t>(std::min(docs.size(), i + 200)));
        ASSERT_FALSE(client().push_docs(id, pass, "import").refused);
    }
    app().online_companies = client().my_companies();
    cloud::Company co;
    for (const cloud::Company& c : app().online_companies)
        if (c.id == id) co = c;
    ASSERT_EQ(co.number, 4321);

    // First a download that fails: the folder it made goes again.
    const fs::path folder = fs::path(app().data_dir) / "4321";
    server().set(R"({"fail_503":1})");
    app().open_online(co);
    ASSERT_TRUE(oc_wait(h(), [&] { return app().jobs.pending() == 0 && h().top_title() != "Please wait"; }));
    h().pump();
    EXPECT_EQ(h().status(), "Service unavailable");
    EXPECT_FALSE(fs::exists(folder));

    app().open_online(co);
    ASSERT_TRUE(oc_wait(h(), [&] { return app().company_open; }));
    EXPECT_EQ(app().online_company.id, id);
    EXPECT_EQ(app().books.get_meta("sync_company"), id);
    EXPECT_EQ(app().books.get_meta("sync_rev"), std::to_string(docs.size()));
    EXPECT_EQ(db::query_int(app().books.db, "SELECT COUNT(*) FROM ledgers WHERE name='Shree Ganesh Agencies'"), 1);
    EXPECT_EQ(outbox_count(app().books), 0);
    EXPECT_EQ(h().status(), "Company ready: Mehta Traders");

    // Opened again, the local copy serves without a word to the server.
    app().close_company();
    // Closing refreshes the company list in the background; that ends first.
    ASSERT_TRUE(oc_wait(h(), [&] { return app().jobs.pending() == 0; }));
    server().clear_log();
    app().open_online(co);
    EXPECT_TRUE(app().company_open);
    EXPECT_EQ(app().online_company.id, id);
    EXPECT_TRUE(server().log().empty());
}

// Sign-in refusals, a wrong code, a renewal and a sign-out leave no password,
// token or code in the status line, on stderr, in the settings file or in any
// file of the home folder (grep reads them all, session.dat included).
TEST_F(OcSessionOutside, NoSecretLeavesMemoryOutside) {
    std::vector<std::string> statuses;
    std::vector<std::string> secrets = {office_test::kOwnerPass, office_test::kTotpPass, "wrong-password-77"};
    testing::internal::CaptureStderr();
    auto run = [&](std::function<void()> work) {
        bool finished = false;
        app().busy("Signing in", std::move(work), [&] { finished = true; },
                   [&](const std::string& m) {
                       app().show_message(m, true);
                       finished = true;
                   });
        ASSERT_TRUE(oc_wait(h(), [&] { return finished; }));
        statuses.push_back(app().status_text);
    };
    run([&] { client().sign_in(office_test::kOwner, "wrong-password-77"); });
    run([&] { client().sign_in(office_test::kTotp, office_test::kTotpPass); });
    const std::string good = server().code(office_test::kTotp);
    const std::string wrong = good == "000000" ? "111111" : "000000";
    secrets.push_back(wrong);
    secrets.push_back(client().access_token);
    secrets.push_back(client().refresh_token);
    run([&] { client().verify_factor(wrong); });
    run([&] { client().verify_factor(server().code(office_test::kTotp)); });
    secrets.push_back(client().access_token);
    secrets.push_back(client().refresh_token);
    server().set(R"({"rpc_401":1})");
    run([&] { client().my_companies(); });
    secrets.push_back(client().access_token);
    secrets.push_back(client().refresh_token);
    app().copy_sync_status();
    app().save_session();
    app().save_settings();
    app().sign_out();
    ASSERT_TRUE(oc_wait(h(), [&] { return app().jobs.pending() == 0; }));
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(statuses[0], "Wrong email or password");
    EXPECT_EQ(statuses[2], "Wrong or expired code - try the current one");
    for (const std::string& secret : secrets) {
        ASSERT_GE(secret.size(), 6u);
        for (const std::string& s : statuses) EXPECT_EQ(s.find(secret), std::string::npos) << s;
        EXPECT_EQ(err.find(secret), std::string::npos);
        const std::string pattern = h().home().string() + "/oc_secret.txt";
        testsupport::write_file(pattern, secret);
        // grep answers 1 when nothing matches: said aloud, so that it is no silent failure.
        const testsupport::CommandRun g = testsupport::run_command(
            "grep -r -l -F -f '" + pattern + "' --exclude=oc_secret.txt '" + h().home().string() +
            "'; echo \"grep=$?\"");
        EXPECT_EQ(g.output, "grep=1\n") << "found in: " << g.output;
        fs::remove(pattern);
    }
}

}  // namespace
