// The Modern expense and asset bill form driven through the App: a new bill's
// defaults, what a save books for each kind of bill (GST split, ITC, cash,
// credit, a supplier paid at once), the refusals that keep the form and write
// nothing (strict amounts and rates, totals past the bound), the live summary,
// a saved bill in view mode (save keys inert), rights, the create paths
// marking the form changed, the lists read once, the place chip and sharing.
#include <gtest/gtest.h>

#include "quick/bills.h"
#include "quick/expense.h"
#include "quick/labels.h"
#include "tests/ui/modern/mexpense_fixture.h"
#include "ui/modern/head_form.h"
#include "ui/modern/helpers.h"
#include "ui/modern/party_form.h"

namespace mexpense_test {
namespace {

using mui::ExpenseForm;

// Drives the form as a user would, then reads the books to see what was written. Most cases go
// through open_bill(), fill() and save(): a form that is gone means the bill was booked, one still
// on top means it was refused, with the reason in kit.error. saved_bill() skips the form where a
// test needs a bill that already exists. Amounts are typed in rupees but stored and compared in
// paise. Loops share one company, so voucher counts are taken as differences, and a form left open
// has its changed flag cleared before Ctrl+Q.
class ExpenseFormTest : public ExpenseBooks {
protected:
    // With no focus the index is -1, which the cast would turn into a huge one; an empty key is
    // returned instead.
    std::string focused_key(ExpenseForm& f) {
        return f.kit.focused < 0 ? std::string() : f.kit.fields[static_cast<std::size_t>(f.kit.focused)].key;
    }
    // A bill saved straight through the quick layer.
    std::int64_t saved_bill(bool asset, const std::string& head, std::int64_t supplier, std::int64_t amount,
                            std::int64_t paid_from) {
        // The amount is in paise and before tax: 100000 is 1,000.00, and with the fixed 18 % the
        // bill comes to 1,180.00. A paid_from of 0 leaves it on credit; a cash or bank ledger
        // books a payment voucher beside it.
        quick::Expense e;
        e.asset = asset;
        e.head = head;
        e.supplier = supplier;
        e.amount = amount;
        e.gst_rate = 18;
        e.claim_itc = true;
        e.paid_from = paid_from;
        e.date = 20260610;
        e.bill_number = "B-77";
        return quick::save_expense_bill(books(), e);
    }
};

TEST_F(ExpenseFormTest, ANewBillStartsOnItsHeadPaidFromCash) {
    ExpenseForm& f = open_bill(false, 0);
    EXPECT_EQ(f.title_text, "Expense - New");
    EXPECT_EQ(focused_key(f), "head");
    EXPECT_EQ(f.kit.value("paid"), "Cash");
    // A list field carries an id besides its text, and both must point to the cash ledger.
    EXPECT_EQ(f.kit.find("paid")->id, cash);
    EXPECT_EQ(f.kit.value("rate"), "0");
    EXPECT_EQ(f.kit.value("itc"), "Yes");
    EXPECT_EQ(f.kit.value("date"), "14-Jun-26");
    EXPECT_FALSE(f.changed);
    // Rate 0: no ITC field; an expense never shows the depreciation.
    EXPECT_FALSE(f.kit.find("itc")->shown);
    EXPECT_FALSE(f.kit.find("dep")->shown);
    EXPECT_TRUE(h.drawn_text_contains("No GST"));
    // The hint for the head is looked for once the field has lost the focus it was opened with.
    f.kit.focus(-1);
    h.repaint();
    EXPECT_TRUE(h.drawn_text_contains("Rent, Electricity, Repairs ... (or type a new one)"));

    // With the flag cleared, leaving raises no question about unsaved input.
    f.changed = false;
    h.ctrl('Q');
    ExpenseForm& a = open_bill(true, 0);
    EXPECT_EQ(a.title_text, "Asset Purchase - New");
    EXPECT_TRUE(a.kit.find("dep")->shown);
    a.kit.focus(-1);
    h.repaint();
    EXPECT_TRUE(h.drawn_text_contains("Computer, Furniture, Vehicle ... (or type a new one)"));
}

// In the expected entries a debit is positive and a credit negative, and each row adds up to 0.
// For 10000 at 18 % with ITC, Rent takes 1000000 paise, CGST and SGST 90000 each, and Cash gives
// 1180000. Without ITC the tax joins the cost and Rent takes all 1180000. The company is in
// Rajasthan, so the Delhi supplier's tax is a single IGST of 900000.
TEST_F(ExpenseFormTest, EachKindOfBillIsBookedWithItsTaxSplit) {
    struct Case {
        const char* name;
        bool asset;
        const char* head;
        const char* supplier;
        const char* amount;
        const char* rate;
        const char* itc;
        const char* paid;  // empty: on credit
        // A cash bill with no ITC to claim is a Payment; the rows with ITC, or with a supplier,
        // are a Purchase.
        const char* type;
        const char* entries;
        const char* message;
        bool payment;  // a payment voucher follows the bill
    } cases[] = {
        {"cash expense, 18 % with ITC", false, "Rent", "", "10000", "18", "Yes", "Cash", "Purchase",
         "Rent:1000000 CGST:90000 SGST:90000 Cash:-1180000",
         "Expense of \u20b9 11,800.00 saved - ITC \u20b9 1,800.00", false},
        {"cash expense, GST in the cost", false, "Rent", "", "10000", "18", "No", "Cash", "Payment",
         "Rent:1180000 Cash:-1180000", "Expense of \u20b9 11,800.00 saved", false},
        {"no GST: no ITC part although ITC reads Yes", false, "Rent", "", "100", "0", "Yes", "Cash", "Payment",
         "Rent:10000 Cash:-10000", "Expense of \u20b9 100.00 saved", false},
        {"asset from another state on credit", true, "Computer", "Delhi Computers", "50000", "18", "Yes", "",
         "Purchase", "Delhi Computers:-5900000 Computer:5000000 IGST:900000",
         "Asset purchase of \u20b9 59,000.00 saved - ITC \u20b9 9,000.00", false},
        {"supplier paid from the bank at once", false, "Rent", "Mohan Suppliers", "2000", "5", "Yes", "State Bank",
         "Purchase", "Mohan Suppliers:-210000 Rent:200000 CGST:5000 SGST:5000",
         "Expense of \u20b9 2,100.00 saved - ITC \u20b9 100.00", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counted anew in each case, since the bills of the earlier ones stay in the books.
        const std::int64_t before = vouchers();
        ExpenseForm& f = open_bill(c.asset, 0);
        fill(f, c.head, c.supplier, c.amount, c.rate, c.itc, c.paid);
        // The bill number marks the voucher, so it can be found even when a payment is written
        // after it.
        f.kit.find("bill")->text = "INV-9";
        save();
        // The form's error is read only if the form is still there; after a good save f must not
        // be used.
        ASSERT_FALSE(h.top<ExpenseForm>()) << f.kit.error;
        EXPECT_EQ(h.status(), c.message);
        const std::int64_t id = count("SELECT MAX(id) FROM vouchers WHERE ref_no='INV-9'");
        EXPECT_EQ(type_of(id), c.type);
        EXPECT_EQ(entries_of(id), c.entries);
        EXPECT_EQ(vouchers(), before + (c.payment ? 2 : 1));
        // Starts as the opposite of the right answer, so the check passes only if the call really
        // sets it.
        bool asset = !c.asset;
        EXPECT_TRUE(quick::is_expense_bill(books(), id, &asset));
        EXPECT_EQ(asset, c.asset);
        // The mark is taken off, so the next case cannot find this bill in place of its own.
        exec_sql(books().db.handle(), "UPDATE vouchers SET ref_no='' WHERE ref_no='INV-9'");
    }
    // The bank payment settled the supplier's bill: nothing is left open.
    EXPECT_TRUE(quick::open_bills(books(), mohan, 99991231).empty());
    // fill() leaves the depreciation field alone, and the asset bill must not wipe the ledger's 40
    // % in turn.
    EXPECT_EQ(books().ledger_by_id(computer)->dep_rate, 40);
}

// The bound is ten lakh crore rupees, 10000000000000. One rupee more is not accepted as an amount;
// the bound itself is, but 28 % GST on it takes the total past the limit, which has its own
// message. A rate of 118 reads as a number and is refused for its range, while 18x and 1e1 do not
// read at all.
TEST_F(ExpenseFormTest, RefusedSavesKeepTheFormAndWriteNothing) {
    struct Case {
        const char* name;
        bool asset;
        const char* head;
        const char* amount;
        const char* rate;
        const char* dep;
        const char* expected;
    } cases[] = {
        {"no expense category", false, "", "100", "0", "", "Choose or type the expense category"},
        {"no asset", true, "", "100", "0", "", "Type the asset"},
        {"letters in the amount", false, "Rent", "12abc", "18", "", "Not a number: 12abc"},
        {"an amount over ten lakh crore", false, "Rent", "10000000000001", "0", "", "Not a number: 10000000000001"},
        {"a total past the bound", false, "Rent", "10000000000000", "28", "", "Total is too large"},
        {"letters in the rate", false, "Rent", "100", "18x", "", "Not a number: 18x"},
        {"a rate in exponent form", false, "Rent", "100", "1e1", "", "Not a number: 1e1"},
        {"a rate over 100", false, "Rent", "100", "118", "", "GST rate is not right"},
        {"letters in the depreciation", true, "Computer", "100", "0", "fifteen", "Not a number: fifteen"},
        {"no amount", false, "Rent", "", "0", "", "Enter the amount"},
    };
    const std::int64_t before = vouchers();
    // Ledgers are counted too: a refused bill must not leave a new head behind.
    const std::int64_t ledgers = count("SELECT COUNT(*) FROM ledgers");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpenseForm& f = open_bill(c.asset, 0);
        fill(f, c.head, "", c.amount, c.rate, "Yes", "Cash");
        f.kit.find("dep")->text = c.dep;
        h.repaint();  // the summary names what does not read, and the paint survives it
        save();
        // The same form object must still be on top, so what was typed can be corrected.
        ASSERT_EQ(h.top<ExpenseForm>(), &f);
        EXPECT_EQ(f.kit.error, c.expected);
        EXPECT_EQ(f.kit.value("amount"), c.amount);
        EXPECT_EQ(vouchers(), before);
        EXPECT_EQ(count("SELECT COUNT(*) FROM ledgers"), ledgers);
        const std::string expected = c.expected;
        // Figures that do not read and a total too large must also be seen on the screen. The
        // other refusals are checked in the form's error alone.
        if (expected.rfind("Not a number", 0) == 0 || expected == "Total is too large") {
            EXPECT_TRUE(h.drawn_text_contains(expected));
        }
        // The refused input is still in the form, so the flag is cleared to close it without a
        // question.
        f.changed = false;
        h.ctrl('Q');
    }
}

TEST_F(ExpenseFormTest, TheSummaryFollowsTheRateAndTheItcChoice) {
    struct Case {
        const char* name;
        // Used as a yes or no: 1 puts in Delhi Computers, 0 leaves the supplier empty. It is not a
        // ledger id.
        std::int64_t supplier;
        const char* rate;
        const char* itc;
        const char* line1;
        const char* right;
        bool itc_shown;
    } cases[] = {
        {"no GST", 0, "0", "Yes", "Amount \u20b9 1,000.00     CGST \u20b9 0.00   SGST \u20b9 0.00", "No GST", false},
        {"GST in the cost", 0, "18", "No", "Amount \u20b9 1,000.00     CGST \u20b9 90.00   SGST \u20b9 90.00",
         "No ITC: cost \u20b9 1,180.00", true},
        {"ITC within the state", 0, "18", "Yes", "Amount \u20b9 1,000.00     CGST \u20b9 90.00   SGST \u20b9 90.00",
         "ITC claimed \u20b9 180.00", true},
        {"ITC from another state", 1, "12", "Yes", "Amount \u20b9 1,000.00     IGST \u20b9 120.00",
         "ITC claimed \u20b9 120.00", true},
    };
    // On 1,000.00 the 18 % splits into 90.00 CGST and 90.00 SGST; the Delhi supplier's 12 % stays
    // whole as IGST 120.00. Declining ITC leaves the tax lines as they are and only moves the
    // 180.00 into the cost, 1,180.00.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpenseForm& f = open_bill(false, 0);
        fill(f, "Rent", c.supplier ? "Delhi Computers" : "", "1000", c.rate, c.itc, "Cash");
        // fill() writes into the fields directly, so the summary is read after a new paint.
        h.repaint();
        EXPECT_TRUE(h.drawn_text_contains(c.line1));
        EXPECT_TRUE(h.drawn_text_contains(c.right));
        EXPECT_EQ(f.kit.find("itc")->shown, c.itc_shown);
        f.changed = false;
        h.ctrl('Q');
    }
}

// The focus moves to the next field that is shown. The ITC field is hidden at rate 0, so if it
// appeared only after the move, Return would skip it and the user would never be asked.
TEST_F(ExpenseFormTest, PickingARateShowsTheItcFieldBeforeTheFocusMovesOn) {
    ExpenseForm& f = open_bill(false, 0);
    f.kit.focus_key("rate");
    h.repaint();
    ASSERT_TRUE(f.kit.list_open);
    h.type("18");
    h.press(plat::VK_RETURN);
    h.repaint();
    EXPECT_EQ(f.kit.value("rate"), "18");
    EXPECT_TRUE(f.kit.find("itc")->shown);
    EXPECT_EQ(focused_key(f), "itc");
    EXPECT_TRUE(f.changed);
}

// The Computer ledger carries 40 %, which a pick copies into an empty field. Once 15 stands there,
// picking the same head again must not put 40 back.
TEST_F(ExpenseFormTest, AnAssetHeadFillsTheDepreciationOnlyWhenItIsBlank) {
    ExpenseForm& f = open_bill(true, 0);
    pick(f, "head", "Computer");
    EXPECT_EQ(f.kit.value("head"), "Computer");
    EXPECT_EQ(f.kit.value("dep"), "40");
    f.kit.find("dep")->text = "15";
    pick(f, "head", "Computer");
    EXPECT_EQ(f.kit.value("dep"), "15");
    // An expense has no depreciation whatever the field holds.
    f.changed = false;
    h.ctrl('Q');
    ExpenseForm& e = open_bill(false, 0);
    e.kit.find("dep")->text = "15";
    // collect() is read directly here: the 15 sits in a field an expense does not show, so it must
    // not reach the bill.
    EXPECT_EQ(e.collect().dep_rate, 0);
}

TEST_F(ExpenseFormTest, ASavedBillOpensInViewModeWhereTheSaveKeysDoNothing) {
    const std::int64_t id = saved_bill(false, "Rent", mohan, 100000, 0);
    // Kept from before the edit, to show that saving again does not renumber the bill.
    const std::string number = books().load_voucher(id).number;
    ExpenseForm& f = open_bill(false, id);
    EXPECT_EQ(f.title_text, "Expense");
    EXPECT_TRUE(f.kit.view);
    EXPECT_EQ(f.kit.value("supplier"), "Mohan Suppliers");
    EXPECT_EQ(f.kit.value("paid"), "On credit (pay later)");
    EXPECT_EQ(f.kit.value("amount"), "1000");
    EXPECT_EQ(f.kit.value("rate"), "18");
    EXPECT_EQ(f.kit.value("bill"), "B-77");
    const std::int64_t before = vouchers();
    for (char key : {'S', 'A'}) {
        SCOPED_TRACE(key);
        h.ctrl(key);
        EXPECT_EQ(h.top<ExpenseForm>(), &f);
        EXPECT_TRUE(f.kit.view);
        // The keys must be inert and silent: no save, no message and no switch to editing.
        EXPECT_EQ(h.status(), "");
    }
    // Edited and saved again: the same voucher and number, now paid in cash.
    h.type("e");
    ASSERT_FALSE(f.kit.view);
    set_pick(f, "paid", cash, "Cash");
    // set_pick() stands in for a pick by hand, so the changed mark is set here as well.
    f.changed = true;
    save();
    ASSERT_FALSE(h.top<ExpenseForm>()) << f.kit.error;
    EXPECT_EQ(books().load_voucher(id).number, number);
    // The bill is replaced in place. Only the cash payment is new, because the bill was on credit
    // until now.
    EXPECT_EQ(vouchers(), before + 1);  // the payment
    EXPECT_EQ(quick::load_expense(books(), id).paid_from, cash);
}

TEST_F(ExpenseFormTest, RightsAreCheckedBeforeOpeningAndBeforeTheDeleteQuestion) {
    // Paid from the bank, so two vouchers stand behind this one form. That is why the delete at
    // the end takes two away.
    const std::int64_t id = saved_bill(true, "Computer", mohan, 100000, bank);
    log_in_with({"payments", "sales"});
    const std::size_t depth = h.depth();
    mui::open_expense(h.app(), true, 0);
    // An unchanged depth shows the refusal came before any form was put on the screen.
    EXPECT_EQ(h.depth(), depth);
    EXPECT_TRUE(h.status_error());

    log_in_with({"expenses", "alter_vouchers"});
    ExpenseForm& f = open_bill(true, id);
    const std::size_t open_depth = h.depth();
    f.confirm_delete();
    EXPECT_EQ(h.status(), "Your role cannot delete entries");
    EXPECT_EQ(h.depth(), open_depth);  // no question was asked
    EXPECT_EQ(h.top<ExpenseForm>(), &f);
    EXPECT_TRUE(quick::voucher_exists(books(), id));

    // The role changes while the form stays open, so the right has to be looked up when the delete
    // is asked for, not when the form opened.
    log_in_with({"expenses", "delete_vouchers"});
    const std::int64_t before = vouchers();
    f.confirm_delete();
    h.repaint();
    EXPECT_TRUE(h.drawn_text_contains("Delete this asset purchase (and its payment)?"));
    h.press(plat::VK_RETURN);  // Yes
    EXPECT_FALSE(h.top<ExpenseForm>());
    EXPECT_EQ(h.status(), "Deleted");
    EXPECT_FALSE(quick::voucher_exists(books(), id));
    EXPECT_EQ(vouchers(), before - 2);  // the bill and its payment
}

TEST_F(ExpenseFormTest, AMasterMadeFromTheFormMarksItChanged) {
    struct Case {
        const char* name;
        const char* field;
        const char* typed;
        // The field the focus moves to once the new master is filled in, so entry goes on where it
        // left off.
        const char* next;
    } cases[] = {
        {"a new supplier", "supplier", "Sharma Hardware", "bill"},
        {"a new expense head", "head", "Courier", "supplier"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpenseForm& f = open_bill(false, 0);
        ASSERT_FALSE(f.changed);
        // Calls what the list runs for a name it does not have; it opens the master's own form
        // with that name.
        f.kit.find(c.field)->create(c.typed);
        ASSERT_NE(h.top<ExpenseForm>(), &f);
        save();  // the master form saves with the name given
        ASSERT_EQ(top<ExpenseForm>(), &f) << h.status();
        EXPECT_EQ(f.kit.value(c.field), c.typed);
        // The text alone would not tie the bill to the new ledger; the id must come back with it.
        EXPECT_NE(f.kit.find(c.field)->id, 0);
        EXPECT_TRUE(f.changed);
        EXPECT_EQ(focused_key(f), c.next);
        // Leaving now asks first.
        f.kit.focus(-1);
        h.press(plat::VK_ESCAPE);
        h.repaint();
        EXPECT_TRUE(h.drawn_text_contains("Close without saving?"));
        // The second Escape drops the question and keeps the form, which is then closed with its
        // flag cleared.
        h.press(plat::VK_ESCAPE);
        f.changed = false;
        h.ctrl('Q');
    }
}

TEST_F(ExpenseFormTest, ListsAreReadOncePerForm) {
    ExpenseForm& f = open_bill(false, 0);
    // This first round opens each list once, so the reading from the books is done before the
    // counting starts.
    for (const char* key : {"head", "supplier", "rate", "paid"}) {
        f.kit.focus_key(key);
        h.press(plat::VK_ESCAPE);
    }
    f.kit.focus(-1);
    fill(f, "Rent", "Mohan Suppliers", "1000", "18", "Yes", "Cash");
    modern_test::StatementCount statements(books().db.handle());
    // ITC was not opened before, and head and supplier come twice: neither a first Yes / No list
    // nor a repeated one may cost a statement.
    for (const char* key : {"head", "supplier", "rate", "paid", "itc", "head", "supplier"}) {
        f.kit.focus_key(key);
        EXPECT_TRUE(f.kit.list_open) << key;
        f.kit.focus(-1);
    }
    h.repaint();
    EXPECT_EQ(statements.count(), 0);
    // With a supplier picked, "On credit" comes first among the accounts.
    const std::vector<mui::Option> paid = f.kit.find("paid")->options();
    // Three are needed before the first two are read: credit, cash and at least one more account.
    ASSERT_GE(paid.size(), 3u);
    EXPECT_EQ(paid[0].label, "On credit (pay later)");
    EXPECT_EQ(paid[0].id, 0);
    EXPECT_EQ(paid[1].label, "Cash");
}

TEST_F(ExpenseFormTest, TheBillGoesToThePlaceOfItsChipAndRemembersItsDate) {
    Dim pune;
    pune.name = "Pune";
    const std::int64_t branch = books().save_dim(pune);
    ExpenseForm& f = open_bill(false, 0);
    EXPECT_TRUE(h.drawn_text_contains("Entry for: "));
    fill(f, "Rent", "", "100", "0", "Yes", "Cash");
    f.kit.find("date")->text = "10-Jun-26";
    f.branch = branch;  // as the chip's chooser stores a pick
    // A branch with tender 0 books the bill to the branch itself.
    f.tender = 0;
    save();
    ASSERT_FALSE(h.top<ExpenseForm>()) << f.kit.error;
    EXPECT_EQ(books().load_voucher(last_voucher()).branch, branch);
    // The 10th differs from the default date, so it is remembered, and the next new bill opens on
    // it instead of the 14th.
    EXPECT_EQ(h.app().last_entry_date, 20260610);
    // A bill on the default date leaves no remembered date.
    ExpenseForm& g = open_bill(false, 0);
    EXPECT_EQ(g.kit.value("date"), "10-Jun-26");
    fill(g, "Rent", "", "100", "0", "Yes", "Cash");
    g.kit.find("date")->text = "14-Jun-26";
    save();
    ASSERT_FALSE(h.top<ExpenseForm>()) << g.kit.error;
    EXPECT_EQ(h.app().last_entry_date, 0);
}

TEST_F(ExpenseFormTest, WhatsAppSendsTheBillToTheSupplier) {
    const std::int64_t id = saved_bill(true, "Computer", delhi, 100000, 0);
    ExpenseForm& f = open_bill(true, id);
    EXPECT_TRUE(h.drawn_text_contains("WhatsApp"));
    EXPECT_TRUE(h.drawn_text_contains("Print"));
    f.share();
    ASSERT_FALSE(h.platform().opened().empty());
    // The 1,180.00 is the 100000 paise plus 18 %, the full bill and not the amount before tax. The
    // number is read from the books, as it is given out on saving.
    const std::string text = "*Modern Test Traders*\nAsset Purchase No. " + books().load_voucher(id).number +
                             " dated 10-Jun-26\nComputer: \u20b9 1,180.00\nYour bill no. B-77\n\nThank you!";
    const std::string link = h.platform().opened().back();
    // The supplier's ten digits get 91 in front. The & in the search makes sure the number ends
    // there, with nothing added after it.
    EXPECT_NE(link.find("phone=919811000111&"), std::string::npos) << link;
    EXPECT_NE(link.find("text=" + mui::url_encode(text)), std::string::npos) << link;
}

}  // namespace
}  // namespace mexpense_test
