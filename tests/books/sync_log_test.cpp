// The change log: uids, the sz2_ triggers, sync_ctl and the outbox.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "books/books.h"
#include "books/sync_log.h"
#include "books_test_util.h"
#include "tests/support/test_support.h"

namespace {

// Changes rows with plain SQL on a freshly made company and checks what the database triggers
// write to sync_outbox. Setup makes the company on disk, opens it and empties the outbox, so
// entries from creating the company don't count. The tests then compare outbox(), the whole log as
// text, or single values read with uid_of(). They share the applying flag in sync_ctl: while it is
// on, changes are not queued, so it must be off again before an entry is expected. The last test
// works without the fixture, because it has to spoil the file before Books opens it.
class ChangeLog : public ::testing::Test {
protected:
    void SetUp() override {
        path = tmp.str("books.db");
        bt::make_company(path);
        b.open_company(path);
        clear_outbox(b);
    }

    // Sorting by id makes a comparison with this text check the order of queueing too. Columns are
    // joined by | and each row ends in a line feed, as in "ledger|from-the-server|0\n".
    std::string outbox() { return bt::rows(b.db, "SELECT kind, uid, deleted FROM sync_outbox ORDER BY id"); }
    // Gives the first column of the first row of whatever query it gets, so it also serves for
    // lengths, kinds and trigger text. The "(no row)" text keeps a missing row apart from an empty
    // value.
    std::string uid_of(const std::string& sql) {
        db::Statement st(b.db, sql);
        return st.step() ? db::column_text(st, 0) : std::string("(no row)");
    }

