#pragma once
// A company with login users (tests/ui/classic/users) shown in the Modern
// mode with the users and roles page on top, clicks by the drawn captions,
// and the company file read back by the sqlite3 program.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "tests/support/run_command.h"
#include "tests/ui/classic/users/users_ui_fixture.h"
#include "ui/modern/role_form.h"
#include "ui/modern/security.h"

namespace msec_test {

class SecurityPage : public users_ui::UsersUi {
protected:
    // Opens the company with these users, logs in as `who` (empty: nobody)
    // and shows the users and roles page in the Modern mode.
    void open_page(const std::vector<users::User>& list, const std::string& who = "") {
        open_company(list);
        if (!who.empty()) log_in(who, "secret1");
        ASSERT_TRUE(h.app().company_open);
        h.app().classic_mode = false;
        auto page = mui::make_security(h.app());
        page->title_text = "Security - Users and Roles";
        page->section = true;
        h.app().push(std::move(page));
        h.repaint();
    }
    mui::Security* page() { return h.find<mui::Security>(); }
    mui::RoleForm* role_form() { return h.top<mui::RoleForm>(); }

    // The last frame's text item that reads exactly `text`; null when none.
    const plat::TraceItem* drawn(const std::string& text) {
        items_ = h.drawn_text_items();
        for (const plat::TraceItem& t : items_)
            if (t.text == text) return &t;
        return nullptr;
    }
    // Clicks the middle of the drawn text (a button's caption, a row's
    // name); false when it was not drawn.
    bool click_text(const std::string& text) {
        const plat::TraceItem* t = drawn(text);
        if (!t) return false;
        h.click((t->rect.x1 + t->rect.x2) / 2, (t->rect.y1 + t->rect.y2) / 2);
        return true;
    }
    // Stores a custom role, reads the page again and clicks its row by the
    // drawn text `row`; the role form that opened, or null.
    mui::RoleForm* open_role_row(const users::Role& role, const std::string& row) {
        users::save_role(h.app().books.db, "", role);
        page()->refresh();
        h.repaint();
        return click_text(row) ? role_form() : nullptr;
    }
    // Picks a choice of the focused list field by typing it and pressing Tab.
    void pick(const std::string& choice) {
        h.type(choice);
        h.press(plat::VK_TAB);
    }
    // One query's rows by the sqlite3 program ("a|b" lines).
    std::string sqlite(const std::string& query) {
        const testsupport::CommandRun r =
            testsupport::run_command("sqlite3 -separator '|' '" + db_path + "' \"" + query + "\"");
        EXPECT_EQ(r.status, 0) << r.output;
        return r.output;
    }

private:
    std::vector<plat::TraceItem> items_;
};

}  // namespace msec_test
