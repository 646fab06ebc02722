// The account-book views: ledger vouchers and the ledger's monthly summary,
// the day book and voucher registers, and the bills receivable and payable.
#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <tuple>

#include "books/ledger_lines.h"
#include "books/ledger_month.h"
#include "foundation/util.h"
#include "reports/bills_steps.h"
#include "reports/lists_flows.h"
#include "reports/report.h"

namespace reports {

namespace {

// Month loops need real dates: a zero or broken date would walk from year 0.
void require_period(int from, int to) {
    // Both ends are checked before a month loop starts, since the loops take the month number out
    // of the date and index a table of twelve names with it: 20240415 gives month 4 and place 3. A
    // month of 00 would index before the table.
    if (!valid_date(from) || !valid_date(to)) throw std::runtime_error("Choose a period with valid dates first");
}

// Appends two cells, debit then credit, for a signed amount: above zero is a debit, below zero a
// credit shown without its sign, so 1500 fills the first cell and -1500 the second. Zero leaves
// both blank, but two cells are still added so that later columns stay in line.
void side_split(std::vector<std::string>& cells, std::int64_t a) {
    cells.push_back(a > 0 ? format_paise(a) : std::string());
    cells.push_back(a < 0 ? format_paise(-a) : std::string());
}

const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

}  // namespace

// Appends one stock line as an indented italic row of level 1, with the whole description in the
// second cell. The section's headers must be set before the call, since the row takes its width
// from them.
void inventory_detail_row(Books& books, const RQuery& q, int date, RSection& s, const InvLine& line) {
    // The item may not be found; the row is then written with a blank name rather than left out.
    const StockItem* it = books.item_by_id(line.item);
    const std::string rate = line.rate == 0 ? std::string() : format_paise(to_paise(line.rate), true);
    std::vector<std::string> cells(std::max<std::size_t>(6, s.headers.size()));
    cells[1] = "    " + (it ? it->name : std::string()) + "   " + format_qty(line.qty, books.item_unit(line.item)) +
               " @ " + rate + "  = " + format_paise(line.amount, true) + hsn_note(q, books, date, line.item);
    RRow r(std::move(cells), 1);
    r.italic = true;
    s.rows.push_back(std::move(r));
}

// The opening and the totals come from ledger_totals and the rows from ledger_lines, so both must
// cover the same period and vouchers for the running balance to end at the closing one.
RTable ledger_vouchers(Books& books, const RQuery& q) {
    RTable t;
    const Ledger* led = books.ledger_by_id(q.id);
    t.title = "Ledger Vouchers";
    t.subtitle = "Ledger: " + (led ? led->name : std::string()) + "   " + date_text(q.from) + " to " + date_text(q.to);
    RSection s = q.running ? RSection({"Date", "Particulars", "Vch Type", "Vch No.", "Debit", "Credit", "Balance"},
                                      {2, 6, 2, 2, 2, 2, 3}, "lllrrrr")
                           : RSection({"Date", "Particulars", "Vch Type", "Vch No.", "Debit", "Credit"},
                                      {2, 6, 2, 2, 2, 2}, "lllrrr");
    const LedgerTotals tot = books.ledger_totals(q.id, q.from, q.to);
    std::int64_t run = tot.opening;
    {
        std::vector<std::string> c{"", "Opening Balance", "", ""};
        side_split(c, tot.opening);
        if (q.running) c.push_back(drcr_cell(tot.opening));
        s.head.emplace_back(std::move(c), 0, true);
    }
    for (const LedgerLine& ln : ledger_lines(books, q.id, q.from, q.to)) {
        // The voucher's entries on other ledgers, in voucher order; they choose the Particulars
        // text and are used again for the detail rows.
        std::vector<std::pair<std::int64_t, std::int64_t>> others;
        {
            db::Statement st(books.db,
                             "SELECT ledger, amount FROM entries WHERE voucher=? AND ledger<>? ORDER BY seq, id");
            st.bind_int(ln.voucher).bind_int(q.id);
            while (st.step()) others.emplace_back(sqlite3_column_int64(st, 0), sqlite3_column_int64(st, 1));
        }
        std::string part;
        if (others.size() == 1) {
            part = books.ledger_name(others[0].first);
        } else if (others.empty()) {
            // The voucher posts to this ledger alone, so there is no other name to show.
            part = "(as per details)";
        } else {
            // With several others, the largest entry on the opposite side gives its name, the
            // first of them on a tie. For a line of +1000 against -700, -400 and +100, the +100 is
            // passed over, -700 wins and its ledger's name is shown with (+2).
            const std::pair<std::int64_t, std::int64_t>* best = nullptr;
            for (const auto& o : others) {
                if ((o.second > 0) == (ln.amount > 0)) continue;
                if (!best || std::llabs(o.second) > std::llabs(best->second)) best = &o;
            }
            part = best ? books.ledger_name(best->first) + " (+" + std::to_string(others.size() - 1) + ")"
                        : std::string("(as per details)");
        }
        // Added before the filter is applied, so the balance on a row that passes includes the
        // lines hidden above it.
        run += ln.amount;
        // The filter looks at the Particulars text alone; a line left out takes its detail rows
        // with it.
        if (!q.filter.empty() && !contains_nocase(part, q.filter)) continue;
        std::vector<std::string> c{date_text(ln.date), part, ln.type, ln.number};
        side_split(c, ln.amount);
        if (q.running) c.push_back(drcr_cell(run));
        s.rows.emplace_back(std::move(c), 0, false, link_key("voucher", ln.voucher));
        // det chooses the kind of detail: 0 gives ledger entries and stock lines, 1 the entries
        // alone, 2 the stock lines alone. invdet asks for stock lines whatever det is.
        if (q.detailed && q.det != 2)
            for (const auto& o : others)
                s.rows.emplace_back(
                    std::vector<std::string>{"", "    " + books.ledger_name(o.first) + "  " + drcr_cell(o.second)}, 1);
        if (q.invdet || (q.detailed && q.det != 1)) {
            db::Statement st(books.db, "SELECT item, qty, rate, amount FROM inv WHERE voucher=? ORDER BY seq, id");
            st.bind_int(ln.voucher);
            while (st.step()) {
                InvLine l;
                l.item = sqlite3_column_int64(st, 0);
                l.qty = sqlite3_column_double(st, 1);
                l.rate = sqlite3_column_double(st, 2);
                l.amount = sqlite3_column_int64(st, 3);
                inventory_detail_row(books, q, ln.date, s, l);
            }
        }
        if (q.narr && !ln.narration.empty()) {
            RRow r({"", "    " + ln.narration}, 1);
            r.italic = true;
            s.rows.push_back(std::move(r));
        }
    }
    // These are the totals of the period, not of the rows shown, so a filter does not change them.
    std::vector<std::string> total{"", "Current Total", "", "", format_paise(tot.debit, true),
                                   format_paise(tot.credit, true)};
    if (q.running) total.push_back("");
    s.set_total(std::move(total));
    // Debits add and credits, held as a positive figure, take away: an opening of 1000 with debits
    // of 500 and credits of 2000 closes at -500, a credit balance.
    const std::int64_t b = tot.opening + tot.debit - tot.credit;
    std::vector<std::string> c{"", "Closing Balance", "", ""};
    side_split(c, b);
    if (q.running) c.push_back(drcr_cell(b));
    s.tail.emplace_back(std::move(c), 0, true);
    t.sections.push_back(std::move(s));
    return t;
}

// Gives one row a calendar month, cut to the period at both ends, with the closing balance carried
// from row to row. A month without entries still gets its row.
RTable ledger_monthly(Books& books, const RQuery& q) {
    require_period(q.from, q.to);
    RTable t;
    const Ledger* led = books.ledger_by_id(q.id);
    t.title = "Ledger Monthly Summary";
    t.subtitle = "Ledger: " + (led ? led->name : std::string()) + "   " + date_text(q.from) + " to " + date_text(q.to);
    t.key = "lmonth";
    t.id = q.id;
    t.from = q.from;
    t.to = q.to;
    RSection s({"Particulars", "Debit", "Credit", "Closing Balance"}, {4, 2, 2, 3}, "lrrr");
    const LedgerTotals tot = books.ledger_totals(q.id, q.from, q.to);
    std::int64_t run = tot.opening;
    const auto sums = ledger_month_sums(books, q.id, q.from, q.to);
    s.head.emplace_back(std::vector<std::string>{"Opening Balance", "", "", drcr_cell(tot.opening)}, 0, true);
    std::int64_t all_d = 0, all_c = 0;
    for (int start = q.from; start <= q.to;) {
        // A period of 20240415 to 20240610 gives rows for 15 to 30 April, the whole of May and 1
        // to 10 June.
        const int end = std::min(q.to, month_end(start));
        std::int64_t d = 0, c = 0;
        // The sums are keyed by year and month, 202404 for April 2024, so the date is divided by
        // 100 to find its entry.
        if (auto it = sums.find(start / 100); it != sums.end()) {
            d = it->second.first;
            c = it->second.second;
        }
        run += d - c;
        all_d += d;
        all_c += c;
        char link[96];
        // The link carries the row's own first and last day, so for a part month it names the same
        // days as the figures cover.
        std::snprintf(link, sizeof link, "ledgerv:%lld:%d:%d", static_cast<long long>(q.id), start, end);
        s.rows.emplace_back(std::vector<std::string>{std::string(kMonthNames[(start / 100) % 100 - 1]) + " " +
                                                         std::to_string(start / 10000),
                                                     format_paise(d, true), format_paise(c, true), drcr_cell(run)},
                            0, false, link);
        // This is the first day of the next month, also when end was cut short by the period:
        // 20240610 leads to 20240701, which is past the period, and the loop ends.
        const int next = add_days(month_end(end), 1);
        // Should the date arithmetic stop moving forward, the loop is left instead of repeating
        // the same month.
        if (next <= start) break;
        start = next;
    }
    s.set_total({"Total", format_paise(all_d, true), format_paise(all_c, true), ""});
    s.tail.emplace_back(std::vector<std::string>{"Closing Balance", "", "", drcr_cell(run)}, 0, true);
    t.sections.push_back(std::move(s));
    return t;
}

namespace {

// The register selection of a type name: (base, type id).
std::pair<std::string, std::int64_t> type_selection(Books& books, const std::string& name) {
    // No name means no limit by type: an empty base and an id of 0.
    if (name.empty()) return {"", 0};
    const VoucherType* vt = books.vtype_by_name(name);
    // A type whose name differs from its base is picked by its id, so other types of that base
    // stay out. A base type, or a name that is not found, is passed on as the base name instead.
    if (vt && vt->name != vt->base) return {"", vt->id};
    return {name, 0};
}

// Optional and cancelled vouchers stay out of the day book's totals and of the monthly figures.
// Post-dated ones do count.
bool counted(const VoucherRow& r) { return !r.optional && !r.cancelled; }

// Removes column k from the section, every row and the total.
void drop_column(RSection& s, std::size_t k) {
    // Detail rows may have fewer cells than the headers, and a row need not have colours, so both
    // lengths are checked before erasing. The colours hold one character a cell and must shift
    // along with the cells.
    auto erase_cell = [k](RRow& r) {
        if (r.cells.size() > k) r.cells.erase(r.cells.begin() + static_cast<std::ptrdiff_t>(k));
        if (r.colours.size() > k) r.colours.erase(k, 1);
    };
    if (s.headers.size() > k) s.headers.erase(s.headers.begin() + static_cast<std::ptrdiff_t>(k));
    if (s.widths.size() > k) s.widths.erase(s.widths.begin() + static_cast<std::ptrdiff_t>(k));
    if (s.align.size() > k) s.align.erase(k, 1);
    for (RRow& r : s.rows) erase_cell(r);
    for (RRow& r : s.head) erase_cell(r);
    for (RRow& r : s.tail) erase_cell(r);
    if (s.has_total) erase_cell(s.total);
}

}  // namespace

DayBookBuilder::DayBookBuilder(Books& books, const RQuery& q)
    : books_(books), q_(q), s_({"Date", "Particulars", "Vch Type", "Vch No.", "Debit Amount", "Credit Amount"},
                               {2, 6, 2, 2, 2, 2}, "lllrrr") {
    t_.title = q.sub.empty() ? std::string("Day Book") : q.sub + " Register";
    t_.subtitle = period_subtitle(books, q.from, q.to);
    // The selection is either a base name or the id of one voucher type; read() passes both on for
    // its run of days.
    std::tie(base_, vtype_) = type_selection(books, q.sub);
    // The running total after each voucher row: kept only for a register
    // that shows it.
    running_ = !q.sub.empty() && q.running;
    // A period of no days reads nothing; one that is not of real dates is
    // read in one run.
    next_ = q.from <= q.to ? q.from : 0;
}

DayBookBuilder::~DayBookBuilder() = default;

bool DayBookBuilder::step(int days) {
    if (done()) return false;
    if (!valid_date(q_.from) || !valid_date(q_.to)) {
        read(q_.from, q_.to);
        next_ = 0;
        return false;
    }
    // At least one day is taken whatever is asked. From 20240428 with 5 days the run ends at
    // 20240502, or at the end of the period if that is earlier.
    const int last = std::min(add_days(next_, std::max(days, 1) - 1), q_.to);
    read(next_, last);
    // The next run starts the day after this one, so no day is read twice or missed; 0 marks the
    // period as read.
    next_ = last < q_.to ? add_days(last, 1) : 0;
    return !done();
}

// Appends the vouchers of the given days to the section. Runs must follow one another in date
// order, since the totals, the running total and the date text are carried from one to the next.
void DayBookBuilder::read(int from, int to) {
    const RQuery& q = q_;
    Books& books = books_;
    RSection& s = s_;
    // Without details every row is a voucher's, written through add_row:
    // the rows of the last large grid let go are filled again.
    if (!reusing_ && s.rows.empty() && !(q.detailed || q.narr || q.invdet)) {
        reusing_ = true;
        s.rows = take_spare_rows();
    }
    // A row a voucher: room for the rest of the period is made at once, when
    // the rows are one a voucher of every type (no type, party or filter
    // leaves some out, no detail adds any), rather than the list being moved
    // as it grows.
    if (!reserved_ && base_.empty() && vtype_ == 0 && q.id == 0 && q.filter.empty() &&
        !(q.detailed || q.narr || q.invdet) && valid_date(q.from) && valid_date(q.to)) {
        // Set once, so that the counting query is not run again for later runs of days.
        reserved_ = true;
        RQuery rest = q;
        rest.from = from;
        const std::int64_t left =
            expected_ >= 0 ? expected_ - vouchers_ : day_book_voucher_count(books, rest);
        // A count below what has been read already is held at 0; a negative one turned into an
        // unsigned size would ask for an enormous list.
        s.rows.reserve(filled_ + static_cast<std::size_t>(std::max<std::int64_t>(0, left)));
    }
    // The list comes in date order: a date's text is made once for its run.
    books.each_voucher_row(from, to, base_, q.id, vtype_, [&](const VoucherRow& v) {
        // Counted before the filter, so the count measures the reading done and not the rows kept;
        // day_book sets the length of its runs by it.
        ++vouchers_;
        // The three texts are searched as one string joined by spaces, so a filter may match
        // across two of them.
        if (!q.filter.empty() && !contains_nocase(v.party_text + " " + v.type_name + " " + v.number, q.filter))
            return;
        if (v.date != shown_date_) {
            shown_date_ = v.date;
            date_shown_ = date_text(v.date);
        }
        // Each cell is written in its place (a spare row's texts keep their
        // room); the link is written out in one buffer.
        RRow& r = add_row();
        // This refers into s.rows, and appending a detail row may move that list. The voucher's
        // cells, link and italic mark must therefore be written before the details further down.
        std::vector<std::string>& cells = r.cells;
        cells[0] = date_shown_;
        // Assigned first and marked after, so a reused row loses its old text before the marks go
        // on; a voucher can have both marks.
        cells[1] = v.party_text;
        if (v.optional) cells[1] += "  [Optional]";
        if (v.postdated) cells[1] += "  [Post-dated]";
        cells[2] = v.type_name;
        cells[3] = v.number;
        cells[4] = format_paise(v.debit, true);
        cells[5] = format_paise(v.credit, true);
        // The prefix takes 8 of the 32 places, leaving 24 for a 64-bit number of at most 20
        // characters. The length comes from the end pointer, so no closing zero is needed.
        char link[32] = "voucher:";
        const char* link_end = std::to_chars(link + 8, link + sizeof link, v.id).ptr;
        r.link.assign(link, static_cast<std::size_t>(link_end - link));
        // Set either way, as a reused row may still hold the mark of its former voucher.
        r.italic = v.optional || v.postdated || v.cancelled;
        if (counted(v)) {
            dt_ += v.debit;
            ct_ += v.credit;
        }
        // Kept with the row's place, as detail rows may come between voucher rows; finish() writes
        // the figures in once the columns are settled. A voucher that does not count repeats the
        // total before it.
        if (running_) runs_.emplace_back(filled_ - 1, dt_ - ct_);
        if (!(q.detailed || q.narr || q.invdet)) return;
        const Voucher full = books.load_voucher(v.id);
        if (q.detailed && q.det != 2)
            for (const Entry& e : full.entries)
                s.rows.emplace_back(std::vector<std::string>{"", "    " + books.ledger_name(e.ledger), "", "",
                                                             e.amount > 0 ? format_paise(e.amount) : std::string(),
                                                             e.amount < 0 ? format_paise(-e.amount) : std::string()},
                                    1);
        // With det 0 the voucher's own stock lines are listed here in a plain form, without the
        // rate.
        const bool own_shown = q.detailed && q.det == 0;
        if (own_shown)
            for (const InvLine& l : full.inv) {
                const StockItem* it = books.item_by_id(l.item);
                s.rows.emplace_back(
                    std::vector<std::string>{"",
                                             "    " + (it ? it->name : std::string()) + "  " +
                                                 format_qty(l.qty, books.item_unit(l.item)) +
                                                 hsn_note(q, books, v.date, l.item),
                                             "", "", "", format_paise(l.amount, true)},
                    1);
            }
        // Stock lines held by the entries come first. The voucher's own follow unless own_shown
        // has listed them already: with det 0 they appear once, in the plain form, and with det 2
        // they appear here with the rate.
        if (q.invdet || (q.detailed && q.det != 1)) {
            auto detail = [&](const InvLine& l) { inventory_detail_row(books, q, v.date, s, l); };
            for (const Entry& e : full.entries)
                for (const InvLine& l : e.inv) detail(l);
            if (!own_shown)
                for (const InvLine& l : full.inv) detail(l);
        }
        if (q.narr && !full.narration.empty()) {
            RRow r({"", "    " + full.narration, "", "", "", ""}, 1);
            r.italic = true;
            s.rows.push_back(std::move(r));
        }
    });
}

// Gives the next voucher row, six cells wide. Without reuse, filled_ is first moved to the end of
// the list, past the details just appended, so the new row comes after them instead of being
// written over one.
RRow& DayBookBuilder::add_row() {
    // Detail rows are appended by others: only voucher rows are written
    // over spare ones.
    if (!reusing_) filled_ = s_.rows.size();
    return next_row(s_.rows, filled_, 6);
}

RTable DayBookBuilder::finish() {
    // A caller may stop stepping early; the days left are then read here in one run.
    if (!done()) read(next_, q_.to);
    next_ = 0;
    const RQuery& q = q_;
    RSection& s = s_;
    // The spare rows left over.
    if (reusing_) s.rows.erase(s.rows.begin() + static_cast<std::ptrdiff_t>(filled_), s.rows.end());
    // Set before the columns are settled, since dropping a column and adding the running total
    // change the total row too.
    s.set_total({"", "Total", "", "", format_paise(dt_, true), format_paise(ct_, true)});
    if (!q.sub.empty()) {
        bool dr_used = false, cr_used = false;
        for (const RRow& r : s.rows) {
            // Detail rows, which have level 1, are passed over: their amounts must not keep a
            // column that no voucher fills.
            if (r.level != 0 || r.cells.size() != 6) continue;
            dr_used = dr_used || !trim(r.cells[4]).empty();
            cr_used = cr_used || !trim(r.cells[5]).empty();
        }
        int amount_cols = 2;
        // A register with amounts on one side gets a single Amount column. Dropping column 4 moves
        // Credit into its place, so the header to rename is at 4 in both cases. With both sides
        // used, or neither, the two columns stay.
        if (dr_used && !cr_used) {
            drop_column(s, 5);
            s.headers[4] = "Amount";
            amount_cols = 1;
        } else if (cr_used && !dr_used) {
            drop_column(s, 4);
            s.headers[4] = "Amount";
            amount_cols = 1;
        }
        if (running_) {
            s.headers.push_back("Running Total");
            s.widths.push_back(2);
            s.align += 'r';
            const std::size_t n = s.headers.size();
            // Short rows are brought to the old width before the new cell goes on, so that it
            // lands under its header: with both amounts kept, n is 7, and a two-cell detail row
            // grows to 6 cells and then 7.
            for (RRow& r : s.rows) r.cells.resize(std::max(r.cells.size(), n - 1)), r.cells.push_back("");
            s.total.cells.resize(n - 1);
            s.total.cells.push_back("");
            for (const auto& [i, value] : runs_) {
                std::string& cell = s.rows[i].cells.back();
                // With a single amount column the side is known from the register, so the total is
                // shown without its sign.
                cell = amount_cols == 2 ? drcr_cell(value) : format_paise(value < 0 ? -value : value);
            }
        }
    }
    t_.sections.push_back(std::move(s));
    // The table is moved out of the builder, so finish() is good for one call.
    return std::move(t_);
}

RTable day_book(Books& books, const RQuery& q) {
    // Read in runs of days of about a thousand vouchers, as the viewer's
    // steps are: what a run holds while it reads (its vouchers and their
    // first entries) stays small, and the next run is given the same memory
    // again, rather than a period's worth fresh from the system.
    DayBookBuilder b(books, q);
    // At 100 vouchers a day the runs grow to 2, 4 and 8 days and stay there, since 800 lies
    // between the two limits. A run of more than 2000 is halved, down to a single day, which is
    // read whole however many it holds.
    int days = 1;
    for (;;) {
        const std::int64_t before = b.vouchers_read();
        if (!b.step(days)) break;
        const std::int64_t read = b.vouchers_read() - before;
        if (read < 500 && days < (1 << 16)) days *= 2;
        if (read > 2000 && days > 1) days /= 2;
    }
    return b.finish();
}

// Counts by date alone; the type, party and filter of the query are not looked at.
std::int64_t day_book_voucher_count(Books& books, const RQuery& q) {
    db::Statement st(books.db, "SELECT COUNT(*) FROM vouchers WHERE date BETWEEN ? AND ?");
    st.bind_int(q.from).bind_int(q.to);
    return st.step() ? sqlite3_column_int64(st, 0) : 0;
}

// The limit sits in the inner query, so reading stops once that many are found: with a limit of
// 5000 the answer is 5000 for that many vouchers or more, and the true count below it.
std::int64_t day_book_voucher_count(Books& books, const RQuery& q, std::int64_t limit) {
    db::Statement st(books.db, "SELECT COUNT(*) FROM (SELECT 1 FROM vouchers WHERE date BETWEEN ? AND ? LIMIT ?)");
    st.bind_int(q.from).bind_int(q.to).bind_int(limit);
    return st.step() ? sqlite3_column_int64(st, 0) : 0;
}

// Adds to the months already in out without clearing them, so a span passed twice would be counted
// twice.
void tally_register(Books& books, const std::string& sub, int from, int to, std::map<int, RegisterMonth>& out) {
    const auto [base, vtype] = type_selection(books, sub);
    for (const VoucherRow& v : books.voucher_register(from, to, base, 0, vtype)) {
        if (!counted(v)) continue;
        RegisterMonth& m = out[v.date / 100];
        m.debit += v.debit;
        m.credit += v.credit;
        ++m.count;
    }
}

RTable register_by_month(Books& books, const RQuery& q) {
    require_period(q.from, q.to);
    static const char* const kShort[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    RTable t;
    t.title = q.sub + " Register";
    t.subtitle = period_subtitle(books, q.from, q.to);
    RSection s({"Month", "Debit", "Credit", "Vouchers", "Running Total"}, {4, 2, 2, 1, 2}, "lrrrr");
    // Added up behind the progress screen beforehand in a large company, else
    // here a month at a time.
    const FlowFigures* known = remembered_flow_figures(books, q);
    std::map<int, RegisterMonth> own;
    std::int64_t rd = 0, rc = 0, count = 0;
    for (int start = q.from; start <= q.to;) {
        const int end = std::min(q.to, month_end(start));
        // The call covers the days of this row alone, so the month's entry is filled just before
        // it is looked up below.
        if (!known) tally_register(books, q.sub, start, end, own);
        const std::map<int, RegisterMonth>& months = known ? known->by_month : own;
        const auto found = months.find(start / 100);
        // A month without vouchers keeps its row, with zero amounts and a blank count.
        const RegisterMonth m = found != months.end() ? found->second : RegisterMonth{};
        const std::int64_t d = m.debit, c = m.credit, n = m.count;
        rd += d;
        rc += c;
        count += n;
        char link[256];
        std::snprintf(link, sizeof link, "daybook:0:%d:%d:%s", start, end, q.sub.c_str());
        s.rows.emplace_back(std::vector<std::string>{std::string(kShort[(start / 100) % 100 - 1]) + "-" +
                                                         std::to_string(start / 10000 % 100),
                                                     format_paise(d, true), format_paise(c, true),
                                                     n ? std::to_string(n) : std::string(), drcr_cell(rd - rc)},
                            0, false, link);
        const int next = add_days(month_end(end), 1);
        if (next <= start) break;
        start = next;
    }
    s.set_total({"Grand Total", format_paise(rd, true), format_paise(rc, true), std::to_string(count), ""});
    // Takes the three characters of the side mark off the running total, 500.00 Dr becoming
    // 500.00. It works on the last cell, so it must run while that column is still there.
    auto strip_marks = [&]() {
        for (RRow& r : s.rows) {
            std::string& last = r.cells.back();
            if (last.size() >= 3 && (last.ends_with(" Dr") || last.ends_with(" Cr"))) last.resize(last.size() - 3);
        }
    };
    // When one side's total is zero its column goes. The other is then at place 1 and the running
    // total still last, as strip_marks expects.
    if (rd != 0 && rc == 0) {
        drop_column(s, 2);
        s.headers[1] = "Amount";
        strip_marks();
    } else if (rd == 0 && rc != 0) {
        drop_column(s, 1);
        s.headers[1] = "Amount";
        strip_marks();
    }
    // Four or five columns are left by now, so the running total is found from the end.
    if (!q.running) drop_column(s, s.headers.size() - 1);
    t.sections.push_back(std::move(s));
    return t;
}

RTable bills_outstanding(Books& books, const RQuery& q, bool receivable) {
    std::shared_ptr<const std::vector<OpenItem>> items = remembered_open_items(books, q);
    if (!items) {
        // With nothing remembered, the items are gathered for this one report. Allowing as many
        // parties as there are ledgers lets a single call look at them all, so its answer need not
        // be checked.
        auto own = std::make_shared<std::vector<OpenItem>>();
        std::size_t next = 0;
        gather_open_items(books, q, receivable, next, books.ledgers.size(), *own);
        items = std::move(own);
    }
    OutstandingTable table(books, q, receivable, std::move(items));
    // Asked for the full number of bills, step() orders them without splitting up the sort. The
    // loop is needed because ordering and laying out are separate steps.
    while (table.step(table.total())) {
    }
    return table.finish();
}

}  // namespace reports
