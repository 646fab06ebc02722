#pragma once
// The classic home menu of an open company ("Home"): the company panel with
// the working period and dates on the left, and the card of 23 fixed rows
// under MASTERS, TRANSACTIONS, REPORTS and PLENAR on the right. Also the
// drawing routines that menus opened from it share (card, heading, panel).
//
//   gateway.cpp          the Gateway screen, its drawing and keys
//   gateway_actions.cpp  what its rows open, with the "Statutory and ITC" and
//                        "Group Reports" pop-ups
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/screen.h"
#include "ui/classic/menu.h"

class App;
class Painter;

class Gateway : public Screen {
public:
    std::vector<MenuItem> items;  // the rows in display order
    int current = 0;              // selected row
    int panel_x = 0;              // menu card corner at the last paint
    int panel_y = 0;

    // The 23 rows; rows of inventory become blank spacers without inventory.
    void build();

    std::string title() override { return "Home"; }
    void paint(Painter& p, const plat::Rect& rc) override;
    bool key(const Key& k) override;
    std::vector<KeyButton> side_keys() override;
    std::vector<KeyButton> bottom_keys() override;
    void refresh() override;
    bool click(int x, int y) override;
    bool is_home() override { return true; }
    bool is_full_page() override { return true; }
    std::vector<plat::Rect> take_changed_parts() override;

private:
    std::vector<int> row_tops_;        // each row's top at the last paint
    int card_w_ = 0;                   // the card's width then
    std::vector<plat::Rect> changed_;  // the rows the last key changed, until taken
    void move(int step);
    void run(int index);
    void change_date();
};

// Height of a home-layout row: selectable 26, heading with a label 34, blank 10.
int home_row_height(const MenuItem& row);

// The card (with shadow and title) in which home-layout menus are drawn.
void draw_menu_card(Painter& p, int x, int y, int w, int h, const std::string& title);
// One heading row of a home-layout menu.
void draw_menu_heading(Painter& p, int x, int y, int w, const MenuItem& row);
// The company panel: working period, working date, books beginning and the
// date of the last entry (kept until the books change, never read per paint).
void gateway_info_panel(Painter& p, App& app, int x, int w, int y);

namespace classic {

// A home menu for the open, entered company (throws without one). Not pushed.
std::unique_ptr<Gateway> make_gateway(App& app);

// The date of the last voucher of the open company, read again only after the
// company's database changed (or another company was opened).
int last_entry_date(App& app);
// Forgets the remembered date of the last voucher.
void forget_last_entry_date();

// The English weekday name of a yyyymmdd date.
std::string weekday_name(int date);

// The home rows' actions.
void quit_question(App& app);
void open_statutory_menu(App& app);
void open_group_reports(App& app);

// Refuses (with "No company is open") when no company is open and entered.
// Every company-only action of the menus and pickers starts with it.
bool require_company(App& app);

}  // namespace classic
