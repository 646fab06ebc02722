// The stock edges: their table and triggers, which year ends a walk starts
// from and stores, and the reading and writing of their rows.
#include "books/stock_edges.h"

#include <sqlite3.h>

#include <algorithm>

#include "books/books.h"
#include "books/schema.h"
#include "foundation/dates.h"
#include "foundation/util.h"

namespace {

// The first date from which a change of the voucher rows `a` and `b` (trigger
// rows, the same or "old" and "new") touches the edges: the earlier date.
const char* const kFromVoucherOf = "(SELECT MIN(date) FROM vouchers WHERE id IN (%A%, %B%))";

std::string from_vouchers(const std::string& a, const std::string& b) {
    std::string s = kFromVoucherOf;
    s.replace(s.find("%A%"), 3, a);
    s.replace(s.find("%B%"), 3, b);
    return s;
}

// The date of the voucher of id `v` (a trigger row's column): one look-up
// on the vouchers' key.
std::string voucher_date(const std::string& v) {
    return "(SELECT date FROM vouchers WHERE id=" + v + ")";
}

// One of the two edge tables: the company's, keyed by date and item, and
// the working places', keyed by branch, tender, date and item.
struct EdgeTable {
    std::string name;
    std::string keys;  // the columns before the item: "date" or "branch, tender, date"
};

// Any edge of `table` is dated on or after `from`: the triggers on item
// lines and vouchers do nothing else when none is (a batch of vouchers saved
// after the last edge, or books whose edges are not stored).
std::string edge_from(const EdgeTable& table, const std::string& from) {
    return "EXISTS (SELECT 1 FROM " + table.name + " WHERE item=0 AND date>=" + from + ")";
}

// Marks the items `items` (a query of item ids) stale at every edge of
// `table` dated on or after `from`: their rows there become rows with no
// state, which a walk brings up to date from the item's own lines. The rows
// of the other items stay good, and an edge's kept closing stock value
// (item -1) goes. Rows are stored only beside an edge's marker row (item 0),
// so the items' rows from the date on are those of the edges. Plain DELETE
// and INSERT, each looked up by item and date: the conflict handling of the
// statement that fires the trigger cannot turn them into something else.
std::string stale_from(const EdgeTable& table, const std::string& items, const std::string& from) {
    std::string e_keys;
    for (const char* k : {"branch", "tender", "date"})
        if (table.keys.find(k) != std::string::npos) e_keys += std::string(e_keys.empty() ? "" : ", ") + "e." + k;
    const std::string del = "DELETE FROM " + table.name + " WHERE ";
    const std::string after = " AND date>=" + from + ";";
    return del + "item IN (" + items + ")" + after + del + "item=-1" + after + "INSERT INTO " + table.name + "(" +
           table.keys + ", item, state) SELECT " + e_keys + ", s.item, X'' FROM " + table.name +
           " e, (SELECT DISTINCT item FROM (" + items + ") WHERE item>0) s WHERE e.item=0 AND e.date>=" + from + ";";
}

// A voucher row `v` holds item lines.
std::string has_lines(const std::string& v) { return "EXISTS (SELECT 1 FROM inv WHERE voucher=" + v + ".id)"; }

// The items of the lines of voucher row `v`.
std::string items_of(const std::string& v) { return "SELECT item FROM inv WHERE voucher=" + v + ".id"; }

// The table of items whose lines changed since the edges were last brought
// up to date (stock_edges.h): each item once, with the earliest date from
// which its rows at the edges are stale.
const char* const kMarksTable =
    "CREATE TABLE IF NOT EXISTS stock_edge_marks(item INTEGER PRIMARY KEY, date INTEGER NOT NULL)";

// The two statements that mark an item stale at every edge of `table`
// dated on or after a date, the item and date given by `item` and `from`
// (SQL expressions, or parameters): the item's rows there lose their state,
// and the edges without a row of it get an empty one.
std::vector<std::string> mark_statements(const EdgeTable& table, const std::string& item, const std::string& from) {
    std::string match, e_keys;
    for (const char* k : {"branch", "tender", "date"})
        if (table.keys.find(k) != std::string::npos) {
            match += std::string(" AND r.") + k + "=e." + k;
            e_keys += std::string(e_keys.empty() ? "" : ", ") + "e." + k;
        }
    return {"UPDATE " + table.name + " SET state=X'' WHERE item=" + item + " AND date>=" + from +
                " AND length(state)>0",
            "INSERT INTO " + table.name + "(" + table.keys + ", item, state) SELECT " + e_keys + ", " + item +
                ", X'' FROM " + table.name + " e WHERE e.item=0 AND e.date>=" + from + " AND NOT EXISTS (SELECT 1 FROM " +
                table.name + " r WHERE r.item=" + item + match + ")"};
}

// The triggers that keep the edge table right, their names beginning with
// `prefix`: the same for the company's edges and the places'. A change of
// item lines marks their items stale from its date on; a change of the
// openings or of a voucher type's base drops every edge.
std::vector<std::string> edge_triggers(const EdgeTable& table, const std::string& prefix) {
    const std::string t = "CREATE TRIGGER IF NOT EXISTS " + prefix;
    const std::string all = "DELETE FROM " + table.name + "; END";
    // A line saved or deleted only notes its item and date in
    // stock_edge_marks (one look-up on the item), when an edge lies on or
    // after its date: the next walk marks the item's rows stale (marking
    // them here cost a rewrite of a row at every later edge, at the first
    // save of each item). The closing stock value kept beside an edge goes
    // at once, as it is read without a walk. A line whose voucher is gone
    // (deleted with it: the voucher's own trigger has done the work) finds
    // no date and notes nothing. Plain INSERT and UPDATE: the conflict
    // handling of the statement that fires the trigger cannot turn them into
    // something else. The body runs only when it has something to do: in a
    // run of saves most lines find their item noted already from their date
    // or earlier and no closing value kept after it, and cost a look-up of
    // the voucher and three on small indexes, and no write.
    const auto of_line = [&](const std::string& r) {
        const std::string from = voucher_date(r + ".voucher");
        return "WHEN " + r + ".item>0 AND EXISTS (SELECT 1 FROM vouchers v WHERE v.id=" + r +
               ".voucher AND " + edge_from(table, "v.date") +
               " AND (NOT EXISTS (SELECT 1 FROM stock_edge_marks WHERE item=" + r +
               ".item AND date<=v.date) OR EXISTS (SELECT 1 FROM " + table.name +
               " WHERE item=-1 AND date>=v.date))) BEGIN INSERT INTO stock_edge_marks(item, date) SELECT " +
               r + ".item, " + from + " WHERE NOT EXISTS (SELECT 1 FROM stock_edge_marks WHERE item=" + r +
               ".item); UPDATE stock_edge_marks SET date=" + from + " WHERE item=" + r + ".item AND date>" +
               from + "; DELETE FROM " + table.name + " WHERE item=-1 AND date>=" + from + "; END";
    };
    const std::string moved = from_vouchers("old.voucher", "new.voucher");
    const std::string dated = "MIN(old.date, new.date)";
    // The triggers on item lines and vouchers are named apart from those
    // of the layouts before, which an upgrade drops.
    const std::string m = t + "mark_";
    return {
        t + "line_insert AFTER INSERT ON inv " + of_line("new"),
        t + "line_delete AFTER DELETE ON inv " + of_line("old"),
        // A line moved to another item marks both.
        m + "inv_update AFTER UPDATE OF voucher, seq, item, godown, batch, qty, amount, "
            "role, tracking_no ON inv WHEN " + edge_from(table, moved) + " BEGIN " +
            stale_from(table, "SELECT old.item AS item UNION SELECT new.item", moved) + " END",
        // Before the voucher row goes: its lines then go by cascade when the
        // line trigger can no longer see its date.
        m + "voucher_delete BEFORE DELETE ON vouchers WHEN " + has_lines("old") + " AND " +
            edge_from(table, "old.date") + " BEGIN " + stale_from(table, items_of("old"), "old.date") + " END",
        m + "voucher_update AFTER UPDATE OF date, vtype, optional, cancelled ON vouchers "
            "WHEN (old.date IS NOT new.date OR old.vtype IS NOT new.vtype OR old.optional IS NOT new.optional OR "
            "old.cancelled IS NOT new.cancelled) AND " +
            has_lines("new") + " AND " + edge_from(table, dated) + " BEGIN " +
            stale_from(table, items_of("new"), dated) + " END",
        // Openings come before every line: every edge goes.
        t + "opening_insert AFTER INSERT ON item_openings BEGIN " + all,
        t + "opening_delete AFTER DELETE ON item_openings BEGIN " + all,
        t + "opening_update AFTER UPDATE ON item_openings BEGIN " + all,
        // An item made later may get a deleted one's id.
        t + "item_delete AFTER DELETE ON items BEGIN DELETE FROM " + table.name + " WHERE item=old.id; END",
        // The base of a voucher type decides which way its lines move stock.
        t + "vtype_update AFTER UPDATE OF base ON vtypes WHEN old.base IS NOT new.base BEGIN " + all,
    };
}

// The triggers of data version 12 on saved and deleted item lines, which
// marked the item's rows stale at once: two a change, the first emptying
// the item's rows from the date on, the second adding its rows to the edges
// that had none.
std::vector<std::string> marking_line_triggers(const EdgeTable& table, const std::string& prefix) {
    const std::string m = "CREATE TRIGGER IF NOT EXISTS " + prefix + "mark_";
    const auto of_line = [&](const std::string& r) {
        const std::string from = from_vouchers(r + ".voucher", r + ".voucher");
        return "WHEN " + r + ".item>0 AND " + edge_from(table, from) + " BEGIN UPDATE " + table.name +
               " SET state=X'' WHERE item=" + r + ".item AND date>=" + from + " AND length(state)>0; DELETE FROM " +
               table.name + " WHERE item=-1 AND date>=" + from + "; END";
    };
    const auto of_line_missing = [&](const std::string& r) {
        const std::string from = from_vouchers(r + ".voucher", r + ".voucher");
        std::string match;
        for (const char* k : {"branch", "tender", "date"})
            if (table.keys.find(k) != std::string::npos) match += std::string(" AND r.") + k + "=e." + k;
        std::string e_keys;
        for (const char* k : {"branch", "tender", "date"})
            if (table.keys.find(k) != std::string::npos)
                e_keys += std::string(e_keys.empty() ? "" : ", ") + "e." + k;
        const std::string missing = " FROM " + table.name + " e WHERE e.item=0 AND e.date>=" + from +
                                    " AND NOT EXISTS (SELECT 1 FROM " + table.name + " r WHERE r.item=" + r +
                                    ".item" + match + ")";
        return "WHEN " + r + ".item>0 AND EXISTS (SELECT 1" + missing + ") BEGIN INSERT INTO " + table.name + "(" +
               table.keys + ", item, state) SELECT " + e_keys + ", " + r + ".item, X''" + missing + "; END";
    };
    return {
        m + "inv_insert AFTER INSERT ON inv " + of_line("new"),
        m + "inv_insert_missing AFTER INSERT ON inv " + of_line_missing("new"),
        m + "inv_delete AFTER DELETE ON inv " + of_line("old"),
        m + "inv_delete_missing AFTER DELETE ON inv " + of_line_missing("old"),
    };
}

// The triggers of data version 13 on saved and deleted item lines, which
// noted the line's item whenever an edge lay on or after its date, also
// when the item was noted from that date or earlier already.
std::vector<std::string> noting_line_triggers(const EdgeTable& table, const std::string& prefix) {
    const std::string t = "CREATE TRIGGER IF NOT EXISTS " + prefix;
    const auto of_line = [&](const std::string& r) {
        const std::string from = from_vouchers(r + ".voucher", r + ".voucher");
        return "WHEN " + r + ".item>0 AND " + edge_from(table, from) +
               " BEGIN INSERT INTO stock_edge_marks(item, date) SELECT " + r + ".item, " + from +
               " WHERE NOT EXISTS (SELECT 1 FROM stock_edge_marks WHERE item=" + r +
               ".item); UPDATE stock_edge_marks SET date=" + from + " WHERE item=" + r + ".item AND date>" + from +
               "; DELETE FROM " + table.name + " WHERE item=-1 AND date>=" + from + "; END";
    };
    return {
        t + "note_inv_insert AFTER INSERT ON inv " + of_line("new"),
        t + "note_inv_delete AFTER DELETE ON inv " + of_line("old"),
    };
}

// The triggers of the older layout on item lines and vouchers, which
// deleted every item's edges from the date of a change on.
std::vector<std::string> older_edge_triggers(const std::string& table, const std::string& prefix) {
    const std::string t = "CREATE TRIGGER IF NOT EXISTS " + prefix;
    const auto drop_from_line = [&](const std::string& r) {
        return "DELETE FROM " + table + " WHERE date>=" + from_vouchers(r + ".voucher", r + ".voucher") + ";";
    };
    return {
        t + "inv_insert AFTER INSERT ON inv BEGIN " + drop_from_line("new") + " END",
        t + "inv_delete AFTER DELETE ON inv BEGIN " + drop_from_line("old") + " END",
        t + "inv_update AFTER UPDATE OF voucher, seq, item, godown, batch, qty, amount, "
            "role, tracking_no ON inv BEGIN DELETE FROM " + table + " WHERE date>=" +
            from_vouchers("old.voucher", "new.voucher") + "; END",
        t + "voucher_delete BEFORE DELETE ON vouchers WHEN " + has_lines("old") + " BEGIN DELETE FROM " + table +
            " WHERE date>=old.date; END",
        t + "voucher_update AFTER UPDATE OF date, vtype, optional, cancelled ON vouchers "
            "WHEN (old.date IS NOT new.date OR old.vtype IS NOT new.vtype OR old.optional IS NOT new.optional OR "
            "old.cancelled IS NOT new.cancelled) AND " +
            has_lines("new") + " BEGIN DELETE FROM " + table + " WHERE date>=MIN(old.date, new.date); END",
    };
}

// The name of the trigger a CREATE TRIGGER statement makes.
std::string trigger_name(const std::string& sql) {
    const std::string head = "CREATE TRIGGER IF NOT EXISTS ";
    return sql.substr(head.size(), sql.find(' ', head.size()) - head.size());
}

// Made when asked for: a company may be opened before this file's globals
// are set up (by another file's global).
EdgeTable company_edges() { return {"stock_edges", "date"}; }
EdgeTable place_edges() { return {"stock_place_edges", "branch, tender, date"}; }

// The indexes the triggers and the walks look the edges up by: the rows by
// item and date (the marker rows, item 0, among them), and the stale rows.
std::vector<std::string> edge_indexes(const EdgeTable& table, const std::string& prefix) {
    return {"CREATE INDEX IF NOT EXISTS " + prefix + "items ON " + table.name + "(item, date)",
            "CREATE INDEX IF NOT EXISTS " + prefix + "stale ON " + table.name + "(" + table.keys +
                ", item) WHERE length(state)=0"};
}

std::vector<std::string> edge_statements() {
    std::vector<std::string> out = {
        kMarksTable,
        "CREATE TABLE IF NOT EXISTS stock_edges(date INTEGER NOT NULL, item INTEGER NOT NULL, state BLOB NOT NULL, "
        "PRIMARY KEY(date, item)) WITHOUT ROWID"};
    for (std::string& sql : edge_indexes(company_edges(), "se_")) out.push_back(std::move(sql));
    for (std::string& sql : edge_triggers(company_edges(), "se_")) out.push_back(std::move(sql));
    return out;
}

std::vector<std::string> place_edge_statements() {
    std::vector<std::string> out = {
        kMarksTable,
        "CREATE TABLE IF NOT EXISTS stock_place_edges(branch INTEGER NOT NULL, tender INTEGER NOT NULL, date "
        "INTEGER NOT NULL, item INTEGER NOT NULL, state BLOB NOT NULL, PRIMARY KEY(branch, tender, date, item)) "
        "WITHOUT ROWID"};
    for (std::string& sql : edge_indexes(place_edges(), "sp_")) out.push_back(std::move(sql));
    for (std::string& sql : edge_triggers(place_edges(), "sp_")) out.push_back(std::move(sql));
    return out;
}

// The marker row's state: the books' beginning and financial year the state
// was worked out for, and the layout of the state bytes.
std::string marker_of(const CompanyInfo& c) {
    return "kp-stock-edge 1 " + std::to_string(c.books_from) + " " + std::to_string(c.fy_from);
}

bool table_exists(Books& b, const char* name) { return schema_holds(b.db, "table", name); }

// The marker of a working place's edges: the company's, the place, and the
// godowns whose lines its walk reads (and whether it reads those of a godown
// the books do not know), so that a godown moved to another place, made or
// deleted leaves the place's stored edges unread until they are made again.
std::string place_marker(const Books& b) {
    std::string out = marker_of(b.company) + " place " + std::to_string(b.working_branch) + " " +
                      std::to_string(b.working_tender) + " godowns";
    std::int64_t unknown = 1;
    for (const Godown& g : b.godowns) {
        if (b.godown_in_place(g.id)) out += " " + std::to_string(g.id);
        unknown = std::max(unknown, g.id + 1);
    }
    out += b.godown_in_place(unknown) ? " and others" : " only";
    return out;
}

// The rows of the edges of the plan's place (the whole company's, or one
// working place's) dated `date`: "FROM <table> WHERE date=?" and the place,
// the date bound first, then the place.
struct EdgeRows {
    const StockEdgePlan& plan;
    std::string where() const {
        return plan.by_place ? " FROM stock_place_edges WHERE date=? AND branch=? AND tender=?"
                             : " FROM stock_edges WHERE date=?";
    }
    void bind(db::Statement& st, int date) const {
        st.bind_int(date);
        if (plan.by_place) st.bind_int(plan.branch).bind_int(plan.tender);
    }
};

// One stored month end of a year before the latest (its place too, in the
// places' table); false when there is none. One look-up per year, on the
// edges' marker rows (by the index of items and dates).
struct OldMonthEnd {
    const char* table;
    int date = 0;
    std::int64_t branch = 0, tender = 0;
};
bool old_month_end(Books& b, OldMonthEnd& out) {
    std::vector<int> ends = stock_year_ends(b);
    ends.pop_back();  // the latest year keeps its month ends
    for (const char* table : {"stock_edges", "stock_place_edges"}) {
        if (!table_exists(b, table)) continue;
        const bool places = std::string(table) == "stock_place_edges";
        db::Statement st(b.db, std::string("SELECT date") + (places ? ", branch, tender" : "") + " FROM " + table +
                                   " WHERE item=0 AND date>? AND date<? LIMIT 1");
        int after = 0;
        for (int end : ends) {
            st.bind_int(after).bind_int(end);
            if (st.step()) {
                out.table = table;
                out.date = sqlite3_column_int(st, 0);
                if (places) {
                    out.branch = sqlite3_column_int64(st, 1);
                    out.tender = sqlite3_column_int64(st, 2);
                }
                return true;
            }
            st.run();
            after = end;
        }
    }
    return false;
}

bool edge_stored(Books& b, const StockEdgePlan& plan, int date) {
    const EdgeRows rows{plan};
    db::Statement st(b.db, "SELECT state" + rows.where() + " AND item=0");
    rows.bind(st, date);
    if (!st.step()) return false;
    const auto* p = static_cast<const char*>(sqlite3_column_blob(st, 0));
    return p && std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(st, 0))) == plan.marker;
}

