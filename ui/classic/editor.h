#pragma once
// The base of every keyboard form and keyboard grid of the classic mode.
//
// A derived screen describes its fields as Cell records in layout(), whenever
// the Editor asks (after every committed value, after F12 options changed, on
// the first paint). The Editor owns the cells, the current cell (remembered by
// key, never by position), its edit text and the pick list of a list cell; it
// commits typed values by the cell's kind, handles the keys and draws cells,
// list pane and message line.
//
// Cells are rebuilt from scratch at every rebuild(): never keep a pointer or a
// reference to a cell across a call that can rebuild (rebuild, commit,
// focus_first, move_focus, and any callback).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/calculator.h"
#include "app/screen.h"
#include "ui/classic/commit_rules.h"
#include "ui/classic/opt.h"

namespace plat {
class Platform;
}

// One laid-out field of an Editor.
struct Cell {
    std::string key;         // identity inside one layout
    int kind = 0;            // classic::CellKind: 0 text ... 7 read-only
    std::string label;       // drawn left of the value; empty: none
    int label_x = 0;         // x of the label
    int x = 0;               // x of the value
    int y = 0;               // y of the row before scrolling (22 px high)
    int width = 200;         // width of the value
    char align = 'l';        // 'l', 'r' or 'c'
    std::function<std::string()> text;                   // stored value (UTF-8); empty reads ""
    std::function<void(const std::string&)> store;       // takes a committed value; throws to refuse
    std::function<std::vector<Opt>()> list;              // pick list of a list cell
    std::string list_title;  // heading of the list pane; empty shows "List"
    std::string master;      // master kind for Alt+C, Create and Ctrl+Enter
    std::uint8_t font = 0;   // Painter font index of the value
    bool editable = true;    // can take the focus
    bool masked = false;     // drawn as bullets; never copied
    bool pinned = false;     // stands in the footer band, not scrolled
    std::string group;       // row group of a grid line
    bool end_list = false;   // offers "End of List"; an empty commit leaves the group
    std::function<void()> then;  // run after each successful commit
    bool upper = false;      // typed characters turned to upper case
    int max_chars = 0;       // most characters typed or pasted; 0: classic::field_cap
    bool keep_end = false;   // a long value shows its end behind an ellipsis (a folder)

    bool focusable() const { return editable && kind != classic::kReadOnly; }
};

class Editor : public Screen, public CalcTarget {
public:
    Editor() = default;
    ~Editor() override = default;

    // ---- state read and set by derived screens --------------------------
    std::string cur_key;        // key of the current cell; "" or unknown: none
    std::u16string edit;        // edit text of the current cell
    bool fresh = true;          // edit text still holds the loaded value
    int cursor = -1;            // insertion point in UTF-16 units; -1: at the end
    int sel = 0;                // selected entry of the list pane
    int list_top = 0;           // first entry shown in the list pane
    std::vector<std::string> heads;  // column heads of the current list
    std::vector<int> head_widths;    // their widths as the list gives them
    int list_left = 0;          // left edge of the list pane at its last paint
    bool sel_moved = false;     // the list keys moved the selection (arms Create)
    int scroll = 0;             // vertical scroll offset of the cells
    bool dirty = false;         // some stored value changed since opening
    bool ctrl_accept = false;   // accept() runs for Ctrl+A
    std::string error;          // the message line
    std::vector<Cell> cells;    // the laid-out cells
    plat::Rect area;            // rectangle of the last paint
    int footer_height = 0;      // height of the footer band; 0: none
    bool advance_pending = false;  // move on when this screen is the top again

    // ---- Screen ----------------------------------------------------------
    void paint(Painter& p, const plat::Rect& r) override;
    bool key(const Key& k) override;
    // A click on an entry of the list pane chooses it as Enter would.
    bool click(int x, int y) override;
    void refresh() override;
    void config_changed() override;
    bool is_editing() override { return true; }
    // The current cell hides its text: typed characters stay out of the crash log.
    bool is_masked_input() override;

    // ---- CalcTarget ------------------------------------------------------
    // The calculator's result: the field becomes current, takes the text as
    // typed and is committed as Enter would. False without such a field.
    bool take_calc_result(const std::string& field_key, const std::string& text) override;

    // ---- operations of derived screens -----------------------------------
    virtual void layout(std::vector<Cell>& out) = 0;
    virtual void paint_back(Painter& p, const plat::Rect& r);
    virtual void accept() = 0;
    virtual void escape();
    virtual bool extra_key(const Key& k);
    virtual void paint_footer(Painter& p, const plat::Rect& r);

