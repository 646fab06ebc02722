// The company list: rows, sections and columns from the data folder, the
// typed filter, the keys (Enter, Esc, Ctrl+Q, Alt+C, F12) and the
// configuration pop-up.
#include <sys/stat.h>

#include <filesystem>

#include "books/books.h"
#include "foundation/text.h"
#include "tests/ui/classic/company/company_fixture.h"
#include "ui/classic/company_select.h"

namespace company_test {
namespace {

// Checks the company list against a data folder that each test fills itself. Companies are made
// behind the list's back, so F5 must follow before their rows can be compared. The rows begin with
// a pinned block of commands, and the companies, headings and groups come after it. Typed text
// narrows the list, and Esc or Backspace first works on that text; only with an empty filter does
// Esc ask to quit. Changes to a company file are made over a separate connection that, in most
// helpers, is closed before the list reads the folder.
class CompanySelectTest : public CompanyTest {
protected:
    classic::CompanySelect& list() {
        auto* s = h.find<classic::CompanySelect>();
        EXPECT_NE(s, nullptr);
        return *s;
    }
    std::vector<std::string> labels() {
        std::vector<std::string> out;
        const auto& items = list().items;
        // Starts after the pinned rows, so the first label returned is the item at index pinned,
        // and callers add pinned to reach the same row in items.
        for (std::size_t i = static_cast<std::size_t>(list().pinned); i < items.size(); ++i) out.push_back(items[i].label);
        return out;
    }
    // The current index counts from the very first item, pinned rows included, so no offset is
    // added.
    std::string selected() { return list().items[list().current].label; }
    void company(const std::string& name, const std::string& group = {}, const std::string& extra_key = {},
                 const std::string& extra_value = {}) {
        CompanyInfo info;
        info.city = "Jaipur";
        const std::string path = make_company(name, info);
        // A plain company needs no further writing, so its file is not opened a second time.
        if (group.empty() && extra_key.empty()) return;
        Books b;
        b.open_company(path);
        if (!group.empty()) b.set_meta("mb_group", group);
        if (!extra_key.empty()) b.set_meta(extra_key, extra_value);
    }
};

TEST_F(CompanySelectTest, EmptyFolderOffersCreationAndSaysSo) {
    EXPECT_EQ(h.top_title(), "Select Company");
    EXPECT_EQ(labels(), std::vector<std::string>{"NO COMPANY IN THIS FOLDER"});
    EXPECT_EQ(list().items[0].label, "Create Company   (Alt+C)");
    EXPECT_EQ(list().items[1].label, "Select from Specify Path   (Alt+P)");
    EXPECT_EQ(list().pinned, 5);
    EXPECT_EQ(list().current, 0);  // the create row
    h.press(plat::VK_RETURN);
    EXPECT_EQ(h.top_title(), "Company Creation");
}

TEST_F(CompanySelectTest, SectionsColumnsAndFilter) {
    // The order of creation matters as well as the names: the first company gets folder 10000 and
    // the second 10001, and both numbers are checked below.
    company("Zeta Traders");
    company("acme hardware", "Om Group", "cfg.data_ver", "2");
    company("Beta Stores", "om group", "mb_common_parties", "0");
    company("Online Copy", "", "sync_company", "c-1");  // a local copy of an online company: never listed
    h.press(plat::VK_F5);
    const std::vector<std::string> all = {
        "BUSINESS GROUPS  (Enter on a group: the group's data - all its businesses together)", " ",
        "GROUP: Om Group", "acme hardware", "Beta Stores",
        "BUSINESSES NOT IN A GROUP", " ", "Zeta Traders"};
    EXPECT_EQ(labels(), all);
    EXPECT_EQ(selected(), "GROUP: Om Group");
    const auto& items = list().items;
    // Offsets from pinned follow the labels above: 0 is the section heading, 1 the column titles,
    // 2 the group, 3 and 4 its companies.
    const MenuItem& group = items[list().pinned + 2];
    EXPECT_EQ(group.cols[3], "2 businesses");
    EXPECT_EQ(group.cols[6], "group data (view)");
    const MenuItem& acme = items[list().pinned + 3];
    EXPECT_EQ(acme.cols[0], "      acme hardware  [upgrade]");
    EXPECT_EQ(acme.cols[5], "common parties");
    EXPECT_EQ(items[list().pinned + 4].cols[5], "own parties");
    EXPECT_EQ(acme.cols[6], "1-Apr-26 - 1-Apr-26");
    EXPECT_EQ(acme.cols[7], "10001");
    EXPECT_EQ(items[list().pinned + 1].cols[5], "Branch / Parties");
    ASSERT_EQ(list().notes.size(), 1u);
    // Only the first 31 characters are compared, which cover the mark and the count; the rest of
    // the wording is left open.
    EXPECT_EQ(list().notes[0].substr(0, 31), "[upgrade] 1 company is in the o");

    struct Case {
        const char* typed;
        std::vector<std::string> rows;
    };
    // A section with no match disappears together with its heading. A match on the group's name
    // keeps all its companies, and capitals make no difference. "jaipur" is the city the helper
    // gives to every company, so it keeps the full list.
    const Case cases[] = {
        {"zeta", {"BUSINESSES NOT IN A GROUP", " ", "Zeta Traders"}},  // the groups section goes
        {"OM GR", {"BUSINESS GROUPS  (Enter on a group: the group's data - all its businesses together)", " ",
                   "GROUP: Om Group", "acme hardware", "Beta Stores"}},  // a group by its name
        {"10000", {"BUSINESSES NOT IN A GROUP", " ", "Zeta Traders"}},  // by folder number
        {"jaipur", all},
        {"nothing", {"NO COMPANY MATCHES \"nothing\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        h.type(c.typed);
        EXPECT_EQ(list().search, c.typed);
        EXPECT_EQ(labels(), c.rows);
        h.press(plat::VK_ESCAPE);  // clears the filter only
        EXPECT_EQ(question(), nullptr);
        EXPECT_EQ(list().search, "");
    }
    // With groups off every company is in one list, the column is "Branch".
    app().groups_on = false;
    // The switch alone does not rebuild the rows, so the list is read again.
    h.press(plat::VK_F5);
    // Sorted without regard to capitals: by plain character codes "Beta Stores" would come before
    // "acme hardware".
    EXPECT_EQ(labels(), (std::vector<std::string>{"LIST OF COMPANIES", " ", "acme hardware", "Beta Stores",
                                                  "Zeta Traders"}));
    EXPECT_EQ(list().items[list().pinned + 1].cols[5], "Branch");
}

TEST_F(CompanySelectTest, EnterOpensTheSelectedCompany) {
    company("Acme");
    company("Beta");
    h.press(plat::VK_F5);
    // The selection starts on the first company, Acme, so one step down reaches Beta.
    h.press(plat::VK_DOWN);
    h.press(plat::VK_RETURN);
    ASSERT_TRUE(app().company_open);
    EXPECT_EQ(app().books.company.name, "Beta");
}

// A company file holding what the program does not make is listed as
// refused, with the reason below the list, and does not open.
TEST_F(CompanySelectTest, ARefusedCompanyShowsAsSuchAndDoesNotOpen) {
    company("Acme");
    CompanyInfo info;
    const std::string path = make_company("Wiper", info);
    {
        // The inner block closes this connection before the list reads the file.
        db::Database d;
        d.open(path);
        exec_sql(d, "CREATE TRIGGER wipe AFTER INSERT ON meta BEGIN DELETE FROM ledgers; END");
    }
    app().groups_on = false;
    h.press(plat::VK_F5);
    // The refused company has an empty label and so comes before Acme. Its mark and folder number
    // appear only in the columns.
    EXPECT_EQ(labels(), (std::vector<std::string>{"LIST OF COMPANIES", " ", "", "Acme"}));
    const MenuItem& refused = list().items[list().pinned + 2];
    EXPECT_EQ(refused.cols[0], "[refused]");
    EXPECT_EQ(refused.cols[7], "10001");
    ASSERT_EQ(list().notes.size(), 1u);
    EXPECT_EQ(list().notes[0], "[refused] 10001: This company file holds a trigger that KestoPlen does not make: wipe");
    EXPECT_EQ(selected(), "");
    // The selection is on the refused row, so Enter tries to open that company and not Acme.
    h.press(plat::VK_RETURN);
    EXPECT_FALSE(app().company_open);
    EXPECT_EQ(h.status(), "This company file holds a trigger that KestoPlen does not make: wipe");
    EXPECT_TRUE(h.status_error());
}

TEST_F(CompanySelectTest, QuitKeysNeverLeaveAnEmptyStack) {
    struct Case {
        const char* name;
        Key key;
    };
    Key esc;
    esc.vk = plat::VK_ESCAPE;
    Key ctrl_q;
    ctrl_q.vk = 'Q';
    ctrl_q.ctrl = true;
    // Both keys must ask the same question, and "n" must leave the list as the only screen with no
    // quit posted.
    for (const Case& c : {Case{"Esc", esc}, Case{"Ctrl+Q", ctrl_q}}) {
        SCOPED_TRACE(c.name);
        h.key(c.key);
        ASSERT_NE(question(), nullptr);
        EXPECT_EQ(question()->question, "Quit Kesto ERP?");
        h.type("n");
        EXPECT_EQ(h.titles(), std::vector<std::string>{"Select Company"});
        EXPECT_FALSE(h.quit_posted());
    }
    h.key(ctrl_q);
    h.type("y");
    EXPECT_TRUE(h.quit_posted());
}

TEST_F(CompanySelectTest, BackspaceAndKeysWithTheFilter) {
    company("Acme");
    h.press(plat::VK_F5);
    h.type("acx");
    // "acx" matches no company; taking back the x must bring Acme back and select it.
    h.press(plat::VK_BACK);
    EXPECT_EQ(list().search, "ac");
    EXPECT_EQ(selected(), "Acme");
    h.press(plat::VK_BACK);
    h.press(plat::VK_BACK);
    EXPECT_EQ(list().search, "");
    h.press(plat::VK_BACK);  // nothing left: the menu's own handling, nothing happens
    EXPECT_EQ(h.top_title(), "Select Company");
    h.alt('C');
    EXPECT_EQ(h.top_title(), "Company Creation");
}

TEST_F(CompanySelectTest, ConfigurationPopUpAppliesAndSaves) {
    h.press(plat::VK_F12);
    FormEditor* f = form();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title_text, "Configuration");
    EXPECT_EQ(f->values["theme"], "Kesto (default)");
    EXPECT_EQ(f->values["mode"], "Light");
    EXPECT_EQ(f->values["snd"], "Yes");
    EXPECT_EQ(f->values["grp"], "Yes");
    // The caption chosen here is not the name kept in the settings: the App and the ini file hold
    // a shorter one, checked below.
    f->values["theme"] = "Classic (blue and amber)";
    f->values["grp"] = "No";
    f->values["abk"] = "  /tmp/auto ";
    h.ctrl('A');
    EXPECT_EQ(h.status(), "Configuration saved");
    EXPECT_EQ(app().theme, "Tally");
    EXPECT_FALSE(app().groups_on);
    EXPECT_EQ(app().auto_backup, "/tmp/auto");
    // Reads the file from disk, because the App's own fields would be right even if nothing had
    // been saved.
    const std::string ini = testsupport::read_file(h.home() / "KestoPlen.ini");
    EXPECT_NE(ini.find("Theme=Tally"), std::string::npos);
    EXPECT_NE(ini.find("Groups=No"), std::string::npos);
    EXPECT_EQ(h.top_title(), "Select Company");
}

}  // namespace
}  // namespace company_test

namespace company_test {
namespace {

// Reading the list touches no closed company (no -wal or -shm file appears
// beside it) and still sees what a company open elsewhere has just written.
TEST_F(CompanySelectTest, ListingWritesNothingBesideClosedCompaniesAndSeesOpenOnes) {
    const std::string closed = make_company("Closed Co");
    const std::string busy = make_company("Busy Co");
    // Stays open until the end of the test, so its write may still be only in SQLite's -wal file,
    // and the listing must read that too.
    Books other;  // another connection keeps Busy Co open and writes to it
    other.open_company(busy);
    other.set_meta("city", "Nagpur");
    std::vector<CompanyInfo> seen = list_companies(data());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].name, "Busy Co");
    EXPECT_EQ(seen[0].city, "Nagpur");
    EXPECT_EQ(seen[1].name, "Closed Co");
    // SQLite makes these files when a database in write-ahead mode is opened in the usual way, so
    // their absence shows that the listing did not do that.
    EXPECT_FALSE(std::filesystem::exists(closed + "-wal"));
    EXPECT_FALSE(std::filesystem::exists(closed + "-shm"));
}

// Folders whose books.db is left out are named in notes below the list, one
// note per kind: not a file (never opened), not a company file.
TEST_F(CompanySelectTest, FoldersLeftOutAreNamedInNotes) {
    namespace fs = std::filesystem;
    company("Real Co");
    for (const char* folder : {"20001", "20002", "20003"}) fs::create_directories(fs::path(data()) / folder);
    // Opening a named pipe for reading waits until someone writes to it. The list must look at the
    // kind of file first, or it would hang here.
    ASSERT_EQ(::mkfifo((fs::path(data()) / "20001" / "books.db").c_str(), 0600), 0);
    // A folder that carries the file's name is the second thing that is not a file; it shares one
    // note with the pipe.
    fs::create_directories(fs::path(data()) / "20002" / "books.db");
    // This one is a real file, so it is opened, and only its content shows that it is no company.
    testsupport::write_file(fs::path(data()) / "20003" / "books.db", "plain text");
    h.press(plat::VK_F5);
    EXPECT_EQ(labels(), (std::vector<std::string>{"BUSINESSES NOT IN A GROUP", " ", "Real Co"}));
    // Folders of the same kind are joined in one sentence, which changes from "Folder ... is" to
    // "Folders ... are" for two.
    EXPECT_EQ(list().notes, (std::vector<std::string>{
                                "Folders 20001, 20002 are not listed: their books.db is not a file.",
                                "Folder 20003 is not listed: its books.db is not a company file."}));
}

}  // namespace
}  // namespace company_test
