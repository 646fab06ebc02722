// Deleting masters: the usage checks of each kind, what goes with a master,
// and that a failed delete leaves everything.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "books/sync_log.h"
#include "tests/books/master_fixture.h"

namespace {

// Checks delete_master against a private copy of a freshly made company: which masters it refuses,
// which rows leave with a master, and what the history and the sync queue show afterwards. SetUp
// opens the company and keeps the id of the Sales voucher type, which voucher then uses to write
// bare rows by SQL so that a master counts as used. Refusals are read through del as message text,
// while deletes meant to succeed call delete_master directly, so that an unexpected exception
// fails the test. Dependants have to go first, which fixes the order of the deletes in the longer
// tests.
class MasterDelete : public mt::NewCompany {
public:
    std::int64_t sales_type = 0;
    // The base SetUp must come first: it copies the database file and opens it, and the look-up
    // needs the loaded company.
    void SetUp() override {
        NewCompany::SetUp();
        sales_type = b.vtype_by_name("Sales")->id;
    }
    // An empty string would mean the delete went through, because error_of returns that when
    // nothing is thrown.
    std::string del(const std::string& kind, std::int64_t id) {
        return error_of([&] { b.delete_master(kind, id); });
    }
    // Limited to Deleted rows, so the saves that prepare a test do not show up in the expected
    // text.
    std::string history() { return rows("SELECT kind, action, name FROM history WHERE action='Deleted' ORDER BY id"); }
    // Writes the row by SQL and so skips the checks of a real voucher save. An argument left at 0
    // is stored as 0, except that entry_ledger 0 adds no entry row at all.
    std::int64_t voucher(std::int64_t party = 0, std::int64_t entry_ledger = 0, std::int64_t branch = 0,
                         std::int64_t tender = 0) {
        db::Statement st(b.db, "INSERT INTO vouchers(vtype,number,date,party,branch,tender) VALUES(?,?,?,?,?,?)");
        st.bind_int(sales_type).bind_text("1").bind_int(20260501).bind_int(party).bind_int(branch).bind_int(tender);
        st.run();
        // Read before the entry is inserted, since that insert would change the connection's last
        // row id.
        const std::int64_t id = sqlite3_last_insert_rowid(b.db.handle());
        if (entry_ledger) {
            db::Statement e(b.db, "INSERT INTO entries(voucher,seq,ledger,amount) VALUES(?,0,?,100)");
            e.bind_int(id).bind_int(entry_ledger);
            e.run();
        }
        return id;
    }
};

TEST_F(MasterDelete, LedgersInUseOrReservedStay) {
    EXPECT_EQ(del("ledger", b.ledger_by_name("Profit & Loss A/c")->id), "This ledger cannot be deleted");
    // An id that no ledger has gets the same message as the reserved one.
    EXPECT_EQ(del("ledger", 424242), "This ledger cannot be deleted");
    const std::int64_t party = ledger("Ravi Stores", "Sundry Debtors");
    // This voucher has no entries, so the party column alone must hold the ledger back.
    voucher(party);
    EXPECT_EQ(del("ledger", party), "Ledger has vouchers; it cannot be deleted");
    const std::int64_t rent = ledger("Rent", "Indirect Expenses");
    // The opposite case: no party, and the ledger appears only in an entry.
    voucher(0, rent);
    EXPECT_EQ(del("ledger", rent), "Ledger has vouchers; it cannot be deleted");
    EXPECT_NE(b.ledger_by_id(party), nullptr);
    // A refused delete must not be logged either.
    EXPECT_EQ(history(), "");
}

TEST_F(MasterDelete, LedgerGoesWithItsOpeningBillsAndPlaceOpenings) {
    Dim north;
    north.name = "North";
    b.save_dim(north);
    Ledger l;
    l.name = "Mohan";
    l.grp = group("Sundry Creditors");
    // Amounts are in hundredths, so this is -500.00. The bill and the branch share carry the same
    // figure, since the bills of a bill-wise ledger must add up to its opening.
    l.opening = -50000;
    l.billwise = true;
    BillAlloc bill;
    bill.name = "B-1";
    bill.amount = -50000;
    b.save_ledger(l, std::vector<BillAlloc>{bill});
    b.save_dim_openings(l.id, "Branch", {{north.id, -50000}});
    // Read now because the ledger's row is gone after the delete, while the outbox still
    // identifies it by uid.
    const std::string uid = rows("SELECT uid FROM ledgers WHERE id=" + std::to_string(l.id));
    b.delete_master("ledger", l.id);
    EXPECT_EQ(b.ledger_by_id(l.id), nullptr);
    EXPECT_EQ(count("SELECT COUNT(*) FROM bills"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM dim_openings"), 0);
    // The openings held in memory have to go as well as the rows in the table.
    EXPECT_TRUE(b.dim_openings.empty());
    EXPECT_EQ(history(), "Ledger|Deleted|Mohan\n");
    // rows ends each row with a newline, so the last character of uid is cut off before the text
    // is joined. One ledger row is expected, marked deleted, although the ledger was also saved
    // earlier.
    EXPECT_EQ(rows("SELECT kind, uid, deleted FROM sync_outbox WHERE kind='ledger'"), "ledger|" +
                                                                                       uid.substr(0, uid.size() - 1) +
                                                                                       "|1\n");
}

TEST_F(MasterDelete, FailedLedgerDeleteKeepsItsOpeningBills) {
    Ledger l;
    l.name = "Mohan";
    l.grp = group("Sundry Creditors");
    l.opening = -50000;
    BillAlloc bill;
    bill.name = "B-1";
    bill.amount = -50000;
    b.save_ledger(l, std::vector<BillAlloc>{bill});
    const std::string before = bt::dump(b.db);
    // RAISE(ABORT) undoes only the failing statement and leaves the transaction open. Bills
    // removed before the ledger row therefore come back only if delete_master rolls back itself.
    exec_sql(b.db, "CREATE TEMP TRIGGER boom BEFORE DELETE ON main.ledgers BEGIN SELECT RAISE(ABORT,'locked'); END");
    EXPECT_NE(del("ledger", l.id).find("locked"), std::string::npos);
    exec_sql(b.db, "DROP TRIGGER temp.boom");
    EXPECT_EQ(bt::dump(b.db), before);
    EXPECT_EQ(count("SELECT COUNT(*) FROM bills WHERE ledger=" + std::to_string(l.id)), 1);
}

TEST_F(MasterDelete, FailedDimDeleteKeepsItsOpenings) {
    Dim north;
    north.name = "North";
    b.save_dim(north);
    // Saving the branch also made this godown, and it would block the delete with a message of its
    // own before the trigger could fire.
    b.delete_master("godown", b.godown_by_name("North Godown")->id);
    Ledger l;
    l.name = "Cash Box";
    l.grp = group("Cash-in-Hand");
    l.opening = 1000;
    b.save_ledger(l);
    b.save_dim_openings(l.id, "Branch", {{north.id, 1000}});
    exec_sql(b.db, "CREATE TEMP TRIGGER boom BEFORE DELETE ON main.dims BEGIN SELECT RAISE(ABORT,'locked'); END");
    // The text comes from the trigger, which shows that the delete got past the usage checks and
    // failed while writing.
    EXPECT_NE(del("dim", north.id).find("locked"), std::string::npos);
    exec_sql(b.db, "DROP TRIGGER temp.boom");
    EXPECT_EQ(count("SELECT COUNT(*) FROM dim_openings"), 1);
    // Emptied so that the queue shows only what the next delete adds, not the saves above.
    clear_outbox(b);
    b.delete_master("dim", north.id);
    EXPECT_EQ(count("SELECT COUNT(*) FROM dim_openings"), 0);
    // The ledger whose opening share went is queued for the online copy too.
    EXPECT_EQ(rows("SELECT kind, deleted FROM sync_outbox ORDER BY id"), "ledger|0\ndim|1\n");
    // Two attempts on the branch but one row for it: the failed attempt left no history. Godowns
    // are logged without a name, branches with theirs.
    EXPECT_EQ(history(), "godown|Deleted|\nBranch|Deleted|North\n");
}

TEST_F(MasterDelete, GroupsAndVoucherTypes) {
    EXPECT_EQ(del("group", group("Sundry Debtors")), "Reserved groups cannot be deleted");
    EXPECT_EQ(del("group", 424242), "Reserved groups cannot be deleted");
    Group g;
    g.name = "Retail";
    g.parent = group("Sundry Debtors");
    b.save_group(g);
    Group sub;
    sub.name = "Retail North";
    // An empty sub-group is enough to make its parent count as not empty.
    sub.parent = g.id;
    b.save_group(sub);
    EXPECT_EQ(del("group", g.id), "Group is not empty; it cannot be deleted");
    const std::int64_t l = ledger("Shop", "Retail North");
    EXPECT_EQ(del("group", sub.id), "Group is not empty; it cannot be deleted");
    // Deleted from the leaf upwards, because each level is refused while something still lies
    // under it.
    b.delete_master("ledger", l);
    b.delete_master("group", sub.id);
    b.delete_master("group", g.id);

    // A type named like its base in any case counts as predefined.
    VoucherType t;
    t.name = "Cash Sale";
    t.base = "Sales";
    b.save_vtype(t);
    exec_sql(b.db, "UPDATE vtypes SET name='sales ' WHERE name='Sales'");
    exec_sql(b.db, "UPDATE vtypes SET name='SALES' WHERE name='sales '");
    // The new name was written by SQL, so the masters must be reloaded before the check can see
    // SALES.
    b.load_masters();
    EXPECT_EQ(del("vtype", sales_type), "Predefined voucher types cannot be deleted");
    EXPECT_EQ(del("vtype", 424242), "Predefined voucher types cannot be deleted");
    const std::int64_t v = voucher();
    // voucher always writes the Sales type, so the row is moved to the new type afterwards.
    exec_sql(b.db, "UPDATE vouchers SET vtype=" + std::to_string(t.id) + " WHERE id=" + std::to_string(v));
    EXPECT_EQ(del("vtype", t.id), "Voucher type has vouchers");
    exec_sql(b.db, "DELETE FROM vouchers");
    b.delete_master("vtype", t.id);
    EXPECT_EQ(history(),
              "Ledger|Deleted|Shop\nGroup|Deleted|Retail North\nGroup|Deleted|Retail\nVoucher Type|Deleted|Cash Sale\n");
}

TEST_F(MasterDelete, InventoryMasters) {
    // Godowns: the last one stays, as does one with stock.
    EXPECT_EQ(del("godown", b.godown_by_name("Main Location")->id), "At least one godown is required");
    Godown yard;
    yard.name = "Yard";
    b.save_godown(yard);
    StockItem it;
    it.name = "Bolt";
    it.unit = b.unit_by_symbol("Nos")->id;
    // No category record exists yet; an item holds its category as text, and the item is saved all
    // the same.
    it.category = "tools";
    ItemOpening o;
    // Opening stock alone, without a voucher, counts as stock entries. With two godowns present,
    // the rule about the last one no longer answers first.
    o.godown = yard.id;
    o.qty = 1;
    o.rate = 1;
    b.save_item(it, std::vector<ItemOpening>{o});
    EXPECT_EQ(del("godown", yard.id), "Godown has stock entries");

    // Units and categories in use, in any letter case.
    EXPECT_EQ(del("unit", it.unit), "Unit is used by stock items");
    StockCategory tools;
    tools.name = "Tools";
    b.save_stock_category(tools);
    exec_sql(b.db, "UPDATE items SET category='TOOLS'");
    EXPECT_EQ(del("category", tools.id), "Stock category is used by stock items");
    StockCategory sub;
    sub.name = "Spanners";
    sub.parent = tools.id;
    b.save_stock_category(sub);
    // The item still uses the category here, yet this message comes back, so sub-categories are
    // checked before items.
    EXPECT_EQ(del("category", tools.id), "Stock category has categories under it");
    EXPECT_EQ(del("category", 424242), "Stock category not found");

    StockGroup hardware;
    hardware.name = "Hardware";
    b.save_stock_group(hardware);
    it = *b.item_by_name("Bolt");
    it.grp = hardware.id;
    // Saved without a list of openings, so the opening stock in the yard stays for the later
    // checks.
    b.save_item(it);
    EXPECT_EQ(del("sgroup", hardware.id), "Stock group is not empty");

    // An item in a voucher stays; without one it goes with its opening stock.
    const std::int64_t v = voucher();
    exec_sql(b.db, "INSERT INTO inv(voucher,item,godown,qty) VALUES(" + std::to_string(v) + "," +
                       std::to_string(it.id) + "," + std::to_string(yard.id) + ",1)");
    EXPECT_EQ(del("item", it.id), "Stock item has vouchers; it cannot be deleted");
    // Only the vouchers are deleted by name; the item delete that follows succeeds although no
    // statement here touches inv.
    exec_sql(b.db, "DELETE FROM vouchers");
    b.delete_master("item", it.id);
    EXPECT_EQ(count("SELECT COUNT(*) FROM item_openings"), 0);
    // The item held the godown, the unit, the stock group and the category, so these can go only
    // after it. The sub-category goes before its parent.
    b.delete_master("godown", yard.id);
    b.delete_master("unit", b.unit_by_symbol("Nos")->id);
    b.delete_master("sgroup", hardware.id);
    b.delete_master("category", sub.id);
    b.delete_master("category", tools.id);
    EXPECT_EQ(b.unit_by_symbol("Nos"), nullptr);
    EXPECT_EQ(history(), "Stock Item|Deleted|Bolt\ngodown|Deleted|\nunit|Deleted|\nsgroup|Deleted|\n"
                         "category|Deleted|\ncategory|Deleted|\n");
}

TEST_F(MasterDelete, BranchesTendersCostCentresAndBudgets) {
    Dim north;
    north.name = "North";
    b.save_dim(north);
    EXPECT_EQ(del("dim", north.id), "Godowns belong to this branch; move them first");
    b.delete_master("godown", b.godown_by_name("North Godown")->id);
    Dim bridge;
    bridge.dkind = "Tender";
    bridge.name = "Bridge";
    bridge.branch = north.id;
    b.save_dim(bridge);
    // With both automatically made godowns gone, the next refusal can only come from the tender.
    b.delete_master("godown", b.godown_by_name("Bridge Site")->id);
    EXPECT_EQ(del("dim", north.id), "Tenders belong to this branch; move them first");
    voucher(0, 0, 0, bridge.id);
    EXPECT_EQ(del("dim", bridge.id), "Tender has entries; it cannot be deleted");
    // The voucher above holds 0 as its branch, yet id 0 is answered with Not found and not as a
    // branch in use.
    EXPECT_EQ(del("dim", 0), "Not found");
    EXPECT_EQ(del("dim", -1), "Not found");
    exec_sql(b.db, "DELETE FROM vouchers");
    b.delete_master("dim", bridge.id);
    b.delete_master("dim", north.id);

    CostCentre head;
    head.name = "Head";
    b.save_cost_centre(head);
    CostCentre worker;
    worker.name = "Asha";
    worker.employee = true;
    worker.parent = head.id;
    b.save_cost_centre(worker);
    // The employee placed under it is its only use, and that is enough.
    EXPECT_EQ(del("cc", head.id), "Cost centre is in use");
    b.delete_master("cc", worker.id);
    b.delete_master("cc", head.id);

    exec_sql(b.db, "INSERT INTO budgets(name,from_d,to_d) VALUES('FY',20260401,20270331)");
    // Taken before the budget line is inserted, which would change the last row id.
    const std::int64_t budget = sqlite3_last_insert_rowid(b.db.handle());
    exec_sql(b.db, "INSERT INTO budget_lines(budget,kind,ref,amount) VALUES(" + std::to_string(budget) + ",'ledger',1,5)");
    b.delete_master("budget", budget);
    EXPECT_EQ(count("SELECT COUNT(*) FROM budget_lines"), 0);

    // The kind must be the short word: item is accepted, but the label shown in history is not.
    EXPECT_EQ(del("stock item", 1), "Unknown kind of master: stock item");
    EXPECT_EQ(history(), "godown|Deleted|\ngodown|Deleted|\nTender|Deleted|Bridge\nBranch|Deleted|North\ncc|Deleted|\ncc|Deleted|\nbudget|Deleted|\n");
}

TEST_F(MasterDelete, AnIdThatNamesNothingWritesNoHistory) {
    // Unlike ledgers, groups, voucher types and categories, these two kinds accept an unknown id
    // without an error.
    b.delete_master("unit", 424242);
    b.delete_master("budget", 424242);
    // Counts the whole table, so it also shows that a new company starts with no history.
    EXPECT_EQ(count("SELECT COUNT(*) FROM history"), 0);
}

}  // namespace
