/*
 * Shows the shortcut table as a scrolling list of two columns. Two numbers steer it: the index of
 * the first row shown and the count of rows that fit. Each paint works out that count from the
 * height it is given, pulls the first row back into range, and then draws that stretch of the
 * table. Key presses move the first row by the count the last paint left, or close the screen. The
 * table is fixed data, and its length is taken from it wherever a limit is needed.
 */
#include "app/help_screen.h"

#include <algorithm>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"

// Built on the first call and kept until the program ends, so the returned reference stays good.
// The scroll limits and the position text take their count from here (40 rows now), so a new row
// needs no other change.
const std::vector<ShortcutRow>& keyboard_shortcuts() {
    static const std::vector<ShortcutRow> rows = {
        {"Enter / Tab", "Accept field, next field (Enter past the last field asks Accept?)"},
        {"Backspace (empty field)", "Previous field"},
        {"Esc", "Undo the field edit, then back / quit"},
        {"Ctrl+A / Ctrl+Q", "Accept (save) / Quit without saving"},
        {"Alt+C", "Create a master from any list"},
        {"Ctrl+Enter", "Alter the master in the field / highlighted in the list or report"},
        {"Alt+K", "Company: create, alter, users and passwords, shut"},
        {"Alt+Y", "Data: backup, restore, data path, import"},
        {"Alt+O / Alt+E / Alt+P", "Import / Export report / Print report or voucher"},
        {"Alt+G", "Go To any report, master or voucher"},
        {"F1", "This help"},
        {"F2", "Date popup (voucher: next day offered; current date); in reports: period"},
        {"Alt+F2", "Change period"},
        {"Alt+F1", "Home: exit to Select Company.  Other screens: detailed view"},
        {"Alt+F3 / Ctrl+F3", "Alter company / Shut company"},
        {"F5", "Refresh (everywhere except voucher creation, where it is Payment)"},
        {"F4 F5 F6 F7 F8 F9",
         "In voucher creation only: Contra, Payment, Receipt, Journal, Sales, Purchase (typing is carried over)"},
        {"Alt+F8 / Alt+F9", "Credit Note / Debit Note (also Alt+F6 / Alt+F5)"},
        {"Alt+F7 / F10", "Stock Journal / Delivery Note, Receipt Note and other types"},
        {"PgUp / PgDn", "Voucher: previous / next voucher.  Report: previous / next period (month)"},
        {"Ctrl+F8 / Ctrl+F9 / Ctrl+F6", "Sales Order / Purchase Order / Rejections"},
        {"Ctrl+F7 / Ctrl+F4 / Ctrl+F10", "Physical Stock / Payroll / Memorandum"},
        {"F10", "Other voucher types (Quotation, Reversing Journal...)"},
        {"F11 / F12", "Company features / Configure this screen"},
        {"Ctrl+H", "Voucher mode: Item Invoice / Accounting Invoice / As Voucher"},
        {"Ctrl+C / Ctrl+V", "Copy a field (in reports: the selected lines) / paste into a field"},
        {"Ctrl+L / Ctrl+T", "Optional / Post-dated voucher"},
        {"Ctrl+R", "Repeat narration of the last voucher of this type"},
        {"Alt+D / Alt+X / Alt+2", "Delete / Cancel / Duplicate voucher"},
        {"Alt+F5", "Detailed / condensed report"},
        {"Ctrl+F", "Filter report"},
        {"Alt+R / Alt+U", "Remove line / restore lines in a report"},
        {"Space / Shift+Up/Down",
         "Reports: select a line / a run of lines (Ctrl+Space all). Alt+P print shown, Ctrl+P print selected"},
        {"F4 / F6 (account books)", "Month-wise register / another voucher type's book"},
        {"Ctrl+A / Enter", "Voucher: Ctrl+A saves at once; Enter past the last field asks Accept?"},
        {"Alt+A / Alt+I (Day Book)", "Add a voucher / insert a voucher on the selected date"},
        {"Amount fields", "Type 1200*3 or 500+75 right in the field"},
        {"Ctrl+N / Ctrl+M", "Calculator: open / close; Up / Down earlier calculations; Alt+C in an amount field fills it"},
        {"Home / End (typing)",
         "In a field: to the start / end of the value; Left / Right a letter; Delete the letter after the cursor"},
        {"Alt+K > Users and Passwords", "Company login: users and roles (Administrator, Accountant, Data Entry, Viewer)"},
    };
    return rows;
}

