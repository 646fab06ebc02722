#pragma once
// Deleting the open company: the warning form that asks for the company's
// name, and the removal itself (a checked copy kept first, then the folder).
#include <string>

class App;

namespace classic {

// Shows the "WARNING:  Delete Company" form, or refuses an online company.
void delete_company(App& app);

// Keeps a copy of the books, closes and removes the company folder and goes
// back to the company list; reports the outcome as a status message. Needs
// the right alter_company; refuses a folder that is not a plain folder of the
// data folder before anything is done.
void remove_company_files(App& app, const std::string& name);

}  // namespace classic
