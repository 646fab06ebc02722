// GSTR-1, GSTR-3B and the correction list of a long period: their passes run
// a slice of vouchers at a time behind the progress screen, so the window
// keeps painting and Esc stops them; what they work out is remembered for
// the books as they were at the first step.
#include "gst/steps.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>

#include "app/app.h"
#include "app/jobs.h"
#include "books/books.h"
#include "gst/fix_list.h"
#include "foundation/dates.h"
#include "reports/dashboard.h"
#include "reports/report.h"

namespace gst {

namespace {

// One remembered result: the books' state and the period it is for.
template <class T>
struct Kept {
    std::string state;
    int from = 0, to = 0;
    std::shared_ptr<const T> value;  // shared with what holds it (a table made in steps)

    const T* find(Books& books, int f, int t) const { return held(books, f, t).get(); }
    std::shared_ptr<const T> held(Books& books, int f, int t) const {
        if (!value || from != f || to != t || state != reports::books_state(books)) return nullptr;
        return value;
    }
    void keep(std::string s, int f, int t, T v) {
        state = std::move(s);
        from = f;
        to = t;
        value = std::make_shared<const T>(std::move(v));
    }
};

// The correction list's table made behind the progress screen, until a
// builder takes it.
struct KeptFixTable {
    std::string state, filter;
    int from = 0, to = 0;
    std::optional<reports::RTable> table;
};
KeptFixTable& kept_fix_table() {
    static KeptFixTable k;
    return k;
}

Kept<std::vector<GstProblem>>& kept_problems() {
    static Kept<std::vector<GstProblem>> k;
    return k;
}
Kept<Gstr1Data>& kept_gstr1() {
    static Kept<Gstr1Data> k;
    return k;
}
Kept<Gstr3bFigures>& kept_gstr3b() {
    static Kept<Gstr3bFigures> k;
    return k;
}

Kept<std::vector<StatLine>>& kept_stat_lines() {
    static Kept<std::vector<StatLine>> k;
    return k;
}

// Alive while a step run exists (its step function holds it): the screen
// under the progress screen must not start the run over when it comes back.
std::weak_ptr<int>& gst_run_token() {
    static std::weak_ptr<int> token;
    return token;
}

// The vouchers dated from..to, counted up to `at_most` (all of them when it is
// below zero): whether a period is long is found without counting a year.
std::int64_t vouchers_dated(Books& books, int from, int to, std::int64_t at_most = -1) {
    db::Statement st(books.db, "SELECT COUNT(*) FROM (SELECT 1 FROM vouchers WHERE date BETWEEN ? AND ? LIMIT ?)");
    st.bind_int(from).bind_int(to).bind_int(at_most);
    return st.step() ? sqlite3_column_int64(st, 0) : 0;
}

// Reads up to gst_slice_vouchers() more vouchers with read(n), a part of at
// most a hundred at a time, for about a step's time; false once every
// voucher is read.
template <class Read>
bool read_a_step(Read&& read) {
    return read_within(kStepTime, gst_slice_vouchers(), 100, read);
}

// A period's vouchers counted a month a call, for the progress figures: a
// year of the date index read at once from a cold file holds the window for
// tens of milliseconds.
struct PeriodCount {
    int counted_to = 0;  // the last day counted
    std::int64_t vouchers = 0;

    // Counts the next month; true once the whole period is counted.
    bool step(Books& books, int from, int to) {
        const int first = counted_to == 0 ? from : add_days(counted_to, 1);
        if (first > to) return true;
        counted_to = std::min(to, month_end(first));
        vouchers += vouchers_dated(books, first, counted_to);
        return counted_to >= to;
    }
};

// A report's pass run in steps, its results remembered at the end; then, for
// a long correction list, its lines made a run of problems at a time.
struct GstSteps {
    reports::RQuery query;
    std::string state;           // the books as the run began
    std::int64_t expected = -1;  // vouchers to read, for the progress figures; counted by the first steps
    PeriodCount count;
    bool room_made = false;  // the walk's room for them made, in a step of its own
    std::unique_ptr<GstPass> pass;
    bool pass_read = false;  // every voucher read and the results kept; the pass goes next
    bool read_same = false;  // the books were as they were when the pass began
    bool fix = false;        // the correction list's lines are made too
    std::unique_ptr<FixListBuild> lines;

