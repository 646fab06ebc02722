// The intents of business-group sharing: their two tables, the temporary
// triggers that write them with a save, and the reads and writes of the
// sharing that spends them.
#include "dims/bgroup_intent.h"

#include <sqlite3.h>

#include <mutex>

#include "books/books.h"
#include "books/schema.h"
#include "dims/bgroup_members.h"
#include "foundation/db.h"

namespace bgroup {

namespace {

// mb_intents: in the company that saved a master, one row per business still
// owed its copy. mb_taken: in a business, every intent it has applied.
constexpr const char* kIntentTables =
    "CREATE TABLE IF NOT EXISTS mb_intents(id TEXT PRIMARY KEY, kind TEXT NOT NULL, master INTEGER NOT NULL, "
    "old_name TEXT NOT NULL DEFAULT '', member TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS mb_taken(id TEXT PRIMARY KEY);";

// The triggers live in the connection's temporary schema: they are never part
// of the file and end with the connection. A change writes intents only when
// it sets a field that travels to the other businesses (an opening balance or
// a tax setting written alone stays home).
constexpr const char* kTriggers =
    "DROP TABLE IF EXISTS temp.mb_members;"
    "CREATE TEMP TABLE mb_members(path TEXT NOT NULL);"
    "CREATE TEMP TRIGGER IF NOT EXISTS mb_party_made AFTER INSERT ON main.ledgers WHEN mb_share_armed() "
    "BEGIN "
    "INSERT INTO mb_intents(id,kind,master,old_name,member) "
    "SELECT lower(hex(randomblob(12))),'party',NEW.id,'',path FROM mb_members; END;"
    "CREATE TEMP TRIGGER IF NOT EXISTS mb_party_changed AFTER UPDATE OF name,alias,grp,billwise,credit_days,"
    "interest,int_rate,address,state,gstin,pan,reg_type,phone,email,bank_acno,ifsc,gst_hist,upi "
    "ON main.ledgers WHEN mb_share_armed() BEGIN "
    "INSERT INTO mb_intents(id,kind,master,old_name,member) "
    "SELECT lower(hex(randomblob(12))),'party',NEW.id,OLD.name,path FROM mb_members; END;"
    "CREATE TEMP TRIGGER IF NOT EXISTS mb_item_made AFTER INSERT ON main.items WHEN mb_share_armed() BEGIN "
    "INSERT INTO mb_intents(id,kind,master,old_name,member) "
    "SELECT lower(hex(randomblob(12))),'item',NEW.id,'',path FROM mb_members; END;"
    "CREATE TEMP TRIGGER IF NOT EXISTS mb_item_changed AFTER UPDATE OF "
    "name,alias,grp,unit,hsn,valuation,part_no,"
    "gst_rate,std_rate,reorder,batches,expiry,gst_hist,kind,category,cess_rate,cess_qty,gst_app "
    "ON main.items WHEN mb_share_armed() BEGIN "
    "INSERT INTO mb_intents(id,kind,master,old_name,member) "
    "SELECT lower(hex(randomblob(12))),'item',NEW.id,OLD.name,path FROM mb_members; END;";

// mb_share_armed(): 1 while the books' saves are ordinary saves that the
// group shares (no import, batch or sync writing).
void share_armed(sqlite3_context* ctx, int, sqlite3_value**) {
    // The pointer was registered by arm_sharing, so the Books object must stay at the same address
    // for as long as its connection can fire the triggers.
    const Books* b = static_cast<const Books*>(sqlite3_user_data(ctx));
    // SQLite calls this from each trigger's WHEN clause, so the flags are read as they stand at
    // that write. Setting or clearing one takes effect at once, without arming again.
    sqlite3_result_int(ctx, !b->importing && !b->no_history && !b->hooks_off ? 1 : 0);
}

// "?,?,..." for n parameters.
std::string marks(std::size_t n) {
    // For n = 3 the loop builds "?", "?,?", "?,?,?"; n = 0 gives an empty string.
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += i ? ",?" : "?";
    return s;
}

}  // namespace

// ensure_intent_tables comes through here on each call, so the once flag keeps the schema maker
// from being added again and again.
void know_intent_tables() {
    static std::once_flag once;
    std::call_once(once, [] { add_schema_maker([](db::Database& db) { db::exec_sql(db, kIntentTables); }); });
}

// Registering the maker does not change a file that is already open, so the tables are also
// created here. IF NOT EXISTS makes repeated calls harmless and keeps the rows already there.
void ensure_intent_tables(Books& books) {
    know_intent_tables();
    db::exec_sql(books.db, kIntentTables);
}

bool holds_intents(Books& books) {
    return db::query_int(books.db,
                         "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='mb_intents'") > 0;
}

// Opens its own read-only connection, so the company need not be open in the program. A false
// answer can therefore mean "nothing owed" or "could not be read".
bool holds_pending(const std::string& path) {
    try {
        db::Database d;
        d.open_read_only(path);
        // A company that was never armed has no such table; it is answered here, before the query
        // that needs the table.
        if (db::query_int(d, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name='mb_intents'") == 0)
            return false;
        return db::query_int(d, "SELECT EXISTS(SELECT 1 FROM mb_intents)") != 0;
    } catch (const std::exception&) {
        return false;
    }
}

// The order matters: the triggers insert into mb_intents and call mb_share_armed, so the table and
// the function are in place before a save can fire them. Arming again is allowed and refreshes the
// member list.
void arm_sharing(const std::string& data_folder, Books& books) {
    ensure_intent_tables(books);
    const int rc = sqlite3_create_function_v2(books.db.handle(), "mb_share_armed", 0, SQLITE_UTF8, &books,
                                              share_armed, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw std::runtime_error("Business group sharing could not be set up: " +
                                 db_error_text(books.db.handle()));
    // Drops and rebuilds temp.mb_members, while triggers left by an earlier arming stay as they
    // are. They read the table when they fire, so they follow the new list.
    db::exec_sql(books.db, kTriggers);
    db::Statement st(books.db, "INSERT INTO temp.mb_members(path) VALUES(?)");
    for (const Member& m : members(data_folder, books)) {
        // The company owes itself no copy. With no other business the table stays empty, and the
        // triggers' SELECT then writes no intent.
        if (m.self) continue;
        st.bind_text(m.path);
        st.run();
    }
}

// The master filter applies only together with a kind; when kind is empty, master is ignored and
// the whole table is returned.
std::vector<Intent> pending_intents(Books& books, const std::string& kind, std::int64_t master) {
    ensure_intent_tables(books);
    std::vector<Intent> out;
    // The ids are random and carry no order, so the age of an intent is taken from the rowid,
    // which grows with each insert.
    db::Statement st(books.db, kind.empty()
                                   ? "SELECT id,kind,master,old_name,member FROM mb_intents ORDER BY rowid"
                                   : "SELECT id,kind,master,old_name,member FROM mb_intents "
                                     "WHERE kind=? AND master=? ORDER BY rowid");
    if (!kind.empty()) st.bind_text(kind).bind_int(master);
    while (st.step())
        out.push_back(Intent{db::column_text(st, 0), db::column_text(st, 1), sqlite3_column_int64(st, 2),
                             db::column_text(st, 3), db::column_text(st, 4)});
    return out;
}

// Writes the same columns as the triggers do, so pending_intents reads both alike. An empty path
// list adds no rows.
void add_intents(Books& books, const std::string& kind, std::int64_t master, const std::string& old_name,
                 const std::vector<std::string>& member_paths) {
    ensure_intent_tables(books);
    db::Transaction tx(books.db);
    db::Statement st(books.db,
                     "INSERT INTO mb_intents(id,kind,master,old_name,member) "
                     "VALUES(lower(hex(randomblob(12))),?,?,?,?)");
    for (const std::string& path : member_paths) {
        st.bind_text(kind).bind_int(master).bind_text(old_name).bind_text(path);
        st.run();
    }
    // Committed only after the last path, so the businesses are recorded as owed together or not
    // at all.
    tx.commit();
}

void drop_intents(Books& books, const std::vector<std::string>& ids) {
    // Returns before the table is touched, so an empty list is fine even for a file without
    // mb_intents.
    if (ids.empty()) return;
    db::Transaction tx(books.db);
    db::Statement st(books.db, "DELETE FROM mb_intents WHERE id=?");
    for (const std::string& id : ids) {
        st.bind_text(id);
        st.run();
    }
    tx.commit();
}

// The ids must be distinct: the query counts stored rows, so one id passed twice would count 1
// against a size of 2.
bool intents_taken(Books& member, const std::vector<std::string>& ids) {
    ensure_intent_tables(member);
    // Nothing asked for counts as taken; it also avoids a query with an empty list.
    if (ids.empty()) return true;
    db::Statement st(member.db, "SELECT count(*) FROM mb_taken WHERE id IN (" + marks(ids.size()) + ")");
    for (const std::string& id : ids) st.bind_text(id);
    st.step();
    // The id is the primary key, so each one matches at most one row. With three ids of which two
    // are stored, 2 is not 3 and the answer is false.
    return static_cast<std::size_t>(sqlite3_column_int64(st, 0)) == ids.size();
}

// Opens no transaction of its own, so the rows commit or roll back with the copy the caller is
// writing.
void mark_taken(Books& member, const std::vector<std::string>& ids) {
    ensure_intent_tables(member);
    // OR IGNORE lets an intent that is replayed pass over the id already stored instead of failing
    // on the primary key.
    db::Statement st(member.db, "INSERT OR IGNORE INTO mb_taken(id) VALUES(?)");
    for (const std::string& id : ids) {
        st.bind_text(id);
        st.run();
    }
}

}  // namespace bgroup
