// Change-log schema and outbox of a company database.
#include "books/sync_log.h"

#include <sqlite3.h>

#include "books/books.h"
#include "books/schema.h"
#include "foundation/db.h"

namespace {

// Keeps a queue of changed documents inside the company database, filled by SQLite triggers
// instead of by the code that saves. ensure_sync_schema must run first, since every other function
// that writes here relies on the tables and columns it makes. From then on each insert, update or
// delete on a synchronised table leaves one outbox entry per document, unless the applying flag in
// sync_ctl is 1. A sender reads the entries and drops them with trim_outbox. The Books overloads
// only pass on the books' database.
const char* const kCtlScript =
    "CREATE TABLE IF NOT EXISTS sync_ctl(applying INTEGER NOT NULL DEFAULT 0);"
    "INSERT INTO sync_ctl(applying) SELECT 0 WHERE NOT EXISTS(SELECT 1 FROM sync_ctl);"
    "CREATE TABLE IF NOT EXISTS sync_outbox(id INTEGER PRIMARY KEY AUTOINCREMENT, kind TEXT NOT NULL, "
    "uid TEXT NOT NULL, deleted INTEGER NOT NULL DEFAULT 0, UNIQUE(kind,uid));";

// Writes to these meta keys queue nothing: a key 'cfg.x' or 'sync_x' is skipped, while one such as
// 'name' queues the settings document.
const char* const kMetaCondition = "NEW.k<>'today' AND substr(NEW.k,1,5)<>'sync_' AND substr(NEW.k,1,4)<>'cfg.'";

// All settings travel as one document, so saving ten keys in a row leaves a single entry, carrying
// the id of the last save.
const char* const kMetaBody =
    "DELETE FROM sync_outbox WHERE kind='meta' AND (SELECT applying FROM sync_ctl)=0; "
    "INSERT INTO sync_outbox(kind,uid,deleted) SELECT 'meta','company',0 WHERE (SELECT applying FROM sync_ctl)=0; ";

// Sixteen random bytes as 32 lower-case hex digits. SQLite evaluates randomblob for each row, so
// one UPDATE over a whole table gives every row its own uid.
const char* const kNewUid = "lower(hex(randomblob(16)))";

bool has_uid_column(db::Database& database, const std::string& table) {
    for (const std::string& c : table_columns(database, table))
        if (c == "uid") return true;
    return false;
}

}  // namespace

const std::vector<SyncTable>& sync_tables() {
    static const std::vector<SyncTable> tables = {
        {"group", "groups", "name"},     {"dim", "dims", "name"},         {"vtype", "vtypes", "name"},
        {"unit", "units", "symbol"},     {"sgroup", "stock_groups", "name"}, {"godown", "godowns", "name"},
        {"cc", "cost_centres", "name"},  {"ledger", "ledgers", "name"},   {"item", "items", "name"},
        {"budget", "budgets", "name"},   {"voucher", "vouchers", ""},
    };
    return tables;
}

// Deleting before inserting keeps one entry per document and moves it to a new, higher id, which
// trim_outbox depends on. A NULL uid matches nothing in the DELETE and is filtered out of the
// INSERT. The arguments are pasted into the SQL unescaped.
std::string outbox_clause(const std::string& kind, const std::string& uid_expr, const std::string& deleted,
                          const std::string& condition) {
    return "DELETE FROM sync_outbox WHERE kind='" + kind + "' AND uid=" + uid_expr + " AND " + condition +
           "; INSERT INTO sync_outbox(kind,uid,deleted) SELECT '" + kind + "'," + uid_expr + "," + deleted +
           " WHERE " + uid_expr + " IS NOT NULL AND " + condition + "; ";
}

std::vector<std::string> table_columns(db::Database& database, const std::string& table) {
    // Bound, not pasted: any table name is safe here.
    db::Statement st(database, "SELECT name FROM pragma_table_info(?)");
    st.bind_text(table);
    std::vector<std::string> out;
    while (st.step()) out.push_back(db::column_text(st, 0));
    return out;
}

