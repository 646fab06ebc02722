#pragma once
// The records of a sales generator run: what the user asked for (SalesRequest),
// the planning state (SalesPlanner) with the invoices still to be made and the
// stock of every item as the run sees it, and the planned invoices it hands to
// the preview. Money is paise, dates yyyymmdd, quantities and rates doubles.
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "books/sales_saver.h"
#include "books/stock.h"
#include "books/voucher.h"

class Books;

namespace autoentry {

// One line of the item list: a stock item, or every item of an HSN code.
struct ListLine {
    std::int64_t item = 0;  // 0 for an HSN line
    std::string hsn;        // the HSN/SAC code of an HSN line
    std::int64_t unit = 0;  // restricts an HSN line to items of this unit; 0 = none
    double qty = 0;
    std::int64_t value = 0;  // paise
    bool with_tax = false;   // value includes GST
};

// Everything one run is asked to do.
struct SalesRequest {
    int from = 0;
    int to = 0;
    std::int64_t vtype = 0;
    std::int64_t party = 0;
    std::int64_t sales = 0;
    std::int64_t cgst = 0;
    std::int64_t sgst = 0;
    std::int64_t igst = 0;
    std::int64_t round_ledger = 0;  // 0: totals are not rounded
    bool round = true;
    bool allow_negative = false;
    std::string basis = "total";  // "total", "avg", "items" or "receipts"
    std::int64_t total = 0;       // amount of the period, tax included
    int count = 0;                // invoices of the period; 0 or less: so many a day
    std::int64_t avg = 0;         // amount a day, tax included
    int per_day = 1;
    int pdmin = 0;
    int pdmax = 0;
    int lmin = 1;
    int lmax = 3;
    bool txro = false;  // taxable value of every line in whole rupees
    bool qdec = false;  // quantities may carry the unit's decimals
    double profit_pct = -1;          // negative: as the Profit Setting says
    std::int64_t profit_amount = 0;  // profit wanted on the period's sales; 0 = none
    std::vector<ListLine> items;
    int ninv = 0;
    std::int64_t rledger = 0;  // cash or bank ledger whose receipts become sales
    bool rparty = true;        // invoice in the name of the party that paid
    std::int64_t rfrom = 0;    // only receipts from this ledger
    bool rnet = false;         // less payments back to the same party
    std::int64_t rcap = 0;     // most one invoice may be when a receipt is split; 0 = no split
    bool rsmall = false;       // many small invoices per receipt
    std::int64_t rsmin = 0;
    std::int64_t rsmax = 0;
    bool skip_sold = true;
    std::set<int> holidays;
    std::set<std::string> weekly_off;  // "Sunday" ...
    std::uint32_t seed = 0;            // 0 stands for 12345
};

// A fixed item line of a slot (item-list basis).
struct SlotLine {
    std::int64_t item = 0;
    double qty = 0;
    std::int64_t amount = 0;  // taxable value, paise
};

// One invoice to be made.
struct SaleSlot {
    int date = 0;
    std::int64_t amount = 0;  // target total, tax included; 0 for item-list slots
    std::int64_t party = 0;
    std::vector<SlotLine> lines;  // empty: chosen from stock
    std::int64_t receipt = 0;     // receipt voucher the invoice follows
};

// What the planner knows of one stock item while it plans.
struct StockState {
    std::vector<StockMove> moves;  // those of the period (earlier ones are applied), by date
    std::size_t next = 0;          // first movement not yet applied
    double qty = 0;
    double bought = 0;
    double opening = 0;
    double inward_value = 0;  // rupees
    std::map<std::string, double> batches;
    double profit_pct = 0;
    double rate = 0;  // standard rate, rupees
    bool keeps_batches = false;
    double min_qty = 0;
    double max_qty = 0;
    std::string decimals;
};

// The largest amount a request may carry (ten lakh crore rupees), so that sums
// and products of a few amounts stay far from the 64-bit limit.
inline constexpr std::int64_t kMaxRequestPaise = 1'000'000'000'000'000LL;

// The planning state of one run: built once (all checks and slot planning
// happen in the constructor), stepped until no slot remains, then read.
class SalesPlanner {
public:
    // Plans the run; throws std::runtime_error with the user's message when the
    // request cannot be planned. `search_profit` false builds a trial planner of
    // the profit search (no search of its own).
    SalesPlanner(Books& books, const SalesRequest& request, bool search_profit = true);
    // A planner whose items and movements are copied from `base_stock` (the
    // stock of a run not yet stepped) instead of being read again.
    SalesPlanner(Books& books, const SalesRequest& request, bool search_profit,
                 const std::map<std::int64_t, StockState>* base_stock);
    SalesPlanner(const SalesPlanner&) = delete;
    SalesPlanner& operator=(const SalesPlanner&) = delete;

