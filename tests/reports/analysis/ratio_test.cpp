// Ratio analysis: the principal group balances and the nine ratios, the
// worked example of the receivables turnover, and the ratios whose
// denominator is zero.
#include <gtest/gtest.h>

#include "foundation/util.h"
#include "reports/dashboard.h"
#include "tests/books/voucher_fixture.h"

using namespace reports;

namespace {

class Ratios : public vt::Company {
public:
    void SetUp() override {
        vt::Company::SetUp();
        forget_figures();
    }
    RTable run(int from = 20260401, int to = 20270331) {
        RQuery q;
        q.key = "ratio";
        q.from = from;
        q.to = to;
        return run_report(b, q);
    }
    static std::map<std::string, std::string> cells(const RSection& s) {
        std::map<std::string, std::string> out;
        for (const RRow& r : s.rows) out[r.cells.at(0)] = r.cells.at(1);
        return out;
    }
};

// Sales of 1,20,000.00 in a year of 365 days with 10,000.00 left owing:
// 365 x 10,000 / 1,20,000 = 30.4, shown as 30 days.
TEST_F(Ratios, AYearOfTradingGivesTheGroupsAndRatios) {
    const std::int64_t capital = ledger("Capital", "Capital Account", -5000000);
    const std::int64_t loan = ledger("Bank Loan", "Secured Loans");
    exec_sql(b.db, "UPDATE ledgers SET opening=5000000 WHERE id=" + std::to_string(cash));
    b.load_masters();
    (void)capital;
    save(voucher("Sales", 20260501, {{debtor, 12000000}, {sales, -12000000}}, debtor));
    save(voucher("Receipt", 20260601, {{bank, 11000000}, {debtor, -11000000}}, debtor));
    save(voucher("Purchase", 20260701, {{purchase, 9000000}, {creditor, -9000000}}, creditor));
    save(voucher("Payment", 20260801, {{expense, 1000000}, {cash, -1000000}}));
    save(voucher("Receipt", 20260901, {{bank, 2000000}, {loan, -2000000}}));
    const RTable t = run();
    EXPECT_EQ(t.title, "Ratio Analysis");
    EXPECT_EQ(t.subtitle, "Test Traders  1-Apr-26 to 31-Mar-27");
    ASSERT_EQ(t.sections.size(), 2u);
    EXPECT_EQ(t.sections[0].headers, (std::vector<std::string>{"Principal Groups", ""}));
    EXPECT_EQ(t.sections[1].headers, (std::vector<std::string>{"Principal Ratios", ""}));
    // Current assets: cash 40,000.00, bank 1,30,000.00, debtors 10,000.00;
    // current liabilities (-)90,000.00; no stock.
    const std::map<std::string, std::string> groups = cells(t.sections[0]);
    const std::map<std::string, std::string> want_groups = {
        {"Working Capital", "90,000.00"},     {"Cash-in-Hand", "40,000.00"},  {"Bank Accounts", "1,30,000.00"},
        {"Sundry Debtors", "10,000.00"},      {"Sundry Creditors", "90,000.00"}, {"Sales Accounts", "1,20,000.00"},
        {"Purchase Accounts", "90,000.00"},   {"Stock-in-Hand", "0.00"},      {"Nett Profit", "20,000.00"},
    };
    EXPECT_EQ(groups, want_groups);
    // Equity: profit 20,000.00 and capital 50,000.00; debt 90,000 + 20,000.
    const std::map<std::string, std::string> ratios = cells(t.sections[1]);
    const std::map<std::string, std::string> want_ratios = {
        {"Current Ratio", "2.00 : 1"},          {"Quick Ratio", "2.00 : 1"},
        {"Debt/Equity Ratio", "1.57 : 1"},      {"Gross Profit %", "25.00 %"},
        {"Nett Profit %", "16.67 %"},           {"Operating Cost %", "83.33 %"},
        {"Recv. Turnover in days", "30 days"},  {"Return on Investment %", "28.57 %"},
        {"Inventory Turnover", "-"},
    };
    EXPECT_EQ(ratios, want_ratios);
    // The rows keep the order of their tables.
    EXPECT_EQ(t.sections[0].rows.front().cells[0], "Working Capital");
    EXPECT_EQ(t.sections[1].rows.back().cells[0], "Inventory Turnover");
}

TEST_F(Ratios, ZeroDenominatorsShowADash) {
    // Nothing at all: no liabilities, no sales, no stock, no equity.
    std::map<std::string, std::string> r = cells(run().sections[1]);
    for (const char* label : {"Current Ratio", "Quick Ratio", "Debt/Equity Ratio", "Gross Profit %", "Nett Profit %",
                              "Operating Cost %", "Return on Investment %", "Inventory Turnover"})
        EXPECT_EQ(r[label], "-") << label;
    EXPECT_EQ(r["Recv. Turnover in days"], "0 days");
    // A loss that cancels the capital exactly: equity 0.
    ledger("Capital", "Capital Account", -100000);
    exec_sql(b.db, "UPDATE ledgers SET opening=100000 WHERE id=" + std::to_string(cash));
    b.load_masters();
    save(voucher("Payment", 20260801, {{expense, 100000}, {cash, -100000}}));
    forget_figures();
    r = cells(run().sections[1]);
    EXPECT_EQ(r["Debt/Equity Ratio"], "-");
    EXPECT_EQ(r["Return on Investment %"], "-");
    // Without a group named Loans (Liability) the current liabilities alone
    // are the debt.
    save(voucher("Purchase", 20260901, {{purchase, 50000}, {creditor, -50000}}, creditor));
    exec_sql(b.db, "UPDATE groups SET name='Borrowings' WHERE name='Loans (Liability)'");
    b.load_masters();
    forget_figures();
    r = cells(run().sections[1]);
    EXPECT_EQ(r["Debt/Equity Ratio"], "-1.00 : 1");  // 500.00 of creditors over an equity of (-)500.00
}

}  // namespace
