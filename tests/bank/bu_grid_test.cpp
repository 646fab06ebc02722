// The entries grid of a bank statement import: its cells, colours and
// summary, Space to leave rows out, the keys that must not act, and the
// "Ledger for this row" and "New party ledger" forms.
#include "tests/bank/bu_fixture.h"

namespace {

using bu_fixture::BankUiApp;
using classic::TablePreview;

// Drives the entries grid with keys and checks the effect in three places: the matches in
// job->match, the cells, tiles and note of the grid, and the ledgers in the books. Each test
// starts with the grid already open on the fixture's four-row statement, reached through the
// settings form. The matches are the source and bank::fill_rows rebuilds the grid from them, so a
// test that changes a match by hand calls it before looking at the grid.
class BankGrid : public BankUiApp {
protected:
    // Usable while the grid stays open; tests compare it with grid() to see that the same grid is
    // back on top after a form closes.
    TablePreview* g = nullptr;
    void SetUp() override {
        // Must come first: it makes the company and the ledgers that the settings form and the
        // matching work on.
        BankUiApp::SetUp();
        FormEditor* f = open_settings();
        // Set before the form is accepted, so that UPI rows are not sent to the common ledger at
        // the start; the Alt+U test does that itself.
        f->values["upi"] = "As the rows below (Suspense)";
        f->values["ana"] = "No";
        g = accept_settings();
        // When the grid did not open, this failure in SetUp keeps gtest from running the test body
        // with a null pointer.
        ASSERT_NE(g, nullptr);
    }
    // Returns a reference into the job, with the same index as the grid's rows; writing through it
    // leaves the cells as they were.
    bank::BankMatch& match(int i) { return job->match.matches[static_cast<std::size_t>(i)]; }
    std::string tile(const std::string& label) {
        for (const auto& t : g->tiles)
            if (t.label == label) return t.value;
        // A missing tile gives a text that no check expects, so it cannot pass for an empty value.
        return "(none)";
    }
};

// The figures follow from the fixture: the first balance is 1,00,000.00 + 45,000.00 = 1,45,000.00,
// and money out is 1,250.50 + 10,000.00 + 17.70 = 11,268.20. The new company's bank ledger stands
// at nil, so the whole statement opening shows as the difference and raises the alert.
TEST_F(BankGrid, RowsShowTheStatementAndTheProposal) {
    give_ledgers();
    ASSERT_EQ(g->columns.size(), 7u);
    EXPECT_EQ(g->columns[1].heading, "Narration");
    EXPECT_EQ(g->columns[1].width, 0);
    EXPECT_TRUE(g->columns[4].right);
    const std::vector<std::string> first = {"2-Apr-26", "NEFT-HDFCR52026040212345-SHARMA TEXTILES", "",
                                            "45,000.00", "1,45,000.00 Cr", "Sharma Textiles", "Rcpt"};
    EXPECT_EQ(g->rows[0].cells, first);
    EXPECT_EQ(g->rows[1].cells[2], "1,250.50");
    EXPECT_EQ(g->rows[1].cells[3], "");
    EXPECT_EQ(g->rows[1].cells[6], "Pymt");
    EXPECT_EQ(g->rows[0].tone, TablePreview::kNormal);  // basis "chosen"
    EXPECT_EQ(g->accept_caption, "save 4 entries");
    EXPECT_EQ(tile("ENTRIES TO SAVE"), "4 of 4");
    EXPECT_EQ(tile("MONEY IN (RECEIPTS)"), "45,000.00");
    EXPECT_EQ(tile("MONEY OUT (PAYMENTS)"), "11,268.20");
    EXPECT_EQ(tile("NOT MATCHED"), "0");
    EXPECT_EQ(tile("OPENING DIFFERENCE"), "1,00,000.00");
    EXPECT_TRUE(g->note_alert);
    // Only the first line of the note is compared; other remarks may follow after the newline.
    EXPECT_EQ(g->note.substr(0, g->note.find('\n')),
              "Opening balance on 2-Apr-26 differs: books 0.00 Dr, statement 1,00,000.00 Cr - difference "
              "1,00,000.00. Entries before this date may be missing or entered twice.");
}

struct ToneCase {
    const char* name;
    bool include;
    const char* note;
    const char* basis;
    int tone;
};

// The order of precedence is left out, then a note on the row, then an empty basis. The first case
// meets all three conditions and must still come out muted.
TEST_F(BankGrid, RowColoursFollowLeftOutProblemAndNotMatched) {
    const ToneCase cases[] = {
        {"left out wins over a problem", false, "money in or out could not be read - check it", "", TablePreview::kMuted},
        {"problem in red", true, "money in or out could not be read - check it", "chosen", TablePreview::kError},
        {"not matched in amber", true, "", "", TablePreview::kWarning},
        {"matched", true, "", "name", TablePreview::kNormal},
    };
    for (const ToneCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share row 0, so each sets all three fields and nothing carries over from the
        // one before.
        match(0).include = c.include;
        match(0).row.note = c.note;
        match(0).basis = c.basis;
        bank::fill_rows(app, *g, *job);
        EXPECT_EQ(g->rows[0].tone, c.tone);
    }
}

// Leaving a row out takes it from the totals but not from the warning. Without the 10,000.00 of
// row 2, money out drops from 11,268.20 to 1,268.20, yet the note still counts the row in red. The
// ledger cell then shows the remark and the voucher type is empty.
TEST_F(BankGrid, ProblemRowsStayCountedEvenWhenLeftOut) {
    match(2).row.note = "the balance does not follow from the amount (100.00 expected)";
    match(2).include = false;
    match(2).remark = "left out";
    bank::fill_rows(app, *g, *job);
    EXPECT_NE(g->rows[2].cells[1].find("   [the balance does not follow"), std::string::npos);
    EXPECT_EQ(g->rows[2].cells[5], "left out");
    EXPECT_EQ(g->rows[2].cells[6], "");
    EXPECT_TRUE(g->note_alert);
    EXPECT_NE(g->note.find("   1 row(s) in red: check against the PDF."), std::string::npos);
    EXPECT_EQ(tile("MONEY OUT (PAYMENTS)"), "1,268.20");
    EXPECT_EQ(tile("ENTRIES TO SAVE"), "3 of 4");
}

// Space flips a row between entered and left out and moves the cursor down, both as a typed
// character and as a key press.
TEST_F(BankGrid, SpaceLeavesOutAndEntersAgainMovingDown) {
    match(1).include = false;
    match(1).remark = "already in the books";
    bank::fill_rows(app, *g, *job);
    g->cursor = 1;
    h.type(" ");  // the window hands Space on as a typed character
    EXPECT_TRUE(match(1).include);
    EXPECT_EQ(match(1).remark, "");  // the matching's reason goes too
    EXPECT_EQ(g->cursor, 2);
    h.press(plat::VK_SPACE);  // a key button sends the key itself
    EXPECT_FALSE(match(2).include);
    EXPECT_EQ(match(2).remark, "left out");
    EXPECT_EQ(g->rows[2].cells[5], "left out");
    EXPECT_EQ(g->rows[2].tone, TablePreview::kMuted);
    g->cursor = 3;
    h.type(" ");
    EXPECT_EQ(g->cursor, 3);  // the last row keeps the cursor
    // Row 1 came back in while rows 2 and 3 were left out, so two of the four remain.
    EXPECT_EQ(g->accept_caption, "save 2 entries");
}

// Plain letters must not work as shortcuts, and Alt+C must not fire with Ctrl held too. An
// unchanged screen depth shows that no form opened.
TEST_F(BankGrid, LettersAndCtrlAltKeysNeverActOnRows) {
    const std::size_t depth = h.depth();
    h.type("c");
    h.type("x");
    h.press('C', true, true);  // Ctrl+Alt+C
    h.press(plat::VK_SPACE, true);
    EXPECT_EQ(h.depth(), depth);
    for (const auto& m : job->match.matches) EXPECT_TRUE(m.include);
}

// A refused entry leaves the form open with its error, so the same pointer serves for the next
// try; after the last, accepted one it is not used again. The ledger is assigned even though "use"
// is No: choosing a ledger and leaving the row out are independent.
TEST_F(BankGrid, LedgerFormRefusesTheBankLedgerAndChoosesForTheRow) {
    g->cursor = 0;
    h.press(plat::VK_RETURN);
    auto* f = h.top<FormEditor>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title_text, "Ledger for this row");
    EXPECT_EQ(f->values["row"], "2-Apr-26   In 45,000.00");
    EXPECT_EQ(f->values["use"], "Yes");
    f->values["ledger"] = "HDFC Bank";
    h.ctrl('A');
    EXPECT_EQ(f->error, "That is the bank ledger itself");
    f->values["ledger"] = "Nobody";
    h.ctrl('A');
    EXPECT_EQ(f->error, "Select a ledger (Alt+C creates one)");
    f->values["ledger"] = "Sharma Textiles";
    f->values["use"] = "No";
    h.ctrl('A');
    EXPECT_EQ(grid(), g);
    EXPECT_EQ(match(0).ledger, sharma);
    EXPECT_EQ(match(0).basis, "chosen");
    EXPECT_EQ(match(0).vtype, "Receipt");
    EXPECT_FALSE(match(0).include);
    EXPECT_EQ(match(0).remark, "left out");
    EXPECT_EQ(g->cursor, 1);
}

