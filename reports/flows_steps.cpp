// The funds flow, statistics, cash flow and voucher registers of a company of
// many vouchers worked out a piece at a time behind the progress screen (a
// month's edge or a day's vouchers per step) instead of freezing the window;
// the figures are remembered until the books change and the report is then
// built at once.
#include <sqlite3.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>

#include "app/app.h"
#include "app/jobs.h"
#include "foundation/util.h"
#include "reports/dashboard.h"
#include "reports/lists_flows.h"
#include "reports/statement_steps.h"

namespace reports {

namespace {

struct Remembered {
    std::string state, key, sub;
    int from = 0, to = 0;
    FlowFigures figures;
};

std::deque<Remembered>& remembered() {
    static std::deque<Remembered> list;
    return list;
}

// Alive while a step run exists: the screen under the progress screen must
// not start the run over when it comes back on top.
std::weak_ptr<int>& run_token() {
    static std::weak_ptr<int> token;
    return token;
}

bool stepped(const RQuery& q) {
    return q.key == "fundsflow" || q.key == "stats" || q.key == "cashflow" || q.key == "register";
}

}  // namespace

// The month edges whose working capital the funds flow shows.
std::vector<int> funds_flow_dates(int from, int to) {
    std::vector<int> dates;
    for (int m = from; m <= to;) {
        dates.push_back(add_days(m, -1));
        dates.push_back(std::min(month_end(m), to));
        const int next = add_days(month_end(m), 1);
        if (next <= m) break;
        m = next;
    }
    return dates;
}

void tally_vouchers(Books& books, int from, int to, std::map<std::string, VoucherTally>& out) {
    for (const VoucherRow& v : books.voucher_register(from, to, "", 0, 0)) {
        if (v.cancelled) continue;
        VoucherTally& t = out[v.type_name];
        ++t.count;
        t.debit += v.debit;
        t.credit += v.credit;
    }
}

const FlowFigures* remembered_flow_figures(Books& books, const RQuery& q) {
    if (remembered().empty()) return nullptr;
    const std::string now = books_state(books);
    for (const Remembered& r : remembered())
        if (r.state == now && r.key == q.key && r.sub == q.sub && r.from == q.from && r.to == q.to)
            return &r.figures;
    return nullptr;
}

void forget_flow_figures() {
    remembered().clear();
}

std::int64_t& flow_step_vouchers() {
    static std::int64_t limit = 200000;
    return limit;
}

bool prepare_flow_report(App& app, const RQuery& q, std::function<void()> again,
                         std::function<void(const std::string&)> stopped) {
    if (!stepped(q) || !valid_date(q.from) || !valid_date(q.to) || q.from > q.to) return false;
    Books& books = app.books;
    {
        PlaceKeeper place(books, q);
        if (remembered_flow_figures(books, q)) return false;
    }
    if (!run_token().expired()) return true;
    // The highest voucher id stands for the number of vouchers without counting them.
    if (db::query_int(books.db, "SELECT COALESCE(MAX(rowid),0) FROM vouchers") < flow_step_vouchers())
        return false;
    struct Work {
        std::string state;
        FlowFigures figures;
        std::vector<int> dates;                   // funds flow: the month edges
        std::vector<int> days;                    // the others: the days
        std::size_t next = 0;
        bool regrouped = false;  // the cash flow: the balances for the regrouping worked out
        std::optional<PeriodTotalsWalk> totals;  // those balances, a part a step
        bool stock_done = false;
        std::shared_ptr<StockSteps> stock;  // the closing-stock walk while it runs
    };
    auto work = std::make_shared<Work>();
    {
        PlaceKeeper place(books, q);
        work->state = books_state(books);
    }
    if (q.key == "fundsflow") {
        work->dates = funds_flow_dates(q.from, q.to);
    } else {
        // A day's vouchers a step (about 1,400 at a million vouchers in two
        // years): the counts and sums are whole numbers, so adding them up a
        // day at a time gives the figures of one pass.
        for (int a = q.from; a <= q.to;) {
            work->days.push_back(a);
            const int next = add_days(a, 1);
            if (next <= a) break;
            a = next;
        }
    }
    auto token = std::make_shared<int>(0);
    run_token() = token;
    Books* b = &books;
    app.run_steps(
        q.key == "fundsflow"  ? "Working out the working capital"
        : q.key == "stats"    ? "Counting the vouchers"
        : q.key == "register" ? "Adding up the register"
                              : "Working out the cash flow",
        [b, q, work, token](StepState& st) {
            PlaceKeeper place(*b, q);
            const std::size_t total = q.key == "fundsflow" ? work->dates.size() + 1 : work->days.size();
            if (q.key == "fundsflow") {
                if (!work->stock_done) {
                    // The closing stock of every edge from one walk over the item
                    // lines, read a slice at a time so the progress screen keeps
                    // painting.
                    if (!work->stock) {
                        work->stock = std::make_shared<StockSteps>();
                        work->stock->dates = stock_not_remembered(*b, work->dates);
                        work->stock->lines = item_line_count(*b);
                    }
                    if (!work->stock->dates.empty() && work->stock->step(*b, st)) {
                        st.total = static_cast<int>(total);
                        st.done = 0;
                        st.text = "Closing stock: " + st.text;
                        return true;
                    }
                    work->stock.reset();
                    work->stock_done = true;
                } else if (work->next < work->dates.size()) {
                    const int d = work->dates[work->next++];
                    if (!work->figures.working_capital.count(d))
                        work->figures.working_capital[d] = working_capital(*b, d);
                }
                st.done = static_cast<int>(work->next + (work->stock_done ? 1 : 0));
                st.text = "Month edges worked out: " + std::to_string(work->next) + " of " +
                          std::to_string(work->dates.size());
            } else if (q.key != "stats" && q.key != "register" && !work->regrouped) {
                // The balances the parties are regrouped by, worked out for
                // the period a part a step (at a million vouchers about 10 ms
                // at once) and kept for the days.
                work->regrouped = !party_regroup_step(*b, work->totals, q.from, q.to);
                st.done = 0;
                st.text = "Days counted: 0 of " + std::to_string(total);
            } else {
                const int day = work->days[work->next++];
                if (q.key == "stats") {
                    tally_vouchers(*b, day, day, work->figures.by_type);
                } else if (q.key == "register") {
                    tally_register(*b, q.sub, day, day, work->figures.by_month);
                } else {
                    // Parties go by the sign of their balance, as run_report has them.
                    PartyRegroup regroup(*b, q.from, q.to);
                    cash_flow_tally(*b, day, day, work->figures.cash_tally);
                }
                st.done = static_cast<int>(work->next);
                st.text = "Days counted: " + std::to_string(work->next) + " of " + std::to_string(total);
            }
            st.total = static_cast<int>(total);
            if (st.done < st.total) return true;
            auto& list = remembered();
            list.erase(std::remove_if(list.begin(), list.end(),
                                      [&](const Remembered& r) { return r.state != work->state; }),
                       list.end());
            list.push_back({work->state, q.key, q.sub, q.from, q.to, std::move(work->figures)});
            while (list.size() > 4) list.pop_front();
            return false;
        },
        again, [stopped]() { stopped("Stopped - the figures were not worked out"); },
        "Stop working out the figures?");
    return true;
}

}  // namespace reports
