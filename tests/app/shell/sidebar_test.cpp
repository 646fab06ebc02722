// The Modern side bar: which rows show, the selected row and family, the
// rows that fit the height, and what a click on each key does.
#include "tests/app/shell/shell_fixture.h"

namespace {

class SidebarTest : public ModernTest {
protected:
    // Keys of the click areas recorded by the last paint, in order.
    std::vector<std::string> targets() {
        h.repaint();
        std::vector<std::string> out;
        for (const auto& t : app().sidebar_targets) out.push_back(t.section);
        return out;
    }
};

}  // namespace

TEST_F(SidebarTest, RowsFollowTheSectionAndTheCompany) {
    using Keys = std::vector<std::string>;
    const Keys base = {"switch", "home", "parties", "items", "sale", "purchase", "expenses", "assets", "service",
                       "salary", "dims", "cashbank", "reports", "backup", "settings"};
    EXPECT_EQ(targets(), base);
    EXPECT_TRUE(h.drawn_text_contains("Nu Modern"));
    EXPECT_TRUE(h.drawn_text_contains("Ctrl+Alt+T: Tally mode"));

    // An unfolded family takes its sub-rows' room from the section rows, so
    // the last row, Settings, stays: at 800 and at 600 pixels high.
    const Keys unfolded = {"switch", "home", "parties", "items", "sale", "sale", "payin", "salert", "purchase",
                           "expenses", "assets", "service", "salary", "dims", "cashbank", "reports", "backup",
                           "settings"};
    for (int height : {800, 640, 600}) {
        SCOPED_TRACE(height);
        h.platform().resize(1280, height);
        h.pump();
        app().show_section("payin");
        EXPECT_EQ(targets(), unfolded);
        EXPECT_LE(app().sidebar_targets.back().y2, height - 60);
        EXPECT_TRUE(h.drawn_text_contains("Settings"));
    }
    h.platform().resize(1280, 800);
    h.pump();
    app().show_section("payin");
    h.repaint();
    EXPECT_TRUE(h.drawn_text_contains("Payment-In"));
    EXPECT_TRUE(h.drawn_text_contains("Sale Return / Cr. Note"));

    app().books.set_meta("qsec.salary", "No");
    app().books.set_meta("f_branches", "0");
    app().books.set_meta("f_tenders", "0");
    ++app().input_events;  // as after the key or click that switched them off
    app().show_section("home");
    Keys fewer = base;
    fewer.erase(std::find(fewer.begin(), fewer.end(), "salary"));
    fewer.erase(std::find(fewer.begin(), fewer.end(), "dims"));
    EXPECT_EQ(targets(), fewer);
    // The rows grow to fill the height, within 24..38 pixels.
    const auto& t = app().sidebar_targets;
    EXPECT_EQ(t[1].y1, 122);
    EXPECT_GE(t[1].y2 - t[1].y1, 24);
    EXPECT_LE(t[1].y2 - t[1].y1, 38);

    app().set_user("meera", "admin");
    h.repaint();
    EXPECT_TRUE(h.drawn_text_contains("User: meera  |  Ctrl+Alt+T: Tally"));
}

TEST_F(SidebarTest, ALowWindowDrawsOnlyTheRowsThatFit) {
    h.platform().resize(1280, 420);
    h.pump();
    const auto keys = targets();
    ASSERT_LT(keys.size(), 15u);
    for (const auto& t : app().sidebar_targets) EXPECT_LT(t.y2, 420 - 59 + 38);
    // A click below the last row does nothing.
    h.click(100, 420 - 70);
    EXPECT_EQ(app().section, "home");
}

TEST_F(SidebarTest, ClicksOpenSectionsAndTheDataMenu) {
    auto click_key = [&](const std::string& key) {
        targets();
        for (const auto& t : app().sidebar_targets)
            if (t.section == key) {
                h.click((t.x1 + t.x2) / 2, (t.y1 + t.y2) / 2);
                return true;
            }
        return false;
    };
    ASSERT_TRUE(click_key("parties"));
    EXPECT_EQ(app().section, "parties");
    EXPECT_EQ(h.top_title(), "Section parties");
    ASSERT_TRUE(click_key("backup"));
    ASSERT_TRUE(menu());
    EXPECT_EQ(menu()->heading, "Data");
    h.press(plat::VK_ESCAPE);
    open_section(app(), "gclose");
    EXPECT_FALSE(app().company_open);
}

TEST(SidebarRows, TheTallestRowsThatFitTheRoom) {
    struct Case {
        const char* name;
        int room, tops, subs;
        SidebarRows want;
    } cases[] = {
        {"few rows: the tallest", 618, 10, 0, {38, 30}},
        {"sale unfolded at 800 high", 618, 14, 3, {37, 30}},
        {"sale unfolded at 600 high", 418, 14, 3, {25, 21}},
        {"nothing unfolded at 600 high", 418, 14, 0, {29, 25}},
        {"lower than any window: the smallest", 200, 14, 3, {24, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SidebarRows got = sidebar_rows(c.room, c.tops, c.subs);
        EXPECT_EQ(got.top, c.want.top);
        EXPECT_EQ(got.sub, c.want.sub);
        if (c.room >= 400) {
            EXPECT_LE(c.tops * got.top + c.subs * got.sub, c.room);
        }
    }
}

TEST(SectionFamily, Members) {
    EXPECT_TRUE(in_section_family("payin", "sale"));
    EXPECT_TRUE(in_section_family("salert", "sale"));
    EXPECT_FALSE(in_section_family("purrt", "sale"));
    EXPECT_TRUE(in_section_family("purrt", "purchase"));
    EXPECT_FALSE(in_section_family("home", "purchase"));
}
