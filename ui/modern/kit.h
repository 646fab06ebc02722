#pragma once
// The Modern field kit: the fields of one screen in Tab order, the focus, the
// typed filter of a list field, the click areas of the last paint, and the
// turning of keys and clicks into edits, focus moves and commits.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/modern/fields.h"

class App;
class Painter;
struct Key;

namespace mui {

// The fields of a kit in Tab order. Each field lives in its own allocation,
// so a reference to a field stays good while others are added or removed
// (a change action may add a table row while the kit still holds the field
// that called it).
class FieldList {
public:
    template <class Base, class Value>
    class Iter {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Field;
        using difference_type = std::ptrdiff_t;
        using pointer = Value*;
        using reference = Value&;
        Iter() = default;
        explicit Iter(Base at) : at_(at) {}
        Value& operator*() const { return **at_; }
        Value* operator->() const { return at_->get(); }
        Iter& operator++() {
            ++at_;
            return *this;
        }
        Iter operator++(int) {
            Iter old = *this;
            ++at_;
            return old;
        }
        bool operator==(const Iter& o) const { return at_ == o.at_; }
        bool operator!=(const Iter& o) const { return at_ != o.at_; }

    private:
        Base at_{};
    };
    using Items = std::vector<std::unique_ptr<Field>>;
    using iterator = Iter<Items::iterator, Field>;
    using const_iterator = Iter<Items::const_iterator, const Field>;

    Field& operator[](std::size_t i) { return *items_[i]; }
    const Field& operator[](std::size_t i) const { return *items_[i]; }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    Field& back() { return *items_.back(); }
    iterator begin() { return iterator(items_.begin()); }
    iterator end() { return iterator(items_.end()); }
    const_iterator begin() const { return const_iterator(items_.begin()); }
    const_iterator end() const { return const_iterator(items_.end()); }

    // Appends (or puts before index `at`) a field and returns the kit's copy.
    Field& push_back(Field field);
    Field& insert(std::size_t at, Field field);
    void erase(std::size_t at);
    void clear() { items_.clear(); }

private:
    Items items_;
};

// The open list's choices: the choices kept at the opening that the filter
// lets through, in matching order. Rows are read in place; filtering never
// copies the choices themselves.
class Choices {
public:
    std::size_t size() const { return rows.size(); }
    bool empty() const { return rows.empty(); }
    const Option& operator[](std::size_t i) const { return all()[rows[i]]; }
    // A copy of the rows, as a plain list.
    operator std::vector<Option>() const {
        std::vector<Option> out;
        out.reserve(rows.size());
        for (std::uint32_t i : rows) out.push_back(all()[i]);
        return out;
    }
    // The source's answer at the last opening.
    const std::vector<Option>& all() const {
        static const std::vector<Option> none;
        return kept ? *kept : none;
    }

    std::shared_ptr<const std::vector<Option>> kept;  // that answer, shared with the source
    std::vector<std::uint32_t> rows;  // indexes into `all()`, in matching order
};

class Kit {
public:
    App* app = nullptr;  // set by the screen before every paint, key and click
    FieldList fields;    // Tab order
    int focused = -1;    // index of the focused field; -1: none
    bool fresh = true;   // the focused text is selected as a whole
    bool list_open = false;
    int highlight = 0;
    int list_scroll = 0;
    std::string filter;           // typed into a list field
    Choices choices;              // the open list's choices
    int list_box[4] = {0, 0, 0, 0};
    int list_head = 4, row_h = 30;
    std::vector<Target> targets;  // click areas of the last paint, drawing order
    int mouse_x = -1, mouse_y = -1;
    std::function<void()> on_done;  // a forward move passed the last field
    bool relayout_now = false;
    std::string error;  // the last failed commit's message, shown as a toast
    bool view = false;  // view mode: fields are inert
    std::function<void()> on_edit;
    std::string armed;  // caption of the button shown armed

    // The first field with the key, or null.
    Field* find(const std::string& key);
    // The text of the first field with the key; empty when there is none.
    const std::string& value(const std::string& key);
    // Focuses the first field with the key, or clears the focus.
    void focus_key(const std::string& key);
    void add_target(int x, int y, int w, int h, std::function<void()> action);
    // A click area drawn the same whether the pointer is over it or not: a
    // pointer entering or leaving it repaints nothing.
    void add_unlit_target(int x, int y, int w, int h, std::function<void()> action);
    // Adds a field before index `at`, keeping the focus on the same field.
    Field& insert_field(std::size_t at, Field field);

