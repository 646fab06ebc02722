// Planning from an item list: each line (a stock item, or every item of an
// HSN code) cut into pieces and dealt at random to the period's invoices.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "autoentry/sales_plan.h"
#include "books/books.h"
#include "foundation/numbers.h"
#include "foundation/text.h"

namespace autoentry {

namespace {

// Slack for comparing quantities held as double, which rarely hit a whole number of steps exactly.
constexpr double kEps = 0.000000001;

// One stock item's share of a list line. `pieces` starts at 1 because every entry must be sold in
// at least one piece.
struct Pending {
    std::int64_t item = 0;
    double qty = 0;
    std::int64_t value = 0;  // taxable, paise
    double step = 1;
    int pieces = 1;
};

struct Piece {
    std::int64_t item = 0;
    double qty = 0;
    std::int64_t value = 0;
};

// Halves move away from zero: 2.5 gives 3 and -2.5 gives -3.
std::int64_t round_half_away(double x) { return static_cast<std::int64_t>(std::round(x)); }

}  // namespace

// Works in stages that build on each other: list lines become entries per stock item, invoices get
// line counts, entries get piece counts and are cut, and the shuffled pieces are dealt out as
// slots. `days` must hold at least one day when `r.ninv` is set, because each slot takes its date
// from it.
void sales_from_list(SalesPlanner& p, const std::vector<int>& days) {
    const SalesRequest& r = p.request;
    Books& books = p.books;
    if (r.items.empty()) throw std::runtime_error("List the items (or HSN) with their quantity and value");

    std::vector<Pending> pending;
    int number = 0;
    for (const ListLine& line : r.items) {
        ++number;
        const std::string tag = "Line " + std::to_string(number) + ": ";
        // A bad line is noted and skipped, so the others can still be planned. `number` is raised
        // before this, so the message names the line's place in the full list.
        if (line.qty <= 0 || line.value <= 0) {
            p.messages += tag + "quantity and value are needed\n";
            continue;
        }
        std::vector<const StockItem*> candidates;
        if (line.item != 0) {
            if (const StockItem* it = books.item_by_id(line.item)) candidates.push_back(it);
        } else {
            const std::string want = trim(line.hsn);
            for (const StockItem& it : books.items) {
                // The code is looked up as it stands on the first day of the run.
                if (trim(books.item_hsn(it, r.from)) != want) continue;
                if (line.unit != 0 && it.unit != line.unit) continue;
                candidates.push_back(&it);
            }
        }
        if (candidates.empty()) {
            p.messages += tag + "no stock item with HSN " + line.hsn + (line.unit != 0 ? " in that unit" : "") + "\n";
            continue;
        }
        std::vector<double> weights;
        double total_weight = 0;
        for (const StockItem* it : candidates) {
            StockState& s = p.stock[it->id];
            advance_stock(s, r.to);
            // Bought quantity counts first, then opening stock, then a plain 1. The weight is
            // therefore always above zero, and so is the sum divided by below.
            const double w = s.bought > 0 ? s.bought : (s.opening > 0 ? s.opening : 1);
            weights.push_back(w);
            total_weight += w;
        }
        const double step = p.qty_step(candidates.front()->id);
        double qty_left = line.qty;
        std::int64_t value_left = line.value;
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            const StockItem* it = candidates[i];
            double q = 0;
            std::int64_t v = 0;
            // Every candidate but the last gets its weighted share rounded down to a step, and the
            // last takes what is left, so the parts add up to the line. Quantity 10 with weights 1
            // and 2 and a step of 1 gives 3 and 7; a value of 100000 paise splits into 30000 and
            // 70000. A share rounded down to nothing is skipped and so passes to the last.
            if (i + 1 < candidates.size()) {
                q = p.floor_to_step(it->id, line.qty * weights[i] / total_weight);
                if (q <= 0) continue;
                v = round_half_away(static_cast<double>(line.value) * q / line.qty);
                qty_left -= q;
                value_left -= v;
            } else {
                if (qty_left <= 0) continue;
                q = qty_left;
                v = value_left;
            }
            // Tax is taken out after the split because the candidates may have different rates. At
            // 18%, 11800 paise becomes 10000 taxable.
            if (line.with_tax) {
                const double rate = books.item_gst_rate(*it, r.from);
                v = round_half_away(static_cast<double>(v) / (1 + rate / 100));
            }
            pending.push_back({it->id, q, v, step, 1});
        }
    }
    if (pending.empty()) {
        std::string first = "the list is empty";
        // Shows only the first noted problem; with no newline in the text, substr takes all of it.
        if (!p.messages.empty()) first = p.messages.substr(0, p.messages.find('\n'));
        throw std::runtime_error("Nothing to sell: " + first);
    }

    // The number of invoices and the line count of each.
    std::int64_t invoices = 0;
    // A given invoice count wins; otherwise a number is drawn for each day and added up.
    if (r.ninv > 0) {
        invoices = r.ninv;
    } else {
        const int lo = r.pdmin >= 1 ? r.pdmin : std::max(1, r.per_day);
        const int hi = std::max(r.pdmax, lo);
        for (std::size_t d = 0; d < days.size(); ++d) invoices += p.draw_int(lo, hi);
    }
    std::vector<std::int64_t> counts;
    std::int64_t all_lines = 0;
    for (std::int64_t k = 0; k < invoices; ++k) {
        counts.push_back(p.draw_int(r.lmin, r.lmax));
        all_lines += counts.back();
    }
    const auto entries = static_cast<std::int64_t>(pending.size());
    // Each entry needs a piece of its own, so the target is raised to the number of entries. The
    // counts per invoice stay as drawn, and the last invoice takes the surplus.
    if (entries > all_lines) {
        p.messages += "More items than invoice lines: some invoices hold more items\n";
        all_lines = entries;
    }

