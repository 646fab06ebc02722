// The working place of the open company (branch and tender): the chooser of
// a place, the command that sets the working place and stores it, and the
// short label the window frame shows for it.
#include <string>

#include "app/app.h"
#include "app/joins.h"

void App::pick_place(const std::string& title, bool whole_business,
                     std::function<void(std::int64_t, std::int64_t)> pick) {
    struct Place {
        std::string label;
        std::int64_t branch, tender;
    };
    std::vector<Place> places;
    if (whole_business) places.push_back({"All branches and tenders (the whole business)", 0, 0});
    places.push_back({"Head Office (no branch)", -1, 0});
    for (const Dim& d : books.dims_of_kind("Branch")) places.push_back({"Branch:  " + d.name, d.id, 0});
    for (const Dim& d : books.dims_of_kind("Tender")) {
        std::string label = "Tender:  " + d.name;
        if (d.branch != 0) {
            const Dim* b = books.dim_by_id(d.branch);
            label += "   (" + (b ? b->name : std::string("Head Office")) + ")";
        }
        if (!d.status.empty() && d.status != "Running") label += "  - " + d.status;
        const std::int64_t branch = d.branch >= 1 ? d.branch : (whole_business ? 0 : -1);
        places.push_back({label, branch, d.id});
    }
    MenuRows rows;
    for (const Place& pl : places)
        rows.push_back({pl.label, [this, pick, b = pl.branch, t = pl.tender] {
                            pop();
                            pick(b, t);
                            invalidate();
                        }});
    if (auto menu = make_menu(*this, title, std::move(rows), true)) push(std::move(menu));
}

void App::pick_view() {
    if (!company_open) return;
    if (!group_name.empty()) {
        show_message("Group data shows every business whole - open a business for its branches and tenders");
        return;
    }
    if (scope_locked) {
        show_message("Your login works in " + books.place_caption() + " only", true);
        return;
    }
    if (books.dims.empty()) {
        show_message("No branches or tenders yet - Branches & Tenders: + New Branch");
        return;
    }
    pick_place("Work in (entries and reports)", true, [this](std::int64_t b, std::int64_t t) {
        if (t >= 1) b = 0;
        books.working_branch = b;
        books.working_tender = t;
        books.set_meta("cfg.mbview", std::to_string(b) + "|" + std::to_string(t));
        if (Screen* top = top_screen()) top->refresh();
        if (b != 0 || t != 0) show_message("Working in " + books.place_caption());
        else show_message("Working in the whole business (all branches)");
    });
}

// What the side bar and the top bar show of the company's switches, read
// again only once this connection wrote something (or rolled it back) or a
// job finished (a job writes through its own): a frame, even after a key,
// reads nothing.
const App::FrameSwitches& App::frame_switches() {
    FrameSwitches& s = frame_switches_;
    const std::int64_t changes = books.db.changes();
    const std::uint64_t rollbacks = books.db.rollbacks();
    if (s.changes != changes || s.rollbacks != rollbacks || s.jobs != jobs_finished ||
        s.connection != books.db.handle() || s.company != books.db_path) {
        s.changes = changes;
        s.rollbacks = rollbacks;
        s.jobs = jobs_finished;
        s.connection = books.db.handle();
        s.company = books.db_path;
        s.service = books.get_meta("qsec.service") != "No";
        s.assets = books.get_meta("qsec.assets") != "No";
        s.salary = books.get_meta("qsec.salary") != "No";
        s.dims = feature_on(books, "branches") || feature_on(books, "tenders");
    }
    return s;
}

std::string App::place_label() {
    if (!company_open) return {};
    if (!group_name.empty()) return "Group: " + group_name;
    if (books.dims.empty()) return {};
    if (!frame_switches().dims) return {};
    const std::string caption = books.place_caption();
    return caption.empty() ? "All branches" : caption;
}

bool App::place_set() { return company_open && (books.working_branch != 0 || books.working_tender != 0); }
