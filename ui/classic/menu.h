#pragma once
// Keyboard menus of the classic mode: the MenuScreen with its rows, hot keys,
// type-to-search lists and three layouts (page, pop-up, and the home layout of
// a menu opened from the home menu), the builders every menu of the program is
// made with, and the menus behind the home menu: report rows, the voucher type
// chooser, the master creation / alteration menus and "Display More Reports".
//
//   menu.cpp          MenuScreen, pick_hotkey, draw_menu_row, the builders
//   menu_reports.cpp  R, RP and the "Display More Reports" tree
//   menu_masters.cpp  masters_menu, open_vtype, open_last_vtype
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/joins.h"
#include "app/screen.h"

class App;
class Painter;

// One row of a menu.
struct MenuItem {
    std::string label;             // the text; the search text of a search line
    std::function<void()> action;  // run when chosen; empty: nothing happens
    char hotkey = 0;               // selectable row: its hot key; heading: its kind (kHeading*)
    bool heading = false;          // never selected, never activated
    std::vector<std::string> cols; // column texts (page and pop-up layouts)
    char style = 'l';              // 'l' plain, 'r' an action row (accent, semibold)
};

// Kinds of heading rows (held in MenuItem::hotkey of a heading).
inline constexpr char kHeadingText = 0;
inline constexpr char kHeadingFolder = 2;
inline constexpr char kHeadingSearch = 3;

// One clickable row of the last page- or pop-up-layout paint (right and bottom
// exclusive); index is the row's place in MenuScreen::items.
struct RowRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int index = 0;
};

class MenuScreen : public Screen {
public:
    std::string title_text;            // the caption (title() returns it or the breadcrumb)
    std::vector<MenuItem> items;       // rows shown
    int current = 0;                   // selected row
    bool popup = false;
    int width = 360;                   // least card width (page and pop-up layouts)
    std::vector<int> col_weights;      // relative column widths of rows with cols
    std::vector<std::string> notes;    // an "[upgrade] ..." note shows under the card
    int pinned = 0;                    // leading rows that never scroll
    int top = 0;                       // first scrolling row shown
    int panel_x = -1, panel_y = 0;     // card corner in the home layout (-1: not drawn so)
    std::vector<RowRect> hits;         // rows of the last page / pop-up paint
    bool searchable = false;
    std::string search;                // typed search text (UTF-8)
    std::vector<MenuItem> all_items;   // every row of a searchable menu

    // ---- Screen --------------------------------------------------------------
    std::string title() override;
    void paint(Painter& p, const plat::Rect& rc) override;
    bool key(const Key& k) override;
    std::vector<KeyButton> bottom_keys() override;
    bool is_popup() override { return popup; }
    bool click(int x, int y) override;
    bool is_full_page() override { return true; }

    // Runs the row's action (a copy, so the action may pop or rebuild the menu).
    void activate(int index);
    // Rebuilds items of a searchable menu from all_items and search.
    void refilter();
    // Not a pop-up, above the bottom of the stack, and standing on the home
    // menu or on a menu that does.
    bool under_home();

private:
    // The selectable row after (step 1) or before (step -1) current, wrapping.
    void move(int step);
    bool hot_key_search(char16_t c);
    void paint_page(Painter& p, const plat::Rect& rc);
    void paint_home(Painter& p, const plat::Rect& rc);
};

// The first ASCII letter of the label whose lower case is not in `used` yet,
// as written in the label; its lower case is added to `used`. 0 when none.
char pick_hotkey(const std::string& label, std::string& used);

// The index of the selectable row after (step 1) or before (step -1) `from`,
// wrapping round; `from` when the rows have none.
int next_selectable(const std::vector<MenuItem>& rows, int from, int step);

// One selectable row of the home layout (the home menu draws its rows with it).
void draw_menu_row(Painter& p, int x, int y, int w, const MenuItem& row, char hotkey, bool selected);

namespace classic {

// A menu of (label, action) rows: "#..." rows are headings ("#" alone a gap),
// every other row takes the first free letter of its label as hot key; the
// first selectable row is selected. Not pushed.
std::unique_ptr<MenuScreen> make_menu(const std::string& title, const MenuRows& rows, bool popup);
// A submenu of the home menu (380 wide, GSTR-1 / GSTR-3B / CMP-08 rows on the
// keys 1, 3 and 8), pushed.
void open_submenu(App& app, const std::string& title, const MenuRows& rows,
                  const std::vector<std::string>& notes = {});
// A searchable pop-up list without headings or hot keys. Not pushed.
std::unique_ptr<MenuScreen> pick_list(const std::string& title, const MenuRows& rows);

// ---- report rows (menu_reports.cpp) ------------------------------------------
// Opens a report for the working period of the moment ("register" opens the
// register of the sub-key).
std::function<void()> R(App* app, const std::string& key, const std::string& sub);
// Asks for a master of the kind ("Select " + caption), then opens the report
// about it for the working period.
std::function<void()> RP(App* app, const std::string& kind, const std::string& caption, const std::string& key);
// Opens the report of a key (and sub-key, master id) for the working period.
void open_report(App& app, const std::string& key, const std::string& sub = {}, std::int64_t id = 0);

// "Display More Reports" and its seven submenus.
std::unique_ptr<MenuScreen> display_more_reports(App& app);
void account_books_menu(App& app);
void account_statements_menu(App& app);
void inventory_books_menu(App& app);
void inventory_statements_menu(App& app);
void funds_flow_menu(App& app);
void gst_reports_menu(App& app);
void accounts_list_menu(App& app);

// ---- masters and voucher types (menu_masters.cpp) ------------------------------
// "Master Creation" (alter false) or "Master Alteration", pushed.
void masters_menu(App& app, bool alter);
// Starts a voucher of a base type: checks the F11 feature the base needs, then
// opens (or hands to `chosen`) the only active type, or the first / a chosen
// one of several.
void open_vtype(App& app, const std::string& base, std::function<void(const std::string&)> chosen);
// Reopens the voucher type used last in the scope ("acc" / "inv"), else
// open_vtype for the base.
void open_last_vtype(App& app, const std::string& scope, const std::string& base);
// Name order of the chooser: the name equal to the base first, then byte order.
bool vtype_name_less(const std::string& a, const std::string& b, const std::string& base);

}  // namespace classic