// The row was already out, so accepting "No" again changes nothing there and keeps the more
// telling reason. Only a row that was in until then gets "left out", as in the test above.
TEST_F(BankGrid, LedgerFormKeepsTheMatchingsReasonWhenLeftOut) {
    match(3).include = false;
    match(3).remark = "already in the books";
    bank::fill_rows(app, *g, *job);
    g->cursor = 3;
    h.press(plat::VK_RETURN);
    auto* f = h.top<FormEditor>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->values["use"], "No");
    f->values["ledger"] = "Bank Charges";
    h.ctrl('A');
    EXPECT_EQ(match(3).remark, "already in the books");
    EXPECT_EQ(g->cursor, 3);
}

// Row 1 is a payment, hence Sundry Creditors. On accepting, the name is trimmed, the UPI id put in
// small letters and the space in the phone number dropped; a name of blanks alone counts as empty.
// Unlike the ledger form, this one leaves the cursor on its row.
TEST_F(BankGrid, NewPartyLedgerMadeFromTheRow) {
    g->cursor = 1;
    h.alt('C');
    auto* f = h.top<FormEditor>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title_text, "New party ledger");
    EXPECT_EQ(f->values["under"], "Sundry Creditors");
    EXPECT_EQ(f->values["upi"], "ramesh.k");  // the UPI handle the narration names
    EXPECT_EQ(f->values["phone"], "");  // letters before the at sign
    f->values["name"] = "  ";
    h.ctrl('A');
    EXPECT_EQ(f->error, "Type the name");
    f->values["name"] = " Ramesh Kumar ";
    f->values["upi"] = "Ramesh.K@OkAxis";
    f->values["phone"] = "98765 43210";
    h.ctrl('A');
    ASSERT_EQ(grid(), g);
    const Ledger* l = app.books.ledger_by_name("Ramesh Kumar");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->upi, "ramesh.k@okaxis");
    EXPECT_EQ(l->reg_type, "Consumer");
    EXPECT_EQ(l->phone, "9876543210");
    EXPECT_TRUE(app.books.ledger_is_under(l->id, "Sundry Creditors"));
    EXPECT_EQ(match(1).ledger, l->id);
    EXPECT_EQ(h.status(), "Ledger Ramesh Kumar - its rows go to it");
    EXPECT_EQ(g->cursor, 1);
}

