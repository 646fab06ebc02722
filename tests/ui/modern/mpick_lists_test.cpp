// The keyboard forms' pick lists over the Modern frame (the side bar moves
// the drawing origin): the export form's formats opened from a report, the
// GSTR-1 and GSTR-3B export lists and the backup form's company list. At
// 900 x 600 every choice shows whole inside the window; at 1024 x 640 and
// 1280 x 800 the pictures are compared with tests/fixtures/ui/mpick_*.png
// (KP_UPDATE_FIXTURES=1 writes them again after an intended change).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "app/shell_ops.h"
#include "print/reports/report_export.h"
#include "reports/report.h"
#include "tests/ui/classic/pick_pane_check.h"
#include "tests/ui/classic/png_image.h"
#include "tests/ui/modern/modern_fixture.h"
#include "ui/classic/editor.h"
#include "ui/classic/form_editor.h"

namespace mpick_test {
namespace {

class ModernPickLists : public modern_test::ModernApp {
protected:
    void SetUp() override { open_company(); }

    void resize(int width, int height) {
        h.platform().resize(width, height);
        h.pump();
        h.platform().frame().set_trace(true);
    }

    // The export form of a report shown in the reports section.
    void export_of(const std::string& key, const std::string& title) {
        h.app().show_section("reports");
        reports::RTable t;
        t.key = key;
        t.title = title;
        t.from = 20260401;
        t.to = 20260430;
        prt::export_report(h.app(), t);
    }

    // One pick list: how to bring it up, the field whose list it is and the
    // title of its pane.
    struct Case {
        const char* name;
        const char* field;
        const char* title;
        std::function<void()> open;
    };
    std::vector<Case> cases() {
        return {
            {"report_formats", "fmt", "Formats", [this] { export_of("pl", "Profit & Loss A/c"); }},
            {"gstr1_export", "as", "Export", [this] { export_of("gstr1", "GSTR-1"); }},
            {"gstr1_formats", "fmt", "Formats", [this] { export_of("gstr1", "GSTR-1"); }},
            {"gstr3b_formats", "fmt", "Formats", [this] { export_of("gstr3b", "GSTR-3B"); }},
            {"backup_company", "co", "List of Companies", [this] { backup_company(h.app()); }},
        };
    }

    // Brings the case's list up from the home section and returns the form
    // showing it.
    Editor* bring_up(const Case& c) {
        while (h.depth() > 1) h.app().pop();
        h.app().show_section("home");
        c.open();
        h.repaint();  // a form lays its cells out on its first paint
        auto* e = dynamic_cast<Editor*>(h.app().top_screen());
        if (!e) return nullptr;
        // The folders the forms offer lie in the test's own temporary home:
        // the same ones on every run, for the pictures.
        if (auto* form = dynamic_cast<FormEditor*>(e))
            for (const char* key : {"dir", "src", "dst"})
                if (form->values.count(key)) form->values[key] = std::string("/home/shop/KestoPlen/") + key;
        e->focus(c.field);
        h.move(5, h.platform().client_height() - 5);
        h.repaint();
        return e->showing_list() ? e : nullptr;
    }
};

TEST_F(ModernPickLists, EveryChoiceShowsWholeAt900By600) {
    resize(900, 600);
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        Editor* e = bring_up(c);
        ASSERT_NE(e, nullptr) << "no list showing; " << h.top_title() << " " << h.status();
        const std::vector<std::string> wanted = pick_test::choices(*e);
        ASSERT_FALSE(wanted.empty());
        const std::vector<std::string> faults = pick_test::pane_faults(h.platform().frame(), c.title, wanted);
        EXPECT_TRUE(faults.empty()) << pick_test::lines(faults);
    }
}

// The export form stands left of its lists at every size the window allows:
// its title, labels and values show whole and every value box ends before
// the list pane.
TEST_F(ModernPickLists, ExportFormStandsBesideItsLists) {
    for (const auto& [w, hgt] : {std::pair{900, 600}, std::pair{1024, 640}, std::pair{1280, 800}}) {
        resize(w, hgt);
        for (const Case& c : cases()) {
            if (std::string(c.name) == "backup_company") continue;
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(w));
            Editor* e = bring_up(c);
            ASSERT_NE(e, nullptr);
            auto* form = dynamic_cast<FormEditor*>(e);
            ASSERT_NE(form, nullptr);
            const std::vector<std::string> faults = pick_test::beside_pane_faults(h.platform().frame(), *form, c.title);
            EXPECT_TRUE(faults.empty()) << pick_test::lines(faults);
        }
    }
}

// At 900 x 600 a folder longer than its box keeps its end (the folder the
// file goes into) in view behind an ellipsis.
TEST_F(ModernPickLists, ALongFolderKeepsItsEndInView) {
    resize(900, 600);
    ASSERT_NE(bring_up(cases()[0]), nullptr);
    auto* form = dynamic_cast<FormEditor*>(h.app().top_screen());
    ASSERT_NE(form, nullptr);
    const std::string folder = "/home/anita.sharma/Documents/KestoPlen/Om Traders 2026-27/Exports/Year End";
    form->values["dir"] = folder;
    h.repaint();
    EXPECT_EQ(pick_test::kept_end_fault(h.platform().frame(), folder, "/Year End"), "");
    EXPECT_EQ(form->values["dir"], folder);
}

TEST_F(ModernPickLists, PicturesAt1024By640And1280By800) {
    for (const auto& [w, hgt] : {std::pair{1024, 640}, std::pair{1280, 800}}) {
        resize(w, hgt);
        for (const Case& c : cases()) {
            if (std::string(c.name) == "gstr1_export") continue;  // the same form as gstr1_formats
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(w));
            ASSERT_NE(bring_up(c), nullptr);
            EXPECT_TRUE(toolkit_test::matches_golden(h.platform().frame(),
                                                     "mpick_" + std::string(c.name) + "_" + std::to_string(w)));
        }
    }
}

}  // namespace
}  // namespace mpick_test
