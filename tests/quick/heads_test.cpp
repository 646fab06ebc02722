// Standard heads: the posting ledgers, discount ledgers, walk-in customer,
// expense heads, bank accounts, the old-goods exchange ledger and fixed-asset
// heads, found by name or alias and made on demand under the standard groups.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "foundation/db.h"
#include "quick/conventions.h"
#include "quick/heads.h"
#include "quick_fixture.h"

namespace {

// Both helpers look ledgers up through b, so a test that writes the tables with plain SQL reloads
// the masters with b.load_masters() before it relies on them.
class QuickHeads : public qt::QuickCompany {
public:
    // Throws when the id finds no ledger, so a missing one fails the test with its id in the
    // message instead of a null dereference. The result is a const reference; tests that want to
    // change a ledger copy it, edit the copy and pass that to save_ledger.
    const Ledger& led(std::int64_t id) {
        const Ledger* l = b.ledger_by_id(id);
        if (l == nullptr) throw std::runtime_error("no ledger " + std::to_string(id));
        return *l;
    }
    bool under(std::int64_t id, const char* group) { return b.ledger_is_under(id, group); }
};

TEST_F(QuickHeads, PostingLedgersTakeTheNamedLedgersWhateverTheirGroup) {
    // "Sales" under another group still counts; the missing "Purchase" is made.
    const std::int64_t sales = ledger("Sales", "Direct Incomes");
    quick::PostingLedgers p = quick::posting_ledgers(b);
    EXPECT_EQ(p.sales, sales);
    EXPECT_NE(p.purchase, 0);
    // ledger_id gives 0 for a name it cannot find, so two zeros would compare equal here; the
    // check for a nonzero id just above rules that out.
    EXPECT_EQ(p.purchase, quick::ledger_id(b, "Purchase"));
    // Compares the ledger of each invoice extra with the matching field of p. A key outside the
    // five named ones falls through to x.ledger and is compared with itself, so it passes. p is
    // captured by reference, so the second call below checks the values fetched after the changes.
    auto expect_extras = [&] {
        for (const InvoiceExtra& x : b.invoice_extras()) {
            SCOPED_TRACE(x.key);
            const std::int64_t got = x.key == "cgst"       ? p.cgst
                                     : x.key == "sgst"     ? p.sgst
                                     : x.key == "igst"     ? p.igst
                                     : x.key == "cess"     ? p.cess
                                     : x.key == "roundoff" ? p.round_off
                                                           : x.ledger;
            EXPECT_EQ(got, x.ledger);
        }
    };
    expect_extras();
    // The loop would also pass with 0 on both sides, so these two lines prove that the ledgers
    // were really filled in.
    EXPECT_NE(p.cgst, 0);
    EXPECT_NE(p.round_off, 0);

    // Without a ledger named "Purchase" the first purchase ledger by name is
    // taken; a round-off line that finds no ledger (switched off, so none is
    // made) gives 0 while the others stay filled.
    Ledger purchase = led(p.purchase);
    purchase.name = "Purchase Local";
    b.save_ledger(purchase);
    // "AAA Imports" is made last but sorts before "Purchase Local", so taking it proves the choice
    // goes by name and not by id.
    const std::int64_t aaa = ledger("AAA Imports", "Purchase Accounts");
    b.set_meta("inv_roundoff", "0");
    b.delete_master("ledger", p.round_off);
    p = quick::posting_ledgers(b);
    EXPECT_EQ(p.purchase, aaa);
    EXPECT_EQ(p.sales, sales);
    EXPECT_EQ(p.round_off, 0);
    EXPECT_NE(p.cgst, 0);
    expect_extras();
}

// The posting ledgers are kept between calls while the books stay as they
// were; a savepoint rolled back drops them, though SQLite's count of
// changes does not go back.
TEST_F(QuickHeads, PostingLedgersFollowARolledBackRename) {
    const std::int64_t sales = quick::posting_ledgers(b).sales;
    ASSERT_EQ(sales, quick::ledger_id(b, "Sales"));
    // "AAA Sales" sorts first, yet the ledger named exactly "Sales" still wins. The new one is
    // there to become the answer once the rename below takes that name away.
    const std::int64_t aaa = ledger("AAA Sales", "Sales Accounts");
    EXPECT_EQ(quick::posting_ledgers(b).sales, sales);
    {
        // tx is never committed, so leaving the block rolls the rename back. The check inside the
        // block must already see the new name, and the one after it must see the old name again.
        db::Transaction tx(b.db);
        Ledger renamed = led(sales);
        renamed.name = "Sales Local";
        b.save_ledger(renamed);
        EXPECT_EQ(quick::posting_ledgers(b).sales, aaa);
    }
    // The rollback restores the rows in the file; the masters are read again so that b agrees with
    // them before "Sales" is looked up.
    b.load_masters();
    EXPECT_EQ(quick::posting_ledgers(b).sales, sales);
}

TEST_F(QuickHeads, DiscountLedgersAreMadeOnceAndFoundIgnoringCase) {
    const std::int64_t given = quick::discount_ledger(b, true);
    EXPECT_EQ(quick::discount_ledger(b, true), given);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ledgers WHERE name='Discount Allowed'"), 1);
    EXPECT_TRUE(under(given, "Indirect Expenses"));
    EXPECT_TRUE(led(given).gst_applicable);

    // Made in lower case before discount_ledger(b, false) is first called, so that call has to
    // find this ledger instead of making one of its own.
    const std::int64_t mine = ledger("discount received", "Indirect Incomes");
    EXPECT_EQ(quick::discount_ledger(b, false), mine);
}

TEST_F(QuickHeads, WalkInCustomerIsABillWiseUnregisteredDebtorOfTheCompanysState) {
    const std::int64_t w = quick::walk_in_customer(b);
    const Ledger& l = led(w);
    EXPECT_EQ(l.name, "Walk-in Customer");
    EXPECT_TRUE(under(w, "Sundry Debtors"));
    EXPECT_TRUE(l.billwise);
    EXPECT_EQ(l.state, b.company.state);
    EXPECT_EQ(l.reg_type, "Unregistered");
    EXPECT_EQ(quick::walk_in_customer(b), w);
}

TEST_F(QuickHeads, AMissingStandardGroupIsNamedBeforeAnythingIsSaved) {
    // Plain SQL renames the group without going through b, so the masters are reloaded. Otherwise
    // the lookup could still find the old name.
    exec_sql(b.db, "UPDATE groups SET name='Debtors' WHERE name='Sundry Debtors'");
    b.load_masters();
    // Taken after the rename, so the comparison below covers just the two refused calls.
    const std::string before = dump();
    EXPECT_EQ(error_of([&] { quick::walk_in_customer(b); }), "Group Sundry Debtors is missing");
    EXPECT_EQ(error_of([&] { quick::group_id(b, "Nowhere"); }), "Group Nowhere is missing");
    EXPECT_EQ(dump(), before);
    // The lookup ignores case: "debtors" finds the renamed group "Debtors".
    EXPECT_EQ(quick::group_id(b, "debtors"), b.group_id_by_name("Debtors"));
}

TEST_F(QuickHeads, ExpenseHeadsAreTrimmedFoundOrMade) {
    // A debtor, not an expense: expense_head gives back an existing ledger of the typed name
    // whatever its group, while asset_head refuses such a name.
    const std::int64_t party = ledger("Ravi Stores", "Sundry Debtors");
    struct Case {
        const char* typed;
        const char* name;  // the ledger given back
    };
    const Case cases[] = {{"  Rent  ", "Rent"}, {"rent", "Rent"}, {"Ravi Stores", "Ravi Stores"}, {"\tPetrol\r\n", "Petrol"}};
    // The cases run in order on the same books. Once "  Rent  " has given the ledger "Rent",
    // "rent" must find that same ledger, which is why the count below is 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::int64_t id = quick::expense_head(b, c.typed);
        EXPECT_EQ(led(id).name, c.name);
    }
    EXPECT_EQ(quick::expense_head(b, "Ravi Stores"), party);
    EXPECT_TRUE(under(quick::ledger_id(b, "Rent"), "Indirect Expenses"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM ledgers WHERE name='Rent'"), 1);
    EXPECT_EQ(error_of([&] { quick::expense_head(b, " \t "); }), "Choose or type an expense category");
}

TEST_F(QuickHeads, BankLedgersAreSavedTrimmedAndKeepTheirOtherFields) {
    // Id 0 asks for a new ledger. The account number stays text, so " 001234 " loses its blanks
    // but keeps its leading zeros.
    const std::int64_t id = quick::save_bank_ledger(b, 0, "  Main Current  ", " 001234 ", "  ABCD0123456 ", 500000);
    EXPECT_EQ(led(id).name, "Main Current");
    EXPECT_EQ(led(id).bank_acno, "001234");
    EXPECT_EQ(led(id).ifsc, "ABCD0123456");
    EXPECT_EQ(led(id).opening, 500000);
    EXPECT_TRUE(under(id, "Bank Accounts"));

    Ledger od = led(ledger("Axis OD", "Bank OD A/c"));
    // Alias and credit days are not arguments of save_bank_ledger. Setting them first shows that a
    // save with an existing id edits the stored ledger; one built afresh would lose both, and the
    // overdraft group too.
    od.alias = "AX";
    od.credit_days = 9;
    b.save_ledger(od);
    EXPECT_EQ(quick::save_bank_ledger(b, od.id, "Axis Overdraft", "77", "UTIB0000001", -100), od.id);
    const Ledger& now = led(od.id);
    EXPECT_EQ(now.name, "Axis Overdraft");
    EXPECT_EQ(now.alias, "AX");
    EXPECT_EQ(now.credit_days, 9);
    EXPECT_EQ(now.grp, od.grp);
    EXPECT_EQ(now.opening, -100);

    EXPECT_EQ(error_of([&] { quick::save_bank_ledger(b, 999999, "X", "", "", 0); }), "Bank account not found");
    EXPECT_EQ(error_of([&] { quick::save_bank_ledger(b, 0, "  ", "1", "", 0); }), "Enter the bank account name");
    // One paisa above the bound, the smallest opening balance that is refused for its size. The
    // lookup of "Big" below shows that the refusal left no ledger behind.
    EXPECT_EQ(error_of([&] { quick::save_bank_ledger(b, 0, "Big", "1", "", quick::kMaxPaise + 1); }),
              "Opening balance is too large");
    EXPECT_EQ(quick::ledger_id(b, "Big"), 0);
}

TEST_F(QuickHeads, DefaultBankIsTheFirstBankByName) {
    EXPECT_EQ(error_of([&] { quick::default_bank(b); }),
              "No bank account yet - create one (Alt+C in the account list, or Cash & Bank > + Add Bank Account)");
    ledger("Second Account", "Bank Accounts");
    const std::int64_t first = ledger("First Account", "Bank Accounts");
    // Sorts before both bank accounts but stands under the overdraft group, so default_bank must
    // pass over it. "First Account" wins although "Second Account" was made earlier.
    ledger("Aaa Overdraft", "Bank OD A/c");
    EXPECT_EQ(quick::default_bank(b), first);
}

TEST_F(QuickHeads, ExchangeLedgerIsAPurchaseAccount) {
    const std::int64_t x = quick::exchange_ledger(b);
    EXPECT_EQ(led(x).name, "Old Goods Exchange");
    EXPECT_TRUE(under(x, "Purchase Accounts"));
    EXPECT_EQ(quick::exchange_ledger(b), x);
}

TEST_F(QuickHeads, AssetHeadsTakeTheRateOnlyWhenItChanges) {
    const std::int64_t laptop = quick::asset_head(b, "  Laptop ", 15);
    EXPECT_EQ(led(laptop).name, "Laptop");
    EXPECT_TRUE(under(laptop, "Fixed Assets"));
    EXPECT_TRUE(led(laptop).gst_applicable);
    EXPECT_TRUE(led(laptop).dep_on);
    EXPECT_EQ(led(laptop).dep_rate, 15);
    // A rate of 0 makes the asset with depreciation switched off, unlike the laptop at 15.
    const std::int64_t chair = quick::asset_head(b, "Chair", 0);
    EXPECT_FALSE(led(chair).dep_on);

    struct Case {
        const char* name;
        double rate;
        bool saved;
        double stored;
    };
    // The rows run in order on one ledger. The stored rate stays 15 through the same, zero and
    // negative rates, and the last row moves it to 10, so a new row must expect what the row
    // before it left.
    const Case cases[] = {{"same rate", 15, false, 15}, {"no rate", 0, false, 15}, {"negative", -5, false, 15},
                          {"new rate", 10, true, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Saving a ledger adds to the history table, so comparing its count before and after tells
        // whether the call wrote anything, which the rate alone cannot show when it stays 15.
        const std::int64_t changes = count("SELECT COUNT(*) FROM history");
        EXPECT_EQ(quick::asset_head(b, "laptop", c.rate), laptop);
        EXPECT_EQ(count("SELECT COUNT(*) FROM history") > changes, c.saved);
        EXPECT_EQ(led(laptop).dep_rate, c.stored);
        EXPECT_TRUE(led(laptop).dep_on);
    }

    ledger("Ravi Stores", "Sundry Debtors");
    // The message repeats the typed name after trimming, "ravi stores", and not the spelling of
    // the ledger that was found.
    EXPECT_EQ(error_of([&] { quick::asset_head(b, " ravi stores ", 10); }),
              "ravi stores is not under Fixed Assets - type another name");
    EXPECT_EQ(error_of([&] { quick::asset_head(b, "  ", 10); }), "Type the asset (e.g. Computer, Furniture, Vehicle)");
    // An infinite rate is refused before the asset is made; the lookup of "Van" below would
    // otherwise find a ledger.
    EXPECT_EQ(error_of([&] { quick::asset_head(b, "Van", std::numeric_limits<double>::infinity()); }),
              "Depreciation rate is not right");
    EXPECT_EQ(quick::ledger_id(b, "Van"), 0);

    // Made last but expected first, because the heads come back in name order. "Ravi Stores" is
    // missing from the list since it is not under Fixed Assets.
    ledger("Building", "Fixed Assets");
    EXPECT_EQ(quick::asset_heads(b), (std::vector<std::string>{"Building", "Chair", "Laptop"}));
}

}  // namespace
