// Planning a generator run: the request's checks, the working days, the
// profit rule, the stock of every item, the slots of the amount bases and the
// search for the profit % that yields a profit amount.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <unordered_map>

#include "autoentry/sales_plan.h"
#include "autoentry/settings.h"
#include "books/books.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/text.h"

namespace autoentry {

namespace {

// Prepares a sales run and carries it out in steps. The constructor checks the request, lists the
// working days, loads each item's profit percentage, limits and stock movements, and then makes
// the slots, each a sale still to be planned. When a profit amount is asked for, whole trial runs
// are planned on copies of the stock to find the percentage that yields it. After that, step()
// works through the slots in order. Random draws come from one seeded generator, so the order of
// the draws is part of the result.
constexpr double kTwo32 = 4294967296.0;
constexpr double kTwo64 = 18446744073709551616.0;

// Refuses an amount of the request beyond the program's limit.
void check_limit(std::int64_t paise) {
    // Both signs are checked, and an amount exactly at the limit passes.
    if (paise > kMaxRequestPaise || paise < -kMaxRequestPaise)
        throw std::runtime_error("The amount " + format_paise(paise) + " is too large: the largest is " +
                                 format_paise(kMaxRequestPaise));
}

void check_request_amounts(const SalesRequest& r) {
    for (const std::int64_t a : {r.total, r.avg, r.profit_amount, r.rcap, r.rsmin, r.rsmax}) check_limit(a);
    for (const ListLine& l : r.items) check_limit(l.value);
}

}  // namespace

std::int64_t rupees_to_paise(double rupees) { return to_paise(rupees); }

std::string weekday_name(int date) {
    // The names start at Thursday because day number 0 falls on one. The second +7 and % keep
    // negative day numbers in range: -1 gives 6, Wednesday.
    static const char* const names[] = {"Thursday", "Friday",  "Saturday", "Sunday",
                                        "Monday",   "Tuesday", "Wednesday"};
    const int d = days_from_date(date);
    return names[((d % 7) + 7) % 7];
}

bool is_working_day(const SalesRequest& request, int date) {
    // A holiday is off whatever its weekday. The weekly days off must be spelled as weekday_name
    // gives them.
    if (request.holidays.count(date)) return false;
    return request.weekly_off.empty() || !request.weekly_off.count(weekday_name(date));
}

void apply_move(StockState& s, const StockMove& m) {
    s.qty += m.qty;
    s.batches[m.batch] += m.qty;
    // Physical stock entries and outward movements change the quantities only. Inward ones also
    // count as opening stock, when their date is 0, or as bought, and add their value, turned from
    // paise into rupees.
    if (m.qty > 0 && !m.physical) {
        if (m.date == 0)
            s.opening += m.qty;
        else
            s.bought += m.qty;
        s.inward_value += static_cast<double>(m.amount) / 100.0;
    }
}

// Applies the queued movements up to and including the date. It stops at the first later one, so
// the queue must be in date order; `next` ensures that each movement is applied once, and asking
// for an earlier date does nothing.
void advance_stock(StockState& s, int date) {
    while (s.next < s.moves.size() && s.moves[s.next].date <= date) apply_move(s, s.moves[s.next++]);
}

// Movements before `from` go straight into the state, which then holds the position at the start
// of the run. Later ones are queued for advance_stock. Only items already in `stock` are followed.
void read_stock_moves(Books& books, int from, int to, std::map<std::int64_t, StockState>& stock) {
    // The states by item id without a tree search per movement.
    std::unordered_map<std::int64_t, StockState*> by_id;
    by_id.reserve(stock.size());
    for (auto& [id, s] : stock) by_id.emplace(id, &s);
    StockState* s = nullptr;
    std::int64_t last = 0;
    each_stock_move(books, to, [&](const StockMove& m) {
        // Looks the item up only when it differs from the last one found. The pointers stay valid
        // because the map is not changed here.
        if (!s || m.item != last) {
            const auto it = by_id.find(m.item);
            if (it == by_id.end()) return;
            s = it->second;
            last = m.item;
        }
        if (m.date < from)
            apply_move(*s, m);
        else
            s->moves.push_back(m);
    });
}

// Both ends are included: with lo 1, hi 3 and a draw of 7, the span is 3, 7 % 3 is 1 and the
// result is 2. A span that wraps round to 0 would divide by zero, so the draw is then used whole.
std::int64_t SalesPlanner::draw_int(std::int64_t lo, std::int64_t hi) {
    const std::uint64_t out = rng();
    const auto span = static_cast<std::uint64_t>(hi - lo) + 1;
    return lo + static_cast<std::int64_t>(span == 0 ? out : out % span);
}

// With 32-bit draws, the first fills the low half and the second the high half of a 64-bit number,
// scaled to 0..1. Separate statements fix which draw comes first.
double SalesPlanner::draw_unit() {
    const double a = static_cast<double>(rng());
    const double b = static_cast<double>(rng());
    return (a + b * kTwo32) / kTwo64;
}

double SalesPlanner::draw_real(double lo, double hi) {
    const double u = draw_unit();
    // Rounding to double can bring the fraction up to exactly 1, which is answered with the upper
    // end itself.
    if (u >= 1.0) return hi;
    return lo + (hi - lo) * u;
}

SalesPlanner::SalesPlanner(Books& b, const SalesRequest& req, bool search_profit)
    : SalesPlanner(b, req, search_profit, nullptr) {}

SalesPlanner::SalesPlanner(Books& b, const SalesRequest& req, bool search_profit,
                           const std::map<std::int64_t, StockState>* base_stock)
    : books(b), request(req), rng(req.seed == 0 ? 12345u : req.seed) {
    // The request is the planner's own copy, so the corrections below do not reach the caller. A
    // seed of 0 stands for a fixed seed, so such runs repeat as well.
    check_request_amounts(request);
    if (request.vtype == 0 || request.sales == 0)
        throw std::runtime_error("Choose the sales voucher type and the sales ledger");
    const bool receipts = request.basis == "receipts";
    if (!receipts && request.party == 0) throw std::runtime_error("Choose the party (e.g. Cash) for the invoices");
    // With "Invoice in the name of the party that paid" at No the invoices
    // go to the form's party, which must then be chosen.
    if (receipts && !request.rparty && request.party == 0)
        throw std::runtime_error("Choose the party (e.g. Cash) for the invoices");
    if (request.lmin < 1) request.lmin = 1;
    if (request.lmax < request.lmin) request.lmax = request.lmin;

    // A missing start date or a reversed period adds no days and ends in the error below. The loop
    // counts day numbers, as dates themselves are not consecutive integers.
    if (request.from != 0 && request.from <= request.to) {
        const int last = days_from_date(request.to);
        for (int d = days_from_date(request.from); d <= last; ++d) {
            const int date = date_from_days(d);
            if (is_working_day(request, date)) working_days.push_back(date);
        }
    }
    if (working_days.empty()) throw std::runtime_error("No working day in these dates");

    const std::string mode = books.get_meta("profit_mode", "same");
    const std::string basis = books.get_meta("profit_basis", "cost");
    const double margin = meta_number(books.get_meta("profit_margin", "10"));
    // A requested profit amount always counts on cost, whatever the stored basis says.
    profit_on_sale = basis == "sale" && request.profit_amount <= 0;
    // A percentage in the request wins over the stored settings; -1 means that each item has its
    // own.
    profit_pct = request.profit_pct >= 0 ? request.profit_pct : (mode == "item" ? -1 : margin);

    if (base_stock) {
        // A trial of the profit search: the same items and movements as the
        // run that asked for it, every item at the trial's percentage.
        stock = *base_stock;
        for (auto& [id, s] : stock) s.profit_pct = request.profit_pct;
    } else {
        for (const StockItem& item : books.items) {
            StockState s;
            // The common margin is set first, then the item's own percentage, then the request's,
            // each replacing the one before. A stored "0" is a real percentage; only a blank falls
            // back to the margin.
            s.profit_pct = margin;
            if (mode == "item") {
                const std::string own = books.get_meta("profit_i_" + std::to_string(item.id));
                if (!trim(own).empty()) s.profit_pct = meta_number(own);
            }
            if (request.profit_pct >= 0) s.profit_pct = request.profit_pct;
            s.rate = item.std_rate;
            s.keeps_batches = item.batches;
            const ItemLimits limits = read_item_limits(books, item.id);
            s.min_qty = limits.min_qty;
            s.max_qty = limits.max_qty;
            s.decimals = limits.decimals;
            stock.emplace(item.id, std::move(s));
        }
        // The map must be complete by now, since movements of items not in it are ignored.
        read_stock_moves(books, request.from, request.to, stock);
    }

    if (receipts)
        sales_from_receipts(*this);
    else if (request.basis == "items")
        sales_from_list(*this, working_days);
    else
        plan_amounts();

    // Trials pass false here; otherwise each trial would start a search of its own without end.
    if (search_profit && request.profit_amount > 0 && request.basis != "items") search_profit_pct();
}

void SalesPlanner::plan_amounts() {
    const auto days = static_cast<std::int64_t>(working_days.size());
    std::int64_t target = request.total;
    if (request.basis == "avg") {
        // A product too big for 64 bits is set just above the limit, so check_limit refuses it
        // like other large amounts.
        if (__builtin_mul_overflow(days, request.avg, &target)) target = kMaxRequestPaise + 1;
        check_limit(target);
    }
    if (target < 1) throw std::runtime_error("Give the amount of sales");

    std::vector<std::pair<int, double>> pairs;
    // Spreads n slots evenly over the days: 4 slots over 10 days fall on indexes 0, 2, 5 and 7.
    // With more slots than days, some days repeat. The random weight varies the amounts.
    const auto spread = [&](std::int64_t n) {
        pairs.reserve(static_cast<std::size_t>(n));
        for (std::int64_t i = 0; i < n; ++i)
            pairs.emplace_back(working_days[static_cast<std::size_t>(i * days / n)], draw_real(0.6, 1.4));
    };
    if (request.basis != "avg" && request.count > 0) {
        spread(request.count);
    } else if (request.basis != "avg" && request.pdmin <= 0 && request.pdmax <= 0) {
        // With neither a count nor a daily range, the run gets two slots per working day on
        // average.
        spread(2 * days);
    } else {
        // A missing minimum falls back to per_day, but at least 1, and the maximum is never below
        // it: per_day 3 with a maximum of 2 gives exactly 3 a day.
        const int lo = request.pdmin >= 1 ? request.pdmin : std::max(1, request.per_day);
        const int hi = std::max(request.pdmax, lo);
        for (const int day : working_days) {
            const std::int64_t k = draw_int(lo, hi);
            for (std::int64_t j = 0; j < k; ++j) pairs.emplace_back(day, draw_real(0.6, 1.4));
        }
    }

    double weights = 0;
    for (const auto& p : pairs) weights += p.second;
    std::int64_t given = 0;
    // Each slot but the last gets its weighted share in whole rupees, and the last takes the
    // remainder. For 100050 paise and two equal weights, the first gets 50000 and the last 50050.
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        std::int64_t amount = 0;
        if (i + 1 < pairs.size()) {
            amount = static_cast<std::int64_t>(
                         std::round(static_cast<double>(target) * pairs[i].second / weights / 100.0)) *
                     100;
        } else {
            amount = target - given;
        }
        // A share that rounds to nothing makes no slot.
        if (amount <= 0) continue;
        given += amount;
        SaleSlot slot;
        slot.date = pairs[i].first;
        slot.amount = amount;
        slot.party = request.party;
        slots.push_back(std::move(slot));
    }
}

