// The State list, the GST state codes and the GSTIN check of the company and
// party forms. The tables are fixed; every look-up is a plain scan.
#include "books/states.h"

#include <stdexcept>

#include "books/gst_rates.h"
#include "books/text_util.h"
#include "foundation/text.h"

// Holds the State names and their GST codes, and checks a GSTIN both by its check character and
// against the State entered beside it. gstin_state_mismatch finds the State through
// gstin_state_name, and check_company_gstin joins that answer to the check character test and
// throws the first refusal. Names are compared as text, so a spelling changed in one table has to
// be changed in the others and in the special case for code 25.
const std::vector<std::string>& state_names() {
    static const std::vector<std::string> names = {
        "Andaman & Nicobar Islands", "Andhra Pradesh", "Arunachal Pradesh", "Assam", "Bihar", "Chandigarh",
        "Chhattisgarh", "Dadra & Nagar Haveli and Daman & Diu", "Delhi", "Goa", "Gujarat", "Haryana",
        "Himachal Pradesh", "Jammu & Kashmir", "Jharkhand", "Karnataka", "Kerala", "Ladakh", "Lakshadweep",
        "Madhya Pradesh", "Maharashtra", "Manipur", "Meghalaya", "Mizoram", "Nagaland", "Odisha", "Puducherry",
        "Punjab", "Rajasthan", "Sikkim", "Tamil Nadu", "Telangana", "Tripura", "Uttar Pradesh", "Uttarakhand",
        "West Bengal"};
    return names;
}

const std::vector<GstState>& gst_states() {
    static const std::vector<GstState> rows = {
        {"01", "Jammu & Kashmir"}, {"02", "Himachal Pradesh"}, {"03", "Punjab"}, {"04", "Chandigarh"},
        {"05", "Uttarakhand"}, {"06", "Haryana"}, {"07", "Delhi"}, {"08", "Rajasthan"}, {"09", "Uttar Pradesh"},
        {"10", "Bihar"}, {"11", "Sikkim"}, {"12", "Arunachal Pradesh"}, {"13", "Nagaland"}, {"14", "Manipur"},
        {"15", "Mizoram"}, {"16", "Tripura"}, {"17", "Meghalaya"}, {"18", "Assam"}, {"19", "West Bengal"},
        {"20", "Jharkhand"}, {"21", "Odisha"}, {"22", "Chhattisgarh"}, {"23", "Madhya Pradesh"},
        {"24", "Gujarat"}, {"26", "Dadra & Nagar Haveli and Daman & Diu"}, {"27", "Maharashtra"},
        {"29", "Karnataka"}, {"30", "Goa"}, {"31", "Lakshadweep"}, {"32", "Kerala"}, {"33", "Tamil Nadu"},
        {"34", "Puducherry"}, {"35", "Andaman & Nicobar Islands"}, {"36", "Telangana"},
        {"37", "Andhra Pradesh"}, {"38", "Ladakh"}};
    return rows;
}

// Both sides are lower-cased, so " delhi " finds "07".
std::string gst_state_code(std::string_view name) {
    const std::string key = lower(trim(name));
    for (const GstState& s : gst_states())
        if (lower(s.name) == key) return s.code;
    return {};
}

// Reads just the first two characters as they stand, without trimming or testing the rest, so a
// caller with possible leading blanks trims first.
std::string gstin_state_name(std::string_view gstin) {
    if (gstin.size() < 2) return {};
    const std::string_view code = gstin.substr(0, 2);
    // Answered ahead of the table so that gst_states() keeps one row per name and gst_state_code
    // gives 26 for this State.
    if (code == "25") return "Dadra & Nagar Haveli and Daman & Diu";
    for (const GstState& s : gst_states())
        if (code == s.code) return s.name;
    return {};
}

const std::vector<GstState>& gst_details_state_codes() {
    static const std::vector<GstState> rows = {
        {"01", "Jammu & Kashmir"}, {"02", "Himachal Pradesh"}, {"03", "Punjab"}, {"04", "Chandigarh"},
        {"05", "Uttarakhand"}, {"06", "Haryana"}, {"07", "Delhi"}, {"08", "Rajasthan"},
        {"09", "Uttar Pradesh"}, {"10", "Bihar"}, {"19", "West Bengal"}, {"20", "Jharkhand"},
        {"21", "Odisha"}, {"22", "Chhattisgarh"}, {"23", "Madhya Pradesh"}, {"24", "Gujarat"},
        {"27", "Maharashtra"}, {"29", "Karnataka"}, {"30", "Goa"}, {"32", "Kerala"},
        {"33", "Tamil Nadu"}, {"36", "Telangana"}, {"37", "Andhra Pradesh"}};
    return rows;
}

// Differs from gstin_state_name for codes outside the shorter table: "26" or "38" gives an empty
// text here but a name there.
std::string gst_details_state(std::string_view gstin) {
    if (gstin.size() < 2) return {};
    for (const GstState& s : gst_details_state_codes())
        if (gstin.substr(0, 2) == s.code) return s.name;
    return {};
}

// Blanks are not trimmed here: a text of blanks alone counts as filled in and goes on to the
// check, unlike in check_company_gstin.
void check_gstin(std::string_view gstin) {
    if (gstin.empty()) return;
    if (!gstin_check_ok(bk::ascii_upper(gstin))) throw std::runtime_error("GSTIN is invalid (check digit mismatch)");
}

std::string gstin_invalid_message(std::string_view gstin) {
    return "GSTIN '" + std::string(gstin) + "' is invalid (check digit mismatch)";
}

std::string gstin_state_mismatch(std::string_view gstin, std::string_view state) {
    const std::string g = trim(gstin), s = trim(state);
    if (g.size() < 2 || s.empty()) return {};
    const std::string of = gstin_state_name(g);
    // Comparing names rather than codes lets 25 and 26 both agree with their shared State. A State
    // that is in no table is still refused when the code is known: "07" with "New Delhi" does not
    // match "Delhi".
    if (of.empty() || lower(s) == lower(of)) return {};
    return "GSTIN " + g.substr(0, 2) + "... is of " + of + ", but the state is " + std::string(state) +
           " - correct the GSTIN or the state";
}

// A GSTIN of blanks alone trims to nothing and passes both tests, and an empty State skips the
// second one.
void check_company_gstin(std::string_view gstin, std::string_view state) {
    const std::string g = bk::ascii_upper(trim(gstin));
    // The check character comes first, so a mistyped GSTIN is reported as invalid rather than as
    // belonging to another State.
    if (!g.empty() && !gstin_check_ok(g)) throw std::runtime_error(gstin_invalid_message(g));
    if (const std::string refusal = gstin_state_mismatch(g, state); !refusal.empty())
        throw std::runtime_error(refusal);
}
