#pragma once
// The Modern company of the screen tests, for the tests of the item form and
// the configuration form: reading what a paint left on a form's fields and
// clicking its buttons and boxes.
#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "platform/keys.h"
#include "tests/support/app_harness.h"
#include "tests/support/run_command.h"
#include "tests/ui/modern/modern_fixture.h"
#include "ui/modern/hooks.h"
#include "ui/modern/screen.h"

namespace mitem_test {

class ModernFormsTest : public modern_test::ModernApp {
protected:
    mui::Hooks saved_hooks;

    void SetUp() override {
        saved_hooks = mui::hooks();
        open_company();
    }
    void TearDown() override { mui::hooks() = saved_hooks; }

    App& app() { return h.app(); }
    Books& books() { return h.app().books; }

    // The text of the form's field with the key ("<none>" when it has none).
    static std::string text_of(mui::MScreen& s, const std::string& key) {
        const mui::Field* f = s.kit.find(key);
        return f ? f->text : std::string("<none>");
    }
    // Puts text into a field as a finished entry would leave it (a paste or a
    // failed commit leaves texts that typing into a number field cannot).
    static void put(mui::MScreen& s, const std::string& key, const std::string& text) {
        mui::Field* f = s.kit.find(key);
        ASSERT_NE(f, nullptr) << key;
        f->text = text;
    }
    // put() for each (key, text) in order.
    static void fill(mui::MScreen& s, const std::vector<std::pair<std::string, std::string>>& texts) {
        for (const auto& [key, text] : texts) put(s, key, text);
    }
    // The refusal App::require_right gives for the right ("" when granted).
    std::string refusal_of(const std::string& right) {
        try {
            app().require_right(right);
        } catch (const std::exception& ex) {
            return ex.what();
        }
        return {};
    }
    // What sqlite3, reading the company file on its own, prints for the query.
    std::string sqlite_rows(const std::string& sql) {
        const testsupport::CommandRun r =
            testsupport::run_command("sqlite3 -readonly -separator '|' '" + db_path + "' \"" + sql + "\"");
        EXPECT_EQ(r.status, 0) << r.output;
        return r.output;
    }
    // The keys of the fields the last paint showed, in Tab order.
    static std::vector<std::string> shown_keys(mui::MScreen& s) {
        std::vector<std::string> out;
        for (const mui::Field& f : s.kit.fields)
            if (f.shown) out.push_back(f.key);
        return out;
    }
    static std::string focused_key(mui::MScreen& s) {
        const int i = s.kit.focused;
        return i >= 0 && i < static_cast<int>(s.kit.fields.size()) ? s.kit.fields[i].key : std::string();
    }
    // Clicks the middle of the drawn text (a button's caption); false when
    // the last frame did not draw it.
    bool click_text(const std::string& text) {
        h.repaint();
        for (const plat::TraceItem& t : h.drawn_text_items()) {
            if (t.text != text) continue;
            h.click((t.rect.x1 + t.rect.x2) / 2, (t.rect.y1 + t.rect.y2) / 2);
            return true;
        }
        return false;
    }
    // Clicks the middle of a field's box of the last paint (content
    // coordinates to window ones).
    void click_field(mui::MScreen& s, const std::string& key) {
        h.repaint();
        const mui::Field* f = s.kit.find(key);
        ASSERT_TRUE(f && f->shown) << key;
        h.click(app().sidebar_w + app().content_x + (f->box[0] + f->box[2]) / 2, (f->box[1] + f->box[3]) / 2);
    }
};

}  // namespace mitem_test
