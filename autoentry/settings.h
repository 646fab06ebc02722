#pragma once
// The generator's settings kept in the company's meta table: the profit rule
// (one common percentage or one per item, on cost or on the sale value) and
// the per-item limits of a generated invoice. Nothing is cached.
#include <cstdint>
#include <string>

class Books;

namespace autoentry {

struct ItemLimits {
    double min_qty = 0;    // 0 or less: no lower limit
    double max_qty = 0;    // 0 or less: no upper limit
    std::string decimals;  // "Yes", "No" or empty (as the run says)
};

// The profit % that applies to the item under the company's rule.
double profit_percent(Books& books, std::int64_t item);
// The sale rate of a unit costing `cost` rupees at p %: on the sale value
// (a margin) when on_sale is set and p is below 99, else added to the cost.
double sale_rate_for(double cost, double pct, bool on_sale);
// A percentage or quantity text read as the number at its start (0 when none).
double meta_number(const std::string& text);

ItemLimits read_item_limits(Books& books, std::int64_t item);
void write_item_limits(Books& books, std::int64_t item, const ItemLimits& limits);

}  // namespace autoentry
