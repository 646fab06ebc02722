// Making a company online: created on the server and made here under its
// number, or the open company moved online. The link is in force once the
// company is open, a move whose target folder exists leaves the company open
// and untouched, and the company list shows the account's online companies.
#include <filesystem>

#include "books/sync_log.h"
#include "online/companies.h"
#include "tests/online/ou_fixture.h"
#include "ui/classic/company_select.h"
#include "ui/classic/company_switch.h"
#include "ui/classic/menu.h"

namespace fs = std::filesystem;

namespace ou_test {
namespace {

// The tests set up the App and the fake office, start one operation, call settle so its background
// jobs finish, then compare the App, the disk and the office's call counts. The helpers look at
// the result from outside: through a second Books object on a path, through folder names, or
// through the labels of the menu on top.
class OnlineCompanies : public OnlineUiTest {
protected:
    static cloud::Company online_record(const char* id, int number, const char* name, const char* role) {
        cloud::Company c;
        c.id = id;
        c.number = number;
        c.name = name;
        c.role = role;
        return c;
    }
    // Reads the value through a Books object of its own, so the answer comes from the books at
    // that path and not from what the App holds in memory. A key that was never set is expected to
    // read as an empty string.
    std::string meta(const std::string& path, const std::string& key) {
        Books b;
        b.open_company(path);
        return b.get_meta(key);
    }
    std::int64_t queued(const std::string& path) {
        Books b;
        b.open_company(path);
        return outbox_count(b);
    }
    // Drops the file name and keeps the last folder: for "data/10234/books.db" the result is
    // "10234".
    static std::string folder_of(const std::string& db_path) {
        return fs::path(db_path).parent_path().filename().string();
    }
    // Each label is followed by "|", so one string comparison checks texts, order and number of
    // items. If the top screen is not a MenuScreen the result is empty, and the comparison fails
    // without touching a null pointer.
    std::string menu_labels() {
        std::string out;
        if (auto* m = h.top<MenuScreen>())
            for (const MenuItem& i : m->items) out += i.label + "|";
        return out;
    }
};

// The whole text is compared, so the order of the keys counts. An empty gstin is still written as
// "", and the dates go out as plain numbers.
TEST(CompanyInfoJson, DefaultSettingsInTheServersOrder) {
    CompanyInfo info;
    info.state = "Rajasthan";
    info.gstin = "";
    info.fy_from = 20260401;
    info.books_from = 20260401;
    std::string out;
    json_write(out, online::company_info_json(info));
    EXPECT_EQ(out, R"({"state":"Rajasthan","gstin":"","fy_from":20260401,"books_from":20260401})");
}

TEST_F(OnlineCompanies, CreatedOnlineLandsUnderTheServersNumberWithTheLinkInForce) {
    mark_signed_in(true);
    CompanyInfo info;
    info.name = "Cloud Traders";
    info.fy_from = 20260401;
    info.books_from = 20260401;
    bool then_ran_open = false;
    // The callback notes the state at the moment it runs. Checking only after settle could not
    // tell whether the company was open and linked before the callback or became so later.
    online::create_online_company(h.app(), info, [&] {
        then_ran_open = h.app().company_open && h.app().online_company.id == "c-new";
    });
    settle();
    const std::string path = (fs::path(h.app().data_path) / "10234" / "books.db").string();
    // Stops the test here if nothing was opened, printing the status line as the reason, because
    // the checks below read the open books.
    ASSERT_TRUE(h.app().company_open) << h.status();
    EXPECT_EQ(h.app().books.db_path, path);
    EXPECT_EQ(h.app().online_company.id, "c-new");
    // The create_company answer carries id, number and name but no role, and the office's company
    // list is empty in this test.
    EXPECT_EQ(h.app().online_company.role, "owner");
    EXPECT_TRUE(then_ran_open);
    EXPECT_EQ(h.status(), "Company created online: Cloud Traders (No. 10234)");
    EXPECT_EQ(h.app().books.get_meta("sync_company"), "c-new");
    // Revision "0" together with a filled outbox is the starting state of a new link: the rows
    // made with the books still wait to be sent.
    EXPECT_EQ(h.app().books.get_meta("sync_rev"), "0");
    EXPECT_GT(outbox_count(h.app().books), 0);
    // companies_json is empty, so a my_companies answer could not supply this entry; it has to
    // come from the creation itself.
    ASSERT_EQ(h.app().online_companies.size(), 1u);
    EXPECT_EQ(h.app().online_companies[0].number, 10234);
}

TEST_F(OnlineCompanies, ARefusedCreationMakesNothingHere) {
    mark_signed_in(true);
    // Makes the office answer create_company with 403 and this text, which is expected to reach
    // the status line word for word.
    office.create_refusal = "No permission";
    CompanyInfo info;
    info.name = "Cloud Traders";
    bool ran = false;
    online::create_online_company(h.app(), info, [&] { ran = true; });
    settle();
    EXPECT_FALSE(ran);
    EXPECT_EQ(h.status(), "No permission");
    // 10234 is the number the office gives out by default, so this is the folder a successful
    // creation would have used.
    EXPECT_FALSE(fs::exists(fs::path(h.app().data_path) / "10234"));
    EXPECT_TRUE(h.app().online_companies.empty());
}

TEST_F(OnlineCompanies, MovingOnlineRenamesTheFolderQueuesEveryRowAndKeepsTheLink) {
    mark_signed_in(true);
    const std::string old_path = open_local("Moving Traders");
    // Starts from a mode other than "import", so that the check below shows the move itself
    // changed it.
    h.app().push_mode = "edit";
    online::upload_company(h.app());
    settle();
    const std::string path = (fs::path(h.app().data_path) / "10234" / "books.db").string();
    ASSERT_TRUE(h.app().company_open) << h.status();
    EXPECT_EQ(h.app().books.db_path, path);
    // The old path must be gone as well: the books are moved to the numbered folder, not copied
    // there.
    EXPECT_FALSE(fs::exists(old_path));
    EXPECT_EQ(h.app().online_company.id, "c-new");  // in force after the open
    EXPECT_EQ(h.app().books.get_meta("sync_company"), "c-new");
    EXPECT_EQ(h.app().books.get_meta("sync_rev"), "0");
    EXPECT_GT(outbox_count(h.app().books), 0);
    EXPECT_EQ(h.app().push_mode, "import");
    EXPECT_EQ(h.status(), "Uploading Moving Traders - it stays usable while it uploads");
}

TEST_F(OnlineCompanies, ARestoredCompanyKeepsTheRestoreMode) {
    mark_signed_in(true);
    open_local("Restored Traders");
    // Unlike "edit" in the test above, which the move turns into "import", this mode has to
    // survive the move.
    h.app().push_mode = "restore";
    online::upload_company(h.app());
    settle();
    EXPECT_EQ(h.app().online_company.id, "c-new");
    EXPECT_EQ(h.app().push_mode, "restore");
}

TEST_F(OnlineCompanies, AnOccupiedTargetStopsTheMoveBeforeTheCompanyCloses) {
    mark_signed_in(true);
    const std::string old_path = open_local("Moving Traders");
    // An empty folder is enough to block the move; it needs no books.db inside.
    fs::create_directories(fs::path(h.app().data_path) / "10234");
    online::upload_company(h.app());
    settle();
    EXPECT_EQ(h.status(), "Data folder 10234 already exists");
    EXPECT_TRUE(h.app().company_open);
    EXPECT_EQ(h.app().books.db_path, old_path);
    EXPECT_TRUE(h.app().online_company.id.empty());
    // Read from the books on disk, since a link could have been written there even while the App's
    // own online_company stayed empty.
    EXPECT_EQ(meta(old_path, "sync_company"), "");
}

// The flags describe the state before upload_company is called. An empty status means that the
// call shows no message, and creates is the number of create_company requests expected at the
// office.
struct NoMoveCase {
    const char* name;
    bool open, online, signed_in;
    const char* status;
    int creates;
};

TEST_F(OnlineCompanies, MovesThatDoNotStart) {
    const NoMoveCase cases[] = {
        {"no company open", false, false, true, "", 0},
        {"online already", true, true, true, "", 0},
        {"signed out", true, false, false, "Sign in first", 0},
    };
    for (const NoMoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one App and one office, so the counts and the status line are reset;
        // otherwise a message left by one case could be taken for the result of the next.
        office.calls.clear();
        h.app().show_message("");
        if (c.signed_in) mark_signed_in(true);
        else {
            // The access token from the earlier cases stays in place; only the refresh token goes.
            // copy_sync_status then carries the client's state over to the App.
            online::app_client(h.app()).refresh_token.clear();
            h.app().copy_sync_status();
        }
        if (c.open) open_local(std::string("No Move ") + c.name);
        else h.app().close_company();
        // Set by hand after the company is open, and only in the App: nothing is written to the
        // books.
        if (c.online) h.app().online_company.id = "c-old";
        online::upload_company(h.app());
        settle();
        EXPECT_EQ(h.status(), c.status);
        // calls is a std::map, so an action that never reached the office reads as 0.
        EXPECT_EQ(office.calls["create_company"], c.creates);
    }
}

TEST_F(OnlineCompanies, TheCompanyListShowsOnlineCompaniesAndTheirLocalCopies) {
    // A local copy of c1 in folder 10001, a company only on this PC, and c2 not downloaded yet.
    const std::string copy = open_local("Shah Traders");
    {
        Books b;
        b.open_company(copy);
        // Ties this folder to the office's c1, which is why its row shows the period of the local
        // books where the c2 row shows a role and a download note.
        b.set_meta("sync_company", "c1");
    }
    const std::string here = open_local("Only Here Traders");
    h.app().close_company();
    office.companies_json = {
        R"({"id":"c1","number":10001,"name":"Shah Traders","role":"owner"})",
        R"({"id":"c2","number":20002,"name":"Mehta Exports","role":"viewer"})"};
    mark_signed_in(false);
    h.app().retire_all();
    h.app().push(classic::make_company_select(h.app()));
    settle();  // the online list is read and the screen refilled
    h.repaint();
    auto* list = h.top<classic::CompanySelect>();
    ASSERT_NE(list, nullptr);
    std::vector<std::string> rows;
    // Takes the name, the period or role, and the number or folder from each row, passing over
    // items without columns and those labelled with a single space. The section titles are checked
    // in the drawn text instead.
    for (const MenuItem& m : list->items)
        if (!m.cols.empty() && m.label != " ") rows.push_back(m.cols[0] + "|" + m.cols[6] + "|" + m.cols[7]);
    // Online companies come first in the office's order, then the company found only here. The
    // local copy of c1 is merged into its online row and does not appear a second time.
    EXPECT_EQ(rows, (std::vector<std::string>{"Shah Traders|1-Apr-26 - 1-Apr-26|10001",
                                              "Mehta Exports  (first open downloads it)|Viewer (reports only)|20002",
                                              "Only Here Traders|1-Apr-26 - 1-Apr-26|" + folder_of(here)}));
    EXPECT_TRUE(h.drawn_text_contains("ONLINE COMPANIES"));
    EXPECT_TRUE(h.drawn_text_contains("ON THIS PC ONLY (not online)"));
    EXPECT_FALSE(list->creation_allowed());  // not an office administrator
    // One request serves the screen; the repaint above does not ask the office again.
    EXPECT_EQ(office.calls["my_companies"], 1);
}

TEST_F(OnlineCompanies, AnExpiredSessionOnTheListSignsOut) {
    mark_signed_in(false);
    // The fake office has no branch for renewing a token, so such a request falls through to its
    // 404 answer.
    office.companies_status = 401;
    // The renewal the client tries after the 401 is refused as well.
    h.app().retire_all();
    h.app().push(classic::make_company_select(h.app()));
    settle();
    EXPECT_FALSE(h.app().signed_in);
}

TEST_F(OnlineCompanies, SwitchCompanyListsTheOnlineCompaniesFirst) {
    const std::string here = open_local("Only Here Traders");
    open_local("Shah Traders");
    h.app().books.set_meta("sync_company", "c1");
    mark_signed_in(false);
    // The list is put into the App directly and settle is not called after switch_company, so the
    // menu has to be built at once from what the App already holds.
    h.app().online_companies = {online_record("c1", 10001, "Shah Traders", "owner"),
                                online_record("c2", 20002, "Mehta Exports", "viewer")};
    // Must name the company opened last, c1, for its line to get the "open now" mark.
    h.app().online_company = h.app().online_companies[0];
    classic::switch_company(h.app());
    // Section titles are menu items too and so appear in the joined string. Shah Traders is listed
    // once in the online part and not again under the companies on this PC.
    EXPECT_EQ(menu_labels(), "Online companies|Shah Traders  (10001)  - open now|Mehta Exports  (20002)|"
                             "On this PC only|Only Here Traders  (" + folder_of(here) + ")|Current company|"
                             "Exit Shah Traders - go to Select Company|");
}

}  // namespace
}  // namespace ou_test
