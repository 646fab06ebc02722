// The Modern bank account form driven through the App: new and altered
// accounts read back through the quick layer (an overdraft opening kept with
// its sign, UPI details kept while hidden), the UPI row that follows the
// switch, and the refusals that keep the form open.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "books/books.h"
#include "quick/masters.h"
#include "tests/ui/modern/party_fixture.h"
#include "ui/modern/bank_form.h"

namespace mparty_test {
namespace {

using mui::BankForm;

// Drives the bank form as a user would, by typing, pasting and picking, then reloads the account
// through the quick layer to see what was really stored. Each form is opened with the fixture's
// record() callback, and the tests read the ids of finished saves from the shared list saved. A
// form that closed means the save went through; one still on top with kit.error set means it was
// refused.
class BankFormTest : public MasterForms {
protected:
    // Id 0 starts a new account from the name and UPI flag given. With a stored id the account's
    // own values win: passing false for an account with UPI on still shows Yes.
    BankForm& open(std::int64_t id, const std::string& name = {}, bool upi = false) {
        mui::open_bank_form(h.app(), id, name, upi, record());
        h.repaint();
        BankForm* f = h.top<BankForm>();
        EXPECT_TRUE(f);
        return *f;
    }
};

TEST_F(BankFormTest, NewAccountsAreSavedAsTyped) {
    struct Case {
        const char* name;
        const char* opener_name;
        bool upi;
        const char* opening;  // typed last, so Ctrl+S commits it
        // Hundredths of the amount typed: -2500 is -250000 and 10250.75 is 1025075.
        std::int64_t paise;
        const char* message;
    } cases[] = {
        {"an overdraft, blanks around the name", "  SBI Current  ", false, "-2500", -250000,
         "Bank account saved: SBI Current"},
        {"a UPI account with paise", "HDFC Savings", true, "10250.75", 1025075, "Bank account saved: HDFC Savings"},
        {"no opening", "Axis OD", false, "", 0, "Bank account saved: Axis OD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so the size check below counts this save alone and saved[0] is
        // its id.
        saved.clear();
        BankForm& form = open(0, c.opener_name, c.upi);
        EXPECT_EQ(form.title_text, "Add Bank Account");
        EXPECT_EQ(form.kit.value("upi"), c.upi ? "Yes" : "No");
        enter(form, "acno", "00112233445");
        enter(form, "ifsc", "SBIN0001234");
        // With UPI off these two fields are hidden, so there is nothing to type into.
        if (c.upi) {
            enter(form, "upiid", "shop@okhdfcbank");
            enter(form, "merchant", "Sharma Stores");
        }
        if (*c.opening) enter(form, "open", c.opening);
        save();
        ASSERT_FALSE(h.top<BankForm>()) << form.kit.error;
        EXPECT_EQ(h.status(), c.message);
        ASSERT_EQ(saved.size(), 1u);
        const quick::Bank b = quick::load_bank(books(), saved[0]);
        // Cuts the 20 characters of "Bank account saved: " off the message, leaving "SBI Current":
        // the stored name must have lost the blanks typed around it.
        EXPECT_EQ(b.name, std::string(c.message).substr(std::string("Bank account saved: ").size()));
        EXPECT_EQ(b.account_no, "00112233445");
        EXPECT_EQ(b.ifsc, "SBIN0001234");
        EXPECT_EQ(b.opening, c.paise);
        EXPECT_EQ(b.upi, c.upi);
        EXPECT_EQ(b.upi_id, c.upi ? "shop@okhdfcbank" : "");
        EXPECT_TRUE(books().ledger_is_under(saved[0], "Bank Accounts"));
    }
}

TEST_F(BankFormTest, AnOverdraftOpensWithItsSignAndIsSavedBackUnchanged) {
    quick::Bank b;
    b.name = "PNB Overdraft";
    b.opening = -250000;
    b.upi = true;
    b.upi_id = "pnb@upi";
    b.qr_name = "PNB Shop";
    // Stored through the quick layer, so the form's first sight of the account is a loaded one
    // with a negative opening.
    const std::int64_t id = quick::save_bank(books(), b);

    BankForm& form = open(id, "ignored", false);
    EXPECT_EQ(form.title_text, "Bank Account");
    EXPECT_EQ(form.kit.value("open"), "-2500");
    EXPECT_EQ(form.kit.value("upi"), "Yes");
    // Switching UPI off hides the two fields but keeps what they hold.
    pick(form, "upi", "No");
    h.repaint();
    EXPECT_FALSE(form.kit.find("upiid")->shown);
    enter(form, "name", "PNB OD");
    save();
    ASSERT_FALSE(h.top<BankForm>()) << form.kit.error;
    // The same id comes back, so the account was altered in place and no second ledger was made.
    ASSERT_EQ(saved, std::vector<std::int64_t>{id});
    const quick::Bank back = quick::load_bank(books(), id);
    EXPECT_EQ(back.name, "PNB OD");
    // The sign has survived the whole trip: -250000 stored, "-2500" shown, -250000 stored again.
    EXPECT_EQ(back.opening, -250000);
    EXPECT_FALSE(back.upi);
    EXPECT_EQ(back.upi_id, "pnb@upi");
    EXPECT_EQ(back.qr_name, "PNB Shop");
}

TEST_F(BankFormTest, TheUpiRowFollowsTheSwitch) {
    BankForm& form = open(0, "Switch Bank");
    EXPECT_FALSE(form.kit.find("upiid")->shown);
    EXPECT_FALSE(form.kit.find("merchant")->shown);
    // Tab from the switch, with UPI off, reaches the end of the form.
    form.kit.focus_key("upi");
    h.press(plat::VK_TAB);
    EXPECT_TRUE(form.save_armed);

    pick(form, "upi", "Yes");
    h.repaint();
    EXPECT_TRUE(form.kit.find("upiid")->shown);
    EXPECT_TRUE(form.kit.find("merchant")->shown);
    EXPECT_TRUE(h.drawn_text_contains("Merchant / QR name"));
    // The pick alone counts as a change, with no text typed.
    EXPECT_TRUE(form.changed);
}

TEST_F(BankFormTest, RefusedSavesKeepTheFormAndWriteNothing) {
    struct Case {
        const char* name;
        const char* account;
        const char* opening;
        const char* error;
    } cases[] = {
        {"a name of blanks", "    ", "", "Enter the account name"},
        {"a sum beyond any amount", "Big Bank", "99999999*99999999", "Not an amount: 99999999*99999999"},
        {"a pasted opening with a currency word", "Odd Bank", "Rs 500", "Not an amount: Rs 500"},
        {"the name of another ledger", "Cash", "", "Name 'Cash' already exists"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t before = ledger_count();
        // Cleared for each case, so the count of 1 below is the warning of this refusal.
        h.clear_sounds();
        BankForm& form = open(0, c.account);
        if (*c.opening) {  // pasted: typing takes only what a sum can hold
            h.platform().set_clipboard_text(c.opening);
            form.kit.focus_key("open");
            h.ctrl('V');
        }
        save();
        // It must be the very form that was opened, not a new one in its place.
        ASSERT_EQ(h.top<BankForm>(), &form);
        EXPECT_EQ(form.kit.error, c.error);
        // The refused text stays exactly as pasted, so the user can correct it.
        EXPECT_EQ(form.kit.value("open"), c.opening);
        EXPECT_EQ(h.beeps(plat::Beep::Warning), 1);
        EXPECT_EQ(ledger_count(), before);
        EXPECT_TRUE(saved.empty());
        // The refused form is still open, so it is cleared away before the next case opens its
        // own.
        h.app().retire_all();
    }
}

TEST_F(BankFormTest, EscAfterTypingAsksAndCancelLeaves) {
    BankForm& form = open(0, "Ask Bank");
    enter(form, "ifsc", "HDFC0000001");
    h.press(plat::VK_ESCAPE);
    ASSERT_TRUE(question());
    EXPECT_EQ(question()->question, "Close without saving?");
    h.press(plat::VK_BACK);  // No: stay
    ASSERT_EQ(h.top<BankForm>(), &form);
    EXPECT_EQ(form.kit.value("ifsc"), "HDFC0000001");

    // With the flag lowered by hand, Cancel closes the form without the question that Esc raised.
    form.changed = false;
    ASSERT_TRUE(click_caption("Cancel"));
    EXPECT_FALSE(h.find<BankForm>());
    EXPECT_TRUE(saved.empty());
}

}  // namespace
}  // namespace mparty_test
