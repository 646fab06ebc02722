// Filling one slot of a generator run: items chosen from stock and fitted to
// the slot's amount, or the slot's own fixed lines priced and placed.
#include <algorithm>
#include <cmath>

#include "autoentry/sales_plan.h"
#include "autoentry/settings.h"
#include "books/books.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"

namespace autoentry {

namespace {

// Fills one invoice slot and hands the result to make_sale. A slot without lines goes through
// candidates, a weighted draw, and several passes that bring the running total towards the target;
// a slot with fixed lines only needs batch, rate and cost. Both first advance each item's stock to
// the slot's date, and since stock never moves backwards, slots have to be filled in date order.
// Targets and running totals are rupees with tax, while line amounts are paise without tax. The
// random draws share one generator, so adding or dropping one changes every later choice of the
// run.
constexpr double kEps = 0.000000001;

// Cost of one unit: the average inward value, else the standard rate.
double unit_cost(const StockState& s) {
    // Goods worth 5000 rupees over 50 units cost 100 each. Without a positive quantity and value
    // the average means nothing, so the standard rate stands in.
    const double in = s.bought + s.opening;
    if (in > 0 && s.inward_value > 0) return s.inward_value / in;
    return s.rate;
}

double weight_of(const StockState& s) {
    if (s.bought > 0) return s.bought;
    if (s.opening > 0) return s.opening;
    // Keeps the weight above zero, so an item without purchases or opening stock can still be
    // drawn.
    return 1;
}

// The rate written on a line: its paise over its quantity, to whole paise.
double line_rate(std::int64_t amount, double qty) {
    if (!(qty > 0)) return 0;
    return std::round(static_cast<double>(amount) / qty) / 100.0;
}

// Three places match the finest step of 0.001 and clear the floating-point residue of repeated
// additions.
double round3(double q) { return std::round(q * 1000) / 1000; }

struct Candidate {
    std::int64_t item = 0;
    double available = 0;
    double weight = 0;
    double rate = 0;
    double gst_rate = 0;
    double cost = 0;
    std::string batch;
};

// What a line of the invoice being assembled carries beside its InvLine.
struct LineInfo {
    // Percent; the entries run parallel to the invoice lines, so both lists must grow together.
    double gst = 0;
    double cost = 0;
};

}  // namespace

double SalesPlanner::qty_step(std::int64_t item) const {
    const auto it = stock.find(item);
    bool decimals = request.qdec;
    // The item's own setting overrides the run's; a non-empty text other than "Yes" means whole
    // units.
    if (it != stock.end() && !it->second.decimals.empty()) decimals = it->second.decimals == "Yes";
    if (!decimals) return 1;
    const StockItem* si = books.item_by_id(item);
    const Unit* u = si ? books.unit_by_id(si->unit) : nullptr;
    if (!u) return 1;
    // Two decimals give a step of 0.01, and more than three are treated as three.
    return 1.0 / std::pow(10.0, std::clamp(u->decimals, 0, 3));
}

double SalesPlanner::floor_to_step(std::int64_t item, double x) const {
    const double s = qty_step(item);
    // In floating point 0.3 / 0.1 falls just short of 3, and a bare floor would lose a whole step;
    // the small addition prevents that.
    return s * std::floor(x / s + kEps);
}

double SalesPlanner::raise_to_step(std::int64_t item, double x) const {
    const double s = qty_step(item);
    return s * std::ceil(x / s - kEps);
}

std::int64_t SalesPlanner::first_godown() const {
    const Godown* first = nullptr;
    // The first name in sort order wins whatever the order of the list; with no godown the id is
    // 0.
    for (const Godown& g : books.godowns)
        if (!first || g.name < first->name) first = &g;
    return first ? first->id : 0;
}

bool SalesPlanner::sales_from_stock(const SaleSlot& slot) {
    const double target = static_cast<double>(slot.amount) / 100.0;
    double made = 0;
    double cost = 0;
    const bool negative = request.allow_negative;

    std::vector<Candidate> candidates;
    for (const StockItem& item : books.items) {
        const auto it = stock.find(item.id);
        if (it == stock.end()) continue;
        StockState& s = it->second;
        // Must come before the quantity and cost are read, or purchases up to the slot's date
        // would be missed.
        advance_stock(s, slot.date);
        const double step = qty_step(item.id);
        if (!negative && s.qty < step) continue;
        Candidate c;
        c.item = item.id;
        c.cost = unit_cost(s);
        c.rate = sale_rate_for(c.cost, s.profit_pct, profit_on_sale);
        c.weight = weight_of(s);
        // The rate is a divisor later on, so zero and NaN are both turned away here.
        if (!(c.rate > 0)) continue;
        if (s.keeps_batches) {
            // The fullest named batch is taken. With negative stock allowed even an overdrawn
            // batch qualifies; otherwise it must hold more than zero. An item with no such batch
            // is passed over.
            double bar = negative ? -1e18 : 0;
            bool found = false;
            for (const auto& [name, q] : s.batches) {
                if (!name.empty() && q > bar) {
                    bar = q;
                    c.batch = name;
                    found = true;
                }
            }
            if (!found) continue;
            c.available = negative ? s.qty : bar;
        } else {
            c.available = s.qty;
        }
        c.gst_rate = books.item_gst_rate(item, slot.date);
        candidates.push_back(std::move(c));
    }
    if (candidates.empty()) {
        messages += date_text(slot.date) + ": no stock to sell (" + format_paise(slot.amount) + " not made)\n";
        return false;
    }

    std::vector<Candidate> pool;
    // Prefers items of which one step, tax included, fits the target; if none does, all candidates
    // stay in play.
    for (const Candidate& c : candidates)
        if ((1 + c.gst_rate / 100) * c.rate * qty_step(c.item) <= target) pool.push_back(c);
    if (pool.empty()) pool = candidates;

    auto n = static_cast<std::size_t>(draw_int(request.lmin, request.lmax));
    n = std::min(n, pool.size());
    std::vector<Candidate> taken;
    for (std::size_t k = 0; k < n; ++k) {
        double total_weight = 0;
        for (const Candidate& c : pool) total_weight += c.weight;
        double u = draw_unit();
        if (u >= 1) u = 0.9999999999999999;
        double x = u * total_weight;
        // Stands if rounding leaves x slightly above zero after all weights are subtracted. With
        // weights 3 and 1, a draw of 0.5 gives x = 2 and picks the first; 0.8 gives 3.2 and picks
        // the second.
        std::size_t pick = pool.size() - 1;
        for (std::size_t i = 0; i < pool.size(); ++i) {
            x -= pool[i].weight;
            if (x <= 0) {
                pick = i;
                break;
            }
        }
        taken.push_back(pool[pick]);
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(pick));
    }
    std::vector<double> factors;
    for (std::size_t k = 0; k < taken.size(); ++k) factors.push_back(draw_real(0.5, 1.5));

