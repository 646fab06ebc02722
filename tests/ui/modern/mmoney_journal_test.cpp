// The Modern journal and transfer forms driven through the App: which form a
// journal or contra opens in, the grid of a saved journal (rows added by a
// pick, strict and balanced totals, the save keys inert in view mode), the
// transfer form's vouchers (staff accounts make a Journal; a saved Contra is
// swapped for one all or nothing), their refusals and the delete right.
#include <gtest/gtest.h>

#include "quick/bills.h"
#include "tests/ui/modern/mmoney_fixture.h"
#include "ui/modern/doc_pieces.h"

namespace mmoney_test {
namespace {

using mui::JournalForm;
using mui::TransferForm;

// Drives the journal grid and the transfer form through the App, with mui::new_journal choosing
// which of the two opens. A test writes into the fields, presses Ctrl+S and then looks at two
// places: the screen, where a refused save leaves the same form on top with its error and a good
// one closes it with a status message, and the books, read back as text. Amounts typed in the
// forms are rupees, while the books hold paise, with debits positive. The two ledgers made here
// are shared with the transfer tests, which derive from this class.
class JournalFormTest : public MoneyBooks {
protected:
    std::int64_t rent = 0, power = 0;

    // The base must run first: it opens the company that ledger() writes to and fills the ids of
    // cash and bank.
    void SetUp() override {
        MoneyBooks::SetUp();
        rent = ledger("Rent", "Indirect Expenses");
        power = ledger("Electricity", "Indirect Expenses");
    }
    // A saved three-line journal: rent and power paid from cash.
    std::int64_t three_lines() { return voucher("Journal", {{rent, 100000}, {power, 50000}, {cash, -150000}}); }
    // The reference is good only while the form is open, so tests that save use it afterwards just
    // in failure messages, which gtest evaluates only when the form is still there.
    JournalForm& open_grid(std::int64_t id) {
        mui::new_journal(h.app(), false, id);
        JournalForm* f = top<JournalForm>();
        EXPECT_TRUE(f) << h.status();
        return *f;
    }
    // Reads a row back as "ledger|debit|credit" from the field texts, so a line of one side leaves
    // the other part empty and a blank row gives "||".
    std::string row(JournalForm& f, int n) {
        return f.kit.value(mui::row_key("l", n)) + "|" + f.kit.value(mui::row_key("dr", n)) + "|" +
               f.kit.value(mui::row_key("cr", n));
    }
};

TEST_F(JournalFormTest, EachEntryOpensInItsForm) {
    const std::int64_t three = three_lines();
    const std::int64_t two = voucher("Contra", {{bank, 5000}, {cash, -5000}});
    // The number of lines decides the form for a saved entry: two lines fit From and To, three
    // need the grid. A new journal has no lines yet and opens in the transfer form under its own
    // title.
    struct Case {
        const char* name;
        bool contra;
        std::int64_t id;
        bool grid;
        const char* title;
    } cases[] = {
        {"a new journal", false, 0, false, "Journal - New"},
        {"a new contra", true, 0, false, "Transfer - New"},
        {"a saved two-line contra", true, two, false, "Transfer"},
        {"a saved three-line journal", false, three, true, "Journal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mui::new_journal(h.app(), c.contra, c.id);
        h.repaint();
        // Checked both ways, so that a case where neither form opened fails too.
        EXPECT_EQ(h.top<JournalForm>() != nullptr, c.grid);
        EXPECT_EQ(h.top<TransferForm>() != nullptr, !c.grid);
        EXPECT_EQ(h.top_title(), c.title);
        h.ctrl('Q');
    }
}

TEST_F(JournalFormTest, TheEntryKeysOpenTheForms) {
    const struct {
        int vk;
        const char* title;
    } cases[] = {{plat::VK_F4, "Transfer - New"}, {plat::VK_F5, "Payment-Out"}, {plat::VK_F6, "Payment-In"},
                 {plat::VK_F7, "Journal - New"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        h.press(c.vk);
        EXPECT_EQ(h.top_title(), c.title);
        h.ctrl('Q');
        // Back to the one screen below, so the next key is pressed from the same place.
        EXPECT_EQ(h.depth(), 1u);
    }
}

TEST_F(JournalFormTest, TheGridShowsTheLinesAndGrowsWithAPick) {
    // The zero line is there to show which side it lands on: a line of 0 is shown as a credit of
    // "0", not as an empty row.
    const std::int64_t id = voucher("Journal", {{rent, 100000}, {power, 0}, {cash, -100000}});
    JournalForm& f = open_grid(id);
    EXPECT_TRUE(f.kit.view);
    // Three saved lines and one blank row to type into.
    ASSERT_EQ(f.rows.size(), 4u);
    EXPECT_EQ(row(f, 0), "Rent|1000|");
    EXPECT_EQ(row(f, 1), "Electricity||0");
    EXPECT_EQ(row(f, 2), "Cash||1000");
    EXPECT_EQ(row(f, 3), "||");
    EXPECT_TRUE(h.drawn_text_contains("Debit \u20b9 1,000.00   Credit \u20b9 1,000.00"));
    h.type("e");
    // The pick fills the last blank row, so a new blank one is added below it and 4 rows become 5.
    pick(f, mui::row_key("l", 3), "State Bank");
    EXPECT_EQ(f.rows.size(), 5u);
    EXPECT_TRUE(f.changed);
    // A debit that does not read is named on the totals line, not summed as
    // whatever its first digits say.
    f.kit.find(mui::row_key("dr", 0))->text = "1x00";
    // The text was set behind the form's back; the totals line is only worked out again when it is
    // drawn.
    h.repaint();
    EXPECT_TRUE(h.drawn_text_contains("Not a number: 1x00"));
}

TEST_F(JournalFormTest, SavesCheckTheRowsStrictly) {
    const std::int64_t id = three_lines();
    // Only rent's row changes; power stays at debit 500 and cash at credit 1500. So 1000.50 gives
    // 1,500.50 against 1,500.00, and 1000 on both sides gives 1,500.00 against 2,500.00. The
    // largest amount taken is 10000000000000, so the third case is one rupee over.
    struct Case {
        const char* name;
        const char* dr0;  // rent's debit
        const char* cr0;  // rent's credit
        const char* expected;  // error; empty: saved
    } cases[] = {
        {"totals apart", "1000.50", "", "Debit 1,500.50 and Credit 1,500.00 are not equal"},
        {"letters", "1x00", "", "Not a number: 1x00"},
        {"beyond ten lakh crore", "10000000000001", "", "Not a number: 10000000000001"},
        {"a row of equal sides still counts", "1000", "1000", "Debit 1,500.00 and Credit 2,500.00 are not equal"},
        {"one ledger left", "", "", "Enter at least two ledgers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JournalForm& f = open_grid(id);
        h.type("e");
        f.kit.find(mui::row_key("dr", 0))->text = c.dr0;
        f.kit.find(mui::row_key("cr", 0))->text = c.cr0;
        // Rows 1 and 2 keep their amounts but lose their ledgers, which leaves Rent as the only
        // ledger named.
        if (std::string(c.name) == "one ledger left") {
            set_pick(f, mui::row_key("l", 1), 0, "");
            set_pick(f, mui::row_key("l", 2), 0, "");
        }
        f.kit.focus(-1);
        save();
        // Comparing addresses proves that this very form stayed open, not that another took its
        // place.
        ASSERT_EQ(h.top<JournalForm>(), &f);
        EXPECT_EQ(f.kit.error, c.expected);
        // The refused edits are still in the form; the mark is taken off before leaving, so they
        // are not treated as work to keep.
        f.changed = false;
        h.ctrl('Q');
    }
    // Five refused saves later the stored voucher still has its first amounts.
    EXPECT_EQ(entries_of(id), "Rent:100000 Electricity:50000 Cash:-150000");

    // A row whose two sides cancel drops out of the voucher.
    JournalForm& f = open_grid(id);
    h.type("e");
    // Row 3 is the blank row after the three lines. The sides balance at 1600 each: debits 1000 +
    // 400 + 200, credits 1400 + 200. The bank row nets to 0 and so makes no entry.
    set_pick(f, mui::row_key("l", 3), bank, "State Bank");
    f.kit.find(mui::row_key("dr", 3))->text = "200";
    f.kit.find(mui::row_key("cr", 3))->text = "200";
    f.kit.find(mui::row_key("dr", 1))->text = "400";
    f.kit.find(mui::row_key("cr", 2))->text = "1400";
    save();
    ASSERT_FALSE(h.top<JournalForm>()) << f.kit.error;
    EXPECT_EQ(h.status(), "Journal saved");
    EXPECT_EQ(entries_of(id), "Rent:100000 Electricity:40000 Cash:-140000");
}

TEST_F(JournalFormTest, ColumnTotalsDoNotWrapRound) {
    JournalForm& f = open_grid(three_lines());
    // Enough rows of the largest amount to pass what 64 bits hold.
    constexpr int kRows = 9300;
    // In paise, the largest amount a field takes. 9300 rows of it make 9.3 * 10^18, just past the
    // 64-bit limit of about 9.22 * 10^18.
    constexpr std::int64_t kMax = 1'000'000'000'000'000LL;
    for (int i = 0; i < kRows; ++i) f.add_row(rent, kMax);
    // The cast comes before the multiplication, or the product itself would overflow. The 150000
    // is the debits already in the journal, 100000 and 50000.
    const __int128 expected = static_cast<__int128>(kRows) * kMax + 150000;
    EXPECT_TRUE(f.column_total("dr") == expected);
    EXPECT_GT(f.column_total("dr"), static_cast<__int128>(INT64_MAX));
    h.repaint();
    // The drawn figure is 9 * 10^18 paise, a round cap below the 64-bit limit, while column_total
    // keeps the exact sum. Credit is still cash alone.
    EXPECT_TRUE(h.drawn_text_contains("Debit \u20b9 90,00,00,00,00,00,00,000.00   Credit \u20b9 1,500.00"));
}

TEST_F(JournalFormTest, SaveKeysDoNothingInViewMode) {
    const std::int64_t id = three_lines();
    // Saving an unchanged voucher again would leave its entries equal, so the history rows are
    // counted instead.
    const std::int64_t history = count("SELECT COUNT(*) FROM history");
    JournalForm& f = open_grid(id);
    for (char key : {'S', 'A'}) {
        h.ctrl(key);
        EXPECT_EQ(h.top<JournalForm>(), &f);
        EXPECT_TRUE(f.kit.view);
        EXPECT_EQ(f.kit.error, "");
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM history"), history);
}

TEST_F(JournalFormTest, DeletingAsksForTheRightFirst) {
    const std::int64_t id = three_lines();
    // The right to alter entries is given on purpose: it must not be enough to delete one.
    log_in_with({"payments", "alter_vouchers", "enter_vouchers"});
    JournalForm& f = open_grid(id);
    f.confirm_delete();
    EXPECT_EQ(h.status(), "Your role cannot delete entries");
    // The refusal comes before any question, so the form itself is still on top.
    EXPECT_EQ(h.top<JournalForm>(), &f);
    // The form stays open across the new login, so the right has to be looked up at each delete
    // and not kept from the opening.
    log_in_with({"payments", "delete_vouchers"});
    f.confirm_delete();
    // Answers the question; the voucher goes only now.
    h.press(plat::VK_RETURN);
    EXPECT_EQ(h.status(), "Deleted");
    EXPECT_FALSE(quick::voucher_exists(books(), id));
}

// ---- the transfer form -----------------------------------------------------------------

class TransferFormTest : public JournalFormTest {
protected:
    // Fits a new entry (id 0) or a saved one of two lines; a longer one opens in the grid and
    // fails the check here.
    TransferForm& open_transfer(bool contra, std::int64_t id) {
        mui::new_journal(h.app(), contra, id);
        TransferForm* f = top<TransferForm>();
        EXPECT_TRUE(f) << h.status();
        return *f;
    }
    // Writes the fields directly, without the change actions a pick would run, so the save sees
    // just these values.
    void fill(TransferForm& f, std::int64_t from, std::int64_t to, const std::string& amount, const std::string& note = "") {
        set_pick(f, "from", from, books().ledger_name(from));
        set_pick(f, "to", to, books().ledger_name(to));
        f.kit.find("amount")->text = amount;
        f.kit.find("note")->text = note;
        f.kit.focus(-1);
    }
};

TEST_F(TransferFormTest, TransfersAreSavedAsContraOrJournal) {
    // A staff account on either side overrides the wish for a Contra. Without a note such a
    // Journal gets a narration made from the two names; a typed note is kept as it is.
    struct Case {
        const char* name;
        bool contra;
        std::int64_t* from;
        std::int64_t* to;
        const char* note;
        const char* type;
        const char* narration;
        const char* message;
    } cases[] = {
        {"cash to bank", true, &cash, &bank, "", "Contra", "", "Transfer saved: Cash to State Bank"},
        {"cash to a staff account", true, &cash, &raju, "", "Journal",
         "Transfer Cash to Raju (staff) (Kesto Modern: staff account)", "Transfer saved: Cash to Raju (staff)"},
        {"a staff transfer with a note", true, &cash, &raju, "handed over", "Journal", "handed over",
         "Transfer saved: Cash to Raju (staff)"},
        {"a journal", false, &ravi, &rent, "rent paid by the customer", "Journal", "rent paid by the customer",
         "Journal saved: Ravi Stores to Rent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransferForm& f = open_transfer(c.contra, 0);
        fill(f, *c.from, *c.to, "2500", c.note);
        save();
        ASSERT_FALSE(h.top<TransferForm>()) << f.kit.error;
        EXPECT_EQ(h.status(), c.message);
        // Ids grow, so the highest one is the voucher just saved.
        const std::int64_t id = last_voucher();
        EXPECT_EQ(type_of(id), c.type);
        EXPECT_EQ(books().load_voucher(id).narration, c.narration);
        // The To side is debited and comes first: 2500 rupees are 250000 paise there and -250000
        // on From.
        EXPECT_EQ(entries_of(id), books().ledger_name(*c.to) + ":250000 " + books().ledger_name(*c.from) + ":-250000");
    }
}

TEST_F(TransferFormTest, RefusalsComeInOrder) {
    // A null account means that side is left unpicked. The third case has two faults, equal
    // accounts and no amount, and so fixes which is told first.
    struct Case {
        const char* name;
        bool contra;
        std::int64_t* from;
        std::int64_t* to;
        const char* amount;
        const char* expected;
    } cases[] = {
        {"no from", true, nullptr, &bank, "10", "Pick where the money goes from"},
        {"no to in a journal", false, &cash, nullptr, "10", "Pick the ledger it goes to (debit)"},
        {"the same account before the amount", true, &cash, &cash, "", "From and To are the same account"},
        {"no amount", true, &cash, &bank, "", "Enter the amount"},
        {"letters", true, &cash, &bank, "ten", "Not a number: ten"},
        {"too large", true, &cash, &bank, "10000000000001", "Not a number: 10000000000001"},
    };
    const std::int64_t before = vouchers();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransferForm& f = open_transfer(c.contra, 0);
        fill(f, c.from ? *c.from : cash, c.to ? *c.to : cash, c.amount);
        // The id of cash stays in the field and only the text is blank, so the form has to take
        // blank text as no pick.
        if (!c.from) f.kit.find("from")->text = "  ";  // cleared after a pick
        if (!c.to) f.kit.find("to")->text.clear();
        save();
        ASSERT_EQ(h.top<TransferForm>(), &f);
        EXPECT_EQ(f.kit.error, c.expected);
        f.changed = false;
        h.ctrl('Q');
    }
    EXPECT_EQ(vouchers(), before);
}

TEST_F(TransferFormTest, ASavedContraBecomesAJournalAllOrNothing) {
    // Both sides are money accounts here, so it can stay a Contra until one of them becomes a
    // staff account.
    const std::int64_t contra = voucher("Contra", {{bank, 70000}, {cash, -70000}});
    // The new Journal cannot be written: the Contra must stay as it was.
    exec_sql(books().db.handle(),
             "CREATE TRIGGER no_new BEFORE INSERT ON vouchers BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
    TransferForm& f = open_transfer(true, contra);
    EXPECT_TRUE(f.kit.view);
    save();  // nothing in view mode
    EXPECT_EQ(h.top<TransferForm>(), &f);
    h.type("e");
    // Moving the To side to a staff account is what calls for a Journal in place of the Contra.
    set_pick(f, "to", raju, "Raju (staff)");
    save();
    ASSERT_EQ(h.top<TransferForm>(), &f);
    // Searched for and not compared whole, as only the database's own words matter here.
    EXPECT_NE(f.kit.error.find("disk is full"), std::string::npos) << f.kit.error;
    EXPECT_TRUE(quick::voucher_exists(books(), contra));
    EXPECT_EQ(type_of(contra), "Contra");
    EXPECT_EQ(entries_of(contra), "State Bank:70000 Cash:-70000");
    // The form must still point at the old voucher, or the next save would add a Journal and leave
    // the Contra beside it.
    EXPECT_EQ(f.voucher, contra);

    exec_sql(books().db.handle(), "DROP TRIGGER no_new");
    // The same form with the same edits is saved again, with no need to type anything twice.
    save();
    ASSERT_FALSE(h.top<TransferForm>()) << f.kit.error;
    // Counts over the whole company: the swap must take the Contra away, not just add the Journal.
    EXPECT_EQ(count("SELECT COUNT(*) FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE t.name='Contra'"), 0);
    const std::int64_t journal = last_voucher();
    EXPECT_EQ(type_of(journal), "Journal");
    EXPECT_EQ(entries_of(journal), "Raju (staff):70000 Cash:-70000");

    // A saved Journal is altered in place, never replaced.
    TransferForm& g = open_transfer(false, journal);
    h.type("e");
    g.kit.find("amount")->text = "800";
    save();
    ASSERT_FALSE(h.top<TransferForm>()) << g.kit.error;
    EXPECT_EQ(entries_of(journal), "Raju (staff):80000 Cash:-80000");
}

TEST_F(TransferFormTest, DeletingNeedsTheRight) {
    const std::int64_t id = voucher("Contra", {{bank, 5000}, {cash, -5000}});
    log_in_with({"payments", "alter_vouchers"});
    TransferForm& f = open_transfer(true, id);
    f.confirm_delete();
    EXPECT_EQ(h.status(), "Your role cannot delete entries");
    EXPECT_EQ(h.top<TransferForm>(), &f);
    EXPECT_TRUE(quick::voucher_exists(books(), id));
    log_in_with({"sales"});
    // Taken with the first form still open, so the check is that nothing was put on top of it.
    const std::size_t depth = h.depth();
    mui::new_journal(h.app(), true, 0);
    EXPECT_EQ(h.depth(), depth);
    EXPECT_TRUE(h.status_error());
}

}  // namespace
}  // namespace mmoney_test
