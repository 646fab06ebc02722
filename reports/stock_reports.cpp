// Inventory statements built from the stock figures the books work out per
// item (each by its own valuation method): the stock summary by stock-group
// tree, the godown summary, one item's movements with a running quantity,
// and the item-wise gross profit of a period.
#include <sqlite3.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>

#include "foundation/db.h"
#include "foundation/util.h"
#include "reports/stock_reports.h"

namespace reports {

namespace {

// A little under the int64 limit of about 9.22e18 and the same in both directions, so a held
// figure can be negated without overflow.
constexpr std::int64_t kHeld = 9000000000000000000LL;  // money beyond this is held here

// a + b held within plus or minus 9e18 paise.
std::int64_t held_add(std::int64_t a, std::int64_t b) {
    // The sum is made in 128 bits, because two int64 figures can overflow before any limit is
    // tested. 9e18 plus 5 gives 9e18.
    const __int128 s = static_cast<__int128>(a) + b;
    if (s > kHeld) return kHeld;
    if (s < -kHeld) return -kHeld;
    return static_cast<std::int64_t>(s);
}

// Paise from a double number of paise: halves away from zero, NaN 0, held.
std::int64_t held_paise(double paise) {
    // NaN compares false with everything and would slip through both limit tests to llround, which
    // has no defined answer for it.
    if (std::isnan(paise)) return 0;
    // The limits come before llround, since a result outside its range is not defined either.
    // Within them 150.5 becomes 151 and -150.5 becomes -151.
    if (paise > 9e18) return kHeld;
    if (paise < -9e18) return -kHeld;
    return std::llround(paise);
}

std::string amount(std::int64_t paise) { return format_paise(paise, true); }

// The closing value with GST and cess on it.
std::int64_t value_with_tax(Books& books, const StockItem& item, const StockValue& v, int to) {
    // GST and cess are percentages added together and applied once to the closing value: 18 and 1
    // on 10000 paise give 11900. A negative cess rate counts as none, and the GST rate is the one
    // for the date given.
    const double rate = books.item_gst_rate(item, to) + (item.cess_rate > 0 ? item.cess_rate : 0.0);
    return held_paise((rate / 100 + 1) * static_cast<double>(v.closing_value));
}

std::string rate_cell(const StockValue& v) {
    // Nothing in stock means no rate, and the test also prevents a division by zero. Otherwise
    // paise become rupees per unit: 125000 paise over 50 units is 25.
    if (v.closing_qty == 0) return {};
    return rupees_cell(static_cast<double>(v.closing_value) / 100 / v.closing_qty);
}

// An item with no movement and no closing value is left out of the lines.
bool idle(const StockValue& v) {
    // The opening quantity is tested too, so an item merely carried through the period without
    // movement keeps its line.
    return v.opening_qty == 0 && v.inward_qty == 0 && v.outward_qty == 0 && v.closing_value == 0;
}

// The running totals of one stock group with its sub-groups.
struct Sum {
    // Quantities can be shown for a group only when its items share one unit. same_unit records
    // that, unit holds the first one met, and seen tells whether any item was counted at all.
    // Start from a fresh Sum, as sum_group only adds to it.
    double opening_qty = 0, inward_qty = 0, outward_qty = 0, closing_qty = 0;
    std::int64_t opening_value = 0, inward_value = 0, outward_value = 0, closing_value = 0, value_with_tax = 0;
    bool same_unit = true;
    std::string unit;
    bool seen = false;
};

// The constructor sorts groups and items under their parents and looks up each item's figures
// once; walk then writes rows into the caller's section and sum_group adds up a branch. value_of_
// may point into own_figures_, so a copy of this object would still point into the original.
class StockSummary {
public:
    StockSummary(Books& books, const RQuery& q, RSection& s) : books_(books), q_(q), s_(s) {
        // Positions are gathered by parent once, so that the walk need not search the whole list
        // again at every group.
        for (std::size_t i = 0; i < books.stock_groups.size(); ++i)
            groups_under_[books.stock_groups[i].parent].push_back(i);
        // This is either a remembered set or own_figures_ filled just now. Pointers into it are
        // kept, which is why own_figures_ is a member and not a local of the constructor.
        const StockValues& figures = stock_values_in(books, q.from, q.to, own_figures_);
        // Static, because value_of_ keeps its address after the constructor has returned.
        static const StockValue none;  // a missing item reads as all-zero figures
        value_of_.reserve(books.items.size());
        with_tax_.reserve(books.items.size());
        for (std::size_t i = 0; i < books.items.size(); ++i) {
            const StockItem& it = books.items[i];
            items_under_[it.grp].push_back(i);
            const auto found = figures.find(it.id);
            value_of_.push_back(found == figures.end() ? &none : &found->second);
            // Reads the pointer pushed on the line before, so the order matters. value_of_ and
            // with_tax_ both grow by one per item, and position i means the same item in them as
            // in books.items.
            with_tax_.push_back(value_with_tax(books, it, *value_of_.back(), q.to));
        }
    }