    // Pieces per entry: shares of the spare lines by value, then round by round.
    std::int64_t value_sum = 0;
    for (const Pending& e : pending) value_sum += e.value;
    const double s_total = value_sum > 0 ? static_cast<double>(value_sum) : 1.0;
    const auto spare = static_cast<double>(all_lines - entries);
    std::vector<std::pair<double, std::size_t>> remainders;
    std::vector<double> units(pending.size());
    std::int64_t pieces = 0;
    for (std::size_t i = 0; i < pending.size(); ++i) {
        Pending& e = pending[i];
        // Counts the whole steps in the quantity. Without the slack, 0.3 / 0.1 comes out just
        // under 3 and would be floored to 2.
        units[i] = std::floor(e.qty / e.step + kEps);
        // Spare lines go out by value. With 6 spare and values of 70000 and 30000, the shares are
        // 4.2 and 1.8, so 4 and 1 are added now and the larger remainder, 0.8, gets the sixth
        // below. The cap keeps at least one step for each piece.
        const double share = static_cast<double>(e.value) * spare / s_total;
        const double whole = std::trunc(share);
        const double cap = units[i] > 1 ? units[i] - 1 : 0;
        e.pieces += static_cast<int>(std::min(whole, cap));
        remainders.emplace_back(share - whole, i);
        pieces += e.pieces;
    }
    // Largest remainder first; equal ones go by the later index, which keeps the order fixed.
    std::sort(remainders.begin(), remainders.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first) return a.first > b.first;
        return a.second > b.second;
    });
    // Further rounds are needed because entries already cut to single steps are passed over. After
    // four rounds some lines may still be unfilled, and then fewer pieces are dealt.
    for (int round = 0; round < 4 && pieces < all_lines; ++round) {
        for (const auto& [rem, i] : remainders) {
            if (pieces >= all_lines) break;
            if (pending[i].pieces < std::max(units[i], 1.0)) {
                ++pending[i].pieces;
                ++pieces;
            }
        }
    }

    // Each entry cut into its pieces.
    std::vector<Piece> cut;
    for (const Pending& e : pending) {
        std::vector<double> w;
        double wsum = 0;
        for (int k = 0; k < e.pieces; ++k) {
            // Uneven weights make the pieces differ in size, by a factor of three at most before
            // rounding to steps.
            w.push_back(p.draw_real(0.5, 1.5));
            wsum += w.back();
        }
        double qty_left = e.qty;
        std::int64_t value_left = e.value;
        for (int k = 0; k < e.pieces; ++k) {
            double q = 0;
            std::int64_t v = 0;
            if (k + 1 < e.pieces) {
                q = std::max(p.floor_to_step(e.item, w[static_cast<std::size_t>(k)] * e.qty / wsum), e.step);
                // Holds back one step for each piece still to come. With 3 left, a step of 1, two
                // pieces to come and a draw of 2, only 1 would remain against a reserve of 2, so
                // the piece is cut to 1.
                const double reserve = static_cast<double>(e.pieces - k - 1) * e.step;
                if (qty_left - q < reserve - kEps) {
                    q = p.floor_to_step(e.item, qty_left - reserve);
                    if (q <= 0) continue;
                }
                if (q <= 0) continue;
                v = round_half_away(static_cast<double>(e.value) * q / e.qty);
                // Rounds to whole rupees: 12345 paise gives 12300 and 12350 gives 12400. The
                // difference stays in `value_left` and ends up in the last piece.
                if (r.txro) v = (v + 50) / 100 * 100;
                qty_left -= q;
                value_left -= v;
            } else {
                if (qty_left <= 0) continue;
                // The last piece takes the exact rest, so the pieces add up to the entry's value
                // whatever was rounded before.
                q = qty_left;
                v = value_left;
            }
            // Three decimals remove the noise left by repeated subtraction.
            cut.push_back({e.item, std::round(q * 1000) / 1000, v});
        }
    }
    // Pieces of one entry lie side by side until now; without the shuffle they would mostly land
    // on the same invoices and merge again.
    p.shuffle(cut);

    // Dealing the pieces to the invoices.
    p.slots.clear();
    const auto day_count = static_cast<std::int64_t>(days.size());
    std::size_t next = 0;
    for (std::int64_t k = 0; k < invoices && next < cut.size(); ++k) {
        SaleSlot slot;
        // Spreads invoices evenly in date order. Ten invoices over 4 days use day indexes
        // 0,0,0,1,1,2,2,2,3,3. Multiplying before dividing matters, as k / invoices alone would
        // always be 0.
        slot.date = days[static_cast<std::size_t>(k * day_count / invoices)];
        slot.party = r.party;
        // The last invoice takes everything left, so no piece is lost when there are more pieces
        // than drawn lines.
        const std::int64_t take =
            k == invoices - 1 ? static_cast<std::int64_t>(cut.size() - next) : counts[static_cast<std::size_t>(k)];
        for (std::int64_t t = 0; t < take && next < cut.size(); ++t) {
            const Piece& piece = cut[next++];
            // An item appears once per invoice: a second piece is added to its line, so an invoice
            // can end with fewer lines than were drawn.
            auto same = std::find_if(slot.lines.begin(), slot.lines.end(),
                                     [&](const SlotLine& l) { return l.item == piece.item; });
            if (same != slot.lines.end()) {
                same->qty += piece.qty;
                same->amount += piece.value;
            } else {
                slot.lines.push_back({piece.item, piece.qty, piece.value});
            }
        }
        p.slots.push_back(std::move(slot));
    }
}

}  // namespace autoentry
