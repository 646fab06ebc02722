// The multiple masters grid: line filling, all-or-none saves with the line's
// name in the refusal, and renames that keep openings per godown and batch
// and opening bills with their names and due dates.
#include "tests/ui/classic/masters2/masters2_fixture.h"

#include "ui/classic/masters/multi_grid.h"

namespace masters2_test {
namespace {

using classic::masters::MultiMaster;

// Drives the grid without key presses: a line is a map from column key to text, and the helpers
// write cells, accept the grid and find a line by name. Each test then reads the books back, so it
// checks what was stored and not just what the grid shows. Cells that a test writes straight into
// rows skip the change action, which keeps the grid from filling in or correcting other cells of
// that line.
class MultiGridTest : public Masters2Test {
protected:
    // Types a cell as the grid's own cell does: store, then the change action.
    static void set(MultiMaster* g, int row, const std::string& key, const std::string& text) {
        while (static_cast<int>(g->rows.size()) <= row) g->rows.emplace_back();
        g->rows[static_cast<std::size_t>(row)][key] = text;
        // The change action runs after the text is stored because it works on the row: this is
        // where defaults such as Under, Unit and Dr/Cr get filled in.
        g->on_change(*g, row, key);
    }
    // Returns the refusal text, or an empty string when the grid was accepted. The error is
    // cleared first so that text from an earlier refusal cannot be taken for this one.
    std::string accept_grid(MultiMaster* g) {
        g->error.clear();
        g->accept();
        return g->error;
    }
    // Returns the first line with exactly this name, or -1 when there is none; check for -1 before
    // using the result as an index.
    int row_of(MultiMaster* g, const std::string& name) {
        for (std::size_t i = 0; i < g->rows.size(); ++i)
            if (g->rows[i]["name"] == name) return static_cast<int>(i);
        return -1;
    }
};

TEST_F(MultiGridTest, ItemLinesSaveAllOrNone) {
    MultiMaster* g = open_grid("item", false);
    EXPECT_EQ(g->title_text, "Multiple Stock Item Creation");
    set(g, 0, "name", "Red Oxide 1L");
    set(g, 0, "under", "Primary");
    set(g, 0, "unit", "Nos");
    set(g, 0, "oq", "10");
    set(g, 0, "orate", "45.50");
    set(g, 1, "name", "Red Oxide 4L");
    // Only the name was typed on this line; Under and Unit came from the line above when the name
    // changed.
    EXPECT_EQ(g->rows[1]["under"], "Primary");
    EXPECT_EQ(g->rows[1]["unit"], "Nos");
    set(g, 2, "name", "Labour Charge");
    // Blanked directly, without the change action, so that the line reaches the save with no unit.
    g->rows[2]["unit"] = "";
    EXPECT_EQ(g->footer(), "3 master(s) to create  -  Ctrl+A saves them all");
    // The third line fails, so the two good lines before it are counted but not kept. The first
    // 'Labour Charge' names the line, the second belongs to the refusal itself.
    EXPECT_EQ(accept_grid(g),
              "'Labour Charge': 'Labour Charge' has no unit - select one  (nothing saved; 2 line(s) before it were fine)");
    EXPECT_FALSE(books().item_by_name("Red Oxide 1L"));
    // A refused grid stays open with its lines, so the user can mend the one at fault.
    EXPECT_EQ(h.top<MultiMaster>(), g);
    // Mended and accepted again: each line is saved once.
    g->rows[2]["unit"] = "Nos";
    ASSERT_EQ(accept_grid(g), "");
    EXPECT_EQ(h.status(), "3 master(s) created");
    const StockItem* it = books().item_by_name("Red Oxide 1L");
    ASSERT_TRUE(it);
    const auto rows = books().item_openings(it->id);
    ASSERT_EQ(rows.size(), 1u);
    // 10 at 45.50 is 455.00, held as 45500 in hundredths.
    EXPECT_EQ(rows[0].amount, 45500);
    // The line names no godown, so its opening goes to the first one.
    EXPECT_EQ(rows[0].godown, books().godowns.front().id);
}

TEST_F(MultiGridTest, RenameKeepsOpeningsPerGodownAndBatch) {
    const std::int64_t back = add_godown("Back Store");
    StockItem it;
    it.name = "Wall Tile";
    it.unit = books().unit_by_symbol("Nos")->id;
    it.batches = true;
    const std::int64_t main = books().godowns.front().id;
    // Two batches in two godowns: 4 at 25 is 100.00 (10000) and 6 at 30 is 180.00 (18000). The
    // grid has one quantity and one rate per item, so it cannot show this split.
    std::vector<ItemOpening> openings = {{0, 0, main, "B1", 4, 25, 10000}, {0, 0, back, "B2", 6, 30, 18000}};
    const std::int64_t id = books().save_item(it, openings);
    // A second item that is never touched; the later count of 1 altered shows that unchanged lines
    // are not counted.
    add_item("Floor Tile", "", 0);

    MultiMaster* g = open_grid("item", true);
    const int r = row_of(g, "Wall Tile");
    ASSERT_GE(r, 0);
    // The line shows the sum over both rows: 4 + 6 = 10, worth 280.00, so the rate is the average
    // 280.00 / 10 = 28.00.
    EXPECT_EQ(g->rows[static_cast<std::size_t>(r)]["oq"], "10");
    EXPECT_EQ(g->rows[static_cast<std::size_t>(r)]["orate"], "28.00");
    // Filling the grid from the books must not count as a change.
    EXPECT_EQ(g->footer(), "0 line(s) changed  -  Ctrl+A saves them all");
    set(g, r, "name", "Wall Tile Glossy");
    ASSERT_EQ(accept_grid(g), "");
    EXPECT_EQ(h.status(), "1 master(s) altered");
    // Found by the old id: a rename alters the same item and does not make a new one.
    EXPECT_EQ(books().item_by_id(id)->name, "Wall Tile Glossy");
    auto kept = books().item_openings(id);
    // Quantity and rate were not edited, so both rows stay with their own batch, godown and amount
    // instead of being merged into 10 at 28.00.
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].batch, "B1");
    EXPECT_EQ(kept[1].godown, back);
    EXPECT_EQ(kept[1].amount, 18000);

