// The one-value pop-up, the "Change Period" pop-up and the typed-date reader.
// Both forms close themselves before they call back, so what the callback
// opens is pushed in their place.
#include "ui/classic/input_forms.h"

#include <stdexcept>
#include <vector>

#include "app/app.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/text.h"

namespace classic {

namespace {

// The first day of the financial year (beginning month and day of fy_from)
// that holds date c.
int year_start_for(int c, int fy_from) {
    const int md = fy_from % 10000;
    int e = (c / 10000) * 10000 + md;
    if (e > c) e -= 10000;
    return e;
}

// The day before the same month and day one year after `start`.
int year_end_after(int start) { return add_days(start + 10000, -1); }

}  // namespace

std::unique_ptr<FormEditor> make_input(App& app, const std::string& title, const std::string& label,
                                       const std::string& value, std::function<void(const std::string&)> done) {
    (void)app;
    auto f = std::make_unique<FormEditor>();
    f->title_text = title;
    f->popup = true;
    f->popup_width = 520;
    f->prompt.clear();
    f->values["x"] = value;
    FormField field("x", label, kText);
    field.width = 260;
    if (label.find("Date") != std::string::npos) {
        field.kind = kDate;
        field.width = 150;
        f->popup_width = 300;
        f->label_width = 70;
    }
    f->fields.push_back(field);
    f->on_accept = [done = std::move(done)](FormEditor& form) {
        const std::string text = form.values["x"];
        App* a = form.app;
        a->pop();
        if (done) done(text);
    };
    return f;
}

std::unique_ptr<FormEditor> make_period(App& app, int* from, int* to, std::function<void()> done) {
    auto f = std::make_unique<FormEditor>();
    f->title_text = "Change Period";
    f->popup = true;
    f->popup_width = 340;
    f->label_width = 70;
    f->prompt.clear();
    f->values["from"] = "";
    f->values["to"] = "";
    FormField ff("from", "From", kDate);
    ff.width = 150;
    FormField ft("to", "To", kDate);
    ft.width = 150;
    f->fields = {ff, ft};
    f->notes = {"Now: " + date_text(*from) + " to " + date_text(*to)};
    f->show_notes = true;
    App* a = &app;
    f->on_accept = [a, from, to, done = std::move(done)](FormEditor& form) {
        const std::string from_text = trim(form.values["from"]);
        const std::string to_text = trim(form.values["to"]);
        int c = parse_date_text(to_text, *to);
        if (c == 0) c = *to;
        if (c == 0) c = a->today;
        const int fy_from = a->books.company.fy_from;
        const int e = year_start_for(c, fy_from);
        int u = 0, v = 0;
        if (!from_text.empty()) u = parse_date_text(from_text, *from);
        else u = std::max(a->books.company.books_from, e);
        if (!to_text.empty()) v = parse_date_text(to_text, *to);
        else if (!from_text.empty()) v = u ? year_end_after(year_start_for(u, fy_from)) : 0;
        else v = year_end_after(e);
        if (u == 0 || v == 0 || v < u) throw std::runtime_error("Enter a valid period");
        *from = u;
        *to = v;
        form.app->pop();
        if (done) done();
    };
    return f;
}

}  // namespace classic
