// Bills receivable and payable gathered a few parties at a time behind the
// progress screen; what a run gathers is remembered for the books as they
// were at its first step.
#include "reports/bills_steps.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <iterator>
#include <memory>
#include <optional>

#include "app/app.h"
#include "app/jobs.h"
#include "books/books.h"
#include "books/ledger_edges.h"
#include "foundation/dates.h"
#include "foundation/util.h"
#include "reports/dashboard.h"
#include "reports/statement_steps.h"

namespace reports {

namespace {

struct Remembered {
    std::string state, key;
    int from = 0, to = 0;
    std::int64_t id = 0;
    std::shared_ptr<const std::vector<OpenItem>> items;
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

// The index of the first of the side's parties from `next` on (only the
// query's party when it names one); the ledgers' count when none is left.
std::size_t next_party(Books& books, const RQuery& q, bool receivable, std::size_t next) {
    const char* side_group = receivable ? "Sundry Debtors" : "Sundry Creditors";
    for (; next < books.ledgers.size(); ++next) {
        const Ledger& l = books.ledgers[next];
        if (books.ledger_is_under(l.id, side_group) && (q.id == 0 || l.id == q.id)) break;
    }
    return next;
}

}  // namespace

bool gather_open_items(Books& books, const RQuery& q, bool receivable, std::size_t& next, std::size_t parties,
                       std::vector<OpenItem>& out) {
    for (std::size_t read = 0;; ++read, ++next) {
        next = next_party(books, q, receivable, next);
        if (next == books.ledgers.size()) return false;
        if (read == parties) return true;
        for (OpenItem& it : books.open_items(books.ledgers[next].id, q.to)) out.push_back(std::move(it));
    }
}

std::shared_ptr<const std::vector<OpenItem>> remembered_open_items(Books& books, const RQuery& q) {
    if (remembered().empty()) return nullptr;
    const std::string now = books_state(books);
    for (const Remembered& r : remembered())
        if (matches(r, now, q)) return r.items;
    return nullptr;
}

OutstandingTable::OutstandingTable(Books& books, const RQuery& q, bool receivable,
                                   std::shared_ptr<const std::vector<OpenItem>> items)
    : books_(books),
      q_(q),
      receivable_(receivable),
      items_(std::move(items)),
      s_(q.detailed ? RSection({"Party", "Ref No.", "Pending", "0-30", "31-60", "61-90", ">90"},
                               {4, 2, 2, 2, 2, 2, 2}, "llrrrrr")
                    : RSection({"Date", "Ref. No.", "Party's Name", "Pending Amount", "Due on", "Overdue by days"},
                               {2, 2, 5, 2, 2, 2}, "lllrlr")) {
    t_.title = receivable ? "Bills Receivable" : "Bills Payable";
    t_.subtitle = books.company.name + "  as at " + date_text(q.to) + (q.detailed ? "   (Ageing)" : "");
    to_days_ = days_from_date(q.to);
}

// Equal dates keep one fixed order, by party and then by voucher (and as
// gathered after that): a total order, so any way of sorting gives the same.
bool OutstandingTable::before(std::uint32_t x, std::uint32_t y) const {
    const OpenItem& a = (*items_)[x];
    const OpenItem& b = (*items_)[y];
    if (a.date != b.date) return a.date < b.date;
    if (a.ledger != b.ledger) return a.ledger < b.ledger;
    if (a.voucher != b.voucher) return a.voucher < b.voucher;
    return x < y;
}

bool OutstandingTable::order_some(bool whole) {
    const std::size_t n = items_->size();
    const auto less = [this](std::uint32_t x, std::uint32_t y) { return before(x, y); };
    const std::size_t part = std::max<std::size_t>(bills_sort_step_places(), 1);
    const bool at_once = whole || n <= part;
    // The places, and the room the merges write into, are new memory, given
    // a few parts a step: a million bills' places written at once hold the
    // window for several milliseconds of new pages.
    const std::size_t room = at_once ? n : 8 * part;
    if (order_.size() < n) {
        order_.reserve(n);
        const std::size_t end = std::min(n, order_.size() + room);
        for (std::size_t i = order_.size(); i < end; ++i) order_.push_back(static_cast<std::uint32_t>(i));
        if (!at_once) return false;
    }
    // The places are sorted, not the items; at once when asked for the whole.
    if (at_once) {
        std::sort(order_.begin(), order_.end(), less);
        return true;
    }
    if (sorted_ < n) {
        const std::size_t end = std::min(n, sorted_ + part);
        std::sort(order_.begin() + static_cast<std::ptrdiff_t>(sorted_),
                  order_.begin() + static_cast<std::ptrdiff_t>(end), less);
        sorted_ = end;
        return false;
    }
    if (merged_.size() < n) {
        merged_.reserve(n);
        merged_.resize(std::min(n, merged_.size() + room));
        if (merged_.size() < n) return false;
        // The merges begin: runs of `part` places, merged two by two.
        width_ = part;
        lo_ = 0;
        i_ = 0;
        j_ = std::min(n, width_);
        return false;
    }
    // Merges up to `part` places of the pass under way into merged_.
    for (std::size_t budget = part; budget > 0;) {
        const std::size_t mid = std::min(n, lo_ + width_), hi = std::min(n, lo_ + 2 * width_);
        if (i_ == mid && j_ == hi) {
            lo_ = hi;
            if (lo_ >= n) {
                // A pass is over: its runs are twice as long.
                order_.swap(merged_);
                width_ *= 2;
                lo_ = 0;
                i_ = 0;
                j_ = std::min(n, width_);
                if (width_ >= n) {
                    merged_.clear();
                    merged_.shrink_to_fit();
                    return true;
                }
                return false;
            }
            i_ = lo_;
            j_ = std::min(n, lo_ + width_);
            continue;
        }
        const std::size_t out = i_ + (j_ - mid);
        if (j_ == hi || (i_ < mid && !less(order_[j_], order_[i_])))
            merged_[out] = order_[i_++];
        else
            merged_[out] = order_[j_++];
        --budget;
    }
    return false;
}

bool OutstandingTable::step(std::size_t rows) {
    const std::vector<OpenItem>& items = *items_;
    if (!ordered_) {
        if (!order_some(rows >= items.size())) return true;
        ordered_ = true;
        s_.rows.reserve(items.size());
        return !order_.empty();
    }
    // A party's name is looked up once for its run of bills.
    std::int64_t named = 0;
    std::string party;
    const std::size_t end = std::min(order_.size(), next_ + std::max<std::size_t>(rows, 1));
    for (; next_ < end; ++next_) {
        const OpenItem& it = items[order_[next_]];
        if (receivable_ ? it.amount < 0 : it.amount > 0) continue;
        if (it.ledger != named || party.empty()) {
            party = books_.ledger_name(it.ledger);
            named = it.ledger;
        }
        if (!q_.filter.empty() && !contains_nocase(party, q_.filter)) continue;
        const std::int64_t u = it.amount < 0 ? -it.amount : it.amount;
        const std::string ref = it.name.empty() ? std::string("On Account") : it.name;
        if (q_.detailed) {
            const int days = to_days_ - days_from_date(it.date);
            const int b = days <= 30 ? 0 : days <= 60 ? 1 : days <= 90 ? 2 : 3;
            std::vector<std::string> c{party, ref, format_paise(u, true), "", "", "", ""};
            c[3 + b] = format_paise(u, true);
            buckets_[b] += u;
            s_.rows.emplace_back(std::move(c), 0, false, link_key("ledger", it.ledger));
        } else {
            const int over = to_days_ - days_from_date(it.due ? it.due : it.date);
            s_.rows.emplace_back(std::vector<std::string>{date_text(it.date), ref, party, drcr_cell(it.amount),
                                                          it.due ? date_text(it.due) : std::string(),
                                                          over >= 1 ? std::to_string(over) : std::string()},
                                 0, false, it.voucher ? link_key("voucher", it.voucher) : link_key("ledger", it.ledger));
        }
        total_ += u;
    }
    return next_ < order_.size();
}

RTable OutstandingTable::finish() {
    if (q_.detailed)
        s_.set_total({"Total", "", format_paise(total_, true), format_paise(buckets_[0], true),
                      format_paise(buckets_[1], true), format_paise(buckets_[2], true),
                      format_paise(buckets_[3], true)});
    else
        s_.set_total({"", "", "Total", format_paise(total_, true), "", ""});
    t_.sections.push_back(std::move(s_));
    return std::move(t_);
}

std::size_t& bills_table_step_rows() {
    // About 5 ms of bills at a million vouchers, as the other steps.
    static std::size_t rows = 2500;
    return rows;
}

std::size_t& bills_join_step_items() {
    // About 3 ms of items moved at a million vouchers: a step moves whole
    // parts, so it may move nearly twice as many.
    static std::size_t items = 12500;
    return items;
}

std::size_t& bills_sort_step_places() {
    // Under 5 ms of sorting or merging at a million vouchers.
    static std::size_t places = 16384;
    return places;
}

std::size_t& bills_table_in_steps_from() {
    static std::size_t items = 20000;
    return items;
}

std::unique_ptr<OutstandingTable> outstanding_in_steps(Books& books, const RQuery& q) {
    if (q.key != "receivable" && q.key != "payable") return nullptr;
    if (!scope_refusal(books, q.key).empty()) return nullptr;
    std::shared_ptr<const std::vector<OpenItem>> items;
    {
        PlaceKeeper place(books, q);
        items = remembered_open_items(books, q);
    }
    if (!items || items->size() < bills_table_in_steps_from()) return nullptr;
    return std::make_unique<OutstandingTable>(books, q, q.key == "receivable", std::move(items));
}

void forget_open_items() {
    remembered().clear();
}

std::int64_t& bills_step_vouchers() {
    static std::int64_t limit = 200000;
    return limit;
}

int& bills_step_ms() {
    static int ms = static_cast<int>(kStepTime.count());
    return ms;
}

std::size_t& bills_read_entries() {
    // About 1 ms of entries once the file's pages are mapped, at a million
    // vouchers.
    static std::size_t n = 16;
    return n;
}

std::size_t next_bills_read_part(std::size_t part, std::chrono::steady_clock::duration took) {
    const std::size_t most = std::max<std::size_t>(bills_read_entries(), 1);
    if (took > kStepTime / 2) return std::clamp<std::size_t>(part / 2, 1, most);
    if (took < kStepTime / 5) return std::clamp<std::size_t>(part * 2, 1, most);
    return std::clamp<std::size_t>(part, 1, most);
}

std::size_t& bills_slice_parties() {
    // About 10 ms of parties at a million vouchers (a step is what a key
    // waits for at most while the run goes on).
    static std::size_t n = 20;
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
        // Each step's items on their own while the parties are read: one list
        // grown to hundreds of thousands of items would be moved whole to
        // new memory each time it doubles, in one step. They are put
        // together into `items` at the end, a part a step, into room made once.
        std::vector<std::vector<OpenItem>> parts;
        std::size_t count = 0, joined = 0;  // items read; parts put together
        bool read_all = false;
        std::vector<OpenItem> items;
        bool regrouped = false;  // the balances for the regrouping worked out
        std::optional<PeriodTotalsWalk> totals;
        std::unique_ptr<OpenItemsReader> reader;  // the party being read
        std::size_t read_part = std::max<std::size_t>(bills_read_entries() / 4, 1);  // entries a call
    };
    auto work = std::make_shared<Work>();
    {
        PlaceKeeper place(books, q);
        if (remembered_open_items(books, q)) return false;
        work->state = books_state(books);
    }
    if (!run_token().expired()) return true;
    if (!vouchers_at_least(books, bills_step_vouchers())) return false;
    work->ledgers = books.ledgers.size();
    auto token = std::make_shared<int>(0);
    run_token() = token;
    Books* b = &books;
    const bool receivable = q.key == "receivable";
    app.run_steps(
        receivable ? "Reading what the parties owe" : "Reading what is owed to the parties",
        [b, q, work, token, receivable](StepState& st) {
            // In the query's place, where the books' state was taken.
            PlaceKeeper place(*b, q);
            if (work->read_all) {
                // Whole parts, up to bills_join_step_items() items a step.
                std::size_t moved = 0;
                while (work->joined < work->parts.size() && moved < bills_join_step_items()) {
                    std::vector<OpenItem>& part = work->parts[work->joined++];
                    moved += part.size();
                    std::move(part.begin(), part.end(), std::back_inserter(work->items));
                }
                st.total = static_cast<int>(std::min<std::size_t>(work->count, 1 << 30));
                st.done = static_cast<int>(std::min<std::size_t>(work->items.size(), 1 << 30));
                st.text = "Bills put together: " + std::to_string(work->items.size()) + " of " +
                          std::to_string(work->count);
                if (work->joined < work->parts.size()) return true;
                // The parts' memory goes back last part first, a few parts a
                // step, in the steps after the last is moved. Let go of in
                // the order read, the last part would take the room of all
                // the others with it (the allocator hands back the top of
                // its heap in one piece): 8-15 ms in one step.
                if (moved == 0) {
                    std::size_t freed = 0;
                    while (!work->parts.empty() && freed < bills_join_step_items()) {
                        freed += work->parts.back().size();
                        work->parts.pop_back();
                    }
                }
                if (!work->parts.empty()) return true;
                // Kept only for the books the run read.
                if (books_state(*b) == work->state) {
                    auto& list = remembered();
                    list.erase(std::remove_if(list.begin(), list.end(),
                                              [&](const Remembered& r) { return r.state != work->state; }),
                               list.end());
                    list.push_back({work->state, q.key, q.from, q.to, q.id,
                                    std::make_shared<const std::vector<OpenItem>>(std::move(work->items))});
                    while (list.size() > 4) list.pop_front();
                }
                return false;
            }
            // As run_report builds the report: parties by the sign of their
            // balance (only while they are read: putting the parts together
            // reads nothing). The first steps work out the balances alone.
            ReportRun run;
            LedgerEdgeReads edge_reads(*b);
            if (!work->regrouped) {
                // The balances of every ledger for the regrouping, a part a
                // step: at a million vouchers they take about 10 ms.
                work->regrouped = !party_regroup_step(*b, work->totals, q.from, q.to);
                st.text = "Ledgers looked at: 0 of " + std::to_string(work->ledgers);
                return true;
            }
            PartyRegroup regroup(*b, q.from, q.to);
            // A party's entries a part at a time, up to bills_slice_parties()
            // parties or about bills_step_ms(): another part is read only
            // where one as long as the longest of the step still fits. The
            // first parts read from a cold file take many times longer than
            // the rest, and a party may have thousands of vouchers. A party
            // not read whole goes on in the next step.
            std::size_t parties = 0;
            bool more = true;
            std::vector<OpenItem> part;
            StepClock(std::chrono::milliseconds(bills_step_ms())).run([&] {
                if (!work->reader) {
                    work->next = next_party(*b, q, receivable, work->next);
                    if (work->next == b->ledgers.size()) return more = false;
                    work->reader = std::make_unique<OpenItemsReader>(*b, b->ledgers[work->next].id, q.to);
                }
                const auto before = std::chrono::steady_clock::now();
                const bool party_left = work->reader->read(work->read_part);
                work->read_part = next_bills_read_part(work->read_part, std::chrono::steady_clock::now() - before);
                if (party_left) return true;
                for (OpenItem& it : work->reader->take()) part.push_back(std::move(it));
                work->reader.reset();
                ++work->next;
                return ++parties < bills_slice_parties();
            });
            work->count += part.size();
            if (!part.empty()) work->parts.push_back(std::move(part));
            st.total = static_cast<int>(work->ledgers);
            st.done = static_cast<int>(std::min(work->next, work->ledgers));
            st.text = "Ledgers looked at: " + std::to_string(st.done) + " of " + std::to_string(st.total);
            if (more) return true;
            // Every party read: the parts are put together by the next steps.
            work->read_all = true;
            work->items.reserve(work->count);
            return true;
        },
        std::move(again), [stopped]() { stopped("Stopped - the bills were not read"); }, "Stop reading the bills?");
    return true;
}

}  // namespace reports
