// The drawn window frames: what they show, where their click areas lie and
// which rectangle each screen gets.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/frames.h"
#include "app/popups.h"
#include "app/theme.h"
#include "tests/app/test_screens.h"
#include "tests/support/app_harness.h"

using apptest::button;
using apptest::RecordingScreen;
using testsupport::AppHarness;
using testsupport::HarnessOptions;

namespace {

// The Mode=Tally setting starts the harness in the classic frame; with default options it starts
// in the modern one.
HarnessOptions classic() {
    HarnessOptions o;
    o.settings = "Mode=Tally\r\n";
    return o;
}

// Finds a click area by its exact key or caption, whichever matches first, or null when none does.
// The result points into the App's own list and is not a copy.
const ClickArea* area_of(App& a, const std::string& key_or_caption) {
    for (const auto& t : a.titlebar_targets)
        if (t.key == key_or_caption || t.caption == key_or_caption) return &t;
    return nullptr;
}

// Keeps a frame picture when KP_SAVE_FRAMES names a folder (for eyes, not asserts).
void keep_frame(AppHarness& h, const char* name) {
    if (const char* dir = std::getenv("KP_SAVE_FRAMES")) h.save_png(std::string(dir) + "/" + name + ".png");
}

}  // namespace

TEST(ModernFrame, WithoutCompany) {
    AppHarness h;
    keep_frame(h, "modern-start");
    EXPECT_TRUE(h.drawn_text_contains("Kesto ERP Plenar"));
    EXPECT_TRUE(h.drawn_text_contains("Ctrl+Alt+T: Tally mode"));
    EXPECT_EQ(h.app().content_w, 1280);
    // The top bar takes 52 pixels, leaving 748 for the content.
    EXPECT_EQ(h.app().content_h, 800 - 52);
    EXPECT_EQ(h.app().sidebar_w, 0);
    const ClickArea* min = area_of(h.app(), "Minimise");
    ASSERT_NE(min, nullptr);
    EXPECT_EQ(min->action, -1);
    // The buttons are placed from the right edge in steps of 46: Close starts at 1280 - 46 and
    // Minimise, the third, at 1280 - 138. Minimise is 44 wide, so a gap of 2 remains.
    EXPECT_EQ(min->x1, 1280 - 138);
    EXPECT_EQ(min->x2, 1280 - 94);
    EXPECT_EQ(area_of(h.app(), "Restore")->action, -3);
    EXPECT_EQ(area_of(h.app(), "Close")->x1, 1280 - 46);
    // The classic screen's side keys become header chips.
    EXPECT_TRUE(h.drawn_text_contains("Create Company  Alt+C"));
    EXPECT_EQ(h.pixel(800, 20), theme_card) << "top bar";
    EXPECT_EQ(h.pixel(5, 700), theme_page);
}

TEST(ModernFrame, ScreensGetTheAreaBelowTheTopBar) {
    AppHarness h;
    auto& s = h.app().push_new<RecordingScreen>();
    h.repaint();
    ASSERT_FALSE(s.painted.empty());
    // The rectangle holds two corners, not a width and height: the screen reaches down to y = 800.
    EXPECT_EQ(s.painted.back(), (plat::Rect{0, 52, 1280, 800}));
    EXPECT_EQ(h.app().content_x, 0);
}

TEST(ModernFrame, HeaderChipClickTypesItsKey) {
    AppHarness h;
    auto& s = h.app().push_new<RecordingScreen>();
    // After the key text, caption and key code, the flags of button() are Ctrl, Alt and active.
    s.side = {button("F2", "Date", plat::VK_F2), button("Alt+P", "Print", 'P', false, true),
              button("F9", "Hidden", plat::VK_F9, false, false, false)};
    h.repaint();
    EXPECT_TRUE(h.drawn_text_contains("Date  F2"));
    EXPECT_FALSE(h.drawn_text_contains("Hidden  F9")) << "inactive buttons are not chips";
    ASSERT_TRUE(h.click_button("Alt+P"));
    ASSERT_EQ(s.keys.size(), 1u);
    // The click must reach the screen as the same key event that typing Alt+P would give.
    EXPECT_EQ(s.keys[0], apptest::vk_key('P', false, true));
}

