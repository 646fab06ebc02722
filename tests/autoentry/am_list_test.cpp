// The item list editor of Generate Sales (pick lists, filling the unit, the
// summary line, accepting into the shared list) with its import of a workbook
// written by openpyxl, and the list of generated vouchers, which a deleted
// voucher leaves.
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "autoentry/generated.h"
#include "autoentry/item_list_editor.h"
#include "autoentry/menu.h"
#include "tests/autoentry/am_fixture.h"
#include "tests/support/run_command.h"
#include "ui/classic/grid_popup.h"

namespace amtest {
namespace {

// Drives the item list editor by keyboard and checks the grid rows, the status line and the shared
// list that an accept writes back. An import takes its file from the SZ_PICK_FILE environment
// variable, so a test builds the workbook and sets the variable before it sends Alt+I. The editor
// works on its own rows: the member list changes on Ctrl+A, and done_calls counts those accepts.
// The last test leaves the editor aside, records two journals as a generated run and watches the
// menu of generated vouchers shrink as they are deleted.
class AmList : public AmScreens {
protected:
    testsupport::TempDir files;
    std::shared_ptr<autoentry::ItemRows> list = std::make_shared<autoentry::ItemRows>();
    int done_calls = 0;

    // The variable belongs to the whole process, so a value left behind would reach tests that run
    // later. The base TearDown must still run, because it puts the saved joins back.
    void TearDown() override {
        ::unsetenv("SZ_PICK_FILE");
        AmScreens::TearDown();
    }

    // Opens the popup over the shared list. The returned pointer is good only while the popup
    // stays on the screen stack, and it is null if something else is on top.
    GridPopup* editor() {
        autoentry::open_item_list_editor(h.app(), list, [this] { ++done_calls; });
        h.repaint();
        return h.top<GridPopup>();
    }

    // A workbook of the rows (Python literals, one list per row) written by openpyxl.
    std::string workbook(const std::string& name, const std::string& rows) {
        // The rows and the path go into a double-quoted shell argument, so they may use
        // single-quoted Python strings but no double quotes, dollar signs or backticks. The line
        // breaks matter too: Python does not accept a for statement after a semicolon on the same
        // line.
        const std::string path = files.str(name);
        const testsupport::CommandRun run = testsupport::run_command(
            "/usr/bin/python3 -c \"import openpyxl; wb = openpyxl.Workbook(); ws = wb.active\n"
            "for r in " +
            rows +
            ": ws.append(r)\n"
            "wb.save('" +
            path + "')\"");
        // A failed run is reported with its output but does not stop the test, so the import that
        // follows fails as well.
        EXPECT_EQ(run.status, 0) << run.output;
        return path;
    }

    // Joins the cells as what|unit|qty|value|vt. A missing key reads as an empty text, so a row
    // without a unit and a row with a blank unit give the same line.
    static std::string row_line(const std::map<std::string, std::string>& r) {
        auto get = [&r](const char* k) {
            auto it = r.find(k);
            return it == r.end() ? std::string() : it->second;
        };
        return get("what") + "|" + get("unit") + "|" + get("qty") + "|" + get("value") + "|" + get("vt");
    }

    std::vector<std::string> grid_lines(GridPopup& g) {
        std::vector<std::string> out;
        // Rows with no item text are left out, so a spare entry row in the grid does not upset the
        // comparison.
        for (const auto& r : g.rows)
            if (r.count("what") && !r.at("what").empty()) out.push_back(row_line(r));
        return out;
    }