namespace {

// Signed on purpose: n - rows_per_page may fall below zero when the page is taller than the table,
// and std::max then lifts it to 0. An unsigned size would wrap round to a huge limit.
int row_count() { return static_cast<int>(keyboard_shortcuts().size()); }

}  // namespace

void Help::fit(int height) {
    const int n = row_count();
    if (height > 117) {
        // 74 is the 50 pixels above the first row plus 24 left free below; a row takes 22. A
        // height of 600 gives 526 / 22 = 23 rows, so top may go up to 40 - 23 = 17. The formula is
        // used from 118 on, where it gives 2.
        rows_per_page = (height - 74) / 22;
        top = std::clamp(top, 0, std::max(0, n - rows_per_page));
    } else {
        // At least one row counts as fitting. At a height of 80 the division would give 0, and
        // PgUp and PgDn would no longer move.
        rows_per_page = 1;
        top = std::clamp(top, 0, n - 1);
    }
}

// Counts from 1 for the reader: with top 17 and 23 rows to a page it gives "18-40 of 40".
std::string Help::position_text() const {
    const int n = row_count();
    if (rows_per_page >= n) return {};
    return std::to_string(top + 1) + "-" + std::to_string(std::min(top + rows_per_page, n)) + " of " +
           std::to_string(n) + "   (Up / Down to scroll)";
}

void Help::paint(Painter& p, const plat::Rect& rc) {
    const int T = rc.y1, R = rc.x2;
    p.fill(rc.x1, rc.y1, rc.width(), rc.height(), theme_card);
    // Must come before the position text and the row loop, which both read the top and
    // rows_per_page that it sets.
    fit(rc.height());

    const char* heading = "Keyboard shortcuts";
    p.text(24, T + 16, 600, 26, heading, theme_accent_dark, 4, 'l');
    p.text(p.text_width(heading, 4) + 48, T + 16, 700, 26, "Kesto ERP 1.4.0  -  Orvane", theme_faint, 2, 'l');
    if (const std::string pos = position_text(); !pos.empty()) {
        p.text(R - 324, T + 16, 300, 26, pos, theme_muted, 0, 'r');
    }

    const auto& rows = keyboard_shortcuts();
    const int n = row_count();
    int y = T + 50;
    for (int i = top; i < top + rows_per_page && i < n; ++i, y += 22) {
        p.text(24, y, 260, 22, rows[i].keys, theme_accent_dark, 1, 'l');
        // The width ends the column 24 pixels short of the right edge (300 + R - 324 = R - 24), in
        // line with the position text above.
        p.text(300, y, R - 324, 22, rows[i].meaning, theme_text, 0, 'l');
    }
}

// Returns true for every key, typed characters included, so none is passed on as not taken: F5,
// for one, does not refresh while the help is on top.
bool Help::key(const Key& k) {
    if (k.ch != 0) return true;
    const int n = row_count();
    const bool plain = !k.ctrl && !k.alt;
    // The same upper limit as in fit. PgDn from row 0 with 23 rows to a page sets 23, which comes
    // back to 17, so the last page stays full.
    auto clamp_top = [&] { top = std::clamp(top, 0, std::max(0, n - std::min(rows_per_page, n))); };
    if ((k.vk == plat::VK_RETURN || k.vk == plat::VK_ESCAPE) && plain) {
        app->pop();
    } else if (k.vk == 'Q' && k.ctrl && !k.alt) {
        app->pop();
    } else if (plain) {
        switch (k.vk) {
        case plat::VK_UP: top = std::max(0, top - 1); break;
        case plat::VK_DOWN: top += 1; clamp_top(); break;
        case plat::VK_PRIOR: top = std::max(0, top - rows_per_page); break;
        case plat::VK_NEXT: top += rows_per_page; clamp_top(); break;
        case plat::VK_HOME: top = 0; break;
        // Goes past the end on purpose; clamp_top brings it back to the first row of the last
        // page.
        case plat::VK_END: top = n; clamp_top(); break;
        default: break;
        }
    }
    return true;
}

std::vector<KeyButton> Help::bottom_keys() {
    return {KeyButton{"Esc", "Back", plat::VK_ESCAPE, false, false, true}};
}
