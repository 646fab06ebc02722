#pragma once
// A whole App on the headless back end with one classic form or grid pushed
// on it; the tests drive it only with keys through the App's dispatch.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/popups.h"
#include "app/utf16.h"
#include "tests/support/app_harness.h"
#include "ui/classic/form_editor.h"
#include "ui/classic/grid_popup.h"

namespace toolkit_test {

inline std::vector<Opt> opts(std::initializer_list<const char*> texts) {
    std::vector<Opt> out;
    for (const char* t : texts) {
        Opt o;
        o.text = t;
        out.push_back(o);
    }
    return out;
}

class ToolkitTest : public ::testing::Test {
protected:
    testsupport::AppHarness h;

    void TearDown() override { classic::master_hooks() = {}; }

    // Pushes a full-page form with these fields and starting values.
    FormEditor& open_form(std::vector<FormField> fields, std::map<std::string, std::string> values = {},
                          bool popup = false) {
        auto f = std::make_unique<FormEditor>();
        f->title_text = "Test Form";
        f->fields = std::move(fields);
        f->values = std::move(values);
        f->popup = popup;
        FormEditor& ref = *f;
        h.app().push(std::move(f));
        h.repaint();
        return ref;
    }

    GridPopup& open_grid(std::vector<GridCol> cols, std::vector<std::map<std::string, std::string>> rows = {}) {
        auto g = std::make_unique<GridPopup>();
        g->title_text = "Test Grid";
        g->cols = std::move(cols);
        g->rows = std::move(rows);
        GridPopup& ref = *g;
        h.app().push(std::move(g));
        h.repaint();
        return ref;
    }

    // The form is (still) the top screen.
    bool on_top(Screen& s) { return h.app().top_screen() == &s; }
    // The screen is anywhere on the stack.
    bool on_stack(Screen& s) {
        for (auto& p : h.app().screens)
            if (p.get() == &s) return true;
        return false;
    }
    ConfirmBox* question() { return h.top<ConfirmBox>(); }

    Key key(int vk, bool ctrl = false, bool alt = false, bool shift = false) {
        return key_of(vk, ctrl, alt, shift);
    }
};

}  // namespace toolkit_test
