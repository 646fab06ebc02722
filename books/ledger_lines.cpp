// The posted lines of one ledger in a period: one query over the entries,
// their vouchers and voucher types.
#include "books/ledger_lines.h"

#include <sqlite3.h>

#include "books/books.h"

// Runs one query and copies its rows into memory in date, voucher and entry order. Both end dates
// are included, and a from after to gives an empty list.
std::vector<LedgerLine> ledger_lines(Books& books, std::int64_t ledger, int from, int to) {
    std::vector<LedgerLine> lines;
    // A row stands for an entry, not a voucher: one that posts twice to this ledger gives two
    // lines.
    db::Statement st(books.db,
                     "SELECT v.id, v.date, t.name, COALESCE(v.number,''), e.amount, COALESCE(v.narration,'') "
                     "FROM entries e JOIN vouchers v ON v.id=e.voucher JOIN vtypes t ON t.id=v.vtype "
                     "WHERE e.ledger=? AND v.date BETWEEN ? AND ? AND " +
                         books.posting_filter("v") + " ORDER BY v.date, v.id, e.id");
    st.bind_int(ledger).bind_int(from).bind_int(to);
    while (st.step()) {
        LedgerLine l;
        // Column numbers follow the SELECT list, so reordering it means renumbering these reads.
        l.voucher = sqlite3_column_int64(st, 0);
        l.date = sqlite3_column_int(st, 1);
        l.type = db::column_text(st, 2);
        l.number = db::column_text(st, 3);
        l.amount = sqlite3_column_int64(st, 4);
        l.narration = db::column_text(st, 5);
        lines.push_back(std::move(l));
    }
    return lines;
}
