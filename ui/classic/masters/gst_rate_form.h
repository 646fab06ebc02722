#pragma once
// The company's GST rates in use (meta "gst_rates"): the small form that adds
// one rate (master kind "gstrate") and the "GST Rates in Use" form that edits
// the whole list. Changing the list needs the right to manage masters.
#include <memory>
#include <string>
#include <vector>

#include "ui/classic/form_editor.h"
#include "ui/classic/masters/masters.h"

namespace classic::masters {

// Stores the rates sorted, without duplicates, joined by "," (through
// quick::save_gst_rates and quick::add_gst_rate). Refused without the right
// to manage masters, and for a rate outside 0 to 100.
void save_gst_rates(App& app, std::vector<double> rates);
void add_gst_rate(App& app, double rate);

std::unique_ptr<Screen> gst_rate_form(App& app, const std::string& kind, std::int64_t id, Done done,
                                      const std::string& name);
std::unique_ptr<Screen> gst_rates_form(App& app);

}  // namespace classic::masters
