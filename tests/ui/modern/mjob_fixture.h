#pragma once
// The document forms' test company with the service job form installed, and
// the typing helpers the job and move form tests share: a field focused
// afresh and typed over, committed with Tab, the error line of the top form.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/db.h"
#include "platform/keys.h"
#include "quick/service.h"
#include "tests/ui/modern/mdoc_fixture.h"
#include "ui/modern/job_form.h"
#include "ui/modern/move_forms.h"

namespace mjob_test {

class JobForms : public mdoc_test::DocForms {
public:
    void SetUp() override {
        DocForms::SetUp();
        mui::install_job_form();
    }

    mui::JobForm* job() { return h.top<mui::JobForm>(); }
    mui::JobForm& open_job(std::int64_t id = 0) {
        mui::open_job(h.app(), id);
        h.repaint();
        mui::JobForm* f = job();
        EXPECT_TRUE(f) << h.status();
        return *f;
    }

    // Focuses the field of the top Modern form afresh, types the text over
    // it and commits it with Tab.
    void type_into(const std::string& key, const std::string& text) {
        auto* f = h.top<mui::MScreen>();
        ASSERT_TRUE(f);
        f->save_armed = false;
        f->kit.focus(-1);
        h.repaint();
        f->kit.focus_key(key);
        ASSERT_GE(f->kit.focused, 0) << key;
        h.type(text);
        h.press(plat::VK_TAB);
        h.repaint();
    }
    static std::string focused_key(mui::Kit& kit) {
        return kit.focused >= 0 ? kit.fields[static_cast<std::size_t>(kit.focused)].key : std::string();
    }
    std::string error_line() {
        auto* f = h.top<mui::MScreen>();
        return f ? f->kit.error : std::string("(no form)");
    }
    // One refused save: what is typed, field by field, and the message.
    struct Refusal {
        const char* name;
        std::vector<std::pair<const char*, const char*>> typed;
        const char* error;
    };
    // For each case: a fresh form from `open`, the texts typed and then set
    // as they stand (a number field drops letters as they are typed, and a
    // list field takes only its choices: what reaches the save unread is set
    // here), Ctrl+A; the form stays open with the message, the warning sound
    // and the typed text, and `stored` is as before.
    void refuse_each(const std::vector<Refusal>& cases, const std::function<void()>& open,
                     const std::function<std::int64_t()>& stored) {
        const std::int64_t before = stored();
        for (const Refusal& c : cases) {
            SCOPED_TRACE(c.name);
            open();
            auto* f = h.top<mui::MScreen>();
            ASSERT_TRUE(f);
            for (const auto& [key, text] : c.typed) {
                type_into(key, text);
                f->kit.find(key)->text = text;
            }
            EXPECT_TRUE(f->changed);
            h.clear_sounds();
            h.ctrl('A');
            ASSERT_EQ(h.top<mui::MScreen>(), f);
            EXPECT_EQ(f->kit.error, c.error);
            EXPECT_FALSE(h.sounds().empty());  // the warning sound
            EXPECT_EQ(f->kit.value(c.typed.back().first), c.typed.back().second);  // nothing typed is lost
            EXPECT_EQ(stored(), before);
            h.app().pop();
        }
    }

    // Jobs stored (the table is made by the first save).
    std::int64_t jobs() {
        if (db::query_int(books().db, "SELECT COUNT(*) FROM sqlite_master WHERE name='svc_jobs'") == 0) return 0;
        return db::query_int(books().db, "SELECT COUNT(*) FROM svc_jobs");
    }

    // A new job for Ravi Traders saved through the form; its id.
    std::int64_t saved_job(const std::string& product = "Mixer grinder", const std::string& charges = "") {
        open_job();
        type_into("party", "Ravi Traders");
        type_into("product", product);
        type_into("problem", "Screen cracked");
        if (!charges.empty()) type_into("charges", charges);
        h.ctrl('A');
        EXPECT_FALSE(job()) << error_line();
        return db::query_int(books().db, "SELECT MAX(id) FROM svc_jobs");
    }
};

}  // namespace mjob_test
