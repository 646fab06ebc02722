#pragma once
// A whole App on the headless back end with a company open ("Om Traders",
// Rajasthan, working date 15-Apr-26) and a few masters: parties in and out
// of the state, a bank, expenses with and without cost centres, stock items
// at 18 % and 12 % GST. Tests push the voucher screen and drive it by keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/popups.h"
#include "books/books.h"
#include "books/company_create.h"
#include "tests/support/app_harness.h"
#include "ui/classic/grid_popup.h"
#include "ui/classic/voucher/voucher_screen.h"

namespace vt {

using classic::VoucherScreen;

inline const std::string& template_company() {
    static testsupport::TempDir dir;
    static const std::string path = [] {
        CompanyInfo info;
        info.name = "Om Traders";
        info.state = "Rajasthan";
        info.gstin = "08ABCDE1234F1Z0";
        return new_company(dir.str("Data"), info, 0);
    }();
    return path;
}

class VoucherTest : public ::testing::Test {
protected:
    testsupport::AppHarness h;

    VoucherTest() = default;
    // An App started with these options (window size, settings).
    explicit VoucherTest(testsupport::HarnessOptions options) : h(std::move(options)) {}

    App& app() { return h.app(); }
    Books& b() { return h.app().books; }

    void SetUp() override {
        namespace fs = std::filesystem;
        const fs::path folder = h.home() / "Data" / "10000";
        fs::create_directories(folder);
        const std::string path = (folder / "books.db").string();
        fs::copy_file(template_company(), path);
        app().books.open_company(path);
        app().company_open = true;
        b().working_date = 20260415;
        app().today = 20260415;
        app().financial_year_window();
        add_masters();
    }

    std::int64_t ledger(const std::string& name, const std::string& under, bool billwise = false,
                        const std::string& state = "Rajasthan") {
        Ledger l;
        l.name = name;
        l.grp = b().group_id_by_name(under);
        l.billwise = billwise;
        l.state = state;
        return b().save_ledger(l);
    }

    std::int64_t item(const std::string& name, double gst, const std::string& hsn) {
        StockItem it;
        it.name = name;
        it.gst_rate = gst;
        it.hsn = hsn;
        if (const Unit* u = b().unit_by_symbol("Nos")) it.unit = u->id;
        return b().save_item(it);
    }

    virtual void add_masters() {
        ledger("Ravi Traders", "Sundry Debtors", true);
        ledger("Delhi Stores", "Sundry Debtors", true, "Delhi");
        ledger("Supplier Co", "Sundry Creditors", true);
        ledger("HDFC Bank", "Bank Accounts");
        ledger("Rent", "Indirect Expenses");
        ledger("Wages", "Indirect Expenses");
        Ledger fr;
        fr.name = "Freight";
        fr.grp = b().group_id_by_name("Indirect Expenses");
        fr.gst_applicable = true;
        b().save_ledger(fr);
        Ledger office;
        office.name = "Office Expenses";
        office.grp = b().group_id_by_name("Indirect Expenses");
        office.cost_centres = true;
        b().save_ledger(office);
        for (const char* n : {"Jaipur", "Ajmer"}) {
            CostCentre c;
            c.name = n;
            b().save_cost_centre(c);
        }
        item("Widget", 18, "8471");
        item("Gadget", 12, "8517");
    }

    // Pushes a new voucher screen of the type (or alters a saved voucher).
    VoucherScreen& open(const std::string& type, std::int64_t id = 0) {
        app().push(classic::make_voucher_screen(app(), type, id));
        h.repaint();
        auto* s = h.top<VoucherScreen>();
        EXPECT_NE(s, nullptr) << h.status();
        return *s;
    }

    std::int64_t count(const std::string& sql) { return db::query_int(b().db, sql); }
    std::int64_t vouchers() { return count("SELECT COUNT(*) FROM vouchers"); }
    std::int64_t last_id() { return count("SELECT MAX(id) FROM vouchers"); }
    Voucher last() { return b().load_voucher(last_id()); }
    std::int64_t id_of(const std::string& ledger_name) { return b().ledger_by_name(ledger_name)->id; }

    // The amount of the voucher's entry on that ledger (0 when none).
    std::int64_t on(const Voucher& v, const std::string& ledger_name) {
        std::int64_t t = 0;
        for (const Entry& e : v.entries)
            if (e.ledger == id_of(ledger_name)) t += e.amount;
        return t;
    }
};

}  // namespace vt
