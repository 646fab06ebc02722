/*
 * Decides whether the stock edges need a filling pass, and runs that pass in slices. A caller
 * repeats step() until it returns false: month ends are dropped first, then a closing stock walk
 * covers the year ends, and its figures are kept once it finishes.
 */
#include "books/stock_edge_fill.h"

#include <sqlite3.h>

#include "books/books.h"
#include "books/stock_edges.h"
#include "foundation/db.h"

bool stock_edge_fill_wanted(Books& b, std::size_t lines) {
    if (!b.stock_edges || !b.db.is_open() || b.read_only || sqlite3_db_readonly(b.db.handle(), "main") == 1)
        return false;
    // Comes before the working place test because step() also drops month ends whatever the place.
    if (stock_month_ends_to_drop(b)) return true;
    if (b.working_branch != 0 || b.working_tender != 0) return false;
    if (db::query_int(b.db, "SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name='stock_edges'") == 0)
        return false;
    const int end = stock_year_ends(b).back();
    const StockEdgePlan plan = plan_stock_edges(b, end, end, true);
    if (!plan.writable) return false;
    // Counts no further than the bound: the look-up stays short on big books.
    db::Statement st(b.db,
                     "SELECT COUNT(*) FROM (SELECT 1 FROM vouchers v JOIN inv i ON i.voucher=v.id WHERE v.date>? "
                     "AND v.date<=? LIMIT ?)");
    // The extra row lets the count exceed the bound: with lines = 500 it stops at 501, which
    // answers true, while exactly 500 answers false.
    st.bind_int(plan.start).bind_int(end).bind_int(static_cast<std::int64_t>(lines) + 1);
    st.step();
    return static_cast<std::size_t>(sqlite3_column_int64(st, 0)) > lines;
}

StockEdgeFill::StockEdgeFill(Books& books) : books_(books), dates_(stock_year_ends(books)) {
    total_ = db::query_int(books_.db, "SELECT COUNT(*) FROM inv");
}

StockEdgeFill::~StockEdgeFill() = default;

std::int64_t StockEdgeFill::rows_read() const { return walk_ ? walk_->rows_read() : 0; }

bool StockEdgeFill::step(std::size_t rows) {
    if (over_) return false;
    if (dropping_) {
        dropping_ = drop_stock_month_end(books_);
        return true;
    }
    if (books_.working_branch != 0 || books_.working_tender != 0) {
        over_ = true;  // a working place's walks store its own edges
        return false;
    }
    if (!walk_) {
        // Taken before the walk's first read, so keep_stock_values gets the counters as they stood
        // when the figures were begun.
        changes_ = books_.db.changes();
        rollbacks_ = books_.db.rollbacks();
        walk_ = std::make_unique<ClosingStockWalk>(books_, dates_);
    }
    if (walk_->step(rows)) return true;
    over_ = true;
    keep_stock_values(books_, dates_, walk_->values(), changes_, rollbacks_);
    return false;
}
