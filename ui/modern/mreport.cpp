// The Modern report viewer: running the report (in steps behind the progress
// screen for a large company's statements), the rows kept per search and
// level, the header, cards and rows, the keys, the wheel and the links.
#include "ui/modern/mreport.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <limits>
#include <utility>

#include "app/app.h"
#include "app/jobs.h"
#include "app/painter.h"
#include "app/progress_screen.h"
#include "app/theme.h"
#include "books/books.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/util.h"
#include "reports/gst_period.h"
#include "reports/opening_difference.h"
#include "gst/marks_form.h"
#include "gst/steps.h"
#include "print/reports/report_export.h"
#include "print/reports/report_print.h"
#include "reports/bills_steps.h"
#include "reports/dashboard.h"
#include "reports/lists_flows.h"
#include "reports/screen.h"
#include "reports/statement_steps.h"
#include "reports/stock_reports.h"
#include "ui/modern/helpers.h"
#include "ui/modern/look.h"
#include "ui/modern/openers.h"
#include "ui/modern/viewer.h"

namespace mui {

namespace {

constexpr int kCardRowH = 32;  // one row of a card, divider included
constexpr int kPageRows = 12;  // Page Up and Page Down
constexpr int kWheelRows = 3;

bool plain(const Key& k) { return !k.ctrl && !k.alt; }

}  // namespace

std::unique_ptr<MScreen> make_mreport(App& app, const reports::RQuery& q) {
    if (!app.has_right("view_reports")) {
        app.show_message(reports::kNoReportRight, true);
        return nullptr;
    }
    return std::make_unique<MReport>(app, q);
}

reports::RQuery card_query(App& app, const std::string& key, std::int64_t id) {
    reports::RQuery q;
    q.key = key;
    q.id = id;
    q.from = app.books.company.books_from;
    q.to = std::max(default_date(app), app.period_to);
    return q;
}

void open_mreport(App& app, const reports::RQuery& q) {
    if (auto s = make_mreport(app, q)) app.push(std::move(s));
}

void install_report_viewer() {
    reports::modern_report_screen() = [](App& app, const reports::RQuery& q) -> std::unique_ptr<Screen> {
        return make_mreport(app, q);
    };
}

// ---- construction and loading ------------------------------------------------

MReport::MReport(App& app, const reports::RQuery& q) : query(q) {
    attach(app);
    // The GST returns open at the period last chosen on one of them.
    reports::apply_gst_period(query.key, app.books.db_path, app.period_from, app.period_to, query.from, query.to);
    // A request without dates is for the App's working period.
    if (query.from == 0) query.from = app.period_from;
    if (query.to == 0) query.to = app.period_to;
    add_fields();
    // A large company's statements may need their figures worked out in
    // steps, which only start once the viewer is on the screen stack: the
    // App's pending work after the push runs them.
    large_ = large_company();
    if (large_)
        title_text = reports::report_title(query.key);
    else
        load();
}

MReport::~MReport() {
    *alive_ = false;
    if (app) app->free_in_parts(reports::let_go_in_parts(std::move(table), std::move(folded_)));
}

void MReport::add_fields() {
    Field period;
    period.key = "period";
    period.label = "Period";
    period.kind = FK_LIST;
    period.text = "Custom";
    period.panel = false;
    period.options = [] {
        std::vector<Option> out = period_options();
        Option custom;
        custom.label = "Custom";
        out.push_back(custom);
        return out;
    };
    period.on_change = [this](Field&) { period_picked(); };
    kit.fields.push_back(std::move(period));

    for (const bool from : {true, false}) {
        Field f;
        f.key = from ? "from" : "to";
        f.label = from ? "From" : "To";
        f.kind = FK_DATE;
        f.text = date_text(from ? query.from : query.to);
        f.on_change = [this, from](Field&) { date_typed(from); };
        kit.fields.push_back(std::move(f));
    }

    Field search;
    search.key = "q";
    search.label = "Search";
    search.placeholder = "Search in the report";
    search.on_change = [this](Field&) {
        selected = -1;
        top_row = 0;
    };
    kit.fields.push_back(std::move(search));
}

bool MReport::large_company() {
    if (long_day_book()) return true;
    if (reports::master_list_rows(app->books, query) > reports::master_list_step_rows()) return true;
    // Bills, the statutory tracker and the GST corrections go by the number
    // of vouchers (the highest voucher id stands for it without counting them).
    const bool bills = query.key == "receivable" || query.key == "payable";
    if (bills || query.key == "stattrack" || query.key == "gstfix" || query.key == "gstfix_list") {
        const std::int64_t vouchers =
            db::query_int(app->books.db, "SELECT COALESCE(MAX(rowid),0) FROM vouchers");
        if (vouchers >= (bills ? reports::bills_step_vouchers() : gst::gst_step_vouchers())) return true;
    }
    const std::int64_t lines = std::min(reports::statement_step_lines(), reports::stock_step_lines());
    return reports::item_line_count(app->books) >= lines;
}

std::int64_t& day_book_step_vouchers() {
    // About a tenth of a second of vouchers on the million-voucher company.
    static std::int64_t vouchers = 10000;
    return vouchers;
}

std::size_t& viewer_fold_rows() {
    // About 20 ms of rows, folded a step's time at a time.
    static std::size_t rows = 20000;
    return rows;
}

std::size_t& viewer_search_step_rows() {
    // About a millisecond of looking.
    static std::size_t rows = 100000;
    return rows;
}

std::size_t& viewer_search_part_rows() {
    static std::size_t rows = 20000;
    return rows;
}

int& day_book_slice_ms() {
    static int ms = 50;
    return ms;
}

bool MReport::long_day_book() {
    return query.key == "daybook" &&
           reports::day_book_voucher_count(app->books, query, day_book_step_vouchers()) >= day_book_step_vouchers();
}

namespace {

bool fold_rows(const reports::RTable& table, std::vector<std::vector<std::string>>& folded, std::size_t rows);
bool fold_a_step(const reports::RTable& table, std::vector<std::vector<std::string>>& folded);

// A day book read behind the progress screen: a run of days a step, the run
// grown or shrunk so that a step reads about a thousand vouchers, in the
// query's working place; a last step of its own builds the table as
// run_report would, and the steps after it fold its rows for the search.
struct DayBookWork {
    Books& books;
    reports::RQuery query;
    std::int64_t vouchers = 0;  // in the period, for the progress figures
    int counted_to = 0;         // the last day counted (0: none yet)
    std::unique_ptr<reports::DayBookBuilder> builder;
    int days = 1;
    reports::RTable table;
    bool read_all = false;  // every voucher of the period read; the table comes next
    bool built = false;     // the table is built; its rows are folded next
    std::vector<std::vector<std::string>> folded;