    const std::int64_t godown = first_godown();
    std::vector<InvLine> lines;
    std::vector<LineInfo> info;
    const auto add_line = [&](const Candidate& c, double budget) {
        const StockState& s = stock[c.item];
        const double gross = (1 + c.gst_rate / 100) * c.rate;
        // Limits are floored to the step before they cap q, so the result remains a whole number
        // of steps.
        const auto hold = [&](double q) {
            if (s.max_qty > 0) q = std::min(q, floor_to_step(c.item, s.max_qty));
            if (!negative) q = std::min(q, floor_to_step(c.item, c.available));
            return q;
        };
        double q = hold(floor_to_step(c.item, budget / gross));
        // A share too small for the item's minimum is lifted to it, but only if the dearer line
        // still fits what is left, within half a paisa.
        if (s.min_qty > 0 && q < s.min_qty) {
            q = hold(raise_to_step(c.item, s.min_qty));
            if ((target - made) + 0.005 < gross * q) return false;
        } else if (q <= 0) {
            return false;
        }
        double taxable = c.rate * q;
        if (request.txro) taxable = std::floor(taxable);
        const std::int64_t paise = rupees_to_paise(taxable);
        // Catches a quantity held down to zero and a value that rounds or floors to nothing.
        if (paise <= 0) return false;
        InvLine line;
        line.item = c.item;
        line.godown = godown;
        line.batch = c.batch;
        line.qty = q;
        line.amount = paise;
        lines.push_back(std::move(line));
        info.push_back({c.gst_rate, c.cost});
        made += (1 + c.gst_rate / 100) * static_cast<double>(paise) / 100;
        cost += q * c.cost;
        return true;
    };

