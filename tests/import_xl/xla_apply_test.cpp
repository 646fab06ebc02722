// Applying an import plan: what the books hold afterwards (masters, openings,
// groups and units made once, history rows), a failing row undoing the whole
// import, and the lists in memory equal to a fresh load after the batch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "books/books.h"
#include "books/master_batch.h"
#include "import_xl/plan.h"
#include "tests/import_xl/xla_fixture.h"

namespace {

using xlat::sheet;

// Gives the tests two views of the books after an import: the lists held in memory by the Books
// that ran it, and the lists a second Books loads from the same file. A batch updates the memory
// lists itself, so each test applies a plan and then compares the two texts. Ids, order and name
// indexes are part of the text, which makes a master put in the wrong place show up as well as a
// wrong field.
class XlaApply : public xlat::XlaCompany {
public:
    // Every master list in memory as text, in list order.
    static std::string lists_text(const Books& books) {
        std::string out;
        for (const Ledger& l : books.ledgers)
            out += "L " + std::to_string(l.id) + " " + l.name + "|" + l.alias + "|" + std::to_string(l.grp) + "|" +
                   std::to_string(l.opening) + "|" + l.gstin + "|" + l.state + "\n";
        for (const StockItem& i : books.items)
            out += "I " + std::to_string(i.id) + " " + i.name + "|" + std::to_string(i.grp) + "|" +
                   std::to_string(i.unit) + "|" + i.kind + "\n";
        for (const Unit& u : books.units) out += "U " + std::to_string(u.id) + " " + u.symbol + "|" + u.formal + "\n";
        for (const StockGroup& g : books.stock_groups)
            out += "G " + std::to_string(g.id) + " " + g.name + "|" + std::to_string(g.addable) + "\n";
        // The indexes lead from a name to a position in its list. One insertion moves the
        // positions behind it, so they are written out too: a stale index would find the wrong
        // master while the list itself looks right.
        for (const auto& [key, pos] : books.ledger_names) out += "LN " + key + " " + std::to_string(pos) + "\n";
        for (const auto& [key, pos] : books.item_names) out += "IN " + key + " " + std::to_string(pos) + "\n";
        for (const auto& [key, pos] : books.unit_symbols) out += "UN " + key + " " + std::to_string(pos) + "\n";
        for (const auto& [key, pos] : books.stock_group_names) out += "GN " + key + " " + std::to_string(pos) + "\n";
        for (const std::string& n : books.ledger_names_at) out += "NA " + n + "\n";
        return out;
    }
    std::string fresh_lists() {
        // A separate connection to the same file sees what has been committed, so an import left
        // uncommitted would also make the texts differ.
        Books fresh;
        fresh.open_company(path);
        return lists_text(fresh);
    }
    std::string history() { return rows("SELECT kind, action, name FROM history ORDER BY id"); }
};

TEST_F(XlaApply, LedgersAreSavedWithTheirHistoryRows) {
    ledger("Old Party", "Sundry Debtors", 100);
    // Empties the history so that the rows compared below come from the import alone, without the
    // one for "Old Party".
    exec_sql(b.db, "DELETE FROM history");
    const import_xl::Plan plan = import_xl::ledger_plan(
        b, sheet({"Name", "Group", "Opening", "Dr/Cr", "Alias"}, {{"Zeta Traders", "Debtors", "1500", "Dr", "ZT"},
                                                                  {"Bad Row", "Nowhere", "", "", ""},
                                                                  {"old party", "Creditors", "700", "Cr", ""},
                                                                  {"Alpha Stores", "Creditors", "", "", "AS"}}));
    // Three of the four rows are saved: "Bad Row" names an unknown group and is passed over
    // without stopping the import. "old party" finds the stored ledger whatever its case, and
    // alters its group and opening while the stored spelling stays. Openings are signed paise,
    // debit positive: 1500 Dr becomes 150000 and 700 Cr becomes -70000.
    EXPECT_EQ(import_xl::apply_plan(b, plan), 3);
    EXPECT_EQ(rows("SELECT l.name, COALESCE(l.alias,''), g.name, l.opening FROM ledgers l JOIN groups g ON g.id=l.grp "
                   "WHERE l.name IN ('Zeta Traders','Old Party','Alpha Stores','Bad Row') ORDER BY l.name"),
              "Alpha Stores|AS|Sundry Creditors|0\n"
              "Old Party||Sundry Creditors|-70000\n"
              "Zeta Traders|ZT|Sundry Debtors|150000\n");
    // Each master keeps the row a single save writes, and one row sums up.
    EXPECT_EQ(history(),
              "Ledger|Created|Zeta Traders\n"
              "Ledger|Altered|Old Party\n"
              "Ledger|Created|Alpha Stores\n"
              "Ledger|Imported|3 from Excel\n");
    EXPECT_FALSE(MasterBatch::active(b));
    EXPECT_EQ(lists_text(b), fresh_lists());
}

TEST_F(XlaApply, ItemsMakeTheirGroupsAndUnitsOnce) {
    StockItem stored;
    stored.name = "Stored Oil";
    stored.unit = b.unit_by_symbol("Ltr")->id;
    // Two openings in one godown that differ in their batch, each 3 x 10 = 30.00 or 3000 paise.
    // They show the difference between an altered opening and a blank one: the row of Stored Oil
    // replaces both with 7 x 20 = 14000, while Kept Oil, whose cells are empty, keeps both.
    ItemOpening old_a, old_b;
    old_a.godown = b.godowns.front().id;
    old_a.qty = 3;
    old_a.rate = 10;
    old_b = old_a;
    old_b.batch = "B2";
    b.save_item(stored, std::vector<ItemOpening>{old_a, old_b});
    StockItem kept = stored;
    // Id 0 makes the copy a new item; an id carried over from the first would alter Stored Oil
    // instead.
    kept.id = 0;
    kept.name = "Kept Oil";
    b.save_item(kept, std::vector<ItemOpening>{old_a, old_b});
    // A second godown that sorts after the first.
    exec_sql(b.db, "INSERT INTO godowns(name) VALUES('Zone B')");
    // The godown was added by SQL behind the back of the lists in memory, so they have to be read
    // again before the import picks a godown from them.
    b.load_masters();
    exec_sql(b.db, "DELETE FROM history");

    const import_xl::Plan plan = import_xl::item_plan(
        b, sheet({"Name", "Group", "Unit", "Opening Qty", "Opening Rate", "Type"},
                 {{"Jar A", "pickles", "Jars", "10", "5", ""},
                  {"Jar B", "PICKLES", "jars", "4", "2.5", ""},
                  {"Stored Oil", "", "", "7", "20", ""},
                  {"Kept Oil", "", "", "", "", ""},
                  {"Consulting", "", "", "", "", "Service"}}));
    ASSERT_EQ(plan.rows.size(), 5u);
    // The plan keeps the spelling of each row's own cell. That "jars" and "Jars" are one unit is
    // settled while applying, where the first row makes it and the second finds it.
    EXPECT_EQ(plan.rows[1].new_unit, "jars");
    EXPECT_EQ(import_xl::apply_plan(b, plan), 5);

    // LIKE ignores the case of plain letters in SQLite, so a second group made from "PICKLES"
    // would appear here as another line. The same holds for the units below.
    EXPECT_EQ(rows("SELECT name, parent, addable FROM stock_groups WHERE name LIKE 'Pickles%'"), "Pickles|0|1\n");
    EXPECT_EQ(rows("SELECT symbol, formal, decimals, COALESCE(uqc,'') FROM units WHERE symbol LIKE 'jars'"),
              "Jars|Jars|0|\n");
    EXPECT_EQ(rows("SELECT i.name, g.name, u.symbol FROM items i JOIN stock_groups g ON g.id=i.grp "
                   "JOIN units u ON u.id=i.unit WHERE i.name LIKE 'Jar%' ORDER BY i.name"),
              "Jar A|Pickles|Jars\nJar B|Pickles|Jars\n");
    // Openings: the new items and the altered one in the first godown by name;
    // the item without an opening keeps its rows; the service gets none.
    EXPECT_EQ(rows("SELECT i.name, g.name, o.batch, o.qty, o.rate, o.amount FROM item_openings o "
                   "JOIN items i ON i.id=o.item JOIN godowns g ON g.id=o.godown ORDER BY i.name, o.batch"),
              "Jar A|Main Location||10.0|5.0|5000\n"
              "Jar B|Main Location||4.0|2.5|1000\n"
              "Kept Oil|Main Location||3.0|10.0|3000\n"
              "Kept Oil|Main Location|B2|3.0|10.0|3000\n"
              "Stored Oil|Main Location||7.0|20.0|14000\n");
    // The group and the unit made along the way leave no history rows of their own.
    EXPECT_EQ(history(),
              "Stock Item|Created|Jar A\n"
              "Stock Item|Created|Jar B\n"
              "Stock Item|Altered|Stored Oil\n"
              "Stock Item|Altered|Kept Oil\n"
              "Stock Item|Created|Consulting\n"
              "Stock Item|Imported|5 from Excel\n");
    EXPECT_EQ(lists_text(b), fresh_lists());
}

// A row that cannot be saved undoes the whole import: no master, stock group,
// unit or history row of it stays, and the lists match the file again.
TEST_F(XlaApply, FailingRowUndoesEverything) {
    // Taken before the import, to compare with what is left once it has failed.
    const std::string lists_before = lists_text(b);
    const std::string history_before = history();
    const import_xl::Plan plan = import_xl::item_plan(
        b, sheet({"Name", "Group", "Unit", "Opening Qty", "Opening Value", "Alias"},
                 {{"First", "New Group", "Tins", "1", "10", ""},
                  {"Second", "Other Group", "Cups", "1", "10", ""},
                  {"Third", "", "Kg", "1", "10", "first"}}));
    ASSERT_EQ(plan.rows.size(), 3u);
    // The plan sees no fault in the third row, because the item "First" whose name its alias
    // repeats is not in the books yet. The clash comes up when the row is saved, after two items
    // with their groups and units have been written, so there is something to undo. The message
    // counts sheet rows with the heading as row 1, which makes the third data row "Row 4".
    ASSERT_EQ(plan.rows[2].action, "Create");
    try {
        import_xl::apply_plan(b, plan);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Row 4 (Third): Alias 'first' is already used by stock item 'First'");
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM items WHERE name IN ('First','Second','Third')"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM stock_groups WHERE name LIKE '%Group'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM units WHERE symbol IN ('Tins','Cups')"), 0);
    EXPECT_EQ(history(), history_before);
    EXPECT_FALSE(MasterBatch::active(b));
    // Two separate claims: the lists in memory are as they were before, and they agree with what
    // the file now holds.
    EXPECT_EQ(lists_text(b), lists_before);
    EXPECT_EQ(lists_text(b), fresh_lists());
}

TEST_F(XlaApply, PredefinedLedgerStaysPredefined) {
    const import_xl::Plan plan =
        import_xl::ledger_plan(b, sheet({"Name", "Address"}, {{"Profit & Loss A/c", "Head Office"}}));
    ASSERT_EQ(plan.rows.size(), 1u);
    import_xl::Plan changed = plan;
    // Even a plan that says the ledger is not predefined must not change the flag: the stored
    // value stays 1, while the address of the same row is saved.
    changed.rows[0].ledger.reserved = false;
    EXPECT_EQ(import_xl::apply_plan(b, changed), 1);
    EXPECT_EQ(rows("SELECT reserved, address FROM ledgers WHERE name='Profit & Loss A/c'"), "1|Head Office\n");
}

}  // namespace