    bool step(StepState& st) {
        // Slices of about 50 ms: with a step's own length on top, a slice
        // stays well under a tenth of a second on a busy machine.
        st.slice_ms = day_book_slice_ms();
        reports::PlaceKeeper place(books, query);
        if (counted_to < query.to) {
            // The period's vouchers counted ten days a step, for the progress
            // figures: a year's date index read at once from a cold file
            // holds the window for a tenth of a second, and a busy month of
            // it for more than a frame.
            reports::RQuery days = query;
            days.from = counted_to == 0 ? query.from : add_days(counted_to, 1);
            days.to = ten_days_end(days.from, query.to);
            vouchers += reports::day_book_voucher_count(books, days);
            counted_to = days.to;
            st.text = "Vouchers counted: " + std::to_string(vouchers);
            return true;
        }
        if (!builder) {
            // Making the builder is a step of its own; the vouchers counted
            // above are those it makes room for.
            builder = std::make_unique<reports::DayBookBuilder>(books, query);
            builder->expect(vouchers);
            st.text = "Vouchers read: 0";
            return true;
        }
        if (!read_all) {
            const std::int64_t before = builder->vouchers_read();
            const bool more = builder->step(days);
            const std::int64_t read = builder->vouchers_read() - before;
            if (read < 500 && days < (1 << 16)) days *= 2;
            if (read > 2000 && days > 1) days /= 2;
            st.total = static_cast<int>(std::min<std::int64_t>(vouchers, 1 << 30));
            st.done = static_cast<int>(std::min<std::int64_t>(builder->vouchers_read(), 1 << 30));
            st.text = "Vouchers read: " + std::to_string(builder->vouchers_read());
            if (more) return true;
            // The table is built (and the viewer takes it) in a slice of its
            // own: the slice that read the last vouchers ends here.
            read_all = true;
            st.slice_ms = 1;
            return true;
        }
        if (!built) {
            table = builder->finish();
            reports::label_report(books, query, table);
            builder.reset();
            built = true;
            return true;
        }
        const bool more = fold_a_step(table, folded);
        std::size_t done = 0;
        for (const auto& f : folded) done += f.size();
        st.text = "Rows laid out: " + std::to_string(done);
        return more;
    }
};

}  // namespace

bool MReport::read_day_book_in_steps() {
    App& a = *app;
    if (query.key != "daybook") return false;
    if (!long_day_book()) return false;
    // The period's vouchers are counted by the first steps, not in the click.
    auto work = std::make_shared<DayBookWork>(DayBookWork{a.books, query, 0, 0, nullptr, 1, {}, false, false, {}});
    std::weak_ptr<bool> alive = alive_;
    const std::uint64_t generation = generation_;
    a.run_steps(
        "Reading the day book", [work](StepState& st) { return work->step(st); },
        [this, alive, work, generation] {
            if (auto p = alive.lock(); !p || !*p || generation != generation_) return;
            // The progress screen's going has asked for a fresh run; the
            // table read is that run.
            loaded = true;
            table = std::move(work->table);
            kit.error.clear();
            title_text = table.title.empty() ? "Report" : table.title;
            index_rows(std::move(work->folded));
        },
        [this, alive] {
            if (auto p = alive.lock(); !p || !*p) return;
            table.notes.clear();
            kit.error = "Stopped - the day book was not read";
            loaded = true;  // Alt+F5 reads it again
        },
        "Stop reading the day book?");
    table = reports::RTable();
    table.title = reports::report_title(query.key);
    table.notes.push_back("Reading the vouchers...");
    title_text = table.title;
    index_rows();
    return true;
}

// What the viewer shows of one run: the table, the difference in opening
// balances its link puts to capital, and the error of a failed run; and,
// when the run's steps made them, its rows' texts for the search.
struct ViewerBuild {
    bool ready = false;
    reports::RTable table;
    std::int64_t opening_gap = 0;
    std::string error;
    std::vector<std::vector<std::string>> folded;
};

namespace {

// A row's cells lower-cased and joined for the search (a NUL after each).
std::string fold_row(const reports::RRow& r) {
    std::size_t size = 0;
    for (const std::string& c : r.cells) size += c.size() + 1;
    std::string joined;
    joined.reserve(size);
    for (const std::string& c : r.cells) {
        joined += c;
        joined += '\0';
    }
    return lower(std::move(joined));
}

// Folds up to `rows` more rows of the table into `folded`; false once
// every row is.
bool fold_rows(const reports::RTable& table, std::vector<std::vector<std::string>>& folded, std::size_t rows) {
    folded.resize(table.sections.size());
    for (std::size_t s = 0; s < table.sections.size(); ++s) {
        const auto& all = table.sections[s].rows;
        std::vector<std::string>& out = folded[s];
        if (out.size() >= all.size()) continue;
        out.reserve(all.size());
        for (; out.size() < all.size(); --rows) {
            if (rows == 0) return true;
            out.push_back(fold_row(all[out.size()]));
        }
    }
    return false;
}

// Folds up to viewer_fold_rows() more rows, a part at a time, for about a
// step's time; false once every row is.
bool fold_a_step(const reports::RTable& table, std::vector<std::vector<std::string>>& folded) {
    return read_within(kStepTime, viewer_fold_rows(), 2000,
                       [&](std::size_t n) { return fold_rows(table, folded, n); });
}

// The rows of a table, all sections.
std::size_t row_count(const reports::RTable& table) {
    std::size_t n = 0;
    for (const reports::RSection& s : table.sections) n += s.rows.size();
    return n;
}

// Folds the next rows of a built table for the search; false once all are.
bool fold_step(ViewerBuild& built, StepState& st) {
    const bool more = fold_a_step(built.table, built.folded);
    std::size_t folded = 0;
    for (const auto& f : built.folded) folded += f.size();
    st.total = static_cast<int>(std::min<std::size_t>(row_count(built.table), 1 << 30));
    st.done = static_cast<int>(std::min<std::size_t>(folded, 1 << 30));
    st.text = "Rows laid out: " + std::to_string(folded);
    return more;
}

// Runs the report and reads what the viewer shows beside it; everything the
// books are asked for a run is asked here, never while painting.
ViewerBuild build_report(Books& books, const reports::RQuery& query) {
    ViewerBuild b;
    try {
        b.table = reports::run_report(books, query);
    } catch (const std::exception& e) {
        b.table = reports::RTable();
        b.table.title = "Report";
        b.error = e.what();
    }
    if (b.table.key == "bs" || b.table.key == "tb")
        for (const reports::RSection& sec : b.table.sections)
            for (const reports::RRow& r : sec.rows)
                if (!r.cells.empty() && r.cells[0] == "Difference in opening balances")
                    b.opening_gap = reports::opening_difference(books);
    b.ready = true;
    return b;
}

// A report laid out behind the progress screen into `built`: a bills table
// of many bills a part a step, any other report built in one step; then a
// long table's rows folded for the search, in slices of the usual length.
struct TableLayout {
    Books* books;
    reports::RQuery query;
    std::shared_ptr<ViewerBuild> built;
    std::unique_ptr<reports::OutstandingTable> bills;  // when the bills are laid out a part a step
    bool started = false, laid_out = false;
    bool fold_always = false;  // built in a step: its rows are folded in steps too, however few

