// The Modern settings hub: the states its tiles show, the switches they flip
// (and the side bar row a section switch hides), the right to alter the
// company inside every company switch, the branch and tender pair written
// together, the tiles that open forms and sections, scrolling, the hover
// look and the picture of the whole page.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/painter.h"
#include "app/popups.h"
#include "app/theme.h"
#include "foundation/db.h"
#include "platform/canvas.h"
#include "tests/support/app_harness.h"
#include "tests/support/run_command.h"
#include "tests/ui/classic/png_image.h"
#include "tests/ui/modern/modern_fixture.h"
#include "ui/modern/decl_form.h"
#include "ui/modern/hooks.h"
#include "ui/modern/settings_actions.h"
#include "ui/modern/settings_hub.h"

namespace msettings_hub_test {
namespace {

// The refusal the program gives a role without the right to alter the company.
const char* const kHubRefusal = "Your role (Clerk) cannot alter company details in this company";

// The company of the Modern fixture with the hub opened from the side bar's
// "settings" key.
class SettingsHub : public modern_test::ModernApp {
protected:
    mui::Hooks saved_hooks;

    void SetUp() override {
        saved_hooks = mui::hooks();
        auto old = saved_hooks.section;
        mui::hooks().section = [old](App& a, const std::string& key) -> std::unique_ptr<mui::MScreen> {
            if (key == "settings") return mui::make_settings(a);
            return old ? old(a, key) : nullptr;
        };
        open_company();
    }
    void TearDown() override { mui::hooks() = saved_hooks; }

    mui::Settings* open_hub() {
        h.app().show_section("settings");
        h.repaint();
        return h.top<mui::Settings>();
    }
    Books& books() { return h.app().books; }

