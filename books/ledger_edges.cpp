// The ledger edges: their table and triggers, which stored edges a sum from
// the books' beginning reads, and the lazy storing of the year and month ends.
#include "books/ledger_edges.h"

#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "books/books.h"
#include "books/ledger_month.h"
#include "books/stock_edges.h"
#include "foundation/dates.h"
#include "foundation/util.h"

namespace {

// The marker row of a whole edge: no ledger, a branch no place has.
constexpr const char* kLedgerEdgeMarker = "ledger=0 AND branch=-1";

std::vector<std::string> ledger_edge_statements() {
    // An edge of date D holds the months up to D's: a summary row of month
    // ym touches every edge dated from ym*100 on.
    return {
        "CREATE TABLE IF NOT EXISTS ledger_edges(date INTEGER NOT NULL, ledger INTEGER NOT NULL, branch "
        "INTEGER NOT "
        "NULL, tender INTEGER NOT NULL, dr INTEGER NOT NULL, cr INTEGER NOT NULL, PRIMARY KEY(date, ledger, "
        "branch, "
        "tender)) WITHOUT ROWID",
        "CREATE TRIGGER IF NOT EXISTS le_month_insert AFTER INSERT ON ledger_month BEGIN DELETE FROM "
        "ledger_edges "
        "WHERE date>=new.ym*100; END",
        "CREATE TRIGGER IF NOT EXISTS le_month_update AFTER UPDATE ON ledger_month BEGIN DELETE FROM "
        "ledger_edges "
        "WHERE date>=MIN(old.ym, new.ym)*100; END",
        "CREATE TRIGGER IF NOT EXISTS le_month_delete AFTER DELETE ON ledger_month BEGIN DELETE FROM "
        "ledger_edges "
        "WHERE date>=old.ym*100; END",
    };
}

bool ledger_edge_table_exists(Books& b) {
    return db::query_int(b.db,
                         "SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name='ledger_edges'") > 0;
}

// The dates of the whole stored edges, earliest first: one look-up per date
// on the key, never a pass over the rows.
std::vector<int> stored_ledger_edges(Books& b) {
    std::vector<int> out;
    db::Statement next(b.db, "SELECT date FROM ledger_edges WHERE date>? ORDER BY date LIMIT 1");
    db::Statement whole(
        b.db, std::string("SELECT COUNT(*) FROM ledger_edges WHERE date=? AND ") + kLedgerEdgeMarker);
    int after = -1;
    for (;;) {
        next.bind_int(after);
        if (!next.step()) break;
        after = sqlite3_column_int(next, 0);
        next.run();
        whole.bind_int(after);
        if (whole.step() && sqlite3_column_int64(whole, 0) > 0) out.push_back(after);
        whole.run();
    }
    return out;
}

// Months from a to b (yyyymm), both counted; 0 when b comes before a.
int ledger_edge_months(int a, int b) {
    if (b < a) return 0;
    return (b / 100 - a / 100) * 12 + b % 100 - a % 100 + 1;
}

int month_after(int ym) {
    return add_days(month_end(ym * 100 + 1), 1) / 100;
}
int month_before(int ym) {
    return add_days(ym * 100 + 1, -1) / 100;
}

// The latest edge holding no month after ym; 0 when none.
int ledger_edge_for(const std::vector<int>& stored, int ym) {
    int e = 0;
    for (int d : stored)
        if (d / 100 <= ym) e = d;
    return e;
}

// Stores the edges up to month hi that are missing, each from the edge
// before it, in one savepoint: every year end before the last voucher, and
// the month ends of the financial year that holds it (where reports are
// asked for most) before its date, and hi's own end when it is one of that
// year's month ends (its year end too). Drops stored edges that are none of
// these (the
// month ends of a year once a later one begins, or the financial year
// moved). A failure stores nothing and is left unsaid: the edges only save
// time.
void store_ledger_edges(Books& b, int hi, std::vector<int>& stored) {
    if (sqlite3_db_readonly(b.db.handle(), "main") == 1 || !valid_date(b.company.books_from) ||
        !valid_date(b.company.fy_from))
        return;
    const int last = static_cast<int>(db::query_int(b.db, "SELECT COALESCE(MAX(date),0) FROM vouchers"));
    std::vector<int> ends;
    int year_from = b.company.books_from;
    for (FinancialYears fy(b.company.fy_from, b.company.books_from);; fy.next()) {
        const int end = fy.last_day();
        if (end >= last) {
            for (int m = month_end(year_from); m <= end; m = month_end(add_days(m, 1))) ends.push_back(m);
            break;
        }
        ends.push_back(end);
        year_from = add_days(end, 1);
    }
    std::sort(ends.begin(), ends.end());
    ends.erase(std::unique(ends.begin(), ends.end()), ends.end());
    // An end on or after the last voucher's date is stored only as hi's own:
    // a voucher then entered on or before it deletes it once.
    std::vector<int> missing;
    for (int end : ends)
        if (end / 100 <= hi && (end < last || end / 100 == hi) &&
            !std::binary_search(stored.begin(), stored.end(), end))
            missing.push_back(end);
    std::vector<int> stale;
    for (int d : stored)
        if (!std::binary_search(ends.begin(), ends.end(), d)) stale.push_back(d);
    if (missing.empty() && stale.empty()) return;
    const std::int64_t before = sqlite3_total_changes64(b.db.handle());
    try {
        db::Transaction tx(b.db);
        db::Statement drop(b.db, "DELETE FROM ledger_edges WHERE date=?");
        for (int d : stale) {
            drop.bind_int(d);
            drop.run();
        }
        std::vector<int> kept;
        std::set_difference(stored.begin(), stored.end(), stale.begin(), stale.end(),
                            std::back_inserter(kept));
        db::Statement fill(
            b.db,
            "INSERT INTO ledger_edges(date, ledger, branch, tender, dr, cr) SELECT ?1, ledger, branch, "
            "tender, SUM(dr), SUM(cr) FROM (SELECT ledger, branch, tender, dr, cr FROM ledger_edges "
            "WHERE date=?2 AND branch>=0 UNION ALL SELECT ledger, branch, tender, dr, cr FROM "
            "ledger_month WHERE ym>?2/100 AND ym<=?1/100) GROUP BY ledger, branch, tender HAVING "
            "SUM(dr)<>0 OR SUM(cr)<>0");
        db::Statement mark(
            b.db, "INSERT INTO ledger_edges(date, ledger, branch, tender, dr, cr) VALUES(?,0,-1,0,0,0)");
        for (int end : missing) {
            drop.bind_int(end);
            drop.run();
            fill.bind_int(end).bind_int(ledger_edge_for(kept, end / 100));
            fill.run();
            mark.bind_int(end);
            mark.run();
            kept.insert(std::upper_bound(kept.begin(), kept.end(), end), end);
        }
        tx.commit();
        stored = std::move(kept);
    } catch (const std::exception&) {
        // Nothing is stored; the sums read the summary.
    }
    b.db.add_quiet_changes(sqlite3_total_changes64(b.db.handle()) - before);
}

// One ledger's sums in a stored edge, for the working place.
struct EdgeSum {
    std::int64_t ledger, dr, cr;
};

// The edges' sums kept while a LedgerEdgeReads lives, for the books it was
// made for and as long as nothing is written through the connection.
struct EdgeReadMemo {
    const Books* books = nullptr;
    int depth = 0;
    std::int64_t changes = 0;
    std::uint64_t rollbacks = 0;
    std::map<std::pair<int, std::string>, std::vector<EdgeSum>> sums;  // by date and place
    bool stored_known = false;  // `stored` holds the dates of the whole stored edges
    std::vector<int> stored;    // kept up to date by store_ledger_edges
};

thread_local EdgeReadMemo edge_read_memo;

// Whether the memo keeps what it read for the books; what it kept is
// forgotten first when anything was written or rolled back since.
bool edge_memo_keeps(Books& b) {
    EdgeReadMemo& m = edge_read_memo;
    const bool kept = m.depth > 0 && m.books == &b;
    if (kept && (m.changes != b.db.changes() || m.rollbacks != b.db.rollbacks())) {
        m.sums.clear();
        m.stored_known = false;
        m.stored.clear();
        m.changes = b.db.changes();
        m.rollbacks = b.db.rollbacks();
    }
    return kept;
}

// The dates of the whole stored edges, from the memo when it keeps them
// (read once per report run), else read into `scratch`.
std::vector<int>& stored_edges_of(Books& b, std::vector<int>& scratch) {
    EdgeReadMemo& m = edge_read_memo;
    if (!edge_memo_keeps(b)) {
        scratch = stored_ledger_edges(b);
        return scratch;
    }
    if (!m.stored_known) {
        m.stored = stored_ledger_edges(b);
        m.stored_known = true;
    }
    return m.stored;
}

// The kept sums of the edge of `date` for the place, read now when they are
// not kept (or no LedgerEdgeReads lives).
const std::vector<EdgeSum>& edge_sums(Books& b, int date, const std::string& place, std::vector<EdgeSum>& scratch) {
    EdgeReadMemo& m = edge_read_memo;
    const bool kept = edge_memo_keeps(b);
    if (kept)
        if (auto it = m.sums.find({date, place}); it != m.sums.end()) return it->second;
    std::vector<EdgeSum>& out = kept ? m.sums[{date, place}] : scratch;
    out.clear();
    // The rows come in the key's order, by ledger: each ledger's places are
    // added up here as they pass.
    db::Statement edge(b.db, "SELECT ledger, dr, cr FROM ledger_edges WHERE date=? AND branch>=0" + place +
                                 " ORDER BY ledger");
    edge.bind_int(date);
    while (edge.step()) {
        const std::int64_t ledger = sqlite3_column_int64(edge, 0);
        const std::int64_t dr = sqlite3_column_int64(edge, 1), cr = sqlite3_column_int64(edge, 2);
        if (!out.empty() && out.back().ledger == ledger) {
            out.back().dr += dr;
            out.back().cr += cr;
        } else {
            out.push_back({ledger, dr, cr});
        }
    }
    return out;
}

// The sums of the whole months lo..hi through the stored edges (storing
// the edges up to hi that are missing): the sum up to hi less the sum up to
// the month before lo, each read from the edge nearest before it
// (`read_edge(date, sign)`, a fresh statement each time: one stepped past
// its end would run again) and the summary's months after that edge
// (`months(from, to, sign)`). False, having read nothing, when the edges are
// off, missing or read more months than the summary alone.
template <class ReadEdge, class Months>
bool through_edges(Books& b, int lo, int hi, ReadEdge read_edge, Months months) {
    if (!b.ledger_edges || !b.db.is_open() || lo > hi || !ledger_edge_table_exists(b)) return false;
    std::vector<int> scratch;
    std::vector<int>& stored = stored_edges_of(b, scratch);
    store_ledger_edges(b, hi, stored);
    const int first = lo > 0 ? lo : b.company.books_from / 100;
    const int upper = ledger_edge_for(stored, hi);
    const int before = lo > 0 ? month_before(lo) : 0;
    const int lower = lo > 0 ? ledger_edge_for(stored, before) : 0;
    if (upper == 0 || upper == lower) return false;
    int cost = 1 + ledger_edge_months(month_after(upper / 100), hi);
    if (lo > 0)
        cost += lower ? 1 + ledger_edge_months(month_after(lower / 100), before)
                      : ledger_edge_months(first, before);
    if (cost >= ledger_edge_months(first, hi)) return false;
    read_edge(upper, 1);
    months(month_after(upper / 100), hi, 1);
    if (lo > 0) {
        if (lower != 0) {
            read_edge(lower, -1);
            months(month_after(lower / 100), before, -1);
        } else {
            months(0, before, -1);
        }
    }
    return true;
}

}  // namespace

