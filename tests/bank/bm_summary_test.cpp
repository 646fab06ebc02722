// The statement summary (totals by kind, rows without a proposal, recurring
// payments), the bank ledger proposed for a statement, and the statement's
// balance before a date.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "bank/match.h"
#include "tests/bank/bm_fixture.h"

namespace {

// Checks the bank module's read-only answers about a statement: its summary, its balance before a
// date, and the company ledger proposed for it. The summary tests build matches through this
// helper, put them in a result and compare what summarise_statement returns; the balance test
// works on a statement directly, and the ledger tests first save ledgers in a fixture company.
// Amounts are whole paise, negative for money out, and dates are integers in yyyymmdd form. An
// empty basis marks a row that has no proposal, and include set to false marks one to be left out
// of the totals.
bank::BankMatch bm_summary_row(int date, const std::string& narration, std::int64_t amount,
                               const std::string& basis = "", bool include = true) {
    bank::BankMatch m;
    m.row = bm::txn(date, narration, amount);
    m.basis = basis;
    m.include = include;
    return m;
}

TEST(BmSummary, TotalsByKind) {
    bank::BankMatchResult r;
    r.matches = {
        bm_summary_row(20260405, "SMS ALERT CHGS", -5900, "charges"),  // has a basis: not unassigned
        bm_summary_row(20260405, "MIN BAL CHG", -10000),
        bm_summary_row(20260406, "SB INT", 1234),
        bm_summary_row(20260407, "EMI 12", -2500000, "EMI"),
        bm_summary_row(20260408, "LOAN DISB 1", 9000000, "loan"),
        bm_summary_row(20260409, "CASH DEP", 50000, "cash"),
        bm_summary_row(20260409, "ATM WDL", -20000, "cash"),
        bm_summary_row(20260410, "UPI/CR/1/A/SBIN/a@ybl", 300),
        bm_summary_row(20260410, "UPI/DR/2/B/SBIN/b@ybl", -700),
        bm_summary_row(20260411, "CHQ 1", -100000),
        bm_summary_row(20260412, "SMS ALERT CHGS", -9999, "", false),  // already in the books
    };
    const bank::StatementSummary s = bank::summarise_statement(r);
    // Both the row with a basis and the one recognised by its narration count: 5900 + 10000 =
    // 15900. The 9999 row is not included, so it adds to neither the sum nor the count. Totals are
    // magnitudes, though the rows are negative.
    EXPECT_EQ(s.charges, 15900);
    EXPECT_EQ(s.charges_count, 2);
    EXPECT_EQ(s.interest, 1234);
    EXPECT_EQ(s.interest_count, 1);
    EXPECT_EQ(s.emi, 2500000);
    EXPECT_EQ(s.emi_count, 1);
    EXPECT_EQ(s.loan, 9000000);
    EXPECT_EQ(s.cash_in, 50000);
    // Cash rows are split by sign, so the deposit and the withdrawal stay in separate totals
    // instead of netting to 30000.
    EXPECT_EQ(s.cash_out, 20000);
    EXPECT_EQ(s.upi_in, 300);
    EXPECT_EQ(s.upi_out, 700);
    EXPECT_EQ(s.upi_count, 2);
    // Being unassigned is independent of the kind: the interest, UPI and second charge rows are
    // counted here as well as in their own totals. Only included rows with an empty basis qualify,
    // which leaves out the EMI, loan and cash rows.
    EXPECT_EQ(s.unassigned, 10000 + 1234 + 300 + 700 + 100000);
    EXPECT_EQ(s.unassigned_count, 5);
    EXPECT_TRUE(s.recurring.empty());
}

TEST(BmSummary, RecurringPayments) {
    const std::string rent = "NEFT/N1/HDFC-XXXXXX4321-SHREE TRADERS/rent";
    struct Case {
        const char* name;
        std::vector<bank::BankMatch> rows;
        std::vector<std::string> expected;
    };
    // A payment recurs when the same key and exact amount go out in at least two different months.
    // The months need not be adjacent: the 50 paise charge in April and July gives "0.50 in 2
    // months". Two payments in April alone give nothing, nor do 500000 and 500001 a month apart.
    const std::vector<Case> cases{
        {"same amount in three months",
         {bm_summary_row(20260405, rent, -2500000), bm_summary_row(20260505, rent, -2500000),
          bm_summary_row(20260605, rent, -2500000)},
         {"shree traders xx4321: 25,000.00 in 3 months"}},
        {"twice in one month", {bm_summary_row(20260405, rent, -500000), bm_summary_row(20260425, rent, -500000)}, {}},
        {"a paisa apart", {bm_summary_row(20260405, rent, -500000), bm_summary_row(20260505, rent, -500001)}, {}},
        {"money in is no payment", {bm_summary_row(20260405, rent, 500000), bm_summary_row(20260505, rent, 500000)}, {}},
        {"monthly upi", {bm_summary_row(20260405, "UPI/DR/1/A/SBIN/abcd@ybl", -500), bm_summary_row(20260505, "UPI/DR/2/A/SBIN/abcd@ybl", -500)}, {}},
        {"no key", {bm_summary_row(20260405, "12", -500), bm_summary_row(20260505, "12", -500)}, {}},
        {"ordered by key then amount",
         {bm_summary_row(20260405, "ZED RENT", -100), bm_summary_row(20260505, "ZED RENT", -100),
          bm_summary_row(20260405, "AMC CHARGES", -900), bm_summary_row(20260505, "AMC CHARGES", -900),
          bm_summary_row(20260405, "AMC CHARGES", -50), bm_summary_row(20260705, "AMC CHARGES", -50)},
         {"amc charges: 0.50 in 2 months", "amc charges: 9.00 in 2 months", "zed rent: 1.00 in 2 months"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bank::BankMatchResult r;
        r.matches = c.rows;
        // The whole vector is compared, so the order of the lines matters as well as their text;
        // amounts under one key sort by value, 0.50 before 9.00.
        EXPECT_EQ(bank::summarise_statement(r).recurring, c.expected);
    }
}

TEST(BmSummary, SumsHoldInsteadOfOverflowing) {
    bank::BankMatchResult r;
    // Two of these together exceed the 64-bit range, so the charge total must stop at the maximum.
    // The minimum value in the last row has no positive counterpart in 64 bits, so taking its
    // magnitude by plain negation would overflow too.
    const std::int64_t huge = std::numeric_limits<std::int64_t>::max() - 5;
    r.matches = {bm_summary_row(20260405, "SMS CHG", -huge), bm_summary_row(20260405, "SMS CHG", -huge),
                 bm_summary_row(20260405, "CHQ", std::numeric_limits<std::int64_t>::min())};
    const bank::StatementSummary s = bank::summarise_statement(r);
    EXPECT_EQ(s.charges, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(s.unassigned, std::numeric_limits<std::int64_t>::max());
}

TEST(BmSummary, BalanceBefore) {
    // Two rows share 20260405, so a date after it must take in both, in statement order.
    bank::BankStatement s = bm::statement_of({bm::txn(20260403, "A", 500), bm::txn(20260405, "B", -100),
                                              bm::txn(20260405, "C", 70), bm::txn(20260409, "D", 9)});
    s.opening = 1000;
    // Without this printed balance the running value after the second row would be 1000 + 500 -
    // 100 = 1400. With it the count restarts at 2000, and the next row's 70 gives 2070.
    s.txns[1].has_balance = true;
    s.txns[1].balance = 2000;  // a printed balance sets the value, whatever the amounts say
    struct Case {
        const char* name;
        int date;
        std::int64_t expected;
    };
    // Only rows dated strictly before the given date count: on 20260403 the first row is still
    // outside, leaving the opening 1000. A date past the last row gives 2070 + 9 = 2079.
    const std::vector<Case> cases{
        {"first row on the date", 20260403, 1000}, {"after the first row", 20260404, 1500},
        {"after a printed balance and a row", 20260406, 2070}, {"past the end", 20270101, 2079},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(s.balance_before(c.date), c.expected);
    }
    // An opening of 10 plus the largest amount would overflow, so the balance is held at the
    // maximum.
    bank::BankStatement big = bm::statement_of({bm::txn(20260403, "A", std::numeric_limits<std::int64_t>::max())});
    big.opening = 10;
    EXPECT_EQ(big.balance_before(20260404), std::numeric_limits<std::int64_t>::max());
}

// TEST_F uses the fixture's class name as the suite name, so this empty subclass gives the ledger
// tests a suite of their own on top of BmCompany's setup.
class BmBankLedger : public bm::BmCompany {};

TEST_F(BmBankLedger, ProposedForTheStatement) {
    // In list order: HDFC 1234, HDFC Current, ICICI OD, SBI Savings.
    const std::int64_t sbi = ledger("SBI Savings", "Bank Accounts", [](Ledger& l) { l.bank_acno = "3012 0099 5678"; });
    // Created after the SBI ledger yet expected as the fallback, so a choice by creation order
    // would fail. It has no account number set here, which leaves the digits in its name to match
    // on.
    const std::int64_t hdfc1234 = ledger("HDFC 1234", "Bank Accounts");
    const std::int64_t od = ledger("ICICI OD", "Bank OD A/c", [](Ledger& l) { l.bank_acno = "000777"; });
    struct Case {
        const char* name;
        std::string account, bank;
        std::int64_t expected;
    };
    // Digits at the end of the account are tried before the bank name, and at least four are
    // needed. "XX234" would otherwise fit the end of HDFC 1234, but with three digits the bank
    // name picks ICICI OD. "0777" is long enough and matches the end of 000777.
    const std::vector<Case> cases{
        {"digits of the name count", "XXXXXXXX1234", "", hdfc1234},
        {"account number digits", "30120099****5678", "STATE BANK OF INDIA", sbi},
        {"digits beat an earlier bank name", "XXXX5678", "HDFC", sbi},
        {"three digits never match; the bank name decides", "XX234", "ICICI", od},
        {"bank name cut at eight letters", "", "SBI SAVINGS BRANCH", sbi},
        {"nothing matches: first under Bank Accounts", "99999", "AXIS BANK", hdfc1234},
        {"overdraft by digits", "0777", "", od},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bank::BankStatement s;
        s.account = c.account;
        s.bank = c.bank;
        EXPECT_EQ(bank::bank_ledger_for(b, s), c.expected);
    }
}

TEST_F(BmBankLedger, OverdraftIsNeverTheFallback) {
    // The ledger is edited as a local copy, so the new group takes effect for the lookup only once
    // save_ledger has run.
    Ledger l = led(bank);
    l.grp = b.group_id_by_name("Bank OD A/c");
    b.save_ledger(l);
    bank::BankStatement s;
    s.account = "4444";
    // 0 means no proposal: an overdraft ledger can be found by a match, as in the test above, but
    // is not picked when nothing matches.
    EXPECT_EQ(bank::bank_ledger_for(b, s), 0);
}

}  // namespace
