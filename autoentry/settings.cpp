// The profit rule and the per-item limits of the sales generator.
#include "autoentry/settings.h"

#include <cstdio>

#include "books/books.h"
#include "foundation/numbers.h"
#include "foundation/text.h"

namespace autoentry {

namespace {

// Reads and writes the generator's settings as text under meta keys, with a fixed prefix followed
// by the item id for per-item values. Each call goes to the books again, so a changed setting
// counts from the next read.
std::string id_key(const char* prefix, std::int64_t item) { return prefix + std::to_string(item); }

// "%g" of a limit above 0, else the empty text.
std::string limit_text(double v) {
    if (!(v > 0)) return {};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

}  // namespace

double meta_number(const std::string& text) { return parse_double(text); }

double profit_percent(Books& books, std::int64_t item) {
    if (books.get_meta("profit_mode", "same") == "item") {
        // A blank text falls through to the common margin, while a stored "0" counts as the item's
        // own 0 %.
        const std::string own = books.get_meta(id_key("profit_i_", item));
        if (!trim(own).empty()) return meta_number(own);
    }
    return meta_number(books.get_meta("profit_margin", "10"));
}

double sale_rate_for(double cost, double pct, bool on_sale) {
    // A cost of 80 at 20 % gives 100 on the sale value but 96 on cost. The bound keeps the divisor
    // from reaching zero at 100 %.
    if (on_sale && pct < 99) return cost / (1 - pct / 100);
    return cost * (1 + pct / 100);
}

ItemLimits read_item_limits(Books& books, std::int64_t item) {
    ItemLimits l;
    l.min_qty = meta_number(books.get_meta(id_key("gen_imin_", item), "0"));
    l.max_qty = meta_number(books.get_meta(id_key("gen_imax_", item), "0"));
    l.decimals = books.get_meta(id_key("gen_idec_", item));
    return l;
}

void write_item_limits(Books& books, std::int64_t item, const ItemLimits& limits) {
    books.set_meta(id_key("gen_imin_", item), limit_text(limits.min_qty));
    books.set_meta(id_key("gen_imax_", item), limit_text(limits.max_qty));
    books.set_meta(id_key("gen_idec_", item), limits.decimals);
}

}  // namespace autoentry
