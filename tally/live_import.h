#pragma once
// The live import from a running TallyPrime: a small form (address and last
// voucher date), the list of companies open in TallyPrime to choose from, and
// a chain of background requests (the masters, then one calendar month of
// vouchers each) whose answers are imported on the UI thread.
#include <memory>
#include <string>
#include <string_view>

class App;
class Screen;

namespace tally {

// The form of a live import into a new company (new_company) or into the
// open one; the caller pushes it.
std::unique_ptr<Screen> make_tally_live(App& app, bool new_company);
// The Data menu's rows: refuses a user without the right to import (and the
// combined view of a business group for an import into the open company),
// else pushes the form.
void tally_live_import(App& app, bool new_company);

// ---- pieces of the form's accept, shared with the tests ----------------------
// The typed address trimmed, with "http://" in front unless it begins "http".
std::string live_address(std::string_view typed);
// "Vouchers up to" as yyyymmdd: "10-Jun-26", "10.6.2026", "10" (of today's
// month and year); 0 when empty or not a real date.
int live_upto(std::string_view typed, int today);
// The address names this computer: 127.0.0.0/8, ::1 or "localhost".
bool live_loopback(std::string_view url);

}  // namespace tally
