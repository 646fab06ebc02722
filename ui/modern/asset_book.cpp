// Reading the asset purchase bills of a period: the bill records marked as
// asset purchases joined with their vouchers. Read only.
#include "ui/modern/asset_book.h"

#include <sqlite3.h>

#include "books/books.h"

namespace mui {

std::vector<quick::Txn> asset_purchases(Books& books, int from, int to) {
    // The bill records lie under "qexp." + voucher id; "1" first marks an asset.
    db::Statement st(books.db,
                     "SELECT v.id, v.date, t.name, t.base, COALESCE(v.number,''), "
                     "(SELECT -COALESCE(SUM(amount),0) FROM entries WHERE voucher=v.id AND amount<0) "
                     "FROM meta m JOIN vouchers v ON v.id=CAST(substr(m.k,6) AS INTEGER) "
                     "JOIN vtypes t ON t.id=v.vtype "
                     "WHERE m.k>='qexp.' AND m.k<'qexp/' AND substr(m.v,1,1)='1' AND v.date BETWEEN ? AND ? "
                     "AND COALESCE(v.cancelled,0)=0 AND COALESCE(v.optional,0)=0" +
                         books.place_condition("v") + " ORDER BY v.date DESC, v.id DESC");
    st.bind_int(from).bind_int(to);
    std::vector<quick::Txn> out;
    while (st.step()) {
        quick::Txn t;
        t.id = sqlite3_column_int64(st, 0);
        t.date = sqlite3_column_int(st, 1);
        t.vtype = db::column_text(st, 2);
        t.base = db::column_text(st, 3);
        t.number = db::column_text(st, 4);
        t.amount = sqlite3_column_int64(st, 5);
        out.push_back(std::move(t));
    }
    return out;
}

}  // namespace mui
