// Deleting, cancelling, bulk deleting and renumbering vouchers, the use
// count of a ledger, and the history rows these leave.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "books/bulk_delete.h"
#include "voucher_fixture.h"

namespace {

// Saves vouchers, then removes, cancels or renumbers them and reads back the tables, the history
// and the next free number. A single delete stands alone, while BulkDelete works in steps under
// one savepoint: step() returns true while work remains, the final step commits, and cancelling or
// dropping the job earlier restores the vouchers. Several tests make the database or the rights
// check fail on purpose, to show that a refused change leaves no trace. The renumbering tests
// build on the same fixture with a voucher type of their own.
class Remove : public vt::Company {
public:
    std::int64_t widget = 0;
    void SetUp() override {
        vt::Company::SetUp();
        widget = item("Widget");
    }
    // Saves a balanced voucher without a typed number and returns its id. The type numbers it, so
    // in fresh books the first becomes Journal No. 1, which the captions below rely on.
    std::int64_t journal(int date = 20260501, std::int64_t amount = 100) {
        return save(voucher("Journal", date, {{expense, amount}, {cash, -amount}}));
    }
};

TEST_F(Remove, DeleteTakesEveryRowAndLeavesOneHistoryRow) {
    exec_sql(b.db, "INSERT INTO cost_centres(name) VALUES('Office')");
    b.load_masters();
    Voucher v = invoice("Sales", 20260501, debtor, widget, 1, 1000);
    v.number = "7";
    // The allocation matches the sales entry in sign and size, -1000, and gives cc_allocs a row
    // for the delete to remove.
    v.entries[1].cc.push_back({b.cost_centre_by_name("Office")->id, -1000});
    const std::int64_t id = save(v);
    // This voucher must survive. It has no bills, items or allocations, so those tables can be
    // counted whole below, while entries are counted for the deleted id only.
    const std::int64_t other = journal();
    b.delete_voucher(id);
    EXPECT_EQ(count("SELECT COUNT(*) FROM vouchers"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM entries WHERE voucher=" + std::to_string(id)), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM bills"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cc_allocs"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM inv"), 0);
    // The columns are joined by bars. The last one is empty, and the name holds the caption as it
    // was before the voucher went, including the party.
    EXPECT_EQ(last_history(), "Voucher|Deleted|Sales No. 7  1-May-26  Ravi Stores|\n");
    EXPECT_EQ(b.voucher_caption(other), "Journal No. 1  1-May-26");
    // An id that no longer exists gives an empty caption, not an exception.
    EXPECT_EQ(b.voucher_caption(id), "");
}

// The history row of a delete belongs to the delete: an id that is not there
// leaves none, and a delete that fails leaves none either.
TEST_F(Remove, DeleteWritesHistoryOnlyForAVoucherThatWentAway) {
    const std::int64_t id = journal();
    const std::int64_t before = history_count();
    b.delete_voucher(id + 100);
    EXPECT_EQ(history_count(), before);

    // The trigger makes SQLite abort the delete, so the call fails inside the database and not on
    // a check made beforehand.
    exec_sql(b.db, "CREATE TRIGGER keep BEFORE DELETE ON vouchers BEGIN SELECT RAISE(ABORT,'locked'); END");
    EXPECT_THROW(b.delete_voucher(id), std::runtime_error);
    EXPECT_EQ(history_count(), before);
    EXPECT_EQ(count("SELECT COUNT(*) FROM vouchers"), 1);
    exec_sql(b.db, "DROP TRIGGER keep");

    // With the trigger gone the same call goes through and adds exactly one row.
    b.delete_voucher(id);
    EXPECT_EQ(history_count(), before + 1);
}

TEST_F(Remove, CancelKeepsTheVoucherOutOfTheBooks) {
    const std::int64_t id = journal(20260501, 5000);
    b.cancel_voucher(id);
    // Cancelling keeps the voucher, its two entries and its number, and sets the altered mark.
    Voucher l = b.load_voucher(id);
    EXPECT_TRUE(l.cancelled);
    EXPECT_FALSE(l.altered.empty());
    EXPECT_EQ(l.entries.size(), 2u);
    EXPECT_EQ(l.number, "1");
    EXPECT_EQ(last_history(), "Voucher|Cancelled|Journal No. 1  1-May-26|\n");
    // The 5000 debit is still stored in the entries, but the ledger totals leave a cancelled
    // voucher out.
    EXPECT_EQ(b.ledger_totals(expense, 20260401, 20270331).debit, 0);
    const std::int64_t before = history_count();
    b.cancel_voucher(id + 9);
    EXPECT_EQ(history_count(), before);
}

TEST_F(Remove, RefusedRightsChangeNothing) {
    const std::int64_t id = journal();
    const std::int64_t before = history_count();
    // The hook refuses by throwing, and the exception must reach the caller.
    b.rights_check = [](const std::string& r) { throw std::runtime_error("no " + r); };
    EXPECT_THROW(b.delete_voucher(id), std::runtime_error);
    EXPECT_THROW(b.cancel_voucher(id), std::runtime_error);
    // The bulk job is refused while being constructed, before any step is asked for.
    EXPECT_THROW(BulkDelete(b, {id}), std::runtime_error);
    EXPECT_THROW(b.renumber_vouchers(type_id("Journal"), "", ""), std::runtime_error);
    b.rights_check = nullptr;
    EXPECT_EQ(count("SELECT COUNT(*) FROM vouchers WHERE cancelled=0"), 1);
    EXPECT_EQ(history_count(), before);
    // No savepoint was left open by the refused job.
    EXPECT_EQ(sqlite3_get_autocommit(b.db.handle()), 1);
}

TEST_F(Remove, BulkDeleteInStepsAndStopping) {
    // History is off while the 450 vouchers are saved, so the rows counted later can come only
    // from the deletes.
    b.no_history = true;
    std::vector<std::int64_t> ids;
    for (int i = 0; i < 450; ++i) ids.push_back(journal());
    b.no_history = false;
    {
        BulkDelete job(b, ids);
        EXPECT_TRUE(job.step(200));
        EXPECT_EQ(job.saved, 200u);
        // The count runs on the job's own connection and so sees its uncommitted deletes: 450 less
        // 200 leaves 250.
        EXPECT_EQ(count("SELECT COUNT(*) FROM vouchers"), 250);
        job.cancel();
        EXPECT_EQ(count("SELECT COUNT(*) FROM vouchers"), 450);
        // A stopped job deletes nothing more, now outside any savepoint.
        EXPECT_FALSE(job.step(200));
        EXPECT_EQ(count("SELECT COUNT(*) FROM vouchers"), 450);
        EXPECT_EQ(sqlite3_get_autocommit(b.db.handle()), 1);
    }
    {
        BulkDelete job(b, ids);
        EXPECT_TRUE(job.step(200));
    }  // dropped half way: rolled back
    EXPECT_EQ(count("SELECT COUNT(*) FROM vouchers"), 450);
    EXPECT_EQ(history_count(), 0);

    // The steps delete 200, 200 and 50. The third returns false because it finishes and commits,
    // and the fourth finds nothing to do and writes no second history row.
    BulkDelete job(b, ids);
    EXPECT_TRUE(job.step(200));
    EXPECT_TRUE(job.step(200));
    EXPECT_FALSE(job.step(200));
    EXPECT_FALSE(job.step(200));
    EXPECT_EQ(count("SELECT COUNT(*) FROM vouchers"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM entries"), 0);
    // The whole job leaves one summary row, not one for each voucher.
    EXPECT_EQ(rows("SELECT kind, action, name, info FROM history"),
              "Voucher|Deleted|450 vouchers|selected in a register\n");
    EXPECT_EQ(sqlite3_get_autocommit(b.db.handle()), 1);
}

// Numbers worked out while the job had vouchers deleted are forgotten when
// the job is stopped: the voucher holding the highest number is back.
TEST_F(Remove, StoppingABulkDeleteGivesBackTheNumbers) {
    const std::int64_t one = journal();
    const std::int64_t two = journal();
    Voucher typed = voucher("Journal", 20260501, {{expense, 100}, {cash, -100}});
    typed.number = "J-A";
    save(typed);  // the highest id, but not a number that counts
    // Both ways of undoing the job are tried in turn. The second pass works only because the first
    // put both vouchers back.
    for (bool drop : {false, true}) {
        // The ids are taken in the order given, so the first step removes the voucher numbered 2.
        auto job = std::make_unique<BulkDelete>(b, std::vector<std::int64_t>{two, one});
        EXPECT_TRUE(job->step(1));
        // Asking while voucher 2 is gone matters: if this answer were kept after the rollback, the
        // next voucher would get 2 again, a number already in use.
        EXPECT_EQ(b.next_voucher_number(type_id("Journal")), "2");
        if (drop)
            job.reset();
        else
            job->cancel();
        EXPECT_EQ(b.next_voucher_number(type_id("Journal")), "3") << (drop ? "dropped" : "cancelled");
    }
}

TEST_F(Remove, AnyRolledBackDeleteGivesBackTheNumbers) {
    // Any caller's own savepoint, not only the batch jobs: a number worked out
    // while the top voucher was gone must not be reused once it is back.
    const std::int64_t one = journal();
    const std::int64_t two = journal();
    Voucher typed = voucher("Journal", 20260501, {{expense, 100}, {cash, -100}});
    typed.number = "J-A";
    save(typed);  // the highest id, but not a number that counts
    (void)one;
    {
        // The transaction is never committed, so leaving the block undoes the delete.
        db::Transaction outer(b.db);
        b.delete_voucher(two);
        EXPECT_EQ(b.next_voucher_number(type_id("Journal")), "2");
    }  // rolled back
    EXPECT_EQ(b.next_voucher_number(type_id("Journal")), "3");
}

TEST_F(Remove, BulkDeleteOfAnEmptyListCommitsAtOnce) {
    // With no ids the first step is also the last: it commits and still writes a history row, for
    // 0 vouchers.
    BulkDelete job(b, {});
    EXPECT_FALSE(job.step(200));
    EXPECT_EQ(last_history(), "Voucher|Deleted|0 vouchers|selected in a register\n");
    // An empty tx means that the savepoint is finished and nothing is left to roll back.
    EXPECT_FALSE(job.tx);
}

TEST_F(Remove, BulkDeleteFailureKeepsTheSavepointForTheOwner) {
    std::vector<std::int64_t> ids = {journal(), journal(), journal()};
    // Only the middle voucher is protected, so the first is deleted before the second fails.
    exec_sql(b.db, "CREATE TRIGGER keep BEFORE DELETE ON vouchers WHEN OLD.id=" + std::to_string(ids[1]) +
                       " BEGIN SELECT RAISE(ABORT,'locked'); END");
    auto job = std::make_unique<BulkDelete>(b, ids);
    try {
        job->step(10);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("step: "), std::string::npos);
    }
    // The exception alone undoes nothing: the first voucher is still gone, leaving 2 of 3.
    // Destroying the job brings it back.
    EXPECT_EQ(count("SELECT COUNT(*) FROM vouchers"), 2);
    job.reset();
    EXPECT_EQ(count("SELECT COUNT(*) FROM vouchers"), 3);
    EXPECT_EQ(history_count(), 3);  // the three Created rows only
}

// Adds an automatically numbered sales type with prefix S/ and width 0, and helpers to sell, to
// settle a bill and to change the number form.
class Renumber : public Remove {
public:
    std::int64_t type = 0;
    void SetUp() override {
        Remove::SetUp();
        exec_sql(b.db, "INSERT INTO vtypes(name,base,numbering,prefix,width) VALUES('Shop Sale','Sales','Automatic','S/',0)");
        b.load_masters();
        type = type_id("Shop Sale");
    }
    // The number is stored as typed, even one outside the type's prefix such as X-9.
    std::int64_t sale(const std::string& number, std::int64_t party, std::int64_t amount = 100000) {
        Voucher v = voucher("Shop Sale", 20260501, {{party, amount}, {sales, -amount}}, party);
        v.number = number;
        return save(v);
    }
    // Settles a named bill: the party is credited in the second entry, and the allocation carries
    // the same negative amount.
    void receipt_against(const std::string& bill, std::int64_t party, std::int64_t amount) {
        Voucher r = voucher("Receipt", 20260601, {{cash, amount}, {party, -amount}});
        r.entries[1].bills.push_back({0, "Agst Ref", bill, 0, -amount});
        save(r);
    }
    // Changes only the type; stored numbers stay in the old form until renumber_vouchers runs. The
    // masters are loaded again so that the new prefix and width are in use.
    void new_form(const std::string& prefix, int width) {
        db::Statement st(b.db, "UPDATE vtypes SET prefix=?, width=? WHERE id=?");
        st.bind_text(prefix).bind_int(width).bind_int(type);
        st.run();
        b.load_masters();
    }
};

TEST_F(Renumber, RewritesNumbersBillsAndSettlements) {
    sale("S/12", debtor);
    sale("X-9", debtor);
    receipt_against("S/12", debtor, 40000);
    new_form("INV/", 4);
    // The arguments name the old prefix and suffix, and the new form comes from the type. S/12
    // loses S/, is padded to four digits and becomes INV/0012, while X-9 does not match and is not
    // counted.
    EXPECT_EQ(b.renumber_vouchers(type, "S/", ""), 1);
    EXPECT_EQ(rows("SELECT number FROM vouchers WHERE vtype=" + std::to_string(type) + " ORDER BY id"),
              "INV/0012\nX-9\n");
    EXPECT_EQ(rows("SELECT kind, name FROM bills ORDER BY id"), "New Ref|INV/0012\nNew Ref|X-9\nAgst Ref|INV/0012\n");
    EXPECT_EQ(last_history(), "Voucher Type|Renumbered|Shop Sale|1 voucher(s) to prefix 'INV/' suffix ''\n");
    // Already in the new form: nothing changes, the row is still written.
    EXPECT_EQ(b.renumber_vouchers(type, "INV/", ""), 0);
    EXPECT_EQ(last_history(), "Voucher Type|Renumbered|Shop Sale|0 voucher(s) to prefix 'INV/' suffix ''\n");
    // An unknown type changes nothing and returns 0.
    EXPECT_EQ(b.renumber_vouchers(424242, "", ""), 0);
}

// Only the voucher's own bill and the settlements made against it follow
// the new number; another bill of the party that happens to carry the same
// name (here a purchase bill of the same party), and bills of other parties,
// keep theirs.
TEST_F(Renumber, LeavesUnrelatedBillsOfTheSameNameAlone) {
    // A bill-wise party that is both sold to and bought from, so a sale and a purchase can each
    // have a bill named S/5.
    const std::int64_t both = ledger("Trader Both Ways", "Sundry Debtors", 0, true);
    sale("S/5", both);
    receipt_against("S/5", both, 100000);
    Voucher p = voucher("Purchase", 20260502, {{purchase, 50000}, {both, -50000}}, both);
    p.entries[1].bills.push_back({0, "New Ref", "S/5", 0, -50000});
    save(p);
    sale("S/6", debtor);
    Voucher other = voucher("Sales", 20260503, {{debtor, 700}, {sales, -700}}, debtor);
    other.entries[0].bills.push_back({0, "New Ref", "S/5", 0, 700});
    save(other);

    new_form("INV/", 3);
    EXPECT_EQ(b.renumber_vouchers(type, "S/", ""), 2);
    // Of the four bills named S/5, the sale's own and the receipt that settles it become INV/005.
    // The purchase bill and the other party's bill keep the old name.
    EXPECT_EQ(rows("SELECT b.kind, b.name, t.name FROM bills b JOIN vouchers v ON v.id=b.voucher JOIN vtypes t ON "
                   "t.id=v.vtype ORDER BY b.id"),
              "New Ref|INV/005|Shop Sale\nAgst Ref|INV/005|Receipt\nNew Ref|S/5|Purchase\nNew Ref|INV/006|Shop Sale\n"
              "New Ref|S/5|Sales\n");
}

// Two vouchers whose numbers differ only in their zeros (12 and 0012) would
// end with the same number: the renumbering is refused and nothing changes.
TEST_F(Renumber, RefusesToMakeTwoVouchersShareANumber) {
    sale("S/12", debtor);
    sale("S/0012", creditor);
    new_form("INV/", 4);
    // The whole database is compared before and after, so a half-done renumbering would show in
    // any dumped table.
    const std::string before = bt::dump(b.db);
    try {
        b.renumber_vouchers(type, "S/", "");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Cannot renumber: 'S/12' and 'S/0012' would both become 'INV/0012'");
    }
    EXPECT_EQ(bt::dump(b.db), before);
    // A voucher left as it was counts as well.
    new_form("S/", 0);
    exec_sql(b.db, "DELETE FROM vouchers WHERE number='S/0012'");
    // With an empty old prefix the plain 7 would become INV/7. This voucher already has that
    // number and is not itself renumbered, so the clash is with one left untouched.
    sale("INV/7", creditor);
    sale("7", debtor);
    new_form("INV/", 0);
    EXPECT_THROW(b.renumber_vouchers(type, "", ""), std::runtime_error);
}

TEST_F(Renumber, OrdersCarryTheNewNumberToTheLinesThatFillThem) {
    exec_sql(b.db, "UPDATE vtypes SET prefix='SO/' WHERE name='Sales Order'");
    b.load_masters();
    Voucher o = stock_doc("Sales Order", 20260501, debtor, {line(widget, 10, 0)});
    o.number = "SO/3";
    save(o);
    save(invoice("Sales", 20260502, debtor, widget, 4, 400));
    // Ties the invoice line to the order by its number. The order was saved first in fresh books,
    // so the invoice is voucher 2.
    exec_sql(b.db, "UPDATE inv SET order_no='SO/3' WHERE voucher=2");
    const std::int64_t before = static_cast<std::int64_t>(b.pending_orders("Sales Order", 0, 20270331).size());
    exec_sql(b.db, "UPDATE vtypes SET prefix='ORD-', width=3 WHERE name='Sales Order'");
    b.load_masters();
    EXPECT_EQ(b.renumber_vouchers(type_id("Sales Order"), "SO/", ""), 1);
    EXPECT_EQ(rows("SELECT order_no FROM inv ORDER BY voucher"), "ORD-003\nORD-003\n");
    auto pending = b.pending_orders("Sales Order", 0, 20270331);
    ASSERT_EQ(static_cast<std::int64_t>(pending.size()), before);
    // The order still shows 4 of its 10 as done, so the link held after both sides changed to
    // ORD-003.
    EXPECT_DOUBLE_EQ(pending[0].done, 4);
}

TEST_F(Remove, LedgerUseCountCountsEachVoucherOnce) {
    // The debtor stands on two lines of one voucher and must count once. Cash is used in this
    // voucher and in both journals, one of them cancelled, which makes 3.
    Voucher v = voucher("Journal", 20260501, {{debtor, 100}, {debtor, 100}, {cash, -200}}, debtor);
    save(v);
    journal();
    b.cancel_voucher(journal());
    EXPECT_EQ(b.ledger_use_count(debtor), 1);
    EXPECT_EQ(b.ledger_use_count(cash), 3);
    EXPECT_EQ(b.ledger_use_count(bank), 0);
}

TEST_F(Remove, HistoryFailureNeverStopsTheChange) {
    const std::int64_t id = journal();
    // Without the table no history row can be written, yet both the delete and a later save must
    // succeed.
    exec_sql(b.db, "DROP TABLE history");
    EXPECT_NO_THROW(b.delete_voucher(id));
    EXPECT_EQ(count("SELECT COUNT(*) FROM vouchers"), 0);
    EXPECT_NO_THROW(journal());
}

}  // namespace
