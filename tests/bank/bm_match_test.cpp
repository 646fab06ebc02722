// Ledger matching: the order of the tests that propose a ledger, rows already
// in the books, the analysis of unmatched rows and its threshold, the three
// UPI modes, voucher types and the opening balances of a matching.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bank/match.h"
#include "foundation/db.h"
#include "foundation/text.h"
#include "tests/bank/bm_fixture.h"

namespace {

// Drives the statement matching over small made-up companies and checks, row by row, the ledger
// proposed, the basis given for it and whether the row is to be booked. A fixture opens fresh
// books and saves ledgers that compete for the same narrations; a test then hands rows to match,
// which gives the results back in row order. Matching can itself add ledgers to the books, so a
// test that needs a clean start calls SetUp again and must drop ledger pointers taken before. The
// last part compares the matching with a slow, literal walk over the ledger list on pseudo-random
// data.
class BmMatch : public bm::BmCompany {
public:
    std::int64_t shree = 0, kaveri = 0, kaveri_short = 0, ganesh = 0, ravi = 0, power = 0, petrol = 0, rent = 0, interest = 0;

    // The base SetUp has to run first, because it opens the books that the ledgers below are saved
    // into. A test may call this again in its body: the base then opens a new file and all the ids
    // here are set anew, so ids copied earlier must not be used after it.
    void SetUp() override {
        BmCompany::SetUp();
        // Three ways to find one party: a full UPI id, a plain account number of 14 digits and a
        // phone. The account ends in 6789, which the test of masked numbers relies on.
        shree = ledger("Shree Traders", "Sundry Creditors", [](Ledger& l) {
            l.upi = "shree.t@oksbi";
            l.bank_acno = "50100123456789";
            l.phone = "9876543210";
        });
        // The id has no domain, so it is to match kaveri at any bank. The dashes in the account
        // number do not count: its digits are 123456789012, and a masked XX9012 fits their end.
        kaveri = ledger("Kaveri Foods", "Sundry Debtors", [](Ledger& l) {
            l.upi = "kaveri";
            l.bank_acno = "1234-5678-9012";
        });
        // This name lies inside "Kaveri Foods", so a narration with the longer name contains both
        // and the longest key has to win.
        kaveri_short = ledger("Kaveri", "Sundry Debtors");
        ganesh = ledger("Ganesh", "Sundry Creditors", [](Ledger& l) { l.alias = "Vinayak Stores"; });
        ravi = ledger("Ravi Kumar", "Sundry Creditors", [](Ledger& l) { l.upi = "ravi.k@ybl"; });
        power = ledger("Power Bill", "Indirect Expenses");
        petrol = ledger("Petrol", "Indirect Expenses");
        rent = ledger("Rent", "Indirect Expenses");
        interest = ledger("Interest Income", "Indirect Incomes");
        // One rule to a line: the UPI handle, a tab, the ledger name. It points ravi.k away from
        // Ravi Kumar, who lists that very id, so the rule and the UPI test disagree and the basis
        // shows which ran first.
        b.set_meta("bank_rules", "ravi.k\tKaveri Foods\n");
    }
};

struct BmChainCase {
    const char* name;
    std::string narration;
    std::int64_t amount;
    std::string ledger;  // expected ledger name
    std::string basis;
};

// Each row could be explained by several tests; the first in the chain decides.
TEST_F(BmMatch, ChainOfTestsInOrder) {
    // Where tests compete, the narration carries the evidence of both. In the row with
    // 50100123456789 and KAVERI FOODS, the number leads to Shree Traders and the name to Kaveri
    // Foods; the account test runs earlier, so Shree Traders is expected. In the row of equal
    // lengths Ganesh wins although Kaveri was saved before it, so the order that counts is that of
    // the ledger list and not of saving. A new ledger in SetUp whose name occurs in one of these
    // narrations can change the expected answers.
    const std::vector<BmChainCase> cases{
        {"a rule beats the party's UPI id", "UPI/DR/11/RAVI/SBIN/ravi.k@ybl/x", -10000, "Kaveri Foods", "remembered"},
        {"upi handle matches a listed full id", "UPI/DR/12/SHREE TRADERS/SBIN/shree.t@okhdfc/x", -20000,
         "Shree Traders", "UPI shree.t"},
        {"a bare listed handle matches any domain", "paid kaveri@ybl 50100123456789", 30000, "Kaveri Foods",
         "UPI kaveri@ybl"},
        {"account number before the name", "NEFT CR 50100123456789 FROM KAVERI FOODS", -40000, "Shree Traders",
         "A/c 50100123456789"},
        {"masked account of one party", "IMPS/123/ICIC-XX9012-K FOODS", 50000, "Kaveri Foods", "A/c ...9012"},
        {"mobile number", "IMPS 9876543210 PAYMENT", -60000, "Shree Traders", "phone 9876543210"},
        {"longest name key wins", "NEFT FROM KAVERI FOODS PVT", 70000, "Kaveri Foods", "name"},
        {"a party of six letters", "BY CLG KAVERI", 80000, "Kaveri", "name"},
        {"equal lengths: the first in the list", "BY CLG KAVERI GANESH", 80100, "Ganesh", "name"},
        {"an alias counts", "VINAYAK STORES BILL 12", -80200, "Ganesh", "name"},
        {"a non-party needs seven", "POWER BILL APRIL", -90000, "Power Bill", "name"},
        {"a non-party of six never", "PETROL PUMP HP", -10100, "Suspense Out", ""},
        {"a ledger of four letters never", "RENT FOR APRIL", -10200, "Suspense Out", ""},
        {"cash deposit, money in", "CASH DEPOSIT BRANCH", 10300, "Cash", "cash"},
        {"cash deposit, money out too", "CASH DEPOSIT REVERSED", -10400, "Cash", "cash"},
        {"atw", "ATW/1234/MG ROAD", -10500, "Cash", "cash"},
        {"charges without a charges ledger", "SMS ALERT CHGS", -5900, "Suspense Out", ""},
        {"interest keyword", "SB INT CREDIT", 1234, "Interest Income", "interest"},
        {"interest keyword only for money in", "SB INT REVERSED", -1234, "Suspense Out", ""},
        {"nothing", "CHQ 123456", 10600, "Suspense In", ""},
    };
    // All the rows go through one matching, in the order of the cases, so index i stands for the
    // same case in both lists. Nothing has been booked in this company, which is why include must
    // be true for each row.
    std::vector<bank::BankTxn> rows;
    for (const BmChainCase& c : cases) rows.push_back(bm::txn(20260410, c.narration, c.amount));
    const bank::BankMatchResult r = match(rows);
    ASSERT_EQ(r.matches.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(b.ledger_name(r.matches[i].ledger), cases[i].ledger);
        EXPECT_EQ(r.matches[i].basis, cases[i].basis);
        EXPECT_TRUE(r.matches[i].include);
    }
}

TEST_F(BmMatch, RuleOfAMissingLedgerIsPassedOver) {
    // Two rules share the key ravi.k. The first names a ledger that does not exist, so the search
    // has to go on to the second instead of stopping at the first key that fits.
    b.set_meta("bank_rules", "ravi.k\tGone Ledger\nravi.k\tPower Bill\nzed\tGone\n");
    const auto r = match({bm::txn(20260410, "UPI/DR/11/RAVI/SBIN/ravi.k@ybl/x", -100)});
    EXPECT_EQ(r.matches[0].ledger, power);
    EXPECT_EQ(r.matches[0].basis, "remembered");

    // Now no rule for the key leads to a ledger, and the row must fall through to the later tests
    // as if it had no rule. The rules are changed between two matchings of the same open books, so
    // they must be read afresh for each matching.
    b.set_meta("bank_rules", "ravi.k\tGone Ledger\n");
    const auto r2 = match({bm::txn(20260410, "UPI/DR/11/RAVI/SBIN/ravi.k@ybl/x", -100)});
    EXPECT_EQ(r2.matches[0].ledger, ravi);  // the UPI test runs
    EXPECT_EQ(r2.matches[0].basis, "UPI ravi.k");
}

TEST_F(BmMatch, MaskedNumberOfTwoPartiesMatchesNone) {
    // Its digits end in 6789, as do those of Shree Traders' 50100123456789. With two candidates
    // the tail proves nothing, so the row must stay on the default ledger rather than take the
    // first one found. The narration holds neither party's name, so no later test can settle it.
    ledger("Om Stores", "Sundry Debtors", [](Ledger& l) { l.bank_acno = "999996789"; });
    const auto r = match({bm::txn(20260410, "IMPS/123/ICIC-XX6789-Z", 100)});
    EXPECT_EQ(r.matches[0].ledger, in_susp);
    EXPECT_EQ(r.matches[0].basis, "");
}

TEST_F(BmMatch, AccountNumberMatchesOnlyParties) {
    // The number in the narration equals this one in full, but a ledger under Bank Accounts is not
    // a party, so the account test has to pass it by.
    ledger("Deposit Account", "Bank Accounts", [](Ledger& l) { l.bank_acno = "777788889999"; });
    const auto r = match({bm::txn(20260410, "TRF TO 777788889999", -100)});
    EXPECT_EQ(r.matches[0].ledger, out_susp);
}

// Each books entry explains one row only; other signs, other dates,
// optional vouchers and rows outside the period do not count.
TEST_F(BmMatch, AlreadyInTheBooks) {
    book_entry(20260410, -50000, shree);
    book_entry(20260411, 30000, kaveri);  // a receipt where the statement shows a payment
    book_entry(20260412, -70000, shree, true);  // optional
    // Rows 0 and 1 are alike, but only one voucher of -50000 exists on that day: row 0 uses it up
    // and row 1 stays to be booked. Row 2 has the amount of a voucher with the opposite sign, and
    // row 3 meets only an optional voucher. The last row falls after 30 April and gets no match at
    // all, hence four results for five rows.
    const auto r = match({bm::txn(20260410, "CHQ 1", -50000), bm::txn(20260410, "CHQ 2", -50000),
                          bm::txn(20260411, "CHQ 3", -30000), bm::txn(20260412, "CHQ 4", -70000),
                          bm::txn(20260501, "CHQ 5", -100)},
                         {}, 20260401, 20260430);
    ASSERT_EQ(r.matches.size(), 4u);  // the row of 1 May is past the period
    EXPECT_FALSE(r.matches[0].include);
    EXPECT_EQ(r.matches[0].remark, "already in the books");
    // The voucher in the books is against Shree Traders, yet the row shows the default ledger:
    // finding the voucher clears include and sets the remark, but its other ledger is not taken
    // over as the proposal.
    EXPECT_EQ(r.matches[0].ledger, out_susp);  // the proposal is made all the same
    for (std::size_t i = 1; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(r.matches[i].include);
        EXPECT_EQ(r.matches[i].remark, "");
    }
}

// An expected text such as "Suspense Out|" ends in the bar because the basis is empty: no test
// explained the row and it fell to the default ledger.
struct BmUnmatchedCase {
    const char* name;
    std::string upi_mode;
    bool analyse;
    std::int64_t big;
    std::vector<std::string> expected;  // "ledger|basis" of each row
};

// The rows no test explains, under the options. The row order matters: once
// analysis made "Bank Charges", the next charges row finds it by keyword.
TEST_F(BmMatch, UnmatchedRowsByOptions) {
    // The amounts sit around the threshold of 500000 used in the second case. The first charges
    // row, 1000000, is above it and stays in suspense, while 5900 is analysed. The loan receipt of
    // exactly 500000 is still analysed, so only amounts above the threshold are held back. The big
    // charges row must come first: after Bank Charges exists, a charges row can be found by
    // keyword.
    const std::vector<bank::BankTxn> rows{
        bm::txn(20260410, "SMS ALERT CHGS BIG", -1000000),
        bm::txn(20260410, "SMS ALERT CHGS", -5900),
        bm::txn(20260411, "SMS ALERT CHGS", -5900),
        bm::txn(20260412, "EMI 12 HOME LOAN", -2500000),
        bm::txn(20260413, "LOAN DISB 4455", 500000),
        bm::txn(20260414, "CREDIT INTEREST", 999),
        bm::txn(20260415, "UPI/DR/77/ZED/SBIN/zed@ybl/x", -4000),
        bm::txn(20260416, "ATM CASH WDL", -200000),
    };
    const std::vector<BmUnmatchedCase> cases{
        {"none without analysis: defaults", "none", false, 0,
         {"Suspense Out|", "Suspense Out|", "Suspense Out|", "Suspense Out|", "Suspense In|",
          "Interest Income|interest", "Suspense Out|", "Cash|cash"}},
        {"analysis with a threshold", "none", true, 500000,
         {"Suspense Out|", "Bank Charges|bank charges", "Bank Charges|charges", "Suspense Out|", "Loan Account|loan",
          "Interest Income|interest", "Suspense Out|", "Cash|cash"}},
        {"common upi", "common", false, 0,
         {"Suspense Out|", "Suspense Out|", "Suspense Out|", "Suspense Out|", "Suspense In|",
          "Interest Income|interest", "UPI Transaction|UPI (common)", "Cash|cash"}},
    };
    for (const BmUnmatchedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, Bank Charges and Loan Account made by the second case would still be there
        // in the third, where the keyword test could find them and the expected suspense ledgers
        // would be wrong.
        SetUp();  // a fresh company for each case: analysis makes ledgers
        const auto r = match(rows, opts(c.upi_mode, c.analyse, c.big));
        ASSERT_EQ(r.matches.size(), c.expected.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(b.ledger_name(r.matches[i].ledger) + "|" + r.matches[i].basis, c.expected[i]) << i;
    }
}

TEST_F(BmMatch, AnalysisMakesLedgersUnderTheirGroups) {
    // The threshold is left at 0, which sets no limit: the EMI of 2500000 is analysed here, though
    // the same amount stayed in suspense under a threshold of 500000.
    const auto r = match({bm::txn(20260410, "SMS ALERT CHGS", -5900), bm::txn(20260411, "EMI 12", -2500000),
                          bm::txn(20260412, "INT.PD 31-03", 120)},
                         opts("none", true));
    // "Interest Income" exists and the keyword test finds it; the others are made.
    const Ledger* charges = b.ledger_by_name("Bank Charges");
    const Ledger* loan = b.ledger_by_name("Loan Account");
    ASSERT_TRUE(charges && loan);
    EXPECT_TRUE(b.ledger_is_under(charges->id, "Indirect Expenses"));
    EXPECT_TRUE(b.ledger_is_under(loan->id, "Loans (Liability)"));
    EXPECT_EQ(r.matches[1].basis, "EMI");
    EXPECT_EQ(r.matches[2].ledger, interest);
}

// The keyword test also finds a ledger named just "Interest", the analysis
// never: a row of zero (money in for its kind, not for the keyword test) gets
// a "Bank Interest" made.
TEST_F(BmMatch, AnalysisOfInterestMakesItsLedgerWithoutTheBareName) {
    // A copy is changed and saved with its id, so this renames the ledger instead of adding one,
    // and the id in interest stays good for the checks below.
    Ledger l = led(interest);
    l.name = "Interest";
    b.save_ledger(l);
    // Both rows end with the basis "interest", so the basis cannot tell the two ways apart; the
    // ledger does. The row of 120 takes the renamed one, the row of 0 the newly made one.
    const auto r = match({bm::txn(20260412, "SB INT", 120), bm::txn(20260413, "SB INT", 0)}, opts("none", true));
    EXPECT_EQ(r.matches[0].ledger, interest);
    EXPECT_EQ(r.matches[0].basis, "interest");
    EXPECT_EQ(b.ledger_name(r.matches[1].ledger), "Bank Interest");
    EXPECT_EQ(r.matches[1].basis, "interest");
    EXPECT_TRUE(b.ledger_is_under(r.matches[1].ledger, "Indirect Incomes"));
}

// A company without parties, for the tests that take a party group away.
class BmPlain : public bm::BmCompany {};

TEST_F(BmPlain, CommonUpiLedger) {
    // One payment and one receipt from different people: both must land on the same ledger, while
    // the voucher type still follows the sign of each amount.
    const auto r = match({bm::txn(20260410, "UPI/DR/1/ZED/SBIN/zed@ybl/x", -4000),
                          bm::txn(20260411, "UPI/CR/2/AMY/SBIN/amy@ybl/x", 5000)},
                         opts("common", false));
    const Ledger* upi = b.ledger_by_name("UPI Transaction");
    ASSERT_TRUE(upi);
    EXPECT_TRUE(b.ledger_is_under(upi->id, "Sundry Debtors"));
    EXPECT_EQ(upi->reg_type, "Consumer");
    EXPECT_EQ(upi->state, b.company.state);
    EXPECT_EQ(r.matches[0].vtype, "Payment");
    EXPECT_EQ(r.matches[1].vtype, "Receipt");
    EXPECT_EQ(r.matches[1].ledger, upi->id);

    // An existing ledger in other letter case is used, nothing made.
    SetUp();
    // This name also differs by its final s and the ledger is under Sundry Creditors, so neither
    // the exact name nor the group of a newly made ledger is required for it to be used.
    const std::int64_t own = ledger("upi transactions", "Sundry Creditors");
    const std::size_t count = b.ledgers.size();
    const auto r2 = match({bm::txn(20260410, "UPI/DR/1/ZED/SBIN/zed@ybl/x", -4000)}, opts("common", false));
    EXPECT_EQ(r2.matches[0].ledger, own);
    EXPECT_EQ(b.ledgers.size(), count);

    // No group Sundry Debtors: the rows stay on the default ledgers.
    SetUp();
    // The group is deleted straight in the database, behind the back of the open books. Until
    // load_masters runs, the books would still hold the group in memory and the ledger could be
    // made.
    db::exec_sql(b.db, "DELETE FROM groups WHERE name='Sundry Debtors'");
    b.load_masters();
    const auto r3 = match({bm::txn(20260410, "UPI/DR/1/ZED/SBIN/zed@ybl/x", -4000)}, opts("common", false));
    EXPECT_EQ(r3.matches[0].ledger, out_susp);
    EXPECT_EQ(r3.matches[0].basis, "");
}

// "each": a party per UPI counterparty; rows of one party share it; rows with
// neither id nor name go to the common ledger; big rows get no party.
TEST_F(BmPlain, EachUpiPartyMadeOnce) {
    // The first two rows name one party, which is made once from the first and shared by the
    // second. In the third, 12345 is no name and ab no UPI id, so it goes to the common ledger.
    // The fourth has both, but 900000 is above the threshold of 500000.
    const auto r = match({bm::txn(20260410, "UPI/DR/1/ZED STORES/SBIN/zed@ybl/9123456780", -4000),
                          bm::txn(20260411, "UPI/DR/2/ZED STORES/SBIN/zed@ybl/x", -6000),
                          bm::txn(20260412, "UPI/DR/3/12345/SBIN/ab/x", -7000),
                          bm::txn(20260413, "UPI/DR/4/AMY/SBIN/amy@ybl/x", -900000)},
                         opts("each", false, 500000));
    const Ledger* zed = b.ledger_by_name("Zed Stores");
    ASSERT_TRUE(zed);
    EXPECT_TRUE(b.ledger_is_under(zed->id, "Sundry Creditors"));
    EXPECT_EQ(zed->reg_type, "Consumer");
    EXPECT_EQ(zed->upi, "zed@ybl");
    EXPECT_EQ(zed->phone, "9123456780");
    EXPECT_EQ(r.matches[0].ledger, zed->id);
    EXPECT_EQ(r.matches[1].ledger, zed->id);
    EXPECT_EQ(r.matches[0].basis, "new ledger");
    EXPECT_EQ(r.matches[1].basis, "new ledger");
    EXPECT_EQ(b.ledger_name(r.matches[2].ledger), "UPI Transaction");
    EXPECT_EQ(r.matches[2].basis, "UPI (common)");
    EXPECT_EQ(r.matches[3].ledger, out_susp);  // above the threshold
    EXPECT_EQ(r.matches[3].basis, "");
    EXPECT_EQ(b.ledger_by_name("Amy"), nullptr);
}

// A party that cannot be made leaves its own row unmatched with the reason;
// the parties of the other rows stand and nothing is thrown.
TEST_F(BmPlain, EachUpiPartyThatCannotBeMade) {
    // Money out needs Sundry Creditors and money in needs Sundry Debtors, so only the payment to
    // Zed fails. It stands between two receipts to show that the rows after a failure are still
    // worked through.
    db::exec_sql(b.db, "DELETE FROM groups WHERE name='Sundry Creditors'");
    b.load_masters();
    bank::BankMatchResult r;
    ASSERT_NO_THROW(r = match({bm::txn(20260410, "UPI/CR/1/AMY/SBIN/amy@ybl/x", 4000),
                               bm::txn(20260411, "UPI/DR/2/ZED/SBIN/zed@ybl/x", -6000),
                               bm::txn(20260412, "UPI/CR/3/BOB/SBIN/bob@ybl/x", 7000)},
                              opts("each", false)));
    ASSERT_EQ(r.matches.size(), 3u);
    EXPECT_EQ(b.ledger_name(r.matches[0].ledger), "Amy");
    EXPECT_EQ(r.matches[0].reason, "");
    EXPECT_EQ(r.matches[1].ledger, out_susp);
    EXPECT_EQ(r.matches[1].basis, "");
    EXPECT_EQ(r.matches[1].reason, "Group Sundry Debtors / Creditors is missing");
    EXPECT_EQ(b.ledger_name(r.matches[2].ledger), "Bob");
    bank::assign_ledger(b, r, 1, cash, false);  // the user's choice settles the row
    EXPECT_EQ(r.matches[1].reason, "");
}

TEST_F(BmMatch, VoucherTypes) {
    const std::int64_t od = ledger("OD Account", "Bank OD A/c");
    struct Case {
        const char* name;
        std::int64_t ledger;
        std::int64_t amount;
        std::string expected;
    };
    // The ids are known only once SetUp has run, so the table is built inside the test. Zero
    // counts as money out when there is no ledger. For Cash, bank and overdraft ledgers the sign
    // of the amount plays no part: the type is Contra.
    const std::vector<Case> cases{
        {"no ledger, money in", 0, 100, "Receipt"},
        {"no ledger, zero", 0, 0, "Payment"},
        {"cash", cash, 100, "Contra"},
        {"another bank", bank, -100, "Contra"},
        {"overdraft", od, -100, "Contra"},
        {"party, money in", kaveri, 100, "Receipt"},
        {"party, money out", kaveri, -100, "Payment"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bank::bank_voucher_type(b, c.ledger, c.amount), c.expected);
    }
}

TEST_F(BmMatch, OpeningBalances) {
    book_entry(20260402, 100000, kaveri);
    book_entry(20260405, -30000, shree);
    book_entry(20260410, -5000, shree);  // on the first day: not before it
    // The period starts on 10 April. In the books, 100000 - 30000 gives 70000 before that day; the
    // voucher of the day itself is left out. On the statement, the balance of 260000 after the
    // first row less 1000 gives 259000, and the opening of 10000 + 250000 - 1000 agrees. The
    // statement is built by hand because the fixture's match takes rows only and has no place for
    // an opening balance.
    bank::BankStatement s = bm::statement_of({bm::txn(20260403, "A", 250000), bm::txn(20260406, "B", -1000),
                                              bm::txn(20260410, "C", -5000)});
    s.opening = 10000;
    s.has_opening = true;
    s.txns[0].has_balance = true;
    s.txns[0].balance = 260000;
    const auto r = bank::match_bank_rows(b, s, bank, 20260410, 20260430, in_susp, out_susp);
    EXPECT_EQ(r.books_opening, 70000);
    EXPECT_EQ(r.statement_opening, 259000);
    EXPECT_EQ(r.from, 20260410);
    EXPECT_EQ(r.to, 20260430);
    EXPECT_EQ(r.bank_ledger, bank);
    ASSERT_EQ(r.matches.size(), 1u);
    EXPECT_FALSE(r.matches[0].include);
}

}  // namespace

namespace {

// The matching works the ledgers' keys out once and looks rows up in them; a
// plain walk over the ledger list for every row, as the tests read, must give
// the same ledger and basis for every row. Names overlap on purpose (keys
// inside keys, equal lengths, aliases, parties and others, a reserved ledger).
class BmMatchWalk : public bm::BmCompany {
public:
    // The account, masked account, mobile and name tests as a plain walk.
    std::pair<std::int64_t, std::string> walk(const std::string& n) {
        // The tests below run in the order of the chain and the first to find a ledger returns it
        // with its basis; a zero id and empty basis mean that none did. Rules, UPI ids and the
        // cash, charges and interest keywords are not walked, so a narration compared with this
        // must not contain any.
        const auto party = [&](const Ledger& l) { return b.is_party(l.id); };
        for (std::size_t i = 0; i < n.size();) {
            if (n[i] < '0' || n[i] > '9') {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < n.size() && n[j] >= '0' && n[j] <= '9') ++j;
            const std::string run = n.substr(i, j - i);
            // The scan moves past the run before the run is judged; otherwise the skip of a short
            // run would come back to the same digits for ever.
            i = j;
            if (run.size() <= 8) continue;
            for (const Ledger& l : b.ledgers) {
                // The length here still counts dashes and is just a quick way out. What decides is
                // that the digits equal the whole run, which has nine or more: "50-1000-1001111"
                // becomes 5010001001111 and is found by that run alone, not by a part of it.
                if (l.id == bank || l.bank_acno.size() <= 8 || !party(l)) continue;
                std::string d;
                for (char c : l.bank_acno)
                    if (c >= '0' && c <= '9') d += c;
                if (d == run) return {l.id, "A/c " + run};
            }
        }
        // A mask is two or more X, the first two in capitals, followed by three to six digits that
        // are used as the tail. In "XX6789" the tail is 6789. The position is moved on before a
        // short tail is skipped, so the search cannot stall.
        for (std::size_t at = 0; (at = n.find("XX", at)) != std::string::npos;) {
            std::size_t k = at;
            while (k < n.size() && (n[k] == 'X' || n[k] == 'x')) ++k;
            std::size_t e = k;
            while (e < n.size() && e - k < 6 && n[e] >= '0' && n[e] <= '9') ++e;
            at = e > k ? e : k;
            if (e - k < 3) continue;
            const std::string t = n.substr(k, e - k);
            std::int64_t found = 0;
            int count = 0;
            for (const Ledger& l : b.ledgers) {
                std::string d;
                for (char c : l.bank_acno)
                    if (c >= '0' && c <= '9') d += c;
                if (l.id == bank || d.size() <= 8 || !party(l) || !d.ends_with(t)) continue;
                // The count goes over all the ledgers, so two parties with the very same number
                // make the tail as ambiguous as two different numbers that end alike. The search
                // then goes on to the next mask in the narration.
                if (count++ == 0) found = l.id;
            }
            if (count == 1) return {found, "A/c ..." + t};
        }
        // The phone test takes ledgers that are not parties too, and looks for the number anywhere
        // in the phone field. The numbers are read by the same function of the bank code, so this
        // checks the lookup and not the reading.
        for (const std::string& m : bank::mobile_numbers(n))
            for (const Ledger& l : b.ledgers)
                if (l.id != bank && !l.phone.empty() && l.phone.find(m) != std::string::npos)
                    return {l.id, "phone " + m};
        // A party's key needs five characters, another ledger's seven. A later key must be
        // strictly longer to take over, so among equal lengths the first in the list stays. An
        // alias competes on the same terms as the name, and reserved ledgers are left out of this
        // test alone.
        const std::string nk = name_key(n);
        std::size_t longest = 0;
        std::int64_t best = 0;
        for (const Ledger& l : b.ledgers) {
            if (l.id == bank || l.reserved) continue;
            const std::size_t least = party(l) ? 5 : 7;
            for (const std::string& text : {l.name, l.alias}) {
                const std::string kk = name_key(text);
                if (kk.size() >= least && kk.size() > longest && nk.find(kk) != std::string::npos) {
                    best = l.id;
                    longest = kk.size();
                }
            }
        }
        if (best) return {best, "name"};
        return {0, ""};
    }
};

TEST_F(BmMatchWalk, IndexedTestsAgreeWithAPlainWalk) {
    const std::vector<std::string> words{"om", "sai", "shree", "traders", "sai traders", "om sai", "ganga",
                                         "ganga stores", "stores", "kaveri", "foods", "kaveri foods", "nadi"};
    // The fixed seed gives the same company and rows on each run, so a failure can be repeated.
    // The shift drops the lowest bits, which repeat in short cycles in a generator of this kind.
    // One more or one fewer call of next shifts all later draws and with them the counts checked
    // at the end.
    std::uint32_t seed = 12345;
    const auto next = [&seed](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    std::vector<std::string> made;
    for (int i = 0; i < 160; ++i) {
        std::string name = words[next(words.size())];
        if (next(2)) name += " " + words[next(words.size())];
        if (next(3) == 0) name += " " + std::to_string(next(40));
        bool taken = false;
        // Names are compared by key, so two spellings with the same key are not both made. The
        // loop therefore makes fewer ledgers than its 160 turns.
        for (const std::string& m : made) taken = taken || name_key(m) == name_key(name);
        if (taken || b.ledger_by_name(name)) continue;
        const int kind = static_cast<int>(next(4));
        const std::string group = kind == 0 ? "Indirect Expenses" : kind == 1 ? "Sundry Debtors" : "Sundry Creditors";
        std::int64_t id = 0;
        try {
            id = ledger(name, group, [&](Ledger& l) {
                if (next(4) == 0) l.alias = words[next(words.size())] + " " + std::to_string(i);
                // There are nine possible account numbers, so several ledgers often share one.
                // That yields tails that belong to one party and tails that are ambiguous.
                if (next(3) == 0) l.bank_acno = "50-1000-" + std::to_string(1000000 + next(9) * 1111);
                if (next(5) == 0) l.phone = "9876" + std::to_string(100000 + next(7));
            });
        } catch (const std::runtime_error&) {
            continue;  // an alias that another ledger's name already has
        }
        made.push_back(name);
        if (next(15) == 0) db::exec_sql(b.db, "UPDATE ledgers SET reserved=1 WHERE id=" + std::to_string(id));
    }
    // The reserved flags were written straight to the database; without this reload the walk would
    // go on seeing those ledgers as unreserved.
    b.load_masters();
    int differing = 0;
    std::map<std::string, int> seen;  // rows by the test that explained them
    for (int i = 0; i < 400; ++i) {
        std::string n = "BY CLG";
        const int parts = 1 + static_cast<int>(next(4));
        for (int p = 0; p < parts; ++p) {
            switch (next(5)) {
            case 0: n += " 501000" + std::to_string(1000000 + next(9) * 1111); break;
            // Drops the first three or four of seven digits: 1001111 becomes 1111 or 111, both
            // long enough for a masked tail.
            case 1: n += " XX" + std::to_string(1000000 + next(9) * 1111).substr(3 + next(2)); break;
            case 2: n += " 9876" + std::to_string(100000 + next(7)); break;
            default: n += " " + words[next(words.size())]; break;
            }
        }
        const auto want = walk(n);
        const auto r = match({bm::txn(20260410, n, -100)});
        // A row that no test explained carries the default ledger, while the walk gives 0 for it,
        // so an empty basis is turned into 0 before the two are compared.
        const std::int64_t got = r.matches[0].basis.empty() ? 0 : r.matches[0].ledger;
        // Cuts the basis at its first digit to count rows by kind: "A/c 5010001001111" counts as
        // "A/c " and "A/c ...111" as "A/c ...". "name" and the empty basis have no digit and stay
        // whole.
        ++seen[want.second.substr(0, want.second.find_first_of("0123456789"))];
        if (got != want.first || r.matches[0].basis != want.second) {
            ++differing;
            ADD_FAILURE() << n << ": " << b.ledger_name(got) << " (" << r.matches[0].basis << ") against "
                          << b.ledger_name(want.first) << " (" << want.second << ")";
        }
        // Ends the run at the sixth difference to keep the output short. The counts below may then
        // fall under ten merely because rows were not reached, so the differences should be read
        // first.
        if (differing > 5) break;
    }
    // Every indexed test decided some rows, and some rows had none.
    for (const char* basis : {"A/c ", "A/c ...", "phone ", "name", ""}) EXPECT_GE(seen[basis], 10) << basis;
}

}  // namespace
