#pragma once
// The States and union territories of India as the books name them, their
// two-digit GST state codes, and the GSTIN check. One list for every form that
// offers a State (company, party ledgers, GSTIN details) so that names agree
// wherever they are compared (inter-state supply, place of supply).
#include <string>
#include <string_view>
#include <vector>

// One State or union territory with its GST state code ("01" ... "38").
struct GstState {
    const char* code;
    const char* name;
};

// The 36 names offered by every "List of States" field, in alphabetical order.
const std::vector<std::string>& state_names();

// The State table by code, in ascending code order: 36 rows, one per name of
// state_names(). Codes 25, 28, 96, 97 and 99 have no row (25, the old Daman &
// Diu code, is answered by gstin_state_name only).
const std::vector<GstState>& gst_states();

// The two-digit code of a State name (trimmed, case ignored); empty when no
// row has that name. No aliases: "New Delhi" gives an empty code.
std::string gst_state_code(std::string_view name);

// The State of a GSTIN's first two digits: the table above plus code 25,
// which names "Dadra & Nagar Haveli and Daman & Diu" like 26 (37 codes in
// all). Empty for a text shorter than two characters or a code not known.
std::string gstin_state_name(std::string_view gstin);

// The shorter code table the company GST details form reacts to when a GSTIN
// is typed: 23 of the larger States, in the order they are tried. A GSTIN
// whose code is not among them leaves the form's State alone.
const std::vector<GstState>& gst_details_state_codes();
// The name for a GSTIN's first two characters from that shorter table; empty
// when it has no such code.
std::string gst_details_state(std::string_view gstin);

// Throws std::runtime_error "GSTIN is invalid (check digit mismatch)" when the
// text is not empty and, upper-cased, is not 15 characters of 0-9 and A-Z
// whose last character is the check character of the first 14.
void check_gstin(std::string_view gstin);

// The refusals of a GSTIN that the ledger form and the company forms share.
// "GSTIN '" + gstin + "' is invalid (check digit mismatch)".
std::string gstin_invalid_message(std::string_view gstin);
// "GSTIN 27... is of Maharashtra, but the state is Karnataka - correct the
// GSTIN or the state" when the GSTIN's first two characters (after blanks) are
// the code of another State than state (trimmed, case ignored); empty when
// they agree, when either is empty or when the code names no State (97,
// other territory, among them).
std::string gstin_state_mismatch(std::string_view gstin, std::string_view state);
// The company's GSTIN and State: throws the check character's refusal (with
// the GSTIN upper-cased) for a GSTIN that is not empty and fails check_gstin,
// then the State's refusal of gstin_state_mismatch.
void check_company_gstin(std::string_view gstin, std::string_view state);
