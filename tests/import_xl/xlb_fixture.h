#pragma once
// A whole App on the headless back end with a small classic company open, for
// the tests of the import screens (plan preview, Import menu, picker road).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/progress_screen.h"
#include "books/company_create.h"
#include "tests/support/app_harness.h"
#include "ui/classic/menu.h"

namespace xlb_fixture {

class XlbCompanyApp : public ::testing::Test {
protected:
    testsupport::AppHarness h;
    std::string db_path;

    // Creates "Xl Test Traders" (books from 1-Apr-26) and opens it on its home menu.
    void open_company() {
        CompanyInfo info;
        info.name = "Xl Test Traders";
        info.fy_from = 20260401;
        info.books_from = 20260401;
        info.f_inventory = true;
        db_path = new_company(h.app().data_path, info, 0);
        h.app().load_company(db_path);
        h.repaint();
        // A run the entry starts shows its box on a slow machine, and the box
        // would take the test's first keys.
        for (int i = 0; i < 6000 && step_run_showing(h.app()); ++i) h.advance(10);
    }
    // A company user whose role holds exactly these rights.
    void log_in_with(std::set<std::string> rights) {
        App& a = h.app();
        a.user = "clerk";
        a.role = "Clerk";
        a.online_company.role = "Clerk";
        a.rights = std::move(rights);
    }
    // The labels of the menu on top, headings with their "#".
    std::vector<std::string> menu_labels() {
        std::vector<std::string> out;
        if (auto* m = h.top<MenuScreen>())
            for (const MenuItem& it : m->items) out.push_back(it.heading ? "#" + it.label : it.label);
        return out;
    }
    // Chooses the row of the menu on top whose label is `label`.
    bool choose(const std::string& label) {
        auto* m = h.top<MenuScreen>();
        if (!m) return false;
        for (std::size_t i = 0; i < m->items.size(); ++i)
            if (m->items[i].label == label && !m->items[i].heading) {
                m->activate(static_cast<int>(i));
                h.repaint();
                return true;
            }
        return false;
    }
};

}  // namespace xlb_fixture
