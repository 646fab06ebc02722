// The ledger's use by vouchers before a date: two searches by index (the
// party's vouchers by date, the ledger's entries joined to their vouchers).
#include "books/ledger_use.h"

#include <sqlite3.h>

#include "books/books.h"
#include "foundation/db.h"

bool ledger_used_before(Books& books, std::int64_t ledger_id, int date) {
    db::Statement st(books.db,
                     "SELECT EXISTS(SELECT 1 FROM vouchers WHERE party=?1 AND date<?2) OR EXISTS(SELECT 1 FROM entries e "
                     "JOIN vouchers v ON v.id=e.voucher WHERE e.ledger=?1 AND v.date<?2)");
    st.bind_int(ledger_id).bind_int(date);
    return st.step() && sqlite3_column_int64(st, 0) != 0;
}
