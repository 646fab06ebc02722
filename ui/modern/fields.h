#pragma once
// The records of the Modern field kit: a field's kind, a list choice, a
// clickable area of the last paint and one field with its flags and actions.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mui {

// The kind of a field, and what its commit does with the typed text.
enum FK : int {
    FK_TEXT = 0,      // none: the text stays as typed
    FK_NUMBER = 1,    // evaluated as a calculation, rewritten as a plain number
    FK_DATE = 2,      // read as a date, rewritten as day-month-year
    FK_LIST = 3,      // one of the list's choices
    FK_LIST_NEW = 4,  // one of the choices, or the typed text as a new value
};

// One choice of a list field.
struct Option {
    std::string label;    // shown, and stored in the field's text when picked
    std::string hint;     // second text at the right of the row; searched too
    std::int64_t id = 0;  // travels with the choice (as a rule a record id)
    std::string keys;     // further words it is found under; never shown
};

// One clickable area registered while drawing; (x, y) is inside when
// x0 <= x < x1 and y0 <= y < y1.
struct Target {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::function<void()> action;
    bool lit = true;  // drawn otherwise while the pointer is over it
};

// One field of a Modern form, in content coordinates.
struct Field {
    std::string key;          // identity inside its kit (lookups take the first)
    std::string label;        // caption above the box
    std::string placeholder;  // faint text while empty and unfocused
    std::string text;         // the value as UTF-8 text
    FK kind = FK_TEXT;
    bool masked = false;      // drawn as one bullet per character
    bool read_only = false;   // skipped by focus moves and clicks
    bool upper = false;       // typed characters upper-cased
    char align = 'l';         // 'l' or 'r'
    std::int64_t id = 0;      // id of the picked choice; 0 for a new value or none
    std::function<std::vector<Option>()> options;  // list fields' choices
    // The same choices shared rather than copied (long lists such as the
    // parties): the kit keeps this answer when it is set.
    std::function<std::shared_ptr<const std::vector<Option>>()> shared_options;
    std::function<void(Field&)> on_change;         // after the kit changed the field
    std::string create_label;  // list fields: the create row's label
    std::string group;         // row key: fields of one table row share it
    bool group_head = false;   // a backward move into the row lands here
    bool relayout = false;     // lay the screen out again after a pick
    int skip = 0;              // left empty, a forward move skips this many fields
    bool panel = true;         // list as the side panel (false: a dropdown)
    bool end_row = false;      // the dropdown offers End of List too
    bool end_first = false;    // no text and no filter: End of List highlighted
    std::string list_title;    // the side panel's title
    std::function<void(const std::string&)> create;  // new record from the filter
    std::function<void(std::int64_t)> open;           // opens the record with the id
    int box[4] = {-1, -1, -1, -1};  // input box of the last paint: x0, y0, x1, y1
    bool shown = false;             // drawn in the last paint
};

}  // namespace mui