    // Debits the plant and credits Cash with the same amount, which keeps the voucher balanced.
    // Amounts are in hundredths: 25050 is 250.50.
    std::int64_t journal(std::int64_t amount, int date) {
        Books& b = books();
        Voucher v;
        v.vtype = b.vtype_by_name("Journal")->id;
        v.date = date;
        Entry dr;
        dr.ledger = plant;
        dr.amount = amount;
        Entry cr;
        cr.ledger = b.ledger_by_name("Cash")->id;
        cr.amount = -amount;
        v.entries = {dr, cr};
        return b.save_voucher(v);
    }
};

TEST_F(AmList, ImportReadsTheWorkbookWithItsHeadings) {
    struct Case {
        const char* name;
        const char* rows;
        std::vector<std::string> lines;
        const char* message;
    };
    // In the first case the columns are found by heading, 'HSN 7214.20' loses its dot, and the
    // value 'abc' becomes blank. Bolt is named in the message, while the row with no item at all
    // is skipped without being counted or named. In the second case the value 0 also becomes
    // blank, and '12' is refused.
    const Case cases[] = {
        {"headings in another order; a unit cell naming a unit wins",
         "[['Qty', 'Item name', 'Value (incl. GST)', 'UOM', 'Value is'], [5, 'widget', 1200, 'kg', 'Incl. "
         "GST'], "
         "[2, 'HSN 7214.20', 'abc', '', 'Excl'], [1, 'Bolt', 50, '', ''], [3, None, 10, '', '']]",
         {"Widget|Kg|5|1,200.00|With tax", "HSN 721420||2||Taxable"},
         "2 line(s) imported - not an item or HSN: Bolt"},
        {"no heading row: the first five columns",
         "[['Gadget', 'Nos', 4, 0, 'Incl'], ['12', '', 1, 5, '']]",
         {"Gadget|Nos|4||With tax"},
         "1 line(s) imported - not an item or HSN: 12"},
        {"a first row with a 'tax' cell is a heading row",
         "[['Gadget', 'Nos', 4, 0, 'WITH TAX'], ['Widget', 'Nos', 1, 5, 'with tax']]",
         {"Widget|Nos|1|5.00|With tax"},
         "1 line(s) imported"},
        {"item and value only: the unit stays in the second column",
         "[['Item', 'Value'], ['Widget', 300], ['Gadget', 'Nos']]",
         {"Widget|Nos||300.00|Taxable", "Gadget|Nos|||Taxable"},
         "2 line(s) imported"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::setenv("SZ_PICK_FILE", workbook("list.xlsx", c.rows).c_str(), 1);
        list->clear();
        GridPopup* g = editor();
        ASSERT_NE(g, nullptr);
        h.alt('I');
        EXPECT_EQ(grid_lines(*g), c.lines);
        EXPECT_EQ(h.status(), c.message);
        // The status counts as an error as soon as one row was refused, even though the good rows
        // were imported.
        EXPECT_EQ(h.status_error(), std::string(c.message).find("not an item") != std::string::npos);
        h.app().pop();
    }
}

TEST_F(AmList, ImportAppendsAndABadFileChangesNothing) {
    ::setenv("SZ_PICK_FILE", workbook("one.xlsx", "[['Widget', 'Nos', 2, 100, '']]").c_str(), 1);
    GridPopup* g = editor();
    ASSERT_NE(g, nullptr);
    h.alt('I');
    h.alt('I');
    EXPECT_EQ(grid_lines(*g).size(), 2u);  // imported twice, not merged

    // Plain text under an .xlsx name: the content is refused, not the extension. A path that does
    // not exist gives the same message.
    const std::string text = files.str("text.xlsx");
    std::ofstream(text) << "Item,Qty\nWidget,2\n";
    for (const std::string& path : {text, files.str("missing.xlsx")}) {
        SCOPED_TRACE(path);
        ::setenv("SZ_PICK_FILE", path.c_str(), 1);
        h.alt('I');
        EXPECT_EQ(h.status(),
                  "Could not read the file: This is not an .xlsx workbook (save it in Excel as .xlsx)");
        EXPECT_TRUE(h.status_error());
        EXPECT_EQ(grid_lines(*g).size(), 2u);
    }
    ::setenv("SZ_PICK_FILE", "", 1);  // cancelled: nothing at all
    h.alt('I');
    EXPECT_EQ(grid_lines(*g).size(), 2u);
}

TEST_F(AmList, FooterAcceptAndTheUnitOfAChosenItem) {
    GridPopup* g = editor();
    ASSERT_NE(g, nullptr);
    // With no lines the two totals are blank rather than 0.
    EXPECT_EQ(autoentry::item_list_footer(g->rows), "0 line(s)    quantity     value ");
    // Choosing the item by keyboard is what fills the unit from the item and sets Taxable. The
    // rows added below are written straight into the grid and get no such help.
    h.type("Widget");
    h.press(plat::VK_RETURN);
    EXPECT_EQ(g->cell_text(0, "unit"), "Nos");
    EXPECT_EQ(g->cell_text(0, "vt"), "Taxable");
    g->rows[0]["qty"] = "2.5";
    g->rows[0]["value"] = "1,00,000.50";
    // The footer adds 2.5 and 1 to 3.5. The value 'bad' adds nothing, and the row whose item is
    // just spaces counts neither as a line nor with its quantity of 7.
    g->rows.push_back({{"what", "HSN 8471"}, {"qty", "1"}, {"value", "bad"}, {"vt", "With tax"}});
    g->rows.push_back({{"what", "  "}, {"qty", "7"}});
    g->rebuild();
    EXPECT_EQ(autoentry::item_list_footer(g->rows), "2 line(s)    quantity 3.5    value 1,00,000.50");
    h.ctrl('A');
    EXPECT_EQ(h.find<GridPopup>(), nullptr);
    // The accept dropped the blank row, so two of the three rows reach the list.
    ASSERT_EQ(list->size(), 2u);
    // Leaving a second opening with Esc keeps the list as it was.
    GridPopup* again = editor();
    ASSERT_NE(again, nullptr);
    again->rows.clear();
    again->rebuild();
    h.press(plat::VK_ESCAPE);
    if (h.top<GridPopup>()) h.type("y");  // "Quit without saving?"
    EXPECT_EQ(h.find<GridPopup>(), nullptr);
    ASSERT_EQ(list->size(), 2u);
    // The unreadable value is kept as typed and the unit stays empty: accepting neither corrects
    // nor completes a row.
    EXPECT_EQ(row_line((*list)[1]), "HSN 8471||1|bad|With tax");
    EXPECT_EQ(done_calls, 1);  // only the accepted opening
}

TEST_F(AmList, HsnEntriesFollowTheItemsInCodeOrder) {
    StockItem w = *books().item_by_id(widget);
    w.hsn = "8471";
    books().save_item(w);
    StockItem g = *books().item_by_id(gadget);
    // The spaces around the code are deliberate: the choice must read 'HSN 3926' without them.
    g.hsn = " 3926 ";
    books().save_item(g);
    // The masters are loaded again after the saves, before the editor builds its choices from
    // them.
    books().load_masters();
    GridPopup* grid = editor();
    ASSERT_NE(grid, nullptr);
    std::vector<std::string> texts;
    for (const Opt& o : grid->cols[0].list(0)) texts.push_back(o.text);
    const std::vector<std::string> expected = {"Gadget", "Widget", "HSN 3926", "HSN 8471"};
    EXPECT_EQ(texts, expected);
}

TEST_F(AmList, GeneratedListShowsRunsAndADeletedVoucherLeavesIt) {
    const std::int64_t a = journal(10000, 20260405);
    const std::int64_t b = journal(25050, 20260406);
    // The time is passed in as a fixed text, so the heading of the run can be compared exactly.
    // The run's total is 100.00 + 250.50 = 350.50.
    autoentry::record_generated_run(books(), "total", 20260401, 20260430, {a, b}, "2026-04-30 10:15:00");
    h.app().push(autoentry::tools_auto(h.app()));
    choose("Generated vouchers");
    std::vector<std::string> rows = menu_rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].rfind("#2026-04-30 10:15:00", 0), 0u) << rows[0];
    EXPECT_NE(rows[0].find("2 voucher(s)"), std::string::npos) << rows[0];
    EXPECT_NE(rows[0].find("350.50"), std::string::npos) << rows[0];
    EXPECT_EQ(rows[1].rfind("5-Apr-26", 0), 0u) << rows[1];

    choose(rows[2]);  // Enter opens the voucher
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], b);
    books().delete_voucher(b);
    h.app().pop();  // back on the list, which reads the record again
    rows = menu_rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NE(rows[0].find("1 voucher(s)"), std::string::npos) << rows[0];

    books().delete_voucher(a);
    // This closes the list itself, so the Auto Entry menu is on top again. With both vouchers gone
    // the run is no longer offered, and the choice answers on the status line instead of opening
    // an empty list.
    h.app().pop();
    choose("Generated vouchers");
    EXPECT_EQ(h.status(), "No generated voucher yet");
}

}  // namespace
}  // namespace amtest
