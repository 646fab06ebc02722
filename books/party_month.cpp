// The party amounts of each whole month: the table, the triggers that delete
// a month a write may have changed, and the reader that stores a missing
// month from its vouchers.
#include "books/party_month.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <exception>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "books/books.h"
#include "foundation/abs_sum.h"
#include "foundation/dates.h"

namespace {

// The marker of a month stored whole: no voucher type, branch or tender has it.
constexpr const char* kWhole = "vtype=0 AND branch=-1 AND tender=-1";

// Deletes the month of the voucher row `a` ("old" or "new") refers to.
std::string forget_voucher_month(const std::string& a) {
    return "DELETE FROM party_month_sums WHERE ym=" + a + ".date/100;";
}

// Deletes the month of the voucher an entry row `a` belongs to.
std::string forget_entry_month(const std::string& a) {
    return "DELETE FROM party_month_sums WHERE ym=(SELECT date/100 FROM vouchers WHERE id=" + a + ".voucher);";
}

std::vector<std::string> statements() {
    return {
        "CREATE TABLE IF NOT EXISTS party_month_sums(ym INTEGER NOT NULL, vtype INTEGER NOT NULL, branch INTEGER NOT "
        "NULL, tender INTEGER NOT NULL, hi INTEGER NOT NULL, lo INTEGER NOT NULL, neg INTEGER NOT NULL, PRIMARY "
        "KEY(ym, vtype, branch, tender))",
        "CREATE TRIGGER IF NOT EXISTS pm_entry_insert AFTER INSERT ON entries BEGIN " + forget_entry_month("new") +
            " END",
        "CREATE TRIGGER IF NOT EXISTS pm_entry_delete AFTER DELETE ON entries BEGIN " + forget_entry_month("old") +
            " END",
        "CREATE TRIGGER IF NOT EXISTS pm_entry_update AFTER UPDATE OF amount, ledger, voucher ON entries BEGIN " +
            forget_entry_month("old") + forget_entry_month("new") + " END",
        "CREATE TRIGGER IF NOT EXISTS pm_voucher_insert AFTER INSERT ON vouchers BEGIN " +
            forget_voucher_month("new") + " END",
        "CREATE TRIGGER IF NOT EXISTS pm_voucher_delete BEFORE DELETE ON vouchers BEGIN " +
            forget_voucher_month("old") + " END",
        "CREATE TRIGGER IF NOT EXISTS pm_voucher_update AFTER UPDATE OF date, vtype, party, posting, optional, "
        "cancelled, postdated, branch, tender ON vouchers BEGIN " +
            forget_voucher_month("old") + forget_voucher_month("new") + " END",
    };
}

bool writable(Books& b) { return sqlite3_db_readonly(b.db.handle(), "main") == 0; }

// Whether the month is stored whole.
bool stored(Books& b, int ym) {
    db::Statement st(b.db, std::string("SELECT 1 FROM party_month_sums WHERE ym=? AND ") + kWhole);
    st.bind_int(ym);
    return st.step();
}

// The sums of one voucher type and place, as abs_sum_columns makes them.
struct MonthSums {
    std::int64_t hi = 0, lo = 0, neg = 0;
};

// Adds to a sum as SQLite's SUM does, failing where it would.
void add_checked(std::int64_t& sum, std::int64_t v) {
    if (__builtin_add_overflow(sum, v, &sum)) throw std::runtime_error("integer overflow");
}

// Voucher ids further apart than this start a new run of the entries read.
constexpr std::int64_t kRunGap = 256;

// The sums of a month by voucher type and place (type, branch, tender).
using SumsByKey = std::map<std::array<std::int64_t, 3>, MonthSums>;

// A voucher of the month that counts, as the sums read it.
struct Head {
    std::int64_t id, party;
    int date;
    std::array<std::int64_t, 3> key;  // type, branch, tender
    bool party_null;
};

// The month's vouchers that count (posted, not optional, not cancelled), in
// the order of their date and id, from the one after `after_date`,
// `after_id` (after_date 0: from the month's first), `limit` of them at most
// (0: all).
std::vector<Head> month_heads(Books& b, int ym, int after_date, std::int64_t after_id, std::size_t limit) {
    std::vector<Head> heads;
    db::Statement st(b.db,
                     "SELECT v.id, v.party, v.vtype, COALESCE(v.branch,0), COALESCE(v.tender,0), v.date FROM vouchers "
                     "v WHERE v.date BETWEEN ?1 AND ?2 AND (v.date>?3 OR v.id>?4) AND v.posting=1 AND v.optional=0 "
                     "AND v.cancelled=0 ORDER BY v.date, v.id LIMIT ?5");
    st.bind_int(after_date != 0 ? after_date : ym * 100 + 1).bind_int(month_end(ym * 100 + 1));
    st.bind_int(after_date != 0 ? after_date : 0).bind_int(after_date != 0 ? after_id : 0);
    st.bind_int(limit != 0 ? static_cast<std::int64_t>(limit) : -1);
    while (st.step())
        heads.push_back({sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1), sqlite3_column_int(st, 5),
                         {sqlite3_column_int64(st, 2), sqlite3_column_int64(st, 3), sqlite3_column_int64(st, 4)},
                         sqlite3_column_type(st, 1) == SQLITE_NULL});
    return heads;
}