    // The index (in drawing order) of the first tile whose title begins with
    // `title` (or is `title` when exact); -1 when there is none.
    int tile_index(const std::string& title, bool exact = false) {
        auto* hub = h.top<mui::Settings>();
        if (!hub) return -1;
        int i = 0;
        for (const mui::SettingsSection& s : hub->shown_sections())
            for (const mui::SettingsTile& t : s.tiles) {
                if (exact ? t.title == title : t.title.compare(0, title.size(), title) == 0) return i;
                ++i;
            }
        return -1;
    }
    std::string tile_title(const std::string& title) {
        auto* hub = h.top<mui::Settings>();
        const int i = tile_index(title);
        int n = 0;
        for (const mui::SettingsSection& s : hub->shown_sections())
            for (const mui::SettingsTile& t : s.tiles)
                if (n++ == i) return t.title;
        return {};
    }
    std::string subtitle(const std::string& title) {
        auto* hub = h.top<mui::Settings>();
        for (const mui::SettingsSection& s : hub->shown_sections())
            for (const mui::SettingsTile& t : s.tiles)
                if (t.title == title) return t.subtitle;
        return "(no tile " + title + ")";
    }
    // Clicks the middle of the tile's click area, in window coordinates.
    void click_tile(const std::string& title, bool exact = false) {
        auto* hub = h.top<mui::Settings>();
        ASSERT_NE(hub, nullptr);
        const int i = tile_index(title, exact);
        ASSERT_GE(i, 0) << title;
        ASSERT_LT(static_cast<std::size_t>(i), hub->kit.targets.size());
        const mui::Target& t = hub->kit.targets[static_cast<std::size_t>(i)];
        h.click(h.app().sidebar_w + (t.x0 + t.x1) / 2, (t.y0 + t.y1) / 2);
        h.repaint();
    }
    // A side-bar row with exactly this caption was drawn.
    bool sidebar_row(const std::string& caption) {
        for (const plat::TraceItem& item : h.drawn_text_items())
            if (item.text == caption && item.rect.x1 < kSidebarWidth) return true;
        return false;
    }
};

struct ToggleCase {
    const char* name;
    std::map<std::string, std::string> stored;  // meta before the clicks
    const char* tile;                           // title prefix of the tile clicked
    const char* before;                         // its title before
    std::map<std::string, std::string> first;   // meta after one click
    const char* after;                          // its title after one click
    std::map<std::string, std::string> second;  // meta after a second click
};

TEST_F(SettingsHub, SwitchTilesShowTheStoredStateAndFlipIt) {
    const ToggleCase cases[] = {
        {"salary never set", {}, "Salary", "Salary: on", {{"qsec.salary", "No"}}, "Salary: off",
         {{"qsec.salary", "Yes"}}},
        {"service in lower case counts as on", {{"qsec.service", "yes"}}, "Service Jobs", "Service Jobs: on",
         {{"qsec.service", "No"}}, "Service Jobs: off", {{"qsec.service", "Yes"}}},
        {"assets off", {{"qsec.assets", "No"}}, "Fixed Assets", "Fixed Assets: off", {{"qsec.assets", "Yes"}},
         "Fixed Assets: on", {{"qsec.assets", "No"}}},
        {"only tenders in use", {{"f_branches", "0"}, {"f_tenders", "1"}}, "Branches & Tenders:",
         "Branches & Tenders: on", {{"f_branches", "0"}, {"f_tenders", "0"}}, "Branches & Tenders: off",
         {{"f_branches", "1"}, {"f_tenders", "1"}}},
        {"branches and tenders never set", {}, "Branches & Tenders:", "Branches & Tenders: on",
         {{"f_branches", "0"}, {"f_tenders", "0"}}, "Branches & Tenders: off",
         {{"f_branches", "1"}, {"f_tenders", "1"}}},
        {"head office never set", {}, "Entries without", "Entries without a branch: allowed (Head Office)",
         {{"mb_head_office", "0"}}, "Entries without a branch: not allowed", {{"mb_head_office", "1"}}},
        {"head office odd value", {{"mb_head_office", "yes"}}, "Entries without",
         "Entries without a branch: not allowed", {{"mb_head_office", "1"}},
         "Entries without a branch: allowed (Head Office)", {{"mb_head_office", "0"}}},
    };
    for (const ToggleCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* key : {"qsec.salary", "qsec.service", "qsec.assets", "f_branches", "f_tenders",
                                "mb_head_office"})
            db::exec_sql(books().db, std::string("DELETE FROM meta WHERE k='") + key + "'");
        for (const auto& [k, v] : c.stored) books().set_meta(k, v);
        ASSERT_NE(open_hub(), nullptr);
        EXPECT_EQ(tile_title(c.tile), c.before);
        // A title too long for its tile is drawn whole, on two lines.
        std::string shown;
        for (const std::string& t : h.drawn_texts())
            if (!shown.empty() || std::string(c.before).rfind(t, 0) == 0) shown += (shown.empty() ? "" : " ") + t;
        EXPECT_NE(shown.find(c.before), std::string::npos) << shown;

        click_tile(c.tile);
        for (const auto& [k, v] : c.first) EXPECT_EQ(books().get_meta(k, "(absent)"), v) << k;
        EXPECT_EQ(tile_title(c.tile), c.after);
        EXPECT_EQ(h.status(), "");

        click_tile(c.tile);
        for (const auto& [k, v] : c.second) EXPECT_EQ(books().get_meta(k, "(absent)"), v) << k;
        EXPECT_EQ(tile_title(c.tile), c.before);
    }
}

TEST_F(SettingsHub, SalaryOffHidesTheSideBarRowAndOnBringsItBack) {
    open_hub();
    ASSERT_TRUE(sidebar_row("Salary"));
    ASSERT_TRUE(sidebar_row("Fixed Assets"));
    click_tile("Salary");
    EXPECT_FALSE(sidebar_row("Salary"));
    EXPECT_TRUE(sidebar_row("Fixed Assets"));
    EXPECT_TRUE(h.drawn_text_contains("Salary: off"));
    click_tile("Salary");
    EXPECT_TRUE(sidebar_row("Salary"));

    // Branches and tenders both off take their row away too.
    ASSERT_TRUE(sidebar_row("Branches & Tenders"));
    click_tile("Branches & Tenders:");
    EXPECT_FALSE(sidebar_row("Branches & Tenders"));
}

TEST_F(SettingsHub, CompanySwitchesNeedTheRightToAlterTheCompany) {
    struct Case {
        const char* tile;
        const char* key;
    } cases[] = {
        {"Service Jobs", "qsec.service"},
        {"Fixed Assets", "qsec.assets"},
        {"Salary", "qsec.salary"},
        {"Branches & Tenders:", "f_branches"},
        {"Branches & Tenders:", "f_tenders"},
        {"Entries without", "mb_head_office"},
    };
    log_in_with({"sales", "view_reports"});
    h.app().online_company.role = "Clerk";
    open_hub();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        click_tile(c.tile);
        EXPECT_EQ(h.status(), kHubRefusal);
        EXPECT_TRUE(h.status_error());
        EXPECT_EQ(books().get_meta(c.key, "(absent)"), "(absent)");
        EXPECT_NE(h.top<mui::Settings>(), nullptr);
    }
    // The company details tile says it in its own words and opens nothing.
    const std::size_t depth = h.depth();
    click_tile("Company details");
    EXPECT_EQ(h.status(), "Your role cannot alter the company");
    EXPECT_EQ(h.depth(), depth);