    bool step(Books& books, StepState& st) {
        if (state.empty()) state = reports::books_state(books);
        if (pass) {
            if (pass_read) {
                // A year's voucher numbers go back a block a step, the rest
                // of the pass after them.
                if (pass->checks && pass->checks->let_go_a_part()) return true;
                pass.reset();
                return read_same && fix;
            }
            if (expected < 0) {
                if (count.step(books, query.from, query.to)) expected = count.vouchers;
                st.text = "Vouchers counted: " + std::to_string(count.vouchers);
                return true;
            }
            if (!room_made) {
                // Made a part a step: the numbers' room is new memory written
                // a megabyte at a time.
                room_made = !(pass->checks && pass->checks->make_room(expected));
                st.text = "Vouchers read: 0";
                return true;
            }
            const bool more = read_a_step([this](std::size_t n) { return pass->step(n); });
            const std::int64_t read = pass->read();
            st.total = static_cast<int>(std::max(expected, read));
            st.done = static_cast<int>(read);
            st.text = "Vouchers read: " + std::to_string(read);
            if (more) return true;
            // Kept only for the books the pass read.
            read_same = reports::books_state(books) == state;
            if (read_same) {
                if (pass->gstr1) kept_gstr1().keep(state, query.from, query.to, pass->gstr1->take());
                if (pass->gstr3b) kept_gstr3b().keep(state, query.from, query.to, pass->gstr3b->figures());
                if (pass->checks) kept_problems().keep(state, query.from, query.to, pass->checks->take());
            }
            // Letting go of the pass (a year's voucher numbers among it) is
            // a step of its own, and so is making the lines.
            pass_read = true;
            return true;
        }
        if (!lines) {
            if (!pass_read || !read_same || !fix) return false;
            pass_read = false;
            // The lines in steps of their own, when there are many.
            const auto problems = held_problems(books, query.from, query.to);
            if (!problems || problems->size() < gst_fix_step_rows()) return false;
            lines = std::make_unique<FixListBuild>(books, query, problems);
            return true;
        }
        const bool more = lines->step(gst_fix_slice_rows());
        st.total = static_cast<int>(std::min<std::size_t>(lines->total(), 1 << 30));
        st.done = static_cast<int>(std::min<std::size_t>(lines->done(), 1 << 30));
        st.text = "Corrections listed: " + std::to_string(lines->done());
        if (more) return true;
        if (reports::books_state(books) == state) {
            KeptFixTable& k = kept_fix_table();
            k.state = state;
            k.filter = query.filter;
            k.from = query.from;
            k.to = query.to;
            k.table = lines->take();
        }
        lines.reset();
        return false;
    }
};

// Whether the correction list's table for the query is made already.
bool fix_table_ready(Books& books, const reports::RQuery& q) {
    const KeptFixTable& k = kept_fix_table();
    return k.table && k.from == q.from && k.to == q.to && k.filter == q.filter && k.state == reports::books_state(books);
}

}  // namespace

GstPass::GstPass(Books& books, int from, int to, bool g1, bool g3, bool c)
    : walk_(std::make_unique<BasesWalk>(books, std::vector<std::pair<int, int>>{{from, to}},
                                        std::vector<std::string>{"Sales", "Credit Note", "Purchase", "Debit Note"})) {
    if (g1) gstr1 = std::make_unique<Gstr1Walk>(books, from, to);
    if (g3) gstr3b = std::make_unique<Gstr3bWalk>(books, from, to);
    if (c) checks = std::make_unique<GstCheckWalk>(books, from, to);
}

GstPass::~GstPass() = default;

bool GstPass::step(std::size_t vouchers) {
    for (std::size_t n = 0; n < vouchers; ++n) {
        if (!walk_->next(v_)) {
            if (gstr1) gstr1->finish();
            if (gstr3b) gstr3b->finish();
            return false;
        }
        const std::string& base = walk_->base();
        if (gstr1) gstr1->add(v_, base);
        if (gstr3b) gstr3b->add(v_, base);
        if (checks) checks->add(v_, base);
    }
    return true;
}

std::int64_t GstPass::read() const { return walk_->read(); }

GstReportData::GstReportData(Books& books, int from, int to, bool g1, bool g3, bool c) {
    if (g1) gstr1 = remembered_gstr1(books, from, to);
    if (g3) gstr3b = remembered_gstr3b(books, from, to);
    if (c) problems = remembered_problems(books, from, to);
    GstPass pass(books, from, to, g1 && !gstr1, g3 && !gstr3b, c && !problems);
    if (!pass.gstr1 && !pass.gstr3b && !pass.checks) return;
    while (pass.step(1000)) {
    }
    if (pass.gstr1) gstr1 = &(own_gstr1 = pass.gstr1->take());
    if (pass.gstr3b) gstr3b = &(own_gstr3b = pass.gstr3b->figures());
    if (pass.checks) problems = &(own_problems = pass.checks->take());
}

const std::vector<GstProblem>* remembered_problems(Books& books, int from, int to) {
    return kept_problems().find(books, from, to);
}

const Gstr1Data* remembered_gstr1(Books& books, int from, int to) { return kept_gstr1().find(books, from, to); }

const Gstr3bFigures* remembered_gstr3b(Books& books, int from, int to) { return kept_gstr3b().find(books, from, to); }

const std::vector<StatLine>* remembered_stat_lines(Books& books, int first, int last) {
    return kept_stat_lines().find(books, first, last);
}

std::shared_ptr<const std::vector<GstProblem>> held_problems(Books& books, int from, int to) {
    return kept_problems().held(books, from, to);
}

std::optional<reports::RTable> take_fix_table(Books& books, const reports::RQuery& q) {
    if (!fix_table_ready(books, q)) return std::nullopt;
    std::optional<reports::RTable> out = std::move(kept_fix_table().table);
    kept_fix_table() = {};
    return out;
}

void forget_gst_figures() {
    kept_stat_lines() = {};
    kept_problems() = {};
    kept_gstr1() = {};
    kept_gstr3b() = {};
    kept_fix_table() = {};
}

std::int64_t& gst_step_vouchers() {
    // About 100 ms of GSTR-1 or GSTR-3B with their checks.
    static std::int64_t limit = 10000;
    return limit;
}

std::size_t& gst_slice_vouchers() {
    static std::size_t n = 500;
    return n;
}

std::size_t& gst_fix_step_rows() {
    // About a tenth of a second of lines made at once.
    static std::size_t n = 20000;
    return n;
}

std::size_t& gst_fix_slice_rows() {
    static std::size_t n = 2000;
    return n;
}

bool prepare_gst_report(App& app, const reports::RQuery& q, std::function<void()> again,
                        std::function<void(const std::string&)> stopped) {
    const std::string& k = q.key;
    const bool g1 = k == "gstr1" || k == "gstr1sec", g3 = k == "gstr3b";
    const bool fix = k == "gstfix" || k == "gstfix_list";
    const bool checks = k == "gstr1" || k == "gstr3b" || fix;
    if (!g1 && !g3 && !checks) return false;
    if (!valid_date(q.from) || !valid_date(q.to) || q.from > q.to) return false;
    Books& books = app.books;
    auto work = std::make_shared<GstSteps>();
    {
        reports::PlaceKeeper place(books, q);
        const bool need1 = g1 && !remembered_gstr1(books, q.from, q.to);
        const bool need3 = g3 && !remembered_gstr3b(books, q.from, q.to);
        const std::vector<GstProblem>* problems = remembered_problems(books, q.from, q.to);
        const bool need_checks = checks && !problems;
        // The lines of a long correction list whose problems are remembered.
        const bool need_lines = fix && problems && problems->size() >= gst_fix_step_rows() && !fix_table_ready(books, q);
        if (!need1 && !need3 && !need_checks && !need_lines) return false;
        if (!gst_run_token().expired()) return true;
        if (need1 || need3 || need_checks) {
            if (vouchers_dated(books, q.from, q.to, gst_step_vouchers()) < gst_step_vouchers()) return false;
            work->pass = std::make_unique<GstPass>(books, q.from, q.to, need1, need3, need_checks);
        } else {
            work->lines = std::make_unique<FixListBuild>(books, q, held_problems(books, q.from, q.to));
        }
        work->state = reports::books_state(books);
    }
    work->query = q;
    work->fix = fix;
    auto token = std::make_shared<int>(0);
    gst_run_token() = token;
    Books* b = &books;
    app.run_steps(
        "Working out the GST figures",
        [b, q, work, token](StepState& st) {
            reports::PlaceKeeper place(*b, q);
            return work->step(*b, st);
        },
        std::move(again), [stopped]() { stopped("Stopped - the GST figures were not worked out"); },
        "Stop working out the GST figures?");
    return true;
}

bool prepare_stattrack_report(App& app, const reports::RQuery& q, std::function<void()> again,
                              std::function<void(const std::string&)> stopped) {
    if (q.key != "stattrack") return false;
    if (!valid_date(q.from) || !valid_date(q.to) || q.from > q.to) return false;
    Books& books = app.books;
    const int first = q.from / 100, last = q.to / 100;
    struct Work {
        std::string state;          // the books as the run began
        PeriodCount count;          // the vouchers to read, for the progress figures
        bool counted = false;
        std::unique_ptr<StatutoryWalk> walk;
    };
    auto work = std::make_shared<Work>();
    {
        reports::PlaceKeeper place(books, q);
        if (remembered_stat_lines(books, first, last)) return false;
        if (!gst_run_token().expired()) return true;
        // The highest voucher id stands for the number of vouchers without
        // counting them (as the viewer decides it is large); the first step
        // counts the period's.
        if (db::query_int(books.db, "SELECT COALESCE(MAX(rowid),0) FROM vouchers") < gst_step_vouchers())
            return false;
        work->state = reports::books_state(books);
    }
    auto token = std::make_shared<int>(0);
    gst_run_token() = token;
    Books* b = &books;
    app.run_steps(
        "Working out the statutory dues",
        [b, q, work, token, first, last](StepState& st) {
            reports::PlaceKeeper place(*b, q);
            if (!work->counted) {
                work->counted = work->count.step(*b, q.from, q.to);
                st.text = "Vouchers counted: " + std::to_string(work->count.vouchers);
                return true;
            }
            if (!work->walk) {
                work->walk = std::make_unique<StatutoryWalk>(*b, first, last, b->working_date);
                st.text = "Vouchers read: 0";
                return true;
            }
            const bool more = read_a_step([&work](std::size_t n) { return work->walk->step(n); });
            const std::int64_t read = work->walk->read();
            st.total = static_cast<int>(std::max(work->count.vouchers, read));
            st.done = static_cast<int>(read);
            st.text = "Vouchers read: " + std::to_string(read);
            if (more) return true;
            // Kept only for the books the walk read.
            if (reports::books_state(*b) == work->state)
                kept_stat_lines().keep(work->state, first, last, work->walk->take_lines());
            return false;
        },
        std::move(again), [stopped]() { stopped("Stopped - the statutory dues were not worked out"); },
        "Stop working out the statutory dues?");
    return true;
}

}  // namespace gst
