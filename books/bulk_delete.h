#pragma once
// Deleting a list of vouchers in steps, as one unit of work: the job holds one
// savepoint from construction until the last voucher is gone, so a progress
// screen can show the work and stopping (cancel, or dropping the job) undoes
// all of it. While the job holds its savepoint no other code may leave a
// savepoint of its own open on the same connection.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/db.h"

class Books;

class BulkDelete {
public:
    // Needs the right "delete_vouchers" (a refusal throws and opens nothing);
    // opens the job's savepoint.
    BulkDelete(Books& books, std::vector<std::int64_t> ids);
    BulkDelete(const BulkDelete&) = delete;
    BulkDelete& operator=(const BulkDelete&) = delete;
    ~BulkDelete();  // an open savepoint rolls back, as with cancel

    // Deletes up to n more vouchers; true while some remain, false once all
    // are deleted and committed (and on every later call, also after cancel).
    // A failed delete throws "step: " + SQLite's message and leaves the
    // savepoint open. Once SQLite has undone the job by itself (a full disk,
    // an I/O error) every call throws Database::lost_transaction_message.
    bool step(int n);
    // Undoes everything deleted so far; the numbers voucher numbering
    // remembers are worked out afresh.
    void cancel();

    Books& books;
    std::vector<std::int64_t> ids;          // in the order given
    std::size_t saved = 0;                  // how many ids have been processed
    std::size_t deleted = 0;                // vouchers those ids really removed
    std::unique_ptr<db::Transaction> tx;    // absent once committed or cancelled
};
