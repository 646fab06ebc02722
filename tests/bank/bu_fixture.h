#pragma once
// A whole App on the headless back end with a small company for the bank
// statement import screens: a bank ledger, a Suspense ledger, a party and an
// expense ledger, and a statement of four April rows made by hand (so the
// screens are tested without the PDF reader).
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "app/app.h"
#include "app/popups.h"
#include "app/progress_screen.h"
#include "bank/classic/import_screens.h"
#include "books/books.h"
#include "books/company_create.h"
#include "foundation/db.h"
#include "tests/books/books_test_util.h"
#include "tests/support/app_harness.h"
#include "ui/classic/form_editor.h"
#include "ui/classic/table_preview.h"

namespace bu_fixture {

class BankUiApp : public ::testing::Test {
protected:
    testsupport::AppHarness h;
    App& app = h.app();
    bank::JobPtr job;
    std::int64_t hdfc = 0, suspense = 0, sharma = 0, charges = 0;

    void SetUp() override {
        CompanyInfo info;
        info.name = "Bank Road Traders";
        info.fy_from = 20260401;
        info.books_from = 20260401;
        app.load_company(new_company(app.data_path, info, 0));
        app.books.working_date = 20260420;
        app.period_from = 20260401;
        app.period_to = 20270331;
        hdfc = ledger("HDFC Bank", "Bank Accounts");
        suspense = ledger("Suspense", "Suspense A/c");
        sharma = ledger("Sharma Textiles", "Sundry Debtors");
        charges = ledger("Bank Charges", "Indirect Expenses");
        h.repaint();
    }

    std::int64_t ledger(const char* name, const char* group) {
        Ledger l;
        l.name = name;
        l.grp = app.books.group_by_name(group)->id;
        return app.books.save_ledger(l);
    }

    // Four rows of April 2026 after an opening of 1,00,000.00 Cr.
    static bank::BankStatement statement() {
        bank::BankStatement st;
        st.bank = "HDFC Bank";
        st.account = "50100012345678";
        st.ifsc = "HDFC0001234";
        st.opening = 10000000;
        st.has_opening = true;
        auto row = [&st](int date, const char* narration, const char* ref, std::int64_t amount) {
            bank::BankTxn t;
            t.date = date;
            t.narration = narration;
            t.reference = ref;
            t.amount = amount;
            const std::int64_t before = st.txns.empty() ? st.opening : st.txns.back().balance;
            t.balance = before + amount;
            t.has_balance = true;
            t.page = 1;
            st.txns.push_back(t);
        };
        row(20260402, "NEFT-HDFCR52026040212345-SHARMA TEXTILES", "000451234567", 4500000);
        row(20260405, "UPI/DR/512345678901/RAMESH KUMAR/SBIN/ramesh.k@okaxis/Payment", "", -125050);
        row(20260410, "ATM WDL SECTOR 17 CHANDIGARH", "", -1000000);
        row(20260415, "SMS CHARGES FOR QTR", "", -1770);
        st.from_date = 20260402;
        st.to_date = 20260415;
        st.closing = st.txns.back().balance;
        return st;
    }

    // The settings form for the statement, on top.
    FormEditor* open_settings(const bank::BankStatement& st = statement()) {
        job = std::make_shared<bank::ImportJob>();
        job->path = "/tmp/april.pdf";
        job->file_name = "april.pdf";
        job->statement = st;
        bank::settings_form(app, job);
        h.repaint();
        return settings();
    }
    FormEditor* settings() {
        auto* f = h.top<FormEditor>();
        return f && f->title_text == "Bank Statement Import" ? f : nullptr;
    }
    // Accepts the settings on top; the grid when it opened.
    classic::TablePreview* accept_settings() {
        h.ctrl('A');
        return grid();
    }
    classic::TablePreview* grid() {
        auto* g = h.top<classic::TablePreview>();
        return g && g->title_text == "Bank Statement - Entries" ? g : nullptr;
    }
    // Gives every row a ledger of the test's choosing: receipts to Sharma
    // Textiles, payments to Bank Charges.
    void give_ledgers() {
        for (std::size_t i = 0; i < job->match.matches.size(); ++i) {
            const bool in = job->match.matches[i].row.amount > 0;
            bank::assign_ledger(app.books, job->match, i, in ? sharma : charges, false);
        }
        bank::fill_rows(app, *grid(), *job);
    }
    // A company user whose role holds exactly these rights.
    void log_in_with(std::set<std::string> rights) {
        app.user = "clerk";
        app.role = "Clerk";
        app.online_company.role = "Clerk";
        app.rights = std::move(rights);
    }
    ConfirmBox* question() { return h.top<ConfirmBox>(); }
    // Lets the progress screen's slices run to the end.
    void run_out() {
        for (int i = 0; i < 50 && step_run_showing(app); ++i) h.advance(30);
    }
    std::int64_t count(const std::string& sql) { return db::query_int(app.books.db, sql); }
    std::string rows(const std::string& sql) { return bt::rows(app.books.db, sql); }
};

}  // namespace bu_fixture
