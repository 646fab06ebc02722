// The figures of the branch and tender rows (dim_summary): every place of the
// kind from one pass over the ledger sums of each period, split by place,
// instead of a map of every ledger's totals worked out for each place.
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <unordered_set>

#include "books/ledger_edges.h"
#include "books/ledger_month.h"
#include "books/stock.h"
#include "books/stock_edges.h"
#include "reports/dashboard.h"
#include "reports/dim_stock.h"
#include "reports/statement_steps.h"
#include "foundation/util.h"
#include "reports/report.h"

namespace reports {

namespace {

// Where the ledgers count in a row, as slots of summed totals: each primary
// group (in the order of Books::groups), the purchase and the sales
// accounts, the Profit & Loss A/c, and cash and bank, receivables and
// payables. The slots come from the same walks of the group tree as the
// reports' own sums (Books::ledgers_under, Books::ledger_is_under), so a
// ledger a walk finds twice counts twice here too. Since every figure of a
// row is a sum over ledgers of opening + debit - credit, or of debit -
// credit, the sums by slot give the figures of the sums by ledger.
struct DimSlots {
    std::vector<const Group*> primary;  // slot k: the k-th primary group
    int purchases = -1, sales = -1, pl = -1;  // -1: no such group or ledger
    int cash_bank = 0, receivable = 0, payable = 0;
    int count = 0;
    // A ledger's slots by its place in Books::ledgers: slot[first[i]] up to
    // slot[first[i + 1]].
    std::vector<std::uint32_t> first;
    std::vector<std::uint16_t> slot;
    std::vector<char> income_expense;  // the ledger is under an income or expense group

    explicit DimSlots(Books& books) {
        std::vector<std::vector<std::size_t>> members;
        auto add_slot = [&](const std::vector<std::int64_t>& ids) {
            std::vector<std::size_t> at;
            at.reserve(ids.size());
            for (std::int64_t id : ids)
                if (auto it = books.ledger_ids.find(id); it != books.ledger_ids.end()) at.push_back(it->second);
            members.push_back(std::move(at));
            return static_cast<int>(members.size()) - 1;
        };
        for (const Group& g : books.groups)
            if (g.parent == 0) {
                primary.push_back(&g);
                add_slot(books.ledgers_under(g.id));
            }
        if (const Group* g = books.group_by_name("Purchase Accounts")) purchases = add_slot(books.ledgers_under(g->id));
        if (const Group* g = books.group_by_name("Sales Accounts")) sales = add_slot(books.ledgers_under(g->id));
        if (const Ledger* l = books.ledger_by_name("Profit & Loss A/c")) pl = add_slot({l->id});
        // Where a ledger counts among the current figures depends on its
        // group alone: found once a group, not once a ledger.
        std::map<std::int64_t, int> side_of_group;
        std::vector<std::int64_t> sides[3];
        for (const Ledger& l : books.ledgers) {
            auto [it, fresh] = side_of_group.emplace(l.grp, -1);
            if (fresh) {
                if (books.ledger_is_under(l.id, "Cash-in-Hand") || books.ledger_is_under(l.id, "Bank Accounts"))
                    it->second = 0;
                else if (books.ledger_is_under(l.id, "Sundry Debtors"))
                    it->second = 1;
                else if (books.ledger_is_under(l.id, "Sundry Creditors"))
                    it->second = 2;
            }
            if (it->second >= 0) sides[it->second].push_back(l.id);
        }
        cash_bank = add_slot(sides[0]);
        receivable = add_slot(sides[1]);
        payable = add_slot(sides[2]);
        count = static_cast<int>(members.size());

        const std::size_t n = books.ledgers.size();
        first.assign(n + 1, 0);
        for (const auto& m : members)
            for (std::size_t i : m) ++first[i + 1];
        for (std::size_t i = 0; i < n; ++i) first[i + 1] += first[i];
        slot.resize(first[n]);
        std::vector<std::uint32_t> next(first.begin(), first.end() - 1);
        for (int k = 0; k < count; ++k)
            for (std::size_t i : members[static_cast<std::size_t>(k)]) slot[next[i]++] = static_cast<std::uint16_t>(k);
        income_expense.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            const char nature = books.ledger_nature(books.ledgers[i].id);
            income_expense[i] = nature == 'I' || nature == 'E';
        }
    }