    // Fills up to n further slots; true while slots remain.
    bool step(int n);

    std::vector<PlannedSale> planned;
    std::string messages;  // one line per problem, each ending in a line feed
    double profit_pct = 0;
    Books& books;
    SalesRequest request;
    std::vector<SaleSlot> slots;
    std::size_t next_slot = 0;
    std::map<std::int64_t, StockState> stock;
    std::mt19937 rng;
    bool profit_on_sale = false;

    // ---- the random draws every choice of a run takes, in order ----
    // lo + (next output mod (hi - lo + 1)); one output even when lo == hi.
    std::int64_t draw_int(std::int64_t lo, std::int64_t hi);
    // A real in [lo, hi) from two outputs; exactly hi when the fraction reaches 1.
    double draw_real(double lo, double hi);
    // The fraction of draw_real, from two outputs.
    double draw_unit();
    // Fisher-Yates from the last element down, each swap partner an integer draw.
    template <class T>
    void shuffle(std::vector<T>& list) {
        for (std::size_t i = list.size(); i > 1; --i) {
            const auto j = static_cast<std::size_t>(draw_int(0, static_cast<std::int64_t>(i - 1)));
            std::swap(list[i - 1], list[j]);
        }
    }

    // ---- stock filling, shared by the planning bases ----
    // The smallest quantity an invoice line of the item moves by.
    double qty_step(std::int64_t item) const;
    double floor_to_step(std::int64_t item, double x) const;
    double raise_to_step(std::int64_t item, double x) const;
    // Fills a slot without lines from stock; true when an invoice was planned.
    bool sales_from_stock(const SaleSlot& slot);
    // Fills a slot from its fixed lines.
    bool sales_from_lines(const SaleSlot& slot);
    // Builds, checks and records one invoice; false (with its message) when the
    // voucher fails its check.
    bool make_sale(int date, std::int64_t party, std::vector<InvLine> lines, std::int64_t target, double cost,
                   std::int64_t receipt);

    // The working days of the period, ascending.
    std::vector<int> working_days;

private:
    void plan_amounts();
    void search_profit_pct();
    std::int64_t first_godown() const;
};

// Applies one movement to an item's quantities, batches and inward figures.
void apply_move(StockState& state, const StockMove& move);
// Applies an item's movements up to the date (never backwards).
void advance_stock(StockState& state, int date);
// Reads the movements of the items of `stock` up to `to` from one pass over
// the books: those dated before `from` are applied to the states (in the
// order advance_stock would apply them), the rest are kept as the states'
// movements still to come.
void read_stock_moves(Books& books, int from, int to, std::map<std::int64_t, StockState>& stock);

// The weekday name of a date ("Thursday" for 1 January 1970).
std::string weekday_name(int date);
// Whether the date is a working day of the request (not a holiday, not a weekly off).
bool is_working_day(const SalesRequest& request, int date);

// A trial of the profit search: the request planned and filled in full with
// the given profit %, its profit (sale value less cost) in paise; sale_value
// receives the sale value without tax when given. With base_stock the trial
// takes its items and movements from there instead of reading them again.
double trial_profit(const SalesRequest& request, Books& books, double pct, std::int64_t* sale_value = nullptr,
                    const std::map<std::int64_t, StockState>* base_stock = nullptr);

// The item-list planning: replaces the planner's slots.
void sales_from_list(SalesPlanner& planner, const std::vector<int>& days);
// The receipts planning: appends the slots of the receipts and sorts them by date.
void sales_from_receipts(SalesPlanner& planner);
// Receipts whose generated sale still exists (table gen_links).
std::set<std::int64_t> sold_receipts(Books& books);

// The generated sales voucher: party, sales with the lines, tax ledgers and
// the round-off (none when round_off is 0).
Voucher build_sale_voucher(const SalesRequest& request, const Books& books, int date, std::int64_t party,
                           const std::vector<InvLine>& lines, bool interstate, std::int64_t round_off);

// Paise of a rupee figure: half away from zero, NaN 0, held within +-9e18.
std::int64_t rupees_to_paise(double rupees);

}  // namespace autoentry
