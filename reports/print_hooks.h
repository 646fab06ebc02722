#pragma once
// How the report screens reach printing and export, which live in a module
// above the reports: printing sets these hooks when it is installed. Without
// them the screens say that printing is not available.
#include <functional>

#include "reports/report.h"

class App;

namespace reports {

struct PrintHooks {
    // Pushes the report print form for the request.
    std::function<void(App&, const ReportPrint&)> print_report;
    // Pushes the export form for the finished report.
    std::function<void(App&, const RTable&)> export_report;
};

PrintHooks& print_hooks();

}  // namespace reports
