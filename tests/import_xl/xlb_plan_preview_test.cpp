// The preview of an import plan: tiles, the note of headings read and not
// used, the cells and tones of ledger and stock-item rows, the save key's
// caption and the discard question.
#include <memory>

#include "app/popups.h"
#include "app/theme.h"
#include "import_xl/plan.h"
#include "tests/import_xl/xlb_fixture.h"
#include "ui/classic/table_preview.h"

namespace xlb_plan_preview_test {
namespace {

using classic::TablePreview;
using import_xl::Plan;
using import_xl::Row;

// Fills only what both kinds of plan share. The ledger and item parts keep their defaults, which
// the preview shows as blank cells.
Row plan_row(int number, const std::string& name, const std::string& action, const std::string& note = {}) {
    Row r;
    r.number = number;
    r.name = name;
    r.action = action;
    r.note = note;
    return r;
}

class XlbPlanPreview : public xlb_fixture::XlbCompanyApp {
protected:
    // The plan is moved into shared ownership, as the preview can outlive this call. The returned
    // pointer belongs to the app's screen stack: it is null if no preview is on top and must not
    // be used once the screen has been removed.
    TablePreview* show(Plan plan, const std::string& file = "parties.xlsx") {
        import_xl::show_plan(h.app(), std::make_shared<Plan>(std::move(plan)), file);
        h.repaint();
        return h.top<TablePreview>();
    }
    // Joins label and value, so that one comparison checks the order, the wording and the count of
    // the tiles.
    static std::vector<std::string> tile_texts(const TablePreview& tp) {
        std::vector<std::string> out;
        for (const auto& t : tp.tiles) out.push_back(t.label + "=" + t.value);
        return out;
    }
    // Writes each column as heading, width and an "r" if it is aligned right, for example
    // "Row:50r". A change of layout then shows up as a readable difference.
    static std::vector<std::string> headings(const TablePreview& tp) {
        std::vector<std::string> out;
        for (const auto& c : tp.columns) out.push_back(c.heading + ":" + std::to_string(c.width) + (c.right ? "r" : ""));
        return out;
    }
};

TEST_F(XlbPlanPreview, LedgerPlan) {
    open_company();
    // A row stores the id of its group and the preview turns it back into a name, so the group
    // must exist in the open company.
    const Group* debtors = h.app().books.group_by_name("Sundry Debtors");
    ASSERT_NE(debtors, nullptr);
    Plan plan;
    plan.kind = "ledgers";
    plan.columns_read = {"Name", "Group", "Opening Balance", "Dr/Cr"};
    plan.columns_not_used = {"Remarks", "Fax"};
    // The row number is the one given in the plan, not the position in the list. The rows here are
    // 3, 4, 5 and 7, and the gap must survive into the first column.
    Row credit = plan_row(3, "Asha Traders", "Create");
    credit.ledger.grp = debtors->id;
    credit.ledger.state = "Rajasthan";
    credit.ledger.gstin = "08AAPFU0939F1ZX";
    // Amounts are whole hundredths of a rupee and a negative one is a credit: -150000 shows as
    // "1,500.00 Cr". The positive 123456789 of the next row shows as "12,34,567.89 Dr", with
    // Indian grouping.
    credit.ledger.opening = -150000;
    Row warned = plan_row(4, "Cash", "Alter", "State 'Xyz' is not an Indian state");
    warned.ledger.opening = 123456789;
    plan.rows = {credit, warned, plan_row(5, "", "Error", "Name is blank"), plan_row(7, "Om", "Create")};
    TablePreview* tp = show(plan);
    ASSERT_NE(tp, nullptr);
    EXPECT_EQ(tp->title(), "Import Ledgers from Excel");
    EXPECT_EQ(tp->subtitle, "Xl Test Traders   parties.xlsx");
    // Two rows say Create and one says Alter. The row in error also has a note, but it counts only
    // as left out, so the warning tile stays at 1.
    EXPECT_EQ(tile_texts(*tp), (std::vector<std::string>{"ROWS=4", "NEW=2", "ALTERED (ALREADY THERE)=1",
                                                         "WITH A WARNING=1", "LEFT OUT (ERRORS / NO OPENING)=1"}));
    EXPECT_EQ(tp->note, "Columns read: Name, Group, Opening Balance, Dr/Cr     Not used: Remarks, Fax");
    EXPECT_FALSE(tp->note_alert);
    EXPECT_EQ(headings(*tp), (std::vector<std::string>{"Row:50r", "Name:220", "Action:70", "Group:150", "State:110",
                                                       "GSTIN:150", "Opening:120r", "Note:0"}));
    ASSERT_EQ(tp->rows.size(), 4u);
    struct Expect {
        std::vector<std::string> cells;
        int tone;
    };
    // The tone follows the action and the note: 0 for a plain row, 1 for a row that will be saved
    // but has a note, 2 for an error. An opening of zero gives an empty cell and not "0.00 Dr".
    const Expect rows[] = {
        {{"3", "Asha Traders", "Create", "Sundry Debtors", "Rajasthan", "08AAPFU0939F1ZX", "1,500.00 Cr", ""}, 0},
        {{"4", "Cash", "Alter", "", "", "", "12,34,567.89 Dr", "State 'Xyz' is not an Indian state"}, 1},
        {{"5", "", "Error", "", "", "", "", "Name is blank"}, 2},
        {{"7", "Om", "Create", "", "", "", "", ""}, 0},
    };
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tp->rows[i].cells, rows[i].cells);
        EXPECT_EQ(tp->rows[i].tone, rows[i].tone);
    }
    // The number to save is new plus altered, here 2 + 1. The row in error is named apart, so the
    // user knows before pressing Ctrl+A that it will not be written.
    EXPECT_EQ(tp->accept_caption, "save 3 ledgers (1 with errors left out)");
    EXPECT_TRUE(h.drawn_text_contains("Ctrl+A: save 3 ledgers (1 with errors left out)      Esc: discard"));
    EXPECT_TRUE(tp->on_accept != nullptr);
    // An import preview sets neither a row action nor a key hook. Its rows can be looked at but
    // not changed from here.
    EXPECT_FALSE(tp->on_enter || tp->on_key);
    EXPECT_TRUE(tp->extra_keys.empty());

