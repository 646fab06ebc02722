// The per-ledger, per-month summary of posted entries: its table, triggers
// and migration, and the range and month sums read through it.
#include "books/ledger_month.h"

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

#include "books/books.h"
#include "books/ledger_edges.h"
#include "books/schema.h"
#include "foundation/util.h"

namespace {

// A voucher counts in the summary: posted, not optional, not cancelled, not
// post-dated. `a` is the alias or trigger row ("v", "old", "new").
std::string counts(const std::string& a) {
    return a + ".posting=1 AND " + a + ".optional=0 AND " + a + ".cancelled=0 AND " + a + ".postdated IS 0";
}

std::string place_of(const std::string& a) {
    return a + ".date/100, COALESCE(" + a + ".branch,0), COALESCE(" + a + ".tender,0)";
}

const char* const kUpsert =
    " ON CONFLICT(ledger,ym,branch,tender) DO UPDATE SET dr=dr+excluded.dr, cr=cr+excluded.cr, n=n+excluded.n";

// Adds (sign +1) or takes away (sign -1) every entry of voucher row `a`.
std::string move_voucher(const std::string& a, int sign) {
    const std::string s = sign > 0 ? "" : "-";
    return "INSERT INTO ledger_month(ledger,ym,branch,tender,dr,cr,n) SELECT e.ledger, " + place_of(a) + ", " + s +
           "SUM(MAX(e.amount,0)), " + s + "SUM(MAX(-e.amount,0)), " + s + "COUNT(*) FROM entries e WHERE e.voucher=" +
           a + ".id AND " + counts(a) + " GROUP BY e.ledger" + kUpsert + ";";
}

// Adds or takes away one entry row `r` ("new" / "old") of its voucher.
std::string move_entry(const std::string& r, int sign) {
    const std::string s = sign > 0 ? "" : "-";
    return "INSERT INTO ledger_month(ledger,ym,branch,tender,dr,cr,n) SELECT " + r + ".ledger, " + place_of("v") +
           ", " + s + "MAX(" + r + ".amount,0), " + s + "MAX(-" + r + ".amount,0), " + s +
           "1 FROM vouchers v WHERE v.id=" + r + ".voucher AND " + counts("v") + kUpsert + ";";
}

const char* const kDropEmpty = "DELETE FROM ledger_month WHERE n=0 AND dr=0 AND cr=0;";

std::vector<std::string> schema_statements() {
    return {
        "CREATE TABLE IF NOT EXISTS ledger_month(ledger INTEGER NOT NULL, ym INTEGER NOT NULL, branch INTEGER NOT "
        "NULL, tender INTEGER NOT NULL, dr INTEGER NOT NULL, cr INTEGER NOT NULL, n INTEGER NOT NULL, PRIMARY "
        "KEY(ledger, ym, branch, tender)) WITHOUT ROWID",
        "CREATE INDEX IF NOT EXISTS ix_v_postdated ON vouchers(date) WHERE postdated IS NOT 0",
        "CREATE TRIGGER IF NOT EXISTS lm_entry_insert AFTER INSERT ON entries BEGIN " + move_entry("new", 1) + " END",
        "CREATE TRIGGER IF NOT EXISTS lm_entry_delete AFTER DELETE ON entries BEGIN " + move_entry("old", -1) +
            std::string(" DELETE FROM ledger_month WHERE ledger=old.ledger AND n=0 AND dr=0 AND cr=0; END"),
        "CREATE TRIGGER IF NOT EXISTS lm_entry_update AFTER UPDATE OF amount, ledger, voucher ON entries BEGIN " +
            move_entry("old", -1) + move_entry("new", 1) +
            " DELETE FROM ledger_month WHERE ledger=old.ledger AND n=0 AND dr=0 AND cr=0; END",
        // Deleting a voucher removes its entries by cascade after the voucher
        // row is gone, when the entry trigger can no longer see it: the
        // voucher takes its entries away first.
        "CREATE TRIGGER IF NOT EXISTS lm_voucher_delete BEFORE DELETE ON vouchers WHEN " + counts("old") + " BEGIN " +
            move_voucher("old", -1) + " " + kDropEmpty + " END",
        "CREATE TRIGGER IF NOT EXISTS lm_voucher_update AFTER UPDATE OF date, posting, optional, cancelled, "
        "postdated, branch, tender ON vouchers WHEN old.date/100 IS NOT new.date/100 OR old.posting IS NOT "
        "new.posting OR old.optional IS NOT new.optional OR old.cancelled IS NOT new.cancelled OR old.postdated IS "
        "NOT new.postdated OR COALESCE(old.branch,0) IS NOT COALESCE(new.branch,0) OR COALESCE(old.tender,0) IS NOT "
        "COALESCE(new.tender,0) BEGIN " +
            move_voucher("old", -1) + " " + move_voucher("new", 1) + " " + kDropEmpty + " END",
    };
}

// The summary by month, then by its key: a few months of every ledger are
// one range of it. dr and cr ride along so that the range is read from the
// index alone.
const char* const kMonthIndex =
    "CREATE INDEX IF NOT EXISTS ix_lm_ym ON ledger_month(ym, ledger, branch, tender, dr, cr)";

// Whether the summary's rows of months lo..hi of every ledger are read
// through the index on the month (in month order, a ledger met once a month
// of the range): when it exists and the range holds at most half of the
// summary's months. Otherwise one pass over the whole table in its key's
// order (by ledger) reads them: a long range, or a file of an older layout
// opened for reading only.
bool months_by_index(Books& books, int lo, int hi) {
    if (!schema_holds(books.db, "index", "ix_lm_ym")) return false;
    // One look-up down each end of the index.
    const int first = static_cast<int>(db::query_int(books.db, "SELECT COALESCE(MIN(ym),0) FROM ledger_month"));
    const int last = static_cast<int>(db::query_int(books.db, "SELECT COALESCE(MAX(ym),0) FROM ledger_month"));
    const int held = months_between(first, last);
    return 2 * months_between(std::max(lo, first), std::min(hi, last)) <= held;
}

// The condition on the month of the summary's rows of every ledger, bound
// to lo and hi: on the index, or kept off it (the unary plus) so that the
// rows come in the key's order.
const char* month_range(bool by_index) { return by_index ? "ym BETWEEN ? AND ?" : "+ym BETWEEN ? AND ?"; }

// Full months inside [a, b] as yyyymm bounds; lo > hi when there are none.
// An a of 0 or below means "from the beginning" (ym 0 upwards).
void full_months(int a, int b, int& lo, int& hi) {
    if (a <= 0)
        lo = 0;
    else
        lo = a % 100 == 1 ? a / 100 : add_days(month_end(a), 1) / 100;
    hi = b == month_end(b) ? b / 100 : add_days(b / 100 * 100 + 1, -1) / 100;
}

// What the sums are split by besides the ledger: nothing, the month, or the
// place (branch or tender, 0 for none) of the vouchers.
enum class SumKey { kNone, kMonth, kBranch, kTender };

// The second column of the live sums over vouchers `v` and of the summary's.
std::string live_key(SumKey key) {
    switch (key) {
        case SumKey::kMonth: return "v.date/100";
        case SumKey::kBranch: return "COALESCE(v.branch,0)";
        case SumKey::kTender: return "COALESCE(v.tender,0)";
        case SumKey::kNone: break;
    }
    return "0";
}

std::string summary_key(SumKey key) {
    switch (key) {
        case SumKey::kMonth: return "ym";
        case SumKey::kBranch: return "branch";
        case SumKey::kTender: return "tender";
        case SumKey::kNone: break;
    }
    return "0";
}

// The grouping of the sums read by ledger (and month or place): a ledger's
// sums over the range group by the ledger alone, so SQLite reads them in key
// order instead of sorting every row by a constant second column.
const char* group_by(SumKey key) { return key != SumKey::kNone ? " GROUP BY 1, 2" : " GROUP BY 1"; }

// The summary holds no month up to hi (yyyymm): every voucher is dated
// later. Its months are those of the vouchers' dates, so this saves a pass
// over the keys of every ledger that would find nothing.
bool before_first_voucher(Books& books, int hi) {
    const std::int64_t first = db::query_int(books.db, "SELECT MIN(date) FROM vouchers");
    return first == 0 || hi < first / 100;
}

// The ledgers a sum reads: one, a list of them, or every ledger.
struct LedgerPick {
    std::int64_t one = 0;                              // 0: see `list`
    const std::vector<std::int64_t>* list = nullptr;   // null: every ledger
    // A ledger id (0: every ledger) stands for its pick.
    LedgerPick(std::int64_t ledger) : one(ledger) {}
    explicit LedgerPick(const std::vector<std::int64_t>& ledgers) : list(&ledgers) {}
    bool every() const { return one == 0 && !list; }
    // " AND <column>=?" or " AND <column> IN (?,...)"; empty for every ledger.
    std::string condition(const std::string& column) const {
        if (one != 0) return " AND " + column + "=?";
        if (!list) return "";
        std::string out = " AND " + column + " IN (";
        for (std::size_t i = 0; i < list->size(); ++i) out += i == 0 ? "?" : ",?";
        return out + ")";
    }
    void bind(db::Statement& st) const {
        if (one != 0) st.bind_int(one);
        if (list)
            for (std::int64_t id : *list) st.bind_int(id);
    }
};

// Live sums of [a, b] (every posted entry; only_postdated: only post-dated
// vouchers), by ledger or by ledger and the key.
template <class Add>
void live(Books& books, const LedgerPick& ledger, int a, int b, bool only_postdated, SumKey key, Add add) {
    if (a > b) return;
    // Post-dated vouchers are few: their partial index finds them, also when
    // one ledger is asked for.
    std::string sql = "SELECT e.ledger, " + live_key(key) +
                      ", SUM(MAX(e.amount,0)), SUM(MAX(-e.amount,0)) FROM vouchers v " +
                      std::string(only_postdated ? "INDEXED BY ix_v_postdated " : "") +
                      "JOIN entries e ON e.voucher=v.id WHERE v.date BETWEEN ? AND ? AND ";
    if (only_postdated) sql += "v.postdated IS NOT 0 AND ";
    sql += books.posting_filter("v");
    sql += ledger.condition("e.ledger");
    sql += group_by(key);
    db::Statement st(books.db, sql);
    st.bind_int(a).bind_int(b);
    ledger.bind(st);
    while (st.step())
        add(sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1), sqlite3_column_int64(st, 2),
            sqlite3_column_int64(st, 3));
}

