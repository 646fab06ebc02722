// The ledger edges: their table and triggers, the packed form an edge is
// kept in, which stored edges a sum from the books' beginning reads, and the
// lazy storing of the year and month ends.
#include "books/ledger_edges.h"

#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "books/books.h"
#include "books/ledger_month.h"
#include "books/schema.h"
#include "books/stock_edges.h"  // FinancialYears
#include "foundation/dates.h"
#include "foundation/util.h"

namespace {

// ---- The table ----

// A voucher row `v` counts in the monthly summary (as ledger_month's own
// triggers read it): posted, not optional, not cancelled, not post-dated.
std::string counted(const std::string& v) {
    return v + ".posting=1 AND " + v + ".optional=0 AND " + v + ".cancelled=0 AND " + v + ".postdated IS 0";
}

// Deletes every edge from the month of the date `date` (an SQL expression) on.
std::string forget_from(const std::string& date) {
    return "DELETE FROM ledger_edge_sums WHERE date>=" + date + "/100*100;";
}

// An entry row `r` ("new" or "old") of a voucher that counts, with an edge
// stored from its month on: one look-up of the voucher and one of the
// edges.
std::string entry_touches(const std::string& r) {
    return "EXISTS (SELECT 1 FROM vouchers v WHERE v.id=" + r + ".voucher AND " + counted("v") +
           " AND EXISTS (SELECT 1 FROM ledger_edge_sums WHERE date>=v.date/100*100))";
}

// The date of the voucher of entry row `r`, when the voucher counts.
std::string entry_voucher_date(const std::string& r) {
    return "(SELECT date FROM vouchers v WHERE v.id=" + r + ".voucher AND " + counted("v") + ")";
}

// A voucher row's change that moves its entries in the summary: another
// month, standing or place.
const char* const kVoucherMoved =
    "old.date/100 IS NOT new.date/100 OR old.posting IS NOT new.posting OR old.optional IS NOT "
    "new.optional OR old.cancelled IS NOT new.cancelled OR old.postdated IS NOT new.postdated OR "
    "COALESCE(old.branch,0) IS NOT COALESCE(new.branch,0) OR COALESCE(old.tender,0) IS NOT "
    "COALESCE(new.tender,0)";

std::vector<std::string> ledger_edge_statements() {
    // An edge of date D holds the months up to D's: a write that changes a
    // summary row of month ym deletes every edge dated from ym*100 on. The
    // triggers watch the same writes as the summary's own (an entry made,
    // changed or deleted, a counted voucher deleted, a voucher's month,
    // standing or place changed), not the summary itself: a trigger on the
    // summary's inserts would make each of its upserts gather its row in a
    // table of its own first, at every entry saved. A write that finds no
    // edge from its month on runs no DELETE.
    const std::string t = "CREATE TRIGGER IF NOT EXISTS le_";
    return {
        "CREATE TABLE IF NOT EXISTS ledger_edge_sums(date INTEGER PRIMARY KEY, sums BLOB NOT NULL)",
        t + "entry_insert AFTER INSERT ON entries WHEN " + entry_touches("new") + " BEGIN " +
            forget_from(entry_voucher_date("new")) + " END",
        // An entry deleted with its voucher finds no voucher: the voucher's
        // trigger has deleted the edges.
        t + "entry_delete AFTER DELETE ON entries WHEN " + entry_touches("old") + " BEGIN " +
            forget_from(entry_voucher_date("old")) + " END",
        t + "entry_update AFTER UPDATE OF amount, ledger, voucher ON entries BEGIN " +
            forget_from(entry_voucher_date("old")) + " " + forget_from(entry_voucher_date("new")) + " END",
        t + "voucher_delete BEFORE DELETE ON vouchers WHEN " + counted("old") + " BEGIN " +
            forget_from("old.date") + " END",
        t + "voucher_update AFTER UPDATE OF date, posting, optional, cancelled, postdated, branch, tender ON "
                "vouchers WHEN (" +
            counted("old") + " OR " + counted("new") + ") AND (" + kVoucherMoved + ") BEGIN " +
            forget_from("MIN(old.date, new.date)") + " END",
    };
}

// The triggers of data versions 11 to 13, on the summary itself.
const char* const kSummaryTriggers[] = {
    "CREATE TRIGGER IF NOT EXISTS le_sums_month_insert AFTER INSERT ON ledger_month BEGIN DELETE FROM "
    "ledger_edge_sums WHERE date>=new.ym*100; END",
    "CREATE TRIGGER IF NOT EXISTS le_sums_month_update AFTER UPDATE ON ledger_month BEGIN DELETE FROM "
    "ledger_edge_sums WHERE date>=MIN(old.ym, new.ym)*100; END",
    "CREATE TRIGGER IF NOT EXISTS le_sums_month_delete AFTER DELETE ON ledger_month BEGIN DELETE FROM "
    "ledger_edge_sums WHERE date>=old.ym*100; END",
};

// The layout of data versions 8 to 10: a row per ledger, branch and tender
// of each edge, and a marker row (ledger 0, branch -1) once the edge was
// whole.
const char* const kRowEdgeStatements[] = {
    "CREATE TABLE IF NOT EXISTS ledger_edges(date INTEGER NOT NULL, ledger INTEGER NOT NULL, branch INTEGER NOT "
    "NULL, tender INTEGER NOT NULL, dr INTEGER NOT NULL, cr INTEGER NOT NULL, PRIMARY KEY(date, ledger, branch, "
    "tender)) WITHOUT ROWID",
    "CREATE TRIGGER IF NOT EXISTS le_month_insert AFTER INSERT ON ledger_month BEGIN DELETE FROM ledger_edges "
    "WHERE date>=new.ym*100; END",
    "CREATE TRIGGER IF NOT EXISTS le_month_update AFTER UPDATE ON ledger_month BEGIN DELETE FROM ledger_edges "
    "WHERE date>=MIN(old.ym, new.ym)*100; END",
    "CREATE TRIGGER IF NOT EXISTS le_month_delete AFTER DELETE ON ledger_month BEGIN DELETE FROM ledger_edges "
    "WHERE date>=old.ym*100; END",
};

bool ledger_edge_table_exists(Books& b) { return schema_holds(b.db, "table", "ledger_edge_sums"); }

// ---- The packed edge ----
//
// An edge is one blob: a head of 16 bytes (byte 0 the layout, 1; bytes 1-7
// zero; bytes 8-15 the check value of the records) and then one record of
// 40 bytes for each ledger, branch and tender with any sum: the ledger, the
// branch, the tender (0 for none), the debits and the credits, each a 64-bit
// little-endian integer, in the order of ledger, branch and tender. A blob of
// any other length, layout or check value, or with records out of order, is
// no edge.

// One ledger's sums in one place, as an edge keeps them.
struct EdgeRecord {
    std::int64_t ledger, branch, tender, dr, cr;
};

bool record_before(const EdgeRecord& x, const EdgeRecord& y) {
    if (x.ledger != y.ledger) return x.ledger < y.ledger;
    if (x.branch != y.branch) return x.branch < y.branch;
    return x.tender < y.tender;
}

bool same_place(const EdgeRecord& x, const EdgeRecord& y) {
    return x.ledger == y.ledger && x.branch == y.branch && x.tender == y.tender;
}

constexpr unsigned char kEdgeLayout = 1;
constexpr std::size_t kEdgeHead = 16;
constexpr std::size_t kEdgeRecordBytes = 40;

static_assert(sizeof(EdgeRecord) == kEdgeRecordBytes, "a record is read as it lies in the blob");

// A 64-bit word as the blob keeps it (little-endian), whatever the machine's
// order.
std::uint64_t little_endian(std::uint64_t v) {
    if constexpr (std::endian::native == std::endian::little) return v;
    std::uint64_t out = 0;
    for (int i = 0; i < 8; ++i) out = out << 8 | ((v >> (8 * i)) & 0xff);
    return out;
}

void put_u64(unsigned char* at, std::uint64_t v) {
    v = little_endian(v);
    std::memcpy(at, &v, 8);
}

std::uint64_t get_u64(const unsigned char* at) {
    std::uint64_t v;
    std::memcpy(&v, at, 8);
    return little_endian(v);
}

// The check value of the records' bytes (a multiple of 8 of them): the
// 64-bit words mixed into four running values in turn (four chains of
// multiplications side by side), so that a changed, lost or moved word
// tells.
std::uint64_t edge_check(const unsigned char* records, std::size_t bytes) {
    std::uint64_t h[4] = {0x9e3779b97f4a7c15ULL ^ bytes, 0xc2b2ae3d27d4eb4fULL, 0x165667b19e3779f9ULL,
                          0x27d4eb2f165667c5ULL};
    const auto mix = [](std::uint64_t x, std::uint64_t w) {
        x ^= w;
        x *= 0xff51afd7ed558ccdULL;
        return x ^ (x >> 32);
    };
    std::size_t at = 0;
    for (; at + 32 <= bytes; at += 32)
        for (int lane = 0; lane < 4; ++lane) h[lane] = mix(h[lane], get_u64(records + at + 8 * lane));
    for (int lane = 0; at < bytes; at += 8, ++lane) h[lane] = mix(h[lane], get_u64(records + at));
    return mix(mix(mix(h[0], h[1]), h[2]), h[3]);
}

std::string pack_edge(const std::vector<EdgeRecord>& records) {
    std::string out(kEdgeHead + kEdgeRecordBytes * records.size(), '\0');
    auto* bytes = reinterpret_cast<unsigned char*>(out.data());
    bytes[0] = kEdgeLayout;
    unsigned char* at = bytes + kEdgeHead;
    for (const EdgeRecord& r : records) {
        put_u64(at, static_cast<std::uint64_t>(r.ledger));
        put_u64(at + 8, static_cast<std::uint64_t>(r.branch));
        put_u64(at + 16, static_cast<std::uint64_t>(r.tender));
        put_u64(at + 24, static_cast<std::uint64_t>(r.dr));
        put_u64(at + 32, static_cast<std::uint64_t>(r.cr));
        at += kEdgeRecordBytes;
    }
    put_u64(bytes + 8, edge_check(bytes + kEdgeHead, out.size() - kEdgeHead));
    return out;
}

// The records of a packed edge into `out`; false (out left empty) when the
// blob is no edge of this layout.
bool unpack_edge(const void* blob, std::size_t size, std::vector<EdgeRecord>& out) {
    out.clear();
    const auto* bytes = static_cast<const unsigned char*>(blob);
    if (!bytes || size < kEdgeHead || (size - kEdgeHead) % kEdgeRecordBytes != 0 || bytes[0] != kEdgeLayout)
        return false;
    for (std::size_t i = 1; i < 8; ++i)
        if (bytes[i] != 0) return false;
    if (get_u64(bytes + 8) != edge_check(bytes + kEdgeHead, size - kEdgeHead)) return false;
    const std::size_t n = (size - kEdgeHead) / kEdgeRecordBytes;
    out.resize(n);
    if constexpr (std::endian::native == std::endian::little) {
        if (n > 0) std::memcpy(out.data(), bytes + kEdgeHead, n * kEdgeRecordBytes);
    } else {
        const unsigned char* at = bytes + kEdgeHead;
        for (EdgeRecord& r : out) {
            r = {static_cast<std::int64_t>(get_u64(at)), static_cast<std::int64_t>(get_u64(at + 8)),
                 static_cast<std::int64_t>(get_u64(at + 16)), static_cast<std::int64_t>(get_u64(at + 24)),
                 static_cast<std::int64_t>(get_u64(at + 32))};
            at += kEdgeRecordBytes;
        }
    }
    for (std::size_t i = 1; i < n; ++i)
        if (!record_before(out[i - 1], out[i])) {
            out.clear();
            return false;
        }
    return true;
}

// The records into their order, one record a place, those of no sum left
// out (as the summary's own sums would leave nothing for them). The first
// `sorted` records are in order already (an edge's), and the rest come in
// runs in order (the summary's months, each by its key): they are merged,
// not sorted afresh.
void settle_records(std::vector<EdgeRecord>& records, std::size_t sorted = 0) {
    const auto middle = records.begin() + static_cast<std::ptrdiff_t>(std::min(sorted, records.size()));
    if (!std::is_sorted(middle, records.end(), record_before)) std::stable_sort(middle, records.end(), record_before);
    std::inplace_merge(records.begin(), middle, records.end(), record_before);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < records.size();) {
        EdgeRecord sum = records[i];
        for (++i; i < records.size() && same_place(records[i], sum); ++i) {
            sum.dr += records[i].dr;
            sum.cr += records[i].cr;
        }
        if (sum.dr != 0 || sum.cr != 0) records[kept++] = sum;
    }
    records.resize(kept);
}

