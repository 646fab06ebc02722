// Company schema: the base script, the migrations that bring an older layout up
// to the current one, and the extra indexes.
#include "books/schema.h"

#include <sqlite3.h>

#include <string_view>

#include "books/books.h"
#include "books/ledger_edges.h"
#include "books/ledger_month.h"
#include "books/party_month.h"
#include "books/stock_edges.h"
#include "books/sync_log.h"
#include "books/text_util.h"
#include "foundation/db.h"

namespace {

const char* const kBaseSchema = R"SQL(
CREATE TABLE IF NOT EXISTS meta(k TEXT PRIMARY KEY, v TEXT);
CREATE TABLE IF NOT EXISTS groups(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE, alias TEXT,
  parent INTEGER NOT NULL DEFAULT 0, nature TEXT NOT NULL, gross INTEGER NOT NULL DEFAULT 0,
  reserved INTEGER NOT NULL DEFAULT 0, subledger INTEGER NOT NULL DEFAULT 0, sortkey INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS ledgers(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE, alias TEXT,
  grp INTEGER NOT NULL, opening INTEGER NOT NULL DEFAULT 0, billwise INTEGER DEFAULT 0, credit_days INTEGER DEFAULT 0,
  cost_centres INTEGER DEFAULT 0, interest INTEGER DEFAULT 0, int_rate REAL DEFAULT 0, inventory INTEGER DEFAULT 0,
  roundoff INTEGER DEFAULT 0, reserved INTEGER DEFAULT 0, address TEXT, state TEXT, gstin TEXT, pan TEXT,
  reg_type TEXT, hsn TEXT, tax_type TEXT, duty_head TEXT, payhead_type TEXT, payhead_calc TEXT, bank_acno TEXT,
  ifsc TEXT, phone TEXT, email TEXT, gst_applicable INTEGER DEFAULT 0, gst_rate REAL DEFAULT 0,
  duty_rate REAL DEFAULT 0);
CREATE TABLE IF NOT EXISTS vtypes(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE, base TEXT NOT NULL,
  abbr TEXT, numbering TEXT, prefix TEXT, suffix TEXT, width INTEGER DEFAULT 0, start INTEGER DEFAULT 1,
  prevent_dup INTEGER DEFAULT 1, active INTEGER DEFAULT 1, effective_date INTEGER DEFAULT 0,
  common_narr INTEGER DEFAULT 1, narr_each INTEGER DEFAULT 0, print_after INTEGER DEFAULT 0,
  single_entry INTEGER DEFAULT 1, inv_mode TEXT);
CREATE TABLE IF NOT EXISTS units(id INTEGER PRIMARY KEY, symbol TEXT NOT NULL UNIQUE COLLATE NOCASE, formal TEXT,
  decimals INTEGER DEFAULT 0, uqc TEXT);
CREATE TABLE IF NOT EXISTS stock_cats(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE,
  parent INTEGER DEFAULT 0);
CREATE TABLE IF NOT EXISTS stock_groups(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE,
  parent INTEGER DEFAULT 0, addable INTEGER DEFAULT 1);
CREATE TABLE IF NOT EXISTS godowns(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE,
  parent INTEGER DEFAULT 0, address TEXT);
CREATE TABLE IF NOT EXISTS items(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE, alias TEXT,
  grp INTEGER DEFAULT 0, unit INTEGER DEFAULT 0, hsn TEXT, valuation TEXT, part_no TEXT, gst_rate REAL DEFAULT 0,
  std_rate REAL DEFAULT 0, reorder REAL DEFAULT 0, batches INTEGER DEFAULT 0, expiry INTEGER DEFAULT 0);
CREATE TABLE IF NOT EXISTS item_openings(id INTEGER PRIMARY KEY,
  item INTEGER NOT NULL REFERENCES items(id) ON DELETE CASCADE, godown INTEGER, batch TEXT, qty REAL, rate REAL,
  amount INTEGER);
CREATE TABLE IF NOT EXISTS cost_centres(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE,
  parent INTEGER DEFAULT 0, employee INTEGER DEFAULT 0, joining INTEGER DEFAULT 0, dob INTEGER DEFAULT 0,
  designation TEXT, emp_no TEXT, gender TEXT, pan TEXT, aadhaar TEXT, uan TEXT, pf TEXT, esi TEXT, bank TEXT,
  phone TEXT, email TEXT, address TEXT);
CREATE TABLE IF NOT EXISTS vouchers(id INTEGER PRIMARY KEY, vtype INTEGER NOT NULL REFERENCES vtypes(id),
  number TEXT, date INTEGER NOT NULL, ref_no TEXT, ref_date INTEGER DEFAULT 0, party INTEGER DEFAULT 0,
  narration TEXT, posting INTEGER NOT NULL DEFAULT 1, optional INTEGER DEFAULT 0, postdated INTEGER DEFAULT 0,
  cancelled INTEGER DEFAULT 0, addl_pct REAL DEFAULT 0, created TEXT DEFAULT (datetime('now','localtime')),
  altered TEXT);
CREATE TABLE IF NOT EXISTS entries(id INTEGER PRIMARY KEY,
  voucher INTEGER NOT NULL REFERENCES vouchers(id) ON DELETE CASCADE, seq INTEGER,
  ledger INTEGER NOT NULL REFERENCES ledgers(id), amount INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS bills(id INTEGER PRIMARY KEY, ledger INTEGER NOT NULL,
  voucher INTEGER REFERENCES vouchers(id) ON DELETE CASCADE, entry INTEGER REFERENCES entries(id) ON DELETE CASCADE,
  kind TEXT, name TEXT, date INTEGER, due INTEGER, amount INTEGER);
CREATE TABLE IF NOT EXISTS cc_allocs(id INTEGER PRIMARY KEY,
  entry INTEGER NOT NULL REFERENCES entries(id) ON DELETE CASCADE, cc INTEGER NOT NULL, amount INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS inv(id INTEGER PRIMARY KEY, voucher INTEGER NOT NULL REFERENCES vouchers(id) ON DELETE CASCADE,
  entry INTEGER REFERENCES entries(id) ON DELETE CASCADE, seq INTEGER, item INTEGER NOT NULL REFERENCES items(id),
  godown INTEGER DEFAULT 0, batch TEXT, qty REAL, rate REAL, disc REAL, amount INTEGER, role INTEGER DEFAULT 0,
  order_no TEXT, tracking_no TEXT, due INTEGER DEFAULT 0, mfg INTEGER DEFAULT 0, expiry INTEGER DEFAULT 0);
CREATE TABLE IF NOT EXISTS budgets(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE COLLATE NOCASE, from_d INTEGER,
  to_d INTEGER);
CREATE TABLE IF NOT EXISTS budget_lines(id INTEGER PRIMARY KEY,
  budget INTEGER NOT NULL REFERENCES budgets(id) ON DELETE CASCADE, kind TEXT, ref INTEGER, cc INTEGER DEFAULT 0,
  btype TEXT, amount INTEGER);
CREATE INDEX IF NOT EXISTS ix_v_date ON vouchers(date);
CREATE INDEX IF NOT EXISTS ix_v_type ON vouchers(vtype);
CREATE INDEX IF NOT EXISTS ix_cc_e ON cc_allocs(entry);
)SQL";

// Indexes that older layouts made and the current one drops (data version 6):
// the first five only repeat the leading column of a longer index (ix_e_vs,
// ix_e_lv, ix_b_ln, ix_i_iv, ix_i_vs), which serves the same searches and the
// look-ups of rows that refer to a deleted one; no statement searches
// vouchers by branch or tender alone. Each costs a write on every save and
// 10-26 MB a million vouchers. (ix_v_type stays although ix_v_tn and ix_v_td
// lead with the type too: the next voucher number asks for the highest id of
// a type, one step down (vtype, id) but every voucher of the type in a longer
// index.)
const char* const kRetiredIndexes[] = {
    "CREATE INDEX IF NOT EXISTS ix_e_v ON entries(voucher)",
    "CREATE INDEX IF NOT EXISTS ix_e_l ON entries(ledger)",
    "CREATE INDEX IF NOT EXISTS ix_b_l ON bills(ledger)",
    "CREATE INDEX IF NOT EXISTS ix_i_item ON inv(item)",
    "CREATE INDEX IF NOT EXISTS ix_i_v ON inv(voucher)",
    "CREATE INDEX IF NOT EXISTS ix_v_branch ON vouchers(branch)",
    "CREATE INDEX IF NOT EXISTS ix_v_tender ON vouchers(tender)",
};

const char* const kExtraIndexes = R"SQL(
CREATE INDEX IF NOT EXISTS ix_e_vs ON entries(voucher, seq);
CREATE INDEX IF NOT EXISTS ix_e_vl ON entries(voucher, ledger);
CREATE INDEX IF NOT EXISTS ix_e_lv ON entries(ledger, voucher);
CREATE INDEX IF NOT EXISTS ix_i_vs ON inv(voucher, seq);
CREATE INDEX IF NOT EXISTS ix_i_iv ON inv(item, voucher);
CREATE INDEX IF NOT EXISTS ix_v_tn ON vouchers(vtype, number);
CREATE INDEX IF NOT EXISTS ix_v_td ON vouchers(vtype, date);
CREATE INDEX IF NOT EXISTS ix_v_pd ON vouchers(party, date);
CREATE INDEX IF NOT EXISTS ix_b_v ON bills(voucher);
CREATE INDEX IF NOT EXISTS ix_b_ln ON bills(ledger, name);
CREATE INDEX IF NOT EXISTS ix_i_e ON inv(entry);
CREATE INDEX IF NOT EXISTS ix_b_e ON bills(entry);
CREATE INDEX IF NOT EXISTS ix_i_on ON inv(order_no);
CREATE INDEX IF NOT EXISTS ix_i_tn ON inv(tracking_no);
)SQL";

// The one extra index that every company gets on opening (data version 10),
// whatever its layout; it is also one of the extra indexes above.
const char* const kVoucherNumberIndex = "CREATE INDEX IF NOT EXISTS ix_v_tn ON vouchers(vtype, number)";

// One column that a migration adds when the table lacks it.
struct AddedColumn {
    const char* table;
    const char* column;
    const char* declaration;
};

// One migration step: columns to add (each tested on its own), then statements
// that always run (all of them idempotent). A step runs inside one savepoint,
// so it is either applied whole or not at all.
struct MigrationStep {
    std::vector<AddedColumn> columns;
    std::vector<const char*> always;
};

const std::vector<MigrationStep>& migration_steps() {
    static const std::vector<MigrationStep> steps = {
        {{{"units", "uqc", "TEXT"}}, {}},
        {{{"vtypes", "inv_mode", "TEXT"}}, {}},
        {{{"vtypes", "tax_igst", "TEXT"},
          {"vtypes", "tax_cgst", "TEXT"},
          {"vtypes", "tax_sgst", "TEXT"},
          {"vtypes", "tax_round", "TEXT"}},
         {}},
        {{{"ledgers", "dep_on", "INTEGER DEFAULT 0"},
          {"ledgers", "dep_rate", "REAL DEFAULT 0"},
          {"ledgers", "dep_method", "TEXT"},
          {"ledgers", "dep_half", "INTEGER DEFAULT 1"}},
         {}},
        {{{"ledgers", "gst_hist", "TEXT"}}, {}},
        {{{"ledgers", "eco_gstin", "TEXT"}}, {}},
        {{{"ledgers", "cess_type", "TEXT"}, {"ledgers", "cess_unit", "REAL DEFAULT 0"}}, {}},
        {{{"ledgers", "upi", "TEXT"}}, {}},
        {{{"items", "kind", "TEXT"},
          {"items", "category", "TEXT"},
          {"items", "cess_rate", "REAL DEFAULT 0"},
          {"items", "cess_qty", "REAL DEFAULT 0"}},
         {}},
        {{{"items", "gst_hist", "TEXT"}}, {}},
        {{{"items", "gst_app", "INTEGER DEFAULT 1"}}, {}},
        {{{"inv", "descr", "TEXT"}}, {}},
        {{{"vouchers", "ship_name", "TEXT"},
          {"vouchers", "ship_addr", "TEXT"},
          {"vouchers", "ship_state", "TEXT"},
          {"vouchers", "ship_gstin", "TEXT"}},
         {}},
        {{{"vouchers", "rcm", "INTEGER DEFAULT 0"}}, {}},
        {{{"vouchers", "eco", "TEXT"}}, {}},
        {{},
         {"CREATE TABLE IF NOT EXISTS dims(id INTEGER PRIMARY KEY, dkind TEXT NOT NULL, name TEXT NOT NULL UNIQUE "
          "COLLATE NOCASE, code TEXT, address TEXT, state TEXT, phone TEXT, tender_no TEXT, client TEXT, site TEXT, "
          "status TEXT, notes TEXT, branch INTEGER DEFAULT 0, value INTEGER DEFAULT 0, deposit INTEGER DEFAULT 0, "
          "start INTEGER DEFAULT 0, end_d INTEGER DEFAULT 0)"}},
        {{},
         {"CREATE TABLE IF NOT EXISTS dim_openings(id INTEGER PRIMARY KEY, ledger INTEGER NOT NULL REFERENCES "
          "ledgers(id) ON DELETE CASCADE, dim INTEGER NOT NULL, amount INTEGER NOT NULL)"}},
        {{{"vouchers", "branch", "INTEGER DEFAULT 0"}, {"vouchers", "tender", "INTEGER DEFAULT 0"}}, {}},
        {{{"godowns", "branch", "INTEGER DEFAULT 0"}, {"godowns", "tender", "INTEGER DEFAULT 0"}}, {}},
        {{},
         {"CREATE TABLE IF NOT EXISTS history(id INTEGER PRIMARY KEY, ts TEXT DEFAULT (datetime('now','localtime')), "
          "kind TEXT, action TEXT, name TEXT, info TEXT)"}},
        {{{"history", "user", "TEXT"}}, {}},
    };
    return steps;
}

}  // namespace

const std::string& base_schema_script() {
    static const std::string script = kBaseSchema;
    return script;
}

std::vector<std::string> index_statements() {
    std::vector<std::string> out;
    std::string_view script = kExtraIndexes;
    while (!script.empty()) {
        auto cut = script.find(';');
        std::string_view piece = script.substr(0, cut);
        script = cut == std::string_view::npos ? std::string_view{} : script.substr(cut + 1);
        piece = bk::trim_ws(piece);
        if (!piece.empty()) out.emplace_back(piece);
    }
    out.emplace_back("ANALYZE");
    return out;
}

std::vector<std::string> retired_index_statements() { return {std::begin(kRetiredIndexes), std::end(kRetiredIndexes)}; }

std::vector<std::pair<std::string, std::string>> migration_columns() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const MigrationStep& step : migration_steps())
        for (const AddedColumn& c : step.columns) out.emplace_back(c.table, std::string(c.column) + " " + c.declaration);
    return out;
}

