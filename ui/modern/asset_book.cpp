// Reading the asset purchase bills of a period: the bill records marked as
// asset purchases joined with their vouchers, and the section's reading in
// steps. Read only.
#include "ui/modern/asset_book.h"

#include <sqlite3.h>

#include <algorithm>

#include "books/books.h"
#include "quick/assets.h"
#include "quick/expense.h"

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

std::int64_t voucher_id_count(Books& books) {
    return db::query_int(books.db, "SELECT COALESCE(MAX(id),0) FROM vouchers", 0, false);
}

std::int64_t& assets_step_vouchers() {
    static std::int64_t limit = 20000;
    return limit;
}

bool AssetsLoad::step(StepState& st) {
    // Bills named in one step: about a tenth of a second's worth would be a
    // thousand; a hundred keeps each step short.
    constexpr std::size_t kBillsAStep = 100;
    st.total = static_cast<int>(purchases.size()) + 2;
    if (stage == 0) {
        st.text = "Reading the asset register";
        rows = quick::asset_register(books, from, to);
        stage = 1;
        st.done = 1;
        return true;
    }
    if (stage == 1) {
        st.text = "Reading the asset purchases";
        purchases = asset_purchases(books, from, to);
        stage = 2;
        st.total = static_cast<int>(purchases.size()) + 2;
        st.done = 2;
        return !purchases.empty();
    }
    const std::size_t end = std::min(purchases.size(), next + kBillsAStep);
    for (; next < end; ++next) {
        quick::Txn& t = purchases[next];
        const quick::Expense bill = quick::load_expense(books, t.id);
        t.party = bill.head;
        if (bill.supplier != 0) t.party += "  (" + books.ledger_name(bill.supplier) + ")";
    }
    st.text = "Bills read: " + std::to_string(next);
    st.done = static_cast<int>(next) + 2;
    return next < purchases.size();
}

}  // namespace mui
