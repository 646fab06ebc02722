#pragma once
// The classic pop-up for line-wise entry: a titled panel with column headings
// and one row of cells per line, always ending in an empty line where the
// next one is typed. Accepting drops the lines whose first column is empty and
// hands the grid to on_accept.
//
// A builder makes it with std::make_unique<GridPopup>(), sets title_text and
// cols, fills rows (column key -> text), sets the callbacks and pushes it.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ui/classic/editor.h"
#include "ui/classic/form_editor.h"

// One column of a grid.
struct GridCol {
    std::string key{};    // key of the column's text in each row map
    std::string title{};  // column heading
    int kind = 0;       // cell kind (classic::CellKind)
    int width = 100;
    char align = 'l';   // 'l' or 'r'
    // Builders write the first five members in braces; the rest start empty.
    std::function<std::vector<Opt>(int row)> list{};  // pick list of a list column
    std::string master{};      // master kind for Ctrl+Enter / Alt+C
    std::string list_title{};  // heading of the list pane
};

class GridPopup : public Editor {
public:
    // What Esc does on the grid.
    enum class EscAction {
        Accept,   // keeps the lines: accepts exactly like Ctrl+A (allocation pop-ups)
        Discard,  // leaves without accepting; asks "Quit without saving?" after changes
    };

    GridPopup() = default;

    // The text of the title band (what title() returns; a data member cannot
    // share that name).
    std::string title_text;
    std::vector<GridCol> cols;
    std::vector<std::map<std::string, std::string>> rows;
    std::function<void(GridPopup&)> on_accept;  // empty: accepting only closes
    std::function<void(GridPopup&, int row, const std::string& key)> on_change;
    std::function<std::string()> footer;              // text under the rows; empty: none
    std::function<bool(int row, const std::string& key)> skip;  // true: no cell there
    std::vector<FormKey> keys;
    EscAction esc = EscAction::Accept;

    // ---- Screen ----------------------------------------------------------
    std::string title() override { return title_text; }
    void paint(Painter& p, const plat::Rect& r) override;
    std::vector<KeyButton> side_keys() override;
    std::vector<KeyButton> bottom_keys() override;
    bool is_popup() override { return true; }

    // ---- Editor ----------------------------------------------------------
    void layout(std::vector<Cell>& out) override;
    void paint_back(Painter& p, const plat::Rect& r) override;
    void accept() override;
    void escape() override;
    bool extra_key(const Key& k) override;

    // Width of the panel: 40 + the columns with their 16 px gaps.
    int grid_width() const;
    // The text of a row's column ("" when the row or the key is missing).
    std::string cell_text(int row, const std::string& key) const;

private:
    void paint_grid_cell(Painter& p, const Cell& c, int y);
};
