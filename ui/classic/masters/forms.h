#pragma once
// The builders of the master forms of this folder, called by the dispatcher
// (make_master_form) only, and helpers they share.
#include <cstdint>
#include <memory>
#include <string>

#include "ui/classic/form_editor.h"
#include "ui/classic/masters/masters.h"

namespace classic::masters {

std::unique_ptr<Screen> group_form(App& app, const std::string& kind, std::int64_t id, Done done,
                                   const std::string& name);
std::unique_ptr<Screen> ledger_form(App& app, const std::string& kind, std::int64_t id, Done done,
                                    const std::string& name);
std::unique_ptr<Screen> unit_form(App& app, const std::string& kind, std::int64_t id, Done done,
                                  const std::string& name);
std::unique_ptr<Screen> sgroup_form(App& app, const std::string& kind, std::int64_t id, Done done,
                                    const std::string& name);
std::unique_ptr<Screen> category_form(App& app, const std::string& kind, std::int64_t id, Done done,
                                      const std::string& name);
std::unique_ptr<Screen> godown_form(App& app, const std::string& kind, std::int64_t id, Done done,
                                    const std::string& name);
std::unique_ptr<Screen> cc_form(App& app, const std::string& kind, std::int64_t id, Done done,
                                const std::string& name);

// A field of the left column (or `column`) with its list.
FormField list_field(const std::string& key, const std::string& label, std::function<std::vector<Opt>()> list,
                     const std::string& list_title = {}, int column = 0);

// A field of `kind` in `column` appended to the form, laid out while `show`
// holds (empty: always), under `heading`; returned for further settings
// (the reference lasts until the next field is added).
FormField& add_field(FormEditor& form, const char* key, const char* label, int kind, int column,
                     std::function<bool()> show = {}, const char* heading = "");

// A pick list of fixed texts, in order.
std::function<std::vector<Opt>()> fixed_list(std::vector<std::string> texts);

// Runs the form's save again after a question it asked was answered; a
// failure goes to the form's error line.
void run_again(App& app, FormEditor& form);

// "Yes" or "No".
inline std::string yes_no_text(bool on) { return on ? "Yes" : "No"; }

// The refusal of an amount field's text that does not read as an amount
// (parse_amount), or "".
std::string amount_check(const std::string& text);

}  // namespace classic::masters
