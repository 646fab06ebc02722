#pragma once
// Record of the depreciation schedule.
#include <cstdint>

// One asset ledger in a depreciation schedule; amounts in paise.
struct DepreciationRow {
    std::int64_t ledger = 0;
    std::int64_t opening_value = 0;   // balance at the start of the period
    std::int64_t additions_full = 0;  // debits earning the full rate
    std::int64_t additions_half = 0;  // debits earning half the rate
    std::int64_t disposals = 0;       // credits, as a positive amount
    std::int64_t depreciation = 0;    // whole rupees, always above 0
};