// ---- Reading the stored edges ----

// The dates of the stored edges, earliest first. Every row is a whole edge:
// it is written by one statement.
std::vector<int> stored_ledger_edges(Books& b) {
    std::vector<int> out;
    db::Statement st(b.db, "SELECT date FROM ledger_edge_sums ORDER BY date");
    while (st.step()) out.push_back(sqlite3_column_int(st, 0));
    return out;
}

// The stored edge of `date` into `out`; false when there is none or its blob
// is damaged.
bool read_edge(Books& b, int date, std::vector<EdgeRecord>& out) {
    out.clear();
    db::Statement st(b.db, "SELECT sums FROM ledger_edge_sums WHERE date=?");
    st.bind_int(date);
    if (!st.step() || sqlite3_column_type(st, 0) != SQLITE_BLOB) return false;
    const void* blob = sqlite3_column_blob(st, 0);
    return unpack_edge(blob, static_cast<std::size_t>(sqlite3_column_bytes(st, 0)), out);
}

bool writable(Books& b) { return sqlite3_db_readonly(b.db.handle(), "main") == 0; }

// Drops the stored edge of `date` (a damaged one) when the file can be
// written; the next sum that passes it stores it again. Left unsaid when it
// fails: the edges only save time.
void drop_damaged_edge(Books& b, int date) {
    if (!writable(b)) return;
    const std::int64_t before = sqlite3_total_changes64(b.db.handle());
    try {
        db::Transaction tx(b.db);
        db::Statement drop(b.db, "DELETE FROM ledger_edge_sums WHERE date=?");
        drop.bind_int(date);
        drop.run();
        tx.commit();
    } catch (const std::exception&) {
    }
    b.db.add_quiet_changes(sqlite3_total_changes64(b.db.handle()) - before);
}

