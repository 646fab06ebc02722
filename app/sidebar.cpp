// The Modern-mode side bar: product name, the open company (or business
// group) with its working period, and the sections the user clicks to move
// around; plus what a click on each of its keys does.
//
// Section icons are drawn as the caption's first letter in a small rounded
// box (there is no icon font on this platform).
#include <algorithm>

#include "app/app.h"
#include "app/joins.h"
#include "app/painter.h"
#include "app/shell_ops.h"
#include "app/theme.h"
#include "foundation/dates.h"

namespace mui {
// The fixed side-bar colours of the Modern mode.
inline constexpr std::uint32_t sidebar_back = rgb(13, 27, 52);
inline constexpr std::uint32_t sidebar_hot = rgb(24, 43, 77);
inline constexpr std::uint32_t sidebar_text = rgb(195, 207, 228);
}  // namespace mui

namespace {

// Fixed like the mui colours above, so apply_theme() does not alter them. Among the colours used
// for rows here, only the fill of a selected section row, theme_accent, follows the palette.
constexpr std::uint32_t kWhite = rgb(255, 255, 255);
constexpr std::uint32_t kAmber = rgb(245, 181, 68);

// Font indexes of the Painter (0 normal, 1 semibold, 2 small, 3 small semibold, 4 large semibold).
enum Font : int { kBody = 0, kBodyBold = 1, kSmall = 2, kSmallBold = 3, kLarge = 4 };

// The range is half open, so a pointer on the border between two rows lights only the lower one: y
// 160 belongs to the row 160 to 198, not to 122 to 160.
bool pointer_in(const App& app, int y1, int y2) {
    return app.mouse_x >= 0 && app.mouse_x < kSidebarWidth && app.mouse_y >= y1 && app.mouse_y < y2;
}

// The caption's first letter (a whole UTF-8 character).
std::string first_letter(const std::string& caption) {
    if (caption.empty()) return {};
    // Takes the lead byte and then each continuation byte (binary 10xxxxxx), so a two-byte letter
    // such as C3 A9 is not cut in half.
    std::size_t n = 1;
    while (n < caption.size() && (static_cast<unsigned char>(caption[n]) & 0xC0) == 0x80) ++n;
    return caption.substr(0, n);
}

void letter_box(Painter& p, int x, int y, const std::string& caption, bool selected) {
    p.round_rect(x, y, 18, 18, 4, selected ? kAmber : mui::sidebar_hot);
    p.text(x, y, 18, 18, first_letter(caption), selected ? mui::sidebar_back : mui::sidebar_text, kSmallBold, 'c');
}

// Records the full width of the bar as clickable, the same area pointer_in tests, although the
// drawn highlight is narrower. It only appends, so the list must be empty when a repaint begins or
// old rectangles remain in it.
void target(App& app, int y1, int y2, const std::string& key) {
    app.sidebar_targets.push_back(SideTarget{0, y1, kSidebarWidth, y2, key});
}

// Draws the two fixed rows shown instead of the section table while a group is open. Their height
// is a constant 38, so the offsets here equal those draw_sidebar computes for its tallest row.
void draw_group_view(App& app, Painter& p, int c) {
    struct Row {
        const char* caption;
        const char* key;
    };
    const Row rows[] = {{"Group Home", "ghome"}, {"Close Group", "gclose"}};
    int y = 122;
    for (const Row& r : rows) {
        const bool sel = app.section == r.key;
        if (sel) {
            p.round_rect(10, y + 2, 212, 34, 7, theme_accent);
            p.fill(10, y + 8, 3, 22, kAmber);
            letter_box(p, 24, y + 10, r.caption, true);
            p.text(54, y, 168, 38, r.caption, kWhite, kBodyBold);
        } else {
            if (pointer_in(app, y, y + 38)) p.round_rect(10, y + 2, 212, 34, 7, mui::sidebar_hot);
            letter_box(p, 24, y + 10, r.caption, false);
            p.text(54, y, 168, 38, r.caption, mui::sidebar_text, kBody);
        }
        target(app, y, y + 38, r.key);
        y += 38;
    }
    p.hline(16, 216, c - 54, mui::sidebar_hot);
    p.text(32, c - 48, 188, 22, "Group data (view only)", kWhite, kSmallBold);
    p.text(32, c - 28, 188, 20, "Entries: open a business", mui::sidebar_text, kSmall);
}

// The small triangle of "Sale" and "Purchase": down while the family is current.
void family_arrow(Painter& p, int y, int h, bool open, std::uint32_t colour) {
    // Four lines, each one pixel shorter at both ends, form the triangle. With y 122 and h 38, m
    // is 141: open, they run from 202-211 at height 139 down to 205-208 at 142; closed, the same
    // shape is turned to point right.
    const int m = y + h / 2;
    for (int i = 0; i <= 3; ++i) {
        if (open) p.hline(202 + i, 210 - i + 1, m - 2 + i, colour);
        else p.vline(202 + i, m - 6 + i, m + 2 - i + 1, colour);
    }
}

}  // namespace

