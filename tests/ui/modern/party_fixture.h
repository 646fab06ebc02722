#pragma once
// The Modern test company (in Maharashtra) for the party, bank account and
// head forms: they are opened through their openers over the home section
// and driven with keys and clicks through the App's dispatch.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/popups.h"
#include "books/company_create.h"
#include "platform/keys.h"
#include "tests/support/app_harness.h"
#include "tests/ui/modern/modern_fixture.h"
#include "ui/modern/master_popup.h"

namespace mparty_test {

class MasterForms : public modern_test::ModernApp {
protected:
    std::vector<std::int64_t> saved;  // what the forms' callbacks received

    // The Modern test company, its State made Maharashtra, with the rights
    // check that entering a company gives the books (the role's rights).
    void SetUp() override {
        open_company();
        CompanyInfo info = books().company;
        info.state = "Maharashtra";
        books().save_company(info);
        ASSERT_EQ(books().company.state, "Maharashtra");
        books().rights_check = [this](const std::string& right) { h.app().require_right(right); };
    }

    Books& books() { return h.app().books; }
    mui::SavedId record() {
        return [this](std::int64_t id) { saved.push_back(id); };
    }

    // Focuses the field afresh, as a click on another field and then on it
    // would (a click also takes the form off its Save position), and types
    // the text, which replaces the selected old one.
    void enter(mui::MasterPopup& form, const std::string& key, const std::string& text) {
        form.save_armed = false;
        form.kit.focus(-1);
        form.kit.focus_key(key);
        h.type(text);
    }
    // Picks a list field's choice by typing its whole label and moving on.
    void pick(mui::MasterPopup& form, const std::string& key, const std::string& label) {
        enter(form, key, label);
        h.press(plat::VK_TAB);
    }
    // Ctrl+S, as the user saves.
    void save() { h.ctrl('S'); }

    // A click in the middle of the field's box as drawn by the last paint.
    void click_field(mui::MasterPopup& form, const std::string& key) {
        h.repaint();
        const mui::Field* f = form.kit.find(key);
        ASSERT_TRUE(f && f->shown) << key;
        const App& a = h.app();
        h.click((f->box[0] + f->box[2]) / 2 + a.sidebar_w + a.content_x, (f->box[1] + f->box[3]) / 2);
    }

    // Clicks the middle of the last drawn text that reads `caption` (a
    // button's caption is centred on it); false when none was drawn.
    bool click_caption(const std::string& caption) {
        h.repaint();
        const auto items = h.drawn_text_items();
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            if (it->kind != plat::TraceItem::Text || it->text != caption) continue;
            const double s = h.app().scale;
            h.click(static_cast<int>((it->rect.x1 + it->rect.x2) / 2 / s),
                    static_cast<int>((it->rect.y1 + it->rect.y2) / 2 / s));
            return true;
        }
        return false;
    }

    ConfirmBox* question() { return h.top<ConfirmBox>(); }
    std::int64_t ledger_count() { return static_cast<std::int64_t>(books().ledgers.size()); }
};

}  // namespace mparty_test