    // A changed quantity replaces them by one row of the typed figures.
    g = open_grid("item", true);
    set(g, row_of(g, "Wall Tile Glossy"), "oq", "12");
    ASSERT_EQ(accept_grid(g), "");
    kept = books().item_openings(id);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].qty, 12);
    // The new quantity is valued at the average rate still on the line: 12 x 28.00 = 336.00.
    EXPECT_EQ(kept[0].amount, 33600);
}

TEST_F(MultiGridTest, LedgerLinesSidesBillsAndRenames) {
    MultiMaster* g = open_grid("ledger", false);
    set(g, 0, "name", "Sharma Suppliers");
    set(g, 0, "under", "Sundry Creditors");
    // The side follows from the group: creditors open on the credit side.
    EXPECT_EQ(g->rows[0]["side"], "Cr");
    set(g, 1, "name", "Verma Stores");
    set(g, 1, "side", "Cr");  // typed before the group: stays
    set(g, 1, "under", "Sundry Debtors");
    EXPECT_EQ(g->rows[1]["side"], "Cr");
    // Set directly for the opening below, since a side that was already typed does not follow the
    // group.
    g->rows[1]["side"] = "Dr";
    // The thousands comma is accepted; 5,000.00 is stored as 500000.
    g->rows[1]["open"] = "5,000.00";
    set(g, 2, "name", "HDFC Current");
    // Under is emptied first, so the side checked below comes from choosing Bank Accounts.
    g->rows[2]["under"] = "";
    set(g, 2, "under", "Bank Accounts");
    EXPECT_EQ(g->rows[2]["side"], "Dr");
    ASSERT_EQ(accept_grid(g), "");
    EXPECT_EQ(h.status(), "3 master(s) created");
    const Ledger* verma = books().ledger_by_name("Verma Stores");
    ASSERT_TRUE(verma);
    // Nothing on the line asked for bill-wise details; the ledger under Sundry Debtors got them by
    // itself.
    EXPECT_TRUE(verma->billwise);
    // The id is kept because the name is about to change.
    const std::int64_t vid = verma->id;
    auto bills = books().opening_bills(vid);
    ASSERT_EQ(bills.size(), 1u);
    // A bill-wise opening needs a bill to stand on, so the whole amount becomes one bill called
    // "Opening".
    EXPECT_EQ(bills[0].name, "Opening");
    EXPECT_EQ(bills[0].amount, 500000);

    // Bills with their own names and due dates survive a rename.
    Ledger l = *books().ledger_by_id(vid);
    // The two bills add up to the same opening as before: 3,000.00 + 2,000.00 = 5,000.00.
    books().save_ledger(l, std::vector<BillAlloc>{{0, "New Ref", "INV-1", 20260430, 300000},
                                                  {0, "New Ref", "INV-2", 20260515, 200000}});
    g = open_grid("ledger", true);
    set(g, row_of(g, "Verma Stores"), "name", "Verma General Stores");
    ASSERT_EQ(accept_grid(g), "");
    bills = books().opening_bills(vid);
    // Still two bills: the rename must not fold them back into a single "Opening" bill.
    ASSERT_EQ(bills.size(), 2u);
    EXPECT_EQ(bills[1].name, "INV-2");
    EXPECT_EQ(bills[1].due, 20260515);
    EXPECT_EQ(books().ledger_by_id(vid)->opening, 500000);
}

