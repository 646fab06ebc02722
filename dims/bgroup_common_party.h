#pragma once
// Which ledgers of a business are the parties its group shares.
#include "books/records.h"

class Books;

namespace bgroup {

// Under Sundry Debtors or Sundry Creditors, not reserved, not "Walk-in
// Customer", not an employee (meta "qemp." + id is "1").
bool is_common_party(Books& books, const Ledger& ledger);

}  // namespace bgroup
