// The statutory tracker: due dates, the marks in meta and their refusals,
// each head's liability from the books, statuses around the due date, and
// the report's lines, colours, total and notes.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "foundation/db.h"
#include "gst/gstr3b.h"
#include "gst/install.h"
#include "gst/tracker.h"
#include "reports/report.h"
#include "tests/gst/tracker_company.h"

namespace {

using Tracker = gt::TrackerCompany;

// Dues fall in the month after the liability: GST on the 20th, TDS and TCS on the 7th, PF and ESI
// on the 15th. March is the exception for TDS and TCS, whose dues run to 30 April, so 202603 gives
// 20260430 while 202604 gives 20260507. A head outside the list, here "Other", is not refused but
// gets the 15th. December has to roll the year, as in 202612 giving 20270115 for PF.
TEST(TrackerDueDates, NextMonthByHead) {
    struct Case {
        // Months are whole numbers of the form yyyymm and dates yyyymmdd, so a plain integer
        // comparison orders them by time.
        const char* head;
        int month, due;
    } cases[] = {
        {"GST", 202603, 20260420}, {"TDS", 202603, 20260430}, {"TCS", 202603, 20260430},
        {"TDS", 202604, 20260507}, {"PF", 202612, 20270115},  {"TCS", 202612, 20270107},
        {"GST", 202612, 20270120}, {"ESI", 202601, 20260215}, {"Other", 202605, 20260615},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.head) + " " + std::to_string(c.month));
        EXPECT_EQ(gst::stat_due_date(c.head, c.month), c.due);
    }
    // The order counts as well as the names: the tracker lists the heads of a month in this
    // sequence, and the tests below compare its lines by position.
    EXPECT_EQ(gst::stat_heads(), (std::vector<std::string>{"GST", "TDS", "TCS", "PF", "ESI"}));
}

// Amounts are whole paise: a liability of 26000 is the 260.00 that the report test prints. A GST
// line stands for each month asked for, even a nil one, while the other heads show up just where
// the payable ledgers give them something to pay or a mark is stored. That is why April has four
// lines here and May and June one each.
TEST_F(Tracker, LiabilitiesByHeadFromTheBooks) {
    // The last argument plays the part of today. On 1 June every April due date (7, 15 and 20 May)
    // has passed, but the GST of May is not due until 20 June, so both sides of the status rule
    // appear in one call.
    const std::vector<gst::StatLine> lines = gst::statutory_rows(b, 202604, 202606, 20260601);
    struct Case {
        const char* head;
        int month;
        std::int64_t liability, output, itc;
        const char* status;
    } cases[] = {
        // No GST in April: a nil line, overdue for filing after the 20th of May.
        {"GST", 202604, 0, 0, 0, "Nil - file the return"},
        // Only the payable ledgers under Duties & Taxes or Current
        // Liabilities count: not TDS Receivable, Provident Fund Payable or
        // an ESI Payable under expenses.
        {"TDS", 202604, 100000, 0, 0, "Overdue"},
        {"TCS", 202604, 30000, 0, 0, "Overdue"},
        {"PF", 202604, 180000, 0, 0, "Overdue"},
        // 3.1(a) 7,040 + 3.1(d) 720 less 4A(3) 720 + 4A(5) 6,780.
        {"GST", 202605, 26000, 776000, 750000, "Due"},
        // More credit than output tax: nothing to pay, both figures kept.
        {"GST", 202606, 0, 9000, 18000, "Nil"},
    };
    // The exact count is what proves that no ESI line and no TDS, TCS or PF line of May or June
    // slipped in. It is fatal because the loop below indexes both lists together.
    ASSERT_EQ(lines.size(), std::size(cases));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.head) + " " + std::to_string(c.month));
        EXPECT_EQ(lines[i].head, c.head);
        EXPECT_EQ(lines[i].month, c.month);
        EXPECT_EQ(lines[i].due, gst::stat_due_date(c.head, c.month));
        EXPECT_EQ(lines[i].liability, c.liability);
        EXPECT_EQ(lines[i].output_gst, c.output);
        EXPECT_EQ(lines[i].itc, c.itc);
        EXPECT_EQ(lines[i].status, c.status);
    }
    // Before the due date the same nil month is only "Nil".
    EXPECT_EQ(line_of(gst::statutory_rows(b, 202604, 202604, 20260520), "GST", 202604).status, "Nil");
}