    // Sub-groups come before the items lying directly in g. The items of a sub-group are reached
    // only in the detailed view, and a group that got no line is not entered.
    void walk(std::int64_t g, int level) {
        if (auto it = groups_under_.find(g); it != groups_under_.end()) {
            for (std::size_t i : it->second) {
                const StockGroup& child = books_.stock_groups[i];
                if (group_line(child, level) && q_.detailed) walk(child.id, level + 1);
            }
        }
        if (auto it = items_under_.find(g); it != items_under_.end())
            for (std::size_t i : it->second) item_line(i, level);
    }

    // Adds the whole branch under g into the same Sum, at any depth. The name filter is not
    // applied here, so group lines and a group's Grand Total count items whose own lines the
    // filter hides.
    void sum_group(std::int64_t g, Sum& s) {
        if (auto it = items_under_.find(g); it != items_under_.end()) {
            for (std::size_t i : it->second) {
                const StockItem& item = books_.items[i];
                const StockValue& v = *value_of_[i];
                // Skipped before the unit is looked at, so an item without figures can neither
                // mark the group as seen nor spoil its common unit.
                if (idle(v)) continue;
                s.opening_qty += v.opening_qty;
                s.inward_qty += v.inward_qty;
                s.outward_qty += v.outward_qty;
                s.closing_qty += v.closing_qty;
                s.opening_value = held_add(s.opening_value, v.opening_value);
                s.inward_value = held_add(s.inward_value, v.inward_value);
                s.outward_value = held_add(s.outward_value, v.outward_value);
                s.closing_value = held_add(s.closing_value, v.closing_value);
                s.value_with_tax = held_add(s.value_with_tax, with_tax_[i]);
                const std::string unit = books_.item_unit(item.id);
                // The first counted item sets the unit and a later different one clears the flag
                // for good: kg, kg, nos leaves same_unit false. The test has to run before seen is
                // set.
                if (s.seen && unit != s.unit) s.same_unit = false;
                if (!s.seen) s.unit = unit;
                s.seen = true;
            }
        }
        if (auto it = groups_under_.find(g); it != groups_under_.end())
            for (std::size_t i : it->second) sum_group(books_.stock_groups[i].id, s);
    }

    bool group_line(const StockGroup& group, int level) {
        Sum s;
        sum_group(group.id, s);
        // No item in the branch has figures, so no row is written, and the false return keeps walk
        // from descending.
        if (!s.seen) return false;
        // Adding kilograms to pieces would mean nothing, so with mixed units the quantity cells
        // stay blank while the values still show.
        auto qty = [&](double x) { return s.same_unit ? format_qty(x, s.unit) : std::string(); };
        std::vector<std::string> c{std::string(static_cast<std::size_t>(2 * level), ' ') + group.name};
        if (q_.c_trans) {
            // The ten cells after the name must follow the eleven headings stock_summary sets for
            // this layout. The rate cell is left empty for a group.
            c.insert(c.end(), {qty(s.opening_qty), amount(s.opening_value), qty(s.inward_qty), amount(s.inward_value),
                               qty(s.outward_qty), amount(s.outward_value), qty(s.closing_qty), "",
                               amount(s.closing_value), amount(s.value_with_tax)});
        } else {
            std::string rate;
            // An average rate over the group needs one common unit as well as a quantity to divide
            // by.
            if (s.same_unit && s.closing_qty != 0)
                rate = rupees_cell(static_cast<double>(s.closing_value) / 100 / s.closing_qty);
            c.insert(c.end(), {"", "", qty(s.closing_qty), rate, amount(s.closing_value), amount(s.value_with_tax)});
        }
        s_.rows.emplace_back(std::move(c), level, true, link_key("stock", group.id));
        return true;
    }