    // With the right the same clicks switch.
    h.app().rights.insert("alter_company");
    click_tile("Salary");
    EXPECT_EQ(books().get_meta("qsec.salary"), "No");
    click_tile("Company details");
    EXPECT_EQ(h.depth(), depth + 1);
    EXPECT_EQ(h.top<mui::Settings>(), nullptr);
}

TEST_F(SettingsHub, BranchAndTenderSwitchesMoveTogetherOrNotAtAll) {
    open_hub();
    // The second of the two writes is refused by the database.
    db::exec_sql(books().db,
                 "CREATE TRIGGER msettings_no_tenders BEFORE INSERT ON meta WHEN NEW.k='f_tenders' "
                 "BEGIN SELECT RAISE(ABORT, 'tenders refused'); END");
    click_tile("Branches & Tenders:");
    EXPECT_TRUE(h.status_error());
    EXPECT_NE(h.status().find("tenders refused"), std::string::npos) << h.status();
    EXPECT_EQ(books().get_meta("f_branches", "(absent)"), "(absent)");
    EXPECT_EQ(books().get_meta("f_tenders", "(absent)"), "(absent)");
    EXPECT_EQ(tile_title("Branches & Tenders:"), "Branches & Tenders: on");
}

TEST_F(SettingsHub, SubtitlesShowWhatTheCompanyAndTheAppHold) {
    App& a = h.app();
    open_hub();
    // Fresh company, nobody logged in, no group, no automatic backup.
    EXPECT_EQ(subtitle("Company details"), "Modern Test Traders");
    EXPECT_EQ(subtitle("Financial year / period"), "1-Apr-26 to 31-Mar-27");
    EXPECT_EQ(subtitle("Business Group"), "not in a group - all businesses together, common parties");
    EXPECT_EQ(subtitle("Users and Roles"), "company login: off");
    EXPECT_EQ(subtitle("Automatic backup (Google Drive)"), "off - a copy online every day");
    EXPECT_EQ(subtitle("Data folder"), a.data_dir);
    const std::string rates = subtitle("GST rates in use");
    EXPECT_NE(rates.find("18%"), std::string::npos) << rates;

    books().company.gstin = "08ABCDE1234F1Z5";
    books().set_meta("mb_group", "  North Shops ");
    books().set_meta("gst_rates", "0,0.25,5,12.5");
    a.auto_backup = "/media/drive/kesto";
    a.period_from = 20260701;
    a.period_to = 20260930;
    a.user = "meena";
    a.dark = true;
    a.sounds = false;
    a.groups_on = false;
    h.top<mui::Settings>()->refresh();
    h.repaint();
    EXPECT_EQ(subtitle("Company details"), "Modern Test Traders  -  08ABCDE1234F1Z5");
    EXPECT_EQ(subtitle("Financial year / period"), "1-Jul-26 to 30-Sep-26");
    EXPECT_EQ(subtitle("Business Group"), "group: North Shops");
    EXPECT_EQ(subtitle("Users and Roles"), "logged in as meena");
    EXPECT_EQ(subtitle("Automatic backup (Google Drive)"), "/media/drive/kesto");
    EXPECT_EQ(subtitle("GST rates in use").substr(0, 19), "0%, 0.25%, 5%, 12.5");
    EXPECT_EQ(tile_title("Light mode"), "Light mode");
    EXPECT_EQ(tile_title("Sounds"), "Sounds: off");
    EXPECT_EQ(tile_title("Business groups"), "Business groups feature: off");
}

