// The figures of the branch and tender rows (dim_summary): every place of the
// kind from one pass over the ledger sums of each period, split by place,
// instead of a map of every ledger's totals worked out for each place.
#include <algorithm>
#include <cstdint>
#include <map>
#include <unordered_set>

#include "books/ledger_month.h"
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

// Each row's totals by slot over the period, as Books::all_ledger_totals
// gives them with the row's place as the working place: the openings (those
// given to places read for each row), the movements before the period
// added to them and the period's debits and credits, every sum read once
// for all places by ledger_place_sums. `places` are the rows' values of the
// kind (0: every place); the books hold the working place of the other kind.
std::vector<SlotTotals> slot_totals(Books& books, const DimSlots& slots, bool by_tender,
                                    const std::vector<std::int64_t>& places, int from, int to) {
    const int s = fy_start(books, from);
    const bool pl_opening = books.company.books_from >= s;
    const std::size_t n = books.ledgers.size();
    const auto width = static_cast<std::size_t>(slots.count);

    // Openings of the ledgers none of whose opening is given to a place.
    std::unordered_set<std::int64_t> given;
    for (const auto& entry : books.dim_openings) given.insert(entry.first.first);
    SlotTotals plain(width);
    std::vector<std::size_t> placed;
    for (std::size_t i = 0; i < n; ++i) {
        if (slots.first[i] == slots.first[i + 1] || (slots.income_expense[i] && !pl_opening)) continue;
        if (given.count(books.ledgers[i].id)) {
            placed.push_back(i);
            continue;
        }
        const std::int64_t opening = books.ledgers[i].opening;
        slots.each_slot(i, [&](std::uint16_t k) { plain[k].opening += opening; });
    }

    // Movements by place; `every` sums them over all places.
    std::map<std::int64_t, SlotTotals> moved;
    SlotTotals every(width);
    auto read = [&](int a, int b, int part) {
        ledger_place_sums(books, by_tender, a, b,
                          [&](std::int64_t place, std::int64_t ledger, std::int64_t dr, std::int64_t cr) {
                              const auto it = books.ledger_ids.find(ledger);
                              if (it == books.ledger_ids.end()) return;
                              const std::size_t i = it->second;
                              if (part == 0 && slots.income_expense[i]) return;
                              SlotTotals& t = moved[place];
                              if (t.empty()) t.resize(width);
                              slots.each_slot(i, [&](std::uint16_t k) {
                                  for (LedgerTotals* x : {&t[k], &every[k]}) {
                                      if (part < 2) {
                                          x->opening += dr - cr;
                                      } else {
                                          x->debit += dr;
                                          x->credit += cr;
                                      }
                                  }
                              });
                          });
    };
    read(0, add_days(s, -1), 0);
    read(s, add_days(from, -1), 1);
    read(from, to, 2);

    std::int64_t& working = by_tender ? books.working_tender : books.working_branch;
    const std::int64_t kept = working;
    std::vector<SlotTotals> out;
    out.reserve(places.size());
    for (std::int64_t place : places) {
        working = place;
        SlotTotals t(width);
        if (plain_opening_kept(books))
            for (std::size_t k = 0; k < width; ++k) t[k].opening = plain[k].opening;
        for (std::size_t i : placed) {
            const std::int64_t opening = books.ledger_opening(books.ledgers[i]);
            slots.each_slot(i, [&](std::uint16_t k) { t[k].opening += opening; });
        }
        const SlotTotals* m = nullptr;
        if (place == 0) {
            m = &every;
        } else if (auto it = moved.find(std::max<std::int64_t>(place, 0)); it != moved.end()) {
            m = &it->second;
        }
        if (m)
            for (std::size_t k = 0; k < width; ++k) {
                t[k].opening += (*m)[k].opening;
                t[k].debit += (*m)[k].debit;
                t[k].credit += (*m)[k].credit;
            }
        out.push_back(std::move(t));
    }
    working = kept;
    return out;
}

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

std::vector<DimFigures> dim_summary(Books& books, const std::string& kind, int from, int to) {
    // Opened again with the books as they were, the list reads nothing.
    if (const std::vector<DimFigures>* kept = remembered_dim_rows(books, kind, from, to)) return *kept;
    const std::vector<std::pair<std::int64_t, std::string>> rows = dim_rows_of(books, kind);
    std::vector<std::int64_t> places;
    for (const auto& row : rows) places.push_back(row.first);

    PlaceKeeper keep(books);
    const bool by_tender = kind != "Branch";
    const DimSlots slots(books);
    const int books_from = books.company.books_from;
    const std::vector<SlotTotals> period = slot_totals(books, slots, by_tender, places, from, to);
    // The profit brought forward: the trading figures from the books' beginning.
    std::vector<SlotTotals> before;
    if (from > books_from) before = slot_totals(books, slots, by_tender, places, books_from, add_days(from, -1));

    std::vector<DimFigures> out;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        books.working_branch = keep.branch;
        books.working_tender = keep.tender;
        (by_tender ? books.working_tender : books.working_branch) = rows[r].first;
        const SlotTotals& t = period[r];
        DimFigures f;
        f.id = rows[r].first;
        f.name = rows[r].second;
        const TradingFigures tf = slot_trading(books, slots, t, from, to);
        f.income = tf.sales + tf.direct_incomes + tf.indirect_incomes;
        f.expenses = f.income - tf.nett_profit;
        f.gross_profit = tf.gross_profit;
        f.nett_profit = tf.nett_profit;
        f.stock = tf.closing_stock;
        std::int64_t assets = 0, liab = 0;
        for (std::size_t k = 0; k < slots.primary.size(); ++k) {
            const char nature = slots.primary[k]->nature;
            if (nature == 'E' || nature == 'I') continue;
            const std::int64_t raw = raw_of(t[k]);
            if (nature == 'L')
                liab -= raw;
            else
                assets += raw;
        }
        std::int64_t profit = tf.nett_profit;
        if (slots.pl >= 0) {
            const std::int64_t b = raw_of(t[static_cast<std::size_t>(slots.pl)]);
            profit -= b;
            liab += b;
        }
        if (from > books_from)
            profit += slot_trading(books, slots, before[r], books_from, add_days(from, -1)).nett_profit;
        f.liabilities = liab;
        f.assets = assets + tf.closing_stock;
        f.difference = f.assets - f.liabilities - profit;
        f.cash_bank = raw_of(t[static_cast<std::size_t>(slots.cash_bank)]);
        f.receivable = raw_of(t[static_cast<std::size_t>(slots.receivable)]);
        f.payable = -raw_of(t[static_cast<std::size_t>(slots.payable)]);
        out.push_back(std::move(f));
    }
    books.working_branch = keep.branch;
    books.working_tender = keep.tender;
    remember_dim_rows(books, kind, from, to, out);
    return out;
}

}  // namespace reports