// The name is matched without regard to case. The existing ledger takes the row, but the UPI id
// typed in the form is not written to it.
TEST_F(BankGrid, NewPartyNameOfAnExistingLedgerUsesItUnchanged) {
    g->cursor = 0;
    h.alt('C');
    auto* f = h.top<FormEditor>();
    ASSERT_NE(f, nullptr);
    f->values["name"] = "sharma textiles";
    f->values["upi"] = "x@y";
    h.ctrl('A');
    EXPECT_EQ(match(0).ledger, sharma);
    EXPECT_EQ(app.books.ledger_by_id(sharma)->upi, "");
}

// Only row 1 has a UPI narration, so the first count is 1. Once a ledger is assigned by hand, a
// second Alt+U passes the row over and counts 0.
TEST_F(BankGrid, AltUSendsUpiRowsToTheCommonLedgerButNotChosenOnes) {
    h.alt('U');
    const Ledger* common = app.books.ledger_by_name("UPI Transaction");
    ASSERT_NE(common, nullptr);
    EXPECT_EQ(match(1).ledger, common->id);
    EXPECT_EQ(match(1).basis, "UPI (common)");
    EXPECT_EQ(h.status(), "1 UPI row(s) to UPI Transaction");
    bank::assign_ledger(app.books, job->match, 1, charges, false);
    h.alt('U');
    EXPECT_EQ(match(1).ledger, charges);
    EXPECT_EQ(h.status(), "0 UPI row(s) to UPI Transaction");
}

