// Deleting a company: the warning form and its name check, the copy kept
// (checked by the sqlite3 tool), the folder removed, and the refusals that
// leave everything as it was: online company, missing right, a folder that is
// a link, a copy that cannot be made.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "books/company_remove.h"
#include "foundation/dates.h"
#include "tests/ui/classic/company/company_fixture.h"
#include "ui/classic/company_delete.h"
#include "ui/classic/company_form.h"

namespace company_test {
namespace {

namespace fs = std::filesystem;

// Drives the deletion of a company through its forms and by direct calls to the functions beneath
// them, then looks at the status line, the app and the disk. SetUp leaves "Om Traders" open and
// keeps the path of its database, whose parent folder is what a deletion takes away. Control
// passes from the alteration form to the warning form and on to a yes/no question, and the
// deletion follows the answer "y". The refusal tests skip the forms and call remove_company_files,
// so they show that it refuses without help from any form.
class DeleteTest : public CompanyTest {
protected:
    std::string path;
    void SetUp() override { path = open_company("Om Traders"); }

    // Alt+D on the alteration form, the name typed, Enter.
    void delete_typing(const std::string& typed) {
        app().push(classic::make_company_form(app(), true));
        // Alt+D puts the warning form on top, so form() means that one from here on. A failed
        // ASSERT in this helper returns from the helper alone, and the calling test runs on.
        h.alt('D');
        ASSERT_NE(form(), nullptr);
        ASSERT_EQ(form()->title_text, "WARNING:  Delete Company");
        form()->focus("typed");
        h.type(typed);
        h.press(plat::VK_RETURN);
    }
    // What the sqlite3 command-line tool says of the file.
    std::string sqlite3(const std::string& file, const std::string& sql) {
        // The single quotes let the shell take a file name with blanks and brackets, and the
        // double quotes let the SQL hold its own 'name'. Error output joins the result, so a
        // failing tool shows up as a mismatch.
        const std::string cmd = "sqlite3 -readonly '" + file + "' \"" + sql + "\" 2>&1";
        std::string out;
        if (FILE* p = popen(cmd.c_str(), "r")) {
            char buf[256];
            while (fgets(buf, sizeof buf, p)) out += buf;
            pclose(p);
        }
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
        return out;
    }
};

TEST_F(DeleteTest, TypingTheNameInAnyCaseDeletesAndKeepsACheckedCopy) {
    app().backups_dir = (h.home() / "Backups").string();
    app().auto_backup = (h.home() / "Auto").string();  // must not run on the closed database
    // fs::is_empty throws for a folder that does not exist, so the check at the end needs this one
    // made beforehand.
    fs::create_directories(app().auto_backup);
    delete_typing("om trader");
    EXPECT_EQ(form()->error, "The name does not match - nothing is deleted");
    EXPECT_TRUE(app().company_open);
    // Focusing the field again lets the next typing replace the refused "om trader"; text added
    // after it would not match either.
    form()->focus("typed");
    h.type("  OM TRADERS ");
    h.press(plat::VK_RETURN);
    ASSERT_NE(question(), nullptr);
    EXPECT_EQ(question()->question, "Delete 'Om Traders' for ever?");
    h.type("y");
    const std::string copy = app().backups_dir + "/Om Traders (deleted " + date_text(app().today) + ").db";
    EXPECT_EQ(h.status(), "Company 'Om Traders' deleted.  Copy kept: " + copy);
    EXPECT_FALSE(h.status_error());
    EXPECT_FALSE(app().company_open);
    EXPECT_FALSE(fs::exists(fs::path(path).parent_path()));
    EXPECT_EQ(company_folders(), 0);
    EXPECT_EQ(h.top_title(), "Select Company");
    EXPECT_TRUE(fs::is_empty(app().auto_backup));
    // The copy is a whole, standalone database with the company in it.
    EXPECT_EQ(sqlite3(copy, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(sqlite3(copy, "SELECT v FROM meta WHERE k='name'"), "Om Traders");
    // A -wal file beside the copy could hold pages that the .db file itself still lacks.
    EXPECT_FALSE(fs::exists(copy + "-wal"));
}

TEST_F(DeleteTest, WarningCountsWithIndianGroupingAndCopyGoesToTheDataFolderWithoutBackupFolder) {
    add_vouchers(123456, 20260501);
    app().backups_dir.clear();
    classic::delete_company(app());
    ASSERT_NE(form(), nullptr);
    // The last three digits form a group and the rest go in pairs, so 123456 gives 1,23,456. Those
    // 8 characters, a blank and "voucher" make the 16 compared, which leaves out whatever follows.
    EXPECT_EQ(form()->values["data"].substr(0, 16), "1,23,456 voucher");
    EXPECT_EQ(form()->notes.back(), data());
    form()->focus("typed");
    h.type("Om Traders");
    h.press(plat::VK_RETURN);
    h.type("y");
    EXPECT_TRUE(fs::exists(data() + "/Om Traders (deleted " + date_text(app().today) + ").db"));
}

TEST_F(DeleteTest, CopyNames) {
    const std::string dir = (h.home() / "copies").string();
    fs::create_directories(dir);
    const std::string day = date_text(20261214);
    struct Case {
        const char* name;
        const char* want;
    };
    const Case cases[] = {
        {"A/B:C", "A_B_C (deleted 14-Dec-26).db"},
        {"a\\b*c?d\"e<f>g|h", "a_b_c_d_e_f_g_h (deleted 14-Dec-26).db"},
        {"Om", "Om (deleted 14-Dec-26).db"},
    };
    for (const Case& c : cases) EXPECT_EQ(fs::path(deleted_copy_path(dir, c.name, 20261214)).filename(), c.want);
    // The unnamed stream closes at the end of the statement, so the plain name is taken before the
    // next call, which must then answer with " 2".
    std::ofstream(dir + "/Om (deleted " + day + ").db") << "x";
    EXPECT_EQ(fs::path(deleted_copy_path(dir, "Om", 20261214)).filename(), "Om (deleted 14-Dec-26) 2.db");
    std::ofstream(dir + "/Om (deleted " + day + ") 2.db") << "x";
    EXPECT_EQ(fs::path(deleted_copy_path(dir, "Om", 20261214)).filename(), "Om (deleted 14-Dec-26) 3.db");
}

TEST_F(DeleteTest, RefusalsLeaveEverythingAsItWas) {
    struct Case {
        const char* name;
        std::function<void(App&)> arrange;
        const char* message;  // the start of the error shown
    };
    const std::string not_a_folder = (h.home() / "file").string();
    std::ofstream(not_a_folder) << "x";
    const Case cases[] = {
        {"an online company", [](App& a) { a.online_company.id = "c-17"; },
         "This is an online company: it is kept on the server, so it cannot be deleted from this PC"},
        {"a role without alter_company",
         [](App& a) {
             a.role = "viewer";
             a.online_company.role = "viewer";
             a.online_company.rights = {"view_reports"};
         },
         "Your role ("},
        {"the backup folder is a file", [not_a_folder](App& a) { a.backups_dir = not_a_folder; },
         "Could not keep a copy, nothing deleted: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // These are copies, put back after each case, so that a case meets its own obstacle and
        // not one left by the case before, such as the id "c-17".
        const cloud::Company before_online = app().online_company;
        const std::string before_role = app().role;
        const std::string before_backups = app().backups_dir;
        c.arrange(app());
        classic::remove_company_files(app(), "Om Traders");
        EXPECT_TRUE(h.status_error());
        // rfind from position 0 gives 0 just when the status starts with the message; the rest of
        // the text is free to vary.
        EXPECT_EQ(h.status().rfind(c.message, 0), 0u) << h.status();
        EXPECT_TRUE(app().company_open);
        EXPECT_TRUE(app().books.db.is_open());
        EXPECT_TRUE(fs::exists(path));
        app().online_company = before_online;
        app().role = before_role;
        app().backups_dir = before_backups;
    }
}

TEST_F(DeleteTest, AFolderThatIsALinkIsNeverRemoved) {
    // The company's folder in the data folder is a link to a folder elsewhere.
    const fs::path real = h.home() / "elsewhere";
    fs::rename(fs::path(path).parent_path(), real);
    const fs::path link = fs::path(data()) / "10077";
    fs::create_directory_symlink(real, link);
    app().load_company((link / "books.db").string());
    ASSERT_TRUE(app().company_open);
    classic::remove_company_files(app(), "Om Traders");
    EXPECT_TRUE(h.status_error());
    EXPECT_NE(h.status().find("nothing is removed"), std::string::npos) << h.status();
    // Looking through the real path shows that the deletion did not follow the link and empty the
    // folder behind it.
    EXPECT_TRUE(fs::exists(real / "books.db"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(app().company_open);
}

}  // namespace
}  // namespace company_test
