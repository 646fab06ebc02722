// Which ledgers of a business are the parties its group shares: customers
// and suppliers other than the reserved ledger, the walk-in customer and
// employees.
#include "dims/bgroup_common_party.h"

#include "books/books.h"

namespace bgroup {

bool is_common_party(Books& books, const Ledger& ledger) {
    if (ledger.reserved || ledger.name == "Walk-in Customer") return false;
    if (books.get_meta("qemp." + std::to_string(ledger.id)) == "1") return false;
    return books.ledger_is_under(ledger.id, "Sundry Debtors") || books.ledger_is_under(ledger.id, "Sundry Creditors");
}

}  // namespace bgroup