int month_after(int ym) { return add_days(month_end(ym * 100 + 1), 1) / 100; }
int month_before(int ym) { return add_days(ym * 100 + 1, -1) / 100; }

// The latest edge holding no month after ym; 0 when none.
int ledger_edge_for(const std::vector<int>& stored, int ym) {
    int e = 0;
    for (int d : stored)
        if (d / 100 <= ym) e = d;
    return e;
}

// ---- Storing ----

// The records of the edge of `end` built from the edge of `from` (0: the
// books' beginning; its records in `base`) and the summary's months after it.
std::vector<EdgeRecord> built_edge(Books& b, const std::vector<EdgeRecord>& base, int from, int end) {
    std::vector<EdgeRecord> out;
    out.reserve(2 * base.size());
    out = base;
    summary_rows(b, from != 0 ? month_after(from / 100) : 0, end / 100,
                 [&](std::int64_t ledger, std::int64_t branch, std::int64_t tender, std::int64_t dr, std::int64_t cr) {
                     out.push_back({ledger, branch, tender, dr, cr});
                 });
    settle_records(out, base.size());
    return out;
}

// Stores the edges up to month hi that are missing, each from the edge
// before it, in one savepoint: every year end before the last voucher, and
// the month ends of the financial year that holds it (where reports are
// asked for most) before its date, and hi's own end when it is one of that
// year's month ends (its year end too). Drops stored edges that are none of
// these (the month ends of a year once a later one begins, or the financial
// year moved), and a damaged one met on the way (stored again at the next
// sum). A failure stores nothing and is left unsaid: the edges only save
// time.
// The ends store_ledger_edges keeps (every year end before the last
// voucher's, and the month ends of the year that holds it), earliest first,
// and of them those up to month hi that it would store now into `missing`.
std::vector<int> ledger_edge_ends(Books& b, int hi, const std::vector<int>& stored, std::vector<int>& missing) {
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
    missing.clear();
    for (int end : ends)
        if (end / 100 <= hi && (end < last || end / 100 == hi) &&
            !std::binary_search(stored.begin(), stored.end(), end))
            missing.push_back(end);
    return ends;
}

