// The settings of a bank statement import: the texts of the statement's facts
// and balances, the defaults read from the company, the opening balance
// check, the threshold and UPI choice, and each refusal of the accept.
#include "tests/bank/bu_fixture.h"

namespace {

using bu_fixture::BankUiApp;

struct SideCase {
    const char* name;
    std::int64_t paise;
    const char* bank_side;
    const char* books_side;
};

TEST(BankSideTexts, BothPointsOfViewCarryTheSameNumber) {
    const SideCase cases[] = {
        {"zero", 0, "0.00 Cr", "0.00 Dr"},
        {"credit in the bank", 10000000, "1,00,000.00 Cr", "1,00,000.00 Dr"},
        {"overdrawn", -250000, "2,500.00 Dr", "2,500.00 Cr"},
    };
    for (const SideCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bank::bank_side_text(c.paise), c.bank_side);
        EXPECT_EQ(bank::books_side_text(c.paise), c.books_side);
    }
}

struct ThresholdCase {
    const char* typed;
    std::int64_t paise;
};

TEST(BankThreshold, ReadsRupeesOrGivesZero) {
    const ThresholdCase cases[] = {
        {"50,000", 5000000}, {"(-)1,000.50", -100050}, {"12abc", 0}, {"", 0}, {"1 00 000.5", 10000050}, {"abc", 0},
    };
    for (const ThresholdCase& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(bank::threshold_paise(c.typed), c.paise);
    }
}

TEST(BankUpiChoice, TextsAndModesGoBothWays) {
    EXPECT_EQ(bank::upi_mode_of("A ledger for each UPI id"), "each");
    EXPECT_EQ(bank::upi_mode_of("One common ledger (UPI Transaction)"), "common");
    EXPECT_EQ(bank::upi_mode_of("As the rows below (Suspense)"), "none");
    EXPECT_EQ(bank::upi_mode_of("anything else"), "each");
    EXPECT_EQ(bank::upi_choice_of("common"), "One common ledger (UPI Transaction)");
    EXPECT_EQ(bank::upi_choice_of("none"), "As the rows below (Suspense)");
    EXPECT_EQ(bank::upi_choice_of("each"), "A ledger for each UPI id");
    EXPECT_EQ(bank::upi_choice_of("junk"), "A ledger for each UPI id");
}

TEST_F(BankUiApp, SettingsShowTheStatementAndTheCompanyDefaults) {
    FormEditor* f = open_settings();
    ASSERT_NE(f, nullptr);
    const std::pair<const char*, const char*> want[] = {
        {"file", "april.pdf"},
        {"acct", "HDFC Bank   A/c 50100012345678   IFSC HDFC0001234"},
        {"rows", "4 entries from 2-Apr-26 to 15-Apr-26   (in 1: 45,000.00,  out 3: 11,268.20)"},
        {"bal", "Opening 1,00,000.00 Cr   Closing 1,33,731.80 Cr"},
        {"bank", "HDFC Bank"},
        {"from", "2-Apr-26"},
        {"to", "15-Apr-26"},
        {"check", "Books 0.00 Dr, statement 1,00,000.00 Cr - DIFFERENCE 1,00,000.00"},
        {"in", "Suspense"},
        {"out", "Suspense"},
        {"upi", "A ledger for each UPI id"},
        {"ana", "Yes"},
        {"big", "50,000.00"},
    };
    for (const auto& [key, value] : want) {
        SCOPED_TRACE(key);
        EXPECT_EQ(f->values[key], value);
    }
    EXPECT_EQ(f->prompt, "");
    EXPECT_TRUE(f->popup);
    EXPECT_EQ(f->popup_width, 900);
}

TEST_F(BankUiApp, SettingsReadTheStoredChoicesAndShowTheOddFacts) {
    app.books.set_meta("bank_upi_mode", "common");
    app.books.set_meta("bank_analyse", "0");
    app.books.set_meta("bank_big", "0");
    app.books.set_meta("bank_in_ledger", std::to_string(sharma));
    app.books.set_meta("bank_out_ledger", "99999");  // no such ledger: Suspense
    bank::BankStatement st = statement();
    st.bank.clear();
    st.account.clear();
    st.ifsc.clear();
    st.mismatch_rows = 2;
    st.closing = -250000;
    st.txns[0].amount = -4500000;  // no money in at all
    FormEditor* f = open_settings(st);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->values["acct"], "Bank");
    EXPECT_EQ(f->values["rows"], "4 entries from 2-Apr-26 to 15-Apr-26   (in 0: ,  out 4: 56,268.20)");
    EXPECT_EQ(f->values["bal"], "Opening 1,00,000.00 Cr   Closing 2,500.00 Dr   (2 row(s) do not agree with the balance)");
    EXPECT_EQ(f->values["upi"], "One common ledger (UPI Transaction)");
    EXPECT_EQ(f->values["ana"], "No");
    EXPECT_EQ(f->values["big"], "");
    EXPECT_EQ(f->values["in"], "Sharma Textiles");
    EXPECT_EQ(f->values["out"], "Suspense");
}

TEST_F(BankUiApp, DatesAreCutToTheCurrentPeriodUnlessTheStatementLiesOutside) {
    bank::BankStatement st = statement();
    st.from_date = 20260301;  // a statement from March into April
    FormEditor* f = open_settings(st);
    EXPECT_EQ(f->values["from"], "1-Apr-26");
    EXPECT_EQ(f->values["to"], "15-Apr-26");
    app.pop();
    st.from_date = 20250101;
    st.to_date = 20250131;  // wholly before the period
    f = open_settings(st);
    EXPECT_EQ(f->values["from"], "1-Jan-25");
    EXPECT_EQ(f->values["to"], "31-Jan-25");
}

