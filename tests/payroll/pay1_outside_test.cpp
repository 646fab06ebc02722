// Outside checks of the payroll: a python3 script (fractions, sqlite3) reads
// books.db read-only, works every slip out again and rebuilds the Salary
// Register to compare with its CSV text; sqlite3 checks that every salary
// voucher balances and that each employee's ledger stands at his opening
// plus what was paid him less what his slips credited; and that the Pay
// Sheet's cells are the sums of the payroll vouchers' cost centre allocations.
#include <algorithm>
#include <random>
#include <sstream>

#include "reports/report.h"
#include "tests/payroll/pay1_fixture.h"
#include "tests/support/run_command.h"

namespace {

// The outside checks are slow: a suite of their own.
class Pay1Outside : public pay1::PayCompany {};

// Wraps a shell argument in single quotes. Nothing inside is escaped, so the text passed in must
// hold no single quote itself.
std::string quoted(const std::string& s) { return "'" + s + "'"; }

TEST_F(Pay1Outside, PayrollRecomputedByPythonAndSqlite) {
    if (!testsupport::have_program("sqlite3") || !testsupport::have_program("/usr/bin/python3"))
        GTEST_SKIP() << "sqlite3 or /usr/bin/python3 is missing";
    // The seed is fixed and the generator's sequence is set by the C++ standard, so a failure can
    // be run again. Each draw shifts the ones after it: adding or dropping one changes the rest of
    // the books.
    std::mt19937 rng(35105);
    struct Terms {
        const char* name;
        std::int64_t salary;
        double pf, esi, er_pf, er_esi;
    };
    // Salaries are in paise and chosen for their rounding: 0.75 % of 501400 is 3760.5, an exact
    // half, and a salary of 1 paisa rounds to either 0 or 1 by the days paid.
    const Terms staff[] = {
        {"Ramesh", 1000000, 12, 0.75, 12, 3.25},  {"esi half paisa", 501400, 0, 0.75, 0, 3.25},
        {"Kamala", 2345678, 12.5, 1.75, 13, 4.75}, {"Odd Thirds", 999999, 12, 0.75, 12, 3.25},
        {"Zubair", 1, 12, 0.75, 12, 3.25},        {"Big Boss", 90000000000, 12, 0, 12, 0},
    };
    std::vector<std::int64_t> ids;
    for (const Terms& t : staff) ids.push_back(employee(t.name, t.salary, t.pf, t.esi, t.er_pf, t.er_esi));
    std::vector<std::int64_t> vouchers;
    // -1 stands for the full month. 31 is more than the days of a 30-day month, and the halves
    // make fractions of a paisa likely.
    const double day_choices[] = {-1, 15.5, 20, 0.5, 31, 29.25, 1};
    for (int month = 202604; month <= 202612; ++month) {
        for (std::size_t i = 0; i < ids.size(); ++i) {
            // Month 0 marks an advance, here 1,000.00 to 5,999.99. It is paid before the slip is
            // proposed, so that the proposal can recover it.
            if (rng() % 5 == 0) pay(ids[i], 0, month * 100 + 5, 100000 + static_cast<std::int64_t>(rng() % 500000));
            sal::Slip s = sal::salary_slip_for(b, ids[i], month, day_choices[rng() % 7]);
            // A slip with nothing earned would be refused by make_salary_slip. It happens here: 1
            // paisa for 0.5 of 30 days rounds to 0.
            if (s.gross <= 0) continue;
            sal::make_salary_slip(b, s);
            vouchers.push_back(s.voucher);
            // Pays the whole net or half of it. Integer division turns half of 1 paisa into 0, and
            // a net can also be 0 after recovery, so the test below keeps out payments without an
            // amount.
            const std::int64_t part = s.net / (1 + static_cast<int>(rng() % 2));
            if (rng() % 3 != 0 && part > 0) pay(ids[i], month, month * 100 + 28, part, bank);
        }
    }
    // The list holds slips only, and the three indexes differ, so the checks below meet one
    // cancelled, one deleted and one optional slip. Payments already made against those months
    // stay in the books.
    b.cancel_voucher(vouchers[3]);
    b.delete_voucher(vouchers[7]);
    exec_sql(b.db, "UPDATE vouchers SET optional=1 WHERE id=" + std::to_string(vouchers[11]));

    const reports::RTable reg = sal::salary_register(b, 19000101, 29991231, 0);
    const std::string csv_path = dir.str("register.csv");
    testsupport::write_file(csv_path, "\xEF\xBB\xBF" + reports::table_csv(reg));
    const std::string db_path = b.db_path;
    const std::string script = (testsupport::source_dir() / "tests/payroll/pay1_check_payroll.py").string();
    // The working date goes to the script because it decides whether a postdated voucher counts;
    // the query below uses the same date.
    const testsupport::CommandRun py = testsupport::run_command(
        "/usr/bin/python3 " + quoted(script) + " " + quoted(db_path) + " " + quoted(csv_path) + " " +
        std::to_string(b.working_date));
    ASSERT_EQ(py.status, 0) << py.output;

    // sqlite3: salary vouchers that do not balance, then each employee's
    // ledger from its opening and the counted vouchers' entries.
    const std::string counted =
        "(SELECT id FROM vouchers WHERE posting=1 AND optional=0 AND cancelled=0 AND (postdated=0 OR date<=" +
        std::to_string(b.working_date) + "))";
    // The first query takes cancelled and optional vouchers too, since each must balance whether
    // it counts or not. An empty record means no salary voucher. The second query keeps only
    // ledgers marked as employees, in order of id.
    const std::string sql =
        "SELECT 'unbalanced', COUNT(*) FROM vouchers v WHERE EXISTS (SELECT 1 FROM meta m WHERE m.v<>'' AND m.k IN "
        "('sal.slip.'||v.id, 'sal.pay.'||v.id)) AND (SELECT COALESCE(SUM(amount),0) FROM entries WHERE voucher=v.id)<>0;"
        "SELECT l.id, l.opening + COALESCE((SELECT SUM(e.amount) FROM entries e WHERE e.ledger=l.id AND e.voucher IN " +
        counted + "),0) FROM ledgers l JOIN meta q ON q.k='qemp.'||l.id AND q.v='1' ORDER BY l.id;";
    // The SQL stands inside double quotes in the shell, so it must not contain a double quote, a
    // dollar sign or a backtick.
    const testsupport::CommandRun sq =
        testsupport::run_command("sqlite3 -readonly -separator '|' " + quoted(db_path) + " \"" + sql + "\"");
    ASSERT_EQ(sq.status, 0) << sq.output;
    std::istringstream lines(sq.output);
    std::string first;
    // The first line answers the first query. What is left must equal the script's output byte for
    // byte, so the script has to print the same id|balance lines in the same order.
    std::getline(lines, first);
    EXPECT_EQ(first, "unbalanced|0");
    std::string ledgers((std::istreambuf_iterator<char>(lines)), std::istreambuf_iterator<char>());
    EXPECT_EQ(ledgers, py.output);
    // Six employees over nine months give at most 54 salary rows. The floor of 40 keeps the
    // comparisons from passing on nearly empty books.
    EXPECT_GT(reg.sections[0].rows.size(), 40u);
}

}  // namespace