// Sub-entries must directly follow their parent, since rows are drawn in table order. Keys are not
// unique: "sale" and "purchase" each name both the parent and its first sub-entry, so clicking
// either opens the same section.
const std::vector<SectionEntry>& section_table() {
    static const std::vector<SectionEntry> table = {
        {"home", "Home", 0xE80F, ""},
        {"parties", "Parties", 0xE716, ""},
        {"items", "Items", 0xE7B8, ""},
        {"sale", "Sale", 0xE719, ""},
        {"sale", "Sale Invoices", 0, "sale"},
        {"payin", "Payment-In", 0, "sale"},
        {"salert", "Sale Return / Cr. Note", 0, "sale"},
        {"purchase", "Purchase", 0xE7BF, ""},
        {"purchase", "Purchase Bills", 0, "purchase"},
        {"payout", "Payment-Out", 0, "purchase"},
        {"purrt", "Purchase Return / Dr. Note", 0, "purchase"},
        {"expenses", "Expenses", 0xE8C7, ""},
        {"assets", "Fixed Assets", 0xE8F1, ""},
        {"service", "Service Jobs", 0xE90F, ""},
        {"salary", "Salary", 0xE77B, ""},
        {"dims", "Branches & Tenders", 0xE707, ""},
        {"cashbank", "Cash & Bank", 0xE825, ""},
        {"reports", "Reports", 0xE9F9, ""},
        {"backup", "Backup / Restore", 0xE895, ""},
        {"settings", "Settings", 0xE713, ""},
    };
    return table;
}

SidebarRows sidebar_rows(int room, int tops, int subs) {
    // The tallest rows that fit, a sub-row being 4 lower than a section row
    // and never over 30; below the smallest readable rows they stay at that
    // size (the window is never so low that it comes to this).
    SidebarRows out;
    // With room 618, 14 section rows and 3 sub-rows, 38 gives 14 * 38 + 3 * 30 = 622, which is too
    // much; 37 gives 608 and is taken. The cap of 30 on sub-rows holds down to h 34; below that
    // they shrink too.
    for (int h = kSidebarRowMax; h >= kSidebarRowMin; --h) {
        out = SidebarRows{h, std::min(h - 4, 30)};
        if (tops * out.top + subs * out.sub <= room) break;
    }
    return out;
}

// Any family other than "sale" is tested as "purchase", so callers must pass one of these two.
bool in_section_family(const std::string& current, const std::string& family) {
    if (family == "sale") return current == "sale" || current == "payin" || current == "salert";
    return current == "purchase" || current == "payout" || current == "purrt";
}

bool section_visible(App& app, const SectionEntry& e) {
    const std::string key = e.key;
    // This test folds and unfolds the families: a sub-entry shows only while the current section
    // belongs to its group. It comes before the key tests because a sub-entry depends on nothing
    // else.
    if (*e.group) return in_section_family(app.section, e.group);
    const App::FrameSwitches& s = app.frame_switches();
    if (key == "service") return s.service;
    if (key == "assets") return s.assets;
    if (key == "salary") return s.salary;
    if (key == "dims") return s.dims;
    return true;
}

