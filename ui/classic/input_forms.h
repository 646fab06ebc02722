#pragma once
// Two small pop-up forms that many screens open: one value (a text or a date)
// handed back to the caller, and the "Change Period" form that writes a From
// and a To date into the caller's variables; with the typed-date reader the
// period form uses (parse_date_text, shared with the master forms).
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ui/classic/form_editor.h"
#include "ui/classic/masters/amounts.h"  // parse_date_text, the typed-date reader

class App;

namespace classic {

// A pop-up asking for one value; `done` receives the accepted text after the
// form has closed. A label containing "Date" makes a narrow date field.
std::unique_ptr<FormEditor> make_input(App& app, const std::string& title, const std::string& label,
                                       const std::string& value, std::function<void(const std::string&)> done);
// "Change Period": blank fields are filled from the financial year; both dates
// are written and `done` (may be empty) runs after the form has closed.
std::unique_ptr<FormEditor> make_period(App& app, int* from, int* to, std::function<void()> done);

}  // namespace classic