TEST(ModernFrame, CalculatorMovesContentUpAndTheStatusStaysInTheTopBar) {
    AppHarness h;
    auto& s = h.app().push_new<RecordingScreen>();
    h.app().calc_open = true;
    h.app().show_message("Copied");
    h.repaint();
    // The open calculator takes the lowest 168 pixels, so the screen ends at 632 and its height is
    // 632 - 52 = 580.
    EXPECT_EQ(s.painted.back().y2, 800 - 168);
    EXPECT_EQ(h.app().content_h, 800 - 168 - 52);
    auto items = h.drawn_text_items();
    auto it = std::find_if(items.begin(), items.end(), [](const auto& t) { return t.text == "Copied"; });
    ASSERT_NE(it, items.end());
    EXPECT_LE(it->rect.y2, 52);  // in the top bar, clear of the calculator and the content
    h.app().calc_open = false;
}

TEST(ModernFrame, WindowButtonsAct) {
    AppHarness h;
    // The window starts maximised, so the button reads Restore; after the click it must be found
    // as Maximise.
    ASSERT_TRUE(h.click_button("Restore"));
    EXPECT_FALSE(h.app().maximized);
    ASSERT_TRUE(h.click_button("Maximise"));
    EXPECT_TRUE(h.app().maximized);
    ASSERT_TRUE(h.click_button("Minimise"));
    EXPECT_TRUE(h.platform().minimized());
    // Close only opens the Confirm screen. Nothing is posted until "y" answers it.
    ASSERT_TRUE(h.click_button("Close"));
    EXPECT_EQ(h.top_title(), "Confirm");
    EXPECT_TRUE(h.drawn_text_contains("Quit Kesto ERP?"));
    EXPECT_FALSE(h.quit_posted());
    h.type("y");
    EXPECT_TRUE(h.quit_posted());
}

TEST(ClassicFrame, KeyColumnWithTheAppButtons) {
    AppHarness h(classic());
    keep_frame(h, "classic-start");
    for (const char* t : {"Kesto ERP", "Tally mode", "Select Company", "Alt+K", "Company", "Alt+Y", "Data", "Ctrl+N",
                          "Calculator", "F1", "Help", "Esc", "Quit"})
        EXPECT_TRUE(h.drawn_text_contains(t)) << t;
    EXPECT_FALSE(h.drawn_text_contains("Alt+F1")) << "only while a company is open";
    const ClickArea* help = area_of(h.app(), "F1");
    ASSERT_NE(help, nullptr);
    // The key column is 212 wide and starts at x = 1068. Its buttons run from 1078 to 1270.
    EXPECT_EQ(help->x1, 1280 - 212 + 10);
    EXPECT_EQ(help->x2, 1280 - 212 + 202);
    EXPECT_EQ(help->y2 - help->y1, 24);
    // App rows start at H - 28 g - 46 with g = 4 buttons.
    EXPECT_EQ(area_of(h.app(), "Alt+K")->y1, 800 - 28 * 4 - 46);
}

// Both would answer F1, so the screen's button takes the place of the App's Help.
TEST(ClassicFrame, ScreenButtonHidesTheAppButtonWithTheSameKey) {
    AppHarness h(classic());
    auto& s = h.app().push_new<RecordingScreen>();
    s.side = {button("F1", "Accounts", plat::VK_F1)};
    h.repaint();
    EXPECT_TRUE(h.drawn_text_contains("Accounts"));
    EXPECT_FALSE(h.drawn_text_contains("Help"));
}

TEST(ClassicFrame, ManyButtonsShrinkRowsTo21) {
    AppHarness h(classic());
    auto& s = h.app().push_new<RecordingScreen>();
    // At 32 pixels a row, 40 buttons would need 1280 pixels in a window 800 high, so the rows must
    // shrink.
    for (int i = 0; i < 40; ++i) s.side.push_back(button('F' + std::to_string(i), "Key " + std::to_string(i), 100 + i));
    h.repaint();
    const ClickArea* a0 = area_of(h.app(), "F0");
    const ClickArea* a1 = area_of(h.app(), "F1");
    ASSERT_TRUE(a0 && a1);
    EXPECT_EQ(a1->y1 - a0->y1, 21);
    // The App rows follow 10 pixels below the last screen row.
    const ClickArea* last = area_of(h.app(), "F39");
    // One row of 21 below the top of the last button, then the gap.
    int y_end = last->y1 + 21 + 10;
    EXPECT_EQ(area_of(h.app(), "Alt+K")->y1, y_end);
}

TEST(ClassicFrame, FewButtonsKeepRowsOf32AndSpacersAdd10) {
    AppHarness h(classic());
    auto& s = h.app().push_new<RecordingScreen>();
    // A default KeyButton is a spacer: it has no row of its own and only pushes the next button
    // down.
    s.side = {button("F2", "Date", plat::VK_F2), KeyButton{}, button("F3", "Company", plat::VK_F3), KeyButton{}};
    h.repaint();
    EXPECT_EQ(area_of(h.app(), "F2")->y1, 62);
    // The first row starts at 62, so F3 comes at 62 + 32 + 10 = 104.
    EXPECT_EQ(area_of(h.app(), "F3")->y1, 62 + 32 + 10);
}

