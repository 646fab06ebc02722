#pragma once
// Pick-list entries of list fields: the Opt record, the special entries the
// editor adds (Create, End of List) or reads (column heads), and the ordering
// of entries by what the user has typed.
#include <string>
#include <vector>

// One entry of a pick list.
struct Opt {
    std::string text{};     // drawn as the name, matched by typing, stored when value is empty
    std::string detail{};   // short secondary text at the right; the marker of a special entry
    std::string extra{};    // kept for the list's owner; never drawn or matched
    bool heading = false; // a heading row: never selected, hidden while a filter is typed
    std::string value{};    // stored instead of text when not empty
    std::vector<std::string> columns{};  // texts of the extra columns
    std::string alias{};    // drawn in parentheses after the name; matched like text
    std::string search{};   // further text found by a contains-match; not drawn
};

// Markers held in Opt::detail of the special entries. Each begins with a
// control byte so that no real detail text can look like one.
extern const std::string kCreateMarker;     // "\x1C" "reate"
extern const std::string kEndListMarker;    // "\x1E" "nd"
extern const std::string kHeadsMarker;      // "\x01" "heads"

bool is_create_entry(const Opt& o);
bool is_end_list_entry(const Opt& o);
bool is_heads_entry(const Opt& o);

// The special entries themselves.
Opt create_entry();
Opt end_list_entry();
// The column-heads entry: each column is "Head|width" ("Head" alone is 80 wide).
Opt heads_entry(std::vector<std::string> columns);

// One entry per text, in order, with every other member empty.
std::vector<Opt> make_opts(const std::vector<const char*>& texts);

namespace classic {

// The entries shown for a list field. `filter` is empty when the field is
// untouched. With a filter: Create (when `with_create`), exact matches (later
// ones first), other prefix matches in list order, then contains matches;
// headings and End of List are hidden. Without: Create, End of List (when
// `with_end_list`), then every entry in the list's own order.
// The column heads found in `source` replace `heads` and `widths`.
std::vector<Opt> order_entries(const std::vector<Opt>& source, const std::string& filter,
                               bool with_create, bool with_end_list,
                               std::vector<std::string>& heads, std::vector<int>& widths);

// Index of the first entry that is neither a heading nor the Create entry, or 0.
int first_plain_entry(const std::vector<Opt>& entries);

}  // namespace classic