// The parameter c is the bottom edge of the bar, and the footer is placed back from it. Click
// targets are recorded while drawing, so they match what is on screen.
void draw_sidebar(App& app, Painter& p, int c) {
    p.fill(0, 0, kSidebarWidth, c, mui::sidebar_back);
    p.round_rect(16, 14, 36, 36, 8, kWhite);
    p.logo(19, 20, 0, 23, "LOGOC");
    p.text(62, 12, 162, 22, "Kesto ERP", kWhite, kLarge);
    p.text(62, 32, 162, 18, "Plenar", kAmber, kSmallBold);

    p.round_rect(12, 64, 208, 46, 8, mui::sidebar_hot);
    const bool group = !app.group_name.empty();
    p.text(24, 68, 184, 20, group ? "Group: " + app.group_name : app.books.company.name, kWhite, kBodyBold);
    p.text(24, 87, 184, 18, date_text(app.period_from) + " - " + date_text(app.period_to), mui::sidebar_text, kSmall);
    // Added before the group branch returns, so the box can be clicked in both views.
    app.sidebar_targets.push_back(SideTarget{12, 64, 220, 110, "switch"});
    if (group) {
        draw_group_view(app, p, c);
        return;
    }

    // Which rows show, how many of each kind, and their heights.
    std::vector<const SectionEntry*> rows;
    int tops = 0, subs = 0;
    // Rows are gathered and counted before any is drawn, because the height of each depends on how
    // many there are. The pointers stay valid since the table is static.
    for (const SectionEntry& e : section_table()) {
        if (!section_visible(app, e)) continue;
        rows.push_back(&e);
        (*e.group ? subs : tops) += 1;
    }
    // 182 is the 122 above the first row plus the 60 kept free for the footer, the same limit the
    // loop below checks.
    const SidebarRows size = sidebar_rows(c - 182, tops, subs);
    const int h = size.top, h2 = size.sub;
    int y = 122;
    for (const SectionEntry* e : rows) {
        const bool sub = *e->group != 0;
        const int rh = sub ? h2 : h;
        if (y + rh > c - 60) break;  // only in a window lower than any the user can make
        const std::string key = e->key;
        const std::string caption = e->caption;
        if (sub) {
            const bool sel = app.section == key;
            if (sel) {
                p.round_rect(34, y + 2, 186, h2 - 4, 6, mui::sidebar_hot);
                p.text(50, y, 168, h2, caption, kWhite, kSmallBold);
            } else {
                if (pointer_in(app, y, y + rh)) p.round_rect(34, y + 2, 186, h2 - 4, 7, mui::sidebar_hot);
                p.text(50, y, 168, h2, caption, mui::sidebar_text, kSmall);
            }
        } else {
            const bool family = key == "sale" || key == "purchase";
            // A parent stays lit for its whole family: in section "payin" both Sale and Payment-In
            // are marked.
            const bool sel = app.section == key || (family && in_section_family(app.section, key));
            // Centres the 18-pixel letter box; at h 38 it sits 10 below the row's top.
            const int icon_top = y + (h - 18) / 2;
            if (sel) {
                p.round_rect(10, y + 2, 212, h - 4, 7, theme_accent);
                p.fill(10, y + 8, 3, h - 16, kAmber);
            } else if (pointer_in(app, y, y + rh)) {
                p.round_rect(10, y + 2, 212, h - 4, 7, mui::sidebar_hot);
            }
            letter_box(p, 24, icon_top, caption, sel);
            const std::uint32_t colour = sel ? kWhite : mui::sidebar_text;
            p.text(54, y, 168, h, caption, colour, sel ? kBodyBold : kBody);
            if (family) family_arrow(p, y, h, in_section_family(app.section, key), colour);
        }
        // Uses the row's real height, so clicks still land correctly when rows have shrunk.
        target(app, y, y + rh, key);
        y += rh;
    }

    p.hline(16, 216, c - 54, mui::sidebar_hot);
    const std::string foot =
        app.user.empty() ? "Ctrl+Alt+T: Tally mode" : "User: " + app.user + "  |  Ctrl+Alt+T: Tally";
    p.text(32, c - 28, 188, 20, foot, mui::sidebar_text, kSmall);
}

// Acts on the key of a clicked target. Keys without a branch of their own, such as "ghome", go to
// show_section.
void open_section(App& app, const std::string& key) {
    if (key == "gclose") {
        app.close_company();
    } else if (key == "switch") {
        switch_company(app);
    } else if (key == "backup") {
        // Passes a Y key event to global_key, so the click takes the same path as the keyboard.
        app.global_key(Key{'Y', 0, false, true, false});
        app.invalidate();
    } else if (key == "advanced") {
        // Leaves only the bottom screen. The others move to app.retired instead of being
        // destroyed, so a screen whose own code led here outlives this call.
        while (app.screens.size() > 1) {
            app.retired.push_back(std::move(app.screens.back()));
            app.screens.pop_back();
        }
        app.section = "advanced";
        // When make_gateway returns null nothing is pushed, and the bottom screen stays on top
        // with the section already changed.
        if (auto home = make_gateway(app)) app.push(std::move(home));
    } else {
        app.show_section(key);
    }
}
