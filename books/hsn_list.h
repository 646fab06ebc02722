#pragma once
// The GST portal's list of HSN (goods) and SAC (services) codes, held in
// memory for the whole run: read from the shipped text on its first use,
// then looked up by code, searched by code or words, and asked for the GST
// rates usual in a code's chapter. An empty list is valid: look-ups find
// nothing and checks skip the "not in the list" test.
#include <functional>
#include <string>
#include <vector>

namespace hsn {

struct HsnEntry {
    char kind = 'H';          // 'H' goods (HSN), 'S' services (SAC)
    std::string code;
    std::string description;
};

// Replaces the list by the text: lines "kind TAB code TAB description"; a
// line with fewer than two TABs or an empty code is skipped.
void load_hsn_list(const std::string& text);
// Replaces the list by the text `read` gives, read when the list is first
// used (by any function below), not now: start-up does not wait for
// unpacking and indexing thirteen thousand codes. A reader that throws
// leaves the list empty. Safe to use from any thread.
void set_hsn_list_reader(std::function<std::string()> read);
bool hsn_list_loaded();
// The first entry with exactly this code, or null.
const HsnEntry* find_hsn(const std::string& code);
// "" when the code is acceptable for goods (service false) or a service.
std::string check_hsn(const std::string& code, bool service);
// Up to `limit` entries in list order: codes starting with a digits-only
// query, else descriptions containing the query (case ignored).
std::vector<const HsnEntry*> search_hsn(const std::string& query, std::size_t limit);
// The GST rates usual in the chapter of the code (its first two digits),
// most usual first; empty when those are not two digits.
std::vector<double> hsn_usual_rates(const std::string& code);
// The form's description of a code: the entry's, else that of its longest
// known prefix of 4 or more characters (same parity) with the prefix in
// parentheses, else "Not in the GST HSN/SAC list"; empty for an empty code
// or an empty list.
std::string hsn_description(const std::string& code);

}  // namespace hsn
