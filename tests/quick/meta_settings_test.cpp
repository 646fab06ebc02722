// Per-record settings in meta: item prices and serial tracking, the ledger
// flags and the lists built from them (finance companies, employees, cash and
// bank, UPI and money accounts), and the series lists of the kinds.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "quick/conventions.h"
#include "quick/meta.h"
#include "quick_fixture.h"

namespace {

using Ids = std::vector<std::int64_t>;

class QuickMeta : public qt::QuickCompany {};

TEST_F(QuickMeta, ItemPricesAndSerialsReadTheirKeys) {
    const std::int64_t pen = item("Pen", 12.5);
    const std::int64_t cap = item("Cap");
    // The key is the prefix followed by the item id. Only the pen gets one, so the cap shows what
    // a missing sale price gives: 0, not a price taken from elsewhere.
    b.set_meta("qsp." + std::to_string(pen), "125.500000");
    EXPECT_EQ(quick::sale_price(b, pen), 125.5);
    EXPECT_EQ(quick::sale_price(b, cap), 0);

    struct Case {
        const char* stored;  // nullptr: absent
        double expected;
    };
    // A purchase price that is absent, zero or not a number falls back to the 12.5 the item was
    // created with. A negative one counts as set, so "-4" gives -4.
    const Case prices[] = {{nullptr, 12.5}, {"0", 12.5}, {"0.000000", 12.5}, {"abc", 12.5}, {"99.5", 99.5},
                           {"-4", -4}};
    // The absent case has to come first: each later one overwrites the same key and nothing
    // removes it.
    for (const Case& c : prices) {
        SCOPED_TRACE(c.stored ? c.stored : "absent");
        if (c.stored) b.set_meta("qpp." + std::to_string(pen), c.stored);
        EXPECT_EQ(quick::purchase_price(b, pen), c.expected);
    }
    EXPECT_EQ(quick::purchase_price(b, 999999), 0);  // no such item

    b.set_meta("qserial." + std::to_string(pen), "1");
    // With this key stored, the check on id 0 below shows that the id itself is refused, not
    // merely that its key is missing.
    b.set_meta("qserial.0", "1");
    EXPECT_TRUE(quick::has_serials(b, pen));
    EXPECT_FALSE(quick::has_serials(b, cap));
    EXPECT_FALSE(quick::has_serials(b, 0));
}

TEST_F(QuickMeta, FlagsAreOnOnlyForExactlyOne) {
    const std::int64_t p = ledger("Ravi", "Sundry Debtors");
    struct Case {
        const char* value;
        bool on;
    };
    const Case cases[] = {{"1", true}, {"1 ", false}, {"01", false}, {"true", false}, {"yes", false}, {"", false},
                          {"0", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // All three flags take the same value on one ledger, so a reader looser than the others,
        // say one accepting "01", fails by itself.
        for (const char* prefix : {"qfin.", "qemp.", "qpac."}) b.set_meta(prefix + std::to_string(p), c.value);
        EXPECT_EQ(quick::is_finance_company(b, p), c.on);
        EXPECT_EQ(quick::is_employee(b, p), c.on);
        EXPECT_EQ(quick::is_staff_account(b, p), c.on);
        // No other ledger is marked here, so the list sizes follow this one flag: 1 or 0.
        EXPECT_EQ(quick::finance_companies(b).size(), c.on ? 1u : 0u);
        EXPECT_EQ(quick::employees(b).size(), c.on ? 1u : 0u);
    }
}

TEST_F(QuickMeta, FinanceCompaniesAndEmployeesInListOrderWhateverTheirGroup) {
    const std::int64_t zeta = ledger("Zeta Finance", "Sundry Creditors");
    const std::int64_t bajaj = ledger("Bajaj Finserv", "Loans (Liability)");
    const std::int64_t asha = ledger("Asha", "Indirect Expenses");
    const std::int64_t mohan = ledger("Mohan", "Sundry Creditors");
    // Zeta is created and marked before Bajaj, and Mohan is marked before Asha, so neither list
    // below can pass by keeping the order of marking.
    quick::set_finance_company(b, zeta, true);
    quick::set_finance_company(b, bajaj, true);
    b.set_meta(quick::meta_key("qemp.", mohan), "1");
    b.set_meta(quick::meta_key("qemp.", asha), "1");
    b.set_meta("qemp.999999", "1");  // no such ledger
    // Read as a number, the tail is Mohan's id again; a reader that merely parsed it could list
    // Mohan twice.
    b.set_meta("qemp.0" + std::to_string(mohan), "1");  // not a key this layer writes
    EXPECT_EQ(quick::finance_companies(b), (std::vector<std::string>{"Bajaj Finserv", "Zeta Finance"}));
    EXPECT_EQ(quick::employees(b), (Ids{asha, mohan}));

    quick::set_finance_company(b, zeta, false);
    // Unmarking stores "0" and keeps the key; the "absent" default tells the two apart.
    EXPECT_EQ(b.get_meta(quick::meta_key("qfin.", zeta), "absent"), "0");
    EXPECT_FALSE(quick::is_finance_company(b, zeta));
    EXPECT_EQ(quick::finance_companies(b), (std::vector<std::string>{"Bajaj Finserv"}));
}

TEST_F(QuickMeta, MarkingAFinanceCompanyNeedsTheRightToManageMasters) {
    const std::int64_t f = ledger("Bajaj Finserv", "Sundry Creditors");
    b.rights_check = [](const std::string& right) {
        if (right == "manage_masters") throw std::runtime_error("Data Entry may not change masters");
    };
    EXPECT_EQ(error_of([&] { quick::set_finance_company(b, f, true); }), "Data Entry may not change masters");
    // The refusal must also leave no key behind, not even a "0".
    EXPECT_EQ(b.get_meta(quick::meta_key("qfin.", f), "absent"), "absent");
}

TEST_F(QuickMeta, CashThenBankThenStaffAccountsEachOnce) {
    const std::int64_t cash = quick::ledger_id(b, "Cash");
    const std::int64_t axis = ledger("Axis Current", "Bank Accounts");
    const std::int64_t od = ledger("ABC OD", "Bank OD A/c");
    const std::int64_t petty = ledger("Zoya Petty Cash", "Cash-in-Hand");
    // This ledger is in neither a cash nor a bank group, so its flag alone brings it into the
    // money accounts.
    const std::int64_t ravi = ledger("Ravi Staff Cash", "Loans & Advances (Asset)");
    const std::int64_t hdfc = ledger("HDFC UPI", "Bank Accounts");
    b.set_meta(quick::meta_key("qpac.", petty), "1");
    b.set_meta(quick::meta_key("qpac.", ravi), "1");
    // Cash ledgers precede bank ones whatever their names: Zoya Petty Cash comes before ABC OD.
    EXPECT_EQ(quick::cash_bank_ledgers(b), (Ids{cash, petty, od, axis, hdfc}));
    // Petty is both a cash ledger and flagged as a staff account, yet keeps its one place among
    // the cash; Ravi is added at the end.
    EXPECT_EQ(quick::money_accounts(b), (Ids{cash, petty, od, axis, hdfc, ravi}));

    b.set_meta(quick::meta_key("qbank.", hdfc), "1|shop@hdfc|Shop");
    b.set_meta(quick::meta_key("qbank.", od), "1|od@abc|OD");  // an overdraft takes no UPI
    b.set_meta(quick::meta_key("qbank.", axis), "1");        // no "|": not listed
    EXPECT_EQ(quick::upi_accounts(b), (Ids{hdfc}));
}

TEST_F(QuickMeta, SeriesListsAreTrimmedWithoutEmptyPieces) {
    struct Case {
        const char* stored;
        std::vector<std::string> expected;
    };
    // Spaces, tabs and line ends around a piece are dropped, and so are pieces left empty. Repeats
    // stay: INV- is given twice and comes back twice, in stored order.
    const Case cases[] = {
        {"", {}},
        {", INV- ,B2B- ,INV-", {"INV-", "B2B-", "INV-"}},
        {"A/,\tB/\r\n,", {"A/", "B/"}},
        {" , ,", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        b.set_meta("qseries.salert", c.stored);
        EXPECT_EQ(quick::series_list(b, quick::kSaleReturn), c.expected);
    }
    // The list just stored for sale returns must not show up under sales.
    EXPECT_TRUE(quick::series_list(b, quick::kSale).empty());
    EXPECT_EQ(quick::pay_key(12), "qpay.12");
}

}  // namespace
