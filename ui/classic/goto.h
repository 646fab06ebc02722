#pragma once
// The go-to picker of the classic mode: a search box over a list that narrows
// as the user types. "goto" (Alt+G) offers every report, the statements that
// need a master first, new vouchers of every active type, creating and
// altering every kind of master and three company actions; "voucher" (from
// voucher entry) offers the active voucher types; "pick" is the base of the
// master and voucher type pickers (pickers.h).
#include <functional>
#include <string>
#include <vector>

#include "ui/classic/editor.h"

// An entry that a module above the classic mode adds to the Alt+G list, under
// its own heading after the company actions (autoentry adds "Auto Entry"
// under "Tools"). Entries of one heading stay together in the order added.
struct GoToTool {
    std::string section;
    std::string text;
    std::function<void(App&)> open;
};
// Adds (or, for the same heading and text, replaces) an entry of the list.
void add_goto_tool(GoToTool tool);

class GoTo : public Editor {
public:
    explicit GoTo(std::string mode_) : mode(std::move(mode_)) {}

    std::string mode;  // "goto", "voucher" or "pick"
    std::string text;  // the committed list entry

    // Opens what `text` names in `mode` ("create" and "alter" name a master kind).
    static void go(App& app, const std::string& mode, const std::string& text);
    // The entries of the list for the current mode.
    std::vector<Opt> options();

    std::string title() override { return mode == "voucher" ? "Change Voucher Type" : "Go To"; }
    void paint(Painter& p, const plat::Rect& r) override;
    bool key(const Key& k) override;
    bool is_popup() override { return mode != "goto"; }
    void layout(std::vector<Cell>& out) override;
    void accept() override {}

    // Rows of the list that the last paint showed, and the first of them.
    int visible_rows = 1;
    int first_row = 0;
};