    h.press(plat::VK_ESCAPE);
    // Esc does not close the preview by itself. A question is put on top, and only the "y" typed
    // into it removes the preview.
    auto* box = h.top<ConfirmBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->question, "Discard this import? Nothing will be saved");
    h.type("y");
    EXPECT_EQ(h.top<TablePreview>(), nullptr);
    EXPECT_EQ(h.status(), "Discarded - nothing was saved");
}

TEST_F(XlbPlanPreview, StockItemPlan) {
    open_company();
    Unit box;
    box.symbol = "Bx";
    box.formal = "Box of ten";
    // Saved before the plan is built because the row refers to the unit by id, and the Unit cell
    // needs a record from which to read the symbol.
    const std::int64_t box_id = h.app().books.save_unit(box);
    Plan plan;
    plan.kind = "items";
    plan.columns_read = {"Name", "Unit", "GST Rate %"};
    Row new_unit = plan_row(2, "Sugar 1 Kg", "Create");
    // A unit that the books do not have yet has no id, so the row carries its text and the Unit
    // cell shows that text directly.
    new_unit.new_unit = "Kg";
    new_unit.item.hsn = "1701";
    new_unit.item.gst_rate = 5;
    new_unit.open_qty = 100;
    // Value is in hundredths like the ledger openings, so 400000 shows as "4,000.00". The next row
    // sets a quantity without a value and its Value cell stays blank.
    new_unit.open_value = 400000;
    Row known_unit = plan_row(3, "Pen", "Alter");
    known_unit.item.unit = box_id;
    known_unit.item.gst_rate = 18;
    // Quantities and rates print without padding: 2.5 stays "2.5" and 100 has no decimals.
    known_unit.open_qty = 2.5;
    Row no_unit = plan_row(4, "Service charge", "Create");
    no_unit.item.unit = 99999;  // no such unit
    plan.rows = {new_unit, known_unit, no_unit};
    TablePreview* tp = show(plan, "items.xlsx");
    ASSERT_NE(tp, nullptr);
    EXPECT_EQ(tp->title(), "Import Stock Items from Excel");
    EXPECT_EQ(tp->note, "Columns read: Name, Unit, GST Rate %") << "no \"Not used\" when every heading was read";
    EXPECT_EQ(headings(*tp), (std::vector<std::string>{"Row:50r", "Name:230", "Action:70", "Unit:70", "HSN/SAC:90",
                                                       "GST %:60r", "Opening Qty:100r", "Value:110r", "Note:0"}));
    // The unit id in the third row matches no unit. That gives a blank cell, not a failure, and
    // its unset rate, quantity and value are blank as well.
    const std::vector<std::vector<std::string>> cells = {
        {"2", "Sugar 1 Kg", "Create", "Kg", "1701", "5", "100", "4,000.00", ""},
        {"3", "Pen", "Alter", "Bx", "", "18", "2.5", "", ""},
        {"4", "Service charge", "Create", "", "", "", "", "", ""},
    };
    ASSERT_EQ(tp->rows.size(), cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tp->rows[i].cells, cells[i]);
        EXPECT_EQ(tp->rows[i].tone, 0);
    }
    EXPECT_EQ(tp->accept_caption, "save 3 stock items");
}

