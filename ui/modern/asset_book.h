#pragma once
// The asset purchase bills of a period as the Fixed Assets section lists
// them: found through their bill records rather than by naming every voucher
// of the period, so that a year of a million vouchers reads only the bills.
#include <vector>

#include "quick/records.h"

class Books;

namespace mui {

// The asset purchases (expense bills marked as asset purchases) dated from
// `from` to `to`, newest first, leaving out cancelled and optional vouchers
// and those of other places: voucher id, date, type, number and the bill's
// total (its credits). The party text is left for the caller.
std::vector<quick::Txn> asset_purchases(Books& books, int from, int to);

}  // namespace mui
