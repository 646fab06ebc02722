// The Modern money form driven through the App: opening a new and a saved
// payment, spreading the amount over the party's bills with Enter, Space
// and clicks, what a save books (bills, discount, the staff record), the
// refusals that keep the form open and write nothing (the staff record in
// the save's savepoint, strict amounts, the salary path without payroll),
// modes and accounts, rights, and the lists read once per form.
#include <gtest/gtest.h>

#include <utility>

#include "quick/bills.h"
#include "quick/meta.h"
#include "tests/ui/modern/mmoney_fixture.h"
#include "ui/modern/config_form.h"
#include "ui/modern/master_popup.h"
#include "ui/modern/payroll_join.h"

namespace mmoney_test {
namespace {

using mui::MoneyForm;

// Drives the money form from opening to the saved voucher and its side records. Tests open it
// through mui::new_money with a direction, a voucher id (0 for a new one) and a party, fill fields
// by key or by hand, and save with Ctrl+S. A refused save must leave the same form on top with an
// error and the books as they were; a good one closes the form, and the voucher, its bill
// allocations and its meta rows are then read back. Fields are in rupees and the books in paise,
// so a bill of 100000 shows as "1000".
class MoneyFormTest : public MoneyBooks {
protected:
    std::int64_t inv1 = 0, inv2 = 0, inv3 = 0;