// Adds the party amounts of the vouchers `heads` (sorted here by id) to
// `out`, reading their entries along the entries' index by runs of voucher
// ids rather than sought voucher by voucher (a month's vouchers are mostly
// one run of ids; the vouchers of other months inside a run are passed
// over). Over all of a month's vouchers, in one call or in several: what one
// grouped statement over the vouchers joined to their party's entries gives,
// exactly.
void add_head_sums(Books& b, std::vector<Head>& heads, SumsByKey& out) {
    std::sort(heads.begin(), heads.end(), [](const Head& x, const Head& y) { return x.id < y.id; });
    db::Statement entries(b.db,
                          "SELECT voucher, ledger, amount FROM entries WHERE voucher BETWEEN ? AND ? ORDER BY voucher");
    for (std::size_t first = 0; first < heads.size();) {
        std::size_t last = first;
        while (last + 1 < heads.size() && heads[last + 1].id - heads[last].id <= kRunGap) ++last;
        entries.bind_int(heads[first].id).bind_int(heads[last].id);
        std::size_t at = first;
        while (entries.step()) {
            const std::int64_t voucher = sqlite3_column_int64(entries, 0);
            while (at <= last && heads[at].id < voucher) ++at;
            if (at > last) break;
            const Head& h = heads[at];
            if (h.id != voucher || h.party_null || sqlite3_column_int64(entries, 1) != h.party) continue;
            const db::AbsSumParts parts = db::abs_sum_parts(sqlite3_column_int64(entries, 2));
            MonthSums& sums = out[h.key];
            add_checked(sums.hi, parts.hi);
            add_checked(sums.lo, parts.lo);
            add_checked(sums.neg, parts.neg);
        }
        entries.run();
        first = last + 1;
    }
}

// Writes the month's rows of `month` and its marker, in one savepoint, with
// the sums of the vouchers after `after_date`, `after_id` read inside it
// first (month_heads; after_date 0: every voucher of the month); false when
// the month could not be stored (nothing is then).
bool write_month(Books& b, int ym, SumsByKey& month, int after_date, std::int64_t after_id) {
    const std::int64_t before = sqlite3_total_changes64(b.db.handle());
    bool done = false;
    try {
        db::Transaction tx(b.db);
        std::vector<Head> heads = month_heads(b, ym, after_date, after_id, 0);
        add_head_sums(b, heads, month);
        db::Statement put(b.db, "INSERT INTO party_month_sums(ym, vtype, branch, tender, hi, lo, neg) "
                                "VALUES(?, ?, ?, ?, ?, ?, ?)");
        for (const auto& [key, sums] : month) {
            put.bind_int(ym).bind_int(key[0]).bind_int(key[1]).bind_int(key[2]);
            put.bind_int(sums.hi).bind_int(sums.lo).bind_int(sums.neg);
            put.run();
        }
        db::Statement whole(b.db, "INSERT INTO party_month_sums(ym, vtype, branch, tender, hi, lo, neg) "
                                  "VALUES(?, 0, -1, -1, 0, 0, 0)");
        whole.bind_int(ym);
        whole.run();
        tx.commit();
        done = true;
    } catch (const std::exception&) {
        // Nothing is stored; the caller sums the vouchers.
    }
    b.db.add_quiet_changes(sqlite3_total_changes64(b.db.handle()) - before);
    return done;
}

// Stores the month from its vouchers, in one savepoint; false when it could
// not be stored (nothing is then).
bool store(Books& b, int ym) {
    if (!writable(b)) return false;
    SumsByKey month;
    return write_month(b, ym, month, 0, 0);
}