TEST_F(XlbPlanPreview, CountsAndCaptionsOfMixedPlans) {
    open_company();
    struct Case {
        const char* name;
        const char* kind;
        std::vector<Row> rows;
        const char* caption;
        const char* tiles;  // ROWS NEW ALTERED WARNED LEFT-OUT
    };
    std::vector<Row> five_errors;
    for (int i = 0; i < 5; ++i) five_errors.push_back(plan_row(i + 2, "x" + std::to_string(i), "Error", "bad"));
    // Actions alternate, so 1,250 rows split into 625 new and 625 altered. The total is above a
    // thousand so that the separator appears in both the caption and the tile.
    std::vector<Row> many;
    for (int i = 0; i < 1250; ++i) many.push_back(plan_row(i + 2, "p" + std::to_string(i), i % 2 ? "Alter" : "Create"));
    // In the second case rows 2 and 4 have warnings and are still saved, while row 3 is in error:
    // 3 rows, 1 new, 1 altered, 2 warned, 1 left out. The caption says 2 because a warning does
    // not hold a row back.
    const Case cases[] = {
        {"every row in error", "ledgers", five_errors, "save 0 ledgers (5 with errors left out)", "5 0 0 0 5"},
        {"warnings are counted apart from errors", "items",
         {plan_row(2, "a", "Create", "warn"), plan_row(3, "b", "Error", "bad"), plan_row(4, "c", "Alter", "warn")},
         "save 2 stock items (1 with errors left out)", "3 1 1 2 1"},
        {"Indian grouping", "ledgers", many, "save 1,250 ledgers", "1,250 625 625 0 0"},
        {"an unknown kind shows as ledgers", "masters", {plan_row(2, "a", "Create")}, "save 1 ledgers", "1 1 0 0 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Plan plan;
        plan.kind = c.kind;
        plan.rows = c.rows;
        TablePreview* tp = show(plan);
        ASSERT_NE(tp, nullptr);
        EXPECT_EQ(tp->accept_caption, c.caption);
        std::string tiles;
        // Only the values are joined, in tile order with one blank between them, to match the
        // short form in the table.
        for (const auto& t : tp->tiles) tiles += (tiles.empty() ? "" : " ") + t.value;
        EXPECT_EQ(tiles, c.tiles);
        // Takes this preview off, so that the next case starts from the same stack. The pointer is
        // dead from here on.
        h.app().remove_screen(tp);
    }
}

}  // namespace
}  // namespace xlb_plan_preview_test
