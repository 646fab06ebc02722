// The dashboard's position figures, working capital and ratio analysis of the
// fixture company against what hledger makes of the same books written as a
// plain-text journal: balances of the groups and party ledgers on a date,
// sales of a period, and the ratios worked out from hledger's figures.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

#include "foundation/util.h"
#include "reports/dashboard.h"
#include "reports/screen.h"
#include "tests/reports/fixture.h"
#include "tests/reports/outside/journal.h"
#include "tests/support/test_support.h"
#include "tests/support/run_command.h"

using namespace reports;

namespace {

// Only the output comes back, not the exit status, so a command that fails shows itself merely as
// text lacking what the caller looks for.
std::string run_tool(const std::string& cmd) { return testsupport::run_command(cmd).output; }

class AnalysisOutside : public ::testing::Test {
public:
    // Declared ahead of the books so that it is destroyed after them: the directory outlives the
    // database opened inside it.
    testsupport::TempDir dir;
    Books b;
    std::string journal;

    void SetUp() override {
        // The skip returns from SetUp at once and gtest then leaves out the test body, so no test
        // runs with an empty journal path.
        if (run_tool("hledger --version").find("hledger") == std::string::npos)
            GTEST_SKIP() << "hledger is not installed (scripts/install-deps)";
        std::filesystem::create_directories(dir.path() / "10001");
        rt::build_fixture(b, (dir.path() / "10001" / "books.db").string());
        journal = (dir.path() / "books.journal").string();
        // The journal is a snapshot of the books at this point; entries saved to b afterwards
        // would not reach hledger.
        rt::write_journal(b, journal);
        forget_figures();
        forget_dashboards();
    }

    // Account -> balance (paise) of hledger's CSV balance report.
    std::map<std::string, std::int64_t> balances(const std::string& args) {
        // -N drops the total row, which would otherwise be read as one more account.
        const std::string text = run_tool("hledger -f '" + journal + "' bal -N " + args + " -O csv");
        std::map<std::string, std::int64_t> out;
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            // A row such as "a:b","-50.00" has its separator at index 4, so the name is the 3
            // characters from index 1 and the amount the 6 characters from index 7. Rows of
            // another shape are passed over, and so are amounts that do not parse.
            const auto mid = line.find("\",\"");
            if (line.empty() || line.front() != '"' || mid == std::string::npos) continue;
            bool ok = false;
            const std::int64_t v = parse_amount_text(line.substr(mid + 3, line.size() - mid - 4), &ok);
            if (ok) out[line.substr(1, mid - 1)] = v;
        }
        return out;
    }
    // The balance of one account tree at the end of the day.
    std::int64_t at(const std::string& account, int date) {
        // The depth equals the number of name parts, so hledger rolls all deeper accounts into one
        // row: "assets:Current Assets" has one colon and gives depth 2.
        const int depth = 1 + static_cast<int>(std::count(account.begin(), account.end(), ':'));
        // hledger's end date is exclusive, hence the following day: for 20270331 the report ends
        // before 1 April 2027.
        const auto m = balances("--depth " + std::to_string(depth) + " -e " + rt::journal_date(add_days(date, 1)) +
                                " '^" + account + "(:|$)'");
        auto it = m.find(account);
        // hledger leaves out accounts with a zero balance, so a missing row counts as 0.
        return it == m.end() ? 0 : it->second;
    }
    // Every party ledger's balance at the end of the day.
    std::map<std::string, std::int64_t> parties(int date) {
        // The fourth name part is the party itself, so depth 4 keeps one row for each party.
        return balances("--depth 4 -e " + rt::journal_date(add_days(date, 1)) +
                        " '^assets:Current Assets:Sundry Debtors:' '^liabilities:Current Liabilities:Sundry Creditors:'");
    }
};

