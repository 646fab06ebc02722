// The depreciation posting form of the Auto Entry menu: a financial year and
// the journal's date; accepting posts one Journal for every fixed asset and
// replaces an earlier automatic one of the same year.
#include <stdexcept>

#include "app/app.h"
#include "app/joins.h"
#include "autoentry/menu.h"
#include "books/books.h"
#include "foundation/dates.h"
#include "ui/classic/form_editor.h"
#include "ui/classic/masters/amounts.h"

namespace autoentry {

// First and last day of the financial year that holds `period_to`, as yyyymmdd numbers; only the
// month and day of `fy_from` matter. With 20240210 and 20200401 the first guess 20240401 is too
// late, so the year runs from 20230401 to 20240331.
std::pair<int, int> depreciation_year(int period_to, int fy_from) {
    int start = period_to / 10000 * 10000 + fy_from % 10000;
    if (period_to < start) start -= 10000;
    // Goes through day numbers because subtracting 1 from 20240401 would not give a date.
    const int end = date_from_days(days_from_date(start + 10000) - 1);
    return {start, end};
}

void open_depreciation_form(App& app) {
    const auto [from, to] = depreciation_year(app.period_to, app.books.company.fy_from);
    auto form = std::make_unique<FormEditor>();
    form->title_text = "Auto Entry: Depreciation";
    form->popup = true;
    form->popup_width = 720;
    form->values = {{"from", date_text(from)}, {"to", date_text(to)}, {"date", date_text(to)}};
    const std::pair<const char*, const char*> fields[] = {
        {"from", "Year from"}, {"to", "Year to"}, {"date", "Date of the journal"}};
    for (const auto& [key, label] : fields) {
        FormField f(key, label, classic::kDate, 0);
        f.width = 260;
        form->fields.push_back(std::move(f));
    }
    form->notes = {
        "Assets: Fixed Assets ledgers with 'Activate depreciation' = Yes (rate, WDV / SLM, half rate under "
        "180 days).",
        "One Journal: Dr Depreciation (Indirect Expenses, created if missing), Cr each asset. Posting again "
        "replaces it.",
    };
    form->show_notes = true;
    // The callback runs after this function has returned, so it keeps its own pointer to the App,
    // which must outlive the form.
    App* a = &app;
    form->on_accept = [a](FormEditor& f) { post_depreciation_action(*a, f); };
    app.push(std::move(form));
}

// Throws on bad dates before anything is posted or the form is closed, so the user can correct
// them.
void post_depreciation_action(App& app, FormEditor& form) {
    Books& b = app.books;
    const int reference = b.working_date;
    const int from = classic::parse_date_text(form.values["from"], reference);
    const int to = classic::parse_date_text(form.values["to"], reference);
    const int date = classic::parse_date_text(form.values["date"], reference);
    // 0 stands for a date that could not be read; a year of a single day is accepted.
    if (from == 0 || to == 0 || date == 0 || to < from) throw std::runtime_error("Enter valid dates");
    // Only the journal's own date is held to the current period; the year may reach outside it.
    if (date < app.period_from || date > app.period_to)
        throw std::runtime_error("The journal date must be inside the current period (Alt+F2)");
    // Posted before the pop, so a failure here leaves the form open; `form` is not used after the
    // pop.
    const std::int64_t id = b.post_depreciation(from, to, date);
    app.pop();
    if (id == 0) {
        app.show_message("Nothing to post: no asset has depreciation for this year", true);
        return;
    }
    app.show_message("Depreciation journal saved");
    // Without a screen for the voucher, the message alone tells of the saved journal.
    if (auto s = make_voucher_screen(app, "", id)) app.push(std::move(s));
}

}  // namespace autoentry