    template <class F>
    void each_slot(std::size_t ledger, F f) const {
        for (std::uint32_t k = first[ledger]; k < first[ledger + 1]; ++k) f(slot[k]);
    }
};

using SlotTotals = std::vector<LedgerTotals>;

// Whether a ledger with no opening given to any place keeps its whole
// opening at the working place (else it has none there): asked of
// Books::ledger_opening itself, through a ledger of opening 1 that no
// place's opening names.
bool plain_opening_kept(const Books& books) {
    Ledger probe;
    probe.id = books.dim_openings.empty() ? 1 : books.dim_openings.rbegin()->first.first + 1;
    probe.opening = 1;
    return books.ledger_opening(probe) == 1;
}

// The sums by place and ledger that ledger_place_sums gives for a range,
// kept for the other walks of the same list: the profit brought forward and
// the period's openings read the same first years. A range that begins on
// or before the first voucher's date holds what the range from the books'
// very beginning holds, and is kept as that one. A later range whose days
// before it are kept from the beginning is read from the beginning too and
// the kept sums taken away (each figure a plain sum over the days): the
// stored ledger edge of the year end before it is then read once, not again
// as the range's lower end.
class PlaceSumsKept {
public:
    struct Sum {
        std::int64_t place, ledger, dr, cr;
    };

    // Builds the next part of the earliest ledger edge that read() of the
    // range would store, storing it with its last part (false when it would
    // store none, or it could not be stored): stored so ahead of it, a part
    // a step, they are the edges it stores itself.
    bool store_next_edge(Books& books, int a, int b) {
        a = first_read(books, a);
        if (kept_.count({a, b})) return false;
        if (a > 0 && kept_.count({0, add_days(a, -1)})) a = 0;
        const int hi = range_sums_top_month(books, a, b);
        return hi != 0 && ledger_edges_missing(books, hi) > 0 &&
               store_next_ledger_edge(books, hi, ledger_edge_part_months());
    }

    const std::vector<Sum>& read(Books& books, bool by_tender, int a, int b) {
        a = first_read(books, a);
        if (auto it = kept_.find({a, b}); it != kept_.end()) return it->second;
        if (a > 0) {
            if (auto before = kept_.find({0, add_days(a, -1)}); before != kept_.end()) {
                std::vector<Sum> out = read(books, by_tender, 0, b);
                out.reserve(out.size() + before->second.size());
                for (const Sum& s : before->second) out.push_back({s.place, s.ledger, -s.dr, -s.cr});
                return kept_[{a, b}] = std::move(out);
            }
        }
        std::vector<Sum>& out = kept_[{a, b}];
        ledger_place_sums(books, by_tender, a, b,
                          [&](std::int64_t place, std::int64_t ledger, std::int64_t dr, std::int64_t cr) {
                              out.push_back({place, ledger, dr, cr});
                          });
        return out;
    }

private:
    // The range's first day as it is read: 0 (the books' beginning) for one
    // on or before the first voucher's date.
    int first_read(Books& books, int a) {
        if (first_ < 0) first_ = static_cast<int>(db::query_int(books.db, "SELECT COALESCE(MIN(date),0) FROM vouchers"));
        return first_ > 0 && a <= first_ ? 0 : a;
    }

    int first_ = -1;  // the first voucher's date; 0: no voucher
    std::map<std::pair<int, int>, std::vector<Sum>> kept_;
};

// Each row's totals by slot over the period, as Books::all_ledger_totals
// gives them with the row's place as the working place: the openings (those
// given to places read for each row), the movements before the period
// added to them and the period's debits and credits, every sum read once
// for all places by ledger_place_sums, one range a step. `places` are the
// rows' values of the kind (0: every place); the books hold the working
// place of the other kind.
class SlotTotalsWalk {
public:
    SlotTotalsWalk(Books& books, const DimSlots& slots, PlaceSumsKept& sums, bool by_tender, int from, int to)
        : books_(books), slots_(slots), sums_(sums), by_tender_(by_tender), from_(from), to_(to),
          s_(fy_start(books, from)),
          width_(static_cast<std::size_t>(slots.count)), plain_(width_), every_(width_) {
        const bool pl_opening = books.company.books_from >= s_;
        // Openings of the ledgers none of whose opening is given to a place.
        std::unordered_set<std::int64_t> given;
        for (const auto& entry : books.dim_openings) given.insert(entry.first.first);
        for (std::size_t i = 0; i < books.ledgers.size(); ++i) {
            if (slots.first[i] == slots.first[i + 1] || (slots.income_expense[i] && !pl_opening)) continue;
            if (given.count(books.ledgers[i].id)) {
                placed_.push_back(i);
                continue;
            }
            const std::int64_t opening = books.ledgers[i].opening;
            slots.each_slot(i, [&](std::uint16_t k) { plain_[k].opening += opening; });
        }
    }

