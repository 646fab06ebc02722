#pragma once
// The Modern report viewer: one report drawn as cards side by side, with its
// period, dates, search, levels, export and print, and drill-down.
#include <cstdint>
#include <memory>
#include <string>

#include "reports/report.h"

class App;

namespace mui {

class MScreen;

// The viewer for a copy of the request, the report already run; null (with
// the refusal shown) when the role may not view reports. The caller pushes it.
std::unique_ptr<MScreen> make_mreport(App& app, const reports::RQuery& q);

// The request of a report opened from a card or list row: the report key and
// the record's id, from the books' beginning to the later of default_date and
// the end of the App's current period.
reports::RQuery card_query(App& app, const std::string& key, std::int64_t id);

// make_mreport, pushed when it is made.
void open_mreport(App& app, const reports::RQuery& q);

}  // namespace mui
