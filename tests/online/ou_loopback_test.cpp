// The online screens against the loopback office server (python3, https with
// its own authority): the company menu's sign-in row with and without a
// server, a sign-in with a TOTP code, the ONLINE rows, creating and moving a
// company online, and the members of a company with a refusal.
#include <filesystem>
#include <memory>

#include "books/sync_log.h"
#include "online/members.h"
#include "tests/online/ou_fixture.h"
#include "tests/online/server_fixture.h"
#include "ui/classic/company_select.h"
#include "ui/classic/menu.h"

namespace fs = std::filesystem;

namespace ou_test {
namespace {

// Drives the App by script keys and menu rows against an office server running as a child process,
// then checks the screens, the status line and what the server logged. The fixture starts a server
// for each test and hands its addresses, keys and authority file to a new App through the settings
// text. Tests sign in from the company menu and go on from the screen that leaves on top. Network
// work runs in the background, so a test settles after the key or row that starts it and before it
// reads a result.
std::string server_settings(const office_test::OfficeServer& s) {
    return "Mode=Tally\r\nOnlineAuth=" + s.auth_url() + "\r\nOnlineAuthKey=" + office_test::kAuthKey +
           "\r\nOnlineRpc=" + s.rpc_url() + "\r\nOnlineRpcKey=" + office_test::kRpcKey + "\r\nOnlineCA=" + s.ca_path() +
           "\r\n";
}

// Member order matters: hp is declared after server and so destroyed first, which means the App is
// gone before the server process is stopped.
class OnlineUiOutside : public ::testing::Test {
protected:
    office_test::OfficeServer server;
    std::unique_ptr<testsupport::AppHarness> hp;

    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no test reaches h() while
        // hp is still null.
        ASSERT_TRUE(server.running());
        testsupport::HarnessOptions o;
        o.settings = server_settings(server);
        // The harness can only be built now, because the settings carry the port the server picked
        // when it started.
        hp = std::make_unique<testsupport::AppHarness>(o);
    }
    testsupport::AppHarness& h() { return *hp; }

