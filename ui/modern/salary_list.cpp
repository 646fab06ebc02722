// The salary list: reading one month's payroll once per month shown (or
// saying plainly why it cannot be read), the table with its totals in a wide
// type, the advances line, the month keys and making all missing slips.
#include "ui/modern/salary_list.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "app/app.h"
#include "app/jobs.h"
#include "app/painter.h"
#include "app/theme.h"
#include "books/books.h"
#include "platform/keys.h"
#include "reports/lists_flows.h"
#include "reports/report.h"
#include "ui/modern/look.h"
#include "ui/modern/mreport.h"

namespace mui {

namespace {

constexpr int kSalRowH = 40;
constexpr int kSalButtonsH = 34;  // a row's second line, holding its buttons
constexpr int kMinNameW = 120;    // the least room of the Employee column
constexpr int kFontNormal = 0, kFontSemibold = 1, kFontSmall = 2, kFontHeading = 4;
constexpr int kStyleAccent = 0, kStyleOutline = 1, kStyleLight = 3;

// Money with its sign held within the figures' range.
std::string wide_money(__int128 paise, bool minus = false) { return money_text(reports::held_paise(paise), minus); }

// The month the list starts at: that of the working date.
int first_month(App& app) {
    const int date = app.books.working_date ? app.books.working_date : default_date(app);
    return date / 100;
}

// The name, and "  (" + designation + ")" when there is one.
std::string employee_caption(const EmployeeRow& e) {
    if (e.designation.empty()) return e.name;
    std::string out;
    out.reserve(e.name.size() + e.designation.size() + 3);
    out += e.name;
    out += "  (";
    out += e.designation;
    out += ')';
    return out;
}

}  // namespace

std::string works_in_text(App& app, const EmployeeRow& e) {
    Books& b = app.books;
    const Dim* place = e.tender > 0 ? b.dim_by_id(e.tender) : e.branch > 0 ? b.dim_by_id(e.branch) : nullptr;
    if (place) return place->name;
    if (e.tender > 0 || e.branch > 0) return "Head Office";
    return b.dims_of_kind("Branch").empty() ? std::string() : "Head Office";
}

SalaryList::SalaryList(App& app) { attach(app); }

SalaryList::~SalaryList() {
    // A stepped reading still running finds its screen gone.
    if (loading_) *loading_ = false;
}

void SalaryList::step_month(int by) {
    if (month == 0) month = first_month(*app);
    int m = month % 100 + by, y = month / 100;
    if (m > 12) {
        m = 1;
        ++y;
    } else if (m < 1) {
        m = 12;
        --y;
    }
    month = y * 100 + m;
    loaded = false;
}

std::size_t& salary_list_step_employees() {
    static std::size_t limit = 300;
    return limit;
}

namespace {

constexpr std::size_t kLinesPart = 100;            // employees' lines made by one call

}  // namespace

// One reading of a month: its employees, its salary rows and advances, then
// each employee's line and the totals.
struct SalaryList::Load {
    App* app = nullptr;
    int month = 0;
    std::vector<EmployeeRow> employees;
    std::vector<SalaryRow> rows;
    std::map<std::int64_t, const SalaryRow*> of_month;
    std::vector<Line> lines;
    __int128 gross = 0, net = 0, paid = 0, advances = 0;
    bool has_advances = false;
    std::string failure;  // why the payroll could not be read
    static constexpr int kFailed = 3;
    int stage = 0;       // 0 employees, 1 salary rows, 2 lines; kFailed: read no further
    std::size_t at = 0;  // the next employee to make a line for

    Line line_of(const EmployeeRow& e) {
        Line l;
        l.employee = e.ledger;
        l.cells[0] = employee_caption(e);
        l.cells[1] = works_in_text(*app, e);
        l.cells[2].assign(1, '-');  // no slip: a dash under Gross
        auto it = of_month.find(e.ledger);
        if (it != of_month.end()) {
            const SalaryRow& r = *it->second;
            l.slip = r.slip;
            if (r.slip != 0) {
                l.cells[2] = money_text(r.gross);
                l.cells[3] = money_text(r.net);
                l.cells[5] = wide_money(static_cast<__int128>(r.net) - r.paid, true);
                l.underpaid = r.paid < r.net;
            }
            if (r.paid != 0) l.cells[4] = money_text(r.paid);
            gross += r.gross;
            net += r.net;
            paid += r.paid;
        }
        return l;
    }