TEST_F(MultiGridTest, GroupLinesAndQuitting) {
    MultiMaster* g = open_grid("group", false);
    set(g, 0, "name", "Site Costs");
    set(g, 0, "under", "Primary");
    set(g, 1, "name", "Site Travel");
    EXPECT_EQ(g->rows[1]["under"], "Primary");
    // Lines are checked from the top and the first refusal stops the save, hence 0 lines before
    // it.
    EXPECT_EQ(accept_grid(g),
              "'Site Costs': new groups go under an existing group here  (nothing saved; 0 line(s) before it were fine)");
    // Written directly, so the second line does not follow and can get its own wrong group.
    g->rows[0]["under"] = "Indirect Expenses";
    g->rows[1]["under"] = "No Such Group";
    // An unknown group is refused like a blank one. The first line is fine by now, yet it is not
    // saved either.
    EXPECT_EQ(accept_grid(g), "'Site Travel': select Under  (nothing saved; 1 line(s) before it were fine)");
    EXPECT_FALSE(books().group_by_name("Site Costs"));
    h.press(plat::VK_ESCAPE);
    EXPECT_EQ(h.top_title(), "Confirm");

    // One pop for the question and one for the grid beneath it.
    h.app().pop();
    h.app().pop();
    g = open_grid("sgroup", true);
    h.press(plat::VK_ESCAPE);  // nothing changed: closes at once
    EXPECT_NE(h.top<MultiMaster>(), g);
    g = open_grid("group", true);
    // Accepting an alteration grid without changes is no error; it saves nothing and reports 0.
    ASSERT_EQ(accept_grid(g), "");
    EXPECT_EQ(h.status(), "0 master(s) altered");
}

TEST_F(MultiGridTest, SaveNeedsTheRightToManageMasters) {
    h.app().user = "clerk";
    h.app().role = "data entry";
    // The rights are replaced as a whole, so this user can view reports and nothing else.
    h.app().rights = {"view_reports"};
    MultiMaster* g = open_grid("sgroup", false);
    set(g, 0, "name", "Hardware");
    // The grid opens and takes text without the right; the refusal comes at the save.
    EXPECT_NE(accept_grid(g).find("cannot create or alter masters"), std::string::npos);
    EXPECT_FALSE(books().stock_group_by_name("Hardware"));
}

}  // namespace
}  // namespace masters2_test