void ensure_sync_schema(db::Database& database) {
    exec_sql(database, kCtlScript);
    for (const SyncTable& t : sync_tables()) {
        const std::string table = t.table;
        const std::string kind = t.kind;
        const std::string index = "ux_" + table + "_uid";
        // One transaction per table: a failure leaves the tables before it finished, and the next
        // run carries on from there.
        db::Transaction tx(database);
        if (!has_uid_column(database, table)) {
            // SQLite cannot add a column that is UNIQUE, so uniqueness comes from the separate
            // index below.
            exec_sql(database, "ALTER TABLE " + table + " ADD COLUMN " + sync_uid_column);
            exec_sql(database, "UPDATE " + table + " SET uid=" + kNewUid + " WHERE uid IS NULL");
        }
        if (!schema_holds(database, "index", index)) {
            // A copy whose rows share a uid could never get its unique index:
            // every row after the first of a shared uid gets a fresh one.
            exec_sql(database, "UPDATE " + table + " SET uid=" + kNewUid + " WHERE uid IS NOT NULL AND id NOT IN " +
                                   "(SELECT MIN(id) FROM " + table + " WHERE uid IS NOT NULL GROUP BY uid)");
            exec_sql(database, "CREATE UNIQUE INDEX IF NOT EXISTS " + index + " ON " + table + "(uid)");
        }
        // The uid is filled in even while applying is 1; only the outbox part is guarded. IF NOT
        // EXISTS keeps a trigger already in the file, so a changed body needs a new trigger name
        // or a drop first.
        exec_sql(database, "CREATE TRIGGER IF NOT EXISTS sz2_" + table + "_ai AFTER INSERT ON " + table +
                               " BEGIN UPDATE " + table + " SET uid=" + kNewUid +
                               " WHERE id=NEW.id AND uid IS NULL; " +
                               outbox_clause(kind, "(SELECT uid FROM " + table + " WHERE id=NEW.id)", "0") + "END;");
        exec_sql(database, "CREATE TRIGGER IF NOT EXISTS sz2_" + table + "_au AFTER UPDATE ON " + table +
                               " WHEN NEW.uid IS NOT NULL BEGIN " + outbox_clause(kind, "NEW.uid", "0") + "END;");
        // The row is gone by now, so the uid comes from OLD. A row inserted and then deleted
        // before sending ends as one entry with deleted 1.
        exec_sql(database, "CREATE TRIGGER IF NOT EXISTS sz2_" + table + "_ad AFTER DELETE ON " + table +
                               " WHEN OLD.uid IS NOT NULL BEGIN " + outbox_clause(kind, "OLD.uid", "1") + "END;");
        tx.commit();
    }
    const std::string cond = kMetaCondition;
    const std::string body = kMetaBody;
    exec_sql(database, "CREATE TRIGGER IF NOT EXISTS sz2_meta_ai AFTER INSERT ON meta WHEN " + cond + " BEGIN " +
                           body + "END;");
    exec_sql(database, "CREATE TRIGGER IF NOT EXISTS sz2_meta_au AFTER UPDATE ON meta WHEN " + cond + " BEGIN " +
                           body + "END;");
    // The flag is stored in the file, so a 1 left by an interrupted run would otherwise keep the
    // triggers silent.
    exec_sql(database, "UPDATE sync_ctl SET applying=0");
}

void ensure_sync_schema(Books& books) { ensure_sync_schema(books.db); }

void set_sync_applying(db::Database& database, bool on) {
    exec_sql(database, on ? "UPDATE sync_ctl SET applying=1" : "UPDATE sync_ctl SET applying=0");
}
void set_sync_applying(Books& books, bool on) { set_sync_applying(books.db, on); }

// The uid is built from the name the row has now, so 'Cash' becomes 'sys-l-cash' in every copy.
// Once the triggers exist, these updates queue the rows they touch unless applying is on.
void set_system_uids(db::Database& database) {
    exec_sql(database,
             "UPDATE groups SET uid='sys-g-'||lower(name) WHERE reserved=1;"
             "UPDATE ledgers SET uid='sys-l-'||lower(name) WHERE name IN ('Cash','Profit & Loss A/c');"
             "UPDATE vtypes SET uid='sys-v-'||lower(name) WHERE name=base;"
             "UPDATE godowns SET uid='sys-gd-main' WHERE name='Main Location';");
}
void set_system_uids(Books& books) { set_system_uids(books.db); }

void clear_outbox(db::Database& database) { exec_sql(database, "DELETE FROM sync_outbox"); }
void clear_outbox(Books& books) { clear_outbox(books.db); }

// REPLACE gives an entry already queued a new id, so ids follow the table order. Entries for
// deleted rows stay, as no table row replaces them.
void fill_outbox_for_upload(db::Database& database) {
    exec_sql(database, "INSERT OR REPLACE INTO sync_outbox(kind,uid,deleted) VALUES('meta','company',0)");
    for (const SyncTable& t : sync_tables())
        exec_sql(database, std::string("INSERT OR REPLACE INTO sync_outbox(kind,uid,deleted) SELECT '") + t.kind +
                               "',uid,0 FROM " + t.table + " WHERE uid IS NOT NULL ORDER BY id");
}
void fill_outbox_for_upload(Books& books) { fill_outbox_for_upload(books.db); }

std::int64_t outbox_count(db::Database& database) {
    return db::query_int(database, "SELECT COUNT(*) FROM sync_outbox");
}
std::int64_t outbox_count(Books& books) { return outbox_count(books.db); }

// A document sent as entry 12 and changed again meanwhile now sits at, say, 15, so trimming to 12
// keeps the newer change. AUTOINCREMENT never reuses an id, even after the outbox is emptied.
void trim_outbox(db::Database& database, std::int64_t last_id) {
    db::Statement st(database, "DELETE FROM sync_outbox WHERE id<=?");
    st.bind_int(last_id);
    st.run();
}
void trim_outbox(Books& books, std::int64_t last_id) { trim_outbox(books.db, last_id); }
