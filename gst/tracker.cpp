// The statutory tracker: due dates, the marks kept in meta, each month's
// liability per head (GST from the month's GSTR-3B figures, the other heads
// from what their payable ledgers were credited), statuses, and the report.
#include "gst/tracker.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include "books/books.h"
#include "foundation/abs_sum.h"
#include "foundation/dates.h"
#include "foundation/db.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "gst/gstr3b.h"
#include "gst/month_cells.h"
#include "gst/period_vouchers.h"
#include "gst/steps.h"
#include "reports/report.h"
#include "ui/classic/masters/gst_history.h"

namespace gst {

namespace {

std::string mark_key(const std::string& head, int month) { return "stat." + head + "." + std::to_string(month); }

// The month after a yyyymm.
int next_month(int month) { return month % 100 >= 12 ? (month / 100 + 1) * 100 + 1 : month + 1; }

// A "|"-free, trimmed text for one piece of a stored mark.
std::string mark_piece(std::string text) {
    for (char& c : text)
        if (c == '|') c = '/';
    return trim(text);
}

std::int64_t sum4(const GstTotals& t) { return t.igst + t.cgst + t.sgst + t.cess; }

// The payable ledgers of the heads other than GST, chosen once: only ledgers
// under Duties & Taxes or Current Liabilities count.
struct HeadLedgers {
    std::vector<std::int64_t> tds, tcs, pf, esi;

    explicit HeadLedgers(const Books& books) {
        for (const Ledger& l : books.ledgers) {
            if (!books.ledger_is_under(l.id, "Duties & Taxes") && !books.ledger_is_under(l.id, "Current Liabilities"))
                continue;
            const std::string name = lower(l.name);
            const std::string type = lower(l.tax_type);
            if (type == "tds" || name.find("tds") != std::string::npos) tds.push_back(l.id);
            if (type == "tcs" || name.find("tcs") != std::string::npos) tcs.push_back(l.id);
            if (name == "pf payable") pf.push_back(l.id);
            if (name == "esi payable") esi.push_back(l.id);
        }
    }
    const std::vector<std::int64_t>& of(const std::string& head) const {
        static const std::vector<std::int64_t> none;
        if (head == "TDS") return tds;
        if (head == "TCS") return tcs;
        if (head == "PF") return pf;
        if (head == "ESI") return esi;
        return none;
    }
};

// The status of a line whose liability and mark are filled in, as of today.
std::string line_status(const StatLine& l, int today) {
    if (l.paid != 0) return l.due < l.paid ? "Paid late" : "Paid";
    if (l.liability != 0) return l.due < today ? "Overdue" : "Due";
    if (l.head != "GST") return "Filed";
    if (l.filed != 0) return l.due < l.filed ? "Filed late" : "Filed";
    return l.due < today ? "Nil - file the return" : "Nil";
}

// The output tax and the input tax credit of a month's GSTR-3B figures.
struct GstDue {
    std::int64_t output_gst = 0;  // 3.1(a) + 3.1(d)
    std::int64_t itc = 0;         // 4A(3) + 4A(5)
};

GstDue gst_due(const Gstr3bFigures& f) {
    return {sum4(f.out_taxable) + sum4(f.in_rcm), sum4(f.itc_rcm) + sum4(f.itc_other)};
}

// Adds the lines of the month (yyyymm) in head order, GST from its figures,
// the other heads from what their payable ledgers were credited in it.
void month_lines(Books& books, const HeadLedgers& ledgers, int month, int today, const GstDue& gst,
                 std::vector<StatLine>& out) {
    const int day_one = month * 100 + 1;
    const int day_last = month_end(day_one);
    for (const std::string& head : stat_heads()) {
        StatLine l;
        l.head = head;
        l.month = month;
        l.due = stat_due_date(head, month);
        if (head == "GST") {
            l.output_gst = gst.output_gst;
            l.itc = gst.itc;
            l.liability = std::max<std::int64_t>(0, l.output_gst - l.itc);
        } else {
            for (std::int64_t id : ledgers.of(head)) l.liability += books.ledger_totals(id, day_one, day_last).credit;
        }
        const StatMark m = get_stat_mark(books, head, month);
        if (head != "GST" && l.liability == 0 && m.filed == 0 && m.paid == 0) continue;
        l.filed = m.filed;
        l.paid = m.paid;
        l.amount = m.amount;
        l.challan = m.challan;
        l.note = m.note;
        l.status = line_status(l, today);
        out.push_back(std::move(l));
    }
}

// The colour letters of a tracker line: nothing for the ten figures, the
// status red when overdue, late or an unfiled nil return, plain while due,
// green otherwise.
std::string status_colours(const std::string& status) {
    char mark = 'g';
    if (status == "Overdue" || status.rfind("Nil - ", 0) == 0 || status.find("late") != std::string::npos)
        mark = 'r';
    else if (status == "Due")
        mark = ' ';
    return std::string(10, ' ') + mark;
}

}  // namespace

const std::vector<std::string>& stat_heads() {
    static const std::vector<std::string> heads = {"GST", "TDS", "TCS", "PF", "ESI"};
    return heads;
}

int stat_due_date(const std::string& head, int month) {
    const int next = next_month(month);
    if (head == "GST") return next * 100 + 20;
    if (head == "TDS" || head == "TCS") return month % 100 == 3 ? next * 100 + 30 : next * 100 + 7;
    return next * 100 + 15;
}

StatMark get_stat_mark(Books& books, const std::string& head, int month) {
    const std::vector<std::string> pieces = classic::masters::split_bars(books.get_meta(mark_key(head, month)));
    const auto piece = [&pieces](std::size_t i) { return i < pieces.size() ? pieces[i] : std::string(); };
    StatMark m;
    m.filed = parse_int(piece(0));
    m.paid = parse_int(piece(1));
    m.amount = parse_int64(piece(2));
    m.challan = piece(3);
    m.note = piece(4);
    return m;
}

void set_stat_mark(Books& books, const std::string& head, int month, StatMark mark) {
    const auto& heads = stat_heads();
    if (std::find(heads.begin(), heads.end(), head) == heads.end()) throw std::runtime_error("Unknown head " + head);
    if (month <= 190000) throw std::runtime_error("Choose the month");
    if (books.rights_check) books.rights_check("enter_vouchers");
    mark.challan = mark_piece(std::move(mark.challan));
    mark.note = mark_piece(std::move(mark.note));
    const std::string value = std::to_string(mark.filed) + "|" + std::to_string(mark.paid) + "|" +
                              std::to_string(mark.amount) + "|" + mark.challan + "|" + mark.note;
    db::Transaction tx(books.db);
    books.set_meta(mark_key(head, month), value);
    std::string info;
    if (mark.paid != 0) info = "paid " + date_text(mark.paid) + " " + format_paise(mark.amount);
    books.log_history("Statutory", "Marked", head + " " + month_label(month), info);
    tx.commit();
}

struct StatutoryWalk::State {
    Books& books;
    const int last, today;
    const HeadLedgers ledgers;
    int month;                            // yyyymm being read; past last when all are made
    std::unique_ptr<Gstr3bWalk> gstr3b;   // the month's figures while they are read
    std::int64_t read_before = 0;         // vouchers of the months already made
    std::vector<StatLine> out;

