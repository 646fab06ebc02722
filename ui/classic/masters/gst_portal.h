#pragma once
// A party ledger's name, address, state, registration, GSTIN and PAN taken
// from the GST portal (Alt+L on the ledger form): agreeing values are taken
// at once, disagreeing ones are shown side by side for the user to choose.
#include <map>
#include <memory>
#include <string>

#include "ui/classic/company_gst.h"
#include "ui/classic/form_editor.h"

class App;

namespace classic::masters {

// Form key -> portal text for "name", "gstin", "pan", "address", "state"
// and "regtype" (empty texts included).
using PortalValues = std::map<std::string, std::string>;

// The six values the portal's details give the ledger form.
PortalValues portal_values(const GstinDetails& d);

// The compared keys ("name", "address", "state", "pan") whose form value and
// portal value are both non-empty and differ in more than letter case.
std::vector<std::string> portal_disagreements(const std::map<std::string, std::string>& form_values,
                                              const PortalValues& portal);

// Alt+L of the ledger form: for a ledger under a party group the GSTIN lookup
// opens for the form's GSTIN; for any other ledger "The GSTIN is of" first
// moves it under Sundry Debtors or Sundry Creditors.
void fetch_gstin_details(App& app, FormEditor& ledger);

// What a successful lookup does with the details: agreeing values are written
// into the ledger form; otherwise the comparison form is pushed.
void take_portal_details(App& app, FormEditor& ledger, const GstinDetails& d);

// The comparison form "Details: now and from the GST portal" for the ledger
// form's values and the portal's; accepting it writes the right-hand values.
std::unique_ptr<FormEditor> make_portal_compare(App& app, FormEditor& ledger, const PortalValues& portal);

}  // namespace classic::masters
