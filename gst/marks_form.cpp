// The statutory marks form and its save, and the opener of tracker and ITC
// register lines that the report viewers ask before their own drill-down.
#include "gst/marks_form.h"

#include <utility>

#include "app/app.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "gst/tracker.h"
#include "ui/classic/commit_rules.h"
#include "ui/classic/form_editor.h"
#include "ui/classic/masters/amounts.h"

namespace gst {

namespace {

constexpr const char* kStatLink = "statmark:";
constexpr const char* kItcLink = "itcmark:";

// The date read from a form value; 0 when empty or not a date.
int form_date(const FormEditor& form, const std::string& key, int working_date) {
    // An absent key, an empty text and an unreadable date all come out as 0, which the mark stores
    // as "no date"; a mistyped date therefore clears the stored one instead of stopping the save.
    const auto it = form.values.find(key);
    return it == form.values.end() || it->second.empty() ? 0 : parse_mark_date(it->second, working_date);
}

std::string form_text(const FormEditor& form, const std::string& key) {
    const auto it = form.values.find(key);
    return it == form.values.end() ? std::string() : it->second;
}

}  // namespace

// The function-local static is built on the first call, so code that installs the opener during
// start-up finds it ready whatever the initialisation order. The reference lets the caller assign
// to it.
std::function<bool(App&, const std::string&)>& itc_line_opener() {
    static std::function<bool(App&, const std::string&)> opener;
    return opener;
}

bool open_tracker_line(App& app, const std::string& key) {
    // rfind with position 0 is a starts-with test. For "statmark:GST:202604" the rest is
    // "GST:202604", split at its first colon into the head "GST" and the month 202604.
    if (key.rfind(kStatLink, 0) == 0) {
        const std::string rest = key.substr(std::char_traits<char>::length(kStatLink));
        const std::size_t colon = rest.find(':');
        const std::string head = rest.substr(0, colon);
        const int month = colon == std::string::npos ? 0 : parse_int(rest.substr(colon + 1));
        app.push(mark_form(app, head, month));
        return true;
    }
    // The opener is tested before the call because calling an empty std::function throws. It gets
    // the whole key, prefix included.
    if (key.rfind(kItcLink, 0) == 0) return itc_line_opener() && itc_line_opener()(app, key);
    return false;
}

std::unique_ptr<FormEditor> mark_form(App& app, const std::string& head, int month) {
    Books& books = app.books;
    auto form = std::make_unique<FormEditor>();
    form->title_text = head + " for " + month_text(month) + " - filed / paid";
    form->popup = true;
    form->popup_width = 640;

    const StatMark mark = get_stat_mark(books, head, month);
    std::int64_t liability = 0;
    // The month serves as both ends of the range; a head without a row leaves the liability at 0.
    for (const StatLine& l : statutory_rows(books, month, month, books.working_date))
        if (l.head == head) liability = l.liability;
    // A stored amount wins over the books' liability. With 0 stored and a liability of 1250000
    // paise the form proposes 1250000.
    const std::int64_t proposed = mark.amount != 0 ? mark.amount : liability;
    form->values = {
        {"due", date_text(stat_due_date(head, month))},
        {"liab", format_paise(liability)},
        {"filed", date_text(mark.filed)},
        {"paid", date_text(mark.paid)},
        {"amt", format_paise(proposed, true)},
        {"challan", mark.challan},
        {"note", mark.note},
    };

    add_field(form->fields, "due", "Due on", classic::kReadOnly);
    add_field(form->fields, "liab", "Liability in the books", classic::kReadOnly);
    // For other heads the stored filed date has no field but stays in form->values, where
    // mark_accept looks it up.
    if (head == "GST") add_field(form->fields, "filed", "Return (3B) filed on", classic::kDate);
    add_field(form->fields, "paid", "Paid on", classic::kDate);
    add_field(form->fields, "amt", "Amount paid", classic::kAmount);
    add_field(form->fields, "challan", "Challan / CIN / ARN no.", classic::kText);
    add_field(form->fields, "note", "Note", classic::kText).width = 360;

    // The head and month are captured by value because the action runs after mark_form has
    // returned.
    App* a = &app;
    form->on_accept = [a, head, month](FormEditor& f) { mark_accept(*a, f, head, month); };
    return form;
}

void mark_accept(App& app, FormEditor& form, const std::string& head, int month) {
    const int working_date = app.books.working_date;
    StatMark mark;
    mark.filed = form_date(form, "filed", working_date);
    mark.paid = form_date(form, "paid", working_date);
    // A text that does not read as an amount leaves 0.
    mark.amount = mark.paid == 0 ? 0 : classic::parse_amount(form_text(form, "amt"));
    mark.challan = form_text(form, "challan");
    mark.note = form_text(form, "note");
    // Storing comes before closing, so an exception here leaves the form open with what was typed.
    set_stat_mark(app.books, head, month, std::move(mark));
    app.pop();  // the tracker below is refreshed and shows the new status
    app.show_message(head + " " + month_text(month) + " saved");
}

int parse_mark_date(const std::string& text, int working_date) {
    return classic::parse_date_text(text, working_date);
}

// The reference points into the vector and the next add_field may reallocate it, so change the
// field at once, as mark_form does with the note's width.
FormField& add_field(std::vector<FormField>& fields, const std::string& key, const std::string& label, int kind) {
    return fields.emplace_back(key, label, kind, 0);
}

}  // namespace gst
