// The service jobs list: reading the period's jobs and the cards' counts
// once per change of period or status, the searched table and the keys.
#include "ui/modern/service_list.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <utility>

#include "app/app.h"
#include "app/jobs.h"
#include "app/painter.h"
#include "app/theme.h"
#include "foundation/dates.h"
#include "foundation/text.h"
#include "platform/keys.h"
#include "quick/labels.h"
#include "quick/service.h"
#include "reports/lists_flows.h"
#include "ui/modern/hooks.h"
#include "ui/modern/look.h"
#include "ui/modern/txn_list.h"

namespace mui {

namespace {

constexpr int kJobRowH = 36;  // one table row, divider included
constexpr int kFontNormal = 0, kFontSemibold = 1, kFontItalic = 5, kFontFigure = 6;
constexpr const char* kJobSearchWhat = "Search customer, phone, product, serial";

// The jobs of `list` whose number, phone, given-to, status and product
// cell (the product, then " / " and the serial when there is one) are the
// longest, the first of equals; null when the list is empty.
void find_longest(const std::vector<quick::Job>& jobs, const std::vector<std::size_t>& list,
                  const quick::Job* (&longest)[5]) {
    const auto keep = [](const quick::Job*& at, const quick::Job& j, const std::string quick::Job::*text) {
        if (!at || (j.*text).size() > ((*at).*text).size()) at = &j;
    };
    const auto product_size = [](const quick::Job& j) { return j.product.size() + (j.serial.empty() ? 0 : 3 + j.serial.size()); };
    for (const quick::Job*& at : longest) at = nullptr;
    for (std::size_t i : list) {
        const quick::Job& j = jobs[i];
        keep(longest[0], j, &quick::Job::no);
        keep(longest[1], j, &quick::Job::phone);
        keep(longest[2], j, &quick::Job::assigned);
        keep(longest[3], j, &quick::Job::status);
        if (!longest[4] || product_size(j) > product_size(*longest[4])) longest[4] = &j;
    }
}

// The table's columns from the jobs shown: the number, date, phone and
// status as wide as their widest text, the product and who it was given to
// up to a bound, the customer and the problem sharing what is left. A window
// too narrow for all drops, in order, who it was given to, the problem, then
// the phone (the job opens with a click on its row and shows them all).
std::vector<Column> job_columns(Painter& p, const quick::Job* const (&longest)[5], int width) {
    const auto text = [&](int k, const std::string quick::Job::*member) {
        return longest[k] ? longest[k]->*member : std::string();
    };
    const quick::Job* widest = longest[4];
    const std::string product =
        !widest ? std::string() : widest->serial.empty() ? widest->product : widest->product + " / " + widest->serial;
    std::vector<Column> cols = {
        {"No.", column_need(p, "No.", {text(0, &quick::Job::no)}, kFontNormal), 'l'},
        {"Date", column_need(p, "Date", {"30-May-26"}, kFontNormal), 'l'},
        {"Customer", 0, 'l'},
        {"Phone", column_need(p, "Phone", {text(1, &quick::Job::phone)}, kFontNormal), 'l', 3},
        {"Product", std::min(200, column_need(p, "Product", {product}, kFontNormal)), 'l'},
        {"Problem", 0, 'l', 2},
        {"Given to", std::min(160, column_need(p, "Given to", {text(2, &quick::Job::assigned)}, kFontNormal)), 'l', 1},
        {"Status", std::max(p.text_width(text(3, &quick::Job::status), 3) + 18, p.text_width("Status", 3)) + 20, 'l'},
    };
    fit_columns_to(cols, width, 120);
    return cols;
}

// "All", "Pending" (not done yet), then the job statuses.
std::vector<Option> job_status_choices() {
    std::vector<Option> out(2);
    out[0].label = "All";
    out[1].label = "Pending";
    out[1].hint = "not done yet";
    for (const std::string& s : quick::job_statuses()) {
        Option o;
        o.label = s;
        out.push_back(std::move(o));
    }
    return out;
}

Field job_list_field(const char* key, const char* label, const char* text,
                     std::function<std::vector<Option>()> options) {
    Field f;
    f.key = key;
    f.label = label;
    f.text = text;
    f.kind = FK_LIST;
    f.panel = false;
    f.options = std::move(options);
    return f;
}

}  // namespace

namespace {

void count_job(JobCounts& c, const quick::Job& j) {
    if (j.status == "Open") {
        ++c.open;
    } else if (j.status == "Done" || j.status == "Delivered") {
        ++c.done;
        c.charges += j.charges;
    } else if (j.status != "Cancelled") {
        ++c.working;
    }
}

constexpr std::size_t kJobsPart = 250;             // jobs read by one call of the walk

}  // namespace

JobCounts count_jobs(const std::vector<quick::Job>& all) {
    JobCounts c;
    for (const quick::Job& j : all) count_job(c, j);
    return c;
}

std::size_t& service_list_step_jobs() {
    static std::size_t limit = 3000;
    return limit;
}

// One reading of the period's jobs: the cards count every job, the table
// keeps those passing the status filter, each with its search text.
struct ServiceList::Load {
    quick::ServiceJobWalk walk;
    std::string status;
    std::vector<quick::Job> part, jobs;
    std::vector<std::string> keys;
    JobCounts counts;

