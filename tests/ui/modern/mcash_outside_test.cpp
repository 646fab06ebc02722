// Cash & Bank checked with outside programs: over two months of quick and
// classic entries, every account card's balance equals `hledger bal` of the
// company's journal and every running balance `hledger reg`'s total after
// the same voucher; the sqlite3 program finds the file unchanged by viewing,
// the unused "Bank Account" still in it.
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "quick/expense.h"
#include "tests/reports/outside/journal.h"
#include "tests/support/run_command.h"
#include "tests/support/test_support.h"
#include "tests/ui/modern/mcash_fixture.h"
#include "ui/modern/cash_bank.h"

namespace mcash_test {
namespace {

// Posts one fixed set of vouchers through the app's books, then has separate programs work on the
// result, so the section is not checked against its own arithmetic. two_months must run before the
// section is shown, because it makes the accounts and sets the ids that are 0 until then. The
// first test exports the books once as a journal and compares hledger's CSV, read through csv_rows
// and paise_of, with the section's accounts and rows. The second compares dumps of the company
// file taken before and after the section is used.
class CashBankOutside : public McashApp {
protected:
    std::int64_t hdfc = 0, sbi = 0, od = 0, runner = 0;

    // Two months of entries on every kind of money account.
    void two_months() {
        Ledger c = *books().ledger_by_id(cash());
        c.opening = 1500000;
        books().save_ledger(c);
        hdfc = make_bank("HDFC Current", "50100234", true, "shop@hdfc", 25000000);
        sbi = make_bank("SBI Savings");
        od = make_ledger("Axis OD", "Bank OD A/c", -5000000);
        runner = make_party("Ravi Runner", true, 200000);
        const std::int64_t sales = make_ledger("Counter Sales", "Sales Accounts");
        const std::int64_t rent = make_ledger("Shop Rent", "Indirect Expenses");
        const std::int64_t asha = make_party("Asha Traders", false, 4000000);
        const std::int64_t kiran = make_party("Kiran Supplies", false, -2500000);
        // The openings passed above add up to 1500000 + 25000000 - 5000000 + 200000 + 4000000 -
        // 2500000 = 23200000, so this credit must change whenever one of them does.
        make_ledger("Owner Capital", "Capital Account", -23200000);  // the openings balance
        for (int month : {202605, 202606}) {
            // The month times 100 leaves room for the day: 202605 gives 20260500, and d + 3 is
            // 20260503.
            const int d = month * 100;
            classic("Receipt", d + 3, {{cash(), 1234550}, {sales, -1234550}});
            quick_money("in", asha, 1500000, hdfc, d + 5);
            quick_money("in", asha, 275025, cash(), d + 6);
            quick_money("out", kiran, 1800000, sbi, d + 8);
            quick_money("out", kiran, 99999, runner, d + 9);
            quick_money("expense", rent, 450000, od, d + 10);
            classic("Contra", d + 12, {{hdfc, 1000000}, {cash(), -1000000}});
            classic("Contra", d + 13, {{sbi, 3000000}, {hdfc, -3000000}});
            classic("Payment", d + 14, {{rent, 125000}, {cash(), -125000}});
            classic("Journal", d + 15, {{runner, 50000}, {cash(), -50000}});
            asset_bill("Shop Fittings", 0, 300000, d + 16);  // bought for cash
        }
        // Entered late: dated before vouchers saved earlier.
        classic("Receipt", 20260502, {{cash(), 33300}, {sales, -33300}});
        // Dated before the 8 June payment from sbi but saved after it, so a running balance taken
        // in order of saving would differ from hledger's, whose register goes by date.
        classic("Contra", 20260604, {{sbi, 70000}, {hdfc, -70000}});
    }