    State(Books& b, int first, int last_month, int today_date)
        : books(b), last(last_month), today(today_date), ledgers(b), month(first) {}

    bool more() const { return month <= last && month % 100 >= 1 && month % 100 <= 12; }

    // The lines of the month whose GST figures are f, then the next month.
    void make_month(const Gstr3bFigures& f) {
        month_lines(books, ledgers, month, today, gst_due(f), out);
        if (gstr3b) {
            read_before += gstr3b->read();
            gstr3b.reset();
        }
        month = next_month(month);
    }
};

StatutoryWalk::StatutoryWalk(Books& books, int first, int last, int today)
    : s_(std::make_unique<State>(books, first, last, today)) {}

StatutoryWalk::~StatutoryWalk() = default;

bool StatutoryWalk::step(std::size_t vouchers) {
    State& s = *s_;
    // The whole company for the step; the user's selection back afterwards.
    reports::PlaceKeeper keep(s.books);
    s.books.working_branch = 0;
    s.books.working_tender = 0;
    std::size_t left = std::max<std::size_t>(vouchers, 1);
    while (s.more()) {
        const int day_one = s.month * 100 + 1;
        const int day_last = month_end(day_one);
        if (!s.gstr3b) {
            if (const Gstr3bFigures* kept = remembered_gstr3b(s.books, day_one, day_last)) {
                s.make_month(*kept);
                continue;
            }
            s.gstr3b = std::make_unique<Gstr3bWalk>(s.books, day_one, day_last);
        }
        if (left == 0) return true;
        const std::int64_t before = s.gstr3b->read();
        const bool open = s.gstr3b->step(left);
        left -= std::min<std::size_t>(left, static_cast<std::size_t>(s.gstr3b->read() - before));
        if (open) {
            if (left == 0) return true;
            continue;
        }
        s.make_month(s.gstr3b->figures());
    }
    return false;
}

std::int64_t StatutoryWalk::read() const { return s_->read_before + (s_->gstr3b ? s_->gstr3b->read() : 0); }

const std::vector<StatLine>& StatutoryWalk::lines() const { return s_->out; }

std::vector<StatLine> StatutoryWalk::take_lines() { return std::move(s_->out); }

std::vector<StatLine> statutory_rows(Books& books, int first, int last, int today) {
    StatutoryWalk walk(books, first, last, today);
    while (walk.step(std::numeric_limits<std::size_t>::max())) {
    }
    return walk.take_lines();
}

// The GST figures of a month that the lines show: the tax entries of the
// sales, credit notes and purchases that are not under reverse charge summed
// per base type and ledger (a voucher's tax is what it posts to ledgers of a
// tax head other than its party, whatever the other figures), a day at a
// time; the rest read whole through the return's own walk, a slice of
// vouchers at a time.
struct MonthDuesWalk::State {
    Books& books;
    const int month, today;
    enum Phase { kSums, kDebitNotes, kReverseCharge, kLines, kDone };
    Phase phase = kSums;
    std::vector<std::pair<int, int>> ranges;  // the month's Regular dates
    std::size_t range = 0;
    int day = 0;                              // the next day of the range to sum
    std::unique_ptr<Gstr3bWalk> walk;         // the figures of the vouchers read whole
    std::unique_ptr<PeriodVouchers> reading;  // the phase's vouchers while they are read
    bool looked = false;                      // the phase has looked for its vouchers
    __int128 output = 0, credit = 0;          // the summed tax entries
    std::optional<GstDue> due;                // the month's figures once whole
    std::vector<StatLine> out;