namespace {

// sqlite3 sums the cost centre allocations of the payroll vouchers by
// employee and pay head; the Pay Sheet's every cell must equal that sum
// (its size), its column totals the sums of the sizes.
TEST_F(Pay1Outside, PaySheetColumnsAreTheSumsOfTheAllocations) {
    if (!testsupport::have_program("sqlite3")) GTEST_SKIP() << "sqlite3 is missing";
    std::mt19937 rng(8123);
    std::vector<std::int64_t> staff, heads;
    for (const char* name : {"Meena", "Arun", "Farida"}) {
        CostCentre c;
        c.name = name;
        c.employee = true;
        staff.push_back(b.save_cost_centre(c));
    }
    // The order matters: earnings stand at even indexes and deductions at odd ones, and the loop
    // below gives the odd ones a negative amount.
    const std::pair<const char*, const char*> head_names[] = {{"Basic", "Earnings for Employees"},
                                                              {"PF Deduction", "Deductions from Employees"},
                                                              {"HRA", "Earnings for Employees"},
                                                              {"Canteen", "Deductions from Employees"}};
    for (const auto& [name, type] : head_names) {
        Ledger l;
        l.name = name;
        l.grp = b.group_id_by_name("Indirect Expenses");
        l.payhead_type = type;
        l.cost_centres = true;
        heads.push_back(b.save_ledger(l));
    }
    for (int month = 4; month <= 12; ++month) {
        Voucher v;
        v.vtype = b.vtype_by_name("Payroll")->id;
        v.date = 20260000 + month * 100 + 28;
        std::int64_t sum = 0;
        for (std::size_t h = 0; h < heads.size(); ++h) {
            // The entry starts at 0 and grows with each allocation, so its amount equals the sum
            // of its cost centre lines. A head that nobody drew this month is left out.
            Entry e{0, heads[h], 0, {}, {}, {}};
            for (std::int64_t who : staff) {
                if (rng() % 4 == 0) continue;
                std::int64_t amount = 100 + static_cast<std::int64_t>(rng() % 5000000);
                if (h % 2 == 1) amount = -amount;
                e.cc.push_back(CcAlloc{who, amount});
                e.amount += amount;
            }
            if (e.cc.empty()) continue;
            sum += e.amount;
            v.entries.push_back(e);
        }
        // The bank takes the opposite of all the pay heads, which brings the voucher to zero.
        v.entries.push_back(Entry{0, bank, -sum, {}, {}, {}});
        b.save_voucher(v);
    }
    reports::RQuery q;
    q.key = "paysheet";
    q.from = 20260401;
    q.to = 20270331;
    const reports::RTable sheet = reports::run_report(b, q);
    ASSERT_EQ(sheet.sections.size(), 1u);
    // The report as "employee|head|paise" lines, amounts read back from its text.
    const reports::RSection& s = sheet.sections[0];
    // Keeps only the digits, so "1,234.50" becomes "123450" and any sign is lost, as abs() loses
    // it in the SQL. It needs two decimals in the cell. An amount below 1.00 would keep a leading
    // zero, but the amounts here start at 100 paise.
    auto paise = [](const std::string& cell) {
        std::string digits;
        for (char c : cell)
            if (c >= '0' && c <= '9') digits += c;
        return digits.empty() ? std::string("0") : digits;
    };
    std::string shown, totals;
    // Column 0 is the employee and the last three are not pay heads: four heads make 8 headers.
    // The subtraction is unsigned, so fewer than 4 headers would wrap round to a huge count.
    const std::size_t head_count = s.headers.size() - 4;
    for (const reports::RRow& r : s.rows)
        for (std::size_t h = 1; h <= head_count; ++h)
            if (!r.cells[h].empty()) shown += r.cells[0] + "|" + s.headers[h] + "|" + paise(r.cells[h]) + "\n";
    for (std::size_t h = 1; h <= head_count; ++h) totals += s.headers[h] + "|" + paise(s.total.cells[h]) + "\n";

    const std::string alloc = "FROM cc_allocs a JOIN entries e ON e.id=a.entry JOIN vouchers v ON v.id=e.voucher "
                              "JOIN vtypes t ON t.id=v.vtype JOIN ledgers l ON l.id=e.ledger JOIN cost_centres c ON "
                              "c.id=a.cc WHERE t.base='Payroll' AND l.payhead_type<>''";
    const std::string sql = "SELECT c.name, l.name, abs(SUM(a.amount)) " + alloc +
                            " GROUP BY a.cc, e.ledger HAVING SUM(a.amount)<>0 ORDER BY a.cc, e.ledger;";
    // The size is taken per employee first and added up after that, as the sheet's total adds the
    // sizes in its cells. Sums of zero need no HAVING here because they add nothing.
    const std::string total_sql = "SELECT name, SUM(size) FROM (SELECT l.name name, e.ledger ledger, abs(SUM(a.amount)) "
                                  "size " + alloc + " GROUP BY a.cc, e.ledger) GROUP BY ledger ORDER BY ledger;";
    const testsupport::CommandRun cells =
        testsupport::run_command("sqlite3 -readonly -separator '|' '" + b.db_path + "' \"" + sql + "\"");
    ASSERT_EQ(cells.status, 0) << cells.output;
    const testsupport::CommandRun sums =
        testsupport::run_command("sqlite3 -readonly -separator '|' '" + b.db_path + "' \"" + total_sql + "\"");
    ASSERT_EQ(sums.status, 0) << sums.output;
    // Compared as sets of lines: the columns come in the order the heads are met.
    auto sorted = [](const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    EXPECT_EQ(sorted(shown), sorted(cells.output));
    EXPECT_EQ(sorted(totals), sorted(sums.output));
    // This is the length of the text in characters, not a count of cells; it stops two empty
    // results from passing as equal.
    EXPECT_GT(shown.size(), 60u);
}

}  // namespace
