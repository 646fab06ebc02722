// Loose reading of state names: the matching key, the alias list of old names
// and abbreviations, and the state code of a name that is not written exactly
// as the table writes it. Pure functions over constant tables.
#include "gst/states.h"

#include <unordered_map>

#include "books/states.h"
#include "foundation/text.h"

namespace gst {

namespace {

// An old name or abbreviation, by its key, and the table's name for it.
struct StateAlias {
    const char* key;
    const char* name;
};

constexpr StateAlias kAliases[] = {
    {"orissa", "Odisha"},
    {"pondicherry", "Puducherry"},
    {"j&k", "Jammu & Kashmir"},
    {"jammukashmir", "Jammu & Kashmir"},
    {"newdelhi", "Delhi"},
    {"nctofdelhi", "Delhi"},
    {"uttaranchal", "Uttarakhand"},
    {"up", "Uttar Pradesh"},
    {"mp", "Madhya Pradesh"},
    {"andaman&nicobar", "Andaman & Nicobar Islands"},
    {"damandiu", "Dadra & Nagar Haveli and Daman & Diu"},
    {"daman&diu", "Dadra & Nagar Haveli and Daman & Diu"},
    {"dadra&nagarhaveli", "Dadra & Nagar Haveli and Daman & Diu"},
};

// The table row whose name has the key, else the row of the alias with the
// key; null when neither. The keys are worked out once.
const GstState* row_of_key(const std::string& key) {
    static const std::unordered_map<std::string, const GstState*> rows = [] {
        std::unordered_map<std::string, const GstState*> m;
        for (const GstState& s : gst_states()) m.emplace(state_key(s.name), &s);
        for (const StateAlias& a : kAliases)
            for (const GstState& s : gst_states())
                if (std::string_view(s.name) == a.name) m.emplace(a.key, &s);  // a table name wins
        return m;
    }();
    const auto it = rows.find(key);
    return it == rows.end() ? nullptr : it->second;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string state_key(std::string_view text) {
    const std::string low = lower(std::string(text));
    std::string key;
    for (std::size_t i = 0; i < low.size(); ++i) {
        if (low.compare(i, 5, " and ") == 0) {
            key += '&';
            i += 4;
            continue;
        }
        const char c = low[i];
        if ((c >= 'a' && c <= 'z') || is_digit(c) || c == '&') key += c;
    }
    return key;
}

std::string normalize_state(std::string_view text) {
    const std::string key = state_key(trim(text));
    if (key.empty()) return {};
    if (key.size() <= 2 && is_digit(key[0])) {
        const std::string code = key.size() == 1 ? "0" + key : key;
        for (const GstState& s : gst_states())
            if (code == s.code) return s.name;
        return {};
    }
    if (const GstState* s = row_of_key(key)) return s->name;
    if (key.size() >= 5)
        for (const GstState& s : gst_states())
            if (state_key(s.name).starts_with(key)) return s.name;
    return {};
}

std::string state_code(std::string_view name) {
    // A table name in any case or spacing has the key of that name, so one
    // look-up by key answers the exact names too.
    const GstState* s = row_of_key(state_key(trim(name)));
    return s ? s->code : std::string();
}

bool same_state(std::string_view a, std::string_view b) {
    const std::string code_a = state_code(a), code_b = state_code(b);
    if (!code_a.empty() && !code_b.empty()) return code_a == code_b;
    return lower(trim(a)) == lower(trim(b));
}

}  // namespace gst
