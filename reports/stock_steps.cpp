// Every stock item's figures of a period from one pass over the item lines,
// read a slice at a time, so that a company of years of item lines shows the
// progress screen instead of a frozen window while the stock summary, godown
// summary, item-wise gross profit, stock item list or exception report is
// opened (and the item-wise gross profit's sales after them); the figures are
// remembered until the books change, and the report is then built from them
// at once.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>

#include "app/app.h"
#include "app/jobs.h"
#include "foundation/dates.h"
#include "reports/dashboard.h"
#include "reports/statement_steps.h"
#include "reports/stock_reports.h"

namespace reports {

namespace {

struct Remembered {
    std::string state;
    int from = 0, to = 0;
    StockValues values;
};

std::deque<Remembered>& remembered() {
    static std::deque<Remembered> list;
    return list;
}

struct RememberedSales {
    std::string state;
    int from = 0, to = 0;
    ItemSales sales;
};

std::deque<RememberedSales>& remembered_sales() {
    static std::deque<RememberedSales> list;
    return list;
}

struct RememberedDays {
    std::string state;
    int from = 0, to = 0;
    std::vector<int> days;
};

std::deque<RememberedDays>& remembered_days() {
    static std::deque<RememberedDays> list;
    return list;
}

// Keeps `what` of the period for the books' state, with at most three others
// of that state.
template <class List, class T>
void keep(List& list, const std::string& state, int from, int to, T what) {
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& x) { return x.state != state; }),
               list.end());
    list.push_back({state, from, to, std::move(what)});
    while (list.size() > 4) list.pop_front();
}

// What `list` keeps for the period and the books as they are now; null when nothing.
template <class List>
auto* kept(List& list, Books& books, int from, int to) {
    decltype(&list.front()) none = nullptr;
    if (list.empty()) return none;
    const std::string now = books_state(books);
    for (auto& r : list)
        if (r.state == now && r.from == from && r.to == to) return &r;
    return none;
}

// Alive while a step run exists (its step function holds it): the screen
// under the progress screen must not start the run over when it comes back.
std::weak_ptr<int>& run_token() {
    static std::weak_ptr<int> token;
    return token;
}

// The period whose figures a report reads.
bool period_of(const Books& books, const RQuery& q, int& from, int& to) {
    if (q.key == "stock" || q.key == "profit") {
        from = q.from;
        to = q.to;
        return true;
    }
    if (q.key == "godown" || q.key == "items" || q.key == "exceptions") {
        from = books.company.books_from;
        to = q.to;
        return true;
    }
    return false;
}

void remember(const std::string& state, int from, int to, StockValues values) {
    keep(remembered(), state, from, to, std::move(values));
}

}  // namespace

const StockValues* remembered_stock_values(Books& books, int from, int to) {
    const Remembered* r = kept(remembered(), books, from, to);
    return r ? &r->values : nullptr;
}

void forget_stock_values() {
    remembered().clear();
    remembered_sales().clear();
    remembered_days().clear();
}

void remember_stock_values(Books& books, int from, int to, StockValues values) {
    remember(books_state(books), from, to, std::move(values));
}

StockValues stock_values(Books& books, int from, int to) {
    if (const StockValues* known = remembered_stock_values(books, from, to)) return *known;
    return all_stock_values(books, from, to);
}

const StockValues& stock_values_in(Books& books, int from, int to, StockValues& own) {
    if (const StockValues* known = remembered_stock_values(books, from, to)) return *known;
    own = all_stock_values(books, from, to);
    return own;
}

const ItemSales* remembered_item_sales(Books& books, int from, int to) {
    const RememberedSales* r = kept(remembered_sales(), books, from, to);
    return r ? &r->sales : nullptr;
}

const std::vector<int>* remembered_exception_days(Books& books, int from, int to) {
    const RememberedDays* r = kept(remembered_days(), books, from, to);
    return r ? &r->days : nullptr;
}

std::vector<int> exception_days(Books& books, int from, int to) {
    if (const std::vector<int>* known = remembered_exception_days(books, from, to)) return *known;
    ExceptionDaysWalk walk(books, from, to);
    while (walk.step(exception_step_ids())) {
    }
    return walk.days();
}

std::int64_t& exception_step_ids() {
    // About 10 ms of vouchers on the million-voucher company.
    static std::int64_t ids = 20000;
    return ids;
}

const ItemSales& item_sales_in(Books& books, int from, int to, ItemSales& own) {
    if (const ItemSales* known = remembered_item_sales(books, from, to)) return *known;
    ItemSalesWalk walk(books, from, to);
    while (walk.step(statement_slice_lines())) {
    }
    own = std::move(walk.values());
    return own;
}

std::int64_t& stock_step_lines() {
    static std::int64_t limit = 200000;
    return limit;
}

