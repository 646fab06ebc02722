// The budget form: name, period and a pop-up grid of lines, each an amount
// for one group or one ledger. A line that names neither is refused with its
// name rather than dropped; every check runs before anything is written.
#include "ui/classic/masters/budget_form.h"

#include <stdexcept>

#include "app/app.h"
#include "books/budget_store.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "ui/classic/grid_popup.h"
#include "ui/classic/masters/amounts.h"
#include "ui/classic/masters/forms.h"

namespace classic::masters {

namespace {

using Rows = std::vector<std::map<std::string, std::string>>;

// Only the count goes into the form's values. The rows themselves live in the shared Rows.
std::string lines_text(const Rows& rows) { return std::to_string(rows.size()) + " line(s)"; }

// The grid gets a copy of the shared rows, and its on_accept alone writes them back. Until then
// nothing edited in the pop-up reaches the form, and the books change only in budget_save.
void open_lines_grid(App& app, FormEditor& form, const std::shared_ptr<Rows>& rows) {
    auto grid = std::make_unique<GridPopup>();
    grid->title_text = "Budgets under '" + form.values["name"] + "'";
    App* a = &app;
    GridCol name{"name", "Group / Ledger", kList, 240, 'l'};
    name.list = [a](int) { return budget_account_list(*a); };
    name.list_title = "Groups and Ledgers";
    GridCol type{"type", "Type of Budget", kList, 170, 'l'};
    type.list = [](int) { return budget_type_list(); };
    type.list_title = "Budget Type";
    grid->cols = {name, type, GridCol{"amt", "Amount", kAmount, 140, 'r'}};
    grid->rows = *rows;
    // The callback keeps a bare pointer to the form, so the form has to outlive the grid. The rows
    // are held by shared_ptr and need no such order.
    FormEditor* f = &form;
    grid->on_accept = [rows, f](GridPopup& g) {
        *rows = g.rows;
        f->values["lines"] = lines_text(*rows);
    };
    app.push(std::move(grid));
}

// Builds the whole record before save_budget, so a throw on the last row leaves the books as they
// were. An id of 0 stands for a new budget.
void budget_save(App& app, FormEditor& fe, std::int64_t id, const Done& done, const Rows& rows) {
    Books& b = app.books;
    auto& v = fe.values;
    const char* ws = " \t\r\n";
    // A name of spaces, tabs or line ends alone is refused. Any other name is stored as typed,
    // outer spaces included.
    if (v["name"].find_first_not_of(ws) == std::string::npos) throw std::runtime_error("Name cannot be blank");
    BudgetRecord rec;
    rec.id = id;
    rec.name = v["name"];
    rec.from = parse_date_text(v["from"], b.working_date);
    rec.to = parse_date_text(v["to"], b.working_date);
    // A date of 0 counts as no date. Equal dates pass, giving a period of one day.
    if (rec.from == 0 || rec.to == 0 || rec.to < rec.from) throw std::runtime_error("Enter a valid budget period");
    for (const auto& row : rows) {
        // The row is const, so operator[] cannot be used; a column the row lacks reads as empty
        // text.
        auto text = [&row](const char* key) {
            auto it = row.find(key);
            return it == row.end() ? std::string() : it->second;
        };
        const std::string name = text("name");
        if (trim(name).empty()) continue;
        BudgetLine l;
        // Groups are tried first, so a name that fits both is booked on the group. The kind
        // written here decides which table budget_form looks the id up in.
        if (const Group* g = b.group_by_name(name)) {
            l.kind = "group";
            l.ref = g->id;
        } else if (const Ledger* led = b.ledger_by_name(name)) {
            l.kind = "ledger";
            l.ref = led->id;
        } else {
            throw std::runtime_error("'" + name + "' is neither a group nor a ledger");
        }
        l.btype = text("type").empty() ? "On Nett Transactions" : text("type");
        l.amount = parse_amount(text("amt"));
        rec.lines.push_back(l);
    }
    save_budget(b, rec);
    // Comes last because it pops the form; a throw further up never gets this far.
    master_saved(app, "budget", id == 0, rec.name, done);
}

}  // namespace

// The lines do not fit the form's text values, so they sit in one shared vector: filled here,
// replaced by the grid, read by the save.
std::unique_ptr<Screen> budget_form(App& app, const std::string&, std::int64_t id, Done done, const std::string& name) {
    Books& b = app.books;
    auto form = std::make_unique<FormEditor>();
    FormEditor* f = form.get();
    form->title_text = id ? "Budget Alteration" : "Budget Creation";
    auto rows = std::make_shared<Rows>();
    BudgetRecord rec;
    if (id) {
        if (!load_budget(b, id, rec)) throw std::runtime_error("Budget not found");
        for (const BudgetLine& l : rec.lines) {
            std::string n;
            if (l.kind == "group") {
                if (const Group* g = b.group_by_id(l.ref)) n = g->name;
            } else if (const Ledger* led = b.ledger_by_id(l.ref)) {
                n = led->name;
            }
            // Amounts pass through the grid as text: format_paise writes them here and
            // parse_amount reads them back in budget_save.
            rows->push_back({{"name", n}, {"type", l.btype}, {"amt", format_paise(l.amount, true)}});
        }
    } else {
        rec.name = name;
        rec.from = b.company.fy_from;
        // Dates are numbers of the form yyyymmdd, so adding 10000 moves one year on: 20240401
        // becomes 20250401, and a day less is 20250331.
        rec.to = add_days(b.company.fy_from + 10000, -1);  // the year starts on the 1st of a month
    }
    auto& v = form->values;
    v["name"] = rec.name;
    v["from"] = date_text(rec.from);
    v["to"] = date_text(rec.to);
    v["lines"] = lines_text(*rows);
    form->fields.push_back(FormField("name", "Name", kText));
    form->fields.push_back(FormField("from", "Period of budget: From", kDate));
    form->fields.push_back(FormField("to", "To", kDate));
    FormField lines("lines", "Set budgets of Groups / Ledgers", kText);
    App* a = &app;
    lines.then = [a, f, rows] { open_lines_grid(*a, *f, rows); };
    form->fields.push_back(lines);
    // The rows are dereferenced when the form is accepted, not now, so the save sees what the grid
    // last wrote. The captured shared_ptr keeps them alive after this function returns.
    form->on_accept = [a, id, done, rows](FormEditor& fe) { budget_save(*a, fe, id, done, *rows); };
    if (id) form->on_delete = [a, id] { a->books.delete_master("budget", id); };
    return form;
}

}  // namespace classic::masters
