#pragma once
// Company creation and alteration: the "Company Creation" / "Company
// Alteration" form, its change and save callbacks, the business-group choices
// of its group field and the settings of a company's business group.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/classic/company_gst.h"
#include "ui/classic/form_editor.h"

class App;
class Books;
struct CompanyInfo;

namespace classic {

// The form; alter = false creates a company, true alters the open one. The
// caller pushes it.
std::unique_ptr<FormEditor> make_company_form(App& app, bool alter);
// on_change: a name fills an empty mailing name, a GSTIN an empty State, the
// financial year the books beginning.
void company_form_changed(FormEditor& form, const std::string& key);
// Details fetched with Alt+L put into the form.
void apply_gstin_details(FormEditor& form, const GstinDetails& d);

// Makes a company of `info` on this PC (the first free number of the data
// folder), lets `prepare` (may be empty) write to its books before anything
// else opens them, and opens it in the App. A company that cannot be made
// ready or opened is removed again and the failure thrown (also shown as an
// error message when the opening failed), so trying again never leaves two
// companies. Returns the path of its books.db.
std::string create_and_open_company(App& app, const CompanyInfo& info,
                                    const std::function<void(Books&)>& prepare = {});

// "Not in a group", the business groups the companies of the data folder
// form (with their number of businesses), then "New group...".
std::vector<Opt> group_choices(const std::string& data_folder);

// Writes the business-group settings of a company (meta mb_group,
// mb_common_parties, mb_common_items). A group text of the single byte 0x01
// leaves them untouched. The business groups write them (join_group_hook):
// with the join's record in the same transaction, then the group's common
// masters copied, and the result shown; without that hook they are written
// alone in one savepoint.
void apply_group_settings(App& app, Books& books, const std::string& group, bool common_parties, bool common_items);
// Set by the business groups: writes the settings (books, group, parties,
// items) and copies the common masters among the businesses of the
// company's group; returns how many were copied, errors in the text.
std::function<int(App&, Books&, const std::string&, bool, bool, std::string*)>& join_group_hook();

}  // namespace classic