// The stale items of a stored edge, up to one more than the limit, found
// through the index of the stale rows.
std::vector<std::int64_t> stale_items(Books& b, const StockEdgePlan& plan, int date) {
    std::vector<std::int64_t> out;
    db::Statement st(b.db, plan.by_place ? "SELECT item FROM stock_place_edges INDEXED BY sp_stale WHERE branch=? "
                                           "AND tender=? AND date=? AND length(state)=0 LIMIT ?"
                                         : "SELECT item FROM stock_edges INDEXED BY se_stale WHERE date=? AND "
                                           "length(state)=0 LIMIT ?");
    if (plan.by_place) st.bind_int(plan.branch).bind_int(plan.tender);
    st.bind_int(date).bind_int(static_cast<std::int64_t>(stock_edge_stale_limit()) + 1);
    while (st.step()) out.push_back(sqlite3_column_int64(st, 0));
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

std::size_t& stock_edge_stale_limit() {
    static std::size_t limit = 300;
    return limit;
}

EdgeItemRow read_edge_item(Books& b, const StockEdgePlan& plan, int date, std::int64_t item, std::string& state) {
    const EdgeRows rows{plan};
    db::Statement st(b.db, "SELECT state" + rows.where() + " AND item=?");
    rows.bind(st, date);
    st.bind_int(item);
    if (!st.step()) return EdgeItemRow::none;
    const auto* p = static_cast<const char*>(sqlite3_column_blob(st, 0));
    const auto n = static_cast<std::size_t>(sqlite3_column_bytes(st, 0));
    if (!p || n == 0) return EdgeItemRow::stale;
    state.assign(p, n);
    return EdgeItemRow::state;
}

int FinancialYears::start_year(int fy_from, int books_from) {
    const int md = fy_from % 10000;
    int year = books_from / 10000;
    if (books_from < year * 10000 + md) --year;
    return year;
}

int FinancialYears::last_day() const { return date_from_days(days_from_date((year_ + 1) * 10000 + md_) - 1); }

bool place_reads_every_godown(const Books& b) {
    std::int64_t unknown = 1;
    for (const Godown& g : b.godowns) {
        if (!b.godown_in_place(g.id)) return false;
        unknown = std::max(unknown, g.id + 1);
    }
    return b.godown_in_place(unknown);
}

void ensure_stock_edges(Books& books) {
    for (const std::string& sql : edge_statements()) exec_sql(books.db, sql);
}

void ensure_stock_place_edges(Books& books) {
    for (const std::string& sql : place_edge_statements()) exec_sql(books.db, sql);
}

std::vector<std::string> older_stock_edge_triggers() {
    std::vector<std::string> out = older_edge_triggers("stock_edges", "se_");
    for (std::string& sql : older_edge_triggers("stock_place_edges", "sp_")) out.push_back(std::move(sql));
    for (std::string& sql : marking_line_triggers(company_edges(), "se_")) out.push_back(std::move(sql));
    for (std::string& sql : marking_line_triggers(place_edges(), "sp_")) out.push_back(std::move(sql));
    for (std::string& sql : noting_line_triggers(company_edges(), "se_")) out.push_back(std::move(sql));
    for (std::string& sql : noting_line_triggers(place_edges(), "sp_")) out.push_back(std::move(sql));
    return out;
}

void renew_stock_edge_triggers(Books& books) {
    const auto renew = [&](const EdgeTable& table, const char* prefix, const std::vector<std::string>& statements) {
        if (!table_exists(books, table.name.c_str())) return;
        for (const std::string& sql : older_edge_triggers(table.name, prefix))
            exec_sql(books.db, "DROP TRIGGER IF EXISTS " + trigger_name(sql));
        for (const std::string& sql : marking_line_triggers(table, prefix))
            exec_sql(books.db, "DROP TRIGGER IF EXISTS " + trigger_name(sql));
        for (const std::string& sql : noting_line_triggers(table, prefix))
            exec_sql(books.db, "DROP TRIGGER IF EXISTS " + trigger_name(sql));
        for (const std::string& sql : statements) exec_sql(books.db, sql);
    };
    renew(company_edges(), "se_", edge_statements());
    renew(place_edges(), "sp_", place_edge_statements());
}

namespace {

bool marks_table_exists(Books& b) { return table_exists(b, "stock_edge_marks"); }

// The earliest date of a noted item still to be marked; 0 when none.
int earliest_mark(Books& b) {
    if (!marks_table_exists(b)) return 0;
    return static_cast<int>(db::query_int(b.db, "SELECT COALESCE(MIN(date),0) FROM stock_edge_marks"));
}

}  // namespace

void apply_stock_edge_marks(Books& b) {
    if (!b.db.is_open() || sqlite3_db_readonly(b.db.handle(), "main") == 1 || !marks_table_exists(b) ||
        earliest_mark(b) == 0)
        return;
    const std::int64_t before = sqlite3_total_changes64(b.db.handle());
    try {
        db::Transaction tx(b.db);
        // The notes of items the books no longer hold go unmarked: their rows
        // went with them.
        std::vector<std::pair<std::int64_t, int>> marks;
        {
            db::Statement st(b.db, "SELECT m.item, m.date FROM stock_edge_marks m WHERE EXISTS (SELECT 1 FROM items "
                                   "WHERE id=m.item) ORDER BY m.item");
            while (st.step()) marks.emplace_back(sqlite3_column_int64(st, 0), sqlite3_column_int(st, 1));
        }
        for (const EdgeTable& table : {company_edges(), place_edges()}) {
            if (!table_exists(b, table.name.c_str())) continue;
            std::vector<db::Statement> statements;
            for (const std::string& sql : mark_statements(table, "?1", "?2")) statements.emplace_back(b.db, sql);
            for (const auto& [item, date] : marks)
                for (db::Statement& st : statements) {
                    st.bind_int(item).bind_int(date);
                    st.run();
                }
        }
        exec_sql(b.db, "DELETE FROM stock_edge_marks");
        tx.commit();
    } catch (const std::exception&) {
        // The notes stay; the next walk marks them.
    }
    b.db.add_quiet_changes(sqlite3_total_changes64(b.db.handle()) - before);
}

StockEdgePlan plan_stock_edges(Books& b, int need, int to, bool store) {
    StockEdgePlan plan;
    if (!b.stock_edges || !b.db.is_open()) return plan;
    // A place that reads every godown's lines walks as the whole company
    // does, and the company's edges serve it.
    const bool whole = (b.working_branch == 0 && b.working_tender == 0) || place_reads_every_godown(b);
    if (!table_exists(b, whole ? "stock_edges" : "stock_place_edges")) return plan;
    plan.by_place = !whole;
    if (plan.by_place) {
        plan.branch = b.working_branch;
        plan.tender = b.working_tender;
        plan.marker = place_marker(b);
    } else {
        plan.marker = marker_of(b.company);
    }
    // The items noted by saves since the last walk are marked stale first;
    // a file open for reading only cannot mark them, and the edges from the
    // earliest of them on are passed over.
    apply_stock_edge_marks(b);
    const int unmarked_from = earliest_mark(b);
    plan.changes = b.db.changes();
    plan.rollbacks = b.db.rollbacks();
    plan.to = to;
    const int last = static_cast<int>(db::query_int(b.db, "SELECT COALESCE(MAX(date),0) FROM vouchers"));
    const int horizon = std::max(need, to);
    // Every year end, and the month ends of the financial year that holds
    // the last voucher (its own year end too), where reports are asked for
    // most.
    std::vector<int> ends;
    int year_from = b.company.books_from;
    for (FinancialYears fy(b.company.fy_from, b.company.books_from);; fy.next()) {
        const int end = fy.last_day();
        if (end >= last) {
            for (int m = month_end(year_from); m <= end && m <= horizon; m = month_end(add_days(m, 1)))
                ends.push_back(m);
            plan.latest_year = year_from;
            break;
        }
        if (end <= horizon) ends.push_back(end);
        year_from = add_days(end, 1);
    }
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    // A file that waits for its upgrade (open for reading only) has neither
    // the index of the stale rows nor a stale row.
    const bool marks = schema_holds(b.db, "index", plan.by_place ? "sp_stale" : "se_stale");
    for (int d : ends) {
        if ((unmarked_from != 0 && d >= unmarked_from) || !edge_stored(b, plan, d)) continue;
        std::vector<std::int64_t> stale = marks ? stale_items(b, plan, d) : std::vector<std::int64_t>{};
        if (stale.size() > stock_edge_stale_limit()) continue;
        plan.stored.push_back(d);
        if (!stale.empty()) plan.stale.emplace(d, std::move(stale));
    }
    for (int d : plan.stored)
        if (d <= need) plan.start = d;
    if (!store || sqlite3_db_readonly(b.db.handle(), "main") == 1) return plan;
    plan.writable = true;
    // An edge on or after the last voucher's date is stored only at the
    // walk's own end: the closing stock of the latest year or month asked
    // for again reads it. A voucher then entered on or before that date
    // deletes it once, and the next walk to it stores it again.
    for (int d : ends)
        if (d > plan.start && d <= to && (d < last || d == to) &&
            !std::binary_search(plan.stored.begin(), plan.stored.end(), d))
            plan.to_make.push_back(d);
    return plan;
}

namespace {

db::Statement edge_rows_statement(Books& books, const StockEdgePlan& plan, int date) {
    const EdgeRows rows{plan};
    db::Statement st(books.db, "SELECT item, state" + rows.where() + " AND item>0");
    rows.bind(st, date);
    return st;
}

}  // namespace

StockEdgeRows::StockEdgeRows(Books& books, const StockEdgePlan& plan, int date)
    : st_(edge_rows_statement(books, plan, date)), row_(st_.step()) {}

bool StockEdgeRows::read(std::size_t count, const Take& take) {
    for (std::size_t n = std::max<std::size_t>(count, 1); n > 0 && row_; --n) {
        take(sqlite3_column_int64(st_, 0), static_cast<const unsigned char*>(sqlite3_column_blob(st_, 1)),
             static_cast<std::size_t>(sqlite3_column_bytes(st_, 1)));
        row_ = st_.step();
    }
    return row_;
}

bool write_stock_edges(Books& b, const StockEdgePlan& plan, const std::vector<StockEdge>& edges) {
    if (edges.empty() || !b.db.is_open() || b.db.changes() != plan.changes ||
        b.db.rollbacks() != plan.rollbacks)
        return false;
    bool stored = false;
    const std::int64_t before = sqlite3_total_changes64(b.db.handle());
    const EdgeRows rows{plan};
    const std::string place = plan.by_place ? " AND branch=? AND tender=?" : "";
    const auto bind_place = [&](db::Statement& st) {
        if (plan.by_place) st.bind_int(plan.branch).bind_int(plan.tender);
    };
    try {
        db::Transaction tx(b.db);
        db::Statement ins(b.db, plan.by_place
                                    ? "INSERT INTO stock_place_edges(date, item, branch, tender, state) VALUES(?,?,?,?,?)"
                                    : "INSERT INTO stock_edges(date, item, state) VALUES(?,?,?)");
        const auto insert = [&](int date, std::int64_t item, const std::string& state) {
            ins.bind_int(date).bind_int(item);
            bind_place(ins);
            ins.bind_blob(state.data(), state.size());
            ins.run();
        };
        for (const StockEdge& e : edges) {
            if (e.patch) {
                // Only the items brought up to date: their stale rows go.
                db::Statement del(b.db, "DELETE" + rows.where() + " AND item=?");
                for (std::int64_t item : e.gone) {
                    rows.bind(del, e.date);
                    del.bind_int(item);
                    del.run();
                }
                for (const auto& [item, state] : e.states) {
                    rows.bind(del, e.date);
                    del.bind_int(item);
                    del.run();
                    insert(e.date, item, state);
                }
                continue;
            }
            if (e.opens) {
                db::Statement del(b.db, "DELETE" + rows.where());
                rows.bind(del, e.date);
                del.run();
            }
            for (const auto& [item, state] : e.states) insert(e.date, item, state);
            if (e.closes) insert(e.date, 0, plan.marker);
        }
        tx.commit();
        stored = true;
    } catch (const std::exception&) {
        // Nothing is stored; the next walk reads the lines again.
    }
    b.db.add_quiet_changes(sqlite3_total_changes64(b.db.handle()) - before);
    return stored;
}

std::vector<int> stock_year_ends(Books& b) {
    const int last = static_cast<int>(db::query_int(b.db, "SELECT COALESCE(MAX(date),0) FROM vouchers"));
    std::vector<int> out;
    for (FinancialYears fy(b.company.fy_from, b.company.books_from);; fy.next()) {
        out.push_back(fy.last_day());
        if (out.back() >= last) break;
    }
    return out;
}

bool stock_month_ends_to_drop(Books& b) {
    OldMonthEnd e;
    return b.db.is_open() && old_month_end(b, e);
}

bool drop_stock_month_end(Books& b) {
    OldMonthEnd e;
    if (!b.db.is_open() || !old_month_end(b, e)) return false;
    const std::int64_t before = sqlite3_total_changes64(b.db.handle());
    {
        db::Transaction tx(b.db);
        const bool places = std::string(e.table) == "stock_place_edges";
        db::Statement del(b.db, std::string("DELETE FROM ") + e.table + " WHERE date=?" +
                                    (places ? " AND branch=? AND tender=?" : ""));
        del.bind_int(e.date);
        if (places) del.bind_int(e.branch).bind_int(e.tender);
        del.run();
        tx.commit();
    }
    b.db.add_quiet_changes(sqlite3_total_changes64(b.db.handle()) - before);
    return old_month_end(b, e);
}

int place_edge_without_stock(Books& b, int date) {
    const StockEdgePlan plan = plan_stock_edges(b, date, date, false);
    if (!plan.by_place || plan.start == 0) return 0;
    // The edges stored up to the date, made for the place's godowns as they
    // are now (their marker names them), latest first. One that holds only
    // stale items says nothing: they moved in some godown (perhaps not the
    // place's) after the edge before it, where the search goes on. The
    // lines after the edge found show whether those were the place's.
    db::Statement st(b.db, "SELECT COUNT(*) FROM (SELECT 1 FROM stock_place_edges WHERE date=? AND branch=? AND "
                           "tender=? AND item>0 AND length(state)>0 LIMIT 1)");
    for (auto d = plan.stored.rbegin(); d != plan.stored.rend(); ++d) {
        if (*d > date) continue;
        st.bind_int(*d).bind_int(plan.branch).bind_int(plan.tender);
        const bool holds = st.step() && sqlite3_column_int64(st, 0) > 0;
        st.run();
        if (holds) return 0;
        if (!plan.stale.count(*d)) return *d;
    }
    return 0;
}

void store_empty_place_edges(Books& b, int date) {
    const StockEdgePlan plan = plan_stock_edges(b, date, date, true);
    if (!plan.by_place) return;
    // The edges a walk would store, and those stored with stale items: the
    // place holds nothing up to the date, so each holds no item.
    std::vector<int> dates = plan.to_make;
    for (const auto& [d, items] : plan.stale)
        if (d <= date) dates.push_back(d);
    if (dates.empty()) return;
    std::sort(dates.begin(), dates.end());
    std::vector<StockEdge> edges;
    for (int d : dates) {
        StockEdge e;
        e.date = d;
        edges.push_back(std::move(e));
    }
    write_stock_edges(b, plan, edges);
}

std::map<std::int64_t, int> godowns_with_lines(Books& b, int after, int to) {
    std::map<std::int64_t, int> out;
    db::Statement st(b.db, "SELECT i.godown, MAX(v.date) FROM vouchers v JOIN inv i ON i.voucher=v.id WHERE v.date>? "
                           "AND v.date<=? GROUP BY i.godown");
    st.bind_int(after).bind_int(to);
    while (st.step()) out[sqlite3_column_int64(st, 0)] = sqlite3_column_int(st, 1);
    return out;
}

namespace {

// The closing stock value of the whole company on an edge's date is kept in
// a row of its own (item -1) beside the edge, so the same triggers delete it
// with the edge. It holds the marker it was worked out for and a digest of
// the items' list, valuation methods and standard rates, which decide the
// value but leave the states good: a value of other masters is not read.
constexpr std::int64_t kValueRow = -1;

std::string value_tag(const Books& b) {
    std::uint64_t h = 1469598103934665603ULL;
    const auto mix = [&h](const void* p, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            h ^= static_cast<const unsigned char*>(p)[i];
            h *= 1099511628211ULL;
        }
    };
    for (const StockItem& item : b.items) {
        mix(&item.id, sizeof item.id);
        mix(item.valuation.data(), item.valuation.size() + 1);
        mix(&item.std_rate, sizeof item.std_rate);
    }
    return "kp-stock-value " + marker_of(b.company) + " items " + std::to_string(b.items.size()) + " " +
           std::to_string(h) + " value ";
}

// The whole company's values are kept: no working place narrows the walk.
bool values_kept(Books& b) {
    return b.stock_edges && b.db.is_open() && b.working_branch == 0 && b.working_tender == 0 &&
           table_exists(b, "stock_edges");
}

}  // namespace

