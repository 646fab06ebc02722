#pragma once
// TablePreview: the classic screen that shows rows about to be saved (an
// Excel master import, a bank statement's entries). The user pages through
// them and saves with Ctrl+A or discards after a question with Esc; the
// screen saves nothing itself, its creator hands it the save action.
#include <functional>
#include <string>
#include <vector>

#include "app/screen.h"

namespace classic {

// The creator makes the preview, writes the members below and hands it to
// App::push; from then on the App owns it. The row actions may change the
// members later (the next paint shows the change).
class TablePreview : public Screen {
public:
    // One summary box under the heading.
    struct Tile {
        std::string label;
        std::string value;
    };
    // One column of the table.
    struct Column {
        std::string heading;
        int width = 0;       // logical pixels; 0 = an equal share of the width left over
        bool right = false;  // heading and cells right-aligned
    };
    // One row of the table. Cells beyond the last column are not drawn; a row
    // with fewer cells leaves the remaining columns blank.
    struct Row {
        std::vector<std::string> cells;  // one per column, in column order
        int tone = kNormal;              // kNormal, kWarning, kError or kMuted
    };
    static constexpr int kNormal = 0;
    static constexpr int kWarning = 1;  // drawn in amber
    static constexpr int kError = 2;    // drawn in the error colour
    static constexpr int kMuted = 3;

    TablePreview();

    std::string title_text;            // heading; what title() returns (title() is the Screen's)
    std::string subtitle;              // the line under the heading
    std::string note;                  // one or more lines separated by "\n"
    std::string accept_caption = "Save";  // what accepting does (key buttons, footer)
    bool note_alert = false;           // the note's first line in the error colour
    std::vector<Tile> tiles;           // summary tiles under the heading
    std::vector<Column> columns;
    std::vector<Row> rows;
    // The save action (Ctrl+A or Alt+A). It closes the preview itself when it
    // has saved; a std::exception it throws is shown as an error message and
    // the preview stays as it was.
    std::function<void()> on_accept;
    // Enter on the current row (only when there is a row).
    std::function<void(int row)> on_enter;
    // Every key but accept and discard, with the current row; true = used.
    // The row index may be stale after rows were removed: check it.
    std::function<bool(const Key& k, int row)> on_key;
    std::vector<KeyButton> extra_keys;  // more buttons of the side key column
    std::string discard_question = "Discard? Nothing will be saved";
    int cursor = 0;     // index of the current row
    int top = 0;        // index of the first row drawn
    int page_rows = 20; // rows moved by PgUp / PgDn; every paint sets the rows shown

    // ---- Screen ----------------------------------------------------------------
    // `title_text`, without the "  (not saved yet)" the paint adds.
    std::string title() override;
    void paint(Painter& p, const plat::Rect& rc) override;
    // Takes every key, so no global key runs while a preview is on top.
    bool key(const Key& k) override;
    std::vector<KeyButton> side_keys() override;
    std::vector<KeyButton> bottom_keys() override;
    // An open preview counts as an unsaved entry.
    bool is_editing() override { return true; }

    // The Yes of the discard question: takes this preview off the stack
    // wherever it stands, refreshes the top screen and says
    // "Discarded - nothing was saved".
    void discard();
    // Takes this preview off the stack wherever it stands and refreshes the
    // screen now on top (the save actions call it after saving); when the
    // preview is not on the stack only the top screen is refreshed.
    void close();
};

}  // namespace classic
