// The front door of the import inside the App: the workbook named by
// SZ_PICK_FILE (the picker's stand-in) read into a plan and previewed, every
// failure one error message with its own text, and nothing at all without a
// company or a choice. Ctrl+A on the preview saves through the save action.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "import_xl/plan.h"
#include "print/files/xlsx.h"
#include "tests/import_xl/xlb_fixture.h"
#include "tests/support/app_harness.h"
#include "ui/classic/table_preview.h"

namespace {

class XlaReadImport : public xlb_fixture::XlbCompanyApp {
protected:
    testsupport::TempDir files;

    void TearDown() override { unsetenv("SZ_PICK_FILE"); }

    // Imports the file named by SZ_PICK_FILE (ledgers).
    void import_file(const std::string& path) {
        setenv("SZ_PICK_FILE", path.c_str(), 1);
        import_xl::read_import_plan(h.app(), false);
        h.repaint();
    }
};

TEST_F(XlaReadImport, NothingWithoutACompanyOrAChoice) {
    const std::string book = files.str("book.xlsx");
    testsupport::write_file(book, prt::xlsx_of_table("S", {{"Name", "Group"}, {"A", "Debtors"}}));
    const std::size_t depth = h.depth();
    import_file(book);
    EXPECT_EQ(h.depth(), depth);
    EXPECT_EQ(h.status(), "");

    open_company();
    const std::size_t open_depth = h.depth();
    import_file("");
    EXPECT_EQ(h.depth(), open_depth);
    EXPECT_EQ(h.status(), "");
}

TEST_F(XlaReadImport, FailuresAreOneMessageEach) {
    open_company();
    const std::string folder = files.str("Kh\xC4\x81t\xC4\x81");  // a folder name that is not ASCII
    std::filesystem::create_directories(folder);
    testsupport::write_file(folder + "/old.xlsx", std::string("\xD0\xCF\x11\xE0", 4) + std::string(100, 'x'));
    testsupport::write_file(folder + "/empty.xlsx", prt::xlsx_of_table("S", {{"Name", "Group"}}));
    testsupport::write_file(folder + "/title.xlsx", prt::xlsx_of_table("S", {{"Just a title"}, {"x"}}));
    struct Case {
        const char* name;
        std::string path;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"old workbook", folder + "/old.xlsx",
         "This is not an .xlsx workbook (an old .xls? Save it in Excel as .xlsx)"},
        {"headings only", folder + "/empty.xlsx", "The sheet has headings but no rows below them"},
        {"no name column", folder + "/title.xlsx", "No 'Name' column found in the first rows of the sheet"},
        {"missing", folder + "/none.xlsx", "Cannot open " + folder + "/none.xlsx"},
        // A name that is not UTF-8 is said readably (Latin-1 taken as such).
        {"missing, not UTF-8", folder + "/Caf\xE9.xlsx", "Cannot open " + folder + "/Caf\xC3\xA9.xlsx"},
    };
    const std::size_t depth = h.depth();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        import_file(c.path);
        EXPECT_EQ(h.status(), c.message);
        EXPECT_TRUE(h.status_error());
        EXPECT_EQ(h.depth(), depth);
    }
}

TEST_F(XlaReadImport, PreviewThenSave) {
    open_company();
    const std::string folder = files.str("Kh\xC4\x81t\xC4\x81");
    std::filesystem::create_directories(folder);
    const std::string book = folder + "/parties list.xlsx";
    testsupport::write_file(book, prt::xlsx_of_table("Parties", {{"Name", "Group", "Opening"},
                                                                 {"Road One", "Debtors", "100"},
                                                                 {"Road Two", "Creditors", "250"},
                                                                 {"Road Bad", "Nowhere", ""}}));
    import_file(book);
    auto* preview = h.top<classic::TablePreview>();
    ASSERT_NE(preview, nullptr) << h.status();
    EXPECT_EQ(preview->title_text, "Import Ledgers from Excel");
    EXPECT_EQ(preview->subtitle, "Xl Test Traders   parties list.xlsx");
    EXPECT_EQ(preview->rows.size(), 3u);
    const std::int64_t before = db::query_int(h.app().books.db, "SELECT COUNT(*) FROM ledgers");
    h.ctrl('A');
    EXPECT_EQ(h.top<classic::TablePreview>(), nullptr);
    EXPECT_EQ(h.status(), "2 ledger(s) imported from Excel");
    EXPECT_EQ(db::query_int(h.app().books.db, "SELECT COUNT(*) FROM ledgers"), before + 2);
    ASSERT_NE(h.app().books.ledger_by_name("Road Two"), nullptr);
    EXPECT_EQ(h.app().books.ledger_by_name("Road Two")->opening, -25000);
}

}  // namespace
