// The import's steps inside the running App: the blank templates written to
// Exports and handed to the desktop's opener, and the preview's save action
// (its refusals, the preview taken off the stack, the count said).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "foundation/xlsx.h"
#include "import_xl/plan.h"
#include "tests/import_xl/xla_fixture.h"
#include "tests/import_xl/xlb_fixture.h"
#include "tests/support/app_harness.h"

namespace {

// A screen with a title and nothing else.
class XlaStandIn : public Screen {
public:
    explicit XlaStandIn(std::string t) : t_(std::move(t)) {}
    std::string title() override { return t_; }
    void paint(Painter&, const plat::Rect&) override {}
    bool key(const Key&) override { return false; }

private:
    std::string t_;
};

class XlaScreens : public xlb_fixture::XlbCompanyApp {
protected:
    xlat::OpenerStandIn opener;
};

TEST_F(XlaScreens, TemplatesAreWrittenToExportsAndOpened) {
    App& a = h.app();
    a.exports_dir = (h.home() / "no-such" / "Exports").string();
    std::vector<std::string> paths;
    for (bool items : {false, true}) {
        SCOPED_TRACE(items ? "items" : "ledgers");
        const std::string path = a.exports_dir + "/" + import_xl::template_file_name(items);
        paths.push_back(path);
        // A file of that name is replaced.
        if (items) testsupport::write_file(path, "old");
        import_xl::save_import_template(a, items);
        EXPECT_EQ(h.status(), "Template saved: " + path);
        EXPECT_FALSE(h.status_error());
        const xlsx::Grid grid = xlsx::read_xlsx_sheet(testsupport::read_file(path), 0);
        EXPECT_EQ(grid, import_xl::template_table(items));
        ASSERT_EQ(grid.size(), 2u);
        EXPECT_EQ(grid[0].size(), 15u);
    }
    EXPECT_EQ(opener.opened(2), paths[0] + "\n" + paths[1] + "\n");

    // Without an Exports folder the Data folder takes the file.
    a.exports_dir.clear();
    import_xl::save_import_template(a, false);
    EXPECT_EQ(h.status(), "Template saved: " + a.data_dir + "/Ledgers-Template.xlsx");
    EXPECT_TRUE(std::filesystem::exists(a.data_dir + "/Ledgers-Template.xlsx"));
    EXPECT_EQ(opener.opened(3), paths[0] + "\n" + paths[1] + "\n" + a.data_dir + "/Ledgers-Template.xlsx\n");
}

TEST_F(XlaScreens, TemplateThatCannotBeWrittenIsNotOpened) {
    App& a = h.app();
    a.exports_dir = (h.home() / "Exports").string();
    // A folder in the file's place cannot be replaced by the workbook.
    std::filesystem::create_directories(a.exports_dir + "/StockItems-Template.xlsx/inside");
    import_xl::save_import_template(a, true);
    EXPECT_TRUE(h.status_error());
    EXPECT_EQ(h.status().rfind("Cannot write " + a.exports_dir + "/StockItems-Template.xlsx", 0), 0u) << h.status();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(opener.opened(0), "");
}

TEST_F(XlaScreens, SaveActionRefusesAndSaves) {
    open_company();
    App& a = h.app();
    // Rows only in error: refused, nothing written.
    {
        auto plan = std::make_shared<import_xl::Plan>(
            import_xl::ledger_plan(a.books, {{"Name", "Group"}, {"Bad One", "Nowhere"}, {"", "Debtors"}}));
        auto save = import_xl::plan_save_action(a, plan, nullptr);
        try {
            save();
            ADD_FAILURE() << "no refusal";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "No row can be saved - correct the errors in the sheet and import again");
        }
    }
    // A role without manage_masters: refused before anything is written.
    import_xl::Sheet sheet = {{"Name", "Group"}};
    for (int i = 1; i <= 1250; ++i) sheet.push_back({"Party " + std::to_string(i), "Sundry Debtors"});
    sheet.push_back({"Broken", "Nowhere"});
    auto plan = std::make_shared<import_xl::Plan>(import_xl::ledger_plan(a.books, sheet));
    const std::int64_t ledgers_before = db::query_int(a.books.db, "SELECT COUNT(*) FROM ledgers");
    {
        a.online_company.role = "viewer";
        auto save = import_xl::plan_save_action(a, plan, nullptr);
        try {
            save();
            ADD_FAILURE() << "no refusal";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Your role (", 0), 0u) << e.what();
        }
        EXPECT_EQ(db::query_int(a.books.db, "SELECT COUNT(*) FROM ledgers"), ledgers_before);
        a.online_company.role.clear();
    }
    // Saved: the preview leaves the stack from under another screen, the
    // count is said with Indian grouping.
    std::vector<std::string> titles_below = h.titles();
    titles_below.push_back("Above");
    auto preview = std::make_unique<XlaStandIn>("Preview");
    Screen* shown = preview.get();
    a.push(std::move(preview));
    a.push(std::make_unique<XlaStandIn>("Above"));
    auto save = import_xl::plan_save_action(a, plan, shown);
    save();
    EXPECT_EQ(h.status(), "1,250 ledger(s) imported from Excel");
    EXPECT_EQ(h.titles(), titles_below);
    EXPECT_EQ(db::query_int(a.books.db, "SELECT COUNT(*) FROM ledgers"), ledgers_before + 1250);
    EXPECT_EQ(db::query_int(a.books.db, "SELECT COUNT(*) FROM history WHERE action='Created' AND kind='Ledger'"), 1250);
    EXPECT_EQ(db::query_int(a.books.db, "SELECT COUNT(*) FROM history WHERE action='Imported' AND name='1250 from Excel'"),
              1);
    EXPECT_NE(a.books.ledger_by_name("party 1250"), nullptr);
}

}  // namespace
