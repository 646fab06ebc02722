#pragma once
// Making a company online: a new company created on the server first and then
// made here under the server's number (create_online_company), or the open
// local company moved online (upload_company). Both link the local copy to
// the server (meta sync_company and sync_rev "0"), queue every row for the
// sync rounds, and open the company with the link in force. Also the online
// company list of Select Company (refresh_online_list).
#include <functional>

#include "books/records.h"
#include "foundation/json.h"

class App;

namespace online {

// The company settings the server keeps: {"state", "gstin", "fy_from",
// "books_from"} in that order, the dates as decimal numbers yyyymmdd.
Json company_info_json(const CompanyInfo& info);

// Creates the company on the server ("Creating " + name + " online"), makes it
// here under the server's number, links and opens it; `then` (may be empty)
// runs after the company is open. The caller has checked the sign-in. Any
// failure is an error status message and `then` does not run.
void create_online_company(App& app, CompanyInfo settings, std::function<void()> then);

// Moves the open local company online ("Moving " + name + " online"): its
// folder takes the server's number, every row is queued for sending, and it
// is opened again as the online company. Nothing when no company is open or
// it is online already; "Sign in first" when signed out or offline.
void upload_company(App& app);

// Reads the account's profile and online companies in the background for
// Select Company: a 401 signs out ("Session expired - please sign in again"),
// another failure says "Working offline: " + why and keeps the old list.
void refresh_online_list(App& app);

}  // namespace online