    State(Books& b, int m, int t) : books(b), month(m), today(t) {
        if (month % 100 < 1 || month % 100 > 12) {
            phase = kDone;
            return;
        }
        const int day_one = month * 100 + 1, day_last = month_end(day_one);
        if (const Gstr3bFigures* kept = remembered_gstr3b(books, day_one, day_last)) {
            due = gst_due(*kept);
            phase = kLines;
            return;
        }
        walk = std::make_unique<Gstr3bWalk>(books, day_one, day_last);
        ranges = books.reg_type_periods(day_one, day_last, "Regular");
        next_range(0);
    }

    void next_range(std::size_t r) {
        range = r;
        phase = kSums;
        looked = false;
        reading.reset();
        if (range < ranges.size()) {
            day = ranges[range].first;
            return;
        }
        walk->finish();
        const GstDue whole = gst_due(walk->figures());
        const auto held = [](__int128 v) {
            constexpr std::int64_t top = std::numeric_limits<std::int64_t>::max();
            return static_cast<std::int64_t>(v > top ? top : v < -top ? -top : v);
        };
        due = GstDue{held(whole.output_gst + output), held(whole.itc + credit)};
        walk.reset();
        phase = kLines;
    }

    // The tax entries of one day; the entries summed.
    std::size_t sum_day() {
        db::Statement st(books.db,
                         "SELECT t.base, e.ledger, " + db::abs_sum_columns("e.amount") +
                             ", COUNT(*) FROM vouchers v JOIN vtypes t ON t.id=v.vtype JOIN "
                             "entries e ON e.voucher=v.id WHERE v.date=? AND t.base IN ('Sales','Credit "
                             "Note','Purchase') AND COALESCE(v.rcm,0)=0 AND COALESCE(v.optional,0)=0 AND "
                             "COALESCE(v.cancelled,0)=0 AND +e.ledger<>COALESCE(v.party,0)" +
                             books.place_condition("v") + " GROUP BY 1, 2");
        st.bind_int(day);
        std::size_t rows = 0;
        while (st.step()) {
            rows += static_cast<std::size_t>(sqlite3_column_int64(st, 5));
            const Ledger* l = books.ledger_by_id(sqlite3_column_int64(st, 1));
            if (!l || !is_tax_head(l->duty_head)) continue;
            const std::string base = db::column_text(st, 0);
            const __int128 sum = db::abs_sum(st, 2);
            if (base == "Purchase") credit += sum;
            else if (base == "Sales") output += sum;
            else output -= sum;
        }
        return rows;
    }

    // Whether the range has a voucher of the base type (meeting the
    // condition, when one is given).
    bool any(const std::string& base, const std::string& condition) {
        db::Statement st(books.db, "SELECT 1 FROM vouchers v WHERE v.vtype IN (SELECT id FROM vtypes WHERE "
                                   "base=?) AND v.date BETWEEN ? AND ?" +
                                       (condition.empty() ? std::string() : " AND " + condition) +
                                       books.place_condition("v") + " LIMIT 1");
        st.bind_text(base).bind_int(ranges[range].first).bind_int(ranges[range].second);
        return st.step();
    }

