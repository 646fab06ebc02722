#pragma once
// The "Import Tally XML" form (a masters file and a transactions file brought
// into the open company, progress on the status line) and the new company
// made from Tally XML files, which asks only for its name and then opens the
// same form for it. Both are rows of the Data menu.
#include <functional>
#include <memory>
#include <string>

#include "tally/import.h"
#include "ui/classic/form_editor.h"

class App;

namespace tally {

// The form for the open company; the caller pushes it. Enter on an empty
// field opens the file picker and its answer becomes the value; a typed path
// is taken as typed. Accepting asks "Start import?" and then runs
// run_tally_xml_import.
std::unique_ptr<FormEditor> tally_xml_import_form(App& app);
// The form's accept: imports the masters file, then the transactions file
// (each when given) and shows what each brought as the status message. Needs
// the right import_data. Throws with the user's message ("Choose at least one
// XML file", the refusal of the right, "Cannot open " + path, a failed
// import), leaving the form open; a file imported before a failing one stays.
void run_tally_xml_import(FormEditor& form);
// The result text of one file: its summary, "  - first issue: " and the first
// issue when there is one, then two spaces.
std::string tally_result_piece(const TallyImport& r);
// The file picker on Tally XML files; `chosen` gets the path (never called
// when the picker is left without a choice).
void pick_xml_file(App& app, std::function<void(const std::string&)> chosen);

// The Data menu's "Import from Tally - new company (XML files)": asks for the
// company's name and goes on with make_company_from_xml.
void new_company_from_xml(App& app);
// Makes the company named by the typed text (trimmed; "Company name cannot
// be blank" as an error message when nothing is left), online when signed in
// and the online part is built, else on this PC, opens it and pushes the
// import form for it. A failure is shown as an error message.
void make_company_from_xml(App& app, const std::string& typed);

// The join's action: the form for the open company, or "No company is open".
void open_tally_xml_import(App& app);

}  // namespace tally
