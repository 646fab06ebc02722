/*
 * Tests the keyboard help in three layers: the shortcut table alone, the paging sums on a Help
 * that was never pushed, and a pushed screen driven by keys and repaints. Fitting a height sets
 * rows_per_page and pulls top back into range, and the position text follows from both, so a test
 * must fit or paint before it reads them.
 */
#include "app/help_screen.h"

#include "app/painter.h"
#include "tests/app/services_fixture.h"

namespace {

using HelpTest = ServicesTest;

TEST(HelpTable, RowsInOrder) {
    const auto& rows = keyboard_shortcuts();
    ASSERT_EQ(rows.size(), 40u);
    EXPECT_STREQ(rows[0].keys, "Enter / Tab");
    EXPECT_STREQ(rows[0].meaning, "Accept field, next field (Enter past the last field asks Accept?)");
    EXPECT_STREQ(rows[6].keys, "Alt+K");
    EXPECT_STREQ(rows[6].meaning, "Company: create, alter, users and passwords, shut");
    EXPECT_STREQ(rows[37].keys, "Ctrl+N / Ctrl+M");
    EXPECT_STREQ(rows[39].keys, "Alt+K > Users and Passwords");
    EXPECT_STREQ(rows[39].meaning, "Company login: users and roles (Administrator, Accountant, Data Entry, Viewer)");
}

TEST(HelpTable, FitAndPosition) {
    Help h;
    // A height of 74 + 22 * n holds n rows. With all 40 rows in view there is nothing to scroll,
    // so the position text is empty.
    h.fit(74 + 22 * 40);  // tall: every row fits
    EXPECT_EQ(h.rows_per_page, 40);
    EXPECT_EQ(h.position_text(), "");

    h.fit(74 + 22 * 10);
    EXPECT_EQ(h.rows_per_page, 10);
    EXPECT_EQ(h.position_text(), "1-10 of 40   (Up / Down to scroll)");
    // Far past the end on purpose: the next fit pulls top back to 40 - 10 = 30, the last position
    // that still fills the page.
    h.top = 100;
    h.fit(74 + 22 * 10);
    EXPECT_EQ(h.top, 30);
    EXPECT_EQ(h.position_text(), "31-40 of 40   (Up / Down to scroll)");

    // 117 - 74 leaves 43, less than two rows of 22. With one row to a page top may go up to 39, so
    // the 30 from before stays.
    h.fit(117);  // too low: one row at a time, every row reachable
    EXPECT_EQ(h.rows_per_page, 1);
    EXPECT_EQ(h.top, 30);
    h.top = 39;
    h.fit(117);
    EXPECT_EQ(h.top, 39);
    EXPECT_EQ(h.position_text(), "40-40 of 40   (Up / Down to scroll)");
}

TEST_F(HelpTest, KeysScrollAndClose) {
    win.resize(1280, 480);
    auto& help = app->push_new<Help>();
    win.pump();  // paints, which works out the page
    ASSERT_LT(help.rows_per_page, 40);
    // The page size depends on the layout, so the checks below are worked out from it rather than
    // from fixed numbers.
    const int page = help.rows_per_page;
    EXPECT_TRUE(h.drawn_text_contains("Keyboard shortcuts"));
    EXPECT_TRUE(h.drawn_text_contains("Kesto ERP 1.4.0  -  Orvane"));
    EXPECT_TRUE(h.drawn_text_contains("Enter / Tab"));
    EXPECT_TRUE(h.drawn_text_contains("1-" + std::to_string(page) + " of 40   (Up / Down to scroll)"));
    EXPECT_EQ(top_title(), "Help - Keyboard");

    key(plat::VK_DOWN);
    EXPECT_EQ(help.top, 1);
    key(plat::VK_UP);
    // The second Up comes when top is already 0 and must not take it below.
    key(plat::VK_UP);
    EXPECT_EQ(help.top, 0);
    key(plat::VK_END);
    EXPECT_EQ(help.top, 40 - page);
    key(plat::VK_PRIOR);
    EXPECT_EQ(help.top, std::max(0, 40 - 2 * page));  // the page before the last page
    // Holds only if a page has fewer than 20 rows; otherwise the max above could pass on its 0
    // alone.
    EXPECT_GT(help.top, 0);
    key(plat::VK_NEXT);
    key(plat::VK_NEXT);
    EXPECT_EQ(help.top, 40 - page);
    key(plat::VK_HOME);
    EXPECT_EQ(help.top, 0);

    // Every key is taken: nothing reaches the global keys.
    EXPECT_TRUE(help.key(Key{plat::VK_F5}));
    EXPECT_TRUE(help.key(Key{0, u'x'}));
    key(plat::VK_ESCAPE, false, true);  // Alt+Esc
    EXPECT_EQ(top_title(), "Help - Keyboard");
    key(plat::VK_ESCAPE, true);  // Ctrl+Esc
    EXPECT_EQ(top_title(), "Help - Keyboard");
    key(plat::VK_RETURN, false, true);  // Alt+Enter
    EXPECT_EQ(top_title(), "Help - Keyboard");
    key(plat::VK_ESCAPE);
    EXPECT_EQ(top_title(), "Select Company");

    app->push_new<Help>();
    key('Q', true);
    EXPECT_EQ(top_title(), "Select Company");
    app->push_new<Help>();
    key(plat::VK_RETURN);
    EXPECT_EQ(top_title(), "Select Company");
}

TEST_F(HelpTest, TallWindowShowsEverything) {
    win.resize(1280, 1400);
    auto& help = app->push_new<Help>();
    win.pump();
    EXPECT_EQ(help.rows_per_page >= 40, true);
    EXPECT_EQ(help.position_text(), "");
    // With every row in view the last allowed top is 0, so neither key may move it.
    key(plat::VK_NEXT);
    key(plat::VK_DOWN);
    EXPECT_EQ(help.top, 0);
}

TEST_F(HelpTest, BackButton) {
    Help h;
    const auto keys = h.bottom_keys();
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].key, "Esc");
    EXPECT_EQ(keys[0].caption, "Back");
    EXPECT_EQ(keys[0].vk, 27);
    EXPECT_FALSE(keys[0].ctrl);
    EXPECT_FALSE(keys[0].alt);
    EXPECT_TRUE(keys[0].active);
}

}  // namespace