double trial_profit(const SalesRequest& request, Books& books, double pct, std::int64_t* sale_value,
                    const std::map<std::int64_t, StockState>* base_stock) {
    SalesRequest copy = request;
    copy.profit_pct = pct;
    // The planner copies the base stock, so a trial leaves the caller's state untouched, and the
    // false stops it from searching in turn.
    SalesPlanner trial(books, copy, false, base_stock);
    while (trial.step(1000)) {
    }
    std::int64_t sale = 0, cost = 0;
    for (const PlannedSale& p : trial.planned) {
        sale += p.taxable;
        cost += p.cost;
    }
    if (sale_value) *sale_value = sale;
    return static_cast<double>(sale) - static_cast<double>(cost);
}

void SalesPlanner::search_profit_pct() {
    // Every trial plans the same slots with the same draws; only the price
    // changes. The trials price on cost, as the final plan does (a profit
    // amount always counts on cost), and share the stock movements read for
    // this run.
    const auto trial = [&](double pct, std::int64_t* sale_value) {
        return trial_profit(request, books, pct, sale_value, &stock);
    };
    const double target = static_cast<double>(request.profit_amount);
    std::int64_t sale_value = 0;
    double x0 = 10;
    double y0 = trial(10, &sale_value);
    // This also keeps the divisor of the next formula above zero.
    if (request.profit_amount >= sale_value)
        throw std::runtime_error("The profit (" + format_paise(request.profit_amount, true) +
                                 ") must be less than the sale value without tax (" + format_paise(sale_value, true) +
                                 ")");
    // Profit as a percentage of cost, with cost taken as sale less profit: 20000 out of 120000
    // gives 20.
    double x1 = 100.0 * target / (static_cast<double>(sale_value) - target);
    if (!(x1 > 0)) x1 = 0;
    double y1 = trial(x1, nullptr);
    for (int round = 0; round < 6; ++round) {
        // Within half a percent of the target is close enough. After six rounds the last
        // percentage tried is used anyway.
        if (std::fabs(y1 - target) <= 0.005 * target) break;
        double x2 = 0;
        // Draws a line through the last two trials to the target: 9000 at 10% and 18000 at 20%
        // lead to about 22.2% for 20000. When both gave the same profit the line has no slope, so
        // the percentage is scaled by target over profit instead.
        if (std::fabs(y1 - y0) < 1.0)
            x2 = y1 > 1 ? target * x1 / y1 : target * x1;
        else
            x2 = x1 + (target - y1) * (x1 - x0) / (y1 - y0);
        // NaN is tested first because clamp would let it through.
        x2 = std::isnan(x2) ? 0.0 : std::clamp(x2, 0.0, 1000.0);
        const double y2 = trial(x2, nullptr);
        x0 = x1;
        y0 = y1;
        x1 = x2;
        y1 = y2;
    }
    // The result replaces the items' own percentages too, before the first slot is planned.
    for (auto& [id, s] : stock) s.profit_pct = x1;
    profit_pct = x1;
}

// Plans up to n slots and tells whether some are left. Slots without lines are filled from stock,
// the others from their given lines. `slot` refers into `slots`, which must not grow while it is
// being planned.
bool SalesPlanner::step(int n) {
    for (int i = 0; i < n && next_slot < slots.size(); ++i) {
        const SaleSlot& slot = slots[next_slot++];
        if (slot.lines.empty())
            sales_from_stock(slot);
        else
            sales_from_lines(slot);
    }
    return next_slot < slots.size();
}

}  // namespace autoentry
