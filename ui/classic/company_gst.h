#pragma once
// The GST vocabulary of the company forms: the "List of States" entries, the
// one-line summary of a company's GST settings, the Company GST Details form
// that the features form opens, and the GSTIN fetch hook the GST part sets.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/classic/form_editor.h"

class App;

// The taxpayer details the GST portal gives for a GSTIN.
struct GstinDetails {
    std::string gstin;
    std::string legal_name;
    std::string trade_name;
    std::string taxpayer_type;    // "Regular", "Composition", ...
    std::string constitution;     // constitution of business ("Proprietorship", ...)
    std::string address;
    std::string city;             // the district when the portal gives no city
    std::string district;
    std::string state;
    std::string pin;
    std::string status;           // registration status as the portal writes it ("Active")
    std::string reg_date;         // date of registration, as the portal writes it
};

// The GST settings a features form edits, shared with its GST details form:
// state, reg, gstin, from, period, regfrom, comp and hist_text.
using GstSettings = std::map<std::string, std::string>;

namespace classic {

// What the company forms open in parts built elsewhere; those parts set the
// hooks in their install functions. An empty hook says the feature is not
// available in this build.
struct CompanyHooks {
    // The GST part: pushes the fetch form for the GSTIN; calls done with the
    // details found on the GST portal.
    std::function<void(App&, const std::string& gstin, std::function<void(const GstinDetails&)> done)> fetch_gstin;
    // The master forms: the "GST Rates in Use" form.
    std::function<std::unique_ptr<Screen>(App&)> gst_rates_form;
    // Opens a company the creation form has just made; App::load_company when
    // empty. (Tests put an opener here that fails.)
    std::function<void(App&, const std::string& path)> open_created;
};
CompanyHooks& company_hooks();

// The screen is still on the App's stack (a late callback must not touch a
// form that was closed).
bool screen_on_stack(App& app, const Screen* s);

// The 36 States and union territories as pick-list entries.
std::vector<Opt> state_list();

// reg + "  " + gstin + "  " + state; "  (no GSTIN)" in the middle when the
// GSTIN is empty. Missing keys read as empty.
std::string gst_summary(const GstSettings& gst);

// The "Company GST Details" pop-up over the shared settings; the caller pushes it.
std::unique_ptr<FormEditor> gst_details_form(App& app, std::shared_ptr<GstSettings> gst);

// The company's GSTIN and State as both company forms check them before a
// save (check_company_gstin: the ledger form's refusals); a refusal puts the
// form's focus on the GSTIN, as the ledger form does.
void check_gstin_on_form(FormEditor& form, const std::string& gstin, const std::string& state);

// Its callbacks: accept, a stored value, and details fetched with Alt+L.
void save_gst_details(FormEditor& form, GstSettings& gst);
void gst_details_gstin_changed(FormEditor& form, const std::string& key);
void apply_gstin_to_gst_details(FormEditor& form, const GstinDetails& d);

}  // namespace classic

// Opens the GST portal look-up for the GSTIN (through classic::gstin_hooks).
void open_gstin_fetch(App& app, const std::string& gstin, std::function<void(const GstinDetails&)> done);