struct CheckCase {
    const char* name;
    const char* bank;
    const char* from;
    const char* check;
};

TEST_F(BankUiApp, OpeningCheckComparesBooksAndStatementBeforeTheFromDate) {
    // The books hold the statement's opening: 1,00,000.00 Dr in the books.
    Voucher v;
    v.vtype = app.books.vtype_by_name("Receipt")->id;
    v.date = 20260401;
    Entry debit, credit;
    debit.ledger = hdfc;
    debit.amount = 10000000;
    credit.ledger = sharma;
    credit.amount = -10000000;
    v.entries = {debit, credit};
    app.books.save_voucher(v);
    const CheckCase cases[] = {
        {"agrees before the first row", "HDFC Bank", "2-Apr-26", "Books 1,00,000.00 Dr, statement 1,00,000.00 Cr - they agree"},
        {"later date takes the rows before it", "HDFC Bank", "6-Apr-26",
         "Books 1,00,000.00 Dr, statement 1,43,749.50 Cr - DIFFERENCE 43,749.50"},
        {"no such ledger", "Nobody", "2-Apr-26", ""},
        {"no ledger typed", "", "2-Apr-26", ""},
        {"unreadable date", "HDFC Bank", "31-Feb", ""},
    };
    FormEditor* f = open_settings();
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        f->values["bank"] = c.bank;
        f->values["from"] = c.from;
        f->on_change(*f, "from");
        EXPECT_EQ(f->values["check"], c.check);
    }
    // The to date does not touch the check.
    f->values["check"] = "kept";
    f->on_change(*f, "to");
    EXPECT_EQ(f->values["check"], "kept");
}

struct RefusalCase {
    const char* name;
    const char* key;
    const char* value;
    const char* message;
};

TEST_F(BankUiApp, AcceptRefusesWhatCannotBeImported) {
    const RefusalCase cases[] = {
        {"no bank ledger", "bank", "", "Select the bank ledger (Alt+C creates one)"},
        {"unknown bank ledger", "bank", "Nobody Bank", "Select the bank ledger (Alt+C creates one)"},
        {"bad from", "from", "31-Feb-26", "Enter valid dates"},
        {"to before from", "to", "1-Apr-26", "Enter valid dates"},
        {"outside the period", "to", "1-Apr-27", "The dates must be inside the current period (Alt+F2)"},
        {"no in ledger", "in", "", "Select the ledgers for rows no ledger is found for (a Suspense ledger is usual)"},
        {"unknown out ledger", "out", "Nowhere",
         "Select the ledgers for rows no ledger is found for (a Suspense ledger is usual)"},
        {"no rows between the dates", "from", "16-Apr-26", "The statement has no entries between these dates"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        FormEditor* f = open_settings();
        f->values[c.key] = c.value;
        if (std::string(c.name) == "no rows between the dates") f->values["to"] = "20-Apr-26";
        h.ctrl('A');
        EXPECT_EQ(settings(), f);
        EXPECT_EQ(f->error, c.message);
        app.pop();
    }
    EXPECT_EQ(app.books.get_meta("bank_in_ledger", "none"), "none");
}

TEST_F(BankUiApp, AcceptStoresTheSettingsAndOpensTheGrid) {
    FormEditor* f = open_settings();
    f->values["upi"] = "As the rows below (Suspense)";
    f->values["ana"] = "No";
    f->values["big"] = "1,000";
    classic::TablePreview* g = accept_settings();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(app.books.get_meta("bank_upi_mode"), "none");
    EXPECT_EQ(app.books.get_meta("bank_analyse"), "0");
    EXPECT_EQ(app.books.get_meta("bank_big"), "100000");
    EXPECT_EQ(app.books.get_meta("bank_in_ledger"), std::to_string(suspense));
    EXPECT_EQ(app.books.get_meta("bank_out_ledger"), std::to_string(suspense));
    // The bank ledger learned the statement's account number and IFSC.
    EXPECT_EQ(app.books.ledger_by_id(hdfc)->bank_acno, "50100012345678");
    EXPECT_EQ(app.books.ledger_by_id(hdfc)->ifsc, "HDFC0001234");
    EXPECT_EQ(g->subtitle, "HDFC Bank   2-Apr-26 to 15-Apr-26   april.pdf");
    EXPECT_EQ(g->rows.size(), 4u);
    EXPECT_EQ(job->match.bank_ledger, hdfc);
    // Leaving the grid comes back to the settings as typed.
    h.press(plat::VK_ESCAPE);
    ASSERT_NE(question(), nullptr);
    EXPECT_EQ(question()->question, "Discard the statement? Nothing will be saved");
    h.type("y");
    EXPECT_EQ(settings(), f);
    EXPECT_EQ(f->values["big"], "1,000");
}

TEST_F(BankUiApp, ABankLedgerWithAnAccountNumberKeepsIt) {
    Ledger l = *app.books.ledger_by_id(hdfc);
    l.bank_acno = "999";
    app.books.save_ledger(l);
    open_settings();
    ASSERT_NE(accept_settings(), nullptr);
    EXPECT_EQ(app.books.ledger_by_id(hdfc)->bank_acno, "999");
    EXPECT_EQ(app.books.ledger_by_id(hdfc)->ifsc, "");
}

TEST_F(BankUiApp, UpiPartiesAndAnalysisNeedTheMastersRight) {
    log_in_with({"enter_vouchers"});
    FormEditor* f = open_settings();
    h.ctrl('A');
    EXPECT_EQ(settings(), f);
    EXPECT_NE(f->error.find("cannot"), std::string::npos) << f->error;
    f->values["upi"] = "As the rows below (Suspense)";
    f->values["ana"] = "No";
    EXPECT_NE(accept_settings(), nullptr);
}

}  // namespace
