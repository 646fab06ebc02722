#pragma once
// The join through which the GST module takes the statutory tracker's and
// the ITC register's line keys ("statmark:", "itcmark:") from the report
// screen before the screen's own drill-down.
#include <functional>
#include <string>

class App;

namespace reports {

// Opens what a row's link stands for and answers true, or answers false to
// leave the link to the screen. Empty until the GST module installs it.
using TrackerLineHook = std::function<bool(App& app, const std::string& link)>;
TrackerLineHook& tracker_line_hook();

// Asks the hook about a row's link; false when no hook is installed or the
// hook leaves the link.
bool take_tracker_line(App& app, const std::string& link);

}  // namespace reports