    // The item at position i of the Books list.
    void item_line(std::size_t i, int level) {
        const StockItem& item = books_.items[i];
        // The filter is a case-blind match on part of the name; an empty filter lets every item
        // through.
        if (!q_.filter.empty() && !contains_nocase(item.name, q_.filter)) return;
        const StockValue& v = *value_of_[i];
        if (idle(v)) return;
        const std::string u = books_.item_unit(item.id);
        std::vector<std::string> c{std::string(static_cast<std::size_t>(2 * level), ' ') + item.name};
        if (q_.c_trans) {
            c.insert(c.end(), {format_qty(v.opening_qty, u), amount(v.opening_value), format_qty(v.inward_qty, u),
                               amount(v.inward_value), format_qty(v.outward_qty, u), amount(v.outward_value),
                               format_qty(v.closing_qty, u), rate_cell(v), amount(v.closing_value),
                               amount(with_tax_[i])});
        } else {
            c.insert(c.end(), {books_.item_hsn(item, q_.to), format_qty(books_.item_gst_rate(item, q_.to)) + "%",
                               format_qty(v.closing_qty, u), rate_cell(v), amount(v.closing_value),
                               amount(with_tax_[i])});
        }
        s_.rows.emplace_back(std::move(c), level, false, link_key("item", item.id));
    }

