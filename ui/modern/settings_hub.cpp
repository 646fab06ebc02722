// The settings hub: the seven sections of tiles with their present states,
// their actions (the forms of the shell and the classic mode, the Modern
// forms and sections, the switches of settings_actions.h) and the page's
// layout of four tiles a row.
#include "ui/modern/settings_hub.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/app.h"
#include "app/joins.h"
#include "app/painter.h"
#include "app/shell_ops.h"
#include "app/theme.h"
#include "foundation/dates.h"
#include "foundation/text.h"
#include "quick/items.h"
#include "ui/classic/masters/gst_rate_form.h"
#include "ui/classic/navigation.h"
#include "ui/modern/decl_form.h"
#include "ui/modern/look.h"
#include "ui/modern/openers.h"
#include "ui/modern/settings_actions.h"

namespace mui {

namespace {

// Painter fonts used here.
enum HubFont : int { kHubTitleFont = 1, kHubNoteFont = 2, kHubHeadingFont = 3 };

std::string on_off(bool on) { return on ? "on" : "off"; }

// The rates in use as "0%, 5%, 12%".
std::string rates_text(Books& books) {
    // "%g" drops needless zeros: 18.0 becomes "18%" and 0.25 stays "0.25%". With no rates the text
    // is empty.
    std::string out;
    for (double rate : quick::gst_rates(books)) {
        char buf[32];
        format_into(buf, sizeof buf, "%g", rate);
        if (!out.empty()) out += ", ";
        out += buf;
        out += "%";
    }
    return out;
}

// Pushes a screen a join made; a join without its part has said so already.
void push_made(App& app, std::unique_ptr<Screen> s) {
    if (s) app.push(std::move(s));
}

// The titles and notes are texts fixed when the section is built, while the actions hold only the
// App pointer and look at the company when clicked. The app must therefore outlive the tiles.
SettingsSection business_section(App& app) {
    App* a = &app;
    Books& b = app.books;
    // Trimmed so that a GSTIN of blanks counts as none and the tile shows the company name alone.
    const std::string gstin = trim(b.company.gstin);
    return {"Business",
            {{"Company details", gstin.empty() ? b.company.name : b.company.name + "  -  " + gstin,
              [a] { open_company_details(*a); }},
             {"Features (GST, inventory, ...)", "F11 settings of this company",
              [a] { push_made(*a, make_features(*a)); }},
             {"Voucher Configuration", "what each voucher type asks (F12 in a voucher)",
              [a] { open_config_form(*a, "sale"); }},
             {"Item Configuration", "what the item form asks; prices with / without GST",
              [a] { open_config_form(*a, "item"); }},
             {"Print settings", "invoice layout, copies, bank details", [a] { print_settings_menu(*a); }},
             {"Invoice declaration / terms", "the lines printed at the bottom of the invoice",
              [a] { a->push(std::make_unique<DeclForm>(*a)); }},
             {"GST rates in use", rates_text(b), [a] { push_made(*a, classic::masters::gst_rates_form(*a)); }},
             {"Financial year / period", date_text(app.period_from) + " to " + date_text(app.period_to),
              [a] { push_made(*a, make_period(*a, &a->period_from, &a->period_to, {})); }}}};
}

SettingsSection sections_section(App& app) {
    App* a = &app;
    Books& b = app.books;
    // The action keeps `key` as a bare pointer, which stays valid because the callers pass string
    // constants. A temporary string's c_str() here would dangle by the time of the click. The
    // reference to the books is used only while the tile is built.
    auto section = [a, &b](const char* caption, const char* key, const char* note) {
        return SettingsTile{std::string(caption) + ": " + on_off(section_on(b, key)), note,
                            [a, key] { toggle_section(*a, key); }};
    };
    return {"Sections",
            {section("Service Jobs", kSectionService, "repairs, installation, warranty calls"),
             section("Fixed Assets", kSectionAssets, "asset purchases and the register"),
             section("Salary", kSectionSalary, "employees, salary slips, payments, register"),
             {"Branches & Tenders: " + on_off(dims_feature_on(b)), "also F11: Use branches / Use tenders",
              [a] { toggle_dims_feature(*a); }}}};
}

SettingsSection branches_section(App& app) {
    App* a = &app;
    Books& b = app.books;
    const std::string group = trim(b.get_meta("mb_group"));
    return {"Branches and Tenders",
            {{std::string("Entries without a branch: ") +
                  (head_office_allowed(b) ? "allowed (Head Office)" : "not allowed"),
              "a branch is compulsory on every entry when not allowed", [a] { toggle_head_office(*a); }},
             {"Branches & Tenders", "branches, tenders, godowns, transfers, openings",
              [a] { a->show_section("dims"); }},
             {"Business Group",
              group.empty() ? "not in a group - all businesses together, common parties" : "group: " + group,
              [a] { classic::open_business_group_form(*a); }},
             {"Business groups feature: " + on_off(app.groups_on),
              "group data on Select Company, group in Create Company",
              [a] { classic::toggle_business_groups(*a); }}}};
}

}  // namespace

// Gives a snapshot: a switch changed later shows its new state only when this is called again. The
// order of the push_back calls is the order on the page.
std::vector<SettingsSection> settings_sections(App& app) {
    App* a = &app;
    // The trimmed copy only decides whether a backup folder is set; the tile shows the setting as
    // it is kept.
    const std::string backup_dir = trim(app.auto_backup);
    std::vector<SettingsSection> out;
    out.push_back(business_section(app));
    out.push_back(sections_section(app));
    out.push_back(branches_section(app));
    out.push_back({"Security",
                   {{"Users and Roles", app.user.empty() ? "company login: off" : "logged in as " + app.user,
                     [a] { a->show_section("security"); }}}});
    // The first tile is named after the mode a click leads to, so it reads "Light mode" while dark
    // is on. The sounds tile names the present state instead.
    out.push_back({"Appearance",
                   {{app.dark ? "Light mode" : "Dark mode", "switch the colours", [a] { toggle_dark(*a); }},
                    {"Sounds: " + on_off(app.sounds), "a short sound when something is saved",
                     [a] { toggle_sounds(*a); }}}});
    out.push_back({"Data",
                   {{"Backup", "copy of this company", [a] { backup_company(*a); }},
                    {"Restore", "a backup as a new company", [a] { restore_company(*a); }},
                    {"Data folder", app.data_dir, [a] { change_data_path(*a); }},
                    {"Automatic backup (Google Drive)",
                     backup_dir.empty() ? "off - a copy online every day" : app.auto_backup,
                     [a] { auto_backup_settings(*a); }}}});
    out.push_back({"Company",
                   {{"Switch company", "open another company", [a] { switch_company(*a); }},
                    {"Close company", "back to Select Company", [a] { confirm_close_company(*a); }}}});
    return out;
}

Settings::Settings(App& a) { attach(a); }

void Settings::draw(Painter& p, const plat::Rect& rc) {
    // Building the tiles reads the company's switches and rates, so it is done once and kept until
    // a click clears the flag. The flag is set after the reading, so a reading that throws is
    // tried again at the next paint.
    if (!loaded_) {
        sections_ = settings_sections(*app);
        loaded_ = true;
    }
    const int left = rc.x1, w = rc.x2 - rc.x1;
    // Four tiles a row, fewer when a tile would be narrower than 220.
    const int per_row = std::clamp((w - 24) / (220 + 16), 1, kTilesPerRow);
    // The 40 is the two side margins of 20, and 16 is the gap between tiles. At a width of 1000
    // four tiles fit, each (1000 - 40 - 48) / 4 = 228 wide; at 900 only three fit, each 276 wide.
    const int tw = (w - 40 - 16 * (per_row - 1)) / per_row;
    // The hover border keeps the light palette's accent on both themes.
    const std::uint32_t hover_line = theme_palette(app->theme, false).accent;
    // Positions are shifted up by the scroll, so tiles above the page get a y smaller than rc.y1.
    int y = rc.y1 + 16 - scroll;
    for (const SettingsSection& section : sections_) {
        p.text(left + 20, y, w - 40, 26, section.heading, theme::muted, kHubHeadingFont);
        const int n = static_cast<int>(section.tiles.size());
        int ty = y + 30;
        for (int row = 0; row * per_row < n; ++row) {
            // A title or note too long for the tile takes two lines, and
            // the whole row grows with it: a state is never cut.
            const int first = row * per_row, last = std::min(n, first + per_row);
            // Heights are settled for the whole row before any tile is drawn, as the last tile may
            // be the one that makes the row taller.
            int row_h = kTileHeight;
            std::vector<std::pair<bool, bool>> two(static_cast<std::size_t>(last - first));
            for (int i = first; i < last; ++i) {
                const SettingsTile& tile = section.tiles[static_cast<std::size_t>(i)];
                auto& [title_two, note_two] = two[static_cast<std::size_t>(i - first)];
                // The limit tw - 32 is the tile less 16 on each side, the same width the text is
                // drawn in below. Change both together, or a text judged to fit will not.
                title_two = p.width_within(tile.title, kHubTitleFont, tw) > tw - 32;
                note_two = p.width_within(tile.subtitle, kHubNoteFont, tw) > tw - 32;
                // The tallest tile decides; the growth of different tiles is not added up. One
                // tile with a long title (+20) beside one with a long note (+18) gives +20, while
                // a tile with both gives +38.
                row_h = std::max(row_h, kTileHeight + (title_two ? 20 : 0) + (note_two ? 18 : 0));
            }
            for (int i = first; i < last; ++i) {
                const SettingsTile& tile = section.tiles[static_cast<std::size_t>(i)];
                const auto [title_two, note_two] = two[static_cast<std::size_t>(i - first)];
                const int x = left + 20 + (i % per_row) * (tw + 16);
                draw_card(p, x, ty, tw, row_h);
                const bool hot =
                    kit.mouse_x >= x && kit.mouse_x < x + tw && kit.mouse_y >= ty && kit.mouse_y < ty + row_h;
                // Painted over the card with a filled panel, so it has to come before the title
                // and note or it would cover them.
                if (hot) p.round_rect(x, ty, tw, row_h, 8, theme::panel, hover_line);
                int ly = ty + 10;
                if (title_two) {
                    p.wrap_text(x + 16, ly + 2, tw - 32, 22, 2, tile.title, theme::text, kHubTitleFont);
                    // Moves the note down by the same 20 that the row height allowed for the
                    // second title line.
                    ly += 20;
                } else {
                    p.text(x + 16, ly, tw - 32, 26, tile.title, theme::text, kHubTitleFont);
                }
                if (note_two) p.wrap_text(x + 16, ly + 26, tw - 32, 18, 2, tile.subtitle, theme::muted, kHubNoteFont);
                else p.text(x + 16, ly + 26, tw - 32, 22, tile.subtitle, theme::muted, kHubNoteFont);
                // The states shown are read again once the action has run.
                kit.add_target(x, ty, tw, row_h, [this, act = tile.action] {
                    // Cleared before the action, because the action may close the company and this
                    // screen with it; nothing of the screen is touched afterwards. The target
                    // holds its own copy of the action, since the tiles are replaced at the next
                    // reading.
                    loaded_ = false;
                    act();
                });
            }
            // The gap between rows stays kTileRowStep - kTileHeight however tall the row has
            // grown.
            ty += row_h + (kTileRowStep - kTileHeight);
        }
        y = ty + 14;
    }
    // Adding the scroll back gives the bottom of the page as if unscrolled, so the limit does not
    // change while scrolling. If the tiles end at y = 900 with a scroll of 200 and rc.y2 is 800,
    // the limit is 300. A page that fits gives 0.
    scroll_max = std::max(0, y + scroll - rc.y2);
}

std::unique_ptr<MScreen> make_settings(App& app) { return std::make_unique<Settings>(app); }

}  // namespace mui
