#pragma once
// The statutory tracker: month by month, what the company owes under GST,
// TDS, TCS, PF and ESI, when it falls due, what the books show, the filed
// and paid marks the user keeps in meta, and a status; and its report.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Books;

namespace reports {
struct RQuery;
struct RTable;
}  // namespace reports

namespace gst {

// What the user marked for one head and month. Stored in meta under
// "stat." + head + "." + yyyymm as filed|paid|amount|challan|note.
struct StatMark {
    int filed = 0;              // yyyymmdd the return was filed; 0 = not marked
    int paid = 0;               // yyyymmdd the dues were paid; 0 = not marked
    std::int64_t amount = 0;    // amount paid, paise
    std::string challan;        // challan, CIN or ARN number
    std::string note;           // free note
};

// One line of the tracker.
struct StatLine {
    std::string head;           // one of stat_heads()
    int month = 0;              // yyyymm whose dues the line shows
    int due = 0;                // yyyymmdd (stat_due_date)
    std::int64_t liability = 0; // paise, from the books
    std::int64_t output_gst = 0;// GST only: output tax of the month (3.1(a) + 3.1(d))
    std::int64_t itc = 0;       // GST only: input tax credit of the month (4A(3) + 4A(5))
    int filed = 0, paid = 0;    // the month's mark
    std::int64_t amount = 0;
    std::string challan, note;
    std::string status;         // "Paid", "Paid late", "Filed", "Filed late", "Due", "Overdue",
                                // "Nil" or "Nil - file the return"
};

// "GST", "TDS", "TCS", "PF", "ESI", in that order.
const std::vector<std::string>& stat_heads();

// The due date of a head's dues for a month (yyyymm): GST the 20th of the
// next month; TDS and TCS the 7th, for March the 30th of April; PF, ESI and
// any other text the 15th.
int stat_due_date(const std::string& head, int month);

// The stored mark of a head and month; a month never marked reads empty.
// Pieces that are not numbers read as 0.
StatMark get_stat_mark(Books& books, const std::string& head, int month);

// Stores the mark of a head and month (replacing what was there) with one
// history row, in one savepoint. A "|" in the challan or note becomes "/",
// and both are trimmed. Refuses "Unknown head " + head, "Choose the month"
// (month not above 190000) and a user without the right to enter vouchers;
// nothing is written then.
void set_stat_mark(Books& books, const std::string& head, int month, StatMark mark);

// The lines of the months first..last (yyyymm, both included) by month and
// within a month in head order, with statuses as of today (yyyymmdd). Covers
// the whole company whatever branch or tender is selected (and keeps the
// selection). GST liabilities come from one set of GSTR-3B figures a month.
// One StatutoryWalk run to its end.
std::vector<StatLine> statutory_rows(Books& books, int first, int last, int today);

// The pass of statutory_rows, reading a slice of vouchers at a time so that a
// step job can spread a long period over many steps. A month's GSTR-3B
// figures are read from its vouchers (or taken as the progress screen
// remembered them); once they are whole, the month's lines are made, with the
// other heads' liabilities from their payable ledgers. Each step covers the
// whole company and gives the selected branch and tender back.
class StatutoryWalk {
public:
    StatutoryWalk(Books& books, int first, int last, int today);
    ~StatutoryWalk();
    StatutoryWalk(const StatutoryWalk&) = delete;
    StatutoryWalk& operator=(const StatutoryWalk&) = delete;
    // Reads up to the given number of vouchers (at least one), making the
    // lines of every month finished on the way; false once all are made.
    bool step(std::size_t vouchers);
    // Vouchers read so far.
    std::int64_t read() const;
    // The lines made so far, in statutory_rows' order.
    const std::vector<StatLine>& lines() const;
    std::vector<StatLine> take_lines();

private:
    struct State;
    std::unique_ptr<State> s_;
};

// The lines statutory_rows gives for one month (yyyymm), with the same
// figures, worked out without reading every voucher whole: the output tax
// and the credit of the month's sales, credit notes and purchases come from
// their tax entries, summed a day at a time, and only the debit notes and
// the reverse-charge purchases are read whole. For the home's dues card,
// which is gathered for every start of a large company. One MonthDuesWalk
// run to its end.
std::vector<StatLine> statutory_month_dues(Books& books, int month, int today);

// The work of statutory_month_dues in bounded steps, so that the home's
// gathering keeps the window painting. Each step covers the whole company
// and gives the selected branch and tender back.
class MonthDuesWalk {
public:
    MonthDuesWalk(Books& books, int month, int today);
    ~MonthDuesWalk();
    MonthDuesWalk(const MonthDuesWalk&) = delete;
    MonthDuesWalk& operator=(const MonthDuesWalk&) = delete;
    // Goes on for up to about the given number of rows: tax entries summed
    // (a whole day's at least) or vouchers read whole. The lines are made in
    // a step of their own, the last; false once they are.
    bool step(std::size_t rows);
    // The month's lines, once the walk is over.
    std::vector<StatLine> take_lines();

private:
    struct State;
    std::unique_ptr<State> s_;
};

// The tracker report of the months of from..to (yyyymmdd), as of the books'
// working date.
reports::RTable statutory_tracker(Books& books, int from, int to);
// The same for a report request (report key stattrack).
reports::RTable statutory_tracker_report(Books& books, const reports::RQuery& query);

}  // namespace gst
