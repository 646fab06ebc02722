// Saving a bank statement's entries: every entered row becomes one voucher in
// one savepoint behind the progress screen; a refused voucher or a stop
// leaves nothing, the sync waits for the savepoint, disagreeing rows are
// asked about, and a second import of the same rows proposes none of them.
#include "tests/bank/bu_fixture.h"

namespace {

using bu_fixture::BankUiApp;

class BankSave : public BankUiApp {
protected:
    classic::TablePreview* g = nullptr;
    FormEditor* form = nullptr;
    void SetUp() override {
        BankUiApp::SetUp();
        form = open_settings();
        form->values["upi"] = "As the rows below (Suspense)";
        form->values["ana"] = "No";
        g = accept_settings();
        ASSERT_NE(g, nullptr);
        give_ledgers();
    }
    std::int64_t vouchers() { return count("SELECT COUNT(*) FROM vouchers"); }
};

TEST_F(BankSave, EveryEnteredRowBecomesItsVoucherAndTheDayBookOpens) {
    // Row 2 is left out; row 1 is chosen by hand for Sharma Textiles and
    // learned as a rule after the save.
    bank::assign_ledger(app.books, job->match, 0, sharma, false);
    job->match.matches[2].include = false;
    bank::fill_rows(app, *g, *job);
    h.ctrl('A');
    EXPECT_TRUE(step_run_showing(app));
    EXPECT_EQ(h.top_title(), "Saving the bank entries");
    EXPECT_TRUE(app.sync_held());
    run_out();
    EXPECT_FALSE(app.sync_held());
    EXPECT_EQ(h.status(), "3 bank entries saved");
    EXPECT_EQ(rows("SELECT t.name, v.date, v.narration, v.ref_no FROM vouchers v JOIN vtypes t ON t.id=v.vtype "
                   "ORDER BY v.id"),
              "Receipt|20260402|NEFT-HDFCR52026040212345-SHARMA TEXTILES|000451234567\n"
              "Payment|20260405|UPI/DR/512345678901/RAMESH KUMAR/SBIN/ramesh.k@okaxis/Payment|\n"
              "Payment|20260415|SMS CHARGES FOR QTR|\n");
    // Both entries of each voucher equal the row to the paisa, debit first.
    EXPECT_EQ(rows("SELECT e.voucher, l.name, e.amount FROM entries e JOIN ledgers l ON l.id=e.ledger "
                   "ORDER BY e.voucher, e.id"),
              "1|HDFC Bank|4500000\n1|Sharma Textiles|-4500000\n"
              "2|Bank Charges|125050\n2|HDFC Bank|-125050\n"
              "3|Bank Charges|1770\n3|HDFC Bank|-1770\n");
    EXPECT_EQ(count("SELECT COUNT(*) FROM history WHERE kind='Voucher' AND action='Imported'"), 3);
    EXPECT_EQ(rows("SELECT name, info FROM history WHERE action='Generated'"),
              "3 entries|2-Apr-26 to 15-Apr-26  (Bank Statement april.pdf)\n");
    EXPECT_NE(app.books.get_meta("bank_rules").find("\tSharma Textiles\n"), std::string::npos);
    // The day book of the dates, above the settings form; the grid is gone.
    EXPECT_NE(h.top_title().find("Day Book"), std::string::npos) << h.top_title();
    EXPECT_EQ(grid(), nullptr);
    EXPECT_EQ(h.find<classic::TablePreview>(), nullptr);
    EXPECT_NE(h.find<FormEditor>(), nullptr);
}

TEST_F(BankSave, ARefusedVoucherLeavesNothing) {
    job->match.matches[3].ledger = 987654;  // no such ledger: the last voucher is refused
    h.ctrl('A');
    run_out();
    EXPECT_EQ(vouchers(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM history WHERE kind='Voucher'"), 0);
    EXPECT_TRUE(h.status_error());
    EXPECT_EQ(grid(), g);
    EXPECT_FALSE(app.sync_held());
    EXPECT_EQ(sqlite3_get_autocommit(app.books.db.handle()), 1);
}

TEST_F(BankSave, StoppingSavesNoneAndTheSameRowsSaveAgain) {
    h.ctrl('A');
    h.press(plat::VK_ESCAPE);
    ASSERT_NE(question(), nullptr);
    EXPECT_EQ(question()->question, "Stop saving? None of the entries will be saved");
    h.type("y");
    EXPECT_EQ(h.status(), "Stopped - no entry was saved");
    EXPECT_EQ(vouchers(), 0);
    EXPECT_FALSE(app.sync_held());
    EXPECT_EQ(grid(), g);
    h.ctrl('A');
    run_out();
    EXPECT_EQ(vouchers(), 4);
}

TEST_F(BankSave, TheSyncWaitsForTheWholeSave) {
    // A stand-in for the sync pass: it runs on every tick unless held.
    // Only the save's own box counts: the day book opened after it may take
    // a box of its own on a slow machine, with the sync free again.
    int passes_during_save = 0;
    const auto saving = [&] {
        return std::any_of(app.screens.begin(), app.screens.end(), [](const auto& s) {
            const auto* box = dynamic_cast<const ProgressScreen*>(s.get());
            return box && box->heading == "Saving the bank entries";
        });
    };
    h.ctrl('A');
    while (saving()) {
        if (!app.sync_held()) ++passes_during_save;
        h.advance(10);
    }
    run_out();
    EXPECT_EQ(passes_during_save, 0);
    EXPECT_FALSE(app.sync_held());
    EXPECT_EQ(vouchers(), 4);
}

struct RefuseCase {
    const char* name;
    int row;          // the row changed; -1 every row left out
    bool no_ledger;
    const char* message;
};

TEST_F(BankSave, NothingStartsWhenARowCannotBeSaved) {
    const RefuseCase cases[] = {
        {"every row left out", -1, false, "No row is to be entered"},
        {"an entered row without a ledger", 1, true, "Row of 5-Apr-26 (1,250.50) has no ledger"},
    };
    for (const RefuseCase& c : cases) {
        SCOPED_TRACE(c.name);
        give_ledgers();
        for (auto& m : job->match.matches) m.include = c.row >= 0;
        if (c.no_ledger) job->match.matches[static_cast<std::size_t>(c.row)].ledger = 0;
        h.ctrl('A');
        EXPECT_FALSE(step_run_showing(app));
        EXPECT_EQ(h.status(), c.message);
        EXPECT_TRUE(h.status_error());
        EXPECT_EQ(vouchers(), 0);
    }
}

TEST_F(BankSave, SavingNeedsTheVoucherRight) {
    log_in_with({"manage_masters"});
    h.ctrl('A');
    EXPECT_FALSE(step_run_showing(app));
    EXPECT_TRUE(h.status_error());
    EXPECT_EQ(vouchers(), 0);
}

TEST_F(BankSave, EnteredRowsThatDisagreeAreAskedAbout) {
    job->match.matches[1].row.note = "the balance does not follow from the amount (1,000.00 expected)";
    job->match.matches[2].row.note = "money in or out could not be read - check it";
    bank::fill_rows(app, *g, *job);
    EXPECT_EQ(g->rows[1].tone, classic::TablePreview::kError);
    h.ctrl('A');
    ASSERT_NE(question(), nullptr);
    EXPECT_EQ(question()->question, "2 entered row(s) do not agree with the statement - save them anyway?");
    h.type("n");
    EXPECT_FALSE(step_run_showing(app));
    EXPECT_EQ(vouchers(), 0);
    // Left out, a disagreeing row is not asked about.
    job->match.matches[2].include = false;
    h.ctrl('A');
    ASSERT_NE(question(), nullptr);
    EXPECT_EQ(question()->question, "1 entered row(s) do not agree with the statement - save them anyway?");
    h.type("y");
    run_out();
    EXPECT_EQ(vouchers(), 3);
}

TEST_F(BankSave, ASecondImportProposesEveryRowAlreadyInTheBooks) {
    h.ctrl('A');
    run_out();
    ASSERT_EQ(vouchers(), 4);
    // Back to the settings under the day book; accepting them matches again.
    app.pop();
    ASSERT_EQ(settings(), form);
    g = accept_settings();
    ASSERT_NE(g, nullptr);
    for (const auto& m : job->match.matches) {
        EXPECT_FALSE(m.include);
        EXPECT_EQ(m.remark, "already in the books");
    }
    EXPECT_EQ(g->accept_caption, "save 0 entries");
    EXPECT_EQ(g->rows[0].cells[5], "already in the books");
    h.ctrl('A');
    EXPECT_EQ(h.status(), "No row is to be entered");
}

}  // namespace
