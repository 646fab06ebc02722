// The classic "Salary" menu: the Salary Register, the slip and payment forms,
// the month's slips of every employee in one run, and the employee list that
// opens the employee form; and the joins that let the home menu and the
// Modern salary screens open these screens.
#include "payroll/classic_screens.h"

#include <utility>

#include "app/app.h"
#include "books/books.h"
#include "payroll/payroll.h"
#include "quick/salary_month.h"
#include "ui/classic/menu.h"
#include "ui/classic/navigation.h"
#include "ui/modern/payroll_join.h"

namespace payroll {

namespace {

// A row that closes the menu or list before it opens what it names.
std::pair<std::string, std::function<void()>> closing_row(App& app, const std::string& label,
                                                           std::function<void()> open) {
    // The pop must come before open: open can push a screen, and a pop after it would take that
    // one off and leave the menu standing.
    App* a = &app;
    return {label, [a, open = std::move(open)] {
                a->pop();
                open();
            }};
}

}  // namespace

// One message covers the whole run: the count first, then a dash and the refusals joined by
// semicolons. Any refusal also turns on the second argument of show_message, even when some slips
// were made.
void make_month_slips(App& app, int month) {
    const sal::BulkSlips run = sal::make_bulk_slips(app.books, month);
    std::string text = std::to_string(run.made) + " salary slips made for " + salary_month_text(month);
    std::string errors;
    for (const std::string& e : run.errors) errors += (errors.empty() ? "" : "; ") + e;
    if (!errors.empty()) text += " - " + errors;
    app.show_message(text, !errors.empty());
}

void open_employee_list(App& app) {
    App* a = &app;
    MenuRows rows;
    rows.push_back(closing_row(app, "+ New Employee", [a] { a->push(make_emp_form(*a, 0, {})); }));
    for (const sal::Employee& e : sal::list_employees(app.books, 0)) {
        std::string label = e.name;
        if (!e.designation.empty()) label += "  (" + e.designation + ")";
        // Only the ledger id is captured, since e belongs to a list that is gone by the time a row
        // is picked.
        const std::int64_t id = e.ledger;
        rows.push_back(closing_row(app, label, [a, id] { a->push(make_emp_form(*a, id, {})); }));
    }
    app.push(classic::pick_list("Employees", rows));
}

void open_salary_menu(App& app) {
    App* a = &app;
    // Evaluated when a row is picked, not when the menu is built, so a slip or payment gets the
    // working month of that moment: 20250314 gives 202503.
    const auto working_month = [a] { return a->books.working_date / 100; };
    MenuRows rows;
    rows.push_back(closing_row(app, "Salary Register", [a] { classic::open_report(*a, "salreg"); }));
    rows.push_back(closing_row(app, "Make Salary Slip",
                               [a, working_month] { a->push(make_slip_form(*a, 0, working_month(), 0)); }));
    rows.push_back(closing_row(app, "Make Slips for all Employees (this month)",
                               [a, working_month] { make_month_slips(*a, working_month()); }));
    rows.push_back(closing_row(app, "Pay Salary",
                               [a, working_month] { a->push(make_pay_form(*a, 0, working_month(), 0)); }));
    // The same form as Pay Salary; month 0 makes it open with the advance text in place of a
    // month.
    rows.push_back(closing_row(app, "Salary Advance", [a] { a->push(make_pay_form(*a, 0, 0, 0)); }));
    rows.push_back(closing_row(app, "Employees", [a] { open_employee_list(*a); }));
    app.push(classic::make_menu("Salary", rows, true));
}

void install_classic_screens() {
    classic::salary_menu_hook() = open_salary_menu;
    // Taken by reference, because filling a copy would leave the real hooks unset. Each lambda
    // below hands the classic form over as a plain Screen, and the caller becomes its owner.
    mui::PayrollHooks& h = mui::payroll_hooks();
    h.make_emp_form = [](App& app, std::int64_t employee, std::function<void(std::int64_t)> done) {
        return std::unique_ptr<Screen>(make_emp_form(app, employee, std::move(done)));
    };
    h.make_slip_form = [](App& app, std::int64_t employee, int month, std::int64_t voucher) {
        return std::unique_ptr<Screen>(make_slip_form(app, employee, month, voucher));
    };
    h.make_pay_form = [](App& app, std::int64_t employee, int month, std::int64_t voucher) {
        return std::unique_ptr<Screen>(make_pay_form(app, employee, month, voucher));
    };
}

}  // namespace payroll