// Where tax is owed, the payment decides the status and a filing date alone does not settle it:
// GST of May filed on 10 June is still "Due" on the 15th and "Overdue" on the 21st. The due date
// itself counts as in time, both for paying (TDS on 7 May is "Paid", on 8 May "Paid late") and for
// waiting (PF is "Due" on 15 May, "Overdue" on the 16th). A nil GST month is settled by filing,
// judged against the same date.
TEST_F(Tracker, StatusFollowsTheMarksAndTheDueDate) {
    struct Case {
        const char* name;
        const char* head;
        int month;
        gst::StatMark mark;
        int today;
        const char* status;
    } cases[] = {
        {"TDS paid on the 7th", "TDS", 202604, marked(0, 20260507, 100000), 20260601, "Paid"},
        {"TDS paid on the 8th", "TDS", 202604, marked(0, 20260508, 100000), 20260601, "Paid late"},
        {"PF not paid before its due date", "PF", 202604, marked(0, 0), 20260514, "Due"},
        {"PF not paid on its due date", "PF", 202604, marked(0, 0), 20260515, "Due"},
        {"PF not paid after its due date", "PF", 202604, marked(0, 0), 20260516, "Overdue"},
        {"GST nil filed late", "GST", 202604, marked(20260521, 0), 20260601, "Filed late"},
        {"GST nil filed on the due date", "GST", 202604, marked(20260520, 0), 20260601, "Filed"},
        {"GST filed, tax left, before due", "GST", 202605, marked(20260610, 0), 20260615, "Due"},
        {"GST filed, tax left, after due", "GST", 202605, marked(20260610, 0), 20260621, "Overdue"},
        {"GST paid late", "GST", 202605, marked(20260610, 20260622, 26000), 20260625, "Paid late"},
        {"ESI without ledgers, marked filed", "ESI", 202604, marked(20260510, 0), 20260601, "Filed"},
        {"ESI without ledgers, marked paid", "ESI", 202604, marked(0, 20260516), 20260601, "Paid late"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one company and reuse head and month, which works because each call
        // replaces the whole mark. Nothing of "TDS paid on the 7th" is left when the 8th is tried.
        gst::set_stat_mark(b, c.head, c.month, c.mark);
        const gst::StatLine l = line_of(gst::statutory_rows(b, c.month, c.month, c.today), c.head, c.month);
        EXPECT_EQ(l.status, c.status);
        EXPECT_EQ(l.filed, c.mark.filed);
        EXPECT_EQ(l.paid, c.mark.paid);
        EXPECT_EQ(l.amount, c.mark.amount);
    }
    // Cleared marks take the ESI line away again: it has no liability.
    gst::set_stat_mark(b, "ESI", 202604, {});
    // Clearing stores a mark of zeros instead of removing the key, so whether the line shows has
    // to be decided from the values in the mark, not from the presence of a stored one. An absent
    // line comes back from line_of with an empty head.
    EXPECT_TRUE(line_of(gst::statutory_rows(b, 202604, 202604, 20260601), "ESI", 202604).head.empty());
}

// The mark is one text with five parts: filed, paid, amount, challan, note. A bar typed into the
// challan would shift the parts after it, so it is stored as a slash ("AB|12" becomes "AB/12"),
// and blanks and line ends around the note are cut off.
TEST_F(Tracker, MarksStoredInMetaWithAHistoryRow) {
    gst::set_stat_mark(b, "GST", 202604, marked(20260518, 20260519, 150000, "AB|12", " ok \t\r\n"));
    EXPECT_EQ(b.get_meta("stat.GST.202604"), "20260518|20260519|150000|AB/12|ok");
    const gst::StatMark m = gst::get_stat_mark(b, "GST", 202604);
    EXPECT_EQ(m.filed, 20260518);
    EXPECT_EQ(m.paid, 20260519);
    EXPECT_EQ(m.amount, 150000);
    EXPECT_EQ(m.challan, "AB/12");
    EXPECT_EQ(m.note, "ok");
    gst::set_stat_mark(b, "TDS", 202604, marked(0, 20260507));
    gst::set_stat_mark(b, "PF", 202604, marked(20260510, 0, 5000));
    // The info text depends on the paid date, not on the amount: TDS paid with no amount reads
    // "0.00", while PF with an amount of 5000 and no paid date leaves it empty. The query runs
    // before the clearing mark below, whose history row is therefore not expected here.
    EXPECT_EQ(rows("SELECT kind, action, name, info FROM history WHERE kind='Statutory' ORDER BY rowid"),
              "Statutory|Marked|GST Apr-26|paid 19-May-26 1,500.00\n"
              "Statutory|Marked|TDS Apr-26|paid 7-May-26 0.00\n"
              "Statutory|Marked|PF Apr-26|\n");
    // A later mark replaces the earlier one, also with nothing in it.
    gst::set_stat_mark(b, "GST", 202604, {});
    EXPECT_EQ(b.get_meta("stat.GST.202604"), "0|0|0||");
}

// Reading a stored mark does not fail on odd text. Each number is taken as far as its digits go,
// so "20260507x" gives 20260507, "12.5" gives 12 and "abc" gives 0; a minus sign is kept. Parts
// that are absent stay zero or empty, and those after the fifth are dropped, which cuts the note
// "no|te|more" to "no". The amount 99999999999 does not fit in 32 bits, so it has to be read as a
// 64-bit number.
TEST_F(Tracker, StoredMarksReadAsFarAsTheyGo) {
    struct Case {
        const char* stored;
        int filed, paid;
        std::int64_t amount;
        const char* challan;
        const char* note;
    } cases[] = {
        {"", 0, 0, 0, "", ""},
        {"abc|20260507x|12.5|c", 0, 20260507, 12, "c", ""},
        {"20260510|-3|99999999999|ch|no|te|more", 20260510, -3, 99999999999, "ch", "no"},
        {"20260510", 20260510, 0, 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Written straight to meta, past set_stat_mark, because that call would clean the text or
        // write its own form of it.
        b.set_meta("stat.TDS.202605", c.stored);
        const gst::StatMark m = gst::get_stat_mark(b, "TDS", 202605);
        EXPECT_EQ(m.filed, c.filed);
        EXPECT_EQ(m.paid, c.paid);
        EXPECT_EQ(m.amount, c.amount);
        EXPECT_EQ(m.challan, c.challan);
        EXPECT_EQ(m.note, c.note);
    }
}

// The missing right applies to every case, yet the first three report their own error. That fixes
// the order of the checks: head, then month, then the right to enter vouchers. Heads are matched
// with their case, so "gst" is as unknown as "GSTR", and 190000 is refused because its month part
// is 00.
TEST_F(Tracker, RefusedMarksWriteNothing) {
    b.rights_check = [](const std::string& right) {
        if (right == "enter_vouchers") throw std::runtime_error("Your role (Viewer) cannot enter vouchers in this company");
    };
    struct Case {
        const char* name;
        const char* head;
        int month;
        const char* error;
    } cases[] = {
        {"head in lower case", "gst", 202604, "Unknown head gst"},
        {"unknown head", "GSTR", 202604, "Unknown head GSTR"},
        {"no month", "GST", 190000, "Choose the month"},
        {"no right to enter vouchers", "TDS", 202604, "Your role (Viewer) cannot enter vouchers in this company"},
    };
    // Counted before the attempts, so that rows written while the company was set up do not
    // disturb the comparison.
    const std::int64_t history = count("SELECT COUNT(*) FROM history");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(error_of([&] { gst::set_stat_mark(b, c.head, c.month, marked(20260510, 20260510, 100)); }),
                  c.error);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM meta WHERE k LIKE 'stat.%'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM history"), history);
}

// The selected branch and tender must not narrow the figures: the liability is the same 26000 as
// with nothing selected. Both selections have to be in place again when the call returns, or later
// screens would work on another branch than the user chose.
TEST_F(Tracker, CoversTheWholeCompanyAndKeepsTheSelectedBranch) {
    b.working_branch = 99;
    b.working_tender = 7;
    EXPECT_EQ(line_of(gst::statutory_rows(b, 202605, 202605, 20260601), "GST", 202605).liability, 26000);
    EXPECT_EQ(b.working_branch, 99);
    EXPECT_EQ(b.working_tender, 7);
}

TEST_F(Tracker, ReportLinesColoursAndTotal) {
    gst::install();
    gst::set_stat_mark(b, "TDS", 202604, marked(0, 20260508, 100000, "CIN 77"));
    // The report query carries no date for today; the statuses expected below are those of 1 June
    // 2026, the working date set here.
    b.working_date = 20260601;
    reports::RQuery q;
    q.key = "stattrack";
    q.from = 20260401;
    q.to = 20260630;
    const reports::RTable t = reports::run_report(b, q);
    EXPECT_EQ(t.title, "Statutory Tracker (GST, TDS, TCS, PF, ESI)");
    EXPECT_EQ(t.subtitle, b.company.name + "  Apr-26 to Jun-26");
    ASSERT_EQ(t.sections.size(), 1u);
    const reports::RSection& s = t.sections[0];
    EXPECT_EQ(s.caption, "");
    EXPECT_EQ(s.headers, (std::vector<std::string>{"Month", "Head", "Due on", "Liability", "Output GST", "ITC",
                                                   "Filed on", "Paid on", "Paid", "Challan", "Status"}));
    EXPECT_EQ(s.widths, (std::vector<int>{2, 2, 2, 3, 3, 3, 2, 2, 3, 3, 3}));
    EXPECT_EQ(s.align, "lllrrrllrll");
    // One expected line: its cells in header order, the link that carries head and month to the
    // marking form, and the colour of its status. Zero amounts and empty dates print as empty
    // cells. Red stands for overdue, late and unfiled nil months, green for a nil month not yet
    // due, and a tax that is merely due stays uncoloured.
    struct Row {
        std::vector<std::string> cells;
        const char* link;
        char colour;
    } expected[] = {
        {{"Apr-26", "GST", "20-May-26", "", "", "", "", "", "", "", "Nil - file the return"}, "statmark:GST:202604", 'r'},
        {{"Apr-26", "TDS", "7-May-26", "1,000.00", "", "", "", "8-May-26", "1,000.00", "CIN 77", "Paid late"},
         "statmark:TDS:202604", 'r'},
        {{"Apr-26", "TCS", "7-May-26", "300.00", "", "", "", "", "", "", "Overdue"}, "statmark:TCS:202604", 'r'},
        {{"Apr-26", "PF", "15-May-26", "1,800.00", "", "", "", "", "", "", "Overdue"}, "statmark:PF:202604", 'r'},
        {{"May-26", "GST", "20-Jun-26", "260.00", "7,760.00", "7,500.00", "", "", "", "", "Due"},
         "statmark:GST:202605", ' '},
        {{"Jun-26", "GST", "20-Jul-26", "", "90.00", "180.00", "", "", "", "", "Nil"}, "statmark:GST:202606", 'g'},
    };
    ASSERT_EQ(s.rows.size(), std::size(expected));
    for (std::size_t i = 0; i < s.rows.size(); ++i) {
        SCOPED_TRACE(expected[i].link);
        EXPECT_EQ(s.rows[i].cells, expected[i].cells);
        EXPECT_EQ(s.rows[i].link, expected[i].link);
        // A line's colours hold one character for each of its 11 cells: ten blanks, then the
        // colour of Status, the last column.
        EXPECT_EQ(s.rows[i].colours, std::string(10, ' ') + expected[i].colour);
        EXPECT_EQ(s.rows[i].level, 0);
        EXPECT_FALSE(s.rows[i].bold);
    }
    // Not paid yet: TCS 300 + PF 1,800 + GST 260, not the paid TDS.
    ASSERT_TRUE(s.has_total);
    EXPECT_TRUE(s.total.bold);
    EXPECT_EQ(s.total.cells,
              (std::vector<std::string>{"Not paid yet", "", "", "2,360.00", "", "", "", "", "", "", ""}));
    EXPECT_EQ(t.notes, (std::vector<std::string>{
                           "Liability from the books: GST = output tax - ITC (GSTR-3B); TDS / TCS / PF / ESI = what "
                           "the payable ledgers were credited that month.",
                           "Enter on a line: mark it filed / paid (date, amount, challan)."}));
}

// Every field of a line, for comparing whole lists.
std::string line_text(const gst::StatLine& l) {
    // Challan and note are part of the text, so a walk that lost them would differ from the one
    // call even with all its figures right.
    return l.head + "|" + std::to_string(l.month) + "|" + std::to_string(l.due) + "|" + std::to_string(l.liability) +
           "|" + std::to_string(l.output_gst) + "|" + std::to_string(l.itc) + "|" + std::to_string(l.filed) + "|" +
           std::to_string(l.paid) + "|" + std::to_string(l.amount) + "|" + l.challan + "|" + l.note + "|" + l.status;
}

std::vector<std::string> lines_text(const std::vector<gst::StatLine>& lines) {
    std::vector<std::string> out;
    for (const gst::StatLine& l : lines) out.push_back(line_text(l));
    return out;
}

// The walk in slices of any size gives the one call's lines, field for
// field; a branch selected between the steps neither narrows the figures nor
// is lost; and each month's GST line carries that month's GSTR-3B figures.
TEST_F(Tracker, WalkInSlicesIsTheOneCall) {
    // Marked before the reference lines are made, so both ways of reading meet a line with filed,
    // paid, amount and challan filled in.
    gst::set_stat_mark(b, "TDS", 202604, marked(20260505, 20260506, 100000, "CIN1"));
    const std::vector<std::string> whole = lines_text(gst::statutory_rows(b, 202603, 202607, 20260601));
    ASSERT_EQ(whole.size(), 8u);  // five GST lines; TDS, TCS and PF of April

    for (std::size_t slice : {std::size_t{1}, std::size_t{7}, std::numeric_limits<std::size_t>::max()}) {
        SCOPED_TRACE("slice " + std::to_string(slice));
        // Selected before the walk is made and checked after each step: every step has to lift the
        // selection for its own reading and put it back before returning, since the program may
        // use the books between two steps.
        b.working_branch = 987654;  // a branch holding none of the vouchers
        gst::StatutoryWalk walk(b, 202603, 202607, 20260601);
        // Starts at 1 because the last call, which returns false, is a step too but does not enter
        // the loop body.
        int steps = 1;
        while (walk.step(slice)) {
            EXPECT_EQ(b.working_branch, 987654);
            ASSERT_LT(++steps, 1000);
        }
        EXPECT_EQ(b.working_branch, 987654);
        // Back to no branch, so that the reads after the loop, which check the GST lines against
        // gstr3b_figures, cover all vouchers.
        b.working_branch = 0;
        if (slice == 1) {
            EXPECT_GE(steps, walk.read());  // one voucher a step at most
        }
        EXPECT_FALSE(walk.step(slice));  // over stays over
        EXPECT_EQ(lines_text(walk.lines()), whole);
    }

    for (const gst::StatLine& l : gst::statutory_rows(b, 202603, 202607, 20260601)) {
        if (l.head != "GST") continue;
        SCOPED_TRACE(l.month);
        // Day 31 serves as an upper bound for every month: 20260631 is no real date, but as a
        // number it lies after 30 June and before 20260701.
        const gst::Gstr3bFigures f = gst::gstr3b_figures(b, l.month * 100 + 1, l.month * 100 + 31);
        // Output is the tax on outward supplies plus that on reverse-charge purchases, and credit
        // is the reverse-charge part plus the rest. For May that is 704000 + 72000 = 776000
        // against 72000 + 678000 = 750000, which leaves the 26000 to pay.
        const auto sum4 = [](const gst::GstTotals& t) { return t.igst + t.cgst + t.sgst + t.cess; };
        EXPECT_EQ(l.output_gst, sum4(f.out_taxable) + sum4(f.in_rcm));
        EXPECT_EQ(l.itc, sum4(f.itc_rcm) + sum4(f.itc_other));
    }
}

// Adding 1 to 202612 would give the month 202613, so the walk must roll over to 202701. The months
// lie well after the given today and still get their GST lines.
TEST_F(Tracker, YearEndRollsIntoTheNextYear) {
    const std::vector<gst::StatLine> lines = gst::statutory_rows(b, 202611, 202702, 20260101);
    std::vector<int> months;
    for (const gst::StatLine& l : lines) months.push_back(l.month);
    EXPECT_EQ(months, (std::vector<int>{202611, 202612, 202701, 202702}));
    EXPECT_EQ(lines[1].due, 20270120);
}

}  // namespace
