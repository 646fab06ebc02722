// The home figures gathered a piece at a time: the stock walks first (a slice
// at a time), then the month figures, the latest transactions, the profit,
// the debtors, the best sellers, the ageing (a slice of debtors at a time),
// the dues (a month at a time) and the branches. Each part after
// the latest transactions keeps its own failure as its card's note.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <limits>
#include <map>

#include "app/jobs.h"
#include "books/books.h"
#include "books/entry_fill.h"
#include "books/ledger_edges.h"
#include "books/party_month.h"
#include "books/stock.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "gst/tracker.h"
#include "quick/bills.h"
#include "quick/lists.h"
#include "quick/txn_latest.h"
#include "reports/report.h"
#include "reports/statement_steps.h"
#include "ui/modern/home.h"
#include "ui/modern/payroll_join.h"

namespace mui {

namespace {

constexpr std::size_t kHomeStockSlice = 2000;  // item lines read in one call of a stock walk
constexpr std::size_t kAgeingSlice = 250;       // debtors aged in one step at most
constexpr std::size_t kOwesSlice = 2000;        // ledgers of the party list worked out at a time
constexpr std::size_t kDuesSlice = 1000;        // tax entries summed or vouchers read whole at a time for the dues
constexpr std::size_t kRecentRows = 8;

enum HomeStage {
    kItemStock,
    kStatementStock,
    kMonthFigures,
    kRecent,
    kProfit,
    kOwes,
    kBest,
    kAgeing,
    kDues,
    kBranches,
    kHomeDone
};

const char* const kStageText[] = {"Stock values",  "Closing stock",    "The month's figures",
                                  "Latest transactions", "Profit", "Who owes the most",
                                  "Best sellers", "Receivables by age", "Dues", "Branches"};

std::int64_t held_paise(__int128 v) {
    constexpr std::int64_t top = std::numeric_limits<std::int64_t>::max();
    if (v > top) return top;
    if (v < -top) return -top;
    return static_cast<std::int64_t>(v);
}

// The first day of the month before the month yyyymm, as yyyymm.
int month_before(int month) { return month % 100 == 1 ? (month / 100 - 1) * 100 + 12 : month - 1; }

// The month (yyyymm) a part of month_figures_part from quick::kFirstSalesPart
// adds, of the six ending with the month m (the last part adds m's own).
int sales_month(int m, int part) {
    for (int k = part; k < quick::kMonthFigureParts - 1; ++k) m = month_before(m);
    return m;
}

// The items with the largest sales value of the period, read a day at a
// time: a month of a large company's sales lines at once holds the window
// for tens of milliseconds.
class BestSellers {
public:
    // The posting rules and the place are those of the books when it is made.
    BestSellers(Books& books, int from, int to)
        : books_(books),
          day_(from),
          to_(to),
          sql_("SELECT i.item, SUM(i.amount) FROM inv i JOIN vouchers v ON v.id=i.voucher JOIN vtypes ty ON "
               "ty.id=v.vtype WHERE ty.base='Sales' AND v.date=? AND " +
               books.posting_filter("v") + " GROUP BY i.item") {}

    // Reads the next day; false once every day is read.
    bool step() {
        if (day_ > to_) return false;
        db::Statement st(books_.db, sql_);
        st.bind_int(day_);
        while (st.step()) sums_[sqlite3_column_int64(st, 0)] += sqlite3_column_int64(st, 1);
        day_ = add_days(day_, 1);
        return day_ <= to_;
    }

    // The five items of the largest sales, the largest first (of equal
    // sales, the item made first).
    std::vector<HomeLine> lines() const {
        std::vector<std::pair<std::int64_t, std::int64_t>> all(sums_.begin(), sums_.end());
        const std::size_t n = std::min<std::size_t>(all.size(), 5);
        std::partial_sort(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n), all.end(),
                          [](const auto& a, const auto& b) {
                              return a.second != b.second ? a.second > b.second : a.first < b.first;
                          });
        std::vector<HomeLine> out;
        for (std::size_t i = 0; i < n; ++i) {
            const StockItem* item = books_.item_by_id(all[i].first);
            out.emplace_back(item ? item->name : std::string(), all[i].second);
        }
        return out;
    }

private:
    Books& books_;
    int day_, to_;
    std::string sql_;
    std::unordered_map<std::int64_t, std::int64_t> sums_;
};

}  // namespace