TEST_F(BankGrid, AltLNamesTheRowsLedgerAfterItsParty) {
    const std::size_t ledgers = app.books.ledgers.size();
    // With neither narration nor reference there is nothing to take a name from, so the key must
    // report an error and create no ledger.
    match(3).row.narration = "";
    g->cursor = 3;
    h.alt('L');
    EXPECT_EQ(h.status(), "No name found in this row: type one (Alt+C)");
    EXPECT_TRUE(h.status_error());
    EXPECT_EQ(app.books.ledgers.size(), ledgers);
    g->cursor = 0;  // NEFT from Sharma Textiles: the existing ledger, nothing made
    h.alt('L');
    EXPECT_EQ(match(0).ledger, sharma);
    EXPECT_EQ(h.status(), "Ledger Sharma Textiles - its rows go to it");
    EXPECT_EQ(app.books.ledgers.size(), ledgers);
}

TEST_F(BankGrid, AltNSaysSoWhenNoLedgerWasMade) {
    // A chosen basis on every row leaves Alt+N nothing to do; clearing it on row 1 below makes
    // just that row eligible again.
    for (auto& m : job->match.matches) m.basis = "chosen";
    h.alt('N');
    EXPECT_EQ(h.status(), "Every row with a UPI id has a ledger already");
    EXPECT_TRUE(h.status_error());
    match(1).basis.clear();  // the UPI row of Ramesh Kumar, no such ledger yet
    h.alt('N');
    EXPECT_EQ(h.status(), "1 party ledger(s) made from the UPI ids (names as the bank wrote them)");
    EXPECT_NE(match(1).ledger, suspense);
}

// Alt+L and Alt+U refuse at once in the status line, while Alt+C still opens its form and refuses
// only on accepting, in the form's error. The ledger count at the end shows that none of the three
// got through.
TEST_F(BankGrid, LedgerKeysNeedTheMastersRight) {
    log_in_with({"enter_vouchers"});
    const std::size_t ledgers = app.books.ledgers.size();
    for (char key : {'L', 'U'}) {
        SCOPED_TRACE(key);
        h.alt(key);
        EXPECT_TRUE(h.status_error());
        EXPECT_NE(h.status().find("cannot"), std::string::npos) << h.status();
    }
    h.alt('C');
    auto* f = h.top<FormEditor>();
    ASSERT_NE(f, nullptr);
    f->values["name"] = "New Party";
    h.ctrl('A');
    EXPECT_NE(f->error.find("cannot"), std::string::npos) << f->error;
    EXPECT_EQ(app.books.ledgers.size(), ledgers);
}

}  // namespace
