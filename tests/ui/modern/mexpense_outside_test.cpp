// Bills made through the Modern expense and asset bill form (a cash expense
// at 18 % with ITC, an asset bought on credit from another state, an
// expense whose supplier was paid from the bank at once) checked by outside
// programs: hledger reads the company exported by the journal writer and
// gives each party's, the cash's, the bank's and the tax ledgers' balance as
// the books do; the sqlite3 program finds every voucher balanced.
#include <gtest/gtest.h>

#include "tests/ui/modern/mexpense_fixture.h"
#include "ui/modern/money_form_common.h"

namespace mexpense_test {
namespace {

class ExpenseOutside : public ExpenseBooks {
protected:
    void SetUp() override {
        ExpenseBooks::SetUp();
        if (testsupport::run_command("hledger --version").output.find("hledger") == std::string::npos)
            GTEST_SKIP() << "hledger is not installed (scripts/install-deps)";
    }

    void through(bool asset, const std::string& head, const std::string& supplier, const std::string& amount,
                 const std::string& rate, const std::string& paid) {
        ExpenseForm& f = open_bill(asset, 0);
        fill(f, head, supplier, amount, rate, "Yes", paid);
        if (asset) f.kit.find("dep")->text = "15";
        save();
        ASSERT_FALSE(h.top<mui::ExpenseForm>()) << f.kit.error;
    }
    using ExpenseForm = mui::ExpenseForm;

    void build() {
        through(false, "Rent", "", "10000", "18", "Cash");                         // 11,800.00 from cash
        through(true, "Computer", "Delhi Computers", "45000.50", "18", "");       // 53,100.59 on credit
        through(false, "Rent", "Mohan Suppliers", "2000", "5", "State Bank");     // 2,100.00 paid at once
    }
    std::int64_t ledger_named(const char* name) { return books().ledger_by_name(name)->id; }
};

TEST_F(ExpenseOutside, HledgerAgreesWithThePartiesCashBankAndTaxes) {
    build();
    const auto balances = hledger_balances();
    const std::int64_t cgst = ledger_named("CGST"), sgst = ledger_named("SGST"), igst = ledger_named("IGST");
    for (std::int64_t id : {delhi, mohan, cash, bank, rent, computer, cgst, sgst, igst}) {
        SCOPED_TRACE(books().ledger_name(id));
        const auto it = balances.find(rt::account_of(books(), id));
        EXPECT_EQ(it == balances.end() ? 0 : it->second, mui::all_dates_balance(books(), id));
    }
    // The figures themselves, worked out by hand: 18 % of 45,000.50 is
    // 8,100.09 of IGST; 9 % of 10,000 is 900 each of CGST and SGST.
    EXPECT_EQ(mui::all_dates_balance(books(), cash), -1180000);
    EXPECT_EQ(mui::all_dates_balance(books(), delhi), -5310059);
    EXPECT_EQ(mui::all_dates_balance(books(), mohan), 0);
    EXPECT_EQ(mui::all_dates_balance(books(), bank), -210000);
    EXPECT_EQ(mui::all_dates_balance(books(), computer), 4500050);
    EXPECT_EQ(mui::all_dates_balance(books(), igst), 810009);
    EXPECT_EQ(mui::all_dates_balance(books(), cgst), 90000 + 5000);
    EXPECT_EQ(mui::all_dates_balance(books(), sgst), 90000 + 5000);
    EXPECT_EQ(mui::all_dates_balance(books(), rent), 1000000 + 200000);
}

TEST_F(ExpenseOutside, Sqlite3FindsEveryVoucherBalancedAndEachBillRecorded) {
    build();
    books().db.close();
    EXPECT_EQ(sqlite("PRAGMA integrity_check"), "ok\n");
    EXPECT_EQ(sqlite("SELECT voucher, SUM(amount) FROM entries GROUP BY voucher HAVING SUM(amount)<>0"), "");
    // Three bills with their records, and the bank payment of the third.
    EXPECT_EQ(sqlite("SELECT COUNT(*) FROM meta WHERE k LIKE 'qexp.%' AND v<>''"), "3\n");
    EXPECT_EQ(sqlite("SELECT COUNT(*) FROM vouchers"), "4\n");
    books().open_company(db_path);
}

}  // namespace
}  // namespace mexpense_test