// The stock walks the month figures and the profit read, a slice at a time.
struct HomeWork::StockRun {
    std::unique_ptr<StockValuesWalk> items;
    reports::StockSteps statement;
    bool statement_started = false;
};

struct HomeWork::BestRun {
    BestSellers sellers;
};

// The statutory lines of last month and this one, each month's read in
// bounded steps.
struct HomeWork::DuesRun {
    std::vector<gst::StatLine> lines;
    int months = 0;                         // months read so far
    std::unique_ptr<gst::MonthDuesWalk> walk;  // the month being read
};

std::string not_worked_out(const std::string& why) {
    if (why.find("not available in this build yet") != std::string::npos) return why;
    return "Not worked out: " + why;
}

HomeWork::HomeWork(Books& books, int date) : books_(books) {
    out_.date = date;
    out_.pending = kAllHomeParts;
}

bool HomeWork::step_stock(StepState& state) {
    if (!stock_) stock_ = std::make_shared<StockRun>();
    const int d = out_.date;
    if (stage_ == kItemStock) {
        if (quick::item_stock_remembered(books_, d)) return false;
        // Making the walk (it finds the stored edge to start from) is a
        // step of its own.
        bool more = !stock_->items;
        if (more) {
            stock_->items = std::make_unique<StockValuesWalk>(books_, quick::item_stock_from(books_, d), d);
        } else {
            // A call that reads no line sets the walk up or stores its edges,
            // and ends the step: the walk's two calls that set it up took
            // 7-8 ms together at a million vouchers.
            StepClock(home_step_time()).run([&] {
                const std::int64_t read = stock_->items->rows_read();
                more = stock_->items->step(kHomeStockSlice);
                return more && stock_->items->rows_read() != read;
            });
        }
        if (more) {
            state.text = "Stock values: " + std::to_string(stock_->items->rows_read() / 1000) + " thousand lines";
            return true;
        }
        quick::remember_item_stock(books_, d, std::move(stock_->items->values()));
        stock_->items.reset();
        return false;
    }
    reports::StockSteps& s = stock_->statement;
    if (!stock_->statement_started) {
        stock_->statement_started = true;
        reports::RQuery q;
        q.key = "pl";
        q.from = d / 100 * 100 + 1;
        q.to = d;
        s.dates = reports::stock_not_remembered(books_, reports::statement_stock_dates(books_, q));
        s.lines = reports::item_line_count(books_);
    }
    if (s.dates.empty()) return false;
    return s.step(books_, state);
}

