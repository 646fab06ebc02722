// Which form a saved voucher opens in (open_voucher_modern and the expense
// opener), and the read-only voucher view: its title, lines, Delete (asked,
// done, gone) and a refused deletion that keeps the voucher and the view.
#include <gtest/gtest.h>

#include "app/app.h"
#include "books/books.h"
#include "quick/expense.h"
#include "quick/money.h"
#include "tests/ui/modern/mviewer_fixture.h"
#include "app/popups.h"

namespace mviewer_test {
namespace {

// Saves vouchers through the books and the quick forms, has the Modern opener open them, and
// checks which of two ways each one went. A voucher with a form leaves one line in `opened`,
// written by the fixture's recorder hooks, and no view on top; a voucher without one leaves
// `opened` empty and an MVoucher on top. The later tests reach that view through a stock journal,
// then read its drawn text or click its Delete. The recorder only appends, so `opened` is cleared
// before each call whose lines are counted.
class ViewerOpen : public ViewerApp {};

TEST_F(ViewerOpen, EachVoucherOpensInTheFormItWasMadeWith) {
    Books& b = books();
    const std::int64_t sale = voucher("Sales", 20260502, party, sales, 1180000, party);
    const std::int64_t bill = voucher("Purchase", 20260503, purchase, party, 500000, party);
    const std::int64_t credit = voucher("Credit Note", 20260504, sales, party, 10000, party);
    const std::int64_t debit = voucher("Debit Note", 20260505, party, purchase, 20000, party);
    const std::int64_t classic_receipt = voucher("Receipt", 20260506, cash, party, 30000, party);
    const std::int64_t classic_payment = voucher("Payment", 20260507, party, bank, 40000, party);
    const std::int64_t contra = voucher("Contra", 20260508, bank, cash, 50000);
    const std::int64_t journal = voucher("Journal", 20260509, rent, party, 60000);
    // An expense is kept apart from money paid to a party: this one has to open with the direction
    // "expense", where the Payment to Asha Stores above opens with "out".
    quick::Money paid;
    paid.direction = "expense";
    paid.party = rent;
    paid.amount = 70000;
    paid.date = 20260510;
    const std::int64_t expense_payment = quick::save_money(b, paid);
    quick::Expense asset_bill;
    asset_bill.asset = true;
    asset_bill.head = "Display Rack";
    asset_bill.amount = 900000;
    asset_bill.date = 20260511;
    const std::int64_t asset = quick::save_expense_bill(b, asset_bill);
    const std::int64_t journal_stock = stock_journal(20260512, 4);

    struct Case {
        const char* name;
        std::int64_t id;
        std::string row_base;  // empty: read from the voucher's type
        // The recorder's whole line. For money its last number is the party id handed to the form,
        // which is 0 here even though the saved receipt has a party: the form gets only the
        // voucher's id.
        std::string expected;
    };
    const std::string none = "";
    const Case cases[] = {
        {"sale invoice", sale, none, "doc 0 " + std::to_string(sale)},
        {"sale, base given by the row", sale, "Sales", "doc 0 " + std::to_string(sale)},
        {"purchase bill", bill, none, "doc 1 " + std::to_string(bill)},
        {"credit note", credit, none, "doc 2 " + std::to_string(credit)},
        {"debit note", debit, none, "doc 3 " + std::to_string(debit)},
        {"receipt made in the keyboard mode", classic_receipt, none,
         "money in " + std::to_string(classic_receipt) + " 0"},
        {"payment made in the keyboard mode", classic_payment, "Payment",
         "money out " + std::to_string(classic_payment) + " 0"},
        {"expense paid through the payment form", expense_payment, none,
         "money expense " + std::to_string(expense_payment) + " 0"},
        {"contra", contra, none, "journal 1 " + std::to_string(contra)},
        {"journal", journal, none, "journal 0 " + std::to_string(journal)},
        {"asset bill", asset, none, "expense 1 " + std::to_string(asset)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        quick::Txn row;
        row.id = c.id;
        // Only the id and the base are filled in. With an empty base the opener has nothing but
        // the id to go by, so it must find the type from the saved voucher.
        row.base = c.row_base;
        mui::open_voucher_modern(h.app(), row);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0], c.expected);
        EXPECT_EQ(h.top<mui::MVoucher>(), nullptr);
    }

    // A stock journal has no Modern form: the read-only view opens.
    opened.clear();
    quick::Txn row;
    row.id = journal_stock;
    mui::open_voucher_modern(h.app(), row);
    EXPECT_TRUE(opened.empty());
    auto* view = h.top<mui::MVoucher>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->voucher_id, journal_stock);
    EXPECT_EQ(view->title(), "Stock Journal No. " + view->voucher.number);
}

TEST_F(ViewerOpen, VoucherOfADeletedTypeIsTitledVoucher) {
    Books& b = books();
    VoucherType t;
    t.name = "Site Transfer";
    t.base = "Stock Journal";
    b.save_vtype(t);
    // The lambda runs at once and keeps the voucher's working variables out of the test. Roles 1
    // and 2 are the consumed and the produced line, so one rod goes out and one comes in.
    const std::int64_t id = [&] {
        Voucher v;
        v.vtype = b.vtype_by_name("Site Transfer")->id;
        v.date = 20260520;
        InvLine l;
        l.item = item;
        l.qty = 1;
        l.role = 1;
        InvLine r = l;
        r.role = 2;
        v.inv = {l, r};
        return b.save_voucher(v);
    }();
    // Read while the type still exists, so the expected title does not depend on loading a voucher
    // whose type is gone.
    const std::string number = b.load_voucher(id).number;
    // The type goes while its voucher stays (an older company's data).
    exec_sql(b.db, "PRAGMA foreign_keys=OFF");
    // SQLite can refuse to delete a row that others still refer to, so enforcement is off for this
    // one statement and on again straight after.
    exec_sql(b.db, "DELETE FROM vtypes WHERE name='Site Transfer'");
    exec_sql(b.db, "PRAGMA foreign_keys=ON");
    // The delete went to the database directly, past the books. Their masters are read again so
    // that the title is not made from a type still held in memory.
    b.load_masters();

    quick::Txn row;
    row.id = id;
    mui::open_voucher_modern(h.app(), row);
    auto* view = h.top<mui::MVoucher>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->title(), "Voucher No. " + number);
    h.repaint();
    EXPECT_TRUE(h.drawn_text_contains("Voucher No. " + number));
}

