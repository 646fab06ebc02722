#pragma once
// A whole App on the headless back end with a small company entered on its
// home menu, for the Auto Entry screens: a plant at 15 % written down value,
// two stock items in Nos, the period 1-Apr-26 to 31-Mar-27. What the screens
// open elsewhere (reports, vouchers) is recorded by stand-ins.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/joins.h"
#include "books/books.h"
#include "books/company_create.h"
#include "tests/autoentry/ae_fixture.h"
#include "tests/support/app_harness.h"
#include "tests/ui/classic/menus/menus_fixture.h"
#include "ui/classic/gateway.h"
#include "ui/classic/menu.h"
#include "ui/classic/navigation.h"

namespace amtest {

using menus_test::Opened;  // a screen that only has a title

class AmScreens : public ::testing::Test {
protected:
    testsupport::AppHarness h;
    Joins saved_joins;
    std::vector<ReportOpen> reports;   // reports opened, in order
    std::vector<std::int64_t> opened;  // vouchers opened
    std::string db_path;
    std::int64_t plant = 0, widget = 0, gadget = 0;

    void SetUp() override {
        saved_joins = joins();
        Joins& j = joins();
        j.report_screen = [this](App&, const ReportOpen& q) -> std::unique_ptr<Screen> {
            reports.push_back(q);
            return std::make_unique<Opened>("Report " + q.key);
        };
        j.voucher_screen = [this](App&, const std::string&, std::int64_t id) -> std::unique_ptr<Screen> {
            opened.push_back(id);
            return std::make_unique<Opened>("Voucher " + std::to_string(id));
        };
        CompanyInfo info;
        info.name = "Auto Entry Traders";
        info.fy_from = 20260401;
        info.books_from = 20260401;
        db_path = new_company(h.app().data_path, info, 0);
        App& a = h.app();
        a.classic_mode = true;
        a.books.open_company(db_path);
        a.company_open = true;
        a.retire_all();
        a.push(make_gateway(a));
        set_dates(20260401, 20260401, 20270331);
        Books& b = a.books;
        Ledger l;
        l.name = "Plant";
        l.grp = b.group_id_by_name("Fixed Assets");
        l.opening = 10000000;  // 1,00,000.00
        l.dep_on = true;
        l.dep_rate = 15;
        plant = b.save_ledger(l);
        widget = item("Widget", 100);
        gadget = item("Gadget", 0);
        b.load_masters();
    }

    void TearDown() override { joins() = saved_joins; }

    std::int64_t item(const std::string& name, double std_rate) {
        return aetest::make_stock_item(h.app().books, name, 0, "", std_rate);
    }

    void set_dates(int today, int from, int to) {
        App& a = h.app();
        a.today = today;
        a.books.working_date = today;
        a.period_from = from;
        a.period_to = to;
        h.repaint();
    }

    Books& books() { return h.app().books; }
    std::string meta(const std::string& key) { return books().get_meta(key, "<absent>"); }

    // Labels of the rows of the top menu ("#" before a heading's label).
    std::vector<std::string> menu_rows() {
        std::vector<std::string> out;
        if (auto* m = h.top<MenuScreen>())
            for (const MenuItem& i : m->items) out.push_back((i.heading ? "#" : "") + i.label);
        return out;
    }

    // Chooses the row of the top menu with this label, as Enter on it does.
    void choose(const std::string& label) {
        auto* m = h.top<MenuScreen>();
        ASSERT_NE(m, nullptr);
        for (std::size_t i = 0; i < m->items.size(); ++i)
            if (m->items[i].label == label) {
                m->current = static_cast<int>(i);
                h.press(plat::VK_RETURN);
                return;
            }
        FAIL() << "no row " << label;
    }
};

}  // namespace amtest
