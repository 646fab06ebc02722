// The cash flow and funds flow of the two-year fixture company against
// hledger reading the same books as a plain-text journal: the cash flow of a
// primary group is what hledger lists beside the cash and bank postings
// (--related) under that group, and the working capital at each month's
// edge is hledger's balance of the current assets and current liabilities.
// The interest lines of a busy party over a leap year agree with python3's
// exact fractions and calendar.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "foundation/util.h"
#include "reports/lists_flows.h"
#include "reports/screen.h"
#include "tests/reports/fixture.h"
#include "tests/reports/outside/journal.h"
#include "tests/support/test_support.h"
#include "tests/support/run_command.h"

using namespace reports;

namespace {

// Only the output is kept, not the exit status. A tool that is missing therefore shows up as text
// without its name or version, which is what the checks before the tests search for.
std::string run_tool(const std::string& cmd) { return testsupport::run_command(cmd).output; }

// The quoted fields of one line of hledger's CSV output.
std::vector<std::string> csv_fields(const std::string& line) {
    // A quote only switches the state and is never stored, so "1,234.00" in quotes stays one field
    // with its comma, and a doubled quote inside a field vanishes.
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            out.push_back(cur);
            cur.clear();
        } else if (c != '\r') {
            cur += c;
        }
    }
    // The last field has no comma after it, so it is added here. An empty line thus gives one
    // empty field rather than none, and the callers' checks of the field count catch it.
    out.push_back(cur);
    return out;
}

// The result is in paise. A text that does not parse marks the test as failed but does not stop
// it, so the caller goes on with the value returned.
std::int64_t amount(const std::string& text) {
    bool ok = false;
    const std::int64_t v = parse_amount_text(text, &ok);
    EXPECT_TRUE(ok) << text;
    return v;
}

// The books and the journal are built once and shared by the tests of the suite, so a test that
// changes a ledger has to put it back.
class OutsideFlows : public ::testing::Test {
public:
    static inline testsupport::TempDir* dir = nullptr;
    static inline Books* b = nullptr;
    static inline std::string journal;

    // The order matters: the company folder must exist before the books are built in it, and the
    // journal is written from the finished books.
    static void SetUpTestSuite() {
        dir = new testsupport::TempDir();
        std::filesystem::create_directories(dir->path() / "10001");
        b = new Books();
        rt::build_fixture(*b, (dir->path() / "10001" / "books.db").string());
        journal = (dir->path() / "books.journal").string();
        rt::write_journal(*b, journal);
    }
    // The books go before the directory, because their file lies inside it.
    static void TearDownTestSuite() {
        delete b;
        delete dir;
    }
    // Skipping here skips the body of whichever test of the suite is about to run.
    void SetUp() override {
        if (run_tool("hledger --version").find("hledger") == std::string::npos)
            GTEST_SKIP() << "hledger is not installed (scripts/install-deps)";
    }
    std::string hledger(const std::string& args) { return run_tool("hledger -f '" + journal + "' " + args); }

    RTable run(const std::string& key, int from, int to) {
        RQuery q;
        q.key = key;
        q.from = from;
        q.to = to;
        return run_report(*b, q);
    }
};

TEST_F(OutsideFlows, CashFlowByPrimaryGroupEqualsTheRelatedPostings) {
    // The ranges are a whole financial year, one that begins a month into the books, and one with
    // both edges inside a month.
    for (const auto& [from, to] :
         {std::pair{20270401, 20280331}, std::pair{20260501, 20270331}, std::pair{20261010, 20270215}}) {
        SCOPED_TRACE(std::to_string(from));
        // Every cash voucher of the fixture has one other entry, so the
        // other side's postings are the flows themselves.
        std::map<std::string, std::int64_t> want;
        // hledger's end date is exclusive, so the day after the last one is passed to keep the
        // last day's postings in.
        std::istringstream in(hledger("reg -r 'Cash-in-Hand|Bank Accounts|Bank OD A/c' -b " +
                                      rt::journal_date(from) + " -e " + rt::journal_date(add_days(to, 1)) +
                                      " -O csv"));
        std::string line;
        // The first line holds the column names. Checking it for "account" tells real CSV from an
        // error message before any row is read.
        std::getline(in, line);
        ASSERT_NE(line.find("account"), std::string::npos) << line;
        while (std::getline(in, line)) {
            const std::vector<std::string> f = csv_fields(line);
            ASSERT_EQ(f.size(), 7u) << line;
            const std::string& account = f[4];
            // The group is the part between the first and second colon: "income:Sales
            // Accounts:Shop" gives "Sales Accounts". With no second colon the count is huge and
            // substr stops at the end of the text.
            const auto a = account.find(':'), b2 = account.find(':', a + 1);
            // These postings are the side opposite the cash, and hledger writes credits as
            // negative. Subtracting turns a sale of -5,000.00 into an inflow of +5,000.00.
            want[account.substr(a + 1, b2 - a - 1)] -= amount(f[5]);
        }
        ASSERT_FALSE(want.empty());
        std::int64_t nett = 0;
        // A group whose flows cancel is dropped from the map, so the comparison also demands that
        // the report has no line for it. erase returns the next position, which keeps the walk
        // valid.
        for (auto it = want.begin(); it != want.end();) {
            nett += it->second;
            it = it->second == 0 ? want.erase(it) : std::next(it);
        }

        const RTable t = run("cashflow", from, to);
        std::map<std::string, std::int64_t> got;
        // The first section holds inflows and the second outflows. A group found in both is
        // netted, to match the signed sums taken from hledger.
        for (const RRow& r : t.sections[0].rows) got[r.cells[0]] += amount(r.cells[1]);
        for (const RRow& r : t.sections[1].rows) got[r.cells[0]] -= amount(r.cells[1]);
        EXPECT_EQ(got, want);
        EXPECT_EQ(t.notes, (std::vector<std::string>{"Nett Inflow: " + format_paise(nett)}));
    }
}

