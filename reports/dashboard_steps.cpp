// The dashboard's figures worked out piece by piece, so that a company of
// years of vouchers shows the progress screen instead of a frozen window, and
// the figures remembered until the books change, so that the report screen
// then builds the dashboard from them at once.
#include <sqlite3.h>

#include <algorithm>
#include <deque>
#include <map>

#include "app/app.h"
#include "app/jobs.h"
#include "foundation/util.h"
#include "reports/bills_steps.h"
#include "reports/dashboard.h"
#include "reports/statement_steps.h"

namespace reports {

namespace {

struct Remembered {
    std::string state;
    int from = 0, to = 0;
    DashboardWork::Result result;
};

std::deque<Remembered>& remembered() {
    static std::deque<Remembered> list;
    return list;
}

// Alive while a step run of the figures exists (its step function holds the
// token): the screen under the progress screen rebuilds when it comes back on
// top, and must not start the run over, when it was stopped say.
std::weak_ptr<int>& run_token() {
    static std::weak_ptr<int> token;
    return token;
}

// Stretches of a month read in one step each of the top lists (a month of
// the million-voucher company's sales takes a few hundred milliseconds).
constexpr int kMonthPieces = 5;

// The stretches of [from, to]: each month cut in `pieces`, at its 6th, 12th,
// 18th and 24th day for five (the top lists and the voucher counts are sums,
// so how the period is cut changes no figure). A period of more than a
// hundred years has its last stretch reach to its end.
std::vector<std::pair<int, int>> months_of(int from, int to, int pieces) {
    std::vector<std::pair<int, int>> out;
    if (!valid_date(from) || !valid_date(to) || from > to) return out;
    for (int a = from; a <= to && out.size() < 1200 * static_cast<std::size_t>(pieces);) {
        const int day = a % 100;
        const int cut = day <= 6 * (pieces - 1) ? (day + 5) / 6 * 6 : 99;  // 99: the month's end
        const int b = std::min({month_end(a), to, a / 100 * 100 + cut});
        out.emplace_back(a, b);
        a = add_days(b, 1);
    }
    if (!out.empty() && out.back().second < to) out.back().second = to;
    return out;
}

// The stretches the voucher counts of [from, to] are read in: whole months,
// or the period whole when its ends are no calendar dates.
std::vector<std::pair<int, int>> count_stretches(int from, int to) {
    std::vector<std::pair<int, int>> out = months_of(from, to, 1);
    if (out.empty() && from <= to) out.emplace_back(from, to);
    return out;
}

// The stages before the top lists, read a stretch of days a step.
enum Stage { kStock = 0, kThisPeriod = 1, kPeriodBefore = 2, kTopLists = 3, kDone = 4 };

}  // namespace

DashboardWork::DashboardWork(Books& books, const RQuery& q) : books_(books), query_(q) {
    from_ = q.from;
    to_ = q.to;
    comparison_period(from_, to_, before_from_, before_to_);
    months_ = months_of(from_, to_, kMonthPieces);
    now_months_ = count_stretches(from_, to_);
    before_months_ = count_stretches(before_from_, before_to_);
    PlaceKeeper place(books_, query_);
    state_ = books_state(books_);
}

bool DashboardWork::step(StepState& state) {
    PlaceKeeper place(books_, query_);
    // One step for the stock walk, one for each month of the two periods (at
    // least one each), one for each stretch of the top lists.
    const auto pieces = [](const std::vector<std::pair<int, int>>& m) {
        return std::max<int>(1, static_cast<int>(m.size()));
    };
    const int total = 1 + pieces(now_months_) + pieces(before_months_) + static_cast<int>(months_.size());
    const int s = books_.company.books_from;
    switch (stage_) {
        case kStock: {
            // Every stock value the two periods need, from one walk read a slice
            // at a time, so the progress screen keeps painting.
            if (!stock_) {
                std::vector<int> dates;
                for (auto [a, b] : {std::pair{from_, to_}, std::pair{before_from_, before_to_}}) {
                    if (b < s) continue;
                    const int start = std::max(a, s);
                    if (s < start) dates.push_back(add_days(start, -1));
                    dates.push_back(b);
                }
                stock_ = std::make_shared<StockSteps>();
                stock_->dates = stock_not_remembered(books_, dates);
                stock_->lines = item_line_count(books_);
            }
            if (!stock_->dates.empty() && stock_->step(books_, state)) {
                state.total = total;
                state.done = 0;
                state.text = "Stock values: " + state.text;
                return true;
            }
            stock_.reset();
            state.text = "Stock values";
            stage_ = kThisPeriod;
            break;
        }
        case kThisPeriod:
        case kPeriodBefore: {
            // The balances with the period's first month, then the vouchers
            // of the other months a month a step.
            const bool now = stage_ == kThisPeriod;
            DashboardFigures& f = now ? result_.now : result_.before;
            const std::vector<std::pair<int, int>>& list = now ? now_months_ : before_months_;
            if (piece_ == 0) f = dashboard_balances(books_, now ? from_ : before_from_, now ? to_ : before_to_);
            if (piece_ < list.size()) {
                add_dashboard_activity(books_, list[piece_].first, list[piece_].second, f);
                state.text = std::string(now ? "This period" : "The period before") + " to " +
                             date_text(list[piece_].second);
            } else {
                state.text = now ? "This period" : "The period before";
            }
            if (++piece_ >= list.size()) {
                piece_ = 0;
                stage_ = now ? kPeriodBefore : months_.empty() ? kDone : kTopLists;
            }
            ++done_;
            break;
        }
        case kTopLists:
            add_sales_tallies(books_, months_[month_].first, months_[month_].second, result_.tallies);
            state.text = "Customers and items to " + date_text(months_[month_].second);
            if (++month_ >= months_.size()) stage_ = kDone;
            ++done_;
            break;
        default:
            break;
    }
    state.total = total;
    state.done = 1 + done_;
    return stage_ != kDone;
}

void DashboardWork::run_all() {
    StepState st;
    while (step(st)) {
    }
}

const DashboardWork::Result* remembered_dashboard(Books& books, const RQuery& q) {
    PlaceKeeper place(books, q);
    const std::string now = books_state(books);
    for (const Remembered& r : remembered())
        if (r.state == now && r.from == q.from && r.to == q.to) return &r.result;
    return nullptr;
}

void remember_dashboard(const std::string& state, const RQuery& q, const DashboardWork::Result& r) {
    auto& list = remembered();
    list.erase(
        std::remove_if(list.begin(), list.end(), [&](const Remembered& x) { return x.state != state; }),
        list.end());
    list.push_back({state, q.from, q.to, r});
    while (list.size() > 4) list.pop_front();
}

void forget_dashboards() {
    remembered().clear();
}

std::int64_t& dashboard_step_vouchers() {
    static std::int64_t limit = 80000;
    return limit;
}

std::int64_t dashboard_voucher_count(Books& books, const RQuery& q) {
    int bfrom = 0, bto = 0;
    comparison_period(q.from, q.to, bfrom, bto);
    PlaceKeeper place(books, q);
    db::Statement st(books.db, "SELECT COUNT(*) FROM vouchers v WHERE v.date BETWEEN ? AND ?" +
                                   books.place_condition("v"));
    st.bind_int(std::min(bfrom, q.from)).bind_int(std::max(bto, q.to));
    return st.step() ? sqlite3_column_int64(st, 0) : 0;
}

namespace {

// The ratio analysis reads one set of totals and two stock values: worked out
// in two steps and left in the remembered figures.
bool prepare_ratios(App& app, const RQuery& q, std::function<void()> again,
                    std::function<void(const std::string&)> stopped) {
    Books& books = app.books;
    {
        PlaceKeeper place(books, q);
        if (trading_figures_remembered(books, q.from, q.to)) return false;
    }
    if (!run_token().expired()) return true;
    // The stock walk reads every voucher up to the end of the period.
    if (!vouchers_at_least(books, dashboard_step_vouchers())) return false;
    auto token = std::make_shared<int>(0);
    run_token() = token;
    auto stage = std::make_shared<int>(0);
    auto stock = std::make_shared<StockSteps>();
    auto totals = std::make_shared<PeriodTotalsWalk>(q.from, q.to);
    app.run_steps(
        "Working out the ratios",
        [&books, q, token, stage, stock, totals](StepState& st) {
            PlaceKeeper place(books, q);
            st.total = 2;
            if (*stage == 0) {
                if (!stock->walk && stock->dates.empty()) {
                    std::vector<int> dates{q.to};
                    if (books.company.books_from < q.from) dates.push_back(add_days(q.from, -1));
                    stock->dates = stock_not_remembered(books, dates);
                    stock->lines = item_line_count(books);
                }
                // The stock walk a slice at a time, so the progress screen keeps painting.
                if (!stock->dates.empty() && stock->step(books, st)) {
                    st.total = 2;
                    st.done = 0;
                    st.text = "Stock values: " + st.text;
                    return true;
                }
                st.text = "Stock values";
            } else {
                st.text = "Ledger totals";
                if (totals->step(books)) {
                    st.done = 1;
                    return true;
                }
            }
            st.done = ++*stage;
            return *stage < 2;
        },
        again, [stopped]() { stopped("Stopped - the ratios were not worked out"); },
        "Stop working out the ratios?");
    return true;
}

}  // namespace

namespace {

std::map<std::string, ReportPreparer>& added_preparers() {
    static std::map<std::string, ReportPreparer> list;
    return list;
}

}  // namespace

void add_report_preparer(const std::string& name, ReportPreparer preparer) {
    added_preparers()[name] = std::move(preparer);
}

bool prepare_report(App& app, const RQuery& q, std::function<void()> again,
                    std::function<void(const std::string&)> stopped) {
    // A report refused to the login is refused by run_report, with nothing read first.
    if (!scope_refusal(app.books, q.key).empty()) return false;
    for (const auto& [name, p] : added_preparers())
        if (p(app, q, again, stopped)) return true;
    if (prepare_bills_report(app, q, again, stopped)) return true;
    if (q.key == "ratio") return prepare_ratios(app, q, std::move(again), std::move(stopped));
    if (q.key != "dashboard") return false;
    Books& books = app.books;
    if (remembered_dashboard(books, q)) return false;
    if (!run_token().expired()) return true;
    if (!vouchers_at_least(books, dashboard_step_vouchers())) return false;
    auto work = std::make_shared<DashboardWork>(books, q);
    auto token = std::make_shared<int>(0);
    run_token() = token;
    app.run_steps(
        "Working out the dashboard",
        [work, q, token](StepState& st) {
            const bool more = work->step(st);
            // Remembered at once, so the screen finds them when it comes back on top.
            if (!more) remember_dashboard(work->state(), q, work->result());
            return more;
        },
        again, [stopped]() { stopped("Stopped - the dashboard was not worked out"); },
        "Stop working out the dashboard?");
    return true;
}

}  // namespace reports
