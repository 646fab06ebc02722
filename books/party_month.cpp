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

// The month's sums by voucher type and place, read in two passes: the
// month's vouchers that count, then their entries along the entries' index
// by runs of voucher ids rather than sought voucher by voucher (a month's
// vouchers are mostly one run of ids; the vouchers of other months inside a
// run are passed over). What one grouped statement over the vouchers joined
// to their party's entries gives, exactly.
std::map<std::array<std::int64_t, 3>, MonthSums> month_sums(Books& b, int ym) {
    struct Head {
        std::int64_t id, party;
        std::array<std::int64_t, 3> key;  // type, branch, tender
        bool party_null;
    };
    std::vector<Head> heads;
    {
        db::Statement st(b.db,
                         "SELECT v.id, v.party, v.vtype, COALESCE(v.branch,0), COALESCE(v.tender,0) FROM vouchers v "
                         "WHERE v.date BETWEEN ? AND ? AND v.posting=1 AND v.optional=0 AND v.cancelled=0");
        st.bind_int(ym * 100 + 1).bind_int(month_end(ym * 100 + 1));
        while (st.step())
            heads.push_back({sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1),
                             {sqlite3_column_int64(st, 2), sqlite3_column_int64(st, 3), sqlite3_column_int64(st, 4)},
                             sqlite3_column_type(st, 1) == SQLITE_NULL});
    }
    std::sort(heads.begin(), heads.end(), [](const Head& x, const Head& y) { return x.id < y.id; });
    std::map<std::array<std::int64_t, 3>, MonthSums> out;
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
    return out;
}

// Stores the month from its vouchers, in one savepoint; false when it could
// not be stored (nothing is then).
bool store(Books& b, int ym) {
    if (!writable(b)) return false;
    const std::int64_t before = sqlite3_total_changes64(b.db.handle());
    bool done = false;
    try {
        db::Transaction tx(b.db);
        db::Statement put(b.db, "INSERT INTO party_month_sums(ym, vtype, branch, tender, hi, lo, neg) "
                                "VALUES(?, ?, ?, ?, ?, ?, ?)");
        for (const auto& [key, sums] : month_sums(b, ym)) {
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