// An edge built ahead, in parts (store_next_ledger_edge): the records of
// the edge of `end` on the edge of `from`, as built_edge gives them.
struct PrebuiltEdge {
    int end = 0, from = 0;
    std::vector<EdgeRecord> records;
};

void store_ledger_edges(Books& b, int hi, std::vector<int>& stored, const PrebuiltEdge* prebuilt = nullptr) {
    if (!writable(b) || !valid_date(b.company.books_from) || !valid_date(b.company.fy_from)) return;
    std::vector<int> missing;
    const std::vector<int> ends = ledger_edge_ends(b, hi, stored, missing);
    std::vector<int> stale;
    for (int d : stored)
        if (!std::binary_search(ends.begin(), ends.end(), d)) stale.push_back(d);
    if (missing.empty() && stale.empty()) return;
    const std::int64_t before = sqlite3_total_changes64(b.db.handle());
    try {
        db::Transaction tx(b.db);
        db::Statement drop(b.db, "DELETE FROM ledger_edge_sums WHERE date=?");
        for (int d : stale) {
            drop.bind_int(d);
            drop.run();
        }
        std::vector<int> kept;
        std::set_difference(stored.begin(), stored.end(), stale.begin(), stale.end(), std::back_inserter(kept));
        db::Statement put(b.db, "INSERT OR REPLACE INTO ledger_edge_sums(date, sums) VALUES(?, ?)");
        // The edge last built, the base of the next one when it is the
        // latest before it (the missing ends come earliest first).
        int held_date = 0;
        std::vector<EdgeRecord> held, base;
        for (int end : missing) {
            int from = ledger_edge_for(kept, end / 100);
            while (from != 0 && from != held_date && !read_edge(b, from, base)) {
                // A damaged edge goes; the one before it is the base.
                drop.bind_int(from);
                drop.run();
                kept.erase(std::find(kept.begin(), kept.end(), from));
                from = ledger_edge_for(kept, end / 100);
            }
            if (from == 0) base.clear();
            if (prebuilt && prebuilt->end == end && prebuilt->from == from)
                held = prebuilt->records;
            else
                held = built_edge(b, from != 0 && from == held_date ? held : base, from, end);
            held_date = end;
            const std::string blob = pack_edge(held);
            put.bind_int(end).bind_blob(blob.data(), blob.size());
            put.run();
            kept.insert(std::upper_bound(kept.begin(), kept.end(), end), end);
        }
        tx.commit();
        stored = std::move(kept);
    } catch (const std::exception&) {
        // Nothing is stored; the sums read the summary.
    }
    b.db.add_quiet_changes(sqlite3_total_changes64(b.db.handle()) - before);
}