    // Reads the movements of the next range by place: before the year, the
    // year before the period, the period; each after the ledger edges its
    // sums would store, a part of one a step (on books without them, an
    // edge read whole can take a slice and more).
    void step() {
        if (part_ >= 3) return;
        const std::pair<int, int> range[3] = {{0, add_days(s_, -1)}, {s_, add_days(from_, -1)}, {from_, to_}};
        const auto [a, b] = range[part_];
        if (a <= b && sums_.store_next_edge(books_, a, b)) return;
        read(a, b, part_);
        ++part_;
    }
    bool done() const { return part_ >= 3; }

    std::vector<SlotTotals> totals(const std::vector<std::int64_t>& places) {
        std::int64_t& working = by_tender_ ? books_.working_tender : books_.working_branch;
        const std::int64_t kept = working;
        std::vector<SlotTotals> out;
        out.reserve(places.size());
        for (std::int64_t place : places) {
            working = place;
            SlotTotals t(width_);
            if (plain_opening_kept(books_))
                for (std::size_t k = 0; k < width_; ++k) t[k].opening = plain_[k].opening;
            for (std::size_t i : placed_) {
                const std::int64_t opening = books_.ledger_opening(books_.ledgers[i]);
                slots_.each_slot(i, [&](std::uint16_t k) { t[k].opening += opening; });
            }
            const SlotTotals* m = nullptr;
            if (place == 0) {
                m = &every_;
            } else if (auto it = moved_.find(std::max<std::int64_t>(place, 0)); it != moved_.end()) {
                m = &it->second;
            }
            if (m)
                for (std::size_t k = 0; k < width_; ++k) {
                    t[k].opening += (*m)[k].opening;
                    t[k].debit += (*m)[k].debit;
                    t[k].credit += (*m)[k].credit;
                }
            out.push_back(std::move(t));
        }
        working = kept;
        return out;
    }

private:
    // Movements by place; `every_` sums them over all places.
    void read(int a, int b, int part) {
        if (a > b) return;
        for (const PlaceSumsKept::Sum& sum : sums_.read(books_, by_tender_, a, b)) {
            const auto it = books_.ledger_ids.find(sum.ledger);
            if (it == books_.ledger_ids.end()) continue;
            const std::size_t i = it->second;
            if (part == 0 && slots_.income_expense[i]) continue;
            SlotTotals& t = moved_[sum.place];
            if (t.empty()) t.resize(width_);
            slots_.each_slot(i, [&](std::uint16_t k) {
                for (LedgerTotals* x : {&t[k], &every_[k]}) {
                    if (part < 2) {
                        x->opening += sum.dr - sum.cr;
                    } else {
                        x->debit += sum.dr;
                        x->credit += sum.cr;
                    }
                }
            });
        }
    }

    Books& books_;
    const DimSlots& slots_;
    PlaceSumsKept& sums_;
    const bool by_tender_;
    const int from_, to_, s_;
    const std::size_t width_;
    SlotTotals plain_;
    std::vector<std::size_t> placed_;
    std::map<std::int64_t, SlotTotals> moved_;
    SlotTotals every_;
    int part_ = 0;
};

std::int64_t raw_of(const LedgerTotals& t) { return t.opening + t.debit - t.credit; }

// trading_figures of the period for the working place, from its slot totals.
TradingFigures slot_trading(Books& books, const DimSlots& slots, const SlotTotals& t, int from, int to) {
    if (books.company.books_from < from) prefetch_stock(books, {add_days(from, -1), to});
    const bool with_opening = books.company.books_from >= from;
    auto rule = [&](int k) {
        if (k < 0) return std::int64_t{0};
        const LedgerTotals& x = t[static_cast<std::size_t>(k)];
        return x.debit - x.credit + (with_opening ? x.opening : 0);
    };
    TradingSums sums;
    for (std::size_t k = 0; k < slots.primary.size(); ++k) {
        const Group& g = *slots.primary[k];
        if (g.nature != 'E' && g.nature != 'I') continue;
        const std::int64_t v = rule(static_cast<int>(k));
        (g.nature == 'E' ? (g.gross ? sums.direct_expenses : sums.indirect_expenses)
                         : (g.gross ? sums.direct_incomes : sums.indirect_incomes)) += v;
    }
    sums.purchases = rule(slots.purchases);
    sums.sales = rule(slots.sales);
    return trading_from_sums(opening_stock(books, from), closing_stock_value(books, to), sums);
}

}  // namespace

namespace {

// The rows of dim_summary: every place of the kind, then the head office (or
// no tender) as -1 and the total as 0.
std::vector<std::pair<std::int64_t, std::string>> dim_rows_of(Books& books, const std::string& kind) {
    std::vector<std::pair<std::int64_t, std::string>> rows;
    for (const Dim& d : books.dims_of_kind(kind)) rows.emplace_back(d.id, d.name);
    rows.emplace_back(-1, kind == "Branch" ? "Head Office (no branch)" : "Not in a tender");
    rows.emplace_back(0, "Total");
    return rows;
}

}  // namespace