TEST_F(OutsideFlows, WorkingCapitalAtEachMonthsEdgeEqualsTheCurrentBalances) {
    // From May: the journal's opening balances are dated on the first day of
    // the books, which hledger does not count before it.
    for (const auto& [from, to] : {std::pair{20260501, 20270331}, std::pair{20261015, 20280210}}) {
        SCOPED_TRACE(std::to_string(from));
        // Each balance costs a run of hledger, and one month's closing date is the next month's
        // opening date, so the answers are kept by date.
        std::map<int, std::int64_t> known;
        auto current = [&](int date) {
            if (auto it = known.find(date); it != known.end()) return it->second;
            std::istringstream in(hledger("bal -e " + rt::journal_date(add_days(date, 1)) +
                                          " '^(assets|liabilities):Current' -O csv"));
            // Only the total row is wanted. If there is none, last stays empty, splits into one
            // field, fails the count below and is taken as 0.
            std::string line, last;
            while (std::getline(in, line))
                if (line.rfind("\"total\"", 0) == 0) last = line;
            const std::vector<std::string> f = csv_fields(last);
            EXPECT_EQ(f.size(), 2u) << last;
            return known[date] = f.size() == 2 ? amount(f[1]) : 0;
        };
        const RTable t = run("fundsflow", from, to);
        // m is the first day of the row's stretch. From 20261015 the first row opens on the
        // balance of 14 October and closes on 31 October; the last row closes on 20280210, not at
        // the month's end.
        int m = from;
        for (const RRow& r : t.sections[0].rows) {
            SCOPED_TRACE(r.cells[0]);
            const int e = std::min(month_end(m), to);
            EXPECT_EQ(amount(r.cells[1]), current(add_days(m, -1)));
            EXPECT_EQ(amount(r.cells[2]), current(e));
            m = add_days(month_end(m), 1);
        }
        // Each row moves m to the first of the next month, so m passes the end only if the report
        // has a row for every month of the period.
        EXPECT_GT(m, to);
    }
}

TEST_F(OutsideFlows, InterestLinesAgreeWithExactArithmetic) {
    if (run_tool("python3 --version").find("Python 3") == std::string::npos)
        GTEST_SKIP() << "python3 is missing";
    const std::string check = (testsupport::source_dir() / "tests/reports/lists/interest_check.py").string();
    Ledger* party = nullptr;
    for (Ledger& l : b->ledgers)
        if (l.name == "Ravi Stores") party = &l;
    ASSERT_NE(party, nullptr);
    // The rate is changed in the shared books in memory, so the old one is kept to be put back
    // after the cases.
    const double old_rate = party->int_rate;
    // The first case spans the 366 days that include 29 February 2028, the third crosses that day
    // within a short stretch, and the last covers a single day. Two of the rates have fractions.
    struct Case {
        int from, to;
        double rate;
    } cases[] = {{20270401, 20280331, 18},
                 {20260401, 20270331, 12.5},
                 {20280115, 20280310, 24.75},
                 {20261003, 20261003, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " at " + std::to_string(c.rate));
        party->int_rate = c.rate;
        RQuery q;
        q.key = "interest";
        q.id = party->id;
        q.from = c.from;
        q.to = c.to;
        const RTable t = run_report(*b, q);
        ASSERT_EQ(t.sections.size(), 1u);
        const std::string path = (dir->path() / "interest.tsv").string();
        {
            // The inner block closes the stream, so the whole file is written out before python3
            // reads it. The dates come first, then one tab-separated line for each row, then the
            // total.
            std::ofstream out(path);
            out << c.from << "\t" << c.to << "\n";
            for (const RRow& r : t.sections[0].rows) {
                for (std::size_t i = 0; i < r.cells.size(); ++i) out << (i ? "\t" : "") << r.cells[i];
                out << "\n";
            }
            out << "Total\t" << t.sections[0].total.cells[5] << "\n";
        }
        EXPECT_EQ(run_tool("python3 '" + check + "' < '" + path + "'"), "ok\n");
    }
    party->int_rate = old_rate;
}

}  // namespace