// The summary's rows of whole months lo..hi by ledger and place, `sql` the
// statement of its rows (ledger, place, debit, credit), not grouped.
// The rows are added up here, ledger by ledger as the summary's key gives
// them, instead of SQLite sorting every month's row into its group: a
// place's row of one ledger's months is added to a handful of running sums.
// A ledger met again later (not in key order) is added again, which the
// callers allow.
template <class Add>
void place_summed(Books& books, const LedgerPick& ledger, const std::string& sql, int lo, int hi, Add add) {
    db::Statement st(books.db, sql);
    ledger.bind(st);
    st.bind_int(lo).bind_int(hi);
    struct PlaceSum {
        std::int64_t place, dr, cr;
    };
    std::vector<PlaceSum> sums;
    std::int64_t current = 0;
    const auto flush = [&] {
        for (const PlaceSum& p : sums) add(current, p.place, p.dr, p.cr);
        sums.clear();
    };
    while (st.step()) {
        const std::int64_t l = sqlite3_column_int64(st, 0);
        if (l != current || sums.empty()) {
            flush();
            current = l;
        }
        const std::int64_t place = sqlite3_column_int64(st, 1);
        PlaceSum* at = nullptr;
        for (PlaceSum& p : sums)
            if (p.place == place) at = &p;
        if (!at) at = &sums.emplace_back(PlaceSum{place, 0, 0});
        at->dr += sqlite3_column_int64(st, 2);
        at->cr += sqlite3_column_int64(st, 3);
    }
    flush();
}