LedgerEdgeReads::LedgerEdgeReads(Books& books) {
    EdgeReadMemo& m = edge_read_memo;
    if (m.depth++ > 0) return;
    m.books = &books;
    m.changes = books.db.changes();
    m.rollbacks = books.db.rollbacks();
    m.sums.clear();
    m.stored_known = false;
    m.stored.clear();
}

LedgerEdgeReads::~LedgerEdgeReads() {
    EdgeReadMemo& m = edge_read_memo;
    if (--m.depth > 0) return;
    m.books = nullptr;
    m.sums.clear();
    m.stored_known = false;
    m.stored.clear();
}

void ensure_ledger_edges(Books& books) {
    for (const std::string& sql : ledger_edge_statements()) exec_sql(books.db, sql);
}

bool edge_month_sums(Books& b, int lo, int hi,
                     const std::function<void(std::int64_t, std::int64_t, std::int64_t)>& add) {
    const std::string place = summary_place_condition(b);
    std::vector<EdgeSum> scratch;
    return through_edges(
        b, lo, hi,
        [&](int date, std::int64_t sign) {
            for (const EdgeSum& e : edge_sums(b, date, place, scratch)) add(e.ledger, sign * e.dr, sign * e.cr);
        },
        [&](int a, int z, std::int64_t sign) {
            summary_sums(b, a, z, [&](std::int64_t ledger, std::int64_t dr, std::int64_t cr) {
                add(ledger, sign * dr, sign * cr);
            });
        });
}

