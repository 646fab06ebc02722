// The classic Import menu: reached from the Data menu (Alt+Y), its rows, its
// rights check, the bank row's join, and the Modern parties and items
// screen's Excel hooks that lead to the same import.
#include <cstdlib>

#include "app/joins.h"
#include "tests/import_xl/xlb_fixture.h"
#include "ui/classic/pick_file.h"
#include "ui/modern/xl_join.h"

namespace xlb_menu_test {
namespace {

class XlbImportMenu : public xlb_fixture::XlbCompanyApp {
protected:
    void SetUp() override { ::unsetenv("SZ_PICK_FILE"); }
    void TearDown() override { ::unsetenv("SZ_PICK_FILE"); }
};

TEST_F(XlbImportMenu, DataMenuRowOpensTheImportMenu) {
    open_company();
    // By the keys of the key-script road: Alt+Y, the row's hot key M.
    h.alt('Y');
    h.type("m");
    auto* menu = h.top<MenuScreen>();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title_text, "Import");
    EXPECT_FALSE(menu->popup);
    EXPECT_EQ(menu_labels(), (std::vector<std::string>{"#Excel", "Ledgers from Excel (.xlsx)",
                                                       "Stock Items from Excel (.xlsx)", "Blank Excel template - Ledgers",
                                                       "Blank Excel template - Stock Items", "#Bank",
                                                       "Bank Statement (PDF)"}));
    h.type("n");  // "Bank Statement (PDF)": the bank import asks for its file
    EXPECT_EQ(h.top_title(), "Choose a file");
    h.press(plat::VK_ESCAPE);
    EXPECT_EQ(h.top<MenuScreen>(), menu);
}

// F12 on the picker of each import row says that there is nothing to
// configure, as on every screen without settings, and the picker stays with
// what was typed into it.
TEST_F(XlbImportMenu, F12OnThePickerSaysThereIsNothingToConfigure) {
    open_company();
    for (const char* row : {"Ledgers from Excel (.xlsx)", "Stock Items from Excel (.xlsx)", "Bank Statement (PDF)"}) {
        SCOPED_TRACE(row);
        import_tools_menu(h.app());
        ASSERT_TRUE(choose(row));
        auto* picker = h.top<classic::FilePicker>();
        ASSERT_NE(picker, nullptr);
        h.type("st");
        h.press(plat::VK_F12);
        EXPECT_EQ(h.status(), "Nothing to configure on this screen (F12 works in vouchers, reports and master forms)");
        EXPECT_FALSE(h.status_error());
        EXPECT_EQ(h.top<classic::FilePicker>(), picker);
        EXPECT_EQ(picker->find, u"st");
        h.press(plat::VK_ESCAPE);
        EXPECT_EQ(h.top_title(), "Import");
        h.press(plat::VK_ESCAPE);
        h.app().status_text.clear();
    }
}

TEST_F(XlbImportMenu, OpensOnlyWithACompanyAndTheRight) {
    struct Case {
        const char* name;
        bool company;
        bool right;
        const char* status;
    };
    const Case cases[] = {
        {"no company: nothing at all", false, true, ""},
        {"a role without import_data", true, false, "Your role cannot import data into this company"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.company) open_company();
        if (!c.right) log_in_with({"manage_masters", "view_reports"});
        const std::size_t depth = h.depth();
        import_tools_menu(h.app());
        h.repaint();
        EXPECT_EQ(h.depth(), depth);
        EXPECT_EQ(h.status(), c.status);
        EXPECT_EQ(h.status_error(), *c.status != 0);
    }
}

TEST_F(XlbImportMenu, ExcelRowsAskForAWorkbook) {
    open_company();
    import_tools_menu(h.app());
    // Without the stand-in the picker opens on workbooks; Esc ends silently.
    ASSERT_TRUE(choose("Ledgers from Excel (.xlsx)"));
    auto* picker = h.top<classic::FilePicker>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->filters[picker->filter].label, "Excel workbook (*.xlsx)");
    h.press(plat::VK_ESCAPE);
    EXPECT_EQ(h.top_title(), "Import");
    EXPECT_EQ(h.status(), "");
    // A stand-in that is set but empty is a cancelled choice: nothing happens.
    ::setenv("SZ_PICK_FILE", "", 1);
    ASSERT_TRUE(choose("Stock Items from Excel (.xlsx)"));
    EXPECT_EQ(h.top_title(), "Import");
    EXPECT_EQ(h.status(), "");
}

TEST_F(XlbImportMenu, ModernScreenReachesTheSameImport) {
    open_company();
    mui::read_import_plan(h.app(), true);
    h.repaint();
    EXPECT_NE(h.top<classic::FilePicker>(), nullptr) << h.status();
}

}  // namespace
}  // namespace xlb_menu_test