    void settle() { ou_settle(h()); }
    // Settling here means a job started by the last key, such as a sign-in request, has ended
    // before the caller looks at the screen.
    void play(const std::string& keys) {
        h().script(keys);
        settle();
    }
    // Null when the top screen is not a form. Tests fetch it again after each play, since the keys
    // may have closed that form or put another in its place.
    FormEditor* form() { return h().top<FormEditor>(); }
    // The labels of the company menu (Alt+K), which stays open.
    std::vector<std::string> company_menu() {
        h().alt('K');
        std::vector<std::string> out;
        // Without a menu on top the list stays empty, and the caller's search for a row then fails
        // instead of crashing.
        if (auto* m = h().top<MenuScreen>())
            for (const MenuItem& i : m->items)
                if (!i.heading) out.push_back(i.label);
        return out;
    }
    // Runs the first row of the top menu whose label matches exactly. It returns straight after
    // the action, so the loop never goes on through the items of a menu that the action may have
    // closed. It does not settle; callers whose row starts a job do that themselves.
    void choose(const std::string& label) {
        auto* m = h().top<MenuScreen>();
        ASSERT_NE(m, nullptr);
        for (const MenuItem& i : m->items)
            if (i.label == label) return i.action();
        FAIL() << "no row " << label;
    }
    // Fills the two fields of the sign-in form; the Enter after the password submits it. The
    // outcome is left to the caller: the company list, the two-step form, or the same form with an
    // error.
    void sign_in(const char* email, const char* pw) {
        ASSERT_TRUE(h().app().screens.size() >= 1);
        company_menu();
        choose("Sign in (office login)");
        ASSERT_NE(form(), nullptr);
        play(std::string(email) + "{ENTER}" + pw + "{ENTER}");
    }
};

TEST_F(OnlineUiOutside, SignInWithACodeShowsTheOnlineCompanies) {
    server.make_company("Shah Traders", R"({"totp@office.test":"accountant"})");
    // This company has no members, so its absence from the list below shows that the list follows
    // membership.
    server.make_company("Not Shared Traders");
    sign_in(office_test::kTotp, office_test::kTotpPass);
    ASSERT_NE(form(), nullptr);
    ASSERT_EQ(form()->title(), "Two-step verification");
    play("000000{ENTER}");  // a code the authenticator never shows at once
    // Asked for only after the wrong code was refused, so it is as fresh as possible when it is
    // typed.
    const std::string code = server.code(office_test::kTotp);
    if (code == "000000") GTEST_SKIP() << "the current code happens to be 000000";
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(form()->error, "Wrong or expired code - try the current one");
    // Typed in two groups, as authenticators show it: 123456 goes in as "123 456". The request
    // body is later searched for the unbroken digits, so the space has to be dropped before
    // sending.
    play(code.substr(0, 3) + " " + code.substr(3) + "{ENTER}");
    ASSERT_NE(h().top<classic::CompanySelect>(), nullptr) << h().status();
    // A depth of one shows that the menu and both forms were closed and only the company list is
    // left.
    EXPECT_EQ(h().depth(), 1u);
    EXPECT_EQ(h().status(), "Signed in as Tara Two-Step");
    EXPECT_TRUE(h().drawn_text_contains("ONLINE COMPANIES"));
    EXPECT_TRUE(h().drawn_text_contains("Shah Traders  (first open downloads it)"));
    EXPECT_FALSE(h().drawn_text_contains("Not Shared Traders"));
    EXPECT_TRUE(h().drawn_text_contains("Accountant"));
    // Each code went to the server once: the refused one was not sent again.
    const auto verifies = server.requests("/verify");
    // Fatal, because entries 0 and 1 are read next. The log is oldest first, so the refused code
    // comes before the good one.
    ASSERT_EQ(verifies.size(), 2u);
    EXPECT_NE(verifies[0].get("body").text.find("000000"), std::string::npos);
    EXPECT_NE(verifies[1].get("body").text.find(code), std::string::npos);
    // Signed in, the company menu offers the sign-out.
    const auto rows = company_menu();
    EXPECT_NE(std::find(rows.begin(), rows.end(), "Sign out"), rows.end());
}

TEST_F(OnlineUiOutside, SignInRowSaysWhenNoServerIsSetUp) {
    testsupport::HarnessOptions o;
    o.settings = "Mode=Tally\r\n";
    // The first App is destroyed before the second is built; assigning alone would have both alive
    // for a moment.
    hp.reset();
    hp = std::make_unique<testsupport::AppHarness>(o);
    const auto rows = company_menu();
    ASSERT_NE(std::find(rows.begin(), rows.end(), "Sign in (office login): no server is set up"), rows.end());
    // The row can still be chosen without a server, but it reports an error on the status line and
    // opens no form.
    choose("Sign in (office login): no server is set up");
    EXPECT_EQ(h().top<FormEditor>(), nullptr);
    EXPECT_TRUE(h().status_error());
    EXPECT_NE(h().status().find("No online server is set up"), std::string::npos);
}

TEST_F(OnlineUiOutside, ALoginThatNeedsTwoStepIsToldSoAndStaysSignedOut) {
    sign_in(office_test::kNeeds, office_test::kNeedsPass);
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(form()->title(), "Sign in");
    EXPECT_EQ(form()->error,
              "This office login needs two-step verification. Set it up in the office software, then sign in again.");
    h().app().copy_sync_status();
    EXPECT_FALSE(h().app().signed_in);
}

TEST_F(OnlineUiOutside, CreateAndMoveOnlineAsTheOfficeAdministrator) {
    sign_in(office_test::kOwner, office_test::kOwnerPass);
    ASSERT_NE(h().top<classic::CompanySelect>(), nullptr) << h().status();
    EXPECT_EQ(h().status(), "Signed in as Asha Owner (office administrator)");
    // Creating through the company form goes online.
    h().alt('C');
    ASSERT_NE(form(), nullptr);
    // The value is set directly and Ctrl+A accepts the form, so the other fields keep their
    // defaults.
    form()->values["name"] = "Cloud Traders";
    h().ctrl('A');
    settle();
    ASSERT_TRUE(h().app().company_open) << h().status();
    EXPECT_EQ(h().status(), "Company created online: Cloud Traders (No. 101)");
    // The company number is also the name of the folder holding its books: No. 101 lives in folder
    // 101, and the company moved later gets 102.
    EXPECT_EQ(fs::path(h().app().books.db_path).parent_path().filename(), "101");
    EXPECT_FALSE(h().app().online_company.id.empty());
    EXPECT_EQ(h().app().books.get_meta("sync_company"), h().app().online_company.id);
    // A company of this PC moved online.
    CompanyInfo info;
    info.name = "Local Traders";
    info.fy_from = info.books_from = 20260401;
    const std::string local = new_company(h().app().data_path, info, 0);
    // Forgets Cloud Traders, so that the company loaded next counts as one of this PC only.
    h().app().online_company = {};
    h().app().load_company(local);
    ASSERT_TRUE(h().app().company_open);
    const auto rows = company_menu();
    ASSERT_NE(std::find(rows.begin(), rows.end(), "Move this company online"), rows.end());
    choose("Move this company online");
    settle();
    ASSERT_TRUE(h().app().company_open) << h().status();
    EXPECT_EQ(h().status(), "Uploading Local Traders - it stays usable while it uploads");
    EXPECT_EQ(fs::path(h().app().books.db_path).parent_path().filename(), "102");
    EXPECT_FALSE(h().app().online_company.id.empty());
    EXPECT_EQ(h().app().online_companies.size(), 2u);
}

TEST_F(OnlineUiOutside, MembersGiveAccessChangeRoleAndRemove) {
    const std::string id = server.make_company("Shah Traders", R"({"viewer@office.test":"viewer"})", 500);
    sign_in(office_test::kOwner, office_test::kOwnerPass);
    ASSERT_NE(h().top<classic::CompanySelect>(), nullptr) << h().status();
    // Opening the online company downloads it.
    h().press(plat::VK_RETURN);
    settle();
    ASSERT_TRUE(h().app().company_open) << h().status();
    ASSERT_EQ(h().app().online_company.id, id);
    auto rows = company_menu();
    ASSERT_NE(std::find(rows.begin(), rows.end(), "Users and Roles"), rows.end());
    choose("Users and Roles");
    // The paint starts loading the list and settle waits for the answer; without both, users would
    // still be empty.
    h().repaint();
    settle();
    auto* screen = h().top<online::UsersScreen>();
    ASSERT_NE(screen, nullptr);
    // Only the viewer is listed: the signed-in office administrator has access without being a
    // member.
    ASSERT_EQ(screen->users.size(), 1u);
    // Give the clerk access with the preset role.
    h().alt('C');
    settle();
    ASSERT_NE(form(), nullptr);
    // The login, Enter, a second Enter that keeps the preset role, then y to confirm.
    play(std::string(office_test::kClerk) + "{ENTER}{ENTER}y");
    EXPECT_EQ(h().status(), "Access given");
    ASSERT_EQ(screen->users.size(), 2u);
    EXPECT_EQ(screen->users[0].email, office_test::kClerk);  // the server lists by e-mail
    EXPECT_EQ(screen->users[0].role, "data_entry");
    // Change the clerk's role, then remove him.
    screen->selected = 0;
    h().press(plat::VK_RETURN);
    choose("Accountant");
    settle();
    EXPECT_EQ(screen->users[0].role, "accountant");
    h().press(plat::VK_RETURN);
    choose("Remove from this company");
    play("y");
    ASSERT_EQ(screen->users.size(), 1u);
    EXPECT_EQ(screen->users[0].email, office_test::kViewer);
}

TEST_F(OnlineUiOutside, AViewerIsToldNoPermission) {
    const std::string id = server.make_company("Shah Traders", R"({"viewer@office.test":"viewer"})", 500);
    sign_in(office_test::kViewer, office_test::kViewerPass);
    ASSERT_NE(h().top<classic::CompanySelect>(), nullptr) << h().status();
    h().press(plat::VK_RETURN);
    settle();
    ASSERT_EQ(h().app().online_company.id, id) << h().status();
    // Opened by a direct call, so the test does not depend on which menu rows a viewer is offered.
    online::open_users_screen(h().app());
    h().repaint();
    settle();
    EXPECT_EQ(h().status(), "No permission to manage users");
    EXPECT_TRUE(h().status_error());
}

}  // namespace
}  // namespace ou_test