bool HomeWork::step(StepState& state) {
    state.total = kHomeDone;
    const int d = out_.date;
    const int m = d / 100, s = m * 100 + 1;
    HomeFigures& o = out_;
    // A part that fails keeps its note; the parts after it still run.
    auto guarded = [](std::string& note, const std::function<void()>& part) {
        try {
            part();
        } catch (const std::exception& e) {
            note = not_worked_out(e.what());
        }
    };
    switch (stage_) {
        case kItemStock:
        case kStatementStock: {
            bool more = false;
            guarded(o.profit_note, [&] { more = step_stock(state); });
            if (more) {
                state.done = stage_;
                return true;
            }
            ++stage_;
            break;
        }
        case kMonthFigures:
            // The balances first, then the purchases, the expenses and the
            // net sales of each month, days at a time. The ledger edges the
            // balances read and a whole month of sales the store misses are
            // stored first, a part a step.
            if (figure_part_ == 0 && edge_steps_ != 0) {
                const int hi = balances_edge_month(books_, d);
                if (edge_steps_ < 0) edge_steps_ = ledger_edge_steps(books_, hi);
                if (edge_steps_ > 0 && (--edge_steps_, store_next_ledger_edge(books_, hi, ledger_edge_part_months()))) {
                    state.text = std::string(kStageText[stage_]) + ": storing the ledgers' month ends";
                    state.done = stage_;
                    return true;
                }
                edge_steps_ = 0;
            }
            if (!month_part_ && figure_part_ >= quick::kFirstSalesPart &&
                figure_part_ < quick::kMonthFigureParts - 1) {
                // Writes between the parts start the month again: after its
                // steps run out, month_figures_part stores it whole.
                if (month_steps_ < 0) month_steps_ = party_month_part_steps(books_);
                if (month_steps_ > 0 &&
                    (--month_steps_,
                     store_party_month_part(books_, sales_month(m, figure_part_), party_month_part_vouchers()))) {
                    state.text = std::string(kStageText[stage_]) + ": storing the sales of " +
                                 salary_month_text(sales_month(m, figure_part_));
                    state.done = stage_;
                    return true;
                }
                month_steps_ = -1;
            }
            if (figure_part_ == 0) {
                quick::month_figures_part(books_, d, figure_part_, o.figures);
            } else {
                // The parts after the balances days at a time until the step
                // has run its time.
                if (!month_part_) month_part_ = std::make_shared<quick::MonthPartWalk>(books_, d, figure_part_);
                const bool more = StepClock(home_step_time()).run([&] { return month_part_->step(); });
                if (more) {
                    state.text = std::string(kStageText[stage_]) + ": " + std::to_string(figure_part_) + " of " +
                                 std::to_string(quick::kMonthFigureParts) + ", " +
                                 std::to_string(month_part_->days_read()) + " days read";
                    state.done = stage_;
                    return true;
                }
                month_part_->put(o.figures);
                month_part_.reset();
            }
            if (++figure_part_ < quick::kMonthFigureParts) {
                state.text = std::string(kStageText[stage_]) + ": " + std::to_string(figure_part_) + " of " +
                             std::to_string(quick::kMonthFigureParts);
                state.done = stage_;
                return true;
            }
            o.pending &= ~kPartFigures;
            ++stage_;
            break;
        case kRecent:
            o.recent = quick::txn_latest(books_, kRecentRows);
            o.pending &= ~kPartRecent;
            ++stage_;
            break;
        case kProfit:
            guarded(o.profit_note, [&] {
                for (const reports::StatementLine& l : reports::pl_figures(books_, "pl", s, d)) {
                    if (l.key == "nett") o.net_profit = l.amount;
                    else if (l.key == "gross") o.gross_profit = l.amount;
                    else if (l.key == "g:sales accounts") o.sales_total = l.amount;
                }
            });
            o.pending &= ~kPartProfit;
            ++stage_;
            break;
        case kOwes: {
            // The party list a part at a time: many parties take longer than a step.
            bool more = false;
            guarded(o.owes_note, [&] {
                if (!owes_) owes_ = std::make_shared<quick::PartyListWalk>(books_, d, true);
                more = StepClock(home_step_time()).run([&] { return owes_->step(kOwesSlice); });
                if (more) return;
                for (const quick::PartyRow& p : owes_->take())
                    if (p.balance > 0) o.owes.emplace_back(p.name, p.balance);
                std::stable_sort(o.owes.begin(), o.owes.end(),
                                 [](const HomeLine& a, const HomeLine& b) { return a.second > b.second; });
                if (o.owes.size() > 5) o.owes.resize(5);
            });
            if (more && o.owes_note.empty()) {
                state.text = std::string(kStageText[stage_]) + ": " + std::to_string(owes_->ledgers_read()) +
                             " ledgers read";
                state.done = stage_;
                return true;
            }
            owes_.reset();
            o.pending &= ~kPartOwes;
            ++stage_;
            break;
        }
        case kBest: {
            // Days until the step has run its time.
            bool more = false;
            guarded(o.best_note, [&] {
                if (!best_) best_ = std::make_shared<BestRun>(BestRun{BestSellers(books_, s, d)});
                more = StepClock(home_step_time()).run([&] { return best_->sellers.step(); });
                if (!more) o.best = best_->sellers.lines();
            });
            if (o.best_note.empty() && more) {
                state.text = kStageText[stage_];
                state.done = stage_;
                return true;
            }
            best_.reset();
            o.pending &= ~kPartBest;
            ++stage_;
            break;
        }
        case kAgeing: {
            bool more = false;
            guarded(o.ageing_note, [&] { more = gather_ageing_slice(); });
            if (o.ageing_note.empty() && more) {
                state.text = ageing_ ? std::string("Receivables by age: reading the vouchers")
                                     : "Receivables by age: " + std::to_string(next_debtor_) + " of " +
                                           std::to_string(debtors_.size()) + " customers kept bill by bill";
                state.done = stage_;
                return true;
            }
            for (int k = 0; k < 4; ++k) o.ageing[k] = o.ageing_note.empty() ? held_paise(aged_[k]) : 0;
            ageing_.reset();
            o.pending &= ~kPartAgeing;
            ++stage_;
            break;
        }
        case kDues: {
            const int p = month_before(m);
            std::string statutory, salary;
            bool more = false;
            guarded(statutory, [&] {
                if (!dues_) dues_ = std::make_shared<DuesRun>();
                if (!dues_->walk)
                    dues_->walk = std::make_unique<gst::MonthDuesWalk>(books_, dues_->months == 0 ? p : m, d);
                more = StepClock(home_step_time()).run([&] { return dues_->walk->step(kDuesSlice); });
                if (more) return;
                for (gst::StatLine& l : dues_->walk->take_lines()) dues_->lines.push_back(std::move(l));
                dues_->walk.reset();
                more = ++dues_->months < 2;
                if (more) return;
                for (const gst::StatLine& l : dues_->lines) {
                    if (l.paid != 0) continue;
                    const std::string month = l.head + " " + salary_month_text(l.month);
                    if (l.liability > 0) {
                        std::string text = month + " - due " + date_text(l.due);
                        if (l.due < d) text += " (overdue)";
                        o.dues.emplace_back(std::move(text), l.liability);
                    } else if (l.head == "GST" && l.filed == 0 && (l.output_gst != 0 || l.itc != 0)) {
                        // Nothing to pay (the credit covers the tax), yet the
                        // month's return is still to be filed.
                        std::string text = month + " - nil to pay, file the return by " + date_text(l.due);
                        if (l.due < d) text += " (overdue)";
                        o.dues.emplace_back(std::move(text), std::int64_t{0});
                    }
                }
            });
            if (more) {
                state.text = "Dues: " + salary_month_text(dues_ && dues_->months == 0 ? p : m);
                state.done = stage_;
                return true;
            }
            dues_.reset();
            guarded(salary, [&] {
                __int128 unpaid = 0;
                for (const SalaryRow& r : salary_rows(books_, p, m, 0))
                    if (r.month > 0 && r.net > r.paid) unpaid += static_cast<__int128>(r.net) - r.paid;
                if (unpaid != 0) o.dues.emplace_back("Salary still to pay", held_paise(unpaid));
            });
            o.dues_note = statutory;
            if (!salary.empty()) o.dues_note += (o.dues_note.empty() ? "" : "  |  ") + salary;
            o.pending &= ~kPartDues;
            ++stage_;
            break;
        }
        case kBranches:
            // One branch a step: its profit of the month in the books as that
            // branch sees them (the figures the branch summary shows).
            guarded(o.branches_note, [&] {
                if (next_branch_ == 0 && branches_.empty()) {
                    if (books_.working_branch != 0 || books_.working_tender != 0) return;
                    for (const Dim& dim : books_.dims_of_kind("Branch")) branches_.push_back(dim.id);
                }
                if (next_branch_ >= branches_.size()) return;
                const Dim* dim = books_.dim_by_id(branches_[next_branch_++]);
                if (!dim) return;
                reports::PlaceKeeper keep(books_);
                books_.working_branch = dim->id;
                const reports::TradingFigures tf = reports::trading_figures(books_, s, d);
                const __int128 income = static_cast<__int128>(tf.sales) + tf.direct_incomes + tf.indirect_incomes;
                if (income != 0 || income - tf.nett_profit != 0) o.branches.emplace_back(dim->name, tf.nett_profit);
            });
            if (o.branches_note.empty() && next_branch_ < branches_.size()) {
                state.text = "Branches: " + std::to_string(next_branch_) + " of " + std::to_string(branches_.size());
                state.done = stage_;
                return true;
            }
            o.pending &= ~kPartBranches;
            ++stage_;
            break;
        default:
            break;
    }
    state.done = stage_;
    if (stage_ < kHomeDone) state.text = kStageText[stage_];
    return stage_ < kHomeDone;
}