    // Every item's values straight from the figures: no zero test, no filter.
    Sum all_items() {
        // Only the money fields are filled. Quantities stay zero and seen stays false, which is
        // enough because the Grand Total row prints no quantities.
        Sum s;
        for (std::size_t i = 0; i < value_of_.size(); ++i) {
            const StockValue& v = *value_of_[i];
            s.opening_value = held_add(s.opening_value, v.opening_value);
            s.inward_value = held_add(s.inward_value, v.inward_value);
            s.outward_value = held_add(s.outward_value, v.outward_value);
            s.closing_value = held_add(s.closing_value, v.closing_value);
            s.value_with_tax = held_add(s.value_with_tax, with_tax_[i]);
        }
        return s;
    }

private:
    // The books, the query and the section are held by reference and must outlive this object.
    Books& books_;
    const RQuery& q_;
    RSection& s_;
    // Positions in the Books lists, in list order, by parent group.
    std::unordered_map<std::int64_t, std::vector<std::size_t>> groups_under_, items_under_;
    // Figures not remembered are worked out into here.
    StockValues own_figures_;
    // Each item's figures (read where they are kept) and value with tax, in
    // the Books list's order.
    std::vector<const StockValue*> value_of_;
    // Worked out once per item, since in the detailed view the same item is added up again for
    // each group above it.
    std::vector<std::int64_t> with_tax_;
};

std::string period_text(int from, int to) { return date_text(from) + " to " + date_text(to); }

}  // namespace

RTable stock_summary(Books& books, const RQuery& q) {
    RTable t;
    // An id of 0 asks for the whole stock; the walk then starts from the groups and items whose
    // parent is 0.
    const StockGroup* group = q.id != 0 ? books.stock_group_by_id(q.id) : nullptr;
    t.title = group ? "Stock Group Summary" : "Stock Summary";
    t.subtitle = (group ? group->name + "   " : books.company.name + "  ") + period_text(q.from, q.to);
    RSection s = q.c_trans ? RSection({"Particulars", "Opening Qty", "Value", "Inwards Qty", "Value", "Outwards Qty",
                                       "Value", "Closing Qty", "Rate", "Taxable Value", "Value with Tax"},
                                      {4, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2}, "lrrrrrrrrrr")
                           : RSection({"Particulars", "HSN/SAC", "GST %", "Quantity", "Rate", "Taxable Value",
                                       "Value with Tax"},
                                      {6, 2, 1, 2, 2, 2, 2}, "lccrrrr");
    // Rows are written straight into s, so s may be moved into the table only after the walk and
    // the total row are done.
    StockSummary sum(books, q, s);
    sum.walk(q.id, 0);
    // The total is not added up from the rows, where nested groups repeat the same money. For the
    // whole stock it takes every item in the list, even one whose group the walk cannot reach.
    Sum total;
    if (q.id != 0)
        sum.sum_group(q.id, total);
    else
        total = sum.all_items();
    if (q.c_trans)
        s.set_total({"Grand Total", "", amount(total.opening_value), "", amount(total.inward_value), "",
                     amount(total.outward_value), "", "", amount(total.closing_value), amount(total.value_with_tax)});
    else
        s.set_total({"Grand Total", "", "", "", "", amount(total.closing_value), amount(total.value_with_tax)});
    t.sections.push_back(std::move(s));
    return t;
}

RTable godown_summary(Books& books, const RQuery& q) {
    RTable t;
    t.title = "Godown Summary";
    t.subtitle = books.company.name + "  as at " + date_text(q.to);
    RSection s({"Godown / Item", "Batch", "Quantity"}, {6, 2, 2}, "llr");
    // Every item's figures are worked out once and serve every godown.
    StockValues own;
    // Counted from the start of the books, so the quantities are balances as at q.to and q.from
    // plays no part.
    const StockValues& figures = stock_values_in(books, books.company.books_from, q.to, own);
    for (const Godown& g : books.godowns) {
        if (q.id != 0 && q.id != g.id) continue;
        s.rows.emplace_back(std::vector<std::string>{g.name}, 0, true);
        // Taken after the heading is added: if the size is unchanged after the items, the godown
        // holds nothing and its heading is removed again.
        const std::size_t heading = s.rows.size();
        for (const StockItem& item : books.items) {
            const auto found = figures.find(item.id);
            if (found == figures.end()) continue;
            const std::string u = books.item_unit(item.id);
            for (const auto& [place, qty] : found->second.by_place) {
                // Quantities within 1e-9 of zero are rounding left over from adding and
                // subtracting doubles. Larger negative balances still show.
                if (place.first != g.id || std::fabs(qty) <= 1e-9) continue;
                s.rows.emplace_back(std::vector<std::string>{"  " + item.name, place.second, format_qty(qty, u)}, 1,
                                    false, link_key("item", item.id));
            }
        }
        if (s.rows.size() == heading) s.rows.pop_back();
    }
    t.sections.push_back(std::move(s));
    return t;
}

// Reads the item's moves from the beginning up to q.to. Those before q.from only build the opening
// quantity; the rest become rows. This needs the moves in date order, because an earlier one
// arriving late would change the running quantity without a row to show for it.
RTable stock_item_vouchers(Books& books, const RQuery& q) {
    RTable t;
    t.title = "Stock Item Vouchers";
    const StockItem* item = books.item_by_id(q.id);
    t.subtitle = "Stock Item: " + (item ? item->name : std::string()) + "   " + period_text(q.from, q.to);
    RSection s({"Date", "Particulars", "Vch Type", "Vch No.", "Inwards", "Value", "Outwards", "Value", "Closing"},
               {2, 4, 2, 2, 2, 2, 2, 2, 2}, "llllrrrrr");
    const std::string u = books.item_unit(q.id);
    double running = 0, in_qty = 0, out_qty = 0;
    std::int64_t in_value = 0, out_value = 0;
    bool opened = false;
    // Writes the quantity as it stands at the moment of the call, so it must run before the first
    // move of the period is added.
    auto opening_line = [&] {
        s.head.emplace_back(std::vector<std::string>{"", "Opening Balance", "", "", "", "", "", "", format_qty(running, u)},
                            0, true);
        opened = true;
    };
    for (const StockMove& m : books.stock_moves(q.id, q.to)) {
        if (m.date < q.from) {
            running += m.qty;
            continue;
        }
        if (!opened) opening_line();
        // Added after the opening line is written and before the row is, so each row shows the
        // quantity after its own move. Earlier moves of 10 and -4 open at 6; a move of -2 then
        // closes at 4.
        running += m.qty;
        std::string particulars;
        // The party's name comes first, then the godown's; with neither the text is empty except
        // for a batch.
        if (m.party != 0) {
            particulars = books.ledger_name(m.party);
        } else if (const Godown* g = books.godown_by_id(m.godown)) {
            particulars = g->name;
        }
        if (!m.batch.empty()) particulars += "  [" + m.batch + "]";
        if (m.qty >= 0) {
            in_qty += m.qty;
            in_value = held_add(in_value, m.amount);
        } else {
            // Outward moves have negative quantities, so subtracting them keeps the outward total
            // positive.
            out_qty -= m.qty;
            out_value = held_add(out_value, m.amount);
        }
        s.rows.emplace_back(
            std::vector<std::string>{date_text(m.date), particulars, m.type_name, m.number,
                                     m.qty > 0 ? format_qty(m.qty, u) : "", m.qty > 0 ? amount(m.amount) : "",
                                     m.qty < 0 ? format_qty(-m.qty, u) : "", m.qty < 0 ? amount(m.amount) : "",
                                     format_qty(running, u)},
            0, false, m.voucher != 0 ? link_key("voucher", m.voucher) : std::string());
    }
    // With no move inside the period the loop never writes the opening line, so it is written here
    // and equals the closing balance.
    if (!opened) opening_line();
    s.set_total({"", "Totals", "", "", format_qty(in_qty, u), amount(in_value), format_qty(out_qty, u),
                 amount(out_value), ""});
    s.tail.emplace_back(std::vector<std::string>{"", "Closing Balance", "", "", "", "", "", "", format_qty(running, u)},
                        0, true);
    t.sections.push_back(std::move(s));
    return t;
}

// Gives num as a percentage of den with two decimals in whole-number arithmetic, so no
// floating-point error enters. 1 of 3 gives "33.33", -1 of 3 gives "-33.33", and a den of zero
// gives "-".
std::string percent_text(std::int64_t num, std::int64_t den) {
    if (den == 0) return "-";
    // Times 10000 gives hundredths of a percent; 128 bits are needed because an int64 amount can
    // overflow when multiplied so.
    __int128 n = static_cast<__int128>(num) * 10000;
    __int128 d = den;
    // The sign is moved to the numerator, so that d is positive and the rounding below can work on
    // plain magnitudes.
    if (d < 0) {
        n = -n;
        d = -d;
    }
    const bool negative = n < 0;
    const __int128 mag = negative ? -n : n;
    const __int128 hundredths = (mag + d / 2) / d;  // halves away from zero
    const __int128 whole = hundredths / 100;
    const int cents = static_cast<int>(hundredths % 100);
    // The whole part of a percentage of int64 figures fits 128 bits; print it digit by digit.
    std::string digits;
    __int128 w = whole;
    // Running at least once gives a leading zero for percentages below one: 1 of 400 is 25
    // hundredths and prints as "0.25".
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(w % 10)));
        w /= 10;
    } while (w > 0);
    char tail[4] = {'.', static_cast<char>('0' + cents / 10), static_cast<char>('0' + cents % 10), 0};
    // The minus sign depends on the rounded figure, so a tiny negative share prints as "0.00" and
    // not "-0.00".
    return (negative && hundredths != 0 ? "-" : "") + digits + tail;
}

