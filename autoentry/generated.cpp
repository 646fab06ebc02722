// The record of generated vouchers: the tables gen_runs and gen_vouchers, the
// writing of a saved run and the lists by run. A listed voucher must still be
// the one saved (same id, type, date and number), so a deleted voucher whose
// id a later voucher took does not come back into the list.
#include "autoentry/generated.h"

#include <sqlite3.h>

#include <ctime>

#include "books/books.h"
#include "foundation/db.h"

namespace autoentry {

namespace {

// IF NOT EXISTS lets the makers run before every read and write without harm to existing rows.
constexpr const char* kGenRunsSql =
    "CREATE TABLE IF NOT EXISTS gen_runs(id INTEGER PRIMARY KEY, at TEXT NOT NULL, basis TEXT NOT NULL, "
    "date_from INTEGER NOT NULL, date_to INTEGER NOT NULL)";
// Type, date and number are copied beside the voucher id because an id alone can be taken by a
// later voucher; kLivingJoin compares all four.
constexpr const char* kGenVouchersSql =
    "CREATE TABLE IF NOT EXISTS gen_vouchers(run INTEGER NOT NULL, voucher INTEGER NOT NULL, "
    "vtype INTEGER NOT NULL, date INTEGER NOT NULL, number TEXT NOT NULL, seq INTEGER NOT NULL)";
// Matches the reading by run in saving order.
constexpr const char* kGenVouchersIndexSql =
    "CREATE INDEX IF NOT EXISTS gen_vouchers_run ON gen_vouchers(run, seq)";

// The living vouchers of the record joined to the vouchers table.
constexpr const char* kLivingJoin =
    "FROM gen_vouchers g JOIN vouchers v ON v.id=g.voucher AND v.vtype=g.vtype AND v.date=g.date AND "
    "COALESCE(v.number,'')=g.number ";

// The text is 19 characters long, well inside the buffer, and its year-first form sorts by time.
// localtime_r fills the caller's `tm` instead of a shared one.
std::string local_now() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

}  // namespace

// The index comes last because its table must exist first.
void make_generated_tables(db::Database& db) {
    exec_sql(db, kGenRunsSql);
    exec_sql(db, kGenVouchersSql);
    exec_sql(db, kGenVouchersIndexSql);
}

std::int64_t record_generated_run(Books& books, const std::string& basis, int from, int to,
                                  const std::vector<std::int64_t>& vouchers, const std::string& at) {
    make_generated_tables(books.db);
    // The commit comes only after the last voucher row, so a run and its vouchers are stored
    // together or not at all.
    db::Transaction tx(books.db);
    std::int64_t run = 0;
    {
        db::Statement st(books.db, "INSERT INTO gen_runs(at,basis,date_from,date_to) VALUES(?,?,?,?)");
        st.bind_text(at.empty() ? local_now() : at).bind_text(basis).bind_int(from).bind_int(to);
        st.run();
        // Must be read before the voucher inserts below, since each successful insert on this
        // connection replaces the last row id.
        run = sqlite3_last_insert_rowid(books.db.handle());
    }
    std::int64_t seq = 0;
    for (std::int64_t id : vouchers) {
        // The details are copied from the vouchers table itself, so they match what was really
        // saved. An id not found there inserts no row, though `seq` still moves on. A NULL number
        // is stored as '', the same form kLivingJoin compares with. The binds follow the order of
        // the question marks: run, seq, id.
        db::Statement st(books.db,
                         "INSERT INTO gen_vouchers(run,voucher,vtype,date,number,seq) "
                         "SELECT ?,id,vtype,date,COALESCE(number,''),? FROM vouchers WHERE id=?");
        st.bind_int(run).bind_int(++seq).bind_int(id);
        st.run();
    }
    tx.commit();
    return run;
}

std::vector<GenRun> generated_runs(Books& books) {
    make_generated_tables(books.db);
    std::vector<GenRun> out;
    // The inner join drops a run with no living voucher. Of three recorded vouchers with one
    // deleted, COUNT(*) gives 2 and only those two are summed. A voucher's amount is that of its
    // first entry by id, or 0 when it has none, so the total depends on the order in which entries
    // are written.
    db::Statement st(books.db,
                     std::string("SELECT r.id, r.at, r.basis, r.date_from, r.date_to, COUNT(*), "
                                 "COALESCE(SUM((SELECT e.amount FROM entries e WHERE e.voucher=v.id "
                                 "ORDER BY e.id LIMIT 1)),0) FROM gen_runs r JOIN (SELECT g.run AS run, v.id AS id ") +
                         kLivingJoin + ") v ON v.run=r.id GROUP BY r.id ORDER BY r.id DESC");
    // The column numbers follow the SELECT list above, so a column added there must be added at
    // the end or renumbered here.
    while (st.step()) {
        GenRun r;
        r.id = sqlite3_column_int64(st, 0);
        r.at = db::column_text(st, 1);
        r.basis = db::column_text(st, 2);
        r.from = static_cast<int>(sqlite3_column_int64(st, 3));
        r.to = static_cast<int>(sqlite3_column_int64(st, 4));
        r.count = static_cast<int>(sqlite3_column_int64(st, 5));
        r.total = sqlite3_column_int64(st, 6);
        out.push_back(std::move(r));
    }
    return out;
}

// An unknown run, or one whose vouchers are all gone, gives an empty list.
std::vector<GenVoucher> generated_vouchers(Books& books, std::int64_t run) {
    make_generated_tables(books.db);
    std::vector<GenVoucher> out;
    // The LEFT JOIN keeps a voucher whose type row is missing and shows it with an empty type
    // name. The amount uses the same first-entry rule as generated_runs, so the rows add up to the
    // run's total.
    db::Statement st(books.db,
                     std::string("SELECT v.id, v.date, COALESCE(t.name,''), COALESCE(v.number,''), "
                                 "COALESCE(v.party,0), COALESCE((SELECT e.amount FROM entries e WHERE "
                                 "e.voucher=v.id ORDER BY e.id LIMIT 1),0) ") +
                         kLivingJoin + "LEFT JOIN vtypes t ON t.id=v.vtype WHERE g.run=? ORDER BY v.date, g.seq");
    st.bind_int(run);
    while (st.step()) {
        GenVoucher g;
        g.voucher = sqlite3_column_int64(st, 0);
        g.date = static_cast<int>(sqlite3_column_int64(st, 1));
        g.vtype = db::column_text(st, 2);
        g.number = db::column_text(st, 3);
        g.party = sqlite3_column_int64(st, 4);
        g.amount = sqlite3_column_int64(st, 5);
        out.push_back(std::move(g));
    }
    return out;
}

}  // namespace autoentry
