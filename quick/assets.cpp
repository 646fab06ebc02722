// The fixed-asset register: openings from one totals pass up to the day
// before the period, the period's entries of each asset ledger read in date
// order. Sums are taken in 128 bits and held at the 64-bit bounds.
#include "quick/assets.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <map>

#include "books/books.h"
#include "foundation/dates.h"

namespace quick {

namespace {

// Works out how each asset ledger's balance moved over a period. The opening comes from the totals
// before the period or from the ledger itself, the entries are split by sign into additions and
// disposals, and the closing follows from these. held64 narrows the wide sums only when they go
// into a row.
std::int64_t held64(__int128 v) {
    constexpr __int128 hi = std::numeric_limits<std::int64_t>::max();
    constexpr __int128 lo = std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(std::clamp(v, lo, hi));
}

}  // namespace

std::vector<AssetRow> asset_register(Books& books, int from, int to) {
    const int before = add_days(from, -1);
    const int start = books.company.books_from;
    const std::map<std::int64_t, LedgerTotals> totals = books.all_ledger_totals(start, before);
    const std::string sql = "SELECT v.date, e.amount FROM entries e JOIN vouchers v ON v.id=e.voucher WHERE "
                            "e.ledger=?1 AND v.date BETWEEN ?2 AND ?3 AND " +
                            books.posting_filter("v") + " ORDER BY v.date";
    std::vector<AssetRow> rows;
    for (const Ledger& l : books.ledgers) {
        if (!books.ledger_is_under(l.id, "Fixed Assets")) continue;
        AssetRow r;
        r.ledger = l.id;
        r.name = l.name;
        const auto t = totals.find(l.id);
        // When the period begins on or before the first day of the books there is no earlier
        // stretch to sum, so the ledger's own opening stands.
        if (start < from && t != totals.end())
            r.opening = held64(static_cast<__int128>(t->second.opening) + t->second.debit - t->second.credit);
        else
            r.opening = l.opening;
        __int128 additions = 0, disposals = 0;
        db::Statement st(books.db, sql);
        st.bind_int(l.id).bind_int(from).bind_int(to);
        while (st.step()) {
            const std::int64_t amount = sqlite3_column_int64(st, 1);
            if (amount > 0) {
                additions += amount;
                ++r.additions_count;
                // 0 means none yet; the first positive row is the earliest because the query sorts
                // by date.
                if (r.first_addition == 0) r.first_addition = sqlite3_column_int(st, 0);
            } else {
                disposals -= static_cast<__int128>(amount);
            }
        }
        r.additions = held64(additions);
        r.disposals = held64(disposals);
        // Uses the sums before they are held: 1000 opening, 500 added and 200 disposed give 1300.
        r.closing = held64(static_cast<__int128>(r.opening) + additions - disposals);
        r.dep_rate = l.dep_on ? l.dep_rate : 0;
        r.dep_method = l.dep_method.empty() ? "WDV" : l.dep_method;
        // An asset bought and sold within the period closes at 0 but still gets its row.
        if (r.opening != 0 || r.additions != 0 || r.disposals != 0) rows.push_back(std::move(r));
    }
    return rows;
}

}  // namespace quick