std::vector<PlaceStock> dim_summary_stock(Books& books, const std::string& kind, int from, int to) {
    std::vector<PlaceStock> out;
    if (remembered_dim_rows(books, kind, from, to)) return out;
    // A row's trading figures value the stock at the period's end and, when
    // the books began before it, on the day before (the opening stock and the
    // profit brought forward).
    std::vector<int> dates{to};
    if (books.company.books_from < from) dates.push_back(add_days(from, -1));
    PlaceKeeper keep(books);
    for (const auto& row : dim_rows_of(books, kind)) {
        (kind != "Branch" ? books.working_tender : books.working_branch) = row.first;
        PlaceStock p;
        p.branch = books.working_branch;
        p.tender = books.working_tender;
        p.dates = stock_not_remembered(books, dates);
        if (!p.dates.empty()) out.push_back(std::move(p));
    }
    return out;
}

namespace {

// The place reads no godown's lines at all: neither a godown of the books
// nor one they do not know.
bool place_reads_no_godown(const Books& books) {
    std::int64_t unknown = 1;
    for (const Godown& g : books.godowns) {
        if (books.godown_in_place(g.id)) return false;
        unknown = std::max(unknown, g.id + 1);
    }
    return !books.godown_in_place(unknown);
}

// Each date once, earliest first.
std::vector<int> joined_dates(const std::vector<PlaceStock>& places) {
    std::vector<int> out;
    for (const PlaceStock& p : places) out.insert(out.end(), p.dates.begin(), p.dates.end());
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// The godowns of the books the working place reads, and whether it reads
// those the books do not know.
std::vector<std::int64_t> place_godowns(const Books& books, bool& unknown) {
    std::vector<std::int64_t> out;
    std::int64_t beyond = 1;
    for (const Godown& g : books.godowns) {
        if (books.godown_in_place(g.id)) out.push_back(g.id);
        beyond = std::max(beyond, g.id + 1);
    }
    unknown = books.godown_in_place(beyond);
    return out;
}

// Places that are shown to hold no stock on any of their dates, or to hold
// the whole company's, need no walk of their own. A place holds none when
// its latest stored edge up to its last date holds no item and no line
// after that edge, up to that date, lies in one of its godowns (one pass
// over those lines for every such place). A place holds the whole
// company's when every godown it does not read is one of those places' (it
// reads the godowns the books do not know): the godowns outside it have
// never had a line. The first go from `parts` to `none` (the edges a walk of
// such a place would store are stored, each empty), the others to `whole`.
// The books' working place is left as it was.
void drop_walks_shown_unneeded(Books& books, std::vector<PlaceStock>& parts, std::vector<PlaceStock>& none,
                               std::vector<PlaceStock>& whole) {
    if (parts.empty()) return;
    const std::int64_t branch = books.working_branch, tender = books.working_tender;
    const auto at = [&](const PlaceStock& p) {
        books.working_branch = p.branch;
        books.working_tender = p.tender;
    };
    const auto last_of = [](const PlaceStock& p) { return *std::max_element(p.dates.begin(), p.dates.end()); };
    // The places whose stored edge holds no item, and the lines after the
    // earliest such edge up to the latest date.
    std::vector<int> edge(parts.size(), 0);
    int after = 0, to = 0;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (parts[k].dates.empty()) continue;
        at(parts[k]);
        edge[k] = place_edge_without_stock(books, last_of(parts[k]));
        if (edge[k] == 0) continue;
        after = after == 0 ? edge[k] : std::min(after, edge[k]);
        to = std::max(to, last_of(parts[k]));
    }
    if (after == 0) {
        books.working_branch = branch;
        books.working_tender = tender;
        return;
    }
    // Each godown with a line after the earliest edge, with its latest date.
    const std::map<std::int64_t, int> moved = godowns_with_lines(books, after, to);
    // The godowns shown empty, each up to the latest date it is shown for.
    std::map<std::int64_t, int> empty_to;
    std::vector<char> empty(parts.size(), 0);
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (edge[k] == 0) continue;
        at(parts[k]);
        bool unknown = false;
        const std::vector<std::int64_t> own = place_godowns(books, unknown);
        bool moved_since = false;
        for (const auto& [g, date] : moved)
            if (date > edge[k] && books.godown_in_place(g)) moved_since = true;
        if (moved_since) continue;
        empty[k] = 1;
        for (std::int64_t g : own) empty_to[g] = std::max(empty_to[g], last_of(parts[k]));
        // Its edges up to its last date hold no item either: stored now, the
        // next session finds the place empty from there and reads no line of
        // the month before.
        store_empty_place_edges(books, last_of(parts[k]));
    }
    std::vector<PlaceStock> left;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        if (empty[k]) {
            none.push_back(std::move(parts[k]));
            continue;
        }
        bool whole_company = false;
        if (!parts[k].dates.empty()) {
            at(parts[k]);
            bool unknown = false;
            place_godowns(books, unknown);
            whole_company = unknown;
            for (const Godown& g : books.godowns)
                if (!books.godown_in_place(g.id)) {
                    const auto it = empty_to.find(g.id);
                    if (it == empty_to.end() || it->second < last_of(parts[k])) whole_company = false;
                }
        }
        (whole_company ? whole : left).push_back(std::move(parts[k]));
    }
    parts = std::move(left);
    books.working_branch = branch;
    books.working_tender = tender;
}

}  // namespace

