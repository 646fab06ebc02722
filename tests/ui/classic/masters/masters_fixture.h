#pragma once
// A whole App on the headless back end with a fresh company open and the
// master forms installed, plus small helpers to build, fill and accept forms.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/joins.h"
#include "books/company_create.h"
#include "tests/support/app_harness.h"
#include "ui/classic/editor.h"
#include "ui/classic/form_editor.h"
#include "ui/classic/grid_popup.h"
#include "ui/classic/masters/ledger_form.h"
#include "ui/classic/masters/masters.h"

namespace masters_test {

class MastersTest : public ::testing::Test {
protected:
    testsupport::AppHarness h;
    Joins saved_joins;
    classic::MasterHooks saved_hooks;
    std::string db_path;

    void SetUp() override {
        saved_joins = joins();
        saved_hooks = classic::master_hooks();
        classic::masters::install_masters();
        classic::masters::last_parent().clear();
        CompanyInfo info;
        info.name = "Master Test Traders";
        info.state = "Maharashtra";
        info.fy_from = 20260401;
        info.books_from = 20260401;
        db_path = new_company(h.app().data_path, info, 0);
        h.app().classic_mode = true;  // entered on the keyboard mode's home menu
        h.app().load_company(db_path);
        ASSERT_TRUE(h.app().company_open) << h.status();
        App& a = h.app();
        a.today = 20260601;
        a.books.working_date = 20260601;
        a.period_from = 20260401;
        a.period_to = 20270331;
    }

    void TearDown() override {
        joins() = saved_joins;
        classic::master_hooks() = saved_hooks;
    }

    Books& books() { return h.app().books; }

    // Builds and pushes the form; returns it (owned by the App's stack).
    FormEditor* open(const std::string& kind, std::int64_t id = 0, classic::masters::Done done = {},
                     const std::string& name = {}) {
        auto s = classic::masters::make_master_form(h.app(), kind, id, std::move(done), name);
        auto* f = dynamic_cast<FormEditor*>(s.get());
        if (s) h.app().push(std::move(s));
        h.repaint();
        return f;
    }

    // Runs the form's accept action as Ctrl+A does; returns the refusal ("" when it saved).
    std::string accept(FormEditor* f) {
        f->error.clear();
        f->ctrl_accept = true;
        f->accept();
        f->ctrl_accept = false;  // a popped form stays alive until the next key
        return f->error;
    }

    // Whether the field is laid out (shown) on the form now.
    static bool shown(FormEditor* f, const std::string& key) {
        for (const auto& [field, y] : f->rows())
            if (field->key == key) return true;
        return false;
    }

    // The field's commit check result for a typed text ("" passes).
    static std::string check(FormEditor* f, const std::string& key, const std::string& typed) {
        for (const FormField& field : f->fields)
            if (field.key == key && field.check) return field.check(typed);
        return {};
    }

    // The refusal of the form's delete action ("" when it deleted).
    static std::string delete_error(FormEditor* f) {
        try {
            f->on_delete();
        } catch (const std::exception& ex) {
            return ex.what();
        }
        return {};
    }

    std::int64_t group_id(const std::string& name) {
        const Group* g = books().group_by_name(name);
        return g ? g->id : 0;
    }
};

}  // namespace masters_test