    Load(Books& books, int from, int to, std::string filter) : walk(books, from, to), status(std::move(filter)) {}

    // One call of the walk; true while jobs are left.
    bool call() {
        const bool more = walk.step(kJobsPart, part);
        // Room for every job once they are found: a year's jobs moved to
        // twice the room would hold a step.
        if (jobs.capacity() < walk.total()) {
            jobs.reserve(walk.total());
            keys.reserve(walk.total());
        }
        for (quick::Job& j : part) {
            count_job(counts, j);
            if (status != "All" && !quick::job_has_status(j, status)) continue;
            keys.push_back(lower(j.customer + " " + j.phone + " " + j.product + " " + j.serial + " " + j.no));
            jobs.push_back(std::move(j));
        }
        return more;
    }

    bool step(StepState& st) {
        const bool more = StepClock(kStepTime).run([this] { return call(); });
        st.text = "Service jobs read";
        st.total = static_cast<int>(walk.total());
        st.done = static_cast<int>(walk.read());
        return more;
    }
};

ServiceList::ServiceList(App& app) {
    attach(app);
    const auto reload = [this](Field&) { loaded = false; };
    kit.fields.push_back(job_list_field("period", "Period", "This Financial Year", [] { return period_options(); }));
    kit.fields.back().on_change = reload;
    kit.fields.push_back(job_list_field("status", "Status", "Pending", job_status_choices));
    kit.fields.back().on_change = reload;
    Field q;
    q.key = "q";
    q.label = "Search";
    q.placeholder = kJobSearchWhat;
    kit.fields.push_back(std::move(q));
}

ServiceList::~ServiceList() {
    // A stepped load still running finds its screen gone.
    if (loading_) *loading_ = false;
}

void ServiceList::set_jobs(Load& load) {
    jobs = std::move(load.jobs);
    keys_ = std::move(load.keys);
    counts = load.counts;
    shown_valid_ = false;
    loaded = true;
}

void ServiceList::start_load() {
    stopped_ = false;
    int from = 0, to = 0;
    period_dates(*app, kit.value("period"), from, to);
    // The period is read once: the cards count every job of it, the table
    // shows those passing the status filter.
    auto load = std::make_shared<Load>(app->books, from, to, kit.value("status"));
    if (!quick::has_more_jobs_than(app->books, service_list_step_jobs())) {
        while (load->call()) {
        }
        set_jobs(*load);
        return;
    }
    // The table is empty until the jobs are read, not those of the last
    // period or filter.
    jobs.clear();
    keys_.clear();
    counts = {};
    shown_valid_ = false;
    read_in_steps(
        *app, loading_, "Reading the service jobs", [load](StepState& st) { return load->step(st); },
        [this, load] { set_jobs(*load); },
        [this] {
            loaded = true;  // Alt+F5 reads them again
            stopped_ = true;
        },
        "Stop reading the service jobs?");
}

const std::vector<std::size_t>& ServiceList::shown() {
    const std::string search = lower(trim(kit.value("q")));
    if (shown_valid_ && search == shown_for_) return shown_;
    match_rows(keys_, search, shown_valid_ ? &shown_for_ : nullptr, shown_);
    find_longest(jobs, shown_, longest_);
    shown_for_ = search;
    shown_valid_ = true;
    return shown_;
}

bool ServiceList::on_key(const Key& k) {
    if (k.vk == 0) return false;
    if (new_entry_key(k)) {
        open_job(*app, 0);
        return true;
    }
    if (k.vk == plat::VK_F5 && k.alt && !k.ctrl) {
        loaded = false;
        return true;
    }
    return false;
}

void ServiceList::draw(Painter& p, const plat::Rect& rc) {
    if (!loaded && !loading_) start_load();
    App* a = app;
    const int x0 = rc.x1, w = rc.width(), top = rc.y1;

    // The search box takes what the button leaves (the button's caption
    // shorter in a narrow window), never running under it.
    const char* caption = w >= 900 ? "+ New Service Job" : "+ New Job";
    const int bw = p.text_width(caption, 1) + 48;
    const int bx = x0 + w - 20 - bw;
    const int narrow = w < 900 ? 30 : 0;
    kit.draw_field(p, "period", x0 + 20, top + 16, 200 - narrow, 34);
    kit.draw_field(p, "status", x0 + 234 - narrow, top + 16, 180 - narrow, 34);
    const int qw = std::min(320, bx - 16 - (x0 + 428 - 2 * narrow));
    // The search box says what it searches when that fits in it whole.
    if (Field* q = kit.find("q"))
        q->placeholder = p.text_width(kJobSearchWhat, kFontNormal) + 20 <= qw ? kJobSearchWhat : "Search";
    kit.draw_field(p, "q", x0 + 428 - 2 * narrow, top + 16, qw, 34);
    kit.button(p, bx, top + 32, bw, 40, caption, 0, [a] { open_job(*a, 0); });

    const std::string figures[4] = {std::to_string(counts.open), std::to_string(counts.working),
                                    std::to_string(counts.done), money_text(reports::held_paise(counts.charges))};
    const char* const captions[4] = {"Open", "In progress / waiting", "Done / delivered", "Charges (done)"};
    const std::uint32_t inks[4] = {bad_colour(), accent_colour(), good_colour(), accent_colour()};
    const int card_w = std::min(220, (w - 40 - 3 * 16) / 4);
    for (int c = 0; c < 4; ++c) {
        const int cx = x0 + 20 + (card_w + 16) * c;
        draw_card(p, cx, top + 90, card_w, 74);
        p.text(cx + 14, top + 98, card_w - 28, 22, captions[c], theme::muted, kFontNormal, 'l');
        p.text(cx + 14, top + 122, card_w - 28, 32, figures[c], inks[c], kFontFigure, 'l');
    }

    const std::vector<std::size_t>& list = shown();
    const std::vector<Column> cols = job_columns(p, longest_, w - 60);
    const int count = static_cast<int>(list.size());
    const ListPage page = draw_list_table(*this, p, x0, w, top + 180, rc.y2, cols, kJobRowH, count);
    int y = page.y;
    for (int i = page.first; i < page.end; ++i) {
        const quick::Job& j = jobs[list[static_cast<std::size_t>(i)]];
        draw_row_hover(*this, p, x0, w, y, 34);
        const std::string cells[7] = {j.no,      date_text(j.date),
                                      j.customer, j.phone,
                                      j.serial.empty() ? j.product : j.product + " / " + j.serial,
                                      j.problem, j.assigned};
        int x = x0 + 30;
        for (int c = 0; c < 7; ++c) {
            if (cols[static_cast<std::size_t>(c)].width <= 0) continue;  // given way to a narrow window
            p.text(x + 10, y, cols[static_cast<std::size_t>(c)].width - 20, 34, cells[c], theme::text,
                   c == 2 ? kFontSemibold : kFontNormal, cols[static_cast<std::size_t>(c)].align);
            x += cols[static_cast<std::size_t>(c)].width;
        }
        const bool done = j.status == "Done" || j.status == "Delivered";
        const bool cancelled = j.status == "Cancelled";
        draw_pill(p, x + 10, y + 7, j.status, done ? good_colour() : cancelled ? theme::muted : rgb(180, 106, 0),
                  done ? rgb(230, 245, 236) : rgb(255, 241, 214));
        const std::int64_t id = j.id;
        kit.add_target(x0 + 28, y, w - 56, 34, [a, id] { open_job(*a, id); });
        p.hline(x0 + 34, x0 + w - 34, y + 35, soft_line_colour());
        y += kJobRowH;
    }
    if (count == 0)
        p.text(x0 + 40, y + 6, w - 80, 30,
               loading_   ? "Reading the service jobs..."
               : stopped_ ? "Stopped - the jobs were not read. Alt+F5 reads them again."
                          : "No service jobs here - + New Service Job",
               theme::faint, kFontItalic, 'l');
}

std::unique_ptr<MScreen> make_service_list(App& app) { return std::make_unique<ServiceList>(app); }

}  // namespace mui