// Before DimStockWalk makes its jobs, when some places read only some
// godowns: the godowns any item line or opening names (0 for none), found a
// run of line ids a step, so that a place whose godowns never had one is
// shown empty and one reading every godown that had one is valued as the
// whole company, neither walked for itself.
struct GodownSorting {
    std::vector<PlaceStock> none, whole, parts, left;
    std::set<std::int64_t> named;
    std::int64_t at = -1, top = 0;  // the last line id looked at (-1: none yet), the highest
    std::size_t sorted = 0;         // the places of `parts` sorted so far
};

struct DimStockWalk::State {
    Books& books;
    const std::int64_t branch, tender;  // the working place to leave the books in
    const std::string start;            // the books as the walk began
    // The walks to run, in order: each a group of places; one place (or
    // places reading every godown, all valued alike) runs Books::
    // closing_stocks' walk over the dates of them all, `together` the pass
    // over several places.
    struct Job {
        std::vector<PlaceStock> places;
        bool together = false;
        bool whole = false;  // places reading every godown: valued as the whole company
    };
    std::vector<Job> jobs;
    std::size_t next = 0;
    std::optional<GodownSorting> sorting;  // before the jobs are made (see GodownSorting)
    std::optional<ClosingStockWalk> one;
    std::optional<PlacesStockWalk> many;
    std::vector<int> dates;  // those of the walk `one`
    std::int64_t changes = 0;  // the books as the walk `one` began
    std::uint64_t rollbacks = 0;
    std::int64_t rows_before = 0;

    State(Books& b) : books(b), branch(b.working_branch), tender(b.working_tender), start(books_state(b)) {}

    void place(const PlaceStock& p) {
        books.working_branch = p.branch;
        books.working_tender = p.tender;
    }

    bool unchanged() {
        books.working_branch = branch;
        books.working_tender = tender;
        return books_state(books) == start;
    }

    void begin(const Job& job) {
        if (job.together) {
            std::vector<PlaceDates> places;
            for (const PlaceStock& p : job.places) places.push_back({p.branch, p.tender, p.dates});
            many.emplace(books, std::move(places));
            return;
        }
        dates = joined_dates(job.places);
        place(job.places.front());
        changes = books.db.changes();
        rollbacks = books.db.rollbacks();
        one.emplace(books, dates);
    }

    // Remembers what the finished walk worked out.
    void end(const Job& job) {
        const bool keep = unchanged();
        if (many) {
            rows_before += many->rows_read();
            if (keep)
                for (std::size_t p = 0; p < job.places.size(); ++p) {
                    place(job.places[p]);
                    remember_stock(books, job.places[p].dates, many->values()[p]);
                }
            many.reset();
        } else {
            rows_before += one->rows_read();
            if (keep)
                for (const PlaceStock& p : job.places) {
                    place(p);
                    remember_stock(books, dates, one->values());
                }
            // Kept beside the company's edges the walk stored, for the next
            // session.
            if (job.whole) {
                books.working_branch = 0;
                books.working_tender = 0;
                keep_stock_values(books, dates, one->values(), changes, rollbacks);
            }
            one.reset();
        }
        unchanged();
    }

    void plan(std::vector<PlaceStock> none, std::vector<PlaceStock> whole_places, std::vector<PlaceStock> part_places);
    void sort_step();
};

