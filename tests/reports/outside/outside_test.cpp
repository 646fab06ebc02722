// The fixture company exported as a plain-text journal: its trial balance,
// balance sheet, profit and loss account and every ledger's balance equal
// what hledger (bal, bs, is) and ledger (bal) make of the journal, to the
// paisa, in both financial years.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>

#include "foundation/util.h"
#include "reports/report.h"
#include "reports/screen.h"
#include "tests/reports/fixture.h"
#include "tests/reports/outside/journal.h"
#include "tests/support/test_support.h"
#include "tests/support/run_command.h"

using namespace reports;

namespace {

// Hands back only what the command printed; its exit status is dropped, so callers judge a run by
// the text.
std::string run_tool(const std::string& cmd) { return testsupport::run_command(cmd).output; }

// "account","amount" lines of hledger's CSV output (quotes removed).
std::map<std::string, std::int64_t> csv_pairs(const std::string& text) {
    std::map<std::string, std::int64_t> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Five characters is the shortest row of two quoted fields, "","".
        if (line.size() < 5 || line.front() != '"') continue;
        const auto mid = line.find("\",\"");
        if (mid == std::string::npos) continue;
        const std::string name = line.substr(1, mid - 1);
        // Skips the three characters between the fields and drops the closing quote: in
        // "a:b","1.50" mid is 4 and the size 12, so four characters are taken from 7, giving 1.50.
        const std::string value = line.substr(mid + 3, line.size() - mid - 4);
        bool ok = false;
        const std::int64_t v = parse_amount_text(value, &ok);
        // Rows whose second field is no amount are left out, so a heading row never becomes an
        // account.
        if (ok) out[name] = v;
    }
    return out;
}

// account<TAB>amount lines of ledger's output.
std::map<std::string, std::int64_t> tab_pairs(const std::string& text) {
    std::map<std::string, std::int64_t> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const auto tab = line.find('\t');
        if (tab == std::string::npos) continue;
        // No check of the amount here: the format passed to ledger prints nothing but account and
        // quantity.
        out[line.substr(0, tab)] = parse_amount_text(line.substr(tab + 1));
    }
    return out;
}

std::string iso(int d) { return rt::journal_date(d); }
// Both tools take the -e date as the first day left out, while a report's last day counts: a year
// to 20270331 is asked for with -e 2027-04-01.
std::string next_day(int d) { return iso(add_days(d, 1)); }

class Outside : public ::testing::Test {
public:
    testsupport::TempDir dir;
    Books b;
    rt::Fixture fx;
    // The path of the exported file, not its text.
    std::string journal;

    void SetUp() override {
        // The skip returns from SetUp before any company is built, and the test body does not run.
        if (run_tool("hledger --version").find("hledger") == std::string::npos ||
            run_tool("ledger --version").find("Ledger") == std::string::npos)
            GTEST_SKIP() << "hledger and ledger are not installed (scripts/install-deps)";
        std::filesystem::create_directories(dir.path() / "10001");
        fx = rt::build_fixture(b, (dir.path() / "10001" / "books.db").string());
        journal = (dir.path() / "books.journal").string();
        // The journal is a copy of the books at this moment, so it must be written after the
        // fixture is complete; a voucher saved later would be in the reports only.
        rt::write_journal(b, journal);
    }

    RTable report(const std::string& key, int from, int to, std::int64_t id = 0) {
        RQuery q;
        q.key = key;
        q.from = from;
        q.to = to;
        q.id = id;
        return run_report(b, q);
    }
    // The arguments reach the shell unquoted, so one string can hold several options and account
    // patterns.
    std::string hledger(const std::string& args) { return run_tool("hledger -f '" + journal + "' " + args + " -O csv"); }
};

TEST_F(Outside, TrialBalanceEqualsHledgerBalByPrimaryGroup) {
    for (const auto& [from, to] : {std::pair{20260401, 20270331}, std::pair{20270401, 20280331}}) {
        SCOPED_TRACE(from);
        // Position groups carry everything up to the end; income and expense
        // groups only the financial year.
        auto pos = csv_pairs(hledger("bal --depth 2 -e " + next_day(to) + " ^assets ^liabilities"));
        auto flow = csv_pairs(hledger("bal --depth 2 -b " + iso(from) + " -e " + next_day(to) + " ^revenues ^expenses"));
        const RTable tb = report("tb", from, to);
        int matched = 0;
        for (const RRow& r : tb.sections[0].rows) {
            const Group* g = b.group_by_name(r.cells[0]);
            // Rows that name no group, such as Profit & Loss A/c, are not compared here.
            if (!g) continue;
            const char* top = g->nature == 'A' ? "assets:" : g->nature == 'L' ? "liabilities:" : g->nature == 'I' ? "revenues:" : "expenses:";
            auto& m = (g->nature == 'A' || g->nature == 'L') ? pos : flow;
            // Debit less credit, the sign the journal uses: a credit balance of 200.00 becomes
            // -200.00.
            const std::int64_t ours = parse_amount_text(r.cells[1]) - parse_amount_text(r.cells[2]);
            // An account that hledger leaves out is added by the look-up as 0, so the report's
            // figure must then be nil too.
            EXPECT_EQ(ours, m[top + g->name]) << g->name;
            ++matched;
        }
        // Without this the test would pass even if no row had been recognised as a group.
        EXPECT_GE(matched, 9);
        // The profit brought forward is what hledger finds in the income and
        // expense accounts before the year.
        const RRow* pl = nullptr;
        for (const RRow& r : tb.sections[0].rows)
            if (r.cells[0] == "Profit & Loss A/c") pl = &r;
        const auto before = csv_pairs(hledger("bal --depth 1 -e " + iso(from) + " ^revenues ^expenses"));
        std::int64_t earlier = 0;
        // The total row repeats the accounts and would double the sum. Revenues of -500.00 and
        // expenses of 300.00 give -200.00: a profit is a credit.
        for (const auto& [k, v] : before) earlier += k == "total" || k == "Total:" ? 0 : v;
        if (earlier == 0) {
            EXPECT_EQ(pl, nullptr);
        } else {
            ASSERT_NE(pl, nullptr);
            EXPECT_EQ(parse_amount_text(pl->cells[1]) - parse_amount_text(pl->cells[2]), earlier);
        }
    }
}

