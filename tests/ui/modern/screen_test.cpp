// The Modern screen base and factory: the pop-up card's place, the way back
// (closing, home, quitting), the armed Save, view mode and its right, the
// refresh key, Down, wheel and hover, the section titles and the entry keys
// F4-F9 with their rights and the question over an unsaved entry.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/app.h"
#include "app/painter.h"
#include "app/popups.h"
#include "platform/keys.h"
#include "tests/ui/modern/modern_fixture.h"
#include "ui/modern/factory.h"
#include "ui/modern/hooks.h"
#include "ui/modern/screen.h"

namespace mscreen_test {
namespace {

// A small pop-up form: two text fields whose changes mark it changed, and a
// save that counts.
class TwoFieldForm : public mui::MScreen {
public:
    int saves = 0;
    int refreshes = 0;
    explicit TwoFieldForm(App& a) {
        attach(a);
        title_text = "Two Fields";
        popup = true;
        for (const char* key : {"a", "b"}) {
            mui::Field f;
            f.key = key;
            f.label = key;
            f.on_change = [this](mui::Field&) { changed = true; };
            kit.fields.push_back(std::move(f));
        }
        want_save([this] { ++saves; });
    }
    void draw(Painter& p, const plat::Rect& rc) override {
        const plat::Rect c = popup_rect();
        kit.draw_field(p, "a", c.x1 + 20, rc.y1 + c.y1 + 40, 200, 34);
        kit.draw_field(p, "b", c.x1 + 20, rc.y1 + c.y1 + 110, 200, 34);
        kit.button(p, c.x1 + 20, rc.y1 + c.y1 + 200, 140, 42, "Save", 0, [this] { ++saves; });
        scroll_max = 100;
    }
    void refresh() override { ++refreshes; }
};

class ModernBase : public modern_test::ModernApp {
protected:
    void SetUp() override { open_company(); }
    TwoFieldForm& push_form() {
        auto f = std::make_unique<TwoFieldForm>(h.app());
        TwoFieldForm& ref = *f;
        h.app().push(std::move(f));
        h.repaint();
        return ref;
    }
};

TEST(ModernPopupRect, FitsTheCardIntoTheWorkArea) {
    struct Case {
        int w, h, work_w, work_h;
        plat::Rect expected;
    } cases[] = {
        {640, 480, 600, 400, {20, 14, 580, 384}},     // shrunk; top raised to 14
        {640, 480, 1084, 690, {222, 95, 862, 575}},   // centred, 10 above the middle
        {820, 520, 1048, 748, {114, 104, 934, 624}},
    };
    testsupport::AppHarness h;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.work_w);
        TwoFieldForm f(h.app());
        f.popup_w = c.w;
        f.popup_h = c.h;
        h.app().content_w = c.work_w;
        h.app().content_h = c.work_h;
        EXPECT_EQ(f.popup_rect(), c.expected);
    }
}

TEST_F(ModernBase, EscClosesAnUntouchedFormAndAsksAboutAChangedOne) {
    const std::size_t depth = h.depth();
    push_form();
    h.press(plat::VK_ESCAPE);
    EXPECT_EQ(h.depth(), depth);

    TwoFieldForm& f = push_form();
    h.press(plat::VK_DOWN);  // no field had the focus: the first one takes it
    EXPECT_EQ(f.kit.focused, 0);
    h.type("x");
    EXPECT_TRUE(f.changed);
    EXPECT_TRUE(h.app().is_editing());
    h.press(plat::VK_ESCAPE);
    ASSERT_NE(h.top<ConfirmBox>(), nullptr);
    EXPECT_TRUE(h.drawn_text_contains("Close without saving?"));
    h.press(plat::VK_ESCAPE);  // Esc on the question goes back to the form, as typed
    EXPECT_EQ(h.top<ConfirmBox>(), nullptr);
    EXPECT_EQ(h.top<TwoFieldForm>(), &f);
    EXPECT_TRUE(f.changed);
    h.press(plat::VK_ESCAPE);
    ASSERT_NE(h.top<ConfirmBox>(), nullptr);
    h.press(plat::VK_RETURN);  // Yes leaves
    EXPECT_EQ(h.depth(), depth);
}

TEST_F(ModernBase, SectionsGoHomeAndHomeAsksToQuit) {
    h.app().show_section("parties");
    ASSERT_EQ(h.app().section, "parties");
    h.press(plat::VK_ESCAPE);
    EXPECT_EQ(h.app().section, "home");
    EXPECT_EQ(h.depth(), 1u);
    h.press(plat::VK_ESCAPE);
    h.repaint();
    EXPECT_TRUE(h.drawn_text_contains("Quit Kesto ERP?"));
    h.press(plat::VK_RETURN);
    EXPECT_TRUE(h.quit_posted());
}

TEST_F(ModernBase, MovingPastTheLastFieldArmsSaveAndEnterSaves) {
    TwoFieldForm& f = push_form();
    h.press(plat::VK_DOWN);
    h.type("1");
    h.press(plat::VK_RETURN);
    h.type("2");
    h.press(plat::VK_RETURN);
    EXPECT_TRUE(f.save_armed);
    EXPECT_EQ(f.kit.focused, -1);
    h.repaint();
    EXPECT_EQ(f.kit.armed, "Save");
    h.press(plat::VK_UP);  // back to the last field, nothing saved
    EXPECT_FALSE(f.save_armed);
    EXPECT_EQ(f.kit.focused, 1);
    EXPECT_EQ(f.saves, 0);
    h.press(plat::VK_RETURN);
    h.press(plat::VK_RETURN);
    EXPECT_EQ(f.saves, 1);
    EXPECT_EQ(f.kit.value("a"), "1");
    EXPECT_EQ(f.kit.value("b"), "2");
}

