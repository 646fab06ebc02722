// The Modern number text, the typed-date reader and the period dates (also
// against python3's datetime and calendar), and the Modern names of
// vouchers in lists.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "quick/records.h"
#include "tests/support/run_command.h"
#include "tests/ui/modern/modern_fixture.h"
#include "ui/modern/helpers.h"
#include "ui/modern/text.h"

namespace mtext_test {
namespace {

TEST(ModernText, NumTextDropsOnlyAWholeTrailingZeroFraction) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{5, "5"}, {5.5, "5.50"}, {1234.567, "1234.57"}, {0, "0"}, {12.999, "13"}, {0.004, "0"},
                 {-3, "-3"}, {100000, "100000"}};
    for (const auto& c : cases) EXPECT_EQ(mui::num_text(c.value), c.text) << c.value;
}

// Zero means the text was refused. With the default 20240615, "5" borrows month 6 and year 2024,
// while "5 jan 25" borrows nothing and its year becomes 2025. Stray separators around a part are
// ignored, but a fourth part, a two-letter month name or a year such as 100 is refused.
TEST(ModernText, ParseDateTextFillsMissingPartsFromTheDefault) {
    const struct {
        const char* typed;
        int date;
    } cases[] = {{"5", 20240605},        {"5-1", 20240105},     {"5 jan 25", 20250105}, {"31/4/2024", 0},
                 {"29.2.2023", 0},       {"29.2.2024", 20240229}, {"1-2-3-4", 0},        {"", 0},
                 {"--5--", 20240605},    {"5-Ja", 0},           {"5-1-1899", 0},        {"5-1-100", 0},
                 {"5 SEPTEMBER", 20240905}, {"5-se", 0}};
    for (const auto& c : cases) EXPECT_EQ(mui::parse_date_text(c.typed, 20240615), c.date) << c.typed;
}