    // Dues of 1000, 2000 and 500 rupees on rising dates, 3500 in all. Called by the tests that
    // need it, since others rely on a party without bills.
    void three_bills() {
        inv1 = bill(ravi, "S-1", 100000, 20260501);
        inv2 = bill(ravi, "S-2", 200000, 20260502);
        inv3 = bill(ravi, "S-3", 50000, 20260503);
    }
    // Zero for the party leaves it to be chosen, or, with a saved voucher, to be read from it.
    MoneyForm& open(const std::string& kind, std::int64_t id, std::int64_t party_id) {
        mui::new_money(h.app(), kind, id, party_id);
        MoneyForm* f = top<MoneyForm>();
        EXPECT_TRUE(f) << h.status();
        return *f;
    }
    // Enter (or Space) on the bill field of the bill.
    void key_on_bill(MoneyForm& f, const std::string& name, bool space) {
        // A bill's field is named after the bill, so it exists only while that bill is listed for
        // the party.
        f.kit.focus_key("al_" + name);
        if (space)
            h.type(" ");
        else
            h.press(plat::VK_RETURN);
        // Text checks look at the last drawing, so the new amounts have to be painted first.
        h.repaint();
    }
    // Focus is -1 when no field has it; that gives an empty name and not a bad index.
    std::string focused(MoneyForm& f) {
        return f.kit.focused < 0 ? std::string() : f.kit.fields[static_cast<std::size_t>(f.kit.focused)].key;
    }
};

TEST_F(MoneyFormTest, ANewPaymentStartsOnTheAmountInCash) {
    three_bills();
    MoneyForm& f = open("in", 0, ravi);
    EXPECT_EQ(f.title_text, "Payment-In");
    EXPECT_EQ(focused(f), "amount");
    EXPECT_EQ(f.kit.value("mode"), "Cash");
    EXPECT_EQ(f.kit.value("ledger"), "Cash");
    EXPECT_EQ(f.kit.value("ptype"), "Against invoices");
    // The values filled in at opening are not the user's work and must not count as a change.
    EXPECT_FALSE(f.changed);
    ASSERT_EQ(f.bills.size(), 3u);
    // The sum of the three dues, 1000 + 2000 + 500.
    EXPECT_TRUE(h.drawn_text_contains("Balance: \u20b9 3,500.00 to receive"));
    EXPECT_TRUE(h.drawn_text_contains("Sale S-1"));
    EXPECT_TRUE(h.drawn_text_contains("Pick the bills: Enter / Space / click on a line - the amount adds up by itself"));

    MoneyForm& empty = open("out", 0, 0);
    EXPECT_EQ(empty.title_text, "Payment-Out");
    // With no party there is nothing to pay yet, so the form starts one step earlier.
    EXPECT_EQ(focused(empty), "party");
}

TEST_F(MoneyFormTest, TheAmountFollowsTheBillsPickedWithEnterAndSpace) {
    three_bills();
    MoneyForm& f = open("in", 0, ravi);
    key_on_bill(f, "S-1", false);
    key_on_bill(f, "S-3", true);
    // 1000 from S-1 and 500 from S-3; nothing was typed into the amount.
    EXPECT_EQ(f.kit.value("amount"), "1500");
    EXPECT_EQ(f.kit.value("al_S-1"), "1000");
    EXPECT_EQ(f.kit.value("al_S-3"), "500");
    EXPECT_TRUE(f.changed);
    EXPECT_TRUE(h.drawn_text_contains("All of it is set against the bills"));

    // A digit typed into the amount stops it following the bills.
    f.kit.focus_key("amount");
    // Typing over the focused amount replaces the whole 1500, which is why 9 and not 15009 is
    // expected.
    h.type("9");
    key_on_bill(f, "S-2", true);
    // The bills already hold 1500, more than the 9 typed. The pick must not raise the amount, and
    // S-2 stays blank, as the click further down relies on.
    EXPECT_EQ(f.kit.value("amount"), "9");
    EXPECT_FALSE(f.follow);

    // Space on a filled bill clears it and marks the form changed.
    f.changed = false;
    // The mark was taken off just before, so only this key can have set it again.
    key_on_bill(f, "S-1", true);
    EXPECT_EQ(f.kit.value("al_S-1"), "");
    EXPECT_TRUE(f.changed);

    // With the amount blank, a click on a bill's row fills it and the amount
    // follows; a second click clears it.
    f.kit.find("amount")->text.clear();
    f.kit.focus(-1);
    // Scrolled to the top so that the bill rows are drawn; a row that is not drawn cannot be found
    // by its text.
    f.first_row = 0;
    h.repaint();
    const App& a = h.app();
    // Finds the row by its exact drawn text. Drawn positions are scaled pixels and are divided by
    // the scale for the click, which lands 5 units inside the left edge at half height. Gives
    // false if the label is not on screen.
    const auto click_row = [&](const char* label) {
        for (const plat::TraceItem& t : h.drawn_text_items())
            if (t.kind == plat::TraceItem::Text && t.text == label) {
                h.click(static_cast<int>(t.rect.x1 / a.scale) + 5, static_cast<int>((t.rect.y1 + t.rect.y2) / 2 / a.scale));
                return true;
            }
        return false;
    };
    ASSERT_TRUE(click_row("Sale S-2"));
    EXPECT_EQ(f.kit.value("al_S-2"), "2000");
    // The 2000 just picked and the 500 still on S-3; S-1 was cleared above.
    EXPECT_EQ(f.kit.value("amount"), "2500");
    ASSERT_TRUE(click_row("Sale S-2"));
    EXPECT_EQ(f.kit.value("al_S-2"), "");
    EXPECT_EQ(f.kit.value("amount"), "500");
}

TEST_F(MoneyFormTest, ATypedAmountIsSpreadOverTheBillsInOrder) {
    three_bills();
    MoneyForm& f = open("in", 0, ravi);
    f.kit.focus_key("amount");
    // Enter on S-1 takes its full 1000 and moves on; S-2 gets the 1500 left of its 2000. Nothing
    // remains for S-3, so the focus leaves the bills for the mode.
    h.type("2500");
    key_on_bill(f, "S-1", false);
    EXPECT_EQ(focused(f), "al_S-2");
    h.press(plat::VK_RETURN);
    EXPECT_EQ(f.kit.value("al_S-1"), "1000");
    EXPECT_EQ(f.kit.value("al_S-2"), "1500");
    EXPECT_EQ(f.kit.value("al_S-3"), "");
    EXPECT_EQ(focused(f), "mode");
    // A typed amount is divided over the bills but not changed by them.
    EXPECT_EQ(f.kit.value("amount"), "2500");
}

TEST_F(MoneyFormTest, APaymentWithBillsAndDiscountIsBookedWithItsStaffRecord) {
    three_bills();
    // The discount is an option of the company and has to be on before the form opens.
    h.app().books.set_meta("mcfg.payin.discount", "Yes");
    const std::int64_t suresh = party("Suresh", false);
    // Marks the party as an employee, to be named as the one who took the money.
    h.app().books.set_meta("qemp." + std::to_string(suresh), "1");
    MoneyForm& f = open("in", 0, ravi);
    // Money and discount together settle the bills: 1450 + 50 = 1500, which is S-1 at 1000 and S-3
    // at 500.
    enter(f, "amount", "1450");
    enter(f, "disc", "50");
    key_on_bill(f, "S-1", false);
    key_on_bill(f, "S-3", false);
    set_pick(f, "ledger", bank, "State Bank");
    set_pick(f, "by", suresh, "Suresh");
    enter(f, "ref", "UTR 991");
    save();
    ASSERT_FALSE(h.top<MoneyForm>()) << f.kit.error;
    EXPECT_EQ(h.status(), "Payment-In of \u20b9 1,450.00 saved");
    const std::int64_t id = last_voucher();
    EXPECT_EQ(type_of(id), "Receipt");
    // The party is credited with the full 1500, the bank gets 1450 and the discount ledger the
    // other 50, so the entries add up to 0.
    EXPECT_EQ(entries_of(id), "Ravi Stores:-150000 State Bank:145000 Discount Allowed:5000");
    EXPECT_EQ(bills_of(id), "Agst Ref|S-1|-100000 Agst Ref|S-3|-50000");
    EXPECT_EQ(books().get_meta("qby." + std::to_string(id)), std::to_string(suresh));
    // The discount is kept in paise. The mode still reads Cash although the money went to the
    // bank, as set_pick changes the account alone and runs no change action.
    EXPECT_EQ(books().get_meta("qmoney." + std::to_string(id)), "in|invoice|5000|Cash|UTR 991");
    // The far date takes in every bill; S-2 was not paid and is the only one left.
    const auto open_now = quick::open_bills(books(), ravi, 99991231);
    ASSERT_EQ(open_now.size(), 1u);
    EXPECT_EQ(open_now[0].name, "S-2");
}

TEST_F(MoneyFormTest, TheEntryGoesToThePlaceOfItsChip) {
    Dim pune;
    pune.name = "Pune";
    const std::int64_t branch = books().save_dim(pune);
    MoneyForm& f = open("out", 0, mohan);
    EXPECT_TRUE(h.drawn_text_contains("Entry for: "));
    enter(f, "amount", "100");
    f.branch = branch;  // as the chip's chooser stores a pick
    f.tender = 0;
    save();
    ASSERT_FALSE(h.top<MoneyForm>()) << f.kit.error;
    // The place is read from the stored voucher, since the form is gone by now.
    EXPECT_EQ(books().load_voucher(last_voucher()).branch, branch);
}

TEST_F(MoneyFormTest, RefusedSavesKeepTheFormAndWriteNothing) {
    three_bills();
    // The first case fails on the bill alone, as 1200 is covered by the amount but not by the due
    // of 1000. In the second each bill is within its due, and only their sum of 2000 passes the
    // 1500. The 1o0 has a letter in the middle, which must not be read as 1.
    struct Case {
        const char* name;
        const char* amount;
        const char* s1;  // typed into the first bill's field
        const char* s2;
        const char* expected;
    } cases[] = {
        {"a bill above its due", "1200", "1200", "", "Sale S-1: only 1,000.00 is pending"},
        {"bills above the amount", "1500", "1000", "1000", "The bills (2,000.00) are more than the amount (1,500.00)"},
        {"letters in the amount", "abc", "", "", "Not a number: abc"},
        {"letters in a bill", "100", "1o0", "", "Not a number: 1o0"},
        {"an amount over ten lakh crore", "10000000000001", "", "", "Not a number: 10000000000001"},
        {"no amount", "", "", "", "Enter the amount"},
    };
    const std::int64_t before = vouchers();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MoneyForm& f = open("in", 0, ravi);
        f.kit.find("amount")->text = c.amount;
        f.kit.find("al_S-1")->text = c.s1;
        f.kit.find("al_S-2")->text = c.s2;
        f.kit.focus(-1);
        save();
        ASSERT_EQ(h.top<MoneyForm>(), &f);
        EXPECT_EQ(f.kit.error, c.expected);
        EXPECT_EQ(vouchers(), before);
        // What was typed must survive the refusal, so it can be put right and not entered again.
        EXPECT_EQ(f.kit.value("amount"), c.amount);
        // Lets the form be left with its refused edits, so the next case starts on a new one.
        f.changed = false;
        h.ctrl('Q');
    }
    MoneyForm& f = open("in", 0, 0);
    enter(f, "amount", "100");
    save();
    EXPECT_EQ(f.kit.error, "Choose the party");
}

TEST_F(MoneyFormTest, AFailedStaffRecordTakesThePaymentBackWithIt) {
    three_bills();
    // Fails only the staff row in meta, which is written for the payment's voucher id and so comes
    // after the voucher. No staff is picked here; the save writes the row all the same.
    exec_sql(books().db.handle(),
             "CREATE TRIGGER no_staff BEFORE INSERT ON meta WHEN NEW.k LIKE 'qby.%' "
             "BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
    const std::int64_t before = vouchers();
    MoneyForm& f = open("in", 0, ravi);
    key_on_bill(f, "S-1", false);
    save();
    ASSERT_EQ(h.top<MoneyForm>(), &f);
    EXPECT_NE(f.kit.error.find("disk is full"), std::string::npos) << f.kit.error;
    // Nothing stays saved, so saving again after the fault makes one payment.
    EXPECT_EQ(vouchers(), before);
    // S-1 is open again too, so the bill allocation was taken back with the voucher.
    EXPECT_EQ(quick::open_bills(books(), ravi, 99991231).size(), 3u);
    exec_sql(books().db.handle(), "DROP TRIGGER no_staff");
    save();
    ASSERT_FALSE(h.top<MoneyForm>()) << f.kit.error;
    // One more than before, not two: the failed try left nothing behind.
    EXPECT_EQ(vouchers(), before + 1);
}

TEST_F(MoneyFormTest, ASavedPaymentReopensWithItsBillsOpenAgain) {
    three_bills();
    MoneyForm& f = open("in", 0, ravi);
    key_on_bill(f, "S-1", false);
    save();
    const std::int64_t id = last_voucher();

    // SQLite's running count of rows changed on this connection; an equal count later means no
    // insert, update or delete took place.
    const sqlite3_int64 writes = sqlite3_total_changes64(books().db.handle());
    MoneyForm& again = open("in", id, 0);
    h.repaint();
    EXPECT_EQ(sqlite3_total_changes64(books().db.handle()), writes) << "opening and viewing write nothing";
    EXPECT_TRUE(again.kit.view);
    EXPECT_EQ(again.kit.value("party"), "Ravi Stores");
    // S-1 is settled by this very payment, yet it has to be listed, or the payment could not be
    // edited against it.
    ASSERT_EQ(again.bills.size(), 3u);
    EXPECT_EQ(again.kit.value("al_S-1"), "1000");
    EXPECT_TRUE(h.drawn_text_contains("Against Sale S-1: 1,000.00"));
    EXPECT_TRUE(h.drawn_text_contains("Edit  (E)"));
    // WhatsApp gets the payment and what it settled, for the party's phone.
    again.share();
    ASSERT_FALSE(h.platform().opened().empty());
    const std::string text = "*Modern Test Traders*\nPayment-In No. " + books().load_voucher(id).number +
                             " dated 14-Jun-26\nAmount: \u20b9 1,000.00\nAgainst Sale S-1: 1,000.00\n\nThank you!";
    // The test platform keeps the links it was asked to open, and the last one is this share. The
    // party's phone gets 91 put before it, and the text is compared in its encoded form.
    const std::string link = h.platform().opened().back();
    EXPECT_NE(link.find("phone=919822012345&"), std::string::npos) << link;
    EXPECT_NE(link.find("text=" + mui::url_encode(text)), std::string::npos) << link;
    // The save keys do nothing in view mode.
    save();
    EXPECT_EQ(h.top<MoneyForm>(), &again);
    EXPECT_TRUE(again.kit.view);
    // Edited and saved again, it stays one voucher with the same number.
    h.type("e");
    EXPECT_FALSE(again.kit.view);
    const std::int64_t before = vouchers();
    save();
    ASSERT_FALSE(h.top<MoneyForm>()) << again.kit.error;
    // The count shows that no second voucher was made, and the next check that the bill is settled
    // once.
    EXPECT_EQ(vouchers(), before);
    EXPECT_EQ(bills_of(id), "Agst Ref|S-1|-100000");
}

TEST_F(MoneyFormTest, ChangingThePartyReloadsTheBills) {
    three_bills();
    MoneyForm& f = open("in", 0, ravi);
    // Picked first so that there is something to lose when the party changes.
    key_on_bill(f, "S-1", false);
    pick(f, "party", "Kiran Traders");
    EXPECT_TRUE(f.bills.empty());
    EXPECT_FALSE(f.kit.find("al_S-1"));
    // Kiran has no open bills, so the payment cannot be against invoices.
    EXPECT_EQ(f.kit.value("ptype"), "Advance");
    pick(f, "party", "Ravi Stores");
    EXPECT_EQ(f.bills.size(), 3u);
    EXPECT_EQ(f.kit.value("ptype"), "Against invoices");
    // Coming back to the party starts its bills afresh; the earlier 1000 must not return unseen.
    EXPECT_EQ(f.kit.value("al_S-1"), "");
}

TEST_F(MoneyFormTest, ModesOfferTheirOwnAccounts) {
    MoneyForm& f = open("out", 0, mohan);
    pick(f, "mode", "Bank Transfer");
    EXPECT_EQ(f.kit.value("ledger"), "State Bank");
    pick(f, "mode", "Through staff");
    EXPECT_EQ(f.kit.value("ledger"), "Raju (staff)");
    pick(f, "mode", "Cash");
    EXPECT_EQ(f.kit.value("ledger"), "Cash");
    // No account for the mode: the field is cleared.
    Ledger c = *books().ledger_by_id(cash);
    // Moves the only cash ledger under the banks, so the Cash mode has no account left to offer.
    c.grp = books().group_id_by_name("Bank Accounts");
    books().save_ledger(c);
    // A new form is needed, since an open one keeps the lists it has read.
    MoneyForm& g = open("out", 0, mohan);
    pick(g, "mode", "Cash");
    EXPECT_EQ(g.kit.value("ledger"), "");
    // The id has to go with the text, or the save could still book to an account that is no longer
    // shown.
    EXPECT_EQ(g.kit.find("ledger")->id, 0);
}

TEST_F(MoneyFormTest, OptionsOffLeaveReferenceAndStaffUnsaved) {
    books().set_meta("mcfg.payout.ref", "No");
    books().set_meta("mcfg.payout.by", "No");
    MoneyForm& f = open("out", 0, mohan);
    enter(f, "amount", "250");
    // Both values are put in although their options are off, so it is the save that has to leave
    // them out.
    f.kit.find("ref")->text = "CHQ 1";
    set_pick(f, "by", raju, "Raju (staff)");
    save();
    ASSERT_FALSE(h.top<MoneyForm>()) << f.kit.error;
    const std::int64_t id = last_voucher();
    // The default tells a missing row from an empty one: the staff row is written, with nothing in
    // it.
    EXPECT_EQ(books().get_meta("qby." + std::to_string(id), "<absent>"), "");
    EXPECT_EQ(quick::load_money(books(), id).reference, "");
}

TEST_F(MoneyFormTest, AnExpenseMakesItsHeadOnlyWhenTheSaveGoesThrough) {
    MoneyForm& f = open("expense", 0, 0);
    EXPECT_EQ(f.title_text, "Expense");
    // Id 0 with a text stands for a head that does not exist yet.
    set_pick(f, "party", 0, "Shop Cleaning");
    f.kit.find("amount")->text = "1,2,x";
    save();
    EXPECT_EQ(f.kit.error, "Not a number: 1,2,x");
    // The head is made as part of a save that succeeds; a refused amount must not leave an unused
    // ledger behind.
    EXPECT_FALSE(books().ledger_by_name("Shop Cleaning"));
    enter(f, "amount", "300");
    save();
    ASSERT_FALSE(h.top<MoneyForm>()) << f.kit.error;
    const Ledger* head = books().ledger_by_name("Shop Cleaning");
    ASSERT_TRUE(head);
    // The new head is debited and cash credited, 300 rupees being 30000 paise.
    EXPECT_EQ(entries_of(last_voucher()), "Shop Cleaning:30000 Cash:-30000");
    EXPECT_EQ(h.status(), "Expense of \u20b9 300.00 saved");
}

TEST_F(MoneyFormTest, ASalaryPaymentSaysPayrollIsMissingAndWritesNothing) {
    // The behaviour without payroll: its hooks taken away for this test.
    struct WithoutPayroll {
        // Takes the hooks out and leaves empty ones in one step, keeping the old set for the
        // destructor.
        mui::PayrollHooks kept = std::exchange(mui::payroll_hooks(), mui::PayrollHooks{});
        // Runs also when a failed assertion leaves the test early; the hooks are shared, and later
        // tests would otherwise run without payroll.
        ~WithoutPayroll() { mui::payroll_hooks() = kept; }
    } without_payroll;
    Group g;
    g.name = "Employees";
    g.parent = books().group_id_by_name("Current Liabilities");
    g.nature = 'L';
    books().save_group(g);
    const std::int64_t emp = ledger("Anil Kumar", "Employees");
    // The party is an employee by its group and by this mark, so paying it is a salary payment.
    books().set_meta("qemp." + std::to_string(emp), "1");
    const std::int64_t before = vouchers();
    MoneyForm& f = open("out", 0, emp);
    EXPECT_TRUE(f.salary_mode());
    EXPECT_EQ(f.bills_problem, "Payroll is not available in this build yet");
    EXPECT_TRUE(h.drawn_text_contains("Payroll is not available in this build yet"));
    enter(f, "amount", "12000");
    save();
    // Told when the form opens and again at the save, which must stop and not book a plain payment
    // instead.
    EXPECT_EQ(f.kit.error, "Payroll is not available in this build yet");
    EXPECT_EQ(vouchers(), before);
}

TEST_F(MoneyFormTest, RightsAreCheckedBeforeOpeningAndDeleting) {
    three_bills();
    // Saved through quick and before any role is set, so the cases have a payment that their own
    // roles could not have made.
    const std::int64_t paid = [&] {
        quick::Money m;
        m.direction = "in";
        m.party = ravi;
        m.amount = 10000;
        m.date = 20260610;
        return quick::save_money(books(), m);
    }();
    // The right depends on the kind: an expense is not covered by payments, nor a saved payment by
    // expenses.
    struct Case {
        const char* name;
        std::set<std::string> rights;
        const char* kind;
        std::int64_t voucher;
    } cases[] = {
        {"no payments right", {"sales"}, "in", 0},
        {"no expenses right for an expense", {"payments"}, "expense", 0},
        {"a saved one without payments", {"sales", "expenses"}, "in", paid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log_in_with(c.rights);
        // Compared with itself after the call, as a refusal must put no screen on the stack.
        const std::size_t depth = h.depth();
        mui::new_money(h.app(), c.kind, c.voucher, 0);
        EXPECT_EQ(h.depth(), depth);
        EXPECT_TRUE(h.status_error());
    }
    log_in_with({"payments", "alter_vouchers"});
    MoneyForm& f = open("in", paid, 0);
    f.confirm_delete();
    EXPECT_EQ(h.status(), "Your role cannot delete entries");
    // No question was put up, so Return could not delete anything at this point.
    EXPECT_EQ(h.top<MoneyForm>(), &f);
    EXPECT_TRUE(quick::voucher_exists(books(), paid));

    // The same open form is asked again under a new role, so the right must be checked at the time
    // of the delete.
    log_in_with({"payments", "delete_vouchers"});
    f.confirm_delete();
    h.press(plat::VK_RETURN);  // Yes
    EXPECT_FALSE(h.top<MoneyForm>());
    EXPECT_EQ(h.status(), "Deleted");
    EXPECT_FALSE(quick::voucher_exists(books(), paid));
}

TEST_F(MoneyFormTest, ListsAreReadOncePerForm) {
    three_bills();
    MoneyForm& f = open("in", 0, ravi);
    // Opens the party and account lists once before counting starts, as the first opening may read
    // the books.
    f.kit.focus_key("party");
    h.press(plat::VK_ESCAPE);
    f.kit.focus_key("ledger");
    h.press(plat::VK_ESCAPE);
    f.kit.focus(-1);
    modern_test::StatementCount statements(books().db.handle());
    // The repeats show that a list is not read again. The mode list was not opened before and must
    // cost no statement either.
    for (const char* key : {"party", "ledger", "mode", "party", "ledger"}) {
        f.kit.focus_key(key);
        EXPECT_TRUE(f.kit.list_open) << key;
        f.kit.focus(-1);
    }
    h.repaint();
    EXPECT_EQ(statements.count(), 0);
}

// A party made from the form's list (its create row) is in the list the
// next time it opens: the list kept for the form is read again after the
// party form saved, and only then.
TEST_F(MoneyFormTest, APartyMadeFromTheListIsListedAtItsNextOpening) {
    MoneyForm& f = open("in", 0, 0);
    // Leaves the field and comes back, so the list opens anew, then sets the filter as typing
    // would and counts the rows that match.
    const auto listed = [&f](const std::string& typed) {
        f.kit.focus(-1);
        f.kit.focus_key("party");
        f.kit.filter = typed;
        return f.kit.matches().size();
    };
    EXPECT_EQ(listed("rana"), 0u);
    mui::Field* party = f.kit.find("party");
    ASSERT_TRUE(party && party->create);
    // Calls what the list's create row calls; the party form opens on top and the money form waits
    // below.
    party->create("Rana Stores");
    h.repaint();
    auto* pf = h.top<mui::MasterPopup>();
    ASSERT_TRUE(pf);
    h.ctrl('A');
    // Still the same money form, now with the new party filled in.
    ASSERT_EQ(top<MoneyForm>(), &f) << h.status();
    EXPECT_EQ(f.kit.value("party"), "Rana Stores");
    EXPECT_EQ(listed("rana"), 1u);
    // Counting starts after the list has been read again, so this opening must come from the kept
    // list, even with another filter.
    modern_test::StatementCount statements(books().db.handle());
    EXPECT_EQ(listed("rana s"), 1u);
    EXPECT_EQ(statements.count(), 0);
}

}  // namespace
}  // namespace mmoney_test