template <class Add>
void summed(Books& books, const LedgerPick& ledger, int a, int b, SumKey key, Add add) {
    if (a > b) return;
    if ((a > 0 && !valid_date(a)) || !valid_date(b)) {
        live(books, ledger, a, b, false, key, add);
        return;
    }
    int lo, hi;
    full_months(a, b, lo, hi);
    if (lo > hi) {
        live(books, ledger, a, b, false, key, add);
        return;
    }
    // Edge months read live, whole months from the summary, and the
    // post-dated vouchers of the whole months live.
    const int first_full = lo == 0 ? a : lo * 100 + 1;
    const int last_full = month_end(hi * 100 + 1);
    if (a < first_full) live(books, ledger, a, add_days(first_full, -1), false, key, add);
    if (last_full < b) live(books, ledger, add_days(last_full, 1), b, false, key, add);
    live(books, ledger, first_full, last_full, true, key, add);
    if (before_first_voucher(books, hi)) return;
    // Sums from the books' beginning read the stored edges of the year ends.
    if (ledger.every() && key == SumKey::kNone &&
        edge_month_sums(books, lo, hi, [&](std::int64_t l, std::int64_t dr, std::int64_t cr) { add(l, 0, dr, cr); }))
        return;
    // By place the rows are added up as they come (place_summed), from the
    // stored edges too.
    const bool by_place = key == SumKey::kBranch || key == SumKey::kTender;
    if (ledger.every() && by_place &&
        edge_month_place_sums(books, key == SumKey::kTender, lo, hi,
                              [&](std::int64_t l, std::int64_t place, std::int64_t dr, std::int64_t cr) {
                                  add(l, place, dr, cr);
                              }))
        return;
    // Every ledger's rows of a few months come through the index on the
    // month, not grouped: the callers add up what they are given.
    const bool by_index = ledger.every() && key != SumKey::kMonth && months_by_index(books, lo, hi);
    const std::string sums = by_place || by_index ? ", dr, cr" : ", SUM(dr), SUM(cr)";
    std::string sql = "SELECT ledger, " + summary_key(key) + sums + " FROM ledger_month WHERE " +
                      month_range(by_index) + summary_place_condition(books);
    if (!ledger.every()) {
        // The ledger first, as the summary's key has it.
        std::string pick = ledger.condition("ledger");
        sql = "SELECT ledger, " + summary_key(key) + sums + " FROM ledger_month WHERE " + pick.substr(5) +
              " AND ym BETWEEN ? AND ?" + summary_place_condition(books);
    }
    if (by_place) {
        place_summed(books, ledger, sql, lo, hi, add);
        return;
    }
    if (!by_index) sql += group_by(key);
    db::Statement st(books.db, sql);
    ledger.bind(st);
    st.bind_int(lo).bind_int(hi);
    while (st.step())
        add(sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1), sqlite3_column_int64(st, 2),
            sqlite3_column_int64(st, 3));
}

}  // namespace