TEST_F(SettingsHub, SevenSectionsOfTilesInTheirOrder) {
    auto* hub = open_hub();
    ASSERT_NE(hub, nullptr);
    std::vector<std::string> headings;
    std::vector<std::size_t> counts;
    for (const mui::SettingsSection& s : hub->shown_sections()) {
        headings.push_back(s.heading);
        counts.push_back(s.tiles.size());
    }
    EXPECT_EQ(headings, (std::vector<std::string>{"Business", "Sections", "Branches and Tenders", "Security",
                                                   "Appearance", "Data", "Company"}));
    EXPECT_EQ(counts, (std::vector<std::size_t>{8, 4, 4, 1, 2, 4, 2}));
    EXPECT_EQ(hub->kit.targets.size(), 25u);
}

TEST_F(SettingsHub, ColoursAndSoundsSwitchEvenWhenTheSettingsFileCannotBeWritten) {
    struct Case {
        const char* name;
        bool writable;
    } cases[] = {{"settings file written", true}, {"settings file in a missing folder", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        App& a = h.app();
        a.dark = false;
        a.sounds = true;
        apply_theme(a.theme, false);
        a.settings_path = c.writable ? (h.home() / "KestoPlen.ini").string() : "/nonexistent-msettings/KestoPlen.ini";
        open_hub();
        const std::uint32_t light_text = theme::text;
        click_tile("Dark mode");
        EXPECT_TRUE(a.dark);
        EXPECT_NE(theme::text, light_text);
        EXPECT_EQ(tile_title("Light mode"), "Light mode");
        click_tile("Sounds");
        EXPECT_FALSE(a.sounds);
        EXPECT_EQ(tile_title("Sounds"), "Sounds: off");
        EXPECT_EQ(h.status(), "");
        if (c.writable) {
            const std::string file = testsupport::read_file(a.settings_path);
            EXPECT_NE(file.find("Dark=Yes"), std::string::npos);
            EXPECT_NE(file.find("Sounds=No"), std::string::npos);
        }
        click_tile("Light mode");
        EXPECT_FALSE(a.dark);
        EXPECT_EQ(theme::text, light_text);
    }
}

TEST_F(SettingsHub, TilesOpenTheirFormsAndSections) {
    open_hub();
    click_tile("Invoice declaration");
    EXPECT_NE(h.top<mui::DeclForm>(), nullptr);
    EXPECT_EQ(h.top_title(), "Invoice Declaration / Terms");
    h.press(plat::VK_ESCAPE);
    ASSERT_NE(h.top<mui::Settings>(), nullptr);

    click_tile("Financial year / period");
    EXPECT_EQ(h.top<mui::Settings>(), nullptr);
    h.press(plat::VK_ESCAPE);
    ASSERT_NE(h.top<mui::Settings>(), nullptr);

    click_tile("Users and Roles");
    EXPECT_EQ(h.app().section, "security");
    EXPECT_EQ(h.depth(), 1u);

    open_hub();
    click_tile("Branches & Tenders", true);
    EXPECT_EQ(h.app().section, "dims");
}

TEST_F(SettingsHub, CloseCompanyAsksAndNoLeavesEverythingInPlace) {
    open_hub();
    click_tile("Close company");
    auto* box = h.top<ConfirmBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->question, "Close Modern Test Traders?");
    h.press(plat::VK_ESCAPE);  // Esc answers No
    EXPECT_TRUE(h.app().company_open);
    EXPECT_NE(h.top<mui::Settings>(), nullptr);

    click_tile("Close company");
    h.type("y");
    EXPECT_FALSE(h.app().company_open);
}

