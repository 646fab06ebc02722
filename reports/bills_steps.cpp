// Bills receivable and payable gathered a few parties at a time behind the
// progress screen; what a run gathers is remembered for the books as they
// were at its first step.
#include "reports/bills_steps.h"

#include <algorithm>
#include <deque>
#include <memory>

#include "app/app.h"
#include "app/jobs.h"
#include "books/books.h"
#include "books/ledger_edges.h"
#include "foundation/dates.h"
#include "foundation/util.h"
#include "reports/dashboard.h"

namespace reports {

namespace {

struct Remembered {
    std::string state, key;
    int from = 0, to = 0;
    std::int64_t id = 0;
    std::vector<OpenItem> items;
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

bool matches(const Remembered& r, const std::string& state, const RQuery& q) {
    return r.state == state && r.key == q.key && r.from == q.from && r.to == q.to && r.id == q.id;
}

}  // namespace

bool gather_open_items(Books& books, const RQuery& q, bool receivable, std::size_t& next, std::size_t parties,
                       std::vector<OpenItem>& out) {
    const char* side_group = receivable ? "Sundry Debtors" : "Sundry Creditors";
    std::size_t read = 0;
    for (; next < books.ledgers.size(); ++next) {
        const Ledger& l = books.ledgers[next];
        if (!books.ledger_is_under(l.id, side_group)) continue;
        if (q.id != 0 && l.id != q.id) continue;
        if (read == parties) return true;
        ++read;
        for (OpenItem& it : books.open_items(l.id, q.to)) out.push_back(std::move(it));
    }
    return false;
}

const std::vector<OpenItem>* remembered_open_items(Books& books, const RQuery& q) {
    if (remembered().empty()) return nullptr;
    const std::string now = books_state(books);
    for (const Remembered& r : remembered())
        if (matches(r, now, q)) return &r.items;
    return nullptr;
}

void forget_open_items() {
    remembered().clear();
}

std::int64_t& bills_step_vouchers() {
    static std::int64_t limit = 200000;
    return limit;
}

std::size_t& bills_slice_parties() {
    // About 30 ms of parties at a million vouchers.
    static std::size_t n = 100;
    return n;
}

bool prepare_bills_report(App& app, const RQuery& q, std::function<void()> again,
                          std::function<void(const std::string&)> stopped) {
    if (q.key != "receivable" && q.key != "payable") return false;
    if (!valid_date(q.from) || !valid_date(q.to) || q.from > q.to) return false;
    Books& books = app.books;
    if (!scope_refusal(books, q.key).empty()) return false;
    struct Work {
        std::string state;
        std::size_t next = 0, ledgers = 0;
        std::vector<OpenItem> items;
    };
    auto work = std::make_shared<Work>();
    {
        PlaceKeeper place(books, q);
        if (remembered_open_items(books, q)) return false;
        work->state = books_state(books);
    }
    if (!run_token().expired()) return true;
    // The highest voucher id stands for the number of vouchers without counting them.
    if (db::query_int(books.db, "SELECT COALESCE(MAX(rowid),0) FROM vouchers") < bills_step_vouchers()) return false;
    work->ledgers = books.ledgers.size();
    auto token = std::make_shared<int>(0);
    run_token() = token;
    Books* b = &books;
    const bool receivable = q.key == "receivable";
    app.run_steps(
        receivable ? "Reading what the parties owe" : "Reading what is owed to the parties",
        [b, q, work, token, receivable](StepState& st) {
            // As run_report builds the report: its place, and parties by the
            // sign of their balance.
            ReportRun run;
            LedgerEdgeReads edge_reads(*b);
            PlaceKeeper place(*b, q);
            PartyRegroup regroup(*b, q.from, q.to);
            const bool more = gather_open_items(*b, q, receivable, work->next, bills_slice_parties(), work->items);
            st.total = static_cast<int>(work->ledgers);
            st.done = static_cast<int>(std::min(work->next, work->ledgers));
            st.text = "Ledgers looked at: " + std::to_string(st.done) + " of " + std::to_string(st.total);
            if (more) return true;
            // Kept only for the books the run read.
            if (books_state(*b) == work->state) {
                auto& list = remembered();
                list.erase(std::remove_if(list.begin(), list.end(),
                                          [&](const Remembered& r) { return r.state != work->state; }),
                           list.end());
                list.push_back({work->state, q.key, q.from, q.to, q.id, std::move(work->items)});
                while (list.size() > 4) list.pop_front();
            }
            return false;
        },
        std::move(again), [stopped]() { stopped("Stopped - the bills were not read"); }, "Stop reading the bills?");
    return true;
}

}  // namespace reports
