// The count of saved vouchers of a voucher type (every state).
#include "books/vtype_use.h"

#include "books/books.h"
#include "foundation/db.h"

std::int64_t vtype_voucher_count(Books& books, std::int64_t vtype_id) {
    return db::query_int(books.db, "SELECT COUNT(*) FROM vouchers WHERE vtype=?", vtype_id, true);
}