// The page is taller than the window: the wheel stops when the last row of
// tiles ends 28 pixels above the content's bottom edge, and the click areas
// move with the page.
TEST_F(SettingsHub, WheelScrollsToTheLastRowAndClicksFollow) {
    auto* hub = open_hub();
    ASSERT_NE(hub, nullptr);
    const int bottom = 52 + h.app().content_h;
    // 16 above the first heading; Business 2 rows, six sections of 1 row,
    // each row at least a tile high (taller where a title or note takes two
    // lines).
    const int page = 16 + (30 + 2 * mui::kTileRowStep + 14) + 6 * (30 + mui::kTileRowStep + 14);
    EXPECT_GE(hub->scroll_max, std::max(0, 52 + page - bottom));
    ASSERT_GT(hub->scroll_max, 0);
    for (int i = 0; i < 40; ++i) h.wheel(-120);
    EXPECT_EQ(hub->scroll, hub->scroll_max);
    const mui::Target& last = hub->kit.targets.back();
    EXPECT_EQ(last.y1, bottom - 28);
    click_tile("Close company");
    auto* box = h.top<ConfirmBox>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->question, "Close Modern Test Traders?");
    h.press(plat::VK_ESCAPE);
    for (int i = 0; i < 40; ++i) h.wheel(120);
    EXPECT_EQ(hub->scroll, 0);
}

// Painting, hovering and scrolling the page run no statement: the states are
// read once and again only after a tile was used or the page came back on top.
TEST_F(SettingsHub, PaintHoverAndScrollRunNoStatement) {
    auto* hub = open_hub();
    ASSERT_NE(hub, nullptr);
    int statements = 0;
    auto count = [](unsigned, void* ctx, void*, void*) -> int {
        ++*static_cast<int*>(ctx);
        return 0;
    };
    sqlite3_trace_v2(books().db.handle(), SQLITE_TRACE_STMT, count, &statements);
    plat::Canvas canvas(1048, 800);
    const plat::Rect rc{0, 52, 1048, 760};
    auto paint = [&] {
        Painter p(canvas, 1.0);
        hub->paint(p, rc);
    };
    paint();
    hub->hover(300, 150);
    paint();
    hub->wheel(-120);
    paint();
    hub->hover(600, 400);
    paint();
    EXPECT_EQ(statements, 0);
    hub->refresh();
    paint();
    EXPECT_GT(statements, 0);
    sqlite3_trace_v2(books().db.handle(), 0, nullptr, nullptr);
}

TEST_F(SettingsHub, PointerOverATileDrawsTheHoverFill) {
    auto* hub = open_hub();
    ASSERT_NE(hub, nullptr);
    const int i = tile_index("Print settings");
    const mui::Target t = hub->kit.targets[static_cast<std::size_t>(i)];
    // A point inside the tile, right of its texts.
    const int x = h.app().sidebar_w + t.x1 - 6, y = t.y1 - 6;
    const plat::Color plain = h.pixel(x, y);
    h.move(h.app().sidebar_w + t.x0 + 20, t.y0 + 20);
    h.repaint();
    EXPECT_NE(h.pixel(x, y), plain);
    EXPECT_EQ(h.pixel(x, y), static_cast<plat::Color>(theme::panel));
}

TEST_F(SettingsHub, PageAt1280x800MatchesItsPicture) {
    open_hub();
    auto* hub = h.top<mui::Settings>();
    ASSERT_NE(hub, nullptr);
    const int i = tile_index("Invoice declaration");
    const mui::Target t = hub->kit.targets[static_cast<std::size_t>(i)];
    h.move(h.app().sidebar_w + t.x0 + 30, t.y0 + 30);
    h.repaint();
    EXPECT_TRUE(toolkit_test::matches_golden(h.platform().frame(), "modern_settings_hub"));
}

// What the switches wrote, as the sqlite3 program reads the company file.
class SettingsOutside : public SettingsHub {};

TEST_F(SettingsOutside, Sqlite3ReadsTheSwitchesAsWritten) {
    if (!testsupport::have_program("sqlite3")) GTEST_SKIP() << "sqlite3 is not installed";
    open_hub();
    for (const char* tile : {"Salary", "Service Jobs", "Service Jobs", "Branches & Tenders:", "Entries without"})
        click_tile(tile);
    ASSERT_EQ(h.status(), "");
    const testsupport::CommandRun r = testsupport::run_command(
        "sqlite3 -readonly -separator '=' '" + db_path +
        "' \"SELECT k, v FROM meta WHERE k LIKE 'qsec.%' OR k IN ('f_branches','f_tenders','mb_head_office') "
        "ORDER BY k\"");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.output, "f_branches=0\nf_tenders=0\nmb_head_office=0\nqsec.salary=No\nqsec.service=Yes\n");
}

}  // namespace
}  // namespace msettings_hub_test