// Keeps the query open between calls of step, so that a long period can be read in portions. The
// second column is 1 for a voucher type based on Sales and 0 for one based on Credit Note, and
// lines come in date order.
struct ItemSalesWalk::Lines {
    db::Statement st;
    Lines(Books& books, int from, int to)
        : st(books.db,
             "SELECT i.item, t.base='Sales', i.qty, i.amount, v.date FROM vouchers v "
             "JOIN vtypes t ON t.id=v.vtype JOIN inv i ON i.voucher=v.id "
             "WHERE t.base IN ('Sales','Credit Note') AND v.date BETWEEN ? AND ? AND " +
                 books.posting_filter("v") + " ORDER BY v.date, v.id, i.seq, i.id") {
        // The first and the last day are both included, as BETWEEN counts its bounds.
        st.bind_int(from).bind_int(to);
    }
};

ItemSalesWalk::ItemSalesWalk(Books& books, int from, int to)
    : lines_(std::make_unique<Lines>(books, from, to)), reached_(from) {}

// Defined here, after Lines, because lines_ is a unique_ptr and needs the full type to delete it.
ItemSalesWalk::~ItemSalesWalk() = default;

// Reads up to the given number of lines and returns whether to call again. If the last line falls
// exactly at the end of a portion it still returns true, and the next call finds the end. Calls
// after that return false at once.
bool ItemSalesWalk::step(std::size_t rows) {
    if (!lines_) return false;
    db::Statement& st = lines_->st;
    // A request for 0 lines is read as 1, so each call moves forward and a loop around step cannot
    // hang.
    for (std::size_t n = std::max<std::size_t>(rows, 1); n > 0; --n) {
        if (!st.step()) {
            // Frees the statement at the end of the lines; the empty pointer is also the mark that
            // the walk is finished.
            lines_.reset();
            return false;
        }
        ++rows_;
        // The first line of an item creates its entry, and later lines add to the same one.
        ItemSale& sale = sales_[sqlite3_column_int64(st, 0)];
        const bool sold = sqlite3_column_int(st, 1) != 0;
        // A line without a quantity or an amount adds nothing to that sum.
        if (sqlite3_column_type(st, 2) != SQLITE_NULL) {
            const double qty = sqlite3_column_double(st, 2);
            // A credit note takes goods back, so its quantity and amount are subtracted: 10 sold
            // and 3 returned leave 7.
            sale.qty += sold ? qty : -qty;
        }
        if (sqlite3_column_type(st, 3) != SQLITE_NULL) {
            const std::int64_t value = sqlite3_column_int64(st, 3);
            sale.value = held_add(sale.value, sold ? value : -value);
        }
        // The date of the last line read. More lines of that same day may still follow in the next
        // portion.
        reached_ = sqlite3_column_int(st, 4);
    }
    return true;
}