TEST_F(ViewerOpen, ExpenseOpenerSendsAnythingButABillToThePaymentForm) {
    Books& b = books();
    quick::Expense bill;
    bill.head = "Electricity";
    bill.amount = 250000;
    bill.date = 20260515;
    const std::int64_t expense_bill = quick::save_expense_bill(b, bill);
    const std::int64_t payment = voucher("Payment", 20260516, rent, cash, 30000);
    struct Case {
        const char* name;
        bool asset;
        // An id of 0 asks for a new bill; any other id is looked at to see whether it is a bill or
        // a payment.
        std::int64_t id;
        std::string expected;
    };
    const Case cases[] = {
        {"a new expense bill", false, 0, "expense 0 0"},
        {"a new asset bill", true, 0, "expense 1 0"},
        {"a saved expense bill", false, expense_bill, "expense 0 " + std::to_string(expense_bill)},
        {"a payment against an expense head", false, payment, "money expense " + std::to_string(payment) + " 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        mui::open_expense(h.app(), c.asset, c.id);
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0], c.expected);
    }
}

TEST_F(ViewerOpen, VoucherViewShowsItsLinesAndNarration) {
    Books& b = books();
    // The helper sets neither narration nor reference, so the journal is saved, loaded, filled in
    // and saved again. The view is opened by the id that the second save returns.
    Voucher v = b.load_voucher(stock_journal(20260512, 4));
    v.narration = "Cut to size";
    v.ref_no = "SJ-7";
    const std::int64_t id = b.save_voucher(v);
    quick::Txn row;
    row.id = id;
    mui::open_voucher_modern(h.app(), row);
    h.repaint();
    EXPECT_TRUE(h.drawn_text_contains("Date: 12-May-26     Ref: SJ-7"));
    EXPECT_TRUE(h.drawn_text_contains("Steel Rod   4 Nos"));
    EXPECT_TRUE(h.drawn_text_contains("Narration: Cut to size"));
    EXPECT_TRUE(h.drawn_text_contains("This voucher type is altered in Tally mode (Ctrl+Alt+T)"));

    // Ledger lines (a sale, as the view draws any voucher): debit and credit
    // columns, and the party.
    const std::int64_t sale = voucher("Sales", 20260513, party, sales, 123456, party);
    h.app().pop();
    // Pushed directly, because the opener would send a sale to the document form and show no view.
    h.app().push(std::make_unique<mui::MVoucher>(h.app(), sale, b.load_voucher(sale)));
    h.repaint();
    EXPECT_TRUE(h.drawn_text_contains("Date: 13-May-26     Party: Asha Stores"));
    // 123456 paise is drawn as 1,234.56, once for the party's debit and once for the sales credit.
    // The items come in drawing order and the debit entry is saved first, so the first item is the
    // debit.
    const auto debit = drawn("1,234.56");
    ASSERT_EQ(debit.size(), 2u);
    EXPECT_LT(debit[0].rect.x1, debit[1].rect.x1) << "the debit column comes before the credit column";
}

TEST_F(ViewerOpen, DeleteAsksDeletesAndClosesTheView) {
    const std::int64_t id = stock_journal(20260512, 2);
    quick::Txn row;
    row.id = id;
    mui::open_voucher_modern(h.app(), row);
    ASSERT_TRUE(click_text("Delete"));
    auto* box = h.top<ConfirmBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_NE(box->question.find("Delete this voucher?"), std::string::npos);
    // The box only asks; the voucher goes on this "y", and the view closes with it.
    h.type("y");
    EXPECT_EQ(h.status(), "Deleted");
    EXPECT_EQ(h.top<mui::MVoucher>(), nullptr);
    EXPECT_THROW(books().load_voucher(id), std::exception);
}

TEST_F(ViewerOpen, RefusedDeleteKeepsVoucherAndView) {
    const std::int64_t id = stock_journal(20260512, 2);
    quick::Txn row;
    row.id = id;
    mui::open_voucher_modern(h.app(), row);
    // This role may alter vouchers but not delete them. The fixture's rights_check makes the books
    // ask the logged-in role, so a yes in the box is not enough.
    log_in_with({"view_reports", "alter_vouchers"});
    ASSERT_TRUE(click_text("Delete"));
    h.type("y");
    EXPECT_TRUE(h.app().status_error);
    EXPECT_FALSE(h.status().empty());
    ASSERT_NE(h.top<mui::MVoucher>(), nullptr);
    EXPECT_NO_THROW(books().load_voucher(id));

    // No is no: nothing goes.
    log_in_with({"delete_vouchers"});
    ASSERT_TRUE(click_text("Delete"));
    // The role now has the right to delete, so only the Escape can be what keeps the voucher.
    h.press(plat::VK_ESCAPE);
    ASSERT_NE(h.top<mui::MVoucher>(), nullptr);
    EXPECT_NO_THROW(books().load_voucher(id));
}

}  // namespace
}  // namespace mviewer_test