std::vector<std::optional<std::int64_t>> stored_stock_values(Books& b, const std::vector<int>& dates) {
    std::vector<std::optional<std::int64_t>> out(dates.size());
    if (dates.empty() || !values_kept(b)) return out;
    const std::string tag = value_tag(b);
    db::Statement st(b.db, "SELECT state FROM stock_edges WHERE date=? AND item=?");
    for (std::size_t k = 0; k < dates.size(); ++k) {
        st.bind_int(dates[k]).bind_int(kValueRow);
        if (st.step()) {
            const auto* p = static_cast<const char*>(sqlite3_column_blob(st, 0));
            const std::string row = p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(st, 0))) : "";
            if (row.size() > tag.size() && row.compare(0, tag.size(), tag) == 0) {
                const std::string digits = row.substr(tag.size());
                std::size_t used = 0;
                try {
                    const long long v = std::stoll(digits, &used);
                    if (used == digits.size()) out[k] = v;
                } catch (const std::exception&) {
                    // Not a value this program wrote: the walk values the date.
                }
            }
        }
        st.run();
    }
    return out;
}

void keep_stock_values(Books& b, const std::vector<int>& dates, const std::vector<std::int64_t>& values,
                       std::int64_t changes, std::uint64_t rollbacks) {
    if (dates.empty() || !values_kept(b) || sqlite3_db_readonly(b.db.handle(), "main") == 1 ||
        b.db.changes() != changes || b.db.rollbacks() != rollbacks)
        return;
    StockEdgePlan plan;
    plan.marker = marker_of(b.company);
    const std::string tag = value_tag(b);
    const std::int64_t before = sqlite3_total_changes64(b.db.handle());
    try {
        db::Transaction tx(b.db);
        db::Statement ins(b.db, "INSERT OR REPLACE INTO stock_edges(date, item, state) VALUES(?,?,?)");
        for (std::size_t k = 0; k < dates.size() && k < values.size(); ++k) {
            if (!edge_stored(b, plan, dates[k])) continue;
            const std::string row = tag + std::to_string(values[k]);
            ins.bind_int(dates[k]).bind_int(kValueRow).bind_blob(row.data(), row.size());
            ins.run();
        }
        tx.commit();
    } catch (const std::exception&) {
        // Nothing is kept; the next walk values the dates again.
    }
    b.db.add_quiet_changes(sqlite3_total_changes64(b.db.handle()) - before);
}

void clear_stock_edges(Books& b) {
    if (marks_table_exists(b)) exec_sql(b.db, "DELETE FROM stock_edge_marks");
    if (table_exists(b, "stock_edges")) exec_sql(b.db, "DELETE FROM stock_edges");
    if (table_exists(b, "stock_place_edges")) exec_sql(b.db, "DELETE FROM stock_place_edges");
}