// Runs the script from a file in the test temp folder and returns its output split into lines.
// Give each caller its own file name, since the file is overwritten. A failed run is recorded but
// does not stop the test, so callers must check the line count before indexing.
std::vector<std::string> python_lines(const std::string& script, const char* name) {
    const std::string path = testing::TempDir() + name;
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return {};
    std::fputs(script.c_str(), f);
    std::fclose(f);
    const testsupport::CommandRun run = testsupport::run_command("/usr/bin/python3 " + path);
    EXPECT_EQ(run.status, 0) << run.output;
    std::vector<std::string> lines;
    std::istringstream in(run.output);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Every day, month and year of a grid, valid or not, read by python3's own
// calendar rules.
TEST(ModernTextOutside, ParseDateTextAgreesWithPythonDatetime) {
    // The grid has 8 x 7 x 12 = 672 dates, each with all three parts, so the default date should
    // never matter. Year 2000 is a leap year and 2100 is not, which tests 29 February both ways.
    std::vector<std::string> typed;
    for (int d : {0, 1, 15, 28, 29, 30, 31, 32})
        for (int m : {0, 1, 2, 4, 9, 12, 13})
            for (int y : {0, 23, 24, 99, 1900, 1901, 2000, 2023, 2024, 2100, 2999, 3000})
                typed.push_back(std::to_string(d) + "-" + std::to_string(m) + "-" + std::to_string(y));
    // Years below 100 gain 2000, so 99 means 2099. Years 1900 and 3000 are real dates to Python,
    // so the explicit range check has to turn them into 0.
    std::string script =
        "import datetime\n"
        "def read(d, m, y):\n"
        "    y = y + 2000 if y < 100 else y\n"
        "    try:\n"
        "        t = datetime.date(y, m, d)\n"
        "    except ValueError:\n"
        "        return 0\n"
        "    return y * 10000 + m * 100 + d if 1901 <= y <= 2999 else 0\n"
        "for s in [";
    for (const std::string& t : typed) script += "'" + t + "',";
    script += "]:\n    print(read(*[int(x) for x in s.split('-')]))\n";
    const std::vector<std::string> want = python_lines(script, "mtext_dates.py");
    ASSERT_EQ(want.size(), typed.size());
    for (std::size_t i = 0; i < typed.size(); ++i)
        EXPECT_EQ(std::to_string(mui::parse_date_text(typed[i], 20240615)), want[i]) << typed[i];
}

// The four counted periods for every day of three years, financial year from
// April, against python3's calendar.
TEST(ModernTextOutside, PeriodDatesAgreeWithPythonCalendar) {
    // The order must match the from/to pairs printed by the script, because the results are read
    // by position.
    const char* const periods[] = {"This Month", "Last Month", "This Quarter", "This Financial Year"};
    // The quarter starts at (m - 1) // 3 * 3 + 1, so August gives month 7. February 2025 belongs
    // to the financial year 20240401 to 20250331.
    const std::string script =
        "import datetime, calendar\n"
        "def n(d): return d.year * 10000 + d.month * 100 + d.day\n"
        "d = datetime.date(2024, 1, 1)\n"
        "while d.year < 2027:\n"
        "    y, m = d.year, d.month\n"
        "    last = calendar.monthrange(y, m)[1]\n"
        "    py, pm = (y, m - 1) if m > 1 else (y - 1, 12)\n"
        "    q = (m - 1) // 3 * 3 + 1\n"
        "    fy = y if m >= 4 else y - 1\n"
        "    print(n(d), y*10000+m*100+1, y*10000+m*100+last,\n"
        "          py*10000+pm*100+1, py*10000+pm*100+calendar.monthrange(py, pm)[1],\n"
        "          y*10000+q*100+1, y*10000+(q+2)*100+calendar.monthrange(y, q+2)[1],\n"
        "          fy*10000+401, (fy+1)*10000+331)\n"
        "    d += datetime.timedelta(days=1)\n";
    const std::vector<std::string> lines = python_lines(script, "mtext_periods.py");
    // 366 days of 2024 plus 365 each for 2025 and 2026.
    ASSERT_EQ(lines.size(), 1096u);
    for (const std::string& line : lines) {
        std::istringstream in(line);
        int anchor = 0;
        in >> anchor;
        for (const char* period : periods) {
            // Both results restart at 0, so a period that is not filled in cannot pass on the
            // previous one's dates.
            int want_from = 0, want_to = 0, from = 0, to = 0;
            in >> want_from >> want_to;
            mui::period_dates(period, anchor, 20200401, 20200401, from, to);
            EXPECT_EQ(from, want_from) << period << " " << anchor;
            EXPECT_EQ(to, want_to) << period << " " << anchor;
        }
    }
}

class ModernKindName : public modern_test::ModernApp {};

TEST_F(ModernKindName, NamesByBaseTypeAndTellsExpensesFromPartyPayments) {
    open_company();
    Books& b = h.app().books;
    Ledger rent;
    rent.name = "Rent";
    // The ledger's group is what separates the two Payment rows: Rent under Indirect Expenses
    // reads as "Expense", a Sundry Debtors party as "Payment-Out".
    rent.grp = b.group_id_by_name("Indirect Expenses");
    b.save_ledger(rent);
    Ledger buyer;
    buyer.name = "Asha Traders";
    buyer.grp = b.group_id_by_name("Sundry Debtors");
    b.save_ledger(buyer);
    const struct {
        const char* base;
        const char* party;
        const char* name;
    } cases[] = {{"Sales", "Asha Traders", "Sale"},        {"Credit Note", "", "Sale Return"},
                 {"Debit Note", "", "Purchase Return"},   {"Receipt", "Asha Traders", "Payment-In"},
                 {"Payment", "Rent", "Expense"},          {"Payment", "Asha Traders", "Payment-Out"},
                 {"Payment", "Nobody Known", "Payment-Out"}, {"Contra", "", "Transfer"},
                 {"Journal", "", "My Journal"}};
    for (const auto& c : cases) {
        quick::Txn row;
        row.id = 999999;  // no such voucher: neither payroll nor a quick expense bill
        row.base = c.base;
        // Every row carries this voucher type name, yet only the Journal case shows it; the other
        // bases must override it.
        row.vtype = "My Journal";
        row.party = c.party;
        EXPECT_EQ(mui::modern_kind_name(h.app(), row), c.name) << c.base << " " << c.party;
    }
}

}  // namespace
}  // namespace mtext_test
