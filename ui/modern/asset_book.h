#pragma once
// The asset purchase bills of a period as the Fixed Assets section lists
// them: found through their bill records rather than by naming every voucher
// of the period, so that a year of a million vouchers reads only the bills;
// and the section's reading in steps (AssetsLoad).
#include <cstdint>
#include <vector>

#include "app/jobs.h"

#include "quick/records.h"

class Books;

namespace mui {

// The asset purchases (expense bills marked as asset purchases) dated from
// `from` to `to`, newest first, leaving out cancelled and optional vouchers
// and those of other places: voucher id, date, type, number and the bill's
// total (its credits). The party text is left for the caller.
std::vector<quick::Txn> asset_purchases(Books& books, int from, int to);

// The highest voucher id, which stands for the number of vouchers.
std::int64_t voucher_id_count(Books& books);

// Vouchers (by the highest id) from which Fixed Assets reads behind the
// progress screen.
std::int64_t& assets_step_vouchers();

// The reading of Fixed Assets for a period in steps: the register, the
// purchase bills, then each bill's asset and supplier a run of bills a step.
struct AssetsLoad {
    Books& books;
    int from = 0, to = 0;
    std::vector<quick::AssetRow> rows;
    std::vector<quick::Txn> purchases;
    int stage = 0;
    std::size_t next = 0;  // the next bill to name

    AssetsLoad(Books& b, int f, int t) : books(b), from(f), to(t) {}
    // One step; false once everything is read.
    bool step(StepState& st);
};

}  // namespace mui