bool HomeWork::gather_ageing_slice() {
    const int d = out_.date;
    StepClock clock(home_step_time());
    if (!ageing_started_) {
        // The debtors kept bill by bill are aged by their bills one by one;
        // the others together, from the ledgers' month summary and the
        // vouchers of the last 90 days.
        ageing_started_ = true;
        std::vector<std::int64_t> plain;
        for (const Ledger& l : books_.ledgers)
            if (books_.ledger_is_under(l.id, "Sundry Debtors")) (l.billwise ? debtors_ : plain).push_back(l.id);
        ageing_ = std::make_shared<quick::AgeingWalk>(books_, d, std::move(plain));
    }
    if (ageing_) {
        if (clock.run([&] { return ageing_->step(); })) return true;
        for (int k = 0; k < 4; ++k) aged_[k] += ageing_->buckets()[static_cast<std::size_t>(k)];
        ageing_.reset();
    }
    const std::size_t end = std::min(debtors_.size(), next_debtor_ + kAgeingSlice);
    for (; next_debtor_ < end; ++next_debtor_) {
        for (const quick::Bill& b : quick::open_bills(books_, debtors_[next_debtor_], d)) {
            if (b.amount <= 0) continue;
            aged_[quick::age_bucket(d, b.date != 0 ? b.date : d)] += b.amount;
        }
        if (clock.over()) {
            ++next_debtor_;
            break;
        }
    }
    return next_debtor_ < debtors_.size();
}

