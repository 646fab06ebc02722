#pragma once
// A whole App on the headless back end with a small company open and entered
// on its home menu. What the menus open in other parts of the program
// (reports, registers, vouchers, master forms) is recorded by stand-ins, so
// the tests see exactly what was asked for and with which period.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/joins.h"
#include "app/popups.h"
#include "books/company_create.h"
#include "tests/support/app_harness.h"
#include "ui/classic/editor.h"
#include "ui/classic/gateway.h"
#include "ui/classic/goto.h"
#include "ui/classic/menu.h"
#include "ui/classic/navigation.h"
#include "ui/classic/pickers.h"

namespace menus_test {

// A screen that only has a title (what a stand-in opens).
class Opened : public Screen {
public:
    explicit Opened(std::string t) : t_(std::move(t)) {}
    std::string title() override { return t_; }
    void paint(Painter&, const plat::Rect&) override {}
    bool key(const Key& k) override {
        if (k.vk != plat::VK_ESCAPE || k.ch) return false;
        app->pop();
        return true;
    }

private:
    std::string t_;
};

// A shortened report menu with the same shape: sections that come back after
// another get a second heading in the go-to list.
inline const std::vector<ReportEntry>& test_report_menu() {
    static const std::vector<ReportEntry> entries = {
        {"Balance Sheet", "bs", "", "Reports"},
        {"Stock Summary", "stock", "", "Reports"},
        {"Trial Balance", "tb", "", "Display"},
        {"Sales Register", "register", "Sales", "Account Books"},
        {"Bills Receivable", "receivable", "", "Statements of Accounts"},
        {"Budgets", "budgets", "", "Statements of Accounts"},
        {"GSTR-1", "gstr1", "", "Statutory Reports"},
        {"Statistics", "stats", "", "Statements of Accounts"},
        {"CMP-08 (Composition)", "cmp08", "", "Statutory Reports"},
        {"Dashboard", "dashboard", "", "Tools"},
    };
    return entries;
}

class MenusTest : public ::testing::Test {
protected:
    testsupport::AppHarness h;
    Joins saved_joins;
    classic::MasterHooks saved_hooks;
    std::vector<ReportOpen> reports;       // reports opened, in order
    std::vector<std::string> registers;    // registers opened
    std::vector<std::string> vouchers;     // voucher types of new vouchers
    std::vector<std::string> forms;        // master forms: kind + " " + id
    std::string db_path;

    void SetUp() override {
        saved_joins = joins();
        saved_hooks = classic::master_hooks();
        classic::install_menus();
        Joins& j = joins();
        j.report_screen = [this](App&, const ReportOpen& q) -> std::unique_ptr<Screen> {
            reports.push_back(q);
            return std::make_unique<Opened>("Report " + q.key + (q.sub.empty() ? "" : " " + q.sub));
        };
        j.open_register = [this](App& app, const std::string& name) {
            registers.push_back(name);
            app.push(std::make_unique<Opened>(name + " Register"));
        };
        j.voucher_screen = [this](App&, const std::string& type, std::int64_t) -> std::unique_ptr<Screen> {
            vouchers.push_back(type);
            return std::make_unique<Opened>("Voucher " + type);
        };
        j.report_menu = []() -> const std::vector<ReportEntry>& { return test_report_menu(); };
        classic::master_hooks().make_form = [this](App&, const std::string& kind, std::int64_t id,
                                                   std::function<void(const std::string&)>,
                                                   const std::string&) -> std::unique_ptr<Screen> {
            forms.push_back(kind + " " + std::to_string(id));
            return std::make_unique<Opened>("Form " + kind);
        };
        classic::master_hooks().master_list = {};
        classic::forget_last_entry_date();
    }

    void TearDown() override {
        joins() = saved_joins;
        classic::master_hooks() = saved_hooks;
    }

    // Creates "Menu Test Traders" (books from 1-Apr-26), opens and enters it
    // and fixes the working date and period so that drawings do not depend on
    // the day the test runs.
    void open_company(bool inventory = true) {
        CompanyInfo info;
        info.name = "Menu Test Traders";
        info.fy_from = 20260401;
        info.books_from = 20260401;
        info.f_inventory = inventory;
        db_path = new_company(h.app().data_path, info, 0);
        // Opened and entered the way the shell does it, with the home menu
        // alone on the stack.
        App& a = h.app();
        a.classic_mode = true;
        a.books.open_company(db_path);
        a.company_open = true;
        a.retire_all();
        a.push(make_gateway(a));
        ASSERT_NE(h.top<Gateway>(), nullptr) << h.status();
        set_dates(20260401, 20260401, 20270331);
    }

    void set_dates(int today, int from, int to) {
        App& a = h.app();
        a.today = today;
        a.books.working_date = today;
        a.period_from = from;
        a.period_to = to;
        h.repaint();
    }

    void set_meta(const std::string& key, const std::string& value) {
        h.app().books.set_meta(key, value);
        h.app().books.load_masters();
        if (Screen* s = h.app().top_screen()) s->refresh();
        h.repaint();
    }

    Gateway* home() { return h.find<Gateway>(); }
    MenuScreen* menu() { return h.top<MenuScreen>(); }
    ConfirmBox* question() { return h.top<ConfirmBox>(); }

    // Labels of the rows of the top menu ("#" before a heading's label).
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        if (MenuScreen* m = menu())
            for (const MenuItem& i : m->items) out.push_back((i.heading ? "#" : "") + i.label);
        return out;
    }
    // Hot keys of the selectable rows of the top menu, in order ('.' for none).
    std::string hotkeys() {
        std::string out;
        if (MenuScreen* m = menu())
            for (const MenuItem& i : m->items)
                if (!i.heading) out.push_back(i.hotkey ? i.hotkey : '.');
        return out;
    }
};

}  // namespace menus_test