    // The next piece of the reading; true while more is left. A failure is
    // kept to be shown and ends the reading with nothing else.
    bool call() {
        if (stage == kFailed) return false;
        try {
            if (stage == 0) {
                employees = list_employees(app->books, month);
                stage = 1;
                return true;
            }
            if (stage == 1) {
                rows = salary_rows(app->books, month, month, 0);
                for (const SalaryRow& r : rows) {
                    if (r.month == month) {
                        of_month[r.employee] = &r;
                    } else {
                        advances += r.paid;
                        has_advances = true;
                    }
                }
                lines.reserve(employees.size());
                stage = 2;
            }
            for (const std::size_t end = std::min(at + kLinesPart, employees.size()); at < end; ++at)
                lines.push_back(line_of(employees[at]));
            return at < employees.size();
        } catch (const std::exception& ex) {
            Load none;
            none.app = app;
            none.month = month;
            none.failure = ex.what();
            none.stage = kFailed;
            *this = std::move(none);
            return false;
        }
    }

    bool step(StepState& st) {
        const bool more = StepClock(kStepTime).run([this] { return call(); });
        st.text = "Employees read";
        st.total = static_cast<int>(employees.size());
        st.done = static_cast<int>(at);
        return more;
    }
};

void SalaryList::set_load(Load& load) {
    employees = std::move(load.employees);
    rows = std::move(load.rows);
    lines = std::move(load.lines);
    gross = load.gross;
    net = load.net;
    paid = load.paid;
    advances = load.advances;
    has_advances = load.has_advances;
    failure = std::move(load.failure);
    measured_ = false;
    loaded = true;  // a failure is shown, not asked again at every paint
}

void SalaryList::start_load() {
    stopped_ = false;
    if (month == 0) month = first_month(*app);
    auto load = std::make_shared<Load>();
    load->app = app;
    load->month = month;
    // The month's employees are read at once; a large payroll's salaries
    // and lines are read behind the progress screen, the table empty
    // meanwhile.
    if (!load->call() || load->employees.size() <= salary_list_step_employees()) {
        while (load->call()) {
        }
        set_load(*load);
        return;
    }
    Load none;
    set_load(none);
    loaded = false;
    read_in_steps(
        *app, loading_, "Reading the salaries", [load](StepState& st) { return load->step(st); },
        [this, load] { set_load(*load); },
        [this] {
            loaded = true;  // Alt+F5 reads them again
            stopped_ = true;
        },
        "Stop reading the salaries?");
}

bool SalaryList::key(const Key& k) {
    if (k.vk != 0 && !k.ctrl && !k.alt && (k.vk == plat::VK_PRIOR || k.vk == plat::VK_NEXT)) {
        step_month(k.vk == plat::VK_PRIOR ? -1 : 1);
        return true;
    }
    return MScreen::key(k);
}

void SalaryList::make_all_slips() {
    App& a = *app;
    if (month == 0) month = first_month(a);
    int made = 0;
    std::string errors;
    for (const EmployeeRow& e : list_employees(a.books, month)) {
        if (e.salary == 0) continue;
        try {
            if (find_salary_slip(a.books, e.ledger, month) != 0) continue;
            make_full_slip(a.books, e.ledger, month);
            ++made;
        } catch (const std::exception& ex) {
            if (!errors.empty()) errors += "; ";
            errors += e.name + ": " + ex.what();
        }
    }
    loaded = false;
    std::string text = std::to_string(made) + " salary slips made for " + salary_month_text(month);
    if (!errors.empty()) text += " - " + errors;
    a.show_message(text, !errors.empty());
}

void SalaryList::draw(Painter& p, const plat::Rect& rc) {
    if (!loaded && !loading_) start_load();
    App* a = app;
    const int x0 = rc.x1, w = rc.width();
    int K = rc.y1 + 16 - scroll;

    kit.button(p, x0 + 20, K, 40, 36, "<", kStyleLight, [this] { step_month(-1); });
    p.text(x0 + 70, K, 200, 36, "Salary of " + salary_month_text(month), theme::text, kFontHeading, 'l');
    kit.button(p, x0 + 270, K, 40, 36, ">", kStyleLight, [this] { step_month(1); });
    // The actions at the right of the month; where the window leaves them
    // no room there they go on lines of their own under it, wrapping.
    struct Action {
        const char* caption;
        int width, style;
        std::function<void()> run;
    };
    const Action actions[] = {
        {"+ Employee", 130, kStyleOutline, [a] { a->push(make_emp_form(*a, 0, [](std::int64_t) {})); }},
        {"Make all slips", 150, kStyleAccent, [this] { make_all_slips(); }},
        {"Advance", 130, kStyleLight, [a] { a->push(make_pay_form(*a, 0, 0, 0)); }},
        {"Salary Register (all months)", 260, kStyleOutline,
         [a] {
             reports::RQuery q;
             q.key = "salreg";
             q.from = a->period_from;
             q.to = a->period_to;
             open_mreport(*a, q);
         }},
    };
    int ax = x0 + w - 720, ay = K;
    if (ax < x0 + 326) ax = x0 + 20, ay = K + 46;
    for (const Action& act : actions) {
        if (ax > x0 + 20 && ax + act.width > x0 + w - 20) ax = x0 + 20, ay += 46;
        kit.button(p, ax, ay, act.width, 36, act.caption, act.style, act.run);
        ax += act.width + 10;
    }
    K = ay;  // the table follows the last line of actions

    // The figures' columns are as wide as their amounts. The row buttons
    // follow the figures while the name keeps kMinNameW beside them; in a
    // narrower window they go on a second line of the row, and Works in,
    // then Paid give way where even the figures alone do not fit.
    const int n = static_cast<int>(lines.size());
    std::vector<Column> cols = {{"Employee", 0, 'l'}, {"Works in", 120, 'l'}, {"Gross", 105, 'r'}, {"Net", 105, 'r'},
                                {"Paid", 105, 'r'},   {"Balance", 105, 'r'}};
    measure(p);
    for (std::size_t c = 2; c < cols.size(); ++c) cols[c].width = std::max(cols[c].width, cell_need_[c]);
    int figures = 0;
    for (std::size_t c = 1; c < cols.size(); ++c) figures += cols[c].width;
    const bool below = w - 60 - figures - 236 < kMinNameW;
    if (!below) {
        cols.push_back({"", 236, 'l'});
        fit_columns(cols, w - 60);
        cols.pop_back();
    } else {
        cols[1].drop = 1;
        cols[4].drop = 2;
        fit_columns_to(cols, w - 60, kMinNameW);
    }
    const int row_h = below ? kSalRowH + kSalButtonsH : kSalRowH;
    const int rows_h = std::max(n, 1) * row_h;
    draw_card(p, x0 + 20, K + 52, w - 40, rows_h + 124);
    draw_header(p, x0 + 30, K + 64, cols);
    int y = K + 98;
    if (!failure.empty()) {
        // The payroll could not be read: say so, never an empty month.
        p.text(x0 + 40, y, w - 80, 36, failure, bad_colour(), kFontSemibold, 'l');
        y += row_h;
    } else if (n == 0) {
        // While the salaries are read, or when the reading was stopped, the
        // month is not an empty one.
        p.text(x0 + 40, y, w - 80, 36,
               loading_   ? "Reading the salaries..."
               : stopped_ ? "Stopped - the salaries were not read. Alt+F5 reads them again."
                          : "No employees yet - + Employee (Tally mode: Home > Salary > Employees)",
               theme::faint, kFontNormal, 'l');
        y += row_h;
    }
    const int m = month;
    // Only the lines in view are drawn (and get buttons): a payroll of a
    // thousand people would otherwise cost every frame a thousand rows.
    const int rows_top = y;
    const int first = std::clamp((rc.y1 - rows_top) / row_h, 0, n);  // the first line not wholly above
    y = rows_top + first * row_h;
    for (int i = first; i < n && y < rc.y2; ++i) {
        const Line& l = lines[static_cast<std::size_t>(i)];
        int x = x0 + 30;
        for (int c = 0; c < 6; ++c) {
            const Column& col = cols[static_cast<std::size_t>(c)];
            if (col.width <= 0) continue;  // given way to a narrow window
            std::uint32_t ink = theme::text;
            if (c == 5 && l.slip != 0) ink = l.underpaid ? bad_colour() : good_colour();
            p.text(x + 10, y, col.width - 20, 36, l.cells[c], ink, c == 0 ? kFontSemibold : kFontNormal, col.align);
            x += col.width;
        }
        int by = y + 3;
        if (below) x = x0 + 30, by = y + kSalRowH - 4;
        const std::int64_t emp = l.employee, slip = l.slip;
        kit.button(p, x + 4, by, 100, 30, slip ? "Edit slip" : "Make slip", slip ? kStyleLight : kStyleOutline,
                   [a, emp, m, slip] { a->push(make_slip_form(*a, emp, m, slip)); });
        kit.button(p, x + 112, by, 70, 30, "Pay", kStyleAccent, [a, emp, m] { a->push(make_pay_form(*a, emp, m, 0)); });
        kit.button(p, x + 190, by, 36, 30, "...", kStyleLight,
                   [a, emp] { a->push(make_emp_form(*a, emp, [](std::int64_t) {})); });
        p.hline(x0 + 38, x0 + w - 38, y + row_h - 1, soft_line_colour());
        y += row_h;
    }
    y = rows_top + n * row_h;
    if (failure.empty()) {
        p.text(x0 + 40, y + 4, 400, 30, "Total", theme::text, kFontSemibold, 'l');
        const __int128 balance = net - paid;
        const __int128 figures_of[4] = {gross, net, paid, balance};
        int x = x0 + 30 + cols[0].width + cols[1].width;
        for (int c = 0; c < 4; ++c) {
            const Column& col = cols[static_cast<std::size_t>(c) + 2];
            if (col.width <= 0) continue;
            std::uint32_t ink = theme::text;
            if (c == 3) ink = balance < 1 ? good_colour() : bad_colour();
            p.text(x + 10, y + 4, col.width - 20, 30, wide_money(figures_of[c], c == 3), ink, kFontSemibold, 'r');
            x += col.width;
        }
    }

    int y2 = K + 192 + rows_h;
    if (has_advances) {
        p.text(x0 + 20, y2, w - 40, 24,
               "Advances given in " + salary_month_text(month) + ": " + wide_money(advances) +
                   "  (recovered on a later slip)",
               theme::muted, kFontNormal, 'l');
        y2 += 30;
    }
    const int hint_lines =
        p.wrap_text(x0 + 20, y2, w - 40, 22, 3,
                    "PgUp / PgDn: previous / next month.  Make slip: salary for the days paid, PF / ESI / TDS, advance "
                    "recovered.  Pay: paid on, from, through whom, into whose account.",
                    theme::faint, kFontSmall);
    scroll_max = std::max(0, y2 + 18 + 22 * std::max(hint_lines, 1) + scroll - rc.y2);
}

void SalaryList::measure(Painter& p) {
    if (measured_) return;
    cell_need_.fill(0);
    const __int128 totals[4] = {gross, net, paid, net - paid};
    for (int c = 0; c < 4; ++c)
        cell_need_[static_cast<std::size_t>(c) + 2] = p.text_width(wide_money(totals[c], c == 3), kFontSemibold) + 20;
    // Figures alike but for their digits take the width of their shape with
    // every digit the font's widest one: a shape is measured once, not each
    // of a thousand employees' figures.
    char widest = '0';
    int widest_width = p.text_width(std::string(8, widest), kFontNormal);
    for (char d = '1'; d <= '9'; ++d) {
        const int w = p.text_width(std::string(8, d), kFontNormal);
        if (w > widest_width) widest = d, widest_width = w;
    }
    std::unordered_map<std::string, int> shapes;
    for (const Line& l : lines)
        for (std::size_t c = 2; c < 6; ++c) {
            std::string shape = l.cells[c];
            for (char& ch : shape)
                if (ch >= '0' && ch <= '9') ch = widest;
            const auto [it, fresh] = shapes.try_emplace(std::move(shape), 0);
            if (fresh) it->second = p.text_width(it->first, kFontNormal) + 20;
            cell_need_[c] = std::max(cell_need_[c], it->second);
        }
    measured_ = true;
}

std::unique_ptr<MScreen> make_salary_list(App& app) { return std::make_unique<SalaryList>(app); }

}  // namespace mui
