#pragma once
// The classic salary screens: the "Salary" menu with its employee list and
// bulk slips, the employee form (profile and company login), the salary slip
// form and the salary payment / advance form. Builders return forms not yet
// pushed; the menu pushes itself.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/classic/form_editor.h"

class App;
class Books;

namespace payroll {

// The "Salary" pop-up menu, pushed.
void open_salary_menu(App& app);
// The "Employees" pick list ("+ New Employee" first), pushed.
void open_employee_list(App& app);
// Makes the month's slip of every employee of the month who has a salary and
// none yet; shows one message with the count and every refusal.
void make_month_slips(App& app, int month);

// The creation (ledger 0) or alteration form of an employee.
std::unique_ptr<FormEditor> make_emp_form(App& app, std::int64_t ledger, std::function<void(std::int64_t)> done);
// The slip of an employee and month (either may be 0), or of a saved slip.
std::unique_ptr<FormEditor> make_slip_form(App& app, std::int64_t employee, int month, std::int64_t voucher);
// A salary payment of the month, an advance (month 0), or a saved payment.
std::unique_ptr<FormEditor> make_pay_form(App& app, std::int64_t employee, int month, std::int64_t voucher);

// ---- what the forms share (classic_fields.cpp) ------------------------------------
// Twenty months yyyymm: the month after `date`'s, its own and the eighteen before.
std::vector<int> salary_months(int date);
// The month among salary_months(date) shown as `text`; 0 when none is.
int salary_month_from_text(const std::string& text, int date);
// Strict readers: an empty text is 0; a text that does not read throws
// "<label>: ..." and nothing is saved.
std::int64_t read_amount(const std::string& label, const std::string& text);
double read_number(const std::string& label, const std::string& text);
int read_date(const std::string& label, const std::string& text, int reference);
// The same refusals for a field's commit check ("" when the text reads).
std::string amount_refusal(const std::string& label, const std::string& text);
std::string number_refusal(const std::string& label, const std::string& text);
std::string date_refusal(const std::string& label, const std::string& text, int reference);
// Every employee with his designation and "<salary> a month".
std::vector<Opt> employee_opts(Books& books);

// Sets the classic home menu's salary join and the Modern screens' form hooks.
void install_classic_screens();

}  // namespace payroll