namespace {

// The places read every godown (or hold the whole company's stock): the
// whole company's values kept beside its stored edges (stored_stock_values)
// are remembered for each place on the dates that have one, and those dates
// leave the places; a place with no date left goes.
void take_kept_company_values(Books& books, std::vector<PlaceStock>& places) {
    const std::vector<int> dates = joined_dates(places);
    const PlaceKeeper keep(books);
    books.working_branch = 0;
    books.working_tender = 0;
    const std::vector<std::optional<std::int64_t>> kept = stored_stock_values(books, dates);
    std::vector<PlaceStock> left;
    for (PlaceStock& p : places) {
        std::vector<int> known, rest;
        std::vector<std::int64_t> values;
        for (int d : p.dates) {
            const auto at = static_cast<std::size_t>(std::lower_bound(dates.begin(), dates.end(), d) - dates.begin());
            if (kept[at]) {
                known.push_back(d);
                values.push_back(*kept[at]);
            } else {
                rest.push_back(d);
            }
        }
        books.working_branch = p.branch;
        books.working_tender = p.tender;
        remember_stock(books, known, values);
        p.dates = std::move(rest);
        if (!p.dates.empty()) left.push_back(std::move(p));
    }
    places = std::move(left);
}

}  // namespace

DimStockWalk::DimStockWalk(Books& books, std::vector<PlaceStock> places) : s_(std::make_unique<State>(books)) {
    State& s = *s_;
    State::Job whole, parts;
    std::vector<PlaceStock> none;
    for (PlaceStock& p : places) {
        s.place(p);
        if (place_reads_no_godown(books))
            none.push_back(std::move(p));
        else if (place_reads_every_godown(books))
            whole.places.push_back(std::move(p));
        else
            parts.places.push_back(std::move(p));
    }
    drop_walks_shown_unneeded(books, parts.places, none, whole.places);
    if (!parts.places.empty() && s.unchanged()) {
        s.sorting.emplace();
        s.sorting->none = std::move(none);
        s.sorting->whole = std::move(whole.places);
        s.sorting->parts = std::move(parts.places);
        return;
    }
    s.plan(std::move(none), std::move(whole.places), std::move(parts.places));
}

void DimStockWalk::State::plan(std::vector<PlaceStock> none, std::vector<PlaceStock> whole_places,
                               std::vector<PlaceStock> part_places) {
    // A place without a godown holds no stock: no line is read for it.
    if (unchanged())
        for (const PlaceStock& p : none) {
            place(p);
            remember_stock(books, p.dates, std::vector<std::int64_t>(p.dates.size(), 0));
        }
    // The places reading every godown are walked only to the dates the
    // company's values are not kept on.
    Job whole{std::move(whole_places), false, true};
    if (!whole.places.empty() && unchanged()) take_kept_company_values(books, whole.places);
    if (!whole.places.empty()) jobs.push_back(std::move(whole));
    if (part_places.size() > places_walked_alone()) {
        jobs.push_back({std::move(part_places), true, false});
    } else {
        for (PlaceStock& p : part_places) jobs.push_back({{std::move(p)}, false, false});
    }
    unchanged();
}

std::int64_t& godown_sort_lines() {
    // About 3-4 ms of line ids on the million-voucher company (50,000 took 7-9 ms).
    static std::int64_t lines = 20000;
    return lines;
}

void DimStockWalk::State::sort_step() {
    GodownSorting& t = *sorting;
    if (t.at < 0) {
        t.top = db::query_int(books.db, "SELECT COALESCE(MAX(rowid),0) FROM inv");
        db::Statement st(books.db, "SELECT DISTINCT COALESCE(godown,0) FROM item_openings");
        while (st.step()) t.named.insert(sqlite3_column_int64(st, 0));
        t.at = 0;
    }
    if (t.at < t.top) {
        db::Statement st(books.db, "SELECT DISTINCT COALESCE(godown,0) FROM inv WHERE rowid>? AND rowid<=?");
        const std::int64_t to = std::min(t.top, t.at + std::max<std::int64_t>(godown_sort_lines(), 1));
        st.bind_int(t.at).bind_int(to);
        while (st.step()) t.named.insert(sqlite3_column_int64(st, 0));
        t.at = to;
        return;
    }
    // A place a step, in steps after the line ids': a place none of whose
    // godowns was ever named holds no stock on any date (the edges a walk of
    // it would store are stored, each empty, a write of a few milliseconds);
    // one that reads every godown ever named holds the whole company's.
    if (t.sorted < t.parts.size()) {
        PlaceStock& p = t.parts[t.sorted++];
        place(p);
        bool some = false, every = true;
        for (std::int64_t g : t.named) {
            if (books.godown_in_place(g))
                some = true;
            else
                every = false;
        }
        if (!some) {
            if (unchanged()) {
                place(p);
                store_empty_place_edges(books, *std::max_element(p.dates.begin(), p.dates.end()));
            }
            t.none.push_back(std::move(p));
        } else if (every) {
            t.whole.push_back(std::move(p));
        } else {
            t.left.push_back(std::move(p));
        }
        books.working_branch = branch;
        books.working_tender = tender;
        return;
    }
    GodownSorting done = std::move(t);
    sorting.reset();
    plan(std::move(done.none), std::move(done.whole), std::move(done.left));
}