TEST_F(AnalysisOutside, PositionFiguresAndWorkingCapitalEqualHledgerBalances) {
    for (auto [from, to] : {std::pair{20260401, 20270331}, std::pair{20270401, 20280331}, std::pair{20261001, 20261231}}) {
        SCOPED_TRACE(std::to_string(from) + " " + std::to_string(to));
        // Credit balances are negative in hledger, so adding the liabilities subtracts them.
        const std::int64_t ca = at("assets:Current Assets", to), cl = at("liabilities:Current Liabilities", to);
        // The fixture holds no stock: working capital is the two groups.
        EXPECT_EQ(working_capital(b, to), ca + cl);
        const DashboardFigures f = dashboard_figures(b, from, to);
        EXPECT_EQ(f.cash, at("assets:Current Assets:Cash-in-Hand", to));
        EXPECT_EQ(f.bank, at("assets:Current Assets:Bank Accounts", to) + at("liabilities:Loans (Liability):Bank OD A/c", to));
        std::int64_t owed = 0, owing = 0;
        // The sign of the balance decides the side, not the group: a debtor who paid 200.00 in
        // advance adds -20000 to owing.
        for (const auto& [name, v] : parties(to)) (v > 0 ? owed : owing) += v;
        EXPECT_EQ(f.receivables, owed);
        EXPECT_EQ(f.payables, -owing);
        const auto sales = balances("--depth 2 -b " + rt::journal_date(from) + " -e " +
                                    rt::journal_date(add_days(to, 1)) + " '^revenues:Sales Accounts(:|$)'");
        // Sales are credits, hence the minus. A period without sales makes at() throw instead of
        // comparing with zero.
        EXPECT_EQ(f.sales, -sales.at("revenues:Sales Accounts"));
    }
}

TEST_F(AnalysisOutside, RatiosWorkedOutFromHledgerFiguresMatchTheReport) {
    const int from = 20270401, to = 20280331;
    RQuery q;
    q.key = "ratio";
    q.from = from;
    q.to = to;
    const RTable t = run_report(b, q);
    // Rows are looked up by their first cell; a label the report lacks reads as an empty string
    // and fails its comparison.
    std::map<std::string, std::string> cell;
    for (const RSection& s : t.sections)
        for (const RRow& r : s.rows) cell[r.cells[0]] = r.cells[1];
    // Parties stand by the sign of their balance for the ratios.
    std::int64_t owed = 0, owing = 0, parties_net = 0;
    for (const auto& [name, v] : parties(to)) {
        (v > 0 ? owed : owing) += v;
        parties_net += v;
    }
    const std::int64_t ca_h = at("assets:Current Assets", to), cl_h = at("liabilities:Current Liabilities", to);
    const std::int64_t debtors_h = at("assets:Current Assets:Sundry Debtors", to);
    const std::int64_t creditors_h = at("liabilities:Current Liabilities:Sundry Creditors", to);
    // Replaces the net group totals by the split ones. With debtors of 360.00 and -200.00 and a
    // creditor of -500.00, assets rise by 200.00 and liabilities go 200.00 further below zero, so
    // their sum is unchanged.
    const std::int64_t ca = ca_h - debtors_h + owed, cl = cl_h - creditors_h + owing;
    const auto flow = balances("--depth 2 -b " + rt::journal_date(from) + " -e " + rt::journal_date(add_days(to, 1)) +
                               " '^revenues:Sales Accounts(:|$)'");
    const std::int64_t sales = -flow.at("revenues:Sales Accounts");
    // The replacement above holds only if the party rows add up to the two group totals.
    ASSERT_EQ(debtors_h + creditors_h, parties_net);
    EXPECT_EQ(cell["Working Capital"], format_paise(ca + cl));
    EXPECT_EQ(cell["Sundry Debtors"], format_paise(owed));
    EXPECT_EQ(cell["Sundry Creditors"], format_paise(-owing));
    EXPECT_EQ(cell["Sales Accounts"], format_paise(sales));
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f : 1", static_cast<double>(ca) / static_cast<double>(-cl));
    EXPECT_EQ(cell["Current Ratio"], buf);
    // Rounded to whole days: receivables of a tenth of the sales give 36.6, shown as "37 days".
    std::snprintf(buf, sizeof buf, "%.0f days", 366.0 * static_cast<double>(owed) / static_cast<double>(sales));
    EXPECT_EQ(cell["Recv. Turnover in days"], buf);  // 2027-28 holds 29 February 2028
}

}  // namespace