    // Declared before b, so b is destroyed first, while the directory holding its database file
    // still exists.
    testsupport::TempDir tmp;
    std::string path;
    Books b;
};

TEST_F(ChangeLog, EverySynchronisedTableQueuesItsInsertsUpdatesAndDeletes) {
    struct Case {
        const char* table;
        const char* kind;
        const char* insert;
    };
    // The inserts name no uid, so the one found afterwards was filled in by the database. A
    // voucher needs a voucher type, and takes the lowest id there is.
    const Case cases[] = {
        {"groups", "group", "INSERT INTO groups(name,nature) VALUES('Staff','E')"},
        {"dims", "dim", "INSERT INTO dims(dkind,name) VALUES('Branch','Jaipur')"},
        {"vtypes", "vtype", "INSERT INTO vtypes(name,base) VALUES('Sales 2','Sales')"},
        {"units", "unit", "INSERT INTO units(symbol) VALUES('Crate')"},
        {"stock_groups", "sgroup", "INSERT INTO stock_groups(name) VALUES('Soaps')"},
        {"godowns", "godown", "INSERT INTO godowns(name) VALUES('Back Store')"},
        {"cost_centres", "cc", "INSERT INTO cost_centres(name) VALUES('Sales Team')"},
        {"ledgers", "ledger", "INSERT INTO ledgers(name,grp) VALUES('Ravi Stores',0)"},
        {"items", "item", "INSERT INTO items(name) VALUES('Soap')"},
        {"budgets", "budget", "INSERT INTO budgets(name) VALUES('Plan')"},
        {"vouchers", "voucher", "INSERT INTO vouchers(vtype,date) VALUES((SELECT MIN(id) FROM vtypes),20260501)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        clear_outbox(b);
        exec_sql(b.db, c.insert);
        const std::string table = c.table;
        // MAX(id) picks the row just inserted; its uid is not known beforehand.
        const std::string uid = uid_of("SELECT uid FROM " + table + " WHERE id=(SELECT MAX(id) FROM " + table + ")");
        EXPECT_EQ(uid.size(), 32u);
        EXPECT_EQ(uid.find_first_not_of("0123456789abcdef"), std::string::npos);
        // The whole outbox is compared, so a second entry, for instance one caused by writing the
        // uid itself, would fail here.
        EXPECT_EQ(outbox(), std::string(c.kind) + "|" + uid + "|0\n");
        // SET id=id alters no value, but SQLite fires update triggers for it all the same. The
        // count stays at 1 because the new entry replaces the one from the insert.
        exec_sql(b.db, "UPDATE " + table + " SET id=id WHERE uid='" + uid + "'");
        EXPECT_EQ(outbox_count(b), 1);
        // The row is gone after this, so the entry with deleted=1 is what still carries its uid.
        exec_sql(b.db, "DELETE FROM " + table + " WHERE uid='" + uid + "'");
        EXPECT_EQ(outbox(), std::string(c.kind) + "|" + uid + "|1\n");
    }
}

TEST_F(ChangeLog, ARowInsertedWithAUidKeepsIt) {
    // The given uid is neither 32 characters long nor hexadecimal: a uid that is present is kept
    // whatever its form.
    exec_sql(b.db, "INSERT INTO ledgers(name,grp,uid) VALUES('Ravi Stores',0,'from-the-server')");
    EXPECT_EQ(uid_of("SELECT uid FROM ledgers WHERE name='Ravi Stores'"), "from-the-server");
    EXPECT_EQ(outbox(), "ledger|from-the-server|0\n");
}

TEST_F(ChangeLog, ARowChangedTwiceHasOneEntryWithTheLaterId) {
    exec_sql(b.db, "INSERT INTO ledgers(name,grp) VALUES('Ravi Stores',0)");
    exec_sql(b.db, "INSERT INTO ledgers(name,grp) VALUES('Mohan Traders',0)");
    // This is the highest id so far, which belongs to Mohan's entry. If Ravi and Mohan have
    // entries 1 and 2, the two updates move Ravi to 3 and then 4, while the number of entries
    // stays at 2.
    const std::int64_t first = db::query_int(b.db, "SELECT MAX(id) FROM sync_outbox");
    exec_sql(b.db, "UPDATE ledgers SET opening=100 WHERE name='Ravi Stores'");
    exec_sql(b.db, "UPDATE ledgers SET opening=200 WHERE name='Ravi Stores'");
    const std::string ravi = uid_of("SELECT uid FROM ledgers WHERE name='Ravi Stores'");
    EXPECT_EQ(db::query_int(b.db, "SELECT COUNT(*) FROM sync_outbox"), 2);
    // Ravi's entry moved to the end, after Mohan's.
    EXPECT_EQ(uid_of("SELECT uid FROM sync_outbox ORDER BY id DESC LIMIT 1"), ravi);
    EXPECT_GT(db::query_int(b.db, "SELECT id FROM sync_outbox WHERE uid=(SELECT uid FROM ledgers WHERE "
                                  "name='Ravi Stores')"),
              first);
}

TEST_F(ChangeLog, RowsWithoutAUidRecordNothing) {
    exec_sql(b.db, "INSERT INTO ledgers(name,grp) VALUES('Ravi Stores',0)");
    // Clearing the uid is itself an update, so it runs with the flag on. The flag must be off
    // again before the checks below, or an empty outbox would only show that applying silences the
    // triggers.
    set_sync_applying(b, true);
    exec_sql(b.db, "UPDATE ledgers SET uid=NULL WHERE name='Ravi Stores'");
    set_sync_applying(b, false);
    clear_outbox(b);
    // The uid is NULL for both the update and the delete, so there is nothing to name the row by
    // in the outbox.
    exec_sql(b.db, "UPDATE ledgers SET opening=5 WHERE name='Ravi Stores'");
    exec_sql(b.db, "DELETE FROM ledgers WHERE name='Ravi Stores'");
    EXPECT_EQ(outbox_count(b), 0);
}

TEST_F(ChangeLog, WhileApplyingNothingIsQueuedButInsertsStillGetAUid) {
    set_sync_applying(b, true);
    exec_sql(b.db, "INSERT INTO items(name) VALUES('Soap')");
    // With no WHERE, these statements reach the ledgers and godowns the company was made with, and
    // the meta insert tries a table whose key is not local. Together with the item they cover
    // insert, update and delete under the flag.
    exec_sql(b.db, "UPDATE ledgers SET opening=1");
    exec_sql(b.db, "INSERT INTO meta(k,v) VALUES('address','Main Road')");
    exec_sql(b.db, "DELETE FROM godowns");
    EXPECT_EQ(uid_of("SELECT length(uid) FROM items WHERE name='Soap'"), "32");
    EXPECT_EQ(outbox_count(b), 0);
    // The item added under the flag becomes an ordinary row once the flag is off: its next update
    // is queued, using the uid it got on insert.
    set_sync_applying(b, false);
    exec_sql(b.db, "UPDATE items SET hsn='3401'");
    EXPECT_EQ(outbox_count(b), 1);
}

TEST_F(ChangeLog, LocalMetaKeysAreNotRecordedAndOtherKeysMakeOneEntry) {
    // Writing each key twice covers both the first write and the overwrite.
    for (const char* key : {"today", "sync_rev", "sync_company", "cfg.data_ver", "cfg.report.cols"}) {
        b.set_meta(key, "1");
        b.set_meta(key, "2");
    }
    EXPECT_EQ(outbox_count(b), 0);
    // Three writes to two keys leave a single entry, since meta is logged as a whole under the
    // fixed uid "company". The entry does not say which key changed.
    b.set_meta("address", "Main Road");
    b.set_meta("gstin", "08ABCDE1234F1Z5");
    b.set_meta("address", "Station Road");
    EXPECT_EQ(outbox(), "meta|company|0\n");
    // Removing a key is not recorded.
    clear_outbox(b);
    exec_sql(b.db, "DELETE FROM meta WHERE k='address'");
    EXPECT_EQ(outbox_count(b), 0);
}

TEST_F(ChangeLog, SystemUidsAreSetWithoutQueueingWhileApplying) {
    // Changes no value, but queues an entry under the present uid, which the last check needs to
    // find untouched.
    exec_sql(b.db, "UPDATE groups SET sortkey=sortkey WHERE name='Sundry Debtors'");
    const std::string old_uid = uid_of("SELECT uid FROM groups WHERE name='Sundry Debtors'");
    // Giving a row a new uid is an update too. Without the flag the triggers would queue the new
    // uids as changes.
    set_sync_applying(b, true);
    set_system_uids(b);
    set_sync_applying(b, false);
    // The uid is a prefix for the table followed by the name in lower case, so "Sundry Debtors"
    // gives "sys-g-sundry debtors". Main Location differs: its uid ends in "main" alone.
    EXPECT_EQ(uid_of("SELECT uid FROM groups WHERE name='Sundry Debtors'"), "sys-g-sundry debtors");
    EXPECT_EQ(uid_of("SELECT uid FROM ledgers WHERE name='Profit & Loss A/c'"), "sys-l-profit & loss a/c");
    EXPECT_EQ(uid_of("SELECT uid FROM vtypes WHERE name='Sales'"), "sys-v-sales");
    EXPECT_EQ(uid_of("SELECT uid FROM godowns WHERE name='Main Location'"), "sys-gd-main");
    // The entry queued for the old uid stays; no entry for the new ones.
    EXPECT_EQ(outbox(), "group|" + old_uid + "|0\n");
}

TEST_F(ChangeLog, EnsuringTwiceChangesNothingButTheApplyingFlag) {
    exec_sql(b.db, "INSERT INTO ledgers(name,grp) VALUES('Ravi Stores',0)");
    // Taken while the flag is still off, the state ensure_sync_schema must bring back.
    const std::string before = bt::dump(b.db);
    set_sync_applying(b, true);
    ensure_sync_schema(b);
    // A flag left on would keep later changes out of the outbox, so ensuring the schema also
    // switches it off.
    EXPECT_EQ(db::query_int(b.db, "SELECT applying FROM sync_ctl"), 0);
    EXPECT_EQ(bt::dump(b.db), before);
    // The triggers read the flag with SELECT applying FROM sync_ctl, without a WHERE, so a second
    // row would leave it open which one counts.
    EXPECT_EQ(db::query_int(b.db, "SELECT COUNT(*) FROM sync_ctl"), 1);
}

TEST_F(ChangeLog, FillingForUploadListsMetaThenEveryRowInTableOrder) {
    exec_sql(b.db,
             "INSERT INTO dims(dkind,name) VALUES('Branch','Jaipur');"
             "INSERT INTO ledgers(name,grp) VALUES('Ravi Stores',0);"
             "INSERT INTO vouchers(vtype,date) VALUES((SELECT MIN(id) FROM vtypes),20260501);");
    clear_outbox(b);
    fill_outbox_for_upload(b);
    // Starts at 1 for the single meta entry, which belongs to no table in sync_tables(). Rows
    // without a uid are left out of the sum, as they cannot be listed.
    std::int64_t rows = 1;
    for (const SyncTable& t : sync_tables())
        rows += db::query_int(b.db, std::string("SELECT COUNT(*) FROM ") + t.table + " WHERE uid IS NOT NULL");
    EXPECT_EQ(outbox_count(b), rows);
    EXPECT_EQ(uid_of("SELECT kind||'/'||uid FROM sync_outbox ORDER BY id LIMIT 1"), "meta/company");
    // Kinds come in table order, rows of a table in id order.
    const std::string kinds = bt::rows(
        b.db, "SELECT kind FROM sync_outbox GROUP BY kind ORDER BY MIN(id)");
    // Kinds of empty tables are absent: no stock group, cost centre, item or budget was added. The
    // string shows where each kind first appears.
    EXPECT_EQ(kinds, "meta\ngroup\ndim\nvtype\nunit\ngodown\nledger\nvoucher\n");
    // Counts pairs of ledger entries whose order in the outbox disagrees with the order of the
    // ledgers' ids. Entries 5 and 6 standing for ledgers 2 and 1 would count as one such pair; 0
    // means the entries are sorted.
    EXPECT_EQ(db::query_int(b.db,
                            "SELECT COUNT(*) FROM sync_outbox a JOIN sync_outbox b ON a.kind='ledger' AND "
                            "b.kind='ledger' AND a.id<b.id JOIN ledgers la ON la.uid=a.uid JOIN ledgers lb ON "
                            "lb.uid=b.uid WHERE la.id>lb.id"),
              0);
}

TEST_F(ChangeLog, FillingWithoutClearingMovesQueuedRowsAndKeepsDeletions) {
    exec_sql(b.db, "INSERT INTO ledgers(name,grp) VALUES('Ravi Stores',0)");
    exec_sql(b.db, "INSERT INTO items(name) VALUES('Soap')");
    exec_sql(b.db, "DELETE FROM items WHERE name='Soap'");
    // The deleted item has no row left to be listed again, so its entry must keep both its mark
    // and its id through the fill.
    const std::int64_t deleted_id = db::query_int(b.db, "SELECT id FROM sync_outbox WHERE deleted=1");
    const std::int64_t ravi_before = db::query_int(b.db, "SELECT id FROM sync_outbox WHERE kind='ledger'");
    fill_outbox_for_upload(b);
    EXPECT_EQ(db::query_int(b.db, "SELECT id FROM sync_outbox WHERE deleted=1"), deleted_id);
    // The fill queues the company's other ledgers as well, so from here on Ravi's entry has to be
    // found by uid and not by kind alone.
    EXPECT_GT(db::query_int(b.db, "SELECT id FROM sync_outbox WHERE kind='ledger' AND uid=(SELECT uid FROM "
                                  "ledgers WHERE name='Ravi Stores')"),
              ravi_before);
}

TEST_F(ChangeLog, TrimRemovesEntriesUpToTheIdAndKeepsNewerChanges) {
    exec_sql(b.db, "INSERT INTO ledgers(name,grp) VALUES('Ravi Stores',0)");
    exec_sql(b.db, "INSERT INTO ledgers(name,grp) VALUES('Mohan Traders',0)");
    const std::int64_t lowest = db::query_int(b.db, "SELECT MIN(id) FROM sync_outbox");
    // The id given to trim_outbox is itself removed, so one below the lowest must remove nothing.
    trim_outbox(b, lowest - 1);
    EXPECT_EQ(outbox_count(b), 2);
    const std::int64_t last_read = db::query_int(b.db, "SELECT MAX(id) FROM sync_outbox");
    // Ravi changes again while the push is under way.
    exec_sql(b.db, "UPDATE ledgers SET opening=9 WHERE name='Ravi Stores'");
    // With entries 1 for Ravi and 2 for Mohan, last_read is 2 and the update moves Ravi to 3.
    // Trimming up to 2 drops Mohan's entry and leaves Ravi's newer change to be sent.
    trim_outbox(b, last_read);
    EXPECT_EQ(outbox_count(b), 1);
    EXPECT_EQ(uid_of("SELECT uid FROM sync_outbox"), uid_of("SELECT uid FROM ledgers WHERE name='Ravi Stores'"));
    // Ids are never reused.
    EXPECT_GT(db::query_int(b.db, "SELECT id FROM sync_outbox"), last_read);
}

TEST_F(ChangeLog, TableColumnsAreReadInOrderAndNamesAreNeverSql) {
    const auto cols = table_columns(b.db, "meta");
    EXPECT_EQ(cols, (std::vector<std::string>{"k", "v"}));
    EXPECT_TRUE(table_columns(b.db, "no_such_table").empty());
    // The text is taken as one table name, which no table has. The next check finds meta still
    // there with both its columns.
    EXPECT_TRUE(table_columns(b.db, "meta); DROP TABLE meta; --").empty());
    EXPECT_EQ(table_columns(b.db, "meta").size(), 2u);
    // SQLite puts an added column last, and it shows up at once, so the columns come from the
    // database as it is now.
    exec_sql(b.db, "ALTER TABLE budgets ADD COLUMN note TEXT");
    EXPECT_EQ(table_columns(b.db, "budgets").back(), "note");
}

TEST_F(ChangeLog, TheOutboxClauseOfTheGroupUpdateTrigger) {
    // The kind becomes a quoted literal, while the uid argument goes in as an SQL expression.
    // Deleting before inserting gives a changed row a fresh, higher id. Both statements test the
    // flag: if the DELETE did not, applying a change would wipe an entry still waiting to be sent.
    EXPECT_EQ(outbox_clause("group", "NEW.uid", "0"),
              "DELETE FROM sync_outbox WHERE kind='group' AND uid=NEW.uid AND (SELECT applying FROM sync_ctl)=0; "
              "INSERT INTO sync_outbox(kind,uid,deleted) SELECT 'group',NEW.uid,0 WHERE NEW.uid IS NOT NULL AND "
              "(SELECT applying FROM sync_ctl)=0; ");
    // sqlite_master holds the trigger's text as it was created. Finding the clause with END right
    // behind it shows that the trigger uses this very text as its last part.
    EXPECT_NE(uid_of("SELECT sql FROM sqlite_master WHERE name='sz2_groups_au'")
                  .find(outbox_clause("group", "NEW.uid", "0") + "END"),
              std::string::npos);
}

TEST(ChangeLogCopies, RowsSharingAUidGetTheirOwnBeforeTheUniqueIndexIsMade) {
    testsupport::TempDir tmp;
    const std::string path = tmp.str("books.db");
    bt::make_company(path);
    {
        // A copy whose rows share uids and that lost its uid index.
        db::Database d;
        // Opened as a bare database and not through Books, whose opening would repair the uids and
        // the index.
        d.open(path);
        // The index has to go first, or the second 'same' would be refused. The flag keeps these
        // inserts out of the outbox.
        exec_sql(d,
                 "DROP INDEX ux_ledgers_uid; UPDATE sync_ctl SET applying=1;"
                 "INSERT INTO ledgers(name,grp,uid) VALUES('A',0,'same'),('B',0,'same'),('C',0,'same');");
    }
    Books b;
    // SQLite cannot create a unique index over equal values, so opening succeeds only if the
    // shared uids are parted beforehand.
    ASSERT_NO_THROW(b.open_company(path));
    // COUNT(DISTINCT) skips NULL, so 3 also shows that none of the rows was left without a uid.
    EXPECT_EQ(db::query_int(b.db, "SELECT COUNT(DISTINCT uid) FROM ledgers WHERE name IN ('A','B','C')"), 3);
    db::Statement st(b.db, "SELECT uid FROM ledgers WHERE name='A'");
    ASSERT_TRUE(st.step());
    // The first of the sharing rows keeps the uid; B and C are the ones given others.
    EXPECT_EQ(db::column_text(st, 0), "same");
    EXPECT_EQ(bt::integrity(b.db), "ok\n");
}

}  // namespace