SummaryPlace summary_place(const Books& b) {
    SummaryPlace p;
    p.every_branch = b.working_branch == 0;
    p.every_tender = b.working_tender == 0;
    p.branch = std::max<std::int64_t>(b.working_branch, 0);
    p.tender = std::max<std::int64_t>(b.working_tender, 0);
    return p;
}

std::string summary_place_condition(const Books& b) {
    const SummaryPlace p = summary_place(b);
    std::string out;
    if (!p.every_branch) out += " AND branch=" + std::to_string(p.branch);
    if (!p.every_tender) out += " AND tender=" + std::to_string(p.tender);
    return out;
}

void summary_sums(Books& books, int lo, int hi,
                  const std::function<void(std::int64_t, std::int64_t, std::int64_t)>& add) {
    if (lo > hi || before_first_voucher(books, hi)) return;
    const bool by_index = months_by_index(books, lo, hi);
    db::Statement st(books.db, std::string("SELECT ledger, ") + (by_index ? "dr, cr" : "SUM(dr), SUM(cr)") +
                                   " FROM ledger_month WHERE " + month_range(by_index) +
                                   summary_place_condition(books) + (by_index ? "" : group_by(SumKey::kNone)));
    st.bind_int(lo).bind_int(hi);
    while (st.step()) add(sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1), sqlite3_column_int64(st, 2));
}

