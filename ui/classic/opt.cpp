/*
 * Builds pick-list entries and orders them against what the user has typed. A special entry is an
 * ordinary Opt whose detail holds one of three markers, so it is recognised by detail and not by
 * text: a real entry named "Create" stays a plain one. order_entries() takes the owner's whole
 * list, moves the column heads out into its two output vectors and returns copies of the matching
 * entries, with Create and End of List in front. first_plain_entry() then finds a row in such a
 * result.
 */
#include "ui/classic/opt.h"

#include <cstdlib>

#include "foundation/text.h"

const std::string kCreateMarker = std::string("\x1C") + "reate";
const std::string kEndListMarker = std::string("\x1E") + "nd";
const std::string kHeadsMarker = std::string("\x01") + "heads";

bool is_create_entry(const Opt& o) { return o.detail == kCreateMarker; }
bool is_end_list_entry(const Opt& o) { return o.detail == kEndListMarker; }
bool is_heads_entry(const Opt& o) { return o.detail == kHeadsMarker; }

Opt create_entry() {
    Opt o;
    o.text = "Create";
    o.detail = kCreateMarker;
    return o;
}

Opt end_list_entry() {
    Opt o;
    o.text = "End of List";
    o.detail = kEndListMarker;
    return o;
}

Opt heads_entry(std::vector<std::string> columns) {
    Opt o;
    o.detail = kHeadsMarker;
    o.columns = std::move(columns);
    return o;
}

std::vector<Opt> make_opts(const std::vector<const char*>& texts) {
    std::vector<Opt> out;
    out.reserve(texts.size());
    // Each pointer must be non-null, since std::string is built straight from it.
    for (const char* t : texts) {
        Opt o;
        o.text = std::string(t);
        out.push_back(std::move(o));
    }
    return out;
}

namespace classic {

std::vector<Opt> order_entries(const std::vector<Opt>& source, const std::string& filter,
                               bool with_create, bool with_end_list,
                               std::vector<std::string>& heads, std::vector<int>& widths) {
    std::vector<Opt> result;
    if (with_create) result.push_back(create_entry());
    if (with_end_list && filter.empty()) result.push_back(end_list_entry());
    heads.clear();
    widths.clear();

    // Positions first, one copy of each shown entry at the end: the list may
    // hold tens of thousands of ledgers and this runs on every typed key.
    const std::string_view f = filter;
    std::vector<size_t> exact, prefix, contains;
    for (size_t i = 0; i < source.size(); ++i) {
        const Opt& o = source[i];
        // Heads are read before the filter is looked at, so the columns stay the same while the
        // user types.
        if (is_heads_entry(o)) {
            for (const std::string& c : o.columns) {
                size_t bar = c.find('|');
                if (bar == std::string::npos) {
                    heads.push_back(c);
                    widths.push_back(80);
                } else {
                    // "Amount|120" gives the head "Amount" and the width 120.
                    heads.push_back(c.substr(0, bar));
                    widths.push_back(std::atoi(c.c_str() + bar + 1));
                }
            }
            continue;
        }
        // Without a filter everything, headings included, goes into prefix, which keeps the list's
        // own order.
        if (f.empty()) {
            prefix.push_back(i);
            continue;
        }
        if (o.heading) continue;
        const bool has_alias = !o.alias.empty();
        // Equal length plus a matching start means equal text: "cash" is exact for "Cash" but only
        // a prefix of "Cash Book".
        const auto same = [f](const std::string& t) { return t.size() == f.size() && starts_with_nocase(t, f); };
        if (same(o.text) || (has_alias && same(o.alias))) {
            exact.push_back(i);
        } else if (starts_with_nocase(o.text, f) || (has_alias && starts_with_nocase(o.alias, f))) {
            prefix.push_back(i);
        } else if (contains_nocase(o.text, f) || (has_alias && contains_nocase(o.alias, f)) ||
                   (!o.search.empty() && contains_nocase(o.search, f))) {
            contains.push_back(i);
        }
    }
    result.reserve(result.size() + exact.size() + prefix.size() + contains.size());
    // Later exact matches stand before earlier ones.
    for (auto it = exact.rbegin(); it != exact.rend(); ++it) result.push_back(source[*it]);
    for (size_t i : prefix) result.push_back(source[i]);
    for (size_t i : contains) result.push_back(source[i]);
    return result;
}

// End of List counts as plain: for Create, End of List, Cash the answer is 1. An empty list also
// gives 0.
int first_plain_entry(const std::vector<Opt>& entries) {
    for (size_t i = 0; i < entries.size(); ++i)
        if (!entries[i].heading && !is_create_entry(entries[i])) return static_cast<int>(i);
    return 0;
}

}  // namespace classic