    // Reads up to `left` vouchers of the phase's base type (debit notes, or
    // reverse-charge purchases) whole into the walk; false once it has them all.
    bool read_phase(const std::string& base, const std::string& condition, std::size_t& left) {
        if (!looked) {
            looked = true;
            --left;
            if (!any(base, condition)) return false;
            reading = std::make_unique<PeriodVouchers>(books, ranges[range].first, ranges[range].second, base,
                                                       condition);
        }
        for (Voucher v; left > 0; --left) {
            if (!reading->next(v)) {
                reading.reset();
                return false;
            }
            walk->add(v, base);
        }
        return true;
    }
};

MonthDuesWalk::MonthDuesWalk(Books& books, int month, int today) {
    // The whole company, as the tracker; the user's selection back afterwards.
    reports::PlaceKeeper keep(books);
    books.working_branch = 0;
    books.working_tender = 0;
    s_ = std::make_unique<State>(books, month, today);
}

MonthDuesWalk::~MonthDuesWalk() = default;

bool MonthDuesWalk::step(std::size_t rows) {
    State& s = *s_;
    reports::PlaceKeeper keep(s.books);
    s.books.working_branch = 0;
    s.books.working_tender = 0;
    const std::size_t budget = std::max<std::size_t>(rows, 1);
    std::size_t left = budget;
    while (left > 0) {
        switch (s.phase) {
            case State::kSums: {
                const std::size_t summed = std::max<std::size_t>(s.sum_day(), 1);
                left -= std::min(left, summed);
                if (++s.day > s.ranges[s.range].second) {
                    s.phase = State::kDebitNotes;
                    s.looked = false;
                }
                break;
            }
            // Debit notes go out or in by their ledgers, and a reverse-charge
            // purchase's tax is worked out from its lines: both are read
            // whole, when there are any (looked for by type and date).
            case State::kDebitNotes:
                if (!s.read_phase("Debit Note", "", left)) {
                    s.phase = State::kReverseCharge;
                    s.looked = false;
                }
                break;
            case State::kReverseCharge:
                if (!s.read_phase("Purchase", "COALESCE(v.rcm,0)<>0", left)) s.next_range(s.range + 1);
                break;
            case State::kLines:
                // A step of its own: the other heads' ledgers and the marks.
                if (left < budget) return true;
                month_lines(s.books, HeadLedgers(s.books), s.month, s.today, *s.due, s.out);
                s.phase = State::kDone;
                return false;
            case State::kDone:
                return false;
        }
    }
    return s.phase != State::kDone;
}

std::vector<StatLine> MonthDuesWalk::take_lines() { return std::move(s_->out); }

std::vector<StatLine> statutory_month_dues(Books& books, int month, int today) {
    MonthDuesWalk walk(books, month, today);
    while (walk.step(std::numeric_limits<std::size_t>::max())) {
    }
    return walk.take_lines();
}

reports::RTable statutory_tracker(Books& books, int from, int to) {
    const int first = from / 100, last = to / 100;
    reports::RTable t;
    t.title = "Statutory Tracker (GST, TDS, TCS, PF, ESI)";
    t.subtitle = books.company.name + "  " + month_label(first) + " to " + month_label(last);
    reports::RSection s({"Month", "Head", "Due on", "Liability", "Output GST", "ITC", "Filed on", "Paid on", "Paid",
                         "Challan", "Status"},
                        {2, 2, 2, 3, 3, 3, 2, 2, 3, 3, 3}, "lllrrrllrll");
    std::int64_t unpaid = 0;
    const std::vector<StatLine>* kept = remembered_stat_lines(books, first, last);
    const std::vector<StatLine> rows = kept ? std::vector<StatLine>() : statutory_rows(books, first, last, books.working_date);
    for (const StatLine& l : kept ? *kept : rows) {
        const bool gst = l.head == "GST";
        reports::RRow row({month_label(l.month), l.head, date_text(l.due), money_cell(l.liability),
                           gst ? money_cell(l.output_gst) : std::string(), gst ? money_cell(l.itc) : std::string(),
                           date_text(l.filed), date_text(l.paid), money_cell(l.amount), l.challan, l.status},
                          0, false, "statmark:" + l.head + ":" + std::to_string(l.month));
        row.colours = status_colours(l.status);
        s.rows.push_back(std::move(row));
        if (l.paid == 0) unpaid += l.liability;
    }
    s.set_total({"Not paid yet", "", "", money_cell(unpaid), "", "", "", "", "", "", ""});
    t.sections.push_back(std::move(s));
    t.notes = {"Liability from the books: GST = output tax - ITC (GSTR-3B); TDS / TCS / PF / ESI = what the payable "
               "ledgers were credited that month.",
               "Enter on a line: mark it filed / paid (date, amount, challan)."};
    return t;
}

reports::RTable statutory_tracker_report(Books& books, const reports::RQuery& query) {
    return statutory_tracker(books, query.from, query.to);
}

}  // namespace gst