DimStockWalk::~DimStockWalk() {
    State& s = *s_;
    s.one.reset();
    s.many.reset();
    s.books.working_branch = s.branch;
    s.books.working_tender = s.tender;
}

bool DimStockWalk::step() {
    State& s = *s_;
    if (s.sorting) {
        s.sort_step();
        return s.sorting || !s.jobs.empty();
    }
    if (s.next >= s.jobs.size()) return false;
    const State::Job& job = s.jobs[s.next];
    if (!s.one && !s.many) s.begin(job);
    bool more = false;
    if (s.many) {
        more = s.many->step(statement_slice_lines());
    } else {
        s.place(job.places.front());
        more = s.one->step(statement_slice_lines());
    }
    if (more) {
        s.unchanged();
        return true;
    }
    s.end(job);
    return ++s.next < s.jobs.size();
}

std::int64_t DimStockWalk::rows_read() const {
    const State& s = *s_;
    return s.rows_before + (s.one ? s.one->rows_read() : 0) + (s.many ? s.many->rows_read() : 0);
}

std::string DimStockWalk::what() const {
    const State& s = *s_;
    if (s.sorting) return "The godowns that had stock";
    if (s.next >= s.jobs.size()) return "Closing stock worked out";
    const State::Job& job = s.jobs[s.next];
    const std::string n = std::to_string(job.places.size());
    if (job.together) return "Closing stock of " + n + " places in one pass";
    return job.places.size() > 1 ? "Closing stock of " + n + " places reading every godown" : "Closing stock of a place";
}

struct DimSummaryWalk::State {
    Books& books;
    const std::string kind;
    const int from, to;
    const std::int64_t branch, tender;  // the working place the rows are for
    const std::string start;            // the books as the walk began
    const bool by_tender;
    std::vector<std::pair<std::int64_t, std::string>> rows;
    std::vector<std::int64_t> places;
    std::optional<DimStockWalk> stock;
    std::optional<DimSlots> slots;
    PlaceSumsKept sums;  // the ledger sums both walks read
    std::optional<SlotTotalsWalk> period, before;  // before: from the books' beginning to the period
    std::vector<DimFigures> out;
    std::int64_t stock_rows = 0;  // item lines the finished stock walks read
    bool over = false;

    State(Books& b, std::string k, int f, int t)
        : books(b), kind(std::move(k)), from(f), to(t), branch(b.working_branch), tender(b.working_tender),
          start(books_state(b)), by_tender(kind != "Branch") {}

    void at_own_place() {
        books.working_branch = branch;
        books.working_tender = tender;
    }

    void make_rows();
};

void DimSummaryWalk::State::make_rows() {
    const int books_from = books.company.books_from;
    const std::vector<SlotTotals> now = period->totals(places);
    std::vector<SlotTotals> earlier;
    if (before) earlier = before->totals(places);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        at_own_place();
        (by_tender ? books.working_tender : books.working_branch) = rows[r].first;
        const SlotTotals& t = now[r];
        DimFigures f;
        f.id = rows[r].first;
        f.name = rows[r].second;
        const TradingFigures tf = slot_trading(books, *slots, t, from, to);
        f.income = tf.sales + tf.direct_incomes + tf.indirect_incomes;
        f.expenses = f.income - tf.nett_profit;
        f.gross_profit = tf.gross_profit;
        f.nett_profit = tf.nett_profit;
        f.stock = tf.closing_stock;
        std::int64_t assets = 0, liab = 0;
        for (std::size_t k = 0; k < slots->primary.size(); ++k) {
            const char nature = slots->primary[k]->nature;
            if (nature == 'E' || nature == 'I') continue;
            const std::int64_t raw = raw_of(t[k]);
            if (nature == 'L')
                liab -= raw;
            else
                assets += raw;
        }
        std::int64_t profit = tf.nett_profit;
        if (slots->pl >= 0) {
            const std::int64_t b = raw_of(t[static_cast<std::size_t>(slots->pl)]);
            profit -= b;
            liab += b;
        }
        if (before) profit += slot_trading(books, *slots, earlier[r], books_from, add_days(from, -1)).nett_profit;
        f.liabilities = liab;
        f.assets = assets + tf.closing_stock;
        f.difference = f.assets - f.liabilities - profit;
        f.cash_bank = raw_of(t[static_cast<std::size_t>(slots->cash_bank)]);
        f.receivable = raw_of(t[static_cast<std::size_t>(slots->receivable)]);
        f.payable = -raw_of(t[static_cast<std::size_t>(slots->payable)]);
        out.push_back(std::move(f));
    }
    at_own_place();
}