    static std::int64_t paise_of(std::string text) {
        std::string clean;
        for (char ch : text)
            if (ch != ',' && ch != '"' && ch != ' ') clean += ch;
        // Rounds instead of truncating because a double can fall just short: 0.29 * 100 is
        // slightly under 29. "12,345.50" becomes 1234550 and an empty cell 0; text that does not
        // start with a number makes stod throw.
        return static_cast<std::int64_t>(std::llround(std::stod(clean.empty() ? "0" : clean) * 100));
    }
    // The CSV lines hledger printed, cells split at commas outside quotes.
    static std::vector<std::vector<std::string>> csv_rows(const std::string& text) {
        std::vector<std::vector<std::string>> out;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            // Starts with one empty cell so that back() is valid from the first character; a blank
            // line therefore gives a row of one empty cell.
            std::vector<std::string> cells(1);
            bool quoted = false;
            for (char ch : line) {
                if (ch == '"')
                    quoted = !quoted;
                else if (ch == ',' && !quoted)
                    cells.emplace_back();
                else
                    cells.back() += ch;
            }
            out.push_back(cells);
        }
        return out;
    }
};

TEST_F(CashBankOutside, BalancesAndRunningBalancesEqualHledger) {
    ASSERT_TRUE(testsupport::have_program("hledger")) << "scripts/install-deps installs hledger";
    two_months();
    mui::CashBank& s = show<mui::CashBank>("cashbank");
    // Cash and the four accounts whose ids two_months keeps.
    ASSERT_EQ(s.accounts.size(), 5u);

    const testsupport::TempDir dir;
    const std::string journal = dir.str("books.journal");
    rt::write_journal(books(), journal);
    for (const mui::CashAccount& a : s.accounts) {
        const std::string account = rt::account_of(books(), a.ledger);
        SCOPED_TRACE(account);
        std::string quoted;  // the account as an hledger query: a regular expression
        for (char ch : account) {
            // Escapes the characters that have a meaning in a regular expression, so "A.B" is
            // searched as "A\.B" and the dot matches only a dot.
            if (std::string(".^$*+?()[]{}|\\").find(ch) != std::string::npos) quoted += '\\';
            quoted += ch;
        }
        // The anchors keep out accounts that merely contain this name. The single quotes keep the
        // shell from touching the $ and the backslashes, which requires a name without an
        // apostrophe.
        const std::string pattern = "'^" + quoted + "$'";
        const testsupport::CommandRun bal =
            testsupport::run_command("hledger -f " + journal + " bal -N --flat -O csv " + pattern);
        ASSERT_EQ(bal.status, 0) << bal.output;
        // Stays 0 when no row matches, since hledger leaves accounts with a zero balance out of
        // its list.
        std::int64_t want = 0;
        for (const auto& row : csv_rows(bal.output))
            if (row.size() == 2 && row[0] == account) want = paise_of(row[1]);
        EXPECT_EQ(a.balance, want) << bal.output;

        // The running balance after each voucher, read in the section.
        s.click_account(a);
        h.repaint();
        // Makes sure the rows now belong to the clicked account and not to the one before it.
        ASSERT_EQ(s.rows_for, a.ledger);
        const testsupport::CommandRun reg =
            testsupport::run_command("hledger -f " + journal + " reg -O csv " + pattern);
        ASSERT_EQ(reg.status, 0) << reg.output;
        std::map<std::string, std::int64_t> after;  // "voucher <id>" -> the total after it
        std::size_t lines = 0;
        for (const auto& row : csv_rows(reg.output)) {
            // A register row has seven columns, with the description at 3 and the running total at
            // 6; the header row is skipped.
            if (row.size() < 7 || row[0] == "txnidx") continue;
            after[row[3]] = paise_of(row[6]);
            ++lines;
        }
        // The opening line of the journal is a line of hledger's, not of the section.
        const std::size_t openings = after.count("Opening balances");
        // The loop below looks up only the rows the section has, so this count is what catches a
        // voucher it left out.
        ASSERT_EQ(s.rows.size() + openings, lines);
        for (const mui::CashRow& r : s.rows) {
            const auto it = after.find("voucher " + std::to_string(r.voucher));
            ASSERT_NE(it, after.end()) << r.voucher;
            EXPECT_EQ(r.balance, it->second) << "voucher " << r.voucher;
        }
    }
}

TEST_F(CashBankOutside, ViewingLeavesTheFileAsItWas) {
    ASSERT_TRUE(testsupport::have_program("sqlite3")) << "scripts/install-deps installs sqlite3";
    two_months();
    // Made before the first dump, so that the ledger itself is no difference between the two.
    const std::int64_t seeded = make_ledger("Bank Account", "Bank Accounts");
    const std::string dump = "sqlite3 '" + db_path + "' .dump";
    const testsupport::CommandRun before = testsupport::run_command(dump);
    ASSERT_EQ(before.status, 0) << before.output;

    mui::CashBank& s = show<mui::CashBank>("cashbank");
    // Walks a copy, so the loop does not depend on s.accounts staying untouched during clicks and
    // paints.
    for (const mui::CashAccount& a : std::vector<mui::CashAccount>(s.accounts)) {
        s.click_account(a);
        h.move(h.app().sidebar_w + 300, 560);
        h.wheel(-120);
        h.repaint();
    }
    const testsupport::CommandRun after = testsupport::run_command(dump);
    ASSERT_EQ(after.status, 0) << after.output;
    // Compared as a bool so that a failure prints the short message and not two whole dumps.
    EXPECT_TRUE(before.output == after.output) << "viewing changed the company file";

    const testsupport::CommandRun name = testsupport::run_command(
        "sqlite3 '" + db_path + "' \"SELECT name FROM ledgers WHERE id=" + std::to_string(seeded) + "\"");
    ASSERT_EQ(name.status, 0) << name.output;
    EXPECT_EQ(name.output, "Bank Account\n");
}

}  // namespace
}  // namespace mcash_test
