#pragma once
// The newest transactions of the whole books, as the transaction list gives
// them, read from the newest voucher backwards so that a company of years is
// not listed whole for a handful of rows. Read only.
#include <cstddef>
#include <vector>

#include "quick/records.h"

class Books;

namespace quick {

// The first `count` rows of txn_list over the whole books (from their start,
// every base, every party), newest first, with the same texts, amounts and
// paid states. Reads the vouchers newest first through the date index and
// stops once `count` of them are kept.
std::vector<Txn> txn_latest(Books& b, std::size_t count);

}  // namespace quick