    // Gives the focus to field i (-1: none), committing the one that had it.
    void focus(int i);
    // +1 forward, -1 backward, over shown, editable fields.
    void move_focus(int step);
    // Turns the focused field's typed text into its value.
    void commit();
    // The field keys; true when used.
    bool field_key(const Key& key);
    // A click in content coordinates; true when used.
    bool click(int x, int y);
    // The label (18 high) and below it the box of the field with the key;
    // a key no field has draws nothing.
    void draw_field(Painter& p, const std::string& key, int x, int y, int w, int h);
    // The box of the field with the key, which marks it shown for this paint.
    void draw_box(Painter& p, const std::string& key, int x, int y, int w, int h);
    // A button that also registers its click area. Styles: 0 primary,
    // 1 accent outline, 2 danger, 3 plain outline, 4 success, 5 danger
    // outline. In view mode "Save" becomes "Edit  (E)" running on_edit, and
    // "Save & New" and "Save & Print" are left out. An icon glyph goes before
    // the caption when the icon font can draw it; without the font (always,
    // on this desktop) the caption is centred.
    void button(Painter& p, int x, int y, int w, int h, const std::string& caption, int style,
                std::function<void()> action, char16_t icon = 0);
    // A link ('l', 'c' or 'r'), underlined under the pointer; registers its area.
    void link(Painter& p, int x, int y, int w, int h, const std::string& text, std::function<void()> action,
              char align = 'l');
    // ---- list fields (kit_list.cpp) ------------------------------------------
    // Opens the focused list field's list and highlights its value, End of
    // List or the first choice. The source is asked only when the list was
    // closed: typing, deleting and pasting while it is open filter the kept
    // choices again.
    void open_list();
    // The focused field's choices narrowed by the filter: labels or keys that
    // begin with it first, then those where it begins a word of the label,
    // then those that hold it anywhere (also in the hint); empty without a
    // focus.
    std::vector<Option> matches();
    // Takes the choice into the focused field and moves on (or asks for a new
    // layout first when the field has `relayout`).
    void pick(const Option& choice);
    // Rows above the choices: the create row and End of List (0, 1 or 2).
    int top_rows() const;
    // The open list as the side panel or as a dropdown under the field's box;
    // called after everything else is drawn.
    void draw_list(Painter& p);

private:
    void change(Field& f);
    void type_text(Field& f, const std::string& utf8, bool filter_chars);
    void backspace(Field& f);
    // The keys and clicks of a focused list field; true when used.
    bool list_key(Field& f, const Key& k);
    void list_click(int y);  // a click inside the open list, at height y
    void list_backspace(Field& f);
    void list_enter(Field& f, bool tab);
    void create_from_filter(Field& f);
    void end_list(Field& f, bool take_filter);
    bool open_record(Field& f);
    bool offers_end(const Field& f) const;
    bool has_create_row(const Field& f) const;
    // Asks the focused field's source once and keeps its choices with their
    // texts lower-cased for filtering.
    void keep_choices(Field& f);
    // The matches of the current filter, as indexes into choices.all(),
    // written over `rows`.
    void match_into(std::vector<std::uint32_t>& rows);
    // The lower-cased label of kept choice i.
    std::string_view folded_label(std::size_t i) const;
    void draw_panel(Painter& p, const Field& f);
    void draw_dropdown(Painter& p, const Field& f);
    // The width the open list needs to show every kept choice whole (label
    // and hint), its title, End of List and its create row with the typed
    // filter. The choices are measured once per kept list (only the longest
    // few dozen: a list of thousands costs the same), the create row once
    // per filter.
    int list_need(Painter& p, const Field& f);

    // Where one kept choice's lower-cased texts lie in folded_text_: its
    // label, hint and keys one after the other from `at`.
    struct Folded {
        std::uint32_t at = 0, label = 0, hint = 0, keys = 0;
    };
    // One filter's matches, kept while the filter grows from it, so a
    // longer filter searches only them and Backspace finds them again.
    struct Narrowed {
        std::string filter;               // lower case, trimmed
        std::vector<std::uint32_t> rows;   // matching choices, in source order
        std::vector<std::uint32_t> order;  // the same in matching order
    };
    std::string folded_text_;            // every kept choice's texts, lower-cased once
    std::vector<Folded> kept_folded_;    // per kept choice (choices.all())
    std::vector<Narrowed> narrowed_;     // each a longer filter than the one before
    const Field* kept_for_ = nullptr;    // the field they belong to; null: none kept
    int kept_need_ = -1;                 // list_need of the kept choices; -1: not measured yet
    int create_need_ = 0;                // the create row's need for create_need_filter_
    std::string create_need_filter_;     // the filter create_need_ was measured with
    bool create_need_valid_ = false;
    char16_t pending_high_ = 0;       // first half of a typed surrogate pair
};

// What a field's box shows of its text: one bullet per character when masked.
std::string shown_text(const Field& field);

// The largest amount a number field may hold, in rupees (as typed amounts).
inline constexpr double kMaxFieldNumber = 1e13;

}  // namespace mui
