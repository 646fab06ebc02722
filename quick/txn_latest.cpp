// The newest transactions: the vouchers the transaction list keeps, found
// newest first on the date index, then made into rows by txn_rows.
#include "quick/txn_latest.h"

#include <sqlite3.h>

#include "books/books.h"
#include "books/vbase.h"
#include "quick/bills.h"

namespace quick {

std::vector<Txn> txn_latest(Books& b, std::size_t count) {
    if (count == 0) return {};
    // The same vouchers txn_list keeps: not cancelled, not optional, of the
    // working place, neither order nor stock vouchers (quotations stay). The
    // date index gives them newest first, ties by id, with no sorting.
    db::Statement st(b.db, "SELECT v.id, t.base FROM vouchers v CROSS JOIN vtypes t ON t.id=v.vtype WHERE v.date "
                           "BETWEEN ? AND 99991231 AND COALESCE(v.cancelled,0)=0 AND COALESCE(v.optional,0)=0" +
                               b.place_condition("v") + " ORDER BY v.date DESC, v.id DESC");
    st.bind_int(b.company.books_from);
    std::vector<std::int64_t> ids;
    while (ids.size() < count && st.step()) {
        const std::string base = db::column_text(st, 1);
        if (is_inventory_base(base) && base != "Quotation") continue;
        ids.push_back(sqlite3_column_int64(st, 0));
    }
    // No voucher the list keeps: the whole list is empty as well, and reading
    // it (only set-aside vouchers to pass over) fails as the list would on
    // books it cannot read.
    if (ids.empty()) return txn_list(b, b.company.books_from, 99991231, "", 0);
    return txn_rows(b, ids);
}

}  // namespace quick