bool edge_month_place_sums(
    Books& b, bool by_tender, int lo, int hi,
    const std::function<void(std::int64_t, std::int64_t, std::int64_t, std::int64_t)>& add) {
    // By branch the rows come in the key's order (date, ledger, branch):
    // no sort.
    const std::string column = by_tender ? "tender" : "branch";
    const std::string sql = "SELECT ledger, " + column + ", SUM(dr), SUM(cr) FROM ledger_edges WHERE date=? AND "
                            "branch>=0" + summary_place_condition(b) + " GROUP BY ledger, " + column;
    return through_edges(
        b, lo, hi,
        [&](int date, std::int64_t sign) {
            db::Statement edge(b.db, sql);
            edge.bind_int(date);
            while (edge.step())
                add(sqlite3_column_int64(edge, 0), sqlite3_column_int64(edge, 1),
                    sign * sqlite3_column_int64(edge, 2), sign * sqlite3_column_int64(edge, 3));
        },
        [&](int a, int z, std::int64_t sign) {
            summary_place_sums(b, by_tender, a, z,
                               [&](std::int64_t ledger, std::int64_t place, std::int64_t dr, std::int64_t cr) {
                                   add(ledger, place, sign * dr, sign * cr);
                               });
        });
}

void clear_ledger_edges(Books& b) {
    if (ledger_edge_table_exists(b)) exec_sql(b.db, "DELETE FROM ledger_edges");
}
