#pragma once
// GST states as users write them: the matching key of a state text, the
// loose reading of a state (a code, an old name, an abbreviation) into the
// table's name, and the state code of a name the books hold. The table itself
// and the exact look-ups (gst_state_code, gstin_state_name) are in books/states.h.
#include <string>
#include <string_view>

namespace gst {

// The matching key of a text: ASCII lower case, " and " written as "&", then
// only ASCII letters, digits and "&" kept ("Jammu and Kashmir" -> "jammu&kashmir").
std::string state_key(std::string_view text);

// The table's name of a loosely written state: a one- or two-digit code, the
// name in any case and spacing, an old name or abbreviation of the alias list,
// or the start (five key characters or more) of a name, first in code order.
// Empty when it is none of these.
std::string normalize_state(std::string_view text);

// The two-digit code of a state name as the books hold it: the table name
// (trimmed, case ignored), else a name of the same key ("Jammu and Kashmir"),
// else an alias ("Orissa", "New Delhi", "J&K"). Never a code typed as the
// name and never a prefix; empty when none of these match.
std::string state_code(std::string_view name);

// Whether two state names mean the same state: equal codes when both have
// one, else equal texts after trimming and ignoring ASCII case.
bool same_state(std::string_view a, std::string_view b);

}  // namespace gst
