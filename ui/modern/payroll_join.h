#pragma once
// What the Modern screens read and open of the payroll, which a later part of
// the program builds: its records as these screens see them, and one hook per
// operation. An empty hook throws "Payroll is not available in this build
// yet" (never an empty list that would read as "nothing due").
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class App;
class Books;
class Screen;

namespace mui {

// An employee's payroll profile.
struct EmployeeRow {
    std::int64_t ledger = 0;
    std::string name, designation, phone;
    std::int64_t salary = 0;  // monthly, paise
    std::int64_t branch = 0, tender = 0;
    int joined = 0, left = 0;  // yyyymmdd; 0 = not limited
};

// One salary row of an employee and a month (an advance carries the negative
// of the month it was paid in).
struct SalaryRow {
    std::int64_t employee = 0;
    std::string name;
    int month = 0;  // yyyymm
    std::int64_t slip = 0;  // the slip's voucher id; 0 none
    std::int64_t gross = 0, deductions = 0, net = 0, paid = 0;  // paise
    int paid_on = 0;
    std::int64_t paid_from = 0, through = 0, into = 0;
};

struct PayrollHooks {
    std::function<std::vector<EmployeeRow>(Books&, int month)> list_employees;
    std::function<std::vector<SalaryRow>(Books&, int first, int last, std::int64_t employee)> salary_rows;
    std::function<std::int64_t(Books&, std::int64_t employee, int month)> find_salary_slip;
    // Works out the employee's slip for the month with every day paid and
    // posts it; throws the payroll rules' messages.
    std::function<void(Books&, std::int64_t employee, int month)> make_full_slip;
    std::function<std::unique_ptr<Screen>(App&, std::int64_t employee, std::function<void(std::int64_t)>)> make_emp_form;
    std::function<std::unique_ptr<Screen>(App&, std::int64_t employee, int month, std::int64_t voucher)> make_slip_form;
    std::function<std::unique_ptr<Screen>(App&, std::int64_t employee, int month, std::int64_t voucher)> make_pay_form;
};
PayrollHooks& payroll_hooks();

// The message of every empty payroll hook.
inline constexpr const char* kPayrollMissing = "Payroll is not available in this build yet";

// The wrappers: each throws kPayrollMissing while its hook is empty.
std::vector<EmployeeRow> list_employees(Books& books, int month);
std::vector<SalaryRow> salary_rows(Books& books, int first, int last, std::int64_t employee);
std::int64_t find_salary_slip(Books& books, std::int64_t employee, int month);
void make_full_slip(Books& books, std::int64_t employee, int month);
std::unique_ptr<Screen> make_emp_form(App& app, std::int64_t employee, std::function<void(std::int64_t)> done);
std::unique_ptr<Screen> make_slip_form(App& app, std::int64_t employee, int month, std::int64_t voucher);
std::unique_ptr<Screen> make_pay_form(App& app, std::int64_t employee, int month, std::int64_t voucher);

// A month yyyymm as "Jan-27" (three-letter month, two-digit year); "Advance"
// for 0 or less.
std::string salary_month_text(int month);

}  // namespace mui
