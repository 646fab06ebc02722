#pragma once
// What the tiles of the Modern settings hub do beyond opening another form:
// the company switches kept in `meta` (the Modern sections, branches and
// tenders, entries without a branch), the appearance switches kept in the
// settings file, the company details check and closing the company.
#include <string>

class App;
class Books;

namespace mui {

// The `meta` keys of the three Modern sections a company can switch off.
inline constexpr const char* kSectionService = "qsec.service";
inline constexpr const char* kSectionAssets = "qsec.assets";
inline constexpr const char* kSectionSalary = "qsec.salary";
// "1" (or absent): entries may be saved without a branch; "0": they may not.
inline constexpr const char* kHeadOfficeKey = "mb_head_office";

// ---- states as the hub shows them ------------------------------------------
// A section switch is off exactly when its key holds "No".
bool section_on(Books& books, const std::string& key);
// Branches or tenders (either) are in use.
bool dims_feature_on(Books& books);
// Entries without a branch are allowed ("mb_head_office" is "1", the default).
bool head_office_allowed(Books& books);

// ---- company switches (each needs the right to alter the company) -----------
// Writes "Yes" when the key holds exactly "No", else "No": the first click on
// a section never switched turns it off.
void toggle_section(App& app, const std::string& key);
// Both features "branches" and "tenders" off when either is on, else both
// on; the two writes in one savepoint.
void toggle_dims_feature(App& app);
// "mb_head_office": "0" when it holds exactly "1" (or is absent), else "1".
void toggle_head_office(App& app);

// ---- installation switches (the settings file; a failed write is ignored) ---
void toggle_dark(App& app);
void toggle_sounds(App& app);

// ---- forms and questions ------------------------------------------------------
// "Your role cannot alter the company" without the right, else the company
// alteration form.
void open_company_details(App& app);
// Asks "Close <company>?"; Yes closes the company.
void confirm_close_company(App& app);

}  // namespace mui