    // First pass: each taken item gets its share of what is still to make.
    std::vector<Candidate> refused;
    for (std::size_t i = 0; i < taken.size(); ++i) {
        double rest = 0;
        for (std::size_t j = i; j < taken.size(); ++j) rest += factors[j];
        // Each share is taken from what is still unmade, so a shortfall passes on. With factors 1
        // and 0.5 and a target of 300 the first gets 200; if it makes only 180, the second gets
        // 120.
        if (!add_line(taken[i], (target - made) * factors[i] / rest)) refused.push_back(taken[i]);
    }
    // Refused items may still fit later, when they are offered the whole remainder instead of a
    // share.
    pool.insert(pool.end(), refused.begin(), refused.end());

    // Second pass: the cheapest lines per unit grow by whole steps.
    const auto grow_limit = [&](std::size_t i, double q, double s) {
        const StockState& st = stock[lines[i].item];
        // Stands for no limit, when negative stock is allowed and the item has no maximum.
        double k = 1e300;
        if (st.max_qty > 0) k = std::floor((st.max_qty - q) / s + kEps);
        if (!negative) k = std::min(k, std::floor((st.qty - q) / s + kEps));
        return k;
    };
    std::vector<std::size_t> order(lines.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return static_cast<double>(lines[a].amount) / lines[a].qty < static_cast<double>(lines[b].amount) / lines[b].qty;
    });
    for (const std::size_t i : order) {
        InvLine& l = lines[i];
        const double s = qty_step(l.item);
        const double q = l.qty;
        const double u = static_cast<double>(l.amount) / 100 / q * s;
        const double g = (1 + info[i].gst / 100) * u;
        if (!(g > 0)) continue;
        // Four units at 100 rupees with 18 % tax cost 29.50 a unit; with 100 left the line grows
        // by 3 units and 88.50 is made.
        double k = std::floor((target - made) / g + kEps);
        k = std::min(k, grow_limit(i, q, s));
        if (k < 1) continue;
        cost += info[i].cost * s * k;
        l.qty = round3(q + s * k);
        const std::int64_t more = rupees_to_paise(u * k);
        l.amount += more;
        made += (1 + info[i].gst / 100) * static_cast<double>(more) / 100;
    }

    // Extra items while too much is still unsold.
    for (int round = 0; round < 8; ++round) {
        // Enough is made once the gap is within 1 % of the target or one rupee, whichever is
        // larger: 50 rupees on 5000.
        if (target - made <= std::max(0.01 * target, 1.0) || pool.empty()) break;
        const auto at = static_cast<std::size_t>(draw_int(0, static_cast<std::int64_t>(pool.size()) - 1));
        const Candidate c = pool[at];
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(at));
        add_line(c, target - made);
    }

    // Last resort: one step of the cheapest taken item meets the target.
    if (!taken.empty() && lines.empty()) {
        const Candidate* best = nullptr;
        double best_gross = 0;
        for (const Candidate& c : taken) {
            const double gross = (1 + c.gst_rate / 100) * c.rate;
            if (!best || gross < best_gross) {
                best = &c;
                best_gross = gross;
            }
        }
        const double s = qty_step(best->item);
        if (negative || s <= best->available) {
            InvLine line;
            line.item = best->item;
            line.godown = godown;
            line.batch = best->batch;
            line.qty = s;
            // The price follows from the target, not from the item's rate: 118 at 18 % gives a
            // taxable 100. The total is then met, and the passes below find nothing to do.
            line.amount = rupees_to_paise(target / (1 + best->gst_rate / 100));
            lines.push_back(std::move(line));
            info.push_back({best->gst_rate, best->cost});
            made = target;
            cost += s * best->cost;
        }
    }
    if (lines.empty()) {
        messages += date_text(slot.date) + ": not enough stock for " + format_paise(slot.amount) + "\n";
        return false;
    }

    // Step adjustment: single steps that bring the invoice nearer its target.
    double diff = target - made;
    for (int round = 0; round < 3 && diff > 0.004; ++round) {
        std::size_t pick = lines.size();
        double best = 1e18;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const InvLine& l = lines[i];
            const StockState& st = stock[l.item];
            const double s = qty_step(l.item);
            const double u = static_cast<double>(l.amount) / 100 / l.qty * s;
            const double g = (1 + info[i].gst / 100) * u;
            // A step may overshoot, but by no more than the gap it closes: with 60 left a step of
            // 100 is allowed and leaves -40, which ends the loop.
            if (!(g > 0) || g / 2 > diff) continue;
            if (st.max_qty > 0 && l.qty + s > st.max_qty + kEps) continue;
            if (!negative && l.qty + s > st.qty + kEps) continue;
            if (std::fabs(diff - g) < best) {
                best = std::fabs(diff - g);
                pick = i;
            }
        }
        if (pick == lines.size()) break;
        InvLine& l = lines[pick];
        const double s = qty_step(l.item);
        const double u = static_cast<double>(l.amount) / 100 / l.qty * s;
        cost += info[pick].cost * s;
        l.qty = round3(l.qty + s);
        l.amount += rupees_to_paise(u);
        diff -= (1 + info[pick].gst / 100) * u;
    }

    // Spreading what is left over the lines' amounts.
    if (std::fabs(diff) > 0.004) {
        const std::size_t k = lines.size();
        const double each = diff / static_cast<double>(k);
        for (std::size_t i = 0; i < k; ++i) {
            const double g = 1 + info[i].gst / 100;
            std::int64_t a = 0;
            if (i + 1 < k) {
                a = rupees_to_paise(each / g);
                if (request.txro) a = a / 100 * 100;
            } else {
                a = rupees_to_paise(diff / g);
            }
            // Keeps at least one paisa on the line: with 500 paise, a cut of 600 becomes 499.
            if (a < 1 - lines[i].amount) a = 1 - lines[i].amount;
            lines[i].amount += a;
            diff -= static_cast<double>(a) / 100 * g;
        }
    }
    // Has to wait until the amounts are final.
    for (InvLine& l : lines) l.rate = line_rate(l.amount, l.qty);
    return make_sale(slot.date, slot.party, std::move(lines), slot.amount, cost, slot.receipt);
}

bool SalesPlanner::sales_from_lines(const SaleSlot& slot) {
    double cost = 0;
    const std::int64_t godown = first_godown();
    std::vector<InvLine> lines;
    for (const SlotLine& sl : slot.lines) {
        StockState& s = stock[sl.item];
        advance_stock(s, slot.date);
        InvLine line;
        line.item = sl.item;
        line.godown = godown;
        line.qty = sl.qty;
        line.amount = sl.amount;
        line.rate = line_rate(sl.amount, sl.qty);
        if (s.keeps_batches) {
            // Starts below any real quantity, so a fixed line gets a batch even when all are
            // overdrawn; if the fullest has no name, "Primary" is used.
            double bar = -1e18;
            std::string best;
            for (const auto& [name, q] : s.batches) {
                if (q > bar) {
                    bar = q;
                    best = name;
                }
            }
            line.batch = best.empty() ? std::string("Primary") : best;
        }
        lines.push_back(std::move(line));
        cost += sl.qty * unit_cost(s);
    }
    // The lines already fix the amount, so no target is passed; make_sale reads it only on the
    // receipts basis.
    return make_sale(slot.date, slot.party, std::move(lines), 0, cost, 0);
}

}  // namespace autoentry