void summary_place_sums(Books& books, bool by_tender, int lo, int hi,
                        const std::function<void(std::int64_t, std::int64_t, std::int64_t, std::int64_t)>& add) {
    if (lo > hi || before_first_voucher(books, hi)) return;
    place_summed(books, LedgerPick(0),
                 std::string("SELECT ledger, ") + (by_tender ? "tender" : "branch") + ", dr, cr FROM ledger_month WHERE " +
                     month_range(months_by_index(books, lo, hi)) + summary_place_condition(books),
                 lo, hi, add);
}

void summary_rows(Books& books, int lo, int hi,
                  const std::function<void(std::int64_t, std::int64_t, std::int64_t, std::int64_t, std::int64_t)>&
                      add) {
    if (lo > hi || before_first_voucher(books, hi)) return;
    db::Statement st(books.db, std::string("SELECT ledger, branch, tender, dr, cr FROM ledger_month WHERE ") +
                                   month_range(months_by_index(books, lo, hi)));
    st.bind_int(lo).bind_int(hi);
    while (st.step())
        add(sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1), sqlite3_column_int64(st, 2),
            sqlite3_column_int64(st, 3), sqlite3_column_int64(st, 4));
}

void ensure_ledger_month(Books& books) {
    const bool fresh = !schema_holds(books.db, "table", "ledger_month");
    for (const std::string& sql : schema_statements()) exec_sql(books.db, sql);
    if (fresh)
        exec_sql(books.db, "INSERT INTO ledger_month(ledger,ym,branch,tender,dr,cr,n) SELECT e.ledger, " +
                               place_of("v") +
                               ", SUM(MAX(e.amount,0)), SUM(MAX(-e.amount,0)), COUNT(*) FROM entries e JOIN vouchers v "
                               "ON v.id=e.voucher WHERE " +
                               counts("v") + " GROUP BY 1, 2, 3, 4");
}

int months_between(int a, int b) {
    if (b < a) return 0;
    return (b / 100 - a / 100) * 12 + b % 100 - a % 100 + 1;
}

void ensure_ledger_month_index(Books& books) { exec_sql(books.db, kMonthIndex); }

std::unordered_map<std::int64_t, DrCr> ledger_range_sums(Books& books, std::int64_t ledger, int a, int b) {
    std::unordered_map<std::int64_t, DrCr> out;
    // Sums of every ledger come for most of them: room for them all at once.
    if (ledger == 0 && a <= b) out.reserve(books.ledgers.size());
    summed(books, ledger, a, b, SumKey::kNone, [&](std::int64_t l, int, std::int64_t dr, std::int64_t cr) {
        DrCr& x = out[l];
        x.dr += dr;
        x.cr += cr;
    });
    return out;
}

LedgerSumTable::LedgerSumTable(std::int64_t top, std::size_t count) {
    // Ids far apart (many deleted, or handed out otherwise) go to the map
    // rather than into a long table of gaps.
    const std::int64_t most = 4 * static_cast<std::int64_t>(std::min<std::size_t>(count, 1000000)) + 1024;
    if (top > 0 && top <= most) by_id_.resize(static_cast<std::size_t>(top) + 1);
}

void LedgerSumTable::each(const std::function<void(std::int64_t, const DrCr&)>& f) const {
    for (std::size_t id = 0; id < by_id_.size(); ++id)
        if (by_id_[id].held) f(static_cast<std::int64_t>(id), by_id_[id].sums);
    for (const auto& [id, x] : rest_) f(id, x);
}

void add_range_sums(Books& books, int a, int b, LedgerSumTable& into) {
    summed(books, 0, a, b, SumKey::kNone,
           [&](std::int64_t l, int, std::int64_t dr, std::int64_t cr) { into.add(l, dr, cr); });
}

