#pragma once
// The generic keyboard form of the classic mode: field definitions plus a map
// of values, laid out in one or two columns (and full-width rows under them),
// on a full page or as a centred pop-up card, with accept, change and delete
// callbacks.
//
// A builder makes the form with std::make_unique<FormEditor>(), sets title_text,
// fields, initial values, callbacks, keys and notes, and pushes it with
// App::push. The values live only in `values`; the cells read and write them.
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ui/classic/editor.h"

// One field of a form.
struct FormField {
    FormField() = default;
    FormField(std::string key_, std::string label_, int kind_ = 0, int column_ = 0)
        : key(std::move(key_)), label(std::move(label_)), kind(kind_), column(column_) {}

    std::string key;     // key of the value in FormEditor::values and of its cell
    std::string label;
    int kind = 0;        // cell kind (classic::CellKind)
    std::function<std::vector<Opt>()> list;  // pick list of a list field
    std::function<bool()> show_if;           // laid out only while true; empty: always
    int column = 0;      // 0 left, 1 right, 2 or more: full width under both
    std::string heading; // group heading in a band above the field (adds 30 px)
    std::string master;  // master kind Ctrl+Enter / Alt+C work with
    std::string list_title;
    int width = 260;
    std::function<void()> then;  // run after the value was committed
    bool masked = false;         // drawn as bullets (passwords)
    bool keep_end = false;       // a value too long for its box shows its end (a folder)
    std::function<std::string(const std::string&)> check;  // non-empty result: the error
    bool upper = false;          // stored in upper case ("gstin", "pan", "ifsc" always are)
    int max_chars = 0;           // most characters typed or pasted; 0: by kind and key (classic::field_cap)
};

// An extra key of a form: a key button plus what it does.
struct FormKey : KeyButton {
    std::function<void()> action;
};

// The form key Alt+`letter` (an upper-case letter) that runs `action`.
inline FormKey alt_form_key(char letter, std::string caption, std::function<void()> action) {
    FormKey k;
    k.key = std::string("Alt+") + letter;
    k.caption = std::move(caption);
    k.vk = letter;
    k.alt = true;
    k.action = std::move(action);
    return k;
}

class FormEditor : public Editor {
public:
    FormEditor() = default;

    // The caption (what title() returns; a data member cannot share that name).
    std::string title_text;
    std::vector<FormField> fields;
    std::map<std::string, std::string> values;
    std::function<void(FormEditor&)> on_accept;  // empty: accepting only closes
    std::function<void(FormEditor&, const std::string& key)> on_change;
    bool popup = false;
    int popup_width = 0;          // 0 means 640
    // A pop-up card that would reach under the list pane stands left of it
    // instead, narrowed (and its label column with it) so that every value
    // stays in view while a list is open. Its place is kept while no list
    // shows, so the card does not jump from field to field.
    bool beside_list = false;
    int label_width = 226;        // left column: label x to value x
    int right_x = 560;            // x of the right column's labels
    int right_label_width = 200;  // right column: label x to value x
    bool one_column = false;      // the right column's fields go under the left one's
    // Whether the right column's fields go under the left one's: one_column,
    // or a full page too narrow for the right column.
    bool stacked() const;
    std::vector<std::string> notes;
    bool show_notes = false;
    int note_lines = 0;  // lines the notes took when last drawn (long ones wrap)
    std::string prompt = "Accept?";  // empty: no question
    std::vector<FormKey> keys;
    int extra_height = 0;         // room under the fields for a derived form's drawing
    bool warning = false;         // red card border, title and notes
    bool display_only = false;    // read-only display of a record
    // Scope and list of the F12 options (returned by config_scope() and
    // config_options(); named apart from those operations).
    std::string cfg_scope;
    std::vector<ConfigOption> cfg_options;
    std::function<void()> on_delete;  // set: Alt+D asks "Delete?"

    // ---- Screen ----------------------------------------------------------
    std::string title() override { return title_text; }
    std::vector<KeyButton> side_keys() override;
    std::vector<KeyButton> bottom_keys() override;
    bool is_popup() override { return popup; }
    std::string config_scope() override { return cfg_scope; }
    std::vector<ConfigOption> config_options() override { return cfg_options; }
    bool is_full_page() override { return true; }

    // ---- Editor ----------------------------------------------------------
    void paint(Painter& p, const plat::Rect& r) override;
    void layout(std::vector<Cell>& out) override;
    void paint_back(Painter& p, const plat::Rect& r) override;
    void accept() override;
    bool extra_key(const Key& k) override;

    // ---- helpers for callbacks and derived forms ---------------------------
    // The value of a Yes/No field is exactly "Yes".
    bool is_yes(const std::string& key);
    // Height of a pop-up form's content.
    int content_height();
    // Row y of every visible field; *bottom receives the y under the last row.
    std::vector<std::pair<const FormField*, int>> rows(int* bottom = nullptr);
    // Left edge of the content (0 on a full page).
    int origin_x();
    // Content width of a pop-up form (narrowed beside the list pane).
    int content_width() const {
        if (fit_width_ > 0) return fit_width_;
        return popup_width == 0 ? 640 : popup_width;
    }
    // Top of a pop-up form's card area (before the 36 px title room).
    int popup_top();

private:
    bool visible(const FormField& f) const { return !f.show_if || f.show_if(); }
    // Places the card of a beside_list pop-up for the painter's clip: left
    // of the list pane when the centred card would reach under it.
    void fit_beside_list(Painter& p);
    // The label column's width: label_width, or less beside the list pane.
    int label_column() const { return fit_label_ > 0 ? fit_label_ : label_width; }
    // The card beside the list pane: its origin, content width and label
    // column (0: the card stands as it was asked to).
    int fit_x_ = 0, fit_width_ = 0, fit_label_ = 0;
    // Beside the list pane with too little room for the values beside their
    // labels: every label stands above its value.
    bool labels_above_ = false;
    // The room kept at the right for the list pane: the last pane's width.
    int pane_room_ = kListPaneLeast + 2;
    bool display_key(const Key& k);
    void run_accept();
    void run_delete();
};
