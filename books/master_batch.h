#pragma once
// Saving many masters in a row (an Excel import) without reloading every
// master list after each save: while a MasterBatch lives, a ledger, stock
// item, unit or stock group save puts the saved record into the lists and
// indexes in memory, and the lists are read again once when the batch ends.
// The records saved, their checks and their history rows are those of a
// single save; only the reload is put off.
#include "books/books.h"

class MasterBatch {
public:
    explicit MasterBatch(Books& books);
    // Whether a batch is open on these books.
    static bool active(const Books& books);
    // Reads every master list again (also after a failure, so the lists match
    // what the database holds once the caller's savepoint has ended: declare
    // the batch before the savepoint guard).
    ~MasterBatch();
    MasterBatch(const MasterBatch&) = delete;
    MasterBatch& operator=(const MasterBatch&) = delete;

private:
    Books& books_;
    bool outer_;  // the first batch on these books (the one that reloads)
};

namespace bk {

// The end of a master save: the saved record put into the lists in memory
// during a batch, otherwise every list reloaded.
void after_save(Books& books, const Ledger& saved);
void after_save(Books& books, const StockItem& saved);
void after_save(Books& books, const Unit& saved);
void after_save(Books& books, const StockGroup& saved);

}  // namespace bk