void HomeWork::run_all() {
    StepState st;
    while (step(st)) {
    }
}

void HomeWork::stop() {
    const std::string note = "Not worked out: the gathering was stopped";
    HomeFigures& o = out_;
    if (stage_ <= kMonthFigures) o.figures = quick::MonthFigures();
    if (stage_ <= kRecent) o.page_note = "The figures were not worked out - Alt+F5 works them out again";
    if (stage_ <= kProfit && o.profit_note.empty()) o.profit_note = note;
    if (stage_ <= kOwes) o.owes_note = note;
    if (stage_ <= kBest) o.best_note = note;
    if (stage_ <= kAgeing) o.ageing_note = note;
    if (stage_ <= kDues) o.dues_note = note;
    if (stage_ <= kBranches && !books_.dims_of_kind("Branch").empty()) o.branches_note = note;
    o.pending = 0;
    stage_ = kHomeDone;
}

bool HomeWork::large() const {
    if (static_cast<std::int64_t>(books_.ledgers.size()) >= home_step_ledgers()) return true;
    return db::query_int(books_.db, "SELECT COALESCE(MAX(id),0) FROM vouchers", 0, false) >= home_step_vouchers();
}

std::chrono::milliseconds& home_step_time() {
    // About what the other runs behind the progress screen take a step: a
    // key waits for the step under way.
    static std::chrono::milliseconds t{kStepTime};
    return t;
}

std::int64_t& home_step_vouchers() {
    static std::int64_t limit = 20000;
    return limit;
}

std::int64_t& home_step_ledgers() {
    static std::int64_t limit = 2000;
    return limit;
}

int ageing_width(const std::int64_t (&buckets)[4], int k, int width) {
    __int128 sum = 0;
    for (std::int64_t b : buckets) sum += b;
    if (sum < 1) sum = 1;
    return static_cast<int>(static_cast<__int128>(buckets[k]) * width / sum);
}

}  // namespace mui