// In the key column an inactive button is still drawn but gets no click area, while the modern
// frame leaves it out altogether. Its key still goes to the screen, because active governs only
// the button and not the keyboard.
TEST(ClassicFrame, InactiveButtonIsNotClickableButItsKeyWorks) {
    AppHarness h(classic());
    auto& s = h.app().push_new<RecordingScreen>();
    s.side = {button("F4", "Off", plat::VK_F4, false, false, false), button("F5", "On", plat::VK_F5)};
    h.repaint();
    EXPECT_EQ(area_of(h.app(), "F4"), nullptr);
    h.click(1280 - 212 + 50, 62 + 10);  // where F4 is drawn
    EXPECT_TRUE(s.keys.empty());
    h.press(plat::VK_F4);
    EXPECT_EQ(s.keys.size(), 1u);
    ASSERT_TRUE(h.click_button("F5"));
    EXPECT_EQ(s.keys.back(), apptest::vk_key(plat::VK_F5));
}

TEST(ClassicFrame, BottomChipsAreClickable) {
    AppHarness h(classic());
    auto& s = h.app().push_new<RecordingScreen>();
    // Delete is inactive on purpose: unlike the key column, the bottom bar makes its inactive
    // chips clickable too.
    s.bottom = {button("Ctrl+A", "Accept", 'A', true), button("Alt+D", "Delete", 'D', false, true, false)};
    h.repaint();
    const ClickArea* a = area_of(h.app(), "Ctrl+A");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->x1, 12);
    // The chip runs from y = 769 to 795, inside the bottom bar that starts at 764.
    EXPECT_EQ(a->y1, 800 - 31);
    EXPECT_EQ(a->y2, 800 - 5);
    ASSERT_TRUE(h.click_button("Alt+D"));
    EXPECT_EQ(s.keys.back(), apptest::vk_key('D', false, true)) << "every bottom chip is clickable";
    ASSERT_TRUE(h.click_button("Ctrl+A"));
    EXPECT_EQ(s.keys.back(), apptest::vk_key('A', true));
}

// Screens paint relative to content_x, which is 16 here, so x = 0 is 16 pixels into the window.
// The base gets the inside of its panel, while a popup gets the whole area around it, 16 pixels
// more on every side.
TEST(ClassicFrame, PanelRectanglesOfBaseAndPopups) {
    AppHarness h(classic());
    auto& base = h.app().push_new<RecordingScreen>("Ledger");
    auto& pop = h.app().push_new<RecordingScreen>("Pick");
    pop.popup = true;
    h.repaint();
    // K = 1068 is where the key column starts and C = 764 where the bottom bar starts. The base is
    // thus {0, 68, 1036, 748}, the popup {-16, 52, 1052, 764}, and the content height 748 - 68 =
    // 680.
    int K = 1280 - 212, C = 800 - 36;
    EXPECT_EQ(base.painted.back(), (plat::Rect{0, 68, K - 32, C - 16}));
    EXPECT_EQ(pop.painted.back(), (plat::Rect{-16, 52, K - 16, C}));
    EXPECT_EQ(h.app().content_x, 16);
    EXPECT_EQ(h.app().content_w, K - 32);
    EXPECT_EQ(h.app().content_h, C - 84);
    EXPECT_TRUE(h.drawn_text_contains("Ledger")) << "the base screen's title";
    // The screen under the base is not painted.
    size_t before = base.painted.size();
    // Cover is no popup, so it becomes the new base and painting starts there, leaving out Ledger
    // below it.
    auto& cover = h.app().push_new<RecordingScreen>("Cover");
    h.repaint();
    EXPECT_EQ(base.painted.size(), before);
    EXPECT_FALSE(cover.painted.empty());
}

// Without a panel the 16-pixel margins go: the screen gets 1068 pixels of width, from y = 52 to
// 764, and its origin is the window's left edge.
TEST(ClassicFrame, FullPageScreenHasNoPanel) {
    AppHarness h(classic());
    auto& s = h.app().push_new<RecordingScreen>("Report");
    s.full_page = true;
    h.repaint();
    int K = 1280 - 212, C = 800 - 36;
    EXPECT_EQ(s.painted.back(), (plat::Rect{0, 52, K, C}));
    EXPECT_EQ(h.app().content_x, 0);
    EXPECT_EQ(h.app().content_h, C - 52);
}

