// Expense and asset bills: the voucher type and entries with and without the
// tax credit, a supplier paid at once (and saved again, and deleted), bills on
// credit, the "qexp." record and its load, the refusals, and the categories.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "quick/bills.h"
#include "quick/conventions.h"
#include "quick/expense.h"
#include "q2_fixture.h"

namespace {

using q2t::QuickBooks;
using quick::Expense;

class QuickExpenseBill : public QuickBooks {
public:
    Expense rent(std::int64_t amount = 1000000, double rate = 18, bool claim = true) {
        Expense e;
        e.head = "  Rent ";
        e.amount = amount;
        e.gst_rate = rate;
        e.claim_itc = claim;
        e.paid_from = bank;
        e.date = 20260515;
        return e;
    }
    std::string id_text(std::int64_t id) { return std::to_string(id); }
};

TEST_F(QuickExpenseBill, WithAndWithoutTheTaxCredit) {
    Expense e = rent();
    const std::int64_t id = quick::save_expense_bill(b, e);
    EXPECT_EQ(e.id, id);
    EXPECT_EQ(type_of(id), "Purchase");
    const std::int64_t rent_ledger = b.ledger_by_name("Rent")->id;
    EXPECT_TRUE(b.ledger_by_id(rent_ledger)->gst_applicable);
    const Voucher v = b.load_voucher(id);
    // What the money went on first, as a payment typed on the keyboard lists
    // it (the day book names the first line); the account paid from last.
    ASSERT_EQ(v.entries.size(), 4u);
    EXPECT_EQ(v.entries[0].ledger, rent_ledger);
    EXPECT_EQ(v.entries[0].amount, 1000000);
    EXPECT_EQ(v.entries[1].amount + v.entries[2].amount, 180000);
    EXPECT_EQ(v.entries[1].amount, 90000);
    EXPECT_EQ(v.entries[3].ledger, bank);
    EXPECT_EQ(v.entries[3].amount, -1180000);
    EXPECT_EQ(meta("qexp." + id_text(id)), "0|18|1|0|1000000|0");
    const Expense loaded = quick::load_expense(b, id);
    EXPECT_EQ(loaded.head, "Rent");
    EXPECT_EQ(loaded.paid_from, bank);

    Expense plain_rent = rent(1000000, 18, false);
    const std::int64_t pid = quick::save_expense_bill(b, plain_rent);
    EXPECT_EQ(type_of(pid), "Payment");
    EXPECT_EQ(entries_of(pid), "Rent:1180000 State Bank:-1180000");
    EXPECT_EQ(quick::load_expense(b, pid).paid_from, bank);
    EXPECT_EQ(quick::load_expense(b, pid).head, "Rent");

    // A bill stored before, with the account first, still loads.
    {
        Voucher old = b.load_voucher(pid);
        std::swap(old.entries[0], old.entries[1]);
        b.save_voucher(old);
        ASSERT_EQ(entries_of(pid), "State Bank:-1180000 Rent:1180000");
        const Expense before = quick::load_expense(b, pid);
        EXPECT_EQ(before.head, "Rent");
        EXPECT_EQ(before.paid_from, bank);
    }

    Expense half = rent(1000000, 12.5, true);
    EXPECT_EQ(meta("qexp." + id_text(quick::save_expense_bill(b, half))), "0|12.5|1|0|1000000|0");

    // No supplier and no account: bought for cash.
    Expense cash_bill = rent(5000, 0, false);
    cash_bill.paid_from = 0;
    EXPECT_EQ(entries_of(quick::save_expense_bill(b, cash_bill)), "Rent:5000 Cash:-5000");
}

TEST_F(QuickExpenseBill, SupplierPaidAtOnceSavedAgainAndDeleted) {
    Expense e = rent(100000, 18, false);
    e.supplier = mohan;
    e.paid_from = cash;
    e.bill_number = " 778 ";
    const std::int64_t id = quick::save_expense_bill(b, e);
    EXPECT_EQ(type_of(id), "Journal");
    EXPECT_EQ(bills_of(id), "New Ref|Exp-" + e.number + "|-118000");
    const std::vector<std::string> p = quick::split_bar(meta("qexp." + id_text(id)));
    ASSERT_EQ(p.size(), 6u);
    const std::int64_t pay_id = std::stoll(p[3]);
    EXPECT_EQ(type_of(pay_id), "Payment");
    EXPECT_EQ(bills_of(pay_id), "Agst Ref|Exp-" + e.number + "|118000");
    EXPECT_EQ(b.load_voucher(pay_id).narration, "Expense " + e.number + " (bill 778)");
    EXPECT_TRUE(quick::open_bills(b, mohan, 99999999).empty());

    const Expense back = quick::load_expense(b, id);
    EXPECT_EQ(back.head, "Rent");
    EXPECT_EQ(back.supplier, mohan);
    EXPECT_EQ(back.paid_from, cash);
    EXPECT_EQ(back.amount, 100000);
    EXPECT_EQ(back.bill_number, "778");
    EXPECT_FALSE(back.claim_itc);

    // Saved again: the old payment goes, a new one comes; the bill keeps its id.
    Expense again = back;
    again.amount = 200000;
    EXPECT_EQ(quick::save_expense_bill(b, again), id);
    EXPECT_EQ(count("SELECT COUNT(*) FROM vouchers"), 2);
    EXPECT_TRUE(quick::open_bills(b, mohan, 99999999).empty());

    quick::delete_expense(b, id);
    EXPECT_EQ(count("SELECT COUNT(*) FROM vouchers"), 0);
    EXPECT_EQ(meta("qexp." + id_text(id)), "");
}

TEST_F(QuickExpenseBill, AssetOnCreditFromABillWiseSupplier) {
    Expense e;
    e.asset = true;
    e.head = "Computer";
    e.dep_rate = 40;
    e.supplier = mohan;
    e.amount = 6000000;
    e.gst_rate = 18;
    e.date = 20260601;
    const std::int64_t id = quick::save_expense_bill(b, e);
    EXPECT_EQ(type_of(id), "Journal");
    EXPECT_EQ(bills_of(id), "New Ref|Asset-" + e.number + "|-7080000");
    EXPECT_EQ(meta("qexp." + std::to_string(id)), "1|18|0|0|6000000|" + std::to_string(mohan));
    const Expense back = quick::load_expense(b, id);
    EXPECT_TRUE(back.asset);
    EXPECT_EQ(back.dep_rate, 40);
    EXPECT_EQ(back.paid_from, 0);
    // Claiming the credit later changes the voucher type: a new voucher.
    Expense claimed = back;
    claimed.claim_itc = true;
    const std::int64_t again = quick::save_expense_bill(b, claimed);
    EXPECT_EQ(type_of(again), "Purchase");
    EXPECT_EQ(count("SELECT COUNT(*) FROM vouchers"), 1);
}

TEST_F(QuickExpenseBill, RefusalsLeaveTheFileAsItWas) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::int64_t amount;
        int date;
        double rate;
        const char* head;
        const char* message;
    };
    const Case cases[] = {
        {"no amount", 0, 20260515, 18, "Rent", "Enter the amount"},
        {"too large", 1'000'000'000'000'001LL, 20260515, 18, "Rent", "The amount is too large"},
        {"no date", 100, 0, 18, "Rent", "Enter the date"},
        {"rate above 100", 100, 20260515, 100.5, "Rent", "GST rate is not right"},
        {"rate not a number", 100, 20260515, nan, "Rent", "GST rate is not right"},
        {"no category", 100, 20260515, 18, "  ", "Choose or type an expense category"},
    };
    const std::string before = sqlite_dump();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Expense e = rent(c.amount, c.rate);
        e.date = c.date;
        e.head = c.head;
        EXPECT_EQ(error_of([&] { quick::save_expense_bill(b, e); }), c.message);
        EXPECT_EQ(e.id, 0);
    }
    // A party's name for an asset is refused after the tax ledgers were made.
    Expense asset = rent(100, 0, false);
    asset.asset = true;
    asset.head = "Ravi Stores";
    EXPECT_EQ(error_of([&] { quick::save_expense_bill(b, asset); }),
              "Ravi Stores is not under Fixed Assets - type another name");
    EXPECT_EQ(sqlite_dump(), before);
}

TEST_F(QuickExpenseBill, CategoriesOffered) {
    ledger("rent", "Indirect Expenses");
    ledger("Wages", "Direct Expenses");
    const std::vector<std::string> heads = quick::expense_heads(b);
    // Usual heads not yet there, the company's own, byte order; no tax or round-off ledger.
    EXPECT_EQ(std::count(heads.begin(), heads.end(), "Rent"), 0);
    EXPECT_EQ(heads.back(), "rent");
    EXPECT_NE(std::find(heads.begin(), heads.end(), "Wages"), heads.end());
    EXPECT_NE(std::find(heads.begin(), heads.end(), "Petrol"), heads.end());
    EXPECT_TRUE(std::is_sorted(heads.begin(), heads.end()));
    for (const std::string& h : heads) {
        const Ledger* l = b.ledger_by_name(h);
        if (l) {
            EXPECT_TRUE(l->duty_head.empty() && !l->roundoff) << h;
        }
    }
}

}  // namespace