// ---- Kept for a report run ----

// The edges read while a LedgerEdgeReads lives, for the books it was made
// for and as long as nothing is written through the connection.
struct EdgeReadMemo {
    const Books* books = nullptr;
    int depth = 0;
    std::int64_t changes = 0;
    std::uint64_t rollbacks = 0;
    std::map<int, std::vector<EdgeRecord>> edges;  // by date; whole ones only
    bool stored_known = false;  // `stored` holds the dates of the stored edges
    std::vector<int> stored;    // kept up to date by store_ledger_edges
};

thread_local EdgeReadMemo edge_read_memo;

void forget(EdgeReadMemo& m) {
    m.edges.clear();
    m.stored_known = false;
    m.stored.clear();
}

// Whether the memo keeps what it read for the books; what it kept is
// forgotten first when anything was written or rolled back since.
bool edge_memo_keeps(Books& b) {
    EdgeReadMemo& m = edge_read_memo;
    const bool kept = m.depth > 0 && m.books == &b;
    if (kept && (m.changes != b.db.changes() || m.rollbacks != b.db.rollbacks())) {
        forget(m);
        m.changes = b.db.changes();
        m.rollbacks = b.db.rollbacks();
    }
    return kept;
}

// The dates of the stored edges, from the memo when it keeps them (read
// once per report run), else read into `scratch`.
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