RTable item_gross_profit(Books& books, const RQuery& q) {
    RTable t;
    t.title = "Item-wise Gross Profit";
    t.subtitle = books.company.name + "   " + period_text(q.from, q.to);
    RSection s({"Stock Item", "Sold Qty", "Sales Value", "Avg Cost", "Cost of Sales", "Gross Profit", "% on Cost",
                "% on Sale"},
               {5, 2, 2, 2, 2, 2, 1, 1}, "lrrrrrrr");
    ItemSales own_sales;
    const ItemSales& sales_of = item_sales_in(books, q.from, q.to, own_sales);
    std::int64_t sales_total = 0, cost_total = 0;
    StockValues own_figures;
    // In a period without sales the stock figures are never asked for, which spares that work.
    const StockValues* figures = nullptr;  // read at the first item sold
    for (const auto& [id, sale] : sales_of) {
        const double sold = sale.qty;
        const std::int64_t sales = sale.value;
        if (!figures) figures = &stock_values_in(books, q.from, q.to, own_figures);
        auto it = figures->find(id);
        StockValue unlisted;
        // An item with sales but no entry in the figures is valued by itself. unlisted lives
        // through this turn of the loop, as v may refer to it.
        if (it == figures->end()) unlisted = books.stock_value(id, q.from, q.to);
        const StockValue& v = it != figures->end() ? it->second : unlisted;
        // The average cost spreads opening and inward value over opening and inward quantity: 10
        // units at 1000 rupees plus 30 at 3800 give 4800 / 40 = 120 rupees, so 5 sold cost 600.
        // With nothing available the cost stays 0 and the profit equals the sales value.
        const double available = v.opening_qty + v.inward_qty;
        double avg = 0;
        std::int64_t cost = 0;
        if (available > 0) {
            avg = static_cast<double>(held_add(v.opening_value, v.inward_value)) / 100 / available;
            // The average is in rupees and the cost in paise, hence the factor 100. Rounding
            // happens only here, on the product, not on the average.
            cost = held_paise(sold * avg * 100);
        }
        const std::int64_t profit = held_add(sales, -cost);
        const StockItem* item = books.item_by_id(id);
        RRow r({item ? item->name : std::string(), format_qty(sold, books.item_unit(id)), amount(sales),
                rupees_cell(avg), amount(cost), profit == 0 ? std::string() : format_paise(profit),
                percent_text(profit, cost), percent_text(profit, sales)},
               0, false, link_key("item", id));
        // Five blanks and then the letter put the colour on the sixth column, Gross Profit: g for
        // zero or more, r for a loss.
        r.colours = std::string(5, ' ') + (profit >= 0 ? 'g' : 'r');
        s.rows.push_back(std::move(r));
        sales_total = held_add(sales_total, sales);
        cost_total = held_add(cost_total, cost);
    }
    // Worked out from the two totals, and so are the percentages beside it: averaging the items'
    // percentages would give a small sale the same weight as a large one.
    const std::int64_t gross = held_add(sales_total, -cost_total);
    s.set_total({"Total", "", amount(sales_total), "", amount(cost_total), format_paise(gross),
                 percent_text(gross, cost_total), percent_text(gross, sales_total)});
    t.sections.push_back(std::move(s));
    return t;
}

}  // namespace reports
