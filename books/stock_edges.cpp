// The stock edges: their table and triggers, which year ends a walk starts
// from and stores, and the reading and writing of their rows.
#include "books/stock_edges.h"

#include <sqlite3.h>

#include <algorithm>

#include "books/books.h"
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

// Deletes the edges from the date of the voucher of item line `r` on. A line
// whose voucher is gone (deleted with it: the voucher's own trigger has done
// the work) deletes nothing.
std::string drop_from_line(const std::string& r) {
    return "DELETE FROM stock_edges WHERE date>=" + from_vouchers(r + ".voucher", r + ".voucher") + ";";
}

// A voucher row `v` holds item lines.
std::string has_lines(const std::string& v) { return "EXISTS (SELECT 1 FROM inv WHERE voucher=" + v + ".id)"; }

std::vector<std::string> edge_statements() {
    return {
        "CREATE TABLE IF NOT EXISTS stock_edges(date INTEGER NOT NULL, item INTEGER NOT NULL, state BLOB NOT NULL, "
        "PRIMARY KEY(date, item)) WITHOUT ROWID",
        "CREATE TRIGGER IF NOT EXISTS se_inv_insert AFTER INSERT ON inv BEGIN " + drop_from_line("new") + " END",
        "CREATE TRIGGER IF NOT EXISTS se_inv_delete AFTER DELETE ON inv BEGIN " + drop_from_line("old") + " END",
        "CREATE TRIGGER IF NOT EXISTS se_inv_update AFTER UPDATE OF voucher, seq, item, godown, batch, qty, amount, "
        "role, tracking_no ON inv BEGIN DELETE FROM stock_edges WHERE date>=" +
            from_vouchers("old.voucher", "new.voucher") + "; END",
        // Before the voucher row goes: its lines then go by cascade when the
        // line trigger can no longer see its date.
        "CREATE TRIGGER IF NOT EXISTS se_voucher_delete BEFORE DELETE ON vouchers WHEN " + has_lines("old") +
            " BEGIN DELETE FROM stock_edges WHERE date>=old.date; END",
        "CREATE TRIGGER IF NOT EXISTS se_voucher_update AFTER UPDATE OF date, vtype, optional, cancelled ON vouchers "
        "WHEN (old.date IS NOT new.date OR old.vtype IS NOT new.vtype OR old.optional IS NOT new.optional OR "
        "old.cancelled IS NOT new.cancelled) AND " +
            has_lines("new") + " BEGIN DELETE FROM stock_edges WHERE date>=MIN(old.date, new.date); END",
        // Openings come before every line: every edge goes.
        "CREATE TRIGGER IF NOT EXISTS se_opening_insert AFTER INSERT ON item_openings BEGIN DELETE FROM stock_edges; "
        "END",
        "CREATE TRIGGER IF NOT EXISTS se_opening_delete AFTER DELETE ON item_openings BEGIN DELETE FROM stock_edges; "
        "END",
        "CREATE TRIGGER IF NOT EXISTS se_opening_update AFTER UPDATE ON item_openings BEGIN DELETE FROM stock_edges; "
        "END",
        // An item made later may get a deleted one's id.
        "CREATE TRIGGER IF NOT EXISTS se_item_delete AFTER DELETE ON items BEGIN DELETE FROM stock_edges WHERE "
        "item=old.id; END",
        // The base of a voucher type decides which way its lines move stock.
        "CREATE TRIGGER IF NOT EXISTS se_vtype_update AFTER UPDATE OF base ON vtypes WHEN old.base IS NOT new.base "
        "BEGIN DELETE FROM stock_edges; END",
    };
}

// The marker row's state: the books' beginning and financial year the state
// was worked out for, and the layout of the state bytes.
std::string marker_of(const CompanyInfo& c) {
    return "kp-stock-edge 1 " + std::to_string(c.books_from) + " " + std::to_string(c.fy_from);
}

bool edge_table_exists(Books& b) {
    return db::query_int(b.db, "SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name='stock_edges'") > 0;
}

bool edge_stored(Books& b, int date, const std::string& marker) {
    db::Statement st(b.db, "SELECT state FROM stock_edges WHERE date=? AND item=0");
    st.bind_int(date);
    if (!st.step()) return false;
    const auto* p = static_cast<const char*>(sqlite3_column_blob(st, 0));
    return p && std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(st, 0))) == marker;
}

}  // namespace

