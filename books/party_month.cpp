// The party amounts of each whole month: the table, the triggers that delete
// a month a write may have changed, and the reader that stores a missing
// month from its vouchers.
#include "books/party_month.h"

#include <sqlite3.h>

#include <exception>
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

// Stores the month from its vouchers, in one savepoint; false when it could
// not be stored (nothing is then).
bool store(Books& b, int ym) {
    if (!writable(b)) return false;
    const std::int64_t before = sqlite3_total_changes64(b.db.handle());
    bool done = false;
    try {
        db::Transaction tx(b.db);
        db::Statement fill(b.db,
                           "INSERT INTO party_month_sums(ym, vtype, branch, tender, hi, lo, neg) SELECT ?1, v.vtype, "
                           "COALESCE(v.branch,0), COALESCE(v.tender,0), " + db::abs_sum_columns("e.amount") +
                               " FROM vouchers v JOIN entries e ON e.voucher=v.id WHERE "
                               "v.date BETWEEN ?2 AND ?3 AND +e.ledger=v.party AND v.posting=1 AND v.optional=0 AND "
                               "v.cancelled=0 GROUP BY 2, 3, 4");
        fill.bind_int(ym).bind_int(ym * 100 + 1).bind_int(month_end(ym * 100 + 1));
        fill.run();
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
