#pragma once
// The stock item form with its save, its opening allocations per godown and
// batch, and its HSN/SAC hints; plus the install of the master forms of this
// second set (stock item) and of the HSN/SAC list loader.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "books/balances.h"
#include "ui/classic/form_editor.h"
#include "ui/classic/masters/masters.h"

namespace classic::masters {

std::unique_ptr<Screen> item_form(App& app, const std::string& kind, std::int64_t id, Done done,
                                  const std::string& name);

// The company's GST rates in use with the rates its items have (quick::gst_rates), ascending;
// quick::kDefaultGstRates when no company is open.
std::vector<double> rates_in_use(App& app);
// The item form's reaction to a changed HSN/SAC: clean it, describe it, a
// "99" code makes a service, a rate that every item of the code shares is proposed.
void hsn_reaction(App& app, FormEditor& form);
// The rate list of the item form: rates in use, hinted by items of the same
// code, of the same heading and by the chapter's usual rates.
std::vector<Opt> gst_rate_hints(App& app, FormEditor& form, std::int64_t item_id);

// Registers the stock item, voucher type, GST rate and budget forms with the dispatcher and the HSN/SAC list
// loader with the shell.
void install_masters2();

}  // namespace classic::masters
