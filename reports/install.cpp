// The reports' hooks in the shell's join points.
#include "reports/install.h"

#include "app/app.h"
#include "app/joins.h"
#include "reports/screen.h"

namespace reports {

// Fills the shell's join points with functions that turn an open request into a report query and
// its screen, open a register by name, and supply the report menu.
void install() {
    Joins& j = joins();
    j.report_screen = [](App& app, const ReportOpen& o) -> std::unique_ptr<Screen> {
        RQuery q;
        q.key = o.key;
        q.id = o.id;
        q.from = o.from;
        q.to = o.to;
        q.sub = o.sub;
        return make_report_screen(app, q);
    };
    j.open_register = [](App& app, const std::string& name) { reports::open_register(app, name); };
    j.report_menu = []() -> const std::vector<ReportEntry>& {
        // Built on the first call and kept for the program's life, because callers receive a
        // reference to it.
        static const std::vector<ReportEntry> list = [] {
            std::vector<ReportEntry> out;
            for (const MenuEntry& e : report_menu()) out.push_back({e.title, e.key, e.sub, e.section});
            return out;
        }();
        return list;
    };
}

}  // namespace reports