TEST(ClassicFrame, OnlyPopupsMeansTheBottomOneIsTheBase) {
    AppHarness h(classic());
    // Clears the start screens, so that the stack holds nothing but popups and no ordinary screen
    // can be the base.
    h.app().retire_all();
    auto& a = h.app().push_new<RecordingScreen>("Bottom Pop");
    a.popup = true;
    auto& b = h.app().push_new<RecordingScreen>("Top Pop");
    b.popup = true;
    h.repaint();
    EXPECT_EQ(base_screen_index(h.app()), 0);
    EXPECT_TRUE(h.drawn_text_contains("Bottom Pop"));
    EXPECT_FALSE(a.painted.empty());
    EXPECT_FALSE(b.painted.empty());
}

TEST(ClassicFrame, CompanyChipAndPeriod) {
    AppHarness h(classic());
    App& a = h.app();
    // The company is made up from fields alone, as the frame needs only the flag, the names and
    // the dates; no database is opened.
    a.company_open = true;
    a.books.company.name = "Acme Hardware";
    a.books.company.gstin = "08ABCDE1234F1Z5";
    a.period_from = 20250401;
    a.period_to = 20260331;
    a.today = 20250615;
    auto& home = a.push_new<RecordingScreen>("Home");
    (void)home;
    h.repaint();
    EXPECT_TRUE(h.drawn_text_contains("Acme Hardware  \u00B7  08ABCDE1234F1Z5"));
    EXPECT_TRUE(h.drawn_text_contains(" to "));
    EXPECT_TRUE(h.drawn_text_contains("Exit Company"));
    a.group_name = "Sharma Group";
    h.repaint();
    EXPECT_TRUE(h.drawn_text_contains("Group: Sharma Group"));
    a.group_name.clear();
    // Spaces and tabs count as blank. The dot must go together with the number, so that the name
    // does not end in a stray separator.
    a.books.company.gstin = "  \t ";
    h.repaint();
    EXPECT_FALSE(h.drawn_text_contains("\u00B7")) << "a blank GSTIN is left out";
    keep_frame(h, "classic-company");
    a.company_open = false;
}

// At 900 pixels the chip gives way to the period.
TEST(ClassicFrame, NarrowWindowDropsTheCompanyChip) {
    HarnessOptions o = classic();
    o.width = 900;
    o.height = 600;
    AppHarness h(o);
    App& a = h.app();
    a.company_open = true;
    a.books.company.name = "A Company With A Rather Long Name For A Narrow Window";
    a.period_from = 20250401;
    a.period_to = 20260331;
    a.push_new<RecordingScreen>("Gateway of Kesto");
    h.repaint();
    // Looks for the start of the name only, so a shortened chip would fail as well: it must be
    // dropped whole.
    EXPECT_FALSE(h.drawn_text_contains("A Company With"));
    EXPECT_TRUE(h.drawn_text_contains(" to ")) << "the period stays";
    a.company_open = false;
}

// A pointer move repaints only when the click area under it changes. The paint count is taken anew
// before each move, so every step is judged alone.
TEST(ClassicFrame, KeyButtonHighlightFollowsThePointer) {
    AppHarness h(classic());
    const ClickArea* help = area_of(h.app(), "F1");
    ASSERT_NE(help, nullptr);
    int x = help->x1 + 20, y = help->y1 + 5;
    int paints = h.paints();
    h.move(x, y);
    EXPECT_GT(h.paints(), paints) << "entering a click area repaints";
    EXPECT_EQ(h.pixel(help->x2 - 8, help->y1 + 12), theme_tint);
    paints = h.paints();
    h.move(300, 300);
    EXPECT_GT(h.paints(), paints) << "leaving it repaints once more";
    paints = h.paints();
    // Both points lie outside the button, so the highlight has nothing to change.
    h.move(310, 300);
    EXPECT_EQ(h.paints(), paints) << "moving elsewhere does not";
}

TEST(ClassicFrame, ConfirmBoxDrawsOverTheCard) {
    AppHarness h(classic());
    // The box is only drawn and never answered, so it needs no callback.
    h.app().confirm("Delete this voucher?", nullptr);
    h.repaint();
    keep_frame(h, "classic-confirm");
    EXPECT_TRUE(h.drawn_text_contains("Delete this voucher?"));
    EXPECT_TRUE(h.drawn_text_contains("Yes"));
    EXPECT_TRUE(h.drawn_text_contains("No"));
}