DimSummaryWalk::DimSummaryWalk(Books& books, std::string kind, int from, int to)
    : s_(std::make_unique<State>(books, std::move(kind), from, to)) {
    State& s = *s_;
    // Opened again with the books as they were, the list reads nothing.
    if (const std::vector<DimFigures>* kept = remembered_dim_rows(books, s.kind, from, to)) {
        s.out = *kept;
        s.over = true;
        return;
    }
    s.rows = dim_rows_of(books, s.kind);
    for (const auto& row : s.rows) s.places.push_back(row.first);
    // Every row's closing stock first, in as few walks as the places allow.
    s.stock.emplace(books, dim_summary_stock(books, s.kind, from, to));
}

DimSummaryWalk::~DimSummaryWalk() {
    State& s = *s_;
    s.stock.reset();
    s.at_own_place();
}

bool DimSummaryWalk::step() {
    State& s = *s_;
    if (s.over) return false;
    s.at_own_place();
    if (s.stock) {
        if (!s.stock->step()) {
            s.stock_rows = s.stock->rows_read();
            s.stock.reset();
        }
        return true;
    }
    if (!s.slots) {
        s.slots.emplace(s.books);
        s.period.emplace(s.books, *s.slots, s.sums, s.by_tender, s.from, s.to);
        // The profit brought forward: the trading figures from the books' beginning.
        if (s.from > s.books.company.books_from)
            s.before.emplace(s.books, *s.slots, s.sums, s.by_tender, s.books.company.books_from,
                             add_days(s.from, -1));
        return true;
    }
    for (std::optional<SlotTotalsWalk>* sums : {&s.period, &s.before})
        if (*sums && !(*sums)->done()) {
            (*sums)->step();
            return true;
        }
    s.make_rows();
    s.over = true;
    if (books_state(s.books) == s.start) remember_dim_rows(s.books, s.kind, s.from, s.to, s.out);
    return false;
}

std::int64_t DimSummaryWalk::rows_read() const { return s_->stock ? s_->stock->rows_read() : s_->stock_rows; }

std::string DimSummaryWalk::what() const {
    const State& s = *s_;
    if (s.stock) return s.stock->what();
    return "Branch and tender figures";
}

namespace {

// The branch that runs a tender, the head office as -1.
std::int64_t tender_branch(const Books& books, std::int64_t tender) {
    const Dim* d = tender > 0 ? books.dim_by_id(tender) : nullptr;
    return d && d->branch > 0 ? d->branch : -1;
}

// The rows a login kept to a place may see: those inside its place, and the
// total as the sum of just those. Rows of the scope's own kind are worked
// out with the place set to each row, so only its own row is kept and the
// total is that row; rows of the other kind are worked out with the scope
// held, and keep those of its branch.
std::vector<DimFigures> rows_in_scope(const Books& books, bool by_tender, std::vector<DimFigures> rows) {
    if (!books.scoped()) return rows;
    const std::int64_t own = by_tender ? books.scope_tender : books.scope_branch;
    std::vector<DimFigures> out;
    std::optional<DimFigures> total;
    for (DimFigures& f : rows) {
        if (f.id == 0) {
            if (own == 0) total = std::move(f);
            continue;
        }
        bool keep;
        if (own != 0)
            keep = f.id == own;
        else if (books.scope_branch != 0)
            keep = f.id < 0 || tender_branch(books, f.id) == books.scope_branch;
        else
            keep = f.id == tender_branch(books, books.scope_tender);
        if (!keep) continue;
        if (own != 0) {
            total = f;
            total->id = 0;
            total->name = "Total";
        }
        out.push_back(std::move(f));
    }
    if (total) out.push_back(std::move(*total));
    return out;
}

}  // namespace

std::vector<DimFigures> DimSummaryWalk::take() { return rows_in_scope(s_->books, s_->by_tender, std::move(s_->out)); }

std::size_t& places_walked_alone() {
    // A place walked by itself starts from its stored edges and stores them
    // as it goes; the one pass reads every line from the books' beginning.
    // A few places walk faster alone once their edges are stored; many (a
    // tender a godown) in one pass.
    static std::size_t places = 8;
    return places;
}

bool dim_summary_in_steps(Books& books) {
    return item_line_count(books) >= statement_step_lines() ||
           db::query_int(books.db, "SELECT COALESCE(MAX(rowid),0) FROM entries") >= statement_step_lines();
}

std::vector<DimFigures> dim_summary(Books& books, const std::string& kind, int from, int to) {
    DimSummaryWalk walk(books, kind, from, to);
    while (walk.step()) {
    }
    return walk.take();
}

}  // namespace reports