// The records of the stored edge of `date`, kept when a LedgerEdgeReads
// lives (else read into `scratch`); null when it is damaged.
const std::vector<EdgeRecord>* edge_records(Books& b, int date, std::vector<EdgeRecord>& scratch) {
    EdgeReadMemo& m = edge_read_memo;
    const bool kept = edge_memo_keeps(b);
    if (kept)
        if (auto it = m.edges.find(date); it != m.edges.end()) return &it->second;
    if (!read_edge(b, date, scratch)) return nullptr;
    if (!kept) return &scratch;
    return &(m.edges[date] = std::move(scratch));
}

// ---- Sums through the edges ----

// The sums of the whole months lo..hi through the stored edges (storing
// the edges up to hi that are missing): the sum up to hi less the sum up to
// the month before lo, each from the edge nearest before it
// (`read_edge(records, sign)`) and the summary's months after that edge
// (`months(from, to, sign)`). False, having read nothing, when the edges are
// off, missing, damaged (a damaged one is dropped) or read more months than
// the summary alone.
template <class ReadEdge, class Months>
bool through_edges(Books& b, int lo, int hi, ReadEdge read_edge_sums, Months months) {
    if (!b.ledger_edges || !b.db.is_open() || lo > hi || !ledger_edge_table_exists(b)) return false;
    std::vector<int> scratch;
    std::vector<int>& stored = stored_edges_of(b, scratch);
    store_ledger_edges(b, hi, stored);
    const int first = lo > 0 ? lo : b.company.books_from / 100;
    const int upper = ledger_edge_for(stored, hi);
    const int before = lo > 0 ? month_before(lo) : 0;
    const int lower = lo > 0 ? ledger_edge_for(stored, before) : 0;
    if (upper == 0 || upper == lower) return false;
    int cost = 1 + months_between(month_after(upper / 100), hi);
    if (lo > 0)
        cost += lower ? 1 + months_between(month_after(lower / 100), before) : months_between(first, before);
    if (cost >= months_between(first, hi)) return false;
    std::vector<EdgeRecord> upper_scratch, lower_scratch;
    const std::vector<EdgeRecord>* upper_records = edge_records(b, upper, upper_scratch);
    const std::vector<EdgeRecord>* lower_records = lower ? edge_records(b, lower, lower_scratch) : nullptr;
    if (!upper_records || (lower && !lower_records)) {
        for (int date : {upper_records ? 0 : upper, lower && !lower_records ? lower : 0})
            if (date != 0) {
                drop_damaged_edge(b, date);
                stored.erase(std::remove(stored.begin(), stored.end(), date), stored.end());
            }
        return false;
    }
    read_edge_sums(*upper_records, 1);
    months(month_after(upper / 100), hi, 1);
    if (lo > 0) {
        if (lower_records) {
            read_edge_sums(*lower_records, -1);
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
    forget(m);
}

LedgerEdgeReads::~LedgerEdgeReads() {
    EdgeReadMemo& m = edge_read_memo;
    if (--m.depth > 0) return;
    m.books = nullptr;
    forget(m);
}

void ensure_ledger_edges(Books& books) {
    for (const std::string& sql : ledger_edge_statements()) exec_sql(books.db, sql);
}

void upgrade_ledger_edges(Books& b) {
    ensure_ledger_edges(b);
    if (!schema_holds(b.db, "table", "ledger_edges")) return;
    // The whole edges of the older layout, packed as they are; one without
    // its marker was never finished and is left to be stored again.
    std::vector<int> whole;
    {
        db::Statement st(b.db, "SELECT date FROM ledger_edges WHERE ledger=0 AND branch=-1 ORDER BY date");
        while (st.step()) whole.push_back(sqlite3_column_int(st, 0));
    }
    {
        // The rows of an edge come in the key's order: by ledger, branch and
        // tender.
        db::Statement rows(b.db,
                           "SELECT ledger, branch, tender, dr, cr FROM ledger_edges WHERE date=? AND branch>=0");
        db::Statement put(b.db, "INSERT OR REPLACE INTO ledger_edge_sums(date, sums) VALUES(?, ?)");
        std::vector<EdgeRecord> records;
        for (int date : whole) {
            records.clear();
            rows.bind_int(date);
            while (rows.step())
                records.push_back({sqlite3_column_int64(rows, 0), sqlite3_column_int64(rows, 1),
                                   sqlite3_column_int64(rows, 2), sqlite3_column_int64(rows, 3),
                                   sqlite3_column_int64(rows, 4)});
            rows.run();
            settle_records(records);
            const std::string blob = pack_edge(records);
            put.bind_int(date).bind_blob(blob.data(), blob.size());
            put.run();
        }
    }
    exec_sql(b.db,
             "DROP TRIGGER IF EXISTS le_month_insert; DROP TRIGGER IF EXISTS le_month_update; DROP TRIGGER IF "
             "EXISTS le_month_delete; DROP TABLE ledger_edges");
}

std::vector<std::string> retired_ledger_edge_statements() {
    return {std::begin(kRowEdgeStatements), std::end(kRowEdgeStatements)};
}

std::vector<std::string> summary_ledger_edge_triggers() {
    return {std::begin(kSummaryTriggers), std::end(kSummaryTriggers)};
}

void renew_ledger_edge_triggers(Books& b) {
    for (const char* name : {"le_sums_month_insert", "le_sums_month_update", "le_sums_month_delete"})
        exec_sql(b.db, std::string("DROP TRIGGER IF EXISTS ") + name);
    ensure_ledger_edges(b);
}

bool edge_month_sums(Books& b, int lo, int hi,
                     const std::function<void(std::int64_t, std::int64_t, std::int64_t)>& add) {
    const SummaryPlace place = summary_place(b);
    return through_edges(
        b, lo, hi,
        [&](const std::vector<EdgeRecord>& records, std::int64_t sign) {
            // The records come by ledger: each ledger's places of the working
            // place are added up as they pass.
            std::int64_t ledger = 0, dr = 0, cr = 0;
            bool held = false;
            for (const EdgeRecord& r : records) {
                if (!place.holds(r.branch, r.tender)) continue;
                if (held && r.ledger != ledger) add(ledger, sign * dr, sign * cr);
                if (!held || r.ledger != ledger) {
                    ledger = r.ledger;
                    dr = cr = 0;
                    held = true;
                }
                dr += r.dr;
                cr += r.cr;
            }
            if (held) add(ledger, sign * dr, sign * cr);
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
    const SummaryPlace place = summary_place(b);
    return through_edges(
        b, lo, hi,
        [&](const std::vector<EdgeRecord>& records, std::int64_t sign) {
            for (const EdgeRecord& r : records)
                if (place.holds(r.branch, r.tender))
                    add(r.ledger, by_tender ? r.tender : r.branch, sign * r.dr, sign * r.cr);
        },
        [&](int a, int z, std::int64_t sign) {
            summary_place_sums(b, by_tender, a, z,
                               [&](std::int64_t ledger, std::int64_t p, std::int64_t dr, std::int64_t cr) {
                                   add(ledger, p, sign * dr, sign * cr);
                               });
        });
}

namespace {

// Whether edges may be stored for the books at all; `stored` then holds the
// dates of those stored.
bool edges_storable(Books& b, std::vector<int>& stored) {
    if (!b.ledger_edges || !b.db.is_open() || !ledger_edge_table_exists(b) || !writable(b) ||
        !valid_date(b.company.books_from) || !valid_date(b.company.fy_from))
        return false;
    stored = stored_ledger_edges(b);
    return true;
}

}  // namespace

std::size_t ledger_edges_missing(Books& b, int hi) {
    std::vector<int> stored, missing;
    if (!edges_storable(b, stored)) return 0;
    ledger_edge_ends(b, hi, stored, missing);
    return missing.size();
}

int& ledger_edge_part_months() {
    // Three months of every ledger and place from nothing take some 12 to
    // 15 ms on the million-voucher company; two, under 10; one, about 5.
    static int months = 1;
    return months;
}

namespace {

// The edge store_next_ledger_edge is building in parts, for the books as
// they were when its last part was read: `next` is the first month not yet
// added (0: none added).
struct EdgeInParts {
    const Books* books = nullptr;
    std::string path;
    std::int64_t changes = 0;
    std::uint64_t rollbacks = 0;
    int next = 0;
    PrebuiltEdge edge;
};

thread_local EdgeInParts edge_in_parts;

// Adds the next part of the edge of `end` on the stored edge of `from` (0:
// the books' beginning): true when the part was added and more months are
// left, false when the edge's last months are left for the caller to add
// (none of it built yet when its base could not be read).
bool add_edge_part(Books& b, int end, int from, int months) {
    EdgeInParts& p = edge_in_parts;
    const bool going = p.books == &b && p.path == b.db_path && p.changes == b.db.changes() &&
                       p.rollbacks == b.db.rollbacks() && p.edge.end == end && p.edge.from == from && p.next != 0;
    if (!going) {
        p = EdgeInParts{};
        if (from != 0 && !read_edge(b, from, p.edge.records)) return false;
        p.books = &b;
        p.path = b.db_path;
        p.edge.end = end;
        p.edge.from = from;
    }
    // The first part also takes the months before the books' beginning.
    const int lo = going ? p.next : from != 0 ? month_after(from / 100) : 0;
    int hi = going ? p.next : from != 0 ? lo : b.company.books_from / 100;
    for (int k = 1; k < months; ++k) hi = month_after(hi);
    if (hi >= end / 100) {
        if (!going) p.next = lo;
        return false;
    }
    const std::size_t sorted = p.edge.records.size();
    summary_rows(b, lo, hi,
                 [&](std::int64_t ledger, std::int64_t branch, std::int64_t tender, std::int64_t dr, std::int64_t cr) {
                     p.edge.records.push_back({ledger, branch, tender, dr, cr});
                 });
    settle_records(p.edge.records, sorted);
    p.next = month_after(hi);
    p.changes = b.db.changes();
    p.rollbacks = b.db.rollbacks();
    return true;
}

}  // namespace

bool store_next_ledger_edge(Books& b, int hi, int months) {
    std::vector<int> stored, missing;
    if (!edges_storable(b, stored)) return false;
    ledger_edge_ends(b, hi, stored, missing);
    if (missing.empty()) return false;
    // A sum up to the first missing end's month stores that end alone: the
    // ends before it are stored, and an end on or after the last voucher's
    // date is only ever the last month's own.
    const int end = missing.front();
    const PrebuiltEdge* prebuilt = nullptr;
    if (months > 0) {
        const int from = ledger_edge_for(stored, end / 100);
        if (add_edge_part(b, end, from, months)) return true;
        EdgeInParts& p = edge_in_parts;
        if (p.books == &b && p.edge.end == end && p.edge.from == from && p.next != 0) {
            // The last months, then stored as the whole edge would be.
            const std::size_t sorted = p.edge.records.size();
            summary_rows(
                b, p.next, end / 100,
                [&](std::int64_t ledger, std::int64_t branch, std::int64_t tender, std::int64_t dr, std::int64_t cr) {
                    p.edge.records.push_back({ledger, branch, tender, dr, cr});
                });
            settle_records(p.edge.records, sorted);
            prebuilt = &p.edge;
        }
    }
    store_ledger_edges(b, end / 100, stored, prebuilt);
    edge_in_parts = EdgeInParts{};
    return std::binary_search(stored.begin(), stored.end(), end);
}

void clear_ledger_edges(Books& b) {
    if (ledger_edge_table_exists(b)) exec_sql(b.db, "DELETE FROM ledger_edge_sums");
}
