// The stepwise saver of a list of planned vouchers.
#include "books/sales_saver.h"

#include <sqlite3.h>

#include <stdexcept>

#include "books/books.h"
#include "books/schema.h"
#include "foundation/util.h"

SalesSaver::SalesSaver(Books& b, const std::vector<PlannedSale>* list) : books(b), sales(list) {
    tx = std::make_unique<db::Transaction>(books.db);
}

bool SalesSaver::step(int n) {
    const std::size_t total = sales ? sales->size() : 0;
    // A write error that made SQLite undo the whole batch stops it for good:
    // going on would save the rest one voucher at a time.
    if (tx && !tx->active()) throw std::runtime_error(db::Database::lost_transaction_message);
    // Each voucher writes its own history row through the normal save (the
    // audit trail is never switched off), naming the batch's action; the
    // batch adds one summary row.
    struct Action {
        Books& b;
        std::string before;
        ~Action() { b.batch_action = before; }
    } action{books, books.batch_action};
    books.batch_action = voucher_action;
    for (int i = 0; i < n && saved < total; ++i) {
        const PlannedSale& record = (*sales)[saved];
        Voucher copy = record.voucher;
        const std::int64_t id = books.save_voucher(copy);
        if (record.receipt != 0) {
            exec_sql(books.db, gen_links_table_sql);
            db::Statement st(books.db, "INSERT INTO gen_links(sale,receipt) VALUES(?,?)");
            st.bind_int(id).bind_int(record.receipt);
            st.run();
        }
        ++saved;
    }
    if (saved < total) return true;
    if (tx) {
        if (total > 0) {
            const PlannedSale& first = sales->front();
            const PlannedSale& last = sales->back();
            std::string noun = "entries";
            if (title == "Generate Sales") {
                const VoucherType* t = books.vtype_by_id(first.voucher.vtype);
                noun = (t ? t->name : std::string("Sales")) + " vouchers";
            }
            books.log_history("Voucher", "Generated", std::to_string(total) + " " + noun,
                              date_text(first.voucher.date) + " to " + date_text(last.voucher.date) + "  (" +
                                  title + ")");
        }
        tx->commit();
        tx.reset();
    }
    return false;
}