TEST_F(ModernBase, ViewModeKeepsKeysFromTheFieldsAndChecksTheRightToEdit) {
    TwoFieldForm& f = push_form();
    f.kit.fields[0].text = "kept";
    f.view_first();
    h.repaint();
    EXPECT_TRUE(h.drawn_text_contains("Viewing - press E or Enter to edit"));
    h.type("z");
    EXPECT_EQ(f.kit.value("a"), "kept");

    log_in_with({"sales"});
    h.type("e");
    EXPECT_TRUE(f.kit.view);
    EXPECT_EQ(h.status(), "Your role cannot alter entries");

    log_in_with({"alter_vouchers"});
    h.press(plat::VK_RETURN);
    EXPECT_FALSE(f.kit.view);
    EXPECT_EQ(f.kit.focused, 0);
    h.type("z");
    EXPECT_EQ(f.kit.value("a"), "z");
}

TEST_F(ModernBase, RefreshKeyWheelAndHover) {
    TwoFieldForm& f = push_form();
    h.press(plat::VK_F5, false, true);
    EXPECT_EQ(f.refreshes, 1);
    EXPECT_EQ(h.status(), "Refreshed");

    f.wheel(120);
    EXPECT_EQ(f.scroll, 0);
    for (int i = 0; i < 3; ++i) f.wheel(-120);
    EXPECT_EQ(f.scroll, 100);  // held at scroll_max

    ASSERT_FALSE(f.kit.targets.empty());
    const mui::Target t = f.kit.targets.front();
    f.hover(t.x0 + 1, t.y0 + 1);
    EXPECT_FALSE(f.hover(t.x0 + 5, t.y0 + 5));  // moved inside the same button
    EXPECT_TRUE(f.hover(t.x1 + 5, t.y0 + 5));   // left it
}

TEST_F(ModernBase, FactoryTitlesEveryKeyAndMarksItASection) {
    struct Case {
        const char* key;
        const char* title;
    } cases[] = {{"sale", "Sale Invoices"}, {"purrt", "Purchase Return / Debit Note"},
                 {"cashbank", "Cash & Bank"}, {"weird", "weird"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        std::unique_ptr<mui::MScreen> s = mui::make_screen(h.app(), c.key);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->title(), c.title);
        EXPECT_TRUE(s->is_home());
        EXPECT_EQ(s->app, &h.app());
    }
}

TEST_F(ModernBase, EntryKeysCheckTheRoleAndLeaveAnOpenEntryOnlyWhenAsked) {
    std::string opened;
    mui::Hooks saved = mui::hooks();
    mui::hooks().new_doc = [&](App&, int kind, std::int64_t) { opened = "doc" + std::to_string(kind); };
    mui::hooks().new_money = [&](App&, const std::string& dir, std::int64_t, std::int64_t) { opened = dir; };

    log_in_with({"sales"});
    h.press(plat::VK_F5);
    EXPECT_EQ(h.status(), "Your role cannot make this entry");
    EXPECT_EQ(opened, "");
    h.press(plat::VK_F8, false, false, true);  // Shift is not looked at
    EXPECT_EQ(opened, "doc0");
    h.press(plat::VK_F8, true);  // Ctrl+F8 is left to others
    EXPECT_EQ(opened, "doc0");

    log_in_with({"sales", "purchase", "payments"});
    h.app().show_section("parties");
    push_form();
    h.press(plat::VK_DOWN);
    h.type("x");
    const std::size_t depth = h.depth();
    h.press(plat::VK_F9, false, true);
    ASSERT_NE(h.top<ConfirmBox>(), nullptr);
    h.press(plat::VK_BACK);  // No: the form stays
    EXPECT_EQ(h.depth(), depth);
    EXPECT_EQ(opened, "doc0");
    h.press(plat::VK_F9, false, true);
    h.press(plat::VK_RETURN);  // Yes: back to the section, then the new entry
    EXPECT_EQ(opened, "doc3");
    EXPECT_EQ(h.depth(), 1u);
    EXPECT_EQ(h.app().section, "parties");
    mui::hooks() = saved;
}

// Whole window frames of the settings section, side bar included, with the
// pointer moving over it: nothing is read from the books until a click.
TEST_F(ModernBase, FramesAndPointerMovesRunNoStatement) {
    h.app().show_section("settings");
    h.repaint();
    modern_test::StatementCount statements(h.app().books.db.handle());
    for (int i = 0; i < 5; ++i) {
        h.move(100 + i * 150, 200 + i * 40);
        h.repaint();
    }
    EXPECT_EQ(statements.count(), 0);
    h.click(40, 300);  // a side-bar row: the next frame reads the switches again
    h.repaint();
    EXPECT_GT(statements.count(), 0);
}

TEST_F(ModernBase, EmptyHooksSayWhatIsMissing) {
    const mui::Hooks saved = mui::hooks();
    mui::hooks().new_money = nullptr;  // the payment form is built now: empty its hook
    h.press(plat::VK_F6);
    EXPECT_EQ(h.status(), "The payment form is not available in this build yet");
    EXPECT_TRUE(h.status_error());
    mui::hooks() = saved;
}

}  // namespace
}  // namespace mscreen_test