namespace {

// summed() of the listed ledgers, a few hundred to a statement.
template <class Add>
void summed_in_parts(Books& books, const std::vector<std::int64_t>& ledgers, int a, int b, SumKey key, Add add) {
    // A statement names at most this many ledgers.
    constexpr std::size_t kPerStatement = 500;
    for (std::size_t at = 0; at < ledgers.size(); at += kPerStatement) {
        const std::vector<std::int64_t> part(ledgers.begin() + static_cast<std::ptrdiff_t>(at),
                                             ledgers.begin() + static_cast<std::ptrdiff_t>(
                                                                   std::min(ledgers.size(), at + kPerStatement)));
        summed(books, LedgerPick(part), a, b, key, add);
    }
}

}  // namespace

std::unordered_map<std::int64_t, DrCr> ledgers_range_sums(Books& books, const std::vector<std::int64_t>& ledgers,
                                                         int a, int b) {
    std::unordered_map<std::int64_t, DrCr> out;
    summed_in_parts(books, ledgers, a, b, SumKey::kNone, [&](std::int64_t l, int, std::int64_t dr, std::int64_t cr) {
        DrCr& x = out[l];
        x.dr += dr;
        x.cr += cr;
    });
    return out;
}

int range_sums_top_month(Books& books, int a, int b) {
    // As summed() picks the summary's months.
    if (a > b || (a > 0 && !valid_date(a)) || !valid_date(b)) return 0;
    int lo, hi;
    full_months(a, b, lo, hi);
    if (lo > hi || before_first_voucher(books, hi)) return 0;
    return hi;
}

void ledger_place_sums(Books& books, bool by_tender, int a, int b,
                       const std::function<void(std::int64_t, std::int64_t, std::int64_t, std::int64_t)>& add) {
    // Every place of the kind is read; the working place of the other kind
    // still applies.
    struct Every {
        std::int64_t& place;
        const std::int64_t kept;
        ~Every() { place = kept; }
    } every{by_tender ? books.working_tender : books.working_branch,
            by_tender ? books.working_tender : books.working_branch};
    every.place = 0;
    summed(books, 0, a, b, by_tender ? SumKey::kTender : SumKey::kBranch,
           [&](std::int64_t l, std::int64_t place, std::int64_t dr, std::int64_t cr) { add(place, l, dr, cr); });
}

std::map<int, std::pair<std::int64_t, std::int64_t>> ledger_month_sums(Books& books, std::int64_t ledger, int from,
                                                                       int to) {
    std::map<int, std::pair<std::int64_t, std::int64_t>> out;
    summed(books, ledger, from, to, SumKey::kMonth, [&](std::int64_t, int ym, std::int64_t dr, std::int64_t cr) {
        auto& x = out[ym];
        x.first += dr;
        x.second += cr;
    });
    return out;
}

std::unordered_map<std::int64_t, std::map<int, DrCr>> ledgers_month_sums(Books& books,
                                                                         const std::vector<std::int64_t>& ledgers,
                                                                         int from, int to) {
    std::unordered_map<std::int64_t, std::map<int, DrCr>> out;
    summed_in_parts(books, ledgers, from, to, SumKey::kMonth,
                    [&](std::int64_t l, int ym, std::int64_t dr, std::int64_t cr) {
                        DrCr& x = out[l][ym];
                        x.dr += dr;
                        x.cr += cr;
                    });
    return out;
}

std::unordered_map<std::int64_t, DrCr> ledger_range_sums_live(Books& books, std::int64_t ledger, int a, int b) {
    std::unordered_map<std::int64_t, DrCr> out;
    live(books, ledger, a, b, false, SumKey::kNone, [&](std::int64_t l, int, std::int64_t dr, std::int64_t cr) {
        DrCr& x = out[l];
        x.dr += dr;
        x.cr += cr;
    });
    return out;
}

std::map<int, std::pair<std::int64_t, std::int64_t>> ledger_month_sums_live(Books& books, std::int64_t ledger,
                                                                            int from, int to) {
    std::map<int, std::pair<std::int64_t, std::int64_t>> out;
    live(books, ledger, from, to, false, SumKey::kMonth, [&](std::int64_t, int ym, std::int64_t dr, std::int64_t cr) {
        auto& x = out[ym];
        x.first += dr;
        x.second += cr;
    });
    return out;
}