TEST_F(Outside, BalanceSheetAndProfitAndLossEqualHledgerBsAndIs) {
    for (const auto& [from, to] : {std::pair{20260401, 20270331}, std::pair{20270401, 20280331}}) {
        SCOPED_TRACE(from);
        const auto bs = hledger("bs -e " + next_day(to));
        // hledger bs: the assets total, then the liabilities total, then Net.
        std::vector<std::int64_t> totals;
        std::int64_t net = 0;
        std::istringstream in(bs);
        std::string line;
        while (std::getline(in, line)) {
            // The amount starts after the nine characters "total"," and ends before the closing
            // quote; for "Net:"," the offset is eight.
            if (line.rfind("\"total\",", 0) == 0) totals.push_back(parse_amount_text(line.substr(9, line.size() - 10)));
            if (line.rfind("\"Net:\",", 0) == 0) net = parse_amount_text(line.substr(8, line.size() - 9));
        }
        // Stops the test before totals is indexed if hledger's layout is not as expected.
        ASSERT_EQ(totals.size(), 2u) << bs;
        const RTable t = report("bs", from, to);
        const RSection& liab = t.sections[0];
        const RSection& assets = t.sections[1];
        EXPECT_EQ(parse_amount_text(assets.total.cells[1]), totals[0]);
        std::int64_t groups = 0, profit = 0;
        for (const RRow& r : liab.rows) {
            // Only the outermost rows are added, so that a row nested under a group is not counted
            // on top of it.
            if (r.level != 0) continue;
            if (r.cells[0] == "Profit & Loss A/c")
                profit = parse_amount_text(r.cells[1]);
            else
                groups += parse_amount_text(r.cells[1]);
        }
        EXPECT_EQ(groups, totals[1]);
        // The journal has no closing entries, so profit stays in the revenue and expense accounts
        // and hledger shows it as Net: assets of 1000.00 and liabilities of 800.00 leave 200.00.
        EXPECT_EQ(profit, net);

        const auto is = hledger("is -b " + iso(from) + " -e " + next_day(to));
        std::int64_t is_net = 0;
        std::istringstream in2(is);
        while (std::getline(in2, line))
            if (line.rfind("\"Net:\",", 0) == 0) is_net = parse_amount_text(line.substr(8, line.size() - 9));
        const RTable pl = report("pl", from, to);
        std::int64_t nett = 0;
        for (const RRow& r : pl.sections[0].rows)
            if (r.cells[0] == "Nett Profit") nett = parse_amount_text(r.cells[1]);
        // A loss stands in the other section as a positive figure; it is negated to match
        // hledger's Net, so a loss of 50.00 is compared as -50.00. With neither row, nett stays 0.
        for (const RRow& r : pl.sections[1].rows)
            if (r.cells[0] == "Nett Loss") nett = -parse_amount_text(r.cells[1]);
        EXPECT_EQ(nett, is_net);
    }
}

TEST_F(Outside, EveryLedgerBalanceEqualsLedgerBal) {
    const int to = 20280331;
    // No -b date, so these balances include the opening ones. --flat gives each account a line
    // with its full name, the key used below.
    const auto pos = tab_pairs(run_tool("ledger -f '" + journal + "' bal -e 2028/04/01 --flat --no-total --format "
                                        "'%(account)\\t%(quantity(display_total))\\n' ^assets ^liabilities"));
    // Income and expense accounts start afresh each year, so -b must be the same day as the
    // report's from.
    const auto flow = tab_pairs(run_tool("ledger -f '" + journal + "' bal -b 2027/04/01 -e 2028/04/01 --flat "
                                         "--no-total --format '%(account)\\t%(quantity(display_total))\\n' ^revenues "
                                         "^expenses"));
    int checked = 0;
    for (const Ledger& l : b.ledgers) {
        if (l.reserved) continue;
        const RTable t = report("ledger", 20270401, to, l.id);
        const RRow& close = t.sections[0].tail[0];
        const std::int64_t ours = parse_amount_text(close.cells[4]) - parse_amount_text(close.cells[5]);
        const std::string account = rt::account_of(b, l.id);
        // The same account_of named the accounts in the journal, so its prefix picks the map and
        // its full text is the key.
        const auto& m = account.rfind("assets:", 0) == 0 || account.rfind("liabilities:", 0) == 0 ? pos : flow;
        const auto it = m.find(account);
        // ledger leaves out accounts with a nil balance, so a missing one counts as 0.
        EXPECT_EQ(ours, it == m.end() ? 0 : it->second) << l.name;
        ++checked;
    }
    // Guards against a pass in which nearly every ledger was skipped as reserved.
    EXPECT_GE(checked, 15);
}

}  // namespace
