#pragma once
// A whole App on the headless back end with the small trading company of the
// generator tests open (working date 30-Apr-26, period April 2026 to March
// 2027), two stock items bought in April, and the sqlite3 program to read its
// books.db from outside.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/app.h"
#include "autoentry/generate_form.h"
#include "autoentry/preview.h"
#include "books/books.h"
#include "tests/autoentry/ae_fixture.h"
#include "tests/support/app_harness.h"
#include "tests/support/run_command.h"
#include "ui/classic/form_editor.h"

namespace aftest {

class GenApp : public ::testing::Test {
protected:
    testsupport::AppHarness h;
    std::string path;
    std::int64_t ravi = 0, supplier = 0, widget = 0, gadget = 0;

    App& app() { return h.app(); }
    Books& b() { return h.app().books; }

    void SetUp() override {
        namespace fs = std::filesystem;
        const fs::path folder = h.home() / "Data" / "10000";
        fs::create_directories(folder);
        path = (folder / "books.db").string();
        fs::copy_file(aetest::template_books(), path);
        app().books.open_company(path);
        app().company_open = true;
        b().working_date = 20260430;
        app().today = 20260430;
        app().financial_year_window();
        ravi = ledger("Ravi Traders", "Sundry Debtors");
        supplier = ledger("Mohan Suppliers", "Sundry Creditors");
        ledger("State Bank", "Bank Accounts");
        widget = item("Widget", 18, "8471");
        gadget = item("Gadget", 12, "8517");
        buy(widget, 500, 100, 20260401);
        buy(gadget, 300, 250, 20260402);
    }

    std::int64_t ledger(const std::string& name, const std::string& group) {
        Ledger l;
        l.name = name;
        l.grp = b().group_id_by_name(group);
        l.state = "Rajasthan";
        return b().save_ledger(l);
    }

    std::int64_t item(const std::string& name, double gst, const std::string& hsn) {
        return aetest::make_stock_item(b(), name, gst, hsn);
    }

    void buy(std::int64_t item_id, double qty, double rate, int date) {
        aetest::record_purchase(b(), supplier, item_id, qty, rate, date);
    }

    // The Generate Sales form, opened and on top.
    FormEditor* open_form() {
        autoentry::open_generate_sales(app());
        return h.top<FormEditor>();
    }

    // Lets the progress screen run until a screen of type T is on top (or
    // the time runs out).
    template <class T>
    T* run_until() {
        for (int i = 0; i < 400 && !h.top<T>(); ++i) h.advance(40);
        return h.top<T>();
    }

    // One value read by sqlite3 from the company's file.
    std::string sql(const std::string& query) {
        const testsupport::CommandRun r =
            testsupport::run_command("sqlite3 -readonly '" + path + "' \"" + query + "\"");
        EXPECT_EQ(r.status, 0) << r.output;
        std::string out = r.output;
        while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
        return out;
    }
};

}  // namespace aftest