int FinancialYears::start_year(int fy_from, int books_from) {
    const int md = fy_from % 10000;
    int year = books_from / 10000;
    if (books_from < year * 10000 + md) --year;
    return year;
}

int FinancialYears::last_day() const { return date_from_days(days_from_date((year_ + 1) * 10000 + md_) - 1); }

void ensure_stock_edges(Books& books) {
    for (const std::string& sql : edge_statements()) exec_sql(books.db, sql);
}

StockEdgePlan plan_stock_edges(Books& b, int need, int to, bool store) {
    StockEdgePlan plan;
    if (!b.stock_edges || b.working_branch != 0 || b.working_tender != 0 || !b.db.is_open() || !edge_table_exists(b))
        return plan;
    plan.changes = b.db.changes();
    plan.rollbacks = b.db.rollbacks();
    const std::string marker = marker_of(b.company);
    const int last = static_cast<int>(db::query_int(b.db, "SELECT COALESCE(MAX(date),0) FROM vouchers"));
    const int horizon = std::max(need, to);
    // Every year end, and the month ends of the financial year that holds
    // the last voucher, where reports are asked for most; none on or after
    // the last voucher's date (those are never stored).
    std::vector<int> ends;
    int year_from = b.company.books_from;
    for (FinancialYears fy(b.company.fy_from, b.company.books_from);; fy.next()) {
        const int end = fy.last_day();
        if (end >= last) {
            for (int m = month_end(year_from); m < end && m < last && m <= horizon; m = month_end(add_days(m, 1)))
                ends.push_back(m);
            plan.latest_year = year_from;
            break;
        }
        if (end <= horizon) ends.push_back(end);
        plan.year_ends.push_back(end);
        year_from = add_days(end, 1);
    }
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    for (int d : ends)
        if (edge_stored(b, d, marker)) plan.stored.push_back(d);
    for (int d : plan.stored)
        if (d <= need) plan.start = d;
    if (!store || sqlite3_db_readonly(b.db.handle(), "main") == 1) return plan;
    for (int d : ends)
        if (d > plan.start && d <= to && d < last && !std::binary_search(plan.stored.begin(), plan.stored.end(), d))
            plan.to_make.push_back(d);
    return plan;
}

void read_stock_edge(Books& books, int date,
                     const std::function<void(std::int64_t, const unsigned char*, std::size_t)>& take) {
    db::Statement st(books.db, "SELECT item, state FROM stock_edges WHERE date=? AND item>0");
    st.bind_int(date);
    while (st.step())
        take(sqlite3_column_int64(st, 0), static_cast<const unsigned char*>(sqlite3_column_blob(st, 1)),
             static_cast<std::size_t>(sqlite3_column_bytes(st, 1)));
}

void write_stock_edges(Books& b, const StockEdgePlan& plan, const std::vector<StockEdge>& edges) {
    if (edges.empty() || !b.db.is_open() || b.db.changes() != plan.changes || b.db.rollbacks() != plan.rollbacks)
        return;
    const std::int64_t before = sqlite3_total_changes64(b.db.handle());
    try {
        db::Transaction tx(b.db);
        db::Statement ins(b.db, "INSERT INTO stock_edges(date, item, state) VALUES(?,?,?)");
        const std::string marker = marker_of(b.company);
        // Month ends of the years before the latest go: their year ends serve.
        db::Statement prune(b.db, "DELETE FROM stock_edges WHERE date>? AND date<?");
        int after = 0;
        for (int end : plan.year_ends) {
            prune.bind_int(after).bind_int(end);
            prune.run();
            after = end;
        }
        for (const StockEdge& e : edges) {
            db::Statement del(b.db, "DELETE FROM stock_edges WHERE date=?");
            del.bind_int(e.date);
            del.run();
            for (const auto& [item, state] : e.states) {
                ins.bind_int(e.date).bind_int(item).bind_blob(state.data(), state.size());
                ins.run();
            }
            ins.bind_int(e.date).bind_int(0).bind_blob(marker.data(), marker.size());
            ins.run();
        }
        tx.commit();
    } catch (const std::exception&) {
        // Nothing is stored; the next walk reads the lines again.
    }
    b.db.add_quiet_changes(sqlite3_total_changes64(b.db.handle()) - before);
}

void clear_stock_edges(Books& b) {
    if (edge_table_exists(b)) exec_sql(b.db, "DELETE FROM stock_edges");
}