bool Books::has_column(const std::string& table, const std::string& column) {
    // The table name is bound, never pasted into the SQL text.
    db::Statement st(db, "SELECT name FROM pragma_table_info(?)");
    st.bind_text(table);
    while (st.step())
        if (db::column_text(st, 0) == column) return true;
    return false;
}

void Books::migrate_schema() {
    // Every company database passes through here, also one that is being
    // created: its triggers and views never get to call unsafe functions.
    exec_sql(db, "PRAGMA trusted_schema=OFF");
    {
        db::Transaction tx(db);
        exec_sql(db, base_schema_script());
        tx.commit();
    }
    for (const MigrationStep& step : migration_steps()) {
        // Every column is tested on its own, and the whole step is one savepoint:
        // an interrupted step leaves nothing behind and runs again on the next open.
        std::vector<const AddedColumn*> missing;
        for (const AddedColumn& c : step.columns)
            if (!has_column(c.table, c.column)) missing.push_back(&c);
        if (missing.empty() && step.always.empty()) continue;
        db::Transaction tx(db);
        for (const AddedColumn* c : missing)
            exec_sql(db, std::string("ALTER TABLE ") + c->table + " ADD COLUMN " + c->column + " " + c->declaration);
        for (const char* sql : step.always) exec_sql(db, sql);
        tx.commit();
    }
    {
        // Data version 5: the per-ledger monthly summary, filled once from
        // the entries and then kept by its triggers.
        db::Transaction tx(db);
        ensure_ledger_month(*this);
        if (data_version() == 4) set_meta("cfg.data_ver", "5");
        tx.commit();
    }
    if (data_version() == 5) {
        // Data version 6: the retired indexes go. A company below version 4
        // lacks the longer indexes that take their place: it keeps them
        // until its upgrade.
        db::Transaction tx(db);
        drop_retired_indexes();
        set_meta("cfg.data_ver", "6");
        tx.commit();
    }
    {
        // Data version 7: the stock edges of the year ends, empty until the
        // first walk over the item lines passes a year end, and the triggers
        // that delete them from the date of a change on.
        db::Transaction tx(db);
        ensure_stock_edges(*this);
        if (data_version() == 6) set_meta("cfg.data_ver", "7");
        tx.commit();
    }
    {
        // Data version 8: the ledger edges of the year ends and of the latest
        // year's month ends, empty until the first sum passes one, and the
        // triggers on the monthly summary that delete them from the month of
        // a change on.
        db::Transaction tx(db);
        ensure_ledger_edges(*this);
        if (data_version() == 7) set_meta("cfg.data_ver", "8");
        tx.commit();
    }
    {
        // Data version 9: the stock edges of each working place (a branch or
        // tender), empty until a walk of the place passes a year end, and
        // their triggers.
        db::Transaction tx(db);
        ensure_stock_place_edges(*this);
        if (data_version() == 8) set_meta("cfg.data_ver", "9");
        tx.commit();
    }
    {
        // Data version 10: the index of voucher numbers by type, also in a
        // company of the older layout that waits for its upgrade. Every save
        // of a type that refuses duplicate numbers looks its number up there;
        // without it the check read every voucher of the type.
        db::Transaction tx(db);
        exec_sql(db, kVoucherNumberIndex);
        if (data_version() == 9) set_meta("cfg.data_ver", "10");
        tx.commit();
    }
    {
        // Data version 11: each ledger edge packed into one row, read and
        // written whole (the older layout's whole edges packed as they are,
        // its table and triggers dropped), and the index of the monthly
        // summary by month, which reads the months after an edge without a
        // pass over every ledger's months.
        db::Transaction tx(db);
        upgrade_ledger_edges(*this);
        ensure_ledger_month_index(*this);
        if (data_version() == 10) set_meta("cfg.data_ver", "11");
        tx.commit();
    }
    if (data_version() == 11) {
        // Data version 12: the stock edges' triggers mark the items of a
        // changed line stale from its date on instead of deleting every
        // item's edges; the edges stored so far stay good.
        db::Transaction tx(db);
        renew_stock_edge_triggers(*this);
        set_meta("cfg.data_ver", "12");
        tx.commit();
    }
    if (data_version() == 12) {
        // Data version 13: a saved or deleted item line notes its item and
        // date, which the next walk marks stale at the edges, instead of
        // marking it at every later edge as it is saved.
        db::Transaction tx(db);
        renew_stock_edge_triggers(*this);
        set_meta("cfg.data_ver", "13");
        tx.commit();
    }
    if (data_version() == 13) {
        // Data version 14: a saved or deleted item line notes its item only
        // when the item is not noted from its date or earlier already, or a
        // closing stock value is kept after it; the ledger edges are deleted
        // by triggers on the writes of entries and vouchers that change the
        // summary rather than on the summary itself. The notes and edges
        // stored so far stay good.
        db::Transaction tx(db);
        renew_stock_edge_triggers(*this);
        renew_ledger_edge_triggers(*this);
        set_meta("cfg.data_ver", "14");
        tx.commit();
    }
    {
        // The party amounts of whole months, empty until the home first
        // reads a month, and the triggers that delete a month on a change.
        db::Transaction tx(db);
        ensure_party_month(*this);
        tx.commit();
    }
    ensure_sync_schema(*this);
}

void Books::drop_retired_indexes() {
    for (const char* sql : kRetiredIndexes) {
        const std::string_view text = sql;
        const std::size_t name_at = text.find("EXISTS ") + 7;
        exec_sql(db, "DROP INDEX IF EXISTS " + std::string(text.substr(name_at, text.find(' ', name_at) - name_at)));
    }
}

void Books::add_extra_indexes() {
    for (const std::string& sql : index_statements()) exec_sql(db, sql);
    drop_retired_indexes();
    mark_data_version();
}

bool schema_holds(db::Database& database, const char* type, std::string_view name) {
    db::Statement st(database, "SELECT COUNT(*) FROM sqlite_master WHERE type=? AND name=?");
    st.bind_text(std::string_view(type)).bind_text(name);
    return st.step() && sqlite3_column_int64(st, 0) > 0;
}