bool prepare_stock_report(App& app, const RQuery& q, std::function<void()> again,
                          std::function<void(const std::string&)> stopped) {
    Books& books = app.books;
    int from = 0, to = 0;
    if (!period_of(books, q, from, to)) return false;
    // The item-wise gross profit reads its period's sales as well, the
    // exception report the dates of the vouchers it looks at.
    const bool sales = q.key == "profit", days = q.key == "exceptions";
    const int days_to = days ? exception_look_to(books, q.to) : 0;
    bool have_stock = false, have_sales = !sales, have_days = !days;
    {
        PlaceKeeper place(books, q);
        have_stock = remembered_stock_values(books, from, to) != nullptr;
        if (sales) have_sales = remembered_item_sales(books, from, to) != nullptr;
        if (days) have_days = remembered_exception_days(books, from, days_to) != nullptr;
    }
    if (have_stock && have_sales && have_days) return false;
    if (!run_token().expired()) return true;
    // The highest line id stands for the number of item lines without counting them.
    const std::int64_t lines = item_line_count(books);
    if (lines < stock_step_lines()) return false;
    struct Work {
        std::string state;
        std::unique_ptr<StockValuesWalk> walk;
        std::unique_ptr<ItemSalesWalk> sales;
        std::unique_ptr<ExceptionDaysWalk> days;
        bool stock_done = false, sales_done = false, days_done = false;
        std::int64_t lines = 0;  // item lines expected, for the progress figures
    };
    auto work = std::make_shared<Work>();
    {
        PlaceKeeper place(books, q);
        work->state = books_state(books);
    }
    work->stock_done = have_stock;
    work->sales_done = have_sales;
    work->days_done = have_days;
    work->lines = lines;
    auto token = std::make_shared<int>(0);
    run_token() = token;
    Books* b = &books;
    app.run_steps(
        "Working out the stock figures",
        [b, q, from, to, days_to, work, token](StepState& st) {
            PlaceKeeper place(*b, q);
            const auto t0 = std::chrono::steady_clock::now();
            const auto in_time = [&t0] { return std::chrono::steady_clock::now() - t0 < statement_step_time(); };
            bool more = true;
            if (!work->stock_done) {
                // Making the walk (it finds the stored edge to start from)
                // is a step of its own.
                if (!work->walk) {
                    work->walk = std::make_unique<StockValuesWalk>(*b, from, to);
                } else {
                    do {
                        more = work->walk->step(statement_slice_lines());
                    } while (more && in_time());
                }
                const std::int64_t read = work->walk->rows_read();
                st.total = static_cast<int>(std::max(work->lines, read) / 1000);
                st.done = static_cast<int>(read / 1000);
                st.text = "Item lines read: " + std::to_string(read);
                if (more) return true;
                // Remembered at once, so the screen finds them when it comes back on
                // top; kept only for the books the pass read.
                if (books_state(*b) == work->state)
                    remember(work->state, from, to, std::move(work->walk->values()));
                work->walk.reset();
                work->stock_done = true;
                return !(work->sales_done && work->days_done);
            }
            if (!work->sales_done) {
                // The sales, by the days of the period they have reached.
                if (!work->sales) work->sales = std::make_unique<ItemSalesWalk>(*b, from, to);
                do {
                    more = work->sales->step(statement_slice_lines());
                } while (more && in_time());
                st.total = days_from_date(to) - days_from_date(from) + 1;
                st.done = more ? days_from_date(work->sales->date_reached()) - days_from_date(from) : st.total;
                st.text = "Sales lines read: " + std::to_string(work->sales->rows_read());
                if (more) return true;
                if (books_state(*b) == work->state)
                    keep(remembered_sales(), work->state, from, to, std::move(work->sales->values()));
                work->sales.reset();
                work->sales_done = true;
                return false;
            }
            // The dates of the vouchers to look at, by their ids.
            if (!work->days) work->days = std::make_unique<ExceptionDaysWalk>(*b, from, days_to);
            do {
                more = work->days->step(exception_step_ids());
            } while (more && in_time());
            const std::int64_t last = std::max<std::int64_t>(work->days->last_id(), 1);
            st.total = static_cast<int>(std::min<std::int64_t>(last, 1 << 30));
            st.done = static_cast<int>(std::min(work->days->ids_read(), last));
            st.text = "Vouchers looked at: " + std::to_string(std::min(work->days->ids_read(), last));
            if (more) return true;
            if (books_state(*b) == work->state) keep(remembered_days(), work->state, from, days_to, work->days->days());
            work->days.reset();
            work->days_done = true;
            return false;
        },
        again, [stopped]() { stopped("Stopped - the stock figures were not worked out"); },
        "Stop working out the stock figures?");
    return true;
}

}  // namespace reports