// The month store_party_month_part is reading in parts, for the books as
// they were when its last part was read.
struct MonthInParts {
    const Books* books = nullptr;
    std::string path;
    std::uint64_t generation = 0;
    std::uint64_t rollbacks = 0;
    std::int64_t changes = 0;
    int ym = 0;
    int last_date = 0;         // the date and id of the last voucher read (date 0: none yet)
    std::int64_t last_id = 0;
    SumsByKey sums;            // of the vouchers read so far
};

thread_local MonthInParts month_in_parts;

}  // namespace

void ensure_party_month(Books& books) {
    for (const std::string& sql : statements()) exec_sql(books.db, sql);
}

bool& party_month_store_on() {
    static bool on = true;
    return on;
}

bool party_month_missing(Books& books, int ym) {
    if (!party_month_store_on() || ym % 100 < 1 || ym % 100 > 12 || !writable(books)) return false;
    if (month_end(ym * 100 + 1) > books.working_date) return false;
    return !stored(books, ym);
}

bool store_party_month(Books& books, int ym) { return party_month_missing(books, ym) && store(books, ym); }

std::size_t& party_month_part_vouchers() {
    // A step of some 4 ms on the million-voucher company, whose months hold
    // some 42,000 vouchers each.
    static std::size_t vouchers = 4000;
    return vouchers;
}

std::int64_t party_month_part_steps(Books& books) {
    const std::int64_t ids = db::query_int(books.db, "SELECT COALESCE(MAX(id),0) FROM vouchers", 0, false);
    return ids / static_cast<std::int64_t>(std::max<std::size_t>(party_month_part_vouchers(), 1)) + 2;
}

bool store_party_month_part(Books& books, int ym, std::size_t vouchers) {
    MonthInParts& p = month_in_parts;
    if (!party_month_missing(books, ym)) {
        if (p.books == &books && p.ym == ym) p = MonthInParts{};
        return false;
    }
    // The parts read so far hold for the books as they are now only when
    // nothing was written through the connection since (a write deletes the
    // month's stored rows, not the sums kept here): else the month starts
    // again from its first voucher.
    const bool going = p.books == &books && p.path == books.db_path && p.generation == books.db.generation() &&
                       p.changes == books.db.changes() && p.rollbacks == books.db.rollbacks() && p.ym == ym &&
                       p.last_date != 0;
    if (!going) {
        p = MonthInParts{};
        p.books = &books;
        p.path = books.db_path;
        p.generation = books.db.generation();
        p.ym = ym;
    }
    const std::size_t limit = std::max<std::size_t>(vouchers, 1);
    bool more = false;
    try {
        std::vector<Head> heads = month_heads(books, ym, p.last_date, p.last_id, limit);
        more = heads.size() >= limit;
        if (!heads.empty()) {
            // In the order of their date and id: the next part starts after the last.
            p.last_date = heads.back().date;
            p.last_id = heads.back().id;
        }
        add_head_sums(books, heads, p.sums);
    } catch (const std::exception&) {
        p = MonthInParts{};
        return false;  // nothing is stored; the month's reader stores it
    }
    if (more) {
        p.changes = books.db.changes();
        p.rollbacks = books.db.rollbacks();
        return true;
    }
    // The month's last vouchers are read: it is stored in one savepoint, as
    // a whole store stores it (which reads the vouchers after the last read
    // again inside it: none, since nothing was written meanwhile).
    SumsByKey month = std::move(p.sums);
    const int last_date = p.last_date;
    const std::int64_t last_id = p.last_id;
    p = MonthInParts{};
    write_month(books, ym, month, last_date, last_id);
    return false;
}

bool party_month_sums(Books& books, int ym, const std::string& first, const std::string& second, __int128& first_sum,
                      __int128& second_sum) {
    first_sum = second_sum = 0;
    if (!party_month_store_on() || ym % 100 < 1 || ym % 100 > 12) return false;
    // Every post-dated voucher of the month counts only once the working
    // date has passed its end.
    if (month_end(ym * 100 + 1) > books.working_date) return false;
    if (!stored(books, ym) && !store(books, ym)) return false;
    db::Statement st(books.db,
                     "SELECT t.base=?1, m.hi, m.lo, m.neg FROM party_month_sums m JOIN vtypes t ON t.id=m.vtype WHERE "
                     "m.ym=?3 AND t.base IN (?1, ?2)" + books.place_condition("m"));
    st.bind_text(first).bind_text(second).bind_int(ym);
    while (st.step()) {
        const __int128 sum = db::abs_sum(st, 1);
        (sqlite3_column_int(st, 0) ? first_sum : second_sum) += sum;
    }
    return true;
}
