#pragma once
// The fixed-asset register of a period: every ledger under Fixed Assets with
// its value at the start, additions, disposals, value at the end and its
// depreciation setting. Read only.
#include <vector>

#include "quick/records.h"

class Books;

namespace quick {

// The rows of the period from..to in ledger-list order; a ledger with no
// opening, additions or disposals is left out.
std::vector<AssetRow> asset_register(Books& books, int from, int to);

}  // namespace quick
