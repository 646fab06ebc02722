// Rights checked inside the quick operations, not only by the screens: a Data
// Entry user (and the same role less one right) saves, alters and deletes
// documents, payments and expense bills, and a refusal changes nothing.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "quick/expense.h"
#include "quick/load.h"
#include "quick/money.h"
#include "quick/save_doc.h"
#include "q2_fixture.h"

namespace {

using q2t::QuickBooks;

// Runs quick saves and deletes against a test company while a Data Entry role, sometimes less one
// right, is in force, and compares each error text with the expected one. The helpers build fresh
// unsaved input, so a case can change its own copy. The records to alter or delete are stored
// before a role applies. For each case the database is dumped, the role set, the action run and
// the check cleared, and after a refusal a second dump must equal the first.
class QuickDocRights : public QuickBooks {
public:
    // 100.00 with 40.00 (4000 paise) paid in cash, so saving it also exercises the payment made
    // along with a sale.
    quick::Doc sale_doc() { return doc(quick::kSale, ravi, {line(plain, 1, 100)}, {pay("Cash", 4000)}); }
    quick::Money receipt() {
        quick::Money m;
        m.party = ravi;
        m.amount = 500;
        m.date = 20260601;
        return m;
    }
    // Setting paid_from makes the bill paid at once, which is what lets a case show that the
    // expenses right alone covers the payment.
    quick::Expense paid_bill() {
        quick::Expense e;
        e.head = "Rent";
        e.supplier = mohan;
        e.paid_from = cash;
        e.amount = 1000;
        e.date = 20260601;
        return e;
    }
};

TEST_F(QuickDocRights, EachOperationAsksForItsRight) {
    // Made by the administrator before the user signs in.
    quick::Doc saved = sale_doc();
    quick::save_doc(b, saved);
    quick::Expense saved_bill = paid_bill();
    quick::save_expense_bill(b, saved_bill);

    struct Case {
        const char* name;
        std::set<std::string> less;  // rights taken from Data Entry
        std::function<void()> act;
        const char* message;  // empty: allowed
    };
    // Both delete pairs fix the order of the checks: without sales or expenses the refusal names
    // that right, and only a user who holds it is told about delete_vouchers. The altering case
    // copies the saved sale with its id, so the save counts as a change and not a new document.
    const Case cases[] = {
        {"new sale with its payments", {}, [&] { quick::Doc d = sale_doc(); quick::save_doc(b, d); }, ""},
        {"new sale without sales", {"sales"}, [&] { quick::Doc d = sale_doc(); quick::save_doc(b, d); },
         "Not allowed: sales"},
        {"sale return without sales", {"sales"},
         [&] { quick::Doc d = sale_doc(); d.kind = quick::kSaleReturn; quick::save_doc(b, d); }, "Not allowed: sales"},
        {"purchase without purchase", {"purchase"},
         [&] { quick::Doc d = doc(quick::kPurchase, mohan, {line(plain, 1, 10)}); quick::save_doc(b, d); },
         "Not allowed: purchase"},
        {"sale paid with it needs no payments right", {"payments"},
         [&] { quick::Doc d = sale_doc(); quick::save_doc(b, d); }, ""},
        {"altering a saved sale", {}, [&] { quick::Doc d = saved; quick::save_doc(b, d); }, "Not allowed: alter_vouchers"},
        {"deleting a sale", {}, [&] { quick::delete_doc(b, saved.id); }, "Not allowed: delete_vouchers"},
        {"deleting a sale without sales", {"sales"}, [&] { quick::delete_doc(b, saved.id); }, "Not allowed: sales"},
        {"receipt", {}, [&] { quick::Money m = receipt(); quick::save_money(b, m); }, ""},
        {"receipt without payments", {"payments"}, [&] { quick::Money m = receipt(); quick::save_money(b, m); },
         "Not allowed: payments"},
        {"paid expense without expenses", {"expenses"},
         [&] { quick::Money m = receipt(); m.direction = "expense"; quick::save_money(b, m); },
         "Not allowed: expenses"},
        {"expense bill paid at once needs no payments right", {"payments"},
         [&] { quick::Expense e = paid_bill(); quick::save_expense_bill(b, e); }, ""},
        {"expense bill without expenses", {"expenses"},
         [&] { quick::Expense e = paid_bill(); quick::save_expense_bill(b, e); }, "Not allowed: expenses"},
        {"deleting an expense bill without expenses", {"expenses"}, [&] { quick::delete_expense(b, saved_bill.id); },
         "Not allowed: expenses"},
        {"deleting an expense bill", {}, [&] { quick::delete_expense(b, saved_bill.id); },
         "Not allowed: delete_vouchers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each case, because the allowed ones leave their records behind.
        const std::string before = sqlite_dump();
        play_role(users::kDataEntry, c.less);
        EXPECT_EQ(error_of(c.act), c.message);
        // Cleared before the next round, so one case's missing right can't carry over into
        // another.
        b.rights_check = nullptr;
        if (*c.message) {
            EXPECT_EQ(sqlite_dump(), before);
        }
    }
}

}  // namespace