    // ---- cells and focus ----------------------------------------------------
    void rebuild();
    // Lays the cells out again for a new size or place, as rebuild(); the
    // current cell stays current and keeps what is being typed into it, its
    // caret and the chosen list entry.
    void relayout();
    int find_cell(const std::string& key) const;
    Cell* current();
    bool showing_list();
    void focus(const std::string& key);
    void focus_first();
    void move_focus(int step);
    bool commit(bool advance);
    // The pick list of the current cell ordered for the typed text. The
    // cell's source is read once and kept while the same cell stays current,
    // the cells are not laid out again and the company file is not written;
    // the ordered entries are kept until the typed text changes. The
    // reference is valid until the next call or change of the editor.
    const std::vector<Opt>& list_entries();
    // Drops the kept pick list: for a screen whose list source changes
    // without a new layout or a write to the company file.
    void list_changed();
    void create_master(const std::string& kind, std::function<void(const std::string&)> done);

    // ---- drawing -------------------------------------------------------------
    void paint_cell(Painter& p, const Cell& c, int y);
    void paint_list(Painter& p, const plat::Rect& r);
    // The narrowest the list pane is beside its columns.
    static constexpr int kListPaneLeast = 316;
    // Width of the current cell's list pane as paint_list draws it at the
    // right of the painter's clip (the list is read and measured once).
    int list_pane_width(Painter& p);

protected:
    // Takes this screen off the stack: pops it when it is the top, otherwise
    // removes it from wherever it stands.
    void close_self();

private:
    // The kept pick list of the current cell (see list_entries).
    struct ListCache {
        bool source_ok = false;
        std::string key;               // the cell the source belongs to
        std::uint64_t layout = 0;      // layouts when it was read
        const void* file = nullptr;    // the company connection then
        std::int64_t writes = -1;      // and its count of written rows
        std::vector<Opt> source;       // what the cell's list gave
        bool ordered_ok = false;
        std::string filter;            // the typed text it was ordered for
        bool with_create = false;
        bool with_end = false;
        std::vector<Opt> ordered;      // order_entries of the source
        std::vector<std::string> heads;
        std::vector<int> widths;
        // What the source's entries need, measured once per source with the
        // drawing font (see measure_list); -1: not measured yet.
        int text_need = -1;            // left of the columns: name, alias and detail of the widest row
        int wide_need = 0;             // the whole pane: the title and the headings
        std::vector<int> column_need;  // per column: its widest text and head
    };
    // Fills text_need and column_need of the kept list for the pane titled
    // `title`. Only the entries with the longest texts are measured, so a
    // list of thousands of masters costs a few dozen measurements, once.
    void measure_list(Painter& p, const std::string& title);
    // The widths of the current list's columns: the list's own, widened to
    // what their texts and heads need.
    std::vector<int> list_column_widths(Painter& p);
    ListCache list_cache_;
    // The rows of the list pane at its last paint, for clicks.
    int list_right_ = 0;       // right edge of the pane
    int list_rows_top_ = 0;    // top of the first row shown (20 px a row)
    int list_rows_shown_ = 0;  // rows drawn
    std::uint64_t layouts_ = 0;        // rebuilds so far

    bool type_char(char16_t c);
    // Inserts typed or pasted text at the insertion point, as much of it as
    // the current cell's cap leaves room for; says so on the message line
    // when some of it was left out.
    void insert_text(std::u16string_view text);
    void move_list(int step);
    void copy();
    void paste();
    // The callbacks that receive the name of a master created for a list cell.
    std::function<void(const std::string&)> created_from_list(const std::string& key);
    std::function<void(const std::string&)> created_by_alt_c(const std::string& key);
    int insertion_point() const;
};

namespace classic {

// The master forms live above this toolkit; they install these hooks at
// start-up so that list fields can create and open masters.
struct MasterHooks {
    // The creation form of a master kind (id 0) with the name filled in, or
    // the alteration form of record `id`; `done` receives the saved name.
    std::function<std::unique_ptr<Screen>(App& app, const std::string& kind, std::int64_t id,
                                          std::function<void(const std::string&)> done,
                                          const std::string& name)>
        make_form;
    // Opens the master of a kind by name (alteration, or display without the right).
    std::function<void(App& app, const std::string& kind, const std::string& name)> open_by_name;
    // The masters of one kind (or list kind such as "group+primary") as pick-list entries.
    std::function<std::vector<Opt>(App& app, const std::string& kind)> master_list;
};
MasterHooks& master_hooks();

// A character turned to upper case (ASCII, Latin-1, Greek and Cyrillic).
char16_t upper_char(char16_t c);

}  // namespace classic

// Puts UTF-8 text on the clipboard of the window (nothing without a window).
void copy_to_clipboard(plat::Platform* window, const std::string& text);
