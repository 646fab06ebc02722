// GST details history: the text operations, the dates form and the grid.
#include "ui/classic/masters/gst_history.h"

#include <algorithm>

#include "app/app.h"
#include "foundation/dates.h"
#include "foundation/text.h"
#include "ui/classic/grid_popup.h"
#include "ui/classic/masters/amounts.h"

namespace classic::masters {

// Turns a dated history text into rows and back, and changes it for one period or row by row in a
// grid. ask_applicable and edit_history only gather input: the first hands two dates to its
// callback, the second leaves a new text in the form's "__hist" value. A master's save then passes
// both to gst_hist_for_save, where the grid's text wins over a dated change. The lookups depend on
// rows in ascending date order, with date 0 standing for the beginning.
std::vector<std::string> split_bars(const std::string& text) {
    std::vector<std::string> out(1);
    for (char c : text) {
        if (c == '|')
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

std::vector<GstHistRow> gst_hist_parse(const std::string& text) { return parse_gst_hist(text); }

std::string gst_hist_join(const std::vector<GstHistRow>& rows) {
    std::string out;
    for (const GstHistRow& r : rows) {
        // A row writes at least the digits of its date, so an empty text here means the first row.
        if (!out.empty()) out += ';';
        out += std::to_string(r.date);
        for (const std::string& v : r.fields) out += "|" + v;
    }
    return out;
}

namespace {

// Needs ascending rows, because each match overwrites the one before. With rows dated 0, 20 and 50
// and date 30, the row of 20 remains. The test for an empty result lets the first row cover dates
// before it.
std::vector<std::string> in_force(const std::vector<GstHistRow>& rows, int date) {
    std::vector<std::string> taken;
    for (const GstHistRow& r : rows)
        if (r.date <= date || taken.empty()) taken = r.fields;
    return taken;
}

// Stable, so of two rows with the same date the later one stays later and wins in in_force.
void sort_rows(std::vector<GstHistRow>& rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const GstHistRow& a, const GstHistRow& b) { return a.date < b.date; });
}

}  // namespace

std::vector<std::string> gst_hist_at(const std::string& text, int date) { return in_force(gst_hist_parse(text), date); }

std::string gst_hist_apply(const std::string& text, int from, int upto, const std::string& before,
                           const std::string& now) {
    std::vector<GstHistRow> rows = gst_hist_parse(text);
    // Without a beginning row the new values would become the first row and so also cover dates
    // before `from`.
    if (rows.empty()) rows.push_back(GstHistRow{0, split_bars(before)});
    int after = 0;
    std::vector<std::string> restore;
    if (upto != 0) {
        // If 5% becomes 12% from 1 April up to 30 June in an empty history, the result is 5 from
        // the beginning, 12 from 1 April and 5 again from 1 July. The returning values are read
        // before the rows inside the period are dropped, as one of those may be the source.
        after = add_days(upto, 1);
        restore = in_force(rows, after);
    }
    std::vector<GstHistRow> kept;
    for (GstHistRow& r : rows) {
        // The new values replace what was dated within the period, but the beginning row stays.
        const bool in_period = r.date != 0 && r.date >= from && (upto == 0 || r.date <= upto);
        if (!in_period) kept.push_back(std::move(r));
    }
    bool after_taken = false;
    // A row already dated the day after the period says what holds from then on, so no second one
    // is added.
    for (const GstHistRow& r : kept)
        if (r.date == after) after_taken = true;
    kept.push_back(GstHistRow{from, split_bars(now)});
    if (upto != 0 && !after_taken) kept.push_back(GstHistRow{after, restore});
    // The new rows were appended at the end, so the order must be restored before joining.
    sort_rows(kept);
    return gst_hist_join(kept);
}

std::optional<std::string> gst_hist_for_save(const std::string& typed, bool apply, const std::string& text,
                                             int from, int upto, const std::string& before, const std::string& now) {
    // An empty string as result clears the stored history, while nullopt further down leaves it as
    // it is.
    if (!typed.empty()) return typed == "-" ? std::string() : typed;
    if (apply) return gst_hist_apply(text, from, upto, before, now);
    return std::nullopt;
}

void ask_applicable(App& app, const std::string& what, std::function<void(int, int)> done) {
    auto form = std::make_unique<FormEditor>();
    form->title_text = "Applicable";
    form->popup = true;
    form->popup_width = 620;
    form->label_width = 300;
    form->prompt.clear();
    FormField d("d", "New " + what + " applies from", kDate);
    FormField t("t", "up to (blank = onwards)", kDate);
    form->fields = {d, t};
    form->values["d"] = stored_date_text(app.books.working_date);
    form->values["t"] = "";
    App* a = &app;
    form->on_accept = [a, done](FormEditor& f) {
        const int wd = a->books.working_date;
        const int from = parse_date_text(f.values["d"], wd);
        const bool has_to = !trim(f.values["t"]).empty();
        // A date that cannot be read also comes back as 0, so blank is told apart first; otherwise
        // a mistyped end date would mean onwards.
        const int to = has_to ? parse_date_text(f.values["t"], wd) : 0;
        if (from == 0) throw std::runtime_error("Enter a valid date");
        if (has_to && (to == 0 || to < from)) throw std::runtime_error("Up to must be on or after the From date");
        // The popup goes first, because `done` may work on the screen below, as the item save does
        // with run_again.
        a->pop();
        done(from, to);
    };
    app.push(std::move(form));
}

void edit_history(App& app, FormEditor& form, const std::vector<std::pair<std::string, std::string>>& columns,
                  std::function<std::string()> stored_text, int at_date, const std::string& at_column) {
    auto grid = std::make_unique<GridPopup>();
    grid->title_text = "GST details history (each line applies from its date)";
    grid->esc = GridPopup::EscAction::Discard;
    // A text column, so that "(beginning)" passes the cell; the accept reads the dates.
    grid->cols.push_back(GridCol{"from", "Applicable from", kText, 120, 'l'});
    for (const auto& [key, title] : columns) grid->cols.push_back(GridCol{key, title, kText, key == "gstin" ? 170 : 110, 'l'});
    // Rows accepted earlier but not yet saved come before the stored ones. "-" is cleared only
    // after the fallback, so a history the user emptied does not return from the store.
    std::string text = form.values["__hist"];
    if (text.empty()) text = stored_text ? stored_text() : std::string();
    if (text == "-") text.clear();
    int at_row = 0;
    for (const GstHistRow& r : gst_hist_parse(text)) {
        // The size before the push is this row's index. The last dated row that fits wins, and 0
        // remains when none does.
        if (r.date <= at_date && r.date != 0) at_row = static_cast<int>(grid->rows.size());
        std::map<std::string, std::string> row;
        row["from"] = r.date == 0 ? "(beginning)" : stored_date_text(r.date);
        for (std::size_t i = 0; i < columns.size(); ++i) row[columns[i].first] = i < r.fields.size() ? r.fields[i] : "";
        grid->rows.push_back(row);
    }
    App* a = &app;
    FormEditor* f = &form;
    grid->on_accept = [a, f, columns](GridPopup& g) {
        std::vector<GstHistRow> rows;
        for (std::size_t i = 0; i < g.rows.size(); ++i) {
            const std::string from = trim(g.cell_text(static_cast<int>(i), "from"));
            bool empty = from.empty();
            for (const auto& c : columns) empty = empty && trim(g.cell_text(static_cast<int>(i), c.first)).empty();
            if (empty) continue;
            GstHistRow r;
            // A blank date or one such as "(beginning)" is not parsed, and the row keeps its
            // default date.
            if (!from.empty() && from[0] != '(') {
                r.date = parse_date_text(from, a->books.working_date);
                if (r.date == 0) throw std::runtime_error("Not a date: " + from);
            }
            for (const auto& c : columns) r.fields.push_back(trim(g.cell_text(static_cast<int>(i), c.first)));
            rows.push_back(std::move(r));
        }
        sort_rows(rows);
        // An empty value would count as no edit in gst_hist_for_save and keep the stored rows,
        // hence "-". It is written after the loop, so a bad date leaves the form's value
        // unchanged.
        f->values["__hist"] = rows.empty() ? "-" : gst_hist_join(rows);
        f->dirty = true;
        a->show_message("History changed - saved with the master (Ctrl+A)");
    };
    // The raw pointer is taken before ownership moves to the app.
    GridPopup* shown = grid.get();
    app.push(std::move(grid));
    if (!at_column.empty()) {
        shown->rebuild();
        shown->focus(std::to_string(at_row) + ":" + at_column);
    }
}

}  // namespace classic::masters
