// Payroll's install function: the Salary Register in the report dispatcher
// (Enter on a slip's line opens the slip form), the payroll records emptied with
// every deleted voucher, the moves a crash left finished on entering a
// company, and the Modern mode's payroll joins.
#include "payroll/install.h"

#include "app/app.h"
#include "app/entry_steps.h"
#include "books/books.h"
#include "books/voucher_hooks.h"
#include "foundation/numbers.h"
#include "payroll/classic_screens.h"
#include "payroll/payroll.h"
#include "reports/report.h"
#include "reports/tracker_hook.h"
#include "ui/modern/payroll_join.h"

namespace payroll {

namespace {

mui::EmployeeRow employee_row(const sal::Employee& e) {
    mui::EmployeeRow r;
    r.ledger = e.ledger;
    r.name = e.name;
    r.designation = e.designation;
    r.phone = e.phone;
    r.salary = e.salary;
    r.branch = e.branch;
    r.tender = e.tender;
    r.joined = e.joined;
    r.left = e.left;
    return r;
}

mui::SalaryRow salary_row(const sal::RegisterRow& r) {
    mui::SalaryRow s;
    s.employee = r.employee;
    s.name = r.name;
    s.month = r.month;
    s.slip = r.slip;
    s.gross = r.gross;
    s.deductions = sal::add_paise(r.gross, -r.net);
    s.net = r.net;
    s.paid = r.paid;
    s.paid_on = r.paid_on;
    s.paid_from = r.from_id;
    s.through = r.through_id;
    return s;
}

// Enter on a report line of a salary slip's voucher (the Salary Register's,
// or the Day Book's) opens the slip form, which keeps the slip's record and
// its Journal together; any other line goes to the line hook found at
// install (the GST module's).
struct SlipLineHook {
    reports::TrackerLineHook before;
    bool operator()(App& app, const std::string& link) const {
        if (link.rfind("voucher:", 0) == 0) {
            const std::int64_t voucher = parse_int64(std::string_view(link).substr(8));
            bool slip = false;
            if (voucher > 0 && sal::is_salary_voucher(app.books, voucher, &slip) && slip) {
                app.push(make_slip_form(app, 0, 0, voucher));
                return true;
            }
        }
        return before && before(app, link);
    }
};

// Installing again (after the GST module set its hook afresh) wraps the new
// hook once.
void take_slip_lines() {
    reports::TrackerLineHook& hook = reports::tracker_line_hook();
    if (hook.target<SlipLineHook>() != nullptr) return;
    hook = SlipLineHook{hook};
}

}  // namespace

void install() {
    reports::add_report_builder("salreg", [](Books& books, const reports::RQuery& q) {
        return sal::salary_register(books, q.from, q.to, q.id);
    });
    take_slip_lines();
    voucher_delete_hooks()["salary"] = sal::forget_salary_voucher;
    company_entry_steps()["salary moves"] = [](App& app) {
        std::string errors;
        sal::finish_moves(app.books, &errors);
        if (!errors.empty()) throw std::runtime_error(errors);
    };

    mui::PayrollHooks& h = mui::payroll_hooks();
    h.list_employees = [](Books& books, int month) {
        std::vector<mui::EmployeeRow> out;
        for (const sal::Employee& e : sal::list_employees(books, month)) out.push_back(employee_row(e));
        return out;
    };
    h.salary_rows = [](Books& books, int first, int last, std::int64_t employee) {
        std::vector<mui::SalaryRow> out;
        for (const sal::RegisterRow& r : sal::salary_rows(books, first, last, employee)) out.push_back(salary_row(r));
        return out;
    };
    h.find_salary_slip = sal::find_salary_slip;
    install_classic_screens();
    h.make_full_slip = [](Books& books, std::int64_t employee, int month) {
        sal::Slip s = sal::salary_slip_for(books, employee, month, -1);
        sal::make_salary_slip(books, s);
    };
}

}  // namespace payroll
