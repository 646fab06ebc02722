// The payroll hooks of the Modern screens and the month text of salary rows.
#include "ui/modern/payroll_join.h"

#include <stdexcept>

#include "app/screen.h"
#include "ui/modern/helpers.h"

namespace mui {

// Holds one process-wide set of payroll hooks and routes each payroll call of the screens through
// it. The set is created empty on first use and handed out by reference, so a hook assigned
// through it serves later calls. Each wrapper looks its hook up at the time of the call and passes
// it through need(), so a hook may be filled after the screens exist.
PayrollHooks& payroll_hooks() {
    static PayrollHooks h;
    return h;
}

namespace {

template <typename F>
const F& need(const F& f) {
    // Without this test an empty std::function would throw std::bad_function_call, whose text
    // means nothing to a user.
    if (!f) throw std::runtime_error(kPayrollMissing);
    return f;
}

}  // namespace

std::vector<EmployeeRow> list_employees(Books& books, int month) {
    return need(payroll_hooks().list_employees)(books, month);
}
std::vector<SalaryRow> salary_rows(Books& books, int first, int last, std::int64_t employee) {
    return need(payroll_hooks().salary_rows)(books, first, last, employee);
}
std::int64_t find_salary_slip(Books& books, std::int64_t employee, int month) {
    return need(payroll_hooks().find_salary_slip)(books, employee, month);
}
void make_full_slip(Books& books, std::int64_t employee, int month) {
    need(payroll_hooks().make_full_slip)(books, employee, month);
}
std::unique_ptr<Screen> make_emp_form(App& app, std::int64_t employee, std::function<void(std::int64_t)> done) {
    return need(payroll_hooks().make_emp_form)(app, employee, std::move(done));
}
std::unique_ptr<Screen> make_slip_form(App& app, std::int64_t employee, int month, std::int64_t voucher) {
    return need(payroll_hooks().make_slip_form)(app, employee, month, voucher);
}
std::unique_ptr<Screen> make_pay_form(App& app, std::int64_t employee, int month, std::int64_t voucher) {
    return need(payroll_hooks().make_pay_form)(app, employee, month, voucher);
}

std::string salary_month_text(int month) {
    static const char* const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // 202701 gives m = 1 and, further down, 2027 % 100 = 27, so "Jan-27".
    const int m = month % 100;
    // A negative month marks an advance; a month part outside 1 to 12, as in 202713, gets the same
    // text and never indexes past names.
    if (month <= 0 || m < 1 || m > 12) return "Advance";
    char out[16];
    format_into(out, sizeof out, "%s-%02d", names[m - 1], month / 100 % 100);
    return out;
}

}  // namespace mui
