#pragma once
// Saving a long list of vouchers in steps, as one unit of work: the job holds
// one savepoint from construction until the last voucher is saved, each
// voucher goes through Books::save_voucher inside it (with its own history
// row, plus one summary row for the batch), and a job dropped before
// it finishes (stopped by the user, or after a failed save) rolls everything
// back. While the job holds its savepoint no other code may leave a savepoint
// of its own open on the same connection.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "books/voucher.h"
#include "foundation/db.h"

class Books;

// One planned voucher of a batch. The saver reads only `voucher` (complete
// except for its number when its type numbers automatically) and `receipt`
// (the receipt voucher a generated sale follows, 0 when none); other users of
// the record may carry more members beside them. Code reads the members by
// name, never by position.
struct PlannedSale {
    Voucher voucher;
    std::int64_t receipt = 0;
};

class SalesSaver {
public:
    // Opens the job's savepoint; a failure throws and no job exists. The list
    // belongs to the caller, who keeps it alive and unchanged while the job runs.
    SalesSaver(Books& books, const std::vector<PlannedSale>* sales);
    SalesSaver(const SalesSaver&) = delete;
    SalesSaver& operator=(const SalesSaver&) = delete;
    ~SalesSaver() = default;  // an open savepoint rolls back with tx

    // Saves up to n more records; true while records remain, false once the
    // list is saved and committed (and on every later call). A failed save
    // throws its message; the savepoint stays open for the owner to drop.
    // Once SQLite has undone the batch by itself (a full disk, an I/O error)
    // every call throws Database::lost_transaction_message and saves nothing.
    bool step(int n);

    // "Generate Sales"; other users put their own title here. It decides the
    // name of the batch's history row.
    std::string title = "Generate Sales";
    // What each voucher's own history row says it was: "Generated" for
    // generated sales; other users put their own ("Imported").
    std::string voucher_action = "Generated";
    Books& books;
    const std::vector<PlannedSale>* sales;
    std::uint64_t saved = 0;                // records saved so far
    std::unique_ptr<db::Transaction> tx;    // absent once committed
};