    bool step(StepState& st) {
        if (!started) {
            started = true;
            if (!bills) bills = reports::outstanding_in_steps(*books, query);
            if (!bills) {
                *built = build_report(*books, query);
                return folding(st);
            }
        }
        if (!laid_out) {
            if (built->ready) {
                // The bills' order is let go of in a step of its own, not
                // with the last bills laid out.
                bills.reset();
                st.text = "Rows laid out: 0";
                return folding(st);
            }
            const bool more = bills->step(reports::bills_table_step_rows());
            st.slice_ms = 0;
            st.total = static_cast<int>(std::min<std::size_t>(bills->total(), 1 << 30));
            st.done = static_cast<int>(std::min<std::size_t>(bills->done(), 1 << 30));
            st.text = bills->ordered() ? "Bills laid out: " + std::to_string(bills->done()) + " of " +
                                             std::to_string(bills->total())
                                       : std::string("Putting the bills in order");
            if (more) return true;
            {
                reports::PlaceKeeper place(*books, query);
                built->table = bills->finish();
                reports::label_report(*books, query, built->table);
            }
            built->ready = true;
            return true;
        }
        return fold_step(*built, st);
    }

    // After the table is built: false when it is short enough to show as it
    // is, else the fold steps come next.
    bool folding(StepState& st) {
        laid_out = true;
        if (!fold_always && row_count(built->table) <= viewer_fold_rows()) return false;
        st.slice_ms = 0;
        st.text = "Rows laid out: 0";
        return true;
    }
};

}  // namespace

void MReport::take(ViewerBuild&& b) {
    table = std::move(b.table);
    kit.error = std::move(b.error);
    title_text = table.title.empty() ? "Report" : table.title;
    opening_gap_ = b.opening_gap;
    index_rows(std::move(b.folded));
}

void MReport::load() {
    App& a = *app;
    loaded = true;  // also after a failure: a failing report is not retried at every paint
    if (reports::shares_gst_period(query.key)) reports::remember_gst_period(a.books.db_path, query.from, query.to);
    ++generation_;
    ++runs;
    // A large company's figures are worked out in steps behind the progress
    // screen first (it goes on top, so only while the viewer is the top). A
    // last step of the run builds the report from the figures then
    // remembered, and the run's end hands the table over, so that the paint
    // after it only lays the table out.
    if (a.top_screen() == this) {
        std::weak_ptr<bool> alive = alive_;
        auto built = std::make_shared<ViewerBuild>();
        const std::uint64_t generation = generation_;
        const auto again = [this, alive, built, generation] {
            if (auto p = alive.lock(); !p || !*p) return;
            if (built->ready && generation == generation_) {
                // The progress screen's going has asked for a fresh run; the
                // table built is that run.
                loaded = true;
                take(std::move(*built));
            } else {
                loaded = false;
            }
        };
        const auto stopped = [this, alive](const std::string& message) {
            if (auto p = alive.lock(); !p || !*p) return;
            table.notes.clear();
            kit.error = message;
            loaded = true;  // the user stopped it: Alt+F5 starts again
        };
        if (read_day_book_in_steps()) return;
        if (reports::prepare_report(a, query, again, stopped) ||
            reports::prepare_stock_report(a, query, again, stopped) ||
            reports::prepare_flow_report(a, query, again, stopped) ||
            reports::prepare_statement_report(a, query, again, stopped) ||
            reports::prepare_dim_report(a, query, again, stopped)) {
            build_in_last_step(built);
            show_waiting(reports::report_title(query.key), "Working out the figures...");
            return;
        }
        // Bills remembered from an earlier run, when many, are laid out a
        // part a step behind the progress screen; a long table built at once
        // (a list kept from an earlier run, a long master list) still has its
        // rows folded for the search there, not all in this frame.
        auto layout = std::make_shared<TableLayout>(
            TableLayout{&a.books, query, built, a.window ? reports::outstanding_in_steps(a.books, query) : nullptr});
        // A list of many masters (the ledgers of a large company) is built
        // in a step of its own, and its rows folded in the next.
        const bool long_list =
            a.window && reports::master_list_rows(a.books, query) > reports::master_list_step_rows();
        layout->fold_always = long_list;
        if (!layout->bills && !long_list) {
            *built = build_report(a.books, query);
            layout->started = layout->laid_out = true;
        }
        if (a.window && (layout->bills || long_list || row_count(built->table) > viewer_fold_rows())) {
            a.run_steps(
                "Laying out the report", [layout](StepState& st) { return layout->step(st); }, again,
                [stopped] { stopped("Stopped - the report was not laid out"); }, "Stop laying out the report?");
            show_waiting(built->table.title.empty() ? reports::report_title(query.key) : built->table.title,
                         "Laying out the rows...");
            return;
        }
        take(std::move(*built));
        return;
    }
    take(build_report(a.books, query));
}

// An empty table under the progress screen, with what is being done.
void MReport::show_waiting(const std::string& title, const std::string& note) {
    table = reports::RTable();
    table.title = title;
    table.notes.push_back(note);
    title_text = table.title;
    opening_gap_ = 0;
    index_rows();
}

// The run just put over the viewer gets last steps of its own (a slice of
// their own, as the day book's) that lay the report out into `built`.
// A run already going for another screen is left as it is: its end makes
// the viewer build the report then.
void MReport::build_in_last_step(const std::shared_ptr<ViewerBuild>& built) {
    auto* ps = dynamic_cast<ProgressScreen*>(app->top_screen());
    if (!ps || ps->finished || !ps->step) return;
    auto layout = std::make_shared<TableLayout>(TableLayout{&app->books, query, built, nullptr});
    ps->step = [inner = std::move(ps->step), layout, worked_out = false](StepState& st) mutable {
        if (!worked_out) {
            if (inner(st)) return true;
            worked_out = true;
            st.slice_ms = 1;  // the slice that worked out the last figures ends here
            return true;
        }
        return layout->step(st);
    };
}

void MReport::put_gap_to_capital() {
    App* a = app;
    const std::int64_t gap = opening_gap_;
    const std::string amount = format_paise(gap < 0 ? -gap : gap);
    a->confirm("Put " + amount + " into the owner's capital as its opening (" +
                   (gap > 0 ? "credit" : "debit") + "), so that the openings balance?",
               [this, a] {
                   try {
                       const std::string name = reports::put_opening_difference_to_capital(a->books);
                       a->show_message(name.empty() ? std::string("The openings already balance")
                                                    : "Opening balance of " + name + " set: the openings balance");
                   } catch (const std::exception& e) {
                       a->show_message(e.what(), true);
                   }
                   loaded = false;
               });
}

// After a run: the deepest level, and every row's cells lower-cased once,
// so that no search key folds the report again.
void MReport::index_rows(std::vector<std::vector<std::string>> folded) {
    max_level_ = 0;
    // The rows kept, and a search under way, were of the last table.
    kept_.generation = ~0ull;
    looking_ = Looking();
    bool whole = folded.size() == table.sections.size();
    for (std::size_t s = 0; whole && s < table.sections.size(); ++s)
        whole = folded[s].size() == table.sections[s].rows.size();
    if (whole) {
        folded_ = std::move(folded);
    } else {
        folded_.clear();
        fold_rows(table, folded_, std::numeric_limits<std::size_t>::max());
    }
    for (const reports::RSection& sec : table.sections)
        for (const reports::RRow& r : sec.rows) max_level_ = std::max(max_level_, r.level);
    // The rows shown are found here too, so that the paint after a run (the
    // first of a long day book's 40,000 rows) only draws them.
    if (!table.sections.empty()) visible_rows(0);
}

// ---- the rows shown ------------------------------------------------------------

const std::vector<VisibleRow>& MReport::visible_rows(int section) {
    static const std::vector<VisibleRow> none;
    if (section < 0 || static_cast<std::size_t>(section) >= table.sections.size()) return none;
    const std::string search = lower(trim(kit.value("q")));
    if (!same_view() || kept_.chain.back().search != search) find_rows(search);
    return kept_.chain.back().rows[static_cast<std::size_t>(section)];
}

bool MReport::same_view() const {
    return kept_.generation == generation_ && kept_.level == level && kept_.detailed == query.detailed &&
           !kept_.chain.empty();
}

void MReport::find_rows(const std::string& search) {
    std::vector<Found>& chain = kept_.chain;
    const bool same = same_view();
    if (!same) {
        // Another table, level or mode: nothing kept holds its rows.
        kept_.generation = generation_;
        kept_.level = level;
        kept_.detailed = query.detailed;
        for (; !chain.empty(); chain.pop_back()) kept_.spare.push_back(std::move(chain.back().rows));
    } else if (looking_.on && looking_.search == search) {
        return;  // being looked for; the rows found last stay until it is
    }
    if (!looking_.rows.empty()) kept_.spare.push_back(std::move(looking_.rows));
    looking_ = Looking();
    Looking l;
    l.search = search;
    l.impossible = search.find('\0') != std::string::npos;
    // The longest search kept that the new one starts with: its rows hold
    // every row the new one shows.
    for (std::size_t i = chain.size(); i-- > 0;) {
        if (search.starts_with(chain[i].search)) {
            l.base = static_cast<int>(i);
            break;
        }
    }
    if (l.base >= 0 && chain[static_cast<std::size_t>(l.base)].search == search) {
        // A key taken back: the rows that search showed are shown again.
        for (; chain.size() > static_cast<std::size_t>(l.base) + 1; chain.pop_back())
            kept_.spare.push_back(std::move(chain.back().rows));
        return;
    }
    // The rows to look at, and room for every one that could pass, made
    // once: rows moved to twice the room as they come would cost a part
    // more than looking at them.
    std::size_t rows = 0;
    l.rows = take_room();
    for (std::size_t s = 0; s < table.sections.size(); ++s) {
        const reports::RSection& sec = table.sections[s];
        if (l.base >= 0) {
            const std::size_t n = chain[static_cast<std::size_t>(l.base)].rows[s].size();
            rows += n;
            l.rows[s].reserve(n);
        } else {
            rows += sec.rows.size();
            l.rows[s].reserve(sec.head.size() + sec.rows.size() + 1 + sec.tail.size());
        }
    }
    if (!same || search.empty() || rows <= viewer_search_step_rows()) {
        look(l, std::numeric_limits<std::size_t>::max());
        keep(std::move(l));
        return;
    }
    // Many rows: looked at a part to a tick, so that no key waits for them all.
    l.on = true;
    looking_ = std::move(l);
    look_soon();
}

bool MReport::look(Looking& l, std::size_t n) {
    const std::string& search = l.search;
    const auto passes = [&](const std::string& folded, const reports::RRow& r) {
        return search.empty() || (!l.impossible && !r.cells.empty() && folded.find(search) != std::string::npos);
    };
    for (; l.section < table.sections.size(); ++l.section, l.at = 0) {
        if (n == 0) return true;
        const std::size_t s = l.section;
        const int si = static_cast<int>(s);
        const reports::RSection& sec = table.sections[s];
        const std::vector<std::string>& folded = folded_[s];
        std::vector<VisibleRow>& out = l.rows[s];
        if (l.base >= 0) {
            // Among the rows a shorter search showed, in their order.
            const std::vector<VisibleRow>& from = kept_.chain[static_cast<std::size_t>(l.base)].rows[s];
            const reports::RRow* const first = sec.rows.data();
            for (; l.at < from.size() && n > 0; ++l.at, --n) {
                const VisibleRow& v = from[l.at];
                if (v.kind != 1 || passes(folded[static_cast<std::size_t>(v.row - first)], *v.row)) out.push_back(v);
            }
            if (l.at < from.size()) return true;
            continue;
        }
        if (l.at == 0 && out.empty()) {
            for (const reports::RRow& r : sec.head) out.push_back({si, &r, 0});
        }
        for (; l.at < sec.rows.size() && n > 0; ++l.at, --n) {
            const reports::RRow& r = sec.rows[l.at];
            if (query.detailed && r.level >= level) continue;
            if (passes(folded[l.at], r)) out.push_back({si, &r, 1});
        }
        if (l.at < sec.rows.size()) return true;
        if (sec.has_total) out.push_back({si, &sec.total, 2});
        for (const reports::RRow& r : sec.tail) out.push_back({si, &r, 3});
    }
    return false;
}

void MReport::keep(Looking&& l) {
    std::vector<Found>& chain = kept_.chain;
    // The searches after the one it started from are not typed on to it.
    const std::size_t stays = l.base < 0 ? 0 : static_cast<std::size_t>(l.base) + 1;
    for (; chain.size() > stays; chain.pop_back()) kept_.spare.push_back(std::move(chain.back().rows));
    chain.push_back(Found{std::move(l.search), std::move(l.rows)});
    // Besides every row (the empty search, which each first key looks
    // among), at most about twice the table's rows are kept: the widest
    // searches go first.
    const auto rows_of = [](const SectionRows& rows) {
        std::size_t n = 0;
        for (const std::vector<VisibleRow>& v : rows) n += v.size();
        return n;
    };
    std::size_t table_rows = 0, kept = 0;
    for (const reports::RSection& sec : table.sections)
        table_rows += sec.head.size() + sec.rows.size() + 1 + sec.tail.size();
    const std::size_t first = !chain.front().search.empty() ? 0 : 1;
    for (std::size_t i = first; i < chain.size(); ++i) kept += rows_of(chain[i].rows);
    while (chain.size() > first + 1 && kept > 2 * table_rows) {
        kept -= rows_of(chain[first].rows);
        kept_.spare.push_back(std::move(chain[first].rows));
        chain.erase(chain.begin() + static_cast<std::ptrdiff_t>(first));
    }
    // Two lots of room are enough to write the next searches over: the
    // largest are kept.
    const auto room_of = [](const SectionRows& rows) {
        std::size_t n = 0;
        for (const std::vector<VisibleRow>& v : rows) n += v.capacity();
        return n;
    };
    std::sort(kept_.spare.begin(), kept_.spare.end(),
              [&](const SectionRows& a, const SectionRows& b) { return room_of(a) < room_of(b); });
    if (kept_.spare.size() > 2) kept_.spare.erase(kept_.spare.begin(), kept_.spare.end() - 2);
}

MReport::SectionRows MReport::take_room() {
    // The rows are written over those of a search no longer kept, in their
    // room: a long table's rows put in new memory at each key would cost the
    // key more than looking at them.
    SectionRows rows;
    if (!kept_.spare.empty()) {
        rows = std::move(kept_.spare.back());  // the largest
        kept_.spare.pop_back();
    }
    for (std::vector<VisibleRow>& v : rows) v.clear();
    rows.resize(table.sections.size());
    return rows;
}

void MReport::look_soon() {
    const std::weak_ptr<bool> alive = alive_;
    app->read_soon(1, [this, alive] {
        if (auto p = alive.lock(); !p || !*p) return;
        changed_.clear();
        // A key, a level or a run since then starts the look again or ends it.
        if (!table.sections.empty()) visible_rows(0);
        if (!looking_.on) return;
        const bool more = read_within(std::chrono::milliseconds(4), std::max<std::size_t>(1, viewer_search_step_rows()),
                                      std::max<std::size_t>(1, viewer_search_part_rows()),
                                      [this](std::size_t n) { return look(looking_, n); });
        if (more) {
            changed_.push_back(plat::Rect{});  // nothing shown changes yet
            look_soon();
            return;
        }
        keep(std::move(looking_));
        looking_ = Looking();
        // As the key that asked for them did: the rows found start at the top.
        selected = -1;
        top_row = 0;
    });
}

// ---- fields ----------------------------------------------------------------------

void MReport::period_picked() {
    const std::string picked = kit.value("period");
    if (picked == "Custom") return;
    int from = 0, to = 0;
    period_dates(*app, picked, from, to);
    if (to > 90000000) to = std::max(default_date(*app), app->period_to);
    query.from = from;
    query.to = to;
    if (Field* f = kit.find("from")) f->text = date_text(from);
    if (Field* f = kit.find("to")) f->text = date_text(to);
    loaded = false;
}

void MReport::date_typed(bool from) {
    int& end = from ? query.from : query.to;
    const std::string text = trim(kit.value(from ? "from" : "to"));
    const int date = parse_date_text(text, end);
    // The kit reports every typed key: the report follows a date only once
    // the field holds it whole (as the field's commit writes it), never the
    // partial dates on the way there, and not a date it already shows.
    if (date == 0 || date == end || date_text(date) != text) return;
    end = date;
    if (Field* f = kit.find("period")) f->text = "Custom";
    loaded = false;
}

void MReport::flip_detailed() {
    query.detailed = !query.detailed;
    level = 99;
    loaded = false;
}

void MReport::level_step(int step) {
    const int deepest = max_level_;
    if (step > 0) {
        if (level == 99) return;
        level = std::min(level + 1, 99);
        if (level > deepest) level = 99;
    } else {
        level = level == 99 ? std::max(deepest, 1) : std::max(level - 1, 1);
    }
}

// ---- keys and wheel ----------------------------------------------------------------

bool MReport::key(const Key& k) {
    kit.app = app;
    changed_.clear();
    const bool list_field_open = kit.focused >= 0 && static_cast<std::size_t>(kit.focused) < kit.fields.size() &&
                                 kit.fields[static_cast<std::size_t>(kit.focused)].kind == FK_LIST && kit.list_open;
    if (!list_field_open && plain(k) && k.ch == 0 &&
        (k.vk == plat::VK_UP || k.vk == plat::VK_DOWN || k.vk == plat::VK_PRIOR || k.vk == plat::VK_NEXT)) {
        const bool to_rows = kit.focused < 0 || (static_cast<std::size_t>(kit.focused) < kit.fields.size() &&
                                                 kit.fields[static_cast<std::size_t>(kit.focused)].key == "q");
        if (to_rows) return on_key(k);
    }
    return MScreen::key(k);
}

bool MReport::on_key(const Key& k) {
    if (table.sections.empty()) return false;
    const int c = static_cast<int>(visible_rows(0).size());
    const bool typed = k.vk == 0 && k.ch != 0;
    if (typed) {
        if ((k.ch == u'+' || k.ch == u'-') && query.detailed) {
            level_step(k.ch == u'+' ? 1 : -1);
            return true;
        }
        return false;
    }
    App& a = *app;
    switch (k.vk) {
    case plat::VK_DOWN: {
        if (!plain(k)) return false;
        const int was = selected;
        selected = std::min(selected + 1, c - 1);
        selection_moved(was);
        return true;
    }
    case plat::VK_UP: {
        if (!plain(k)) return false;
        const int was = selected;
        selected = std::max(selected - 1, 0);
        selection_moved(was);
        return true;
    }
    case plat::VK_NEXT:
        if (!plain(k)) return false;
        if (table.sections.size() > 1) top_row += kPageRows;
        selected = std::min(selected + kPageRows, c - 1);
        rows_changed();
        return true;
    case plat::VK_PRIOR:
        if (!plain(k)) return false;
        if (table.sections.size() > 1) top_row = std::max(top_row - kPageRows, 0);
        selected = std::max(selected - kPageRows, 0);
        rows_changed();
        return true;
    case plat::VK_ADD:
    case plat::VK_SUBTRACT:
        if (!plain(k) || !query.detailed) return false;
        level_step(k.vk == plat::VK_ADD ? 1 : -1);
        return true;
    case plat::VK_RETURN:
        if (!plain(k) || selected < 0 || selected >= c) return false;
        open_row(visible_rows(0)[static_cast<std::size_t>(selected)].row->link);
        return true;
    case plat::VK_F2:
        if (!plain(k)) return false;
        kit.focus_key("from");
        return true;
    case plat::VK_F1:
        if (!k.alt || k.ctrl) return false;
        a.show_message(query.detailed ? "Condensed" : "Detailed - + / - : more / fewer levels");
        flip_detailed();
        return true;
    case plat::VK_F5:
        if (!k.alt || k.ctrl) return false;
        loaded = false;
        a.show_message("Refreshed");
        return true;
    case 'E':
        if (!k.alt || k.ctrl) return false;
        prt::export_report(a, table);
        return true;
    case 'P': {
        if (!k.alt || k.ctrl) return false;
        reports::ReportPrint request;
        request.table = table;
        prt::print_report(a, request);
        return true;
    }
    case 'R':
        if (!k.ctrl || k.alt) return false;
        loaded = false;
        a.show_message("Refreshed");
        return true;
    default:
        return false;
    }
}

void MReport::rows_changed() {
    changed_.clear();
    if (!cards_.empty()) changed_.push_back(cards_);
}

void MReport::selection_moved(int was) {
    const DrawnRows& d = drawn_rows_;
    const auto shown = [&d](int i) { return i >= d.first && i < d.first + d.fit; };
    if (!d.valid || table.sections.size() != 1 || top_row != d.first || !shown(selected)) {
        rows_changed();
        return;
    }
    changed_.clear();
    // A row's selection and pointer lights lie within its 30 pixels.
    const auto row = [&d](int i) {
        const int y = d.top + (i - d.first) * kCardRowH;
        return plat::Rect{d.x + 4, y - 1, d.x + d.width - 4, y + 31};
    };
    if (shown(was) && was != selected) changed_.push_back(row(was));
    changed_.push_back(row(selected));
}

std::vector<plat::Rect> MReport::take_changed_parts() { return std::exchange(changed_, {}); }

bool MReport::wheel(int delta) {
    changed_.clear();
    const int step = delta > 0 ? -kWheelRows : kWheelRows;
    if (kit.list_open) {
        kit.list_scroll = std::max(0, kit.list_scroll + step);
        return true;
    }
    if (table.sections.size() == 1) {
        const int last = std::max(0, static_cast<int>(visible_rows(0).size()) - 1);
        selected = std::clamp((selected >= 0 ? selected : top_row) + step, 0, last);
    }
    top_row = std::max(0, top_row + step);
    rows_changed();
    return true;
}

// ---- links ---------------------------------------------------------------------------

void MReport::open_row(const std::string& link) {
    if (link.empty()) return;
    App& a = *app;
    const std::size_t colon = link.find(':');
    const std::string kind = link.substr(0, colon);
    const std::int64_t id = colon == std::string::npos ? 0 : std::strtoll(link.c_str() + colon + 1, nullptr, 10);
    if (kind == "voucher") {
        quick::Txn row;
        row.id = id;
        open_voucher_modern(a, row);
        return;
    }
    if (gst::open_tracker_line(a, link)) return;
    if (kind == "lalter") {
        if (a.books.is_party(id))
            open_party_form(a, id, "", {}, 0);
        else
            a.show_message("Ledger details: Tally mode (Ctrl+Alt+T) > Alter");
        return;
    }
    if (kind == "ialter") {
        open_item_form(a, id, "", {});
        return;
    }
    if (kind == "galter" || kind == "valter") return;
    const reports::RQuery next = reports::parse_drill(query, link);
    if (!next.key.empty()) open_mreport(a, next);
}

// ---- drawing ---------------------------------------------------------------------------

void MReport::draw_header(Painter& p, int x0, int width, int top) {
    p.text(x0 + 20, top + 12, width - 460, 30, table.title, theme::text, 6);
    const std::string extra = query.detailed ? "   |   Detailed (Alt+F1)  levels: + / -"
                                             : "   |   Alt+F1: Detailed   Alt+F5: Refresh";
    p.text(x0 + 20, top + 42, width - 460, 20, table.subtitle + extra, theme::muted, 2);

    App* a = app;
    kit.button(p, x0 + width - 140, top + 18, 120, 38, "Export", 1, [this, a] { prt::export_report(*a, table); });
    kit.button(p, x0 + width - 270, top + 18, 120, 38, "Print", 3, [this, a] {
        reports::ReportPrint request;
        request.table = table;
        prt::print_report(*a, request);
    });
    kit.button(p, x0 + width - 420, top + 18, 140, 38, query.detailed ? "Condensed" : "Detailed", 3,
               [this] { flip_detailed(); });
    const int deepest = max_level_;
    if (query.detailed && deepest > 0) {
        for (int i = 1; i <= deepest + 1; ++i) {
            const bool all = i > deepest;
            const int x = all ? width - 516 : width - 516 - 44 * deepest + 44 * (i - 1);
            const int value = all ? 99 : i;
            kit.button(p, x0 + x, top + 18, 40, 38, all ? "All" : std::to_string(i), level == value ? 0 : 3,
                       [this, value] { level = value; });
        }
    }
    kit.draw_field(p, "period", x0 + 20, top + 70, 190, 34);
    kit.draw_field(p, "from", x0 + 226, top + 70, 140, 34);
    kit.draw_field(p, "to", x0 + 382, top + 70, 140, 34);
    kit.draw_field(p, "q", x0 + 538, top + 70, std::min(width - 558, 360), 34);
}

void MReport::pending_work() {
    // A large company's first run waits until the viewer is on top, where
    // its steps can run behind the progress screen.
    if (!loaded && (app->top_screen() == this || !large_)) load();
    // A search over many rows starts looking here, not in the paint.
    if (loaded && !table.sections.empty()) visible_rows(0);
}

void MReport::draw(Painter& p, const plat::Rect& rc) {
    // Drawn as it stands: the run a change asked for is the App's pending
    // work, done before any paint.
    const int x0 = rc.x1, width = rc.width(), top = rc.y1, bottom = rc.y2;
    draw_header(p, x0, width, top);

    int y0 = top + 140;
    if (table.problem_count > 0) {
        p.round_rect(x0 + 20, y0, width - 40, 36, 8, plat::rgb(255, 241, 214));
        std::string text = std::to_string(table.problem_count) + " GST correction(s) needed before filing";
        if (!table.problems.empty()) text += ": " + table.problems;
        text += "  -  Reports > GST Corrections";
        p.text(x0 + 34, y0, width - 68, 36, text, plat::rgb(180, 106, 0), 3);
        y0 = top + 184;
    }

    const int s = static_cast<int>(table.sections.size());
    cards_ = {};
    drawn_rows_.valid = false;
    if (s == 0) {
        p.text(x0 + 20, y0 + 20, width - 40, 30, "Nothing to show", theme::faint, 5);
    } else {
        const int n = std::max(s, 1);
        const int W = (width - 40 - 16 * (n - 1)) / n;
        const int H = bottom - y0 - (table.notes.empty() ? 14 : 38);

        // The rows that fit, from the first card (every card has the same).
        const int h0 = table.sections[0].caption.empty() ? y0 + 8 : y0 + 38;
        const int room = (y0 + H) - (h0 + 36);
        const int fit = room > 71 ? (room - 8) / kCardRowH : 1;

        // Scrolling and selection (the selection only in a one-section view).
        int start = top_row;
        if (s == 1) {
            const int count = static_cast<int>(visible_rows(0).size());
            if (selected >= 0) {
                if (selected < start) start = selected;
                if (selected >= start + fit) start = selected - fit + 1;
            }
            start = std::clamp(start, 0, std::max(0, count - fit));
        } else {
            int most = 0;
            for (int k = 0; k < s; ++k) most = std::max(most, static_cast<int>(visible_rows(k).size()));
            start = std::clamp(start, 0, std::max(0, most - fit));
        }
        top_row = start;

        for (int k = 0; k < s; ++k) draw_card_rows(p, k, x0 + 20 + k * (W + 16), y0, W, H, start);
        // The cards with their shadows and a few pixels around.
        cards_ = {x0 + 16, y0 - 4, x0 + 20 + s * (W + 16) - 12, y0 + H + 8};
        if (top_row > 0)
            p.text(x0 + 20 + W - 20 - 200, y0 + 10, 200, 20, "scrolled - wheel / PgUp", theme::faint, 2, 'r');
    }
    const int link_w = opening_gap_ != 0 ? 270 : 0;
    if (!table.notes.empty())
        p.text(x0 + 20, bottom - 34, width - 40 - link_w, 22, table.notes.front(), theme::faint, 2);
    if (opening_gap_ != 0)
        kit.link(p, x0 + width - 20 - link_w, bottom - 34, link_w, 22, "Put it to the owner's capital",
                 [this] { put_gap_to_capital(); }, 'r');
}

void MReport::draw_card_rows(Painter& p, int k, int c, int y0, int W, int H, int start) {
    const reports::RSection& sec = table.sections[static_cast<std::size_t>(k)];
    const bool single = table.sections.size() == 1;
    draw_card(p, c, y0, W, H);
    int h = y0 + 8;
    if (!sec.caption.empty()) {
        p.text(c + 16, y0 + 8, W - 32, 26, sec.caption, theme::text, 4);
        h = y0 + 38;
    }

    // Column widths from the section's weights.
    long long weights = 0;
    for (int w : sec.widths) weights += w;
    if (weights == 0) weights = 1;
    std::vector<int> cols;
    cols.reserve(sec.widths.size());
    for (int w : sec.widths) cols.push_back(static_cast<int>(static_cast<long long>(w) * (W - 24) / weights));
    const auto right = [&](std::size_t j) { return j < sec.align.size() && sec.align[j] == 'r'; };

    p.fill(c + 1, h, W - 2, 32, theme::panel);
    int x = c + 12;
    for (std::size_t j = 0; j < cols.size() && j < sec.headers.size(); ++j) {
        p.text(x + 6, h, cols[j] - 12, 32, sec.headers[j], theme::muted, 3, right(j) ? 'r' : 'l');
        x += cols[j];
    }

    const int r0 = h + 36;
    const int room = (y0 + H) - r0;
    const int fit = room > 71 ? (room - 8) / kCardRowH : 1;
    const std::vector<VisibleRow>& rows = visible_rows(k);
    const int count = static_cast<int>(rows.size());
    if (count == 0) {
        p.text(c + 16, r0, W - 32, 30, "Nothing in this period", theme::faint, 5);
        return;
    }
    int first = start;
    if (first >= count) first = count - 1;
    if (single) drawn_rows_ = DrawnRows{true, c, W, r0, first, fit};

    int y = r0;
    for (int i = first; i < count && i - first < fit; ++i, y += kCardRowH) {
        const VisibleRow& v = rows[static_cast<std::size_t>(i)];
        const reports::RRow& r = *v.row;
        const bool pointer = kit.mouse_x >= c + 6 && kit.mouse_x < c + W - 6 && kit.mouse_y >= y && kit.mouse_y < y + 30;
        if (single && i == selected)
            p.round_rect(c + 6, y, W - 12, 30, 5, theme::selection);
        else if (pointer && !r.link.empty())
            p.round_rect(c + 6, y, W - 12, 30, 5, theme::panel);
        const bool strong = v.kind == 2 || r.band;
        if (strong) p.hline(c + 10, c + W - 10, y, theme::border);
        const int font = r.bold || strong ? 1 : r.italic ? 5 : 0;
        int cx = c + 12;
        for (std::size_t j = 0; j < r.cells.size() && j < cols.size(); ++j) {
            const int indent = j == 0 ? 18 * r.level : 0;
            const char letter = j < r.colours.size() ? r.colours[j] : ' ';
            const std::uint32_t ink = letter == 'g' ? good_colour() : letter == 'r' ? bad_colour() : theme::text;
            p.text(cx + indent + 6, y, cols[j] - indent - 12, 30, r.cells[j], ink, font, right(j) ? 'r' : 'l');
            cx += cols[j];
        }
        if (!r.link.empty()) {
            const std::string link = r.link;
            const int index = i;
            kit.add_target(c + 6, y, W - 12, 30, [this, single, index, link] {
                if (single) selected = index;
                open_row(link);
            });
        }
        if (v.kind == 1) p.hline(c + 12, c + W - 12, y + 31, soft_line_colour());
    }
}

}  // namespace mui
