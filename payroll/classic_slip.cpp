// The classic salary slip form: an employee's slip of a month worked out from
// his terms as soon as he and the month are chosen, recalculated as the days
// paid, the extra pay or a deduction change, and posted (or altered, or
// deleted) as its Journal.
#include <memory>
#include <stdexcept>

#include "app/app.h"
#include "books/books.h"
#include "books/users.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "payroll/classic_screens.h"
#include "payroll/payroll.h"
#include "quick/salary_month.h"
#include "ui/classic/commit_rules.h"
#include "ui/classic/masters/forms.h"

namespace payroll {

namespace {

using classic::kAmount;
using classic::kDate;
using classic::kList;
using classic::kNumber;
using classic::kReadOnly;
using classic::kText;
using classic::masters::add_field;

// The slip's amount fields: form key, label, member.
struct SlipAmount {
    const char* key;
    const char* label;
    // Pointer to the slip member behind the field, so that show_slip and read_slip can each loop
    // over the amounts without naming them.
    std::int64_t sal::Slip::*field;
};
// The order matters: make_slip_form picks entries by position, 0 for the extra pay, 1 to 5 for the
// deductions, 6 and 7 for the employer's shares. An entry inserted in the middle would shift
// fields to other columns and headings.
constexpr SlipAmount kSlipAmounts[] = {
    {"extra", "Bonus / overtime / arrears", &sal::Slip::extra}, {"pf", "PF (employee)", &sal::Slip::pf},
    {"esi", "ESI (employee)", &sal::Slip::esi},                 {"tds", "TDS", &sal::Slip::tds},
    {"other", "Other deductions", &sal::Slip::other},           {"adv", "Advance recovered", &sal::Slip::advance},
    {"erpf", "PF (employer's share)", &sal::Slip::er_pf},        {"eresi", "ESI (employer's share)", &sal::Slip::er_esi},
};

// Rewrites just the calculated figures and leaves the fields the user may be typing in as they
// are.
void show_totals(FormEditor& f, const sal::Slip& s) {
    f.values["earned"] = format_paise(s.earned);
    f.values["gross"] = format_paise(s.gross);
    f.values["net"] = format_paise(s.net);
}

void show_slip(Books& b, FormEditor& f, const sal::Slip& s) {
    auto& v = f.values;
    const Ledger* l = s.employee ? b.ledger_by_id(s.employee) : nullptr;
    v["emp"] = l ? l->name : "";
    v["month"] = salary_month_text(s.month);
    v["days"] = sal::number_text(s.days);
    v["paid"] = sal::number_text(s.days_paid);
    v["salary"] = format_paise(s.salary);
    for (const SlipAmount& a : kSlipAmounts) v[a.key] = format_paise(s.*a.field, true);
    v["date"] = s.date ? sal::pay_date_text(s.date) : "";
    v["note"] = s.note;
    show_totals(f, s);
}

// The shared slip with what the form's values say; every figure read strictly.
sal::Slip read_slip(Books& b, FormEditor& f, const sal::Slip& base) {
    // Works on a copy, so an unreadable figure throws without touching the shared slip. The
    // employee, month, days in the month, monthly salary and voucher are not read here and come
    // from base. compute runs last, over the new figures.
    sal::Slip s = base;
    auto& v = f.values;
    s.days_paid = read_number("Days paid (present + paid leave)", v["paid"]);
    for (const SlipAmount& a : kSlipAmounts) s.*a.field = read_amount(a.label, v[a.key]);
    s.note = v["note"];
    s.date = read_date("Entry date (blank: month end)", v["date"], b.working_date);
    s.compute();
    return s;
}

void slip_changed(App& app, FormEditor& f, sal::Slip& shared, int reference, const std::string& key) {
    Books& b = app.books;
    auto& v = f.values;
    // These three fields change the basis of the slip, so it is worked out anew from the
    // employee's terms and the whole form is rewritten, deductions typed before included. A change
    // in another field only rereads the form and refreshes the totals.
    if (key == "emp" || key == "month" || key == "paid") {
        const Ledger* l = b.ledger_by_name(trim(v["emp"]));
        const int month = salary_month_from_text(v["month"], reference);
        if (!l || month == 0) return;
        // The typed days count only when they are what changed. For another employee or month -1
        // is passed, as make_slip_form does for a fresh slip, so the days of the former choice do
        // not carry over.
        const double paid = key == "paid" ? read_number("Days paid (present + paid leave)", v["paid"]) : -1;
        sal::Slip s = sal::salary_slip_for(b, l->id, month, paid);
        // salary_slip_for is not told of the voucher, so it is carried over here; without it
        // save_slip would ask for the right to enter vouchers instead of the right to alter them.
        s.voucher = shared.voucher;
        // Extra pay survives a change of the days paid but starts at 0 for another employee or
        // month.
        s.extra = key == "paid" ? read_amount("Bonus / overtime / arrears", v["extra"]) : 0;
        s.note = v["note"];
        s.compute();
        shared = s;
        show_slip(b, f, shared);
        return;
    }
    shared = read_slip(b, f, shared);
    show_totals(f, shared);
}

void save_slip(App& app, FormEditor& f, sal::Slip& shared, int reference) {
    Books& b = app.books;
    app.require_right(shared.voucher ? users::kAlterVouchers : users::kEnterVouchers);
    const Ledger* l = b.ledger_by_name(trim(f.values["emp"]));
    if (!l) throw std::runtime_error("Choose the employee");
    // Posting may add ledgers, which moves every Ledger in memory.
    const std::string name = l->name;
    // Reads the form again instead of relying on the last change. The employee and month are then
    // set from their own fields, as read_slip leaves them at what the shared slip holds.
    sal::Slip s = read_slip(b, f, shared);
    s.employee = l->id;
    s.month = salary_month_from_text(f.values["month"], reference);
    // A salary still at 0 is taken from the employee's profile, and compute must run again because
    // read_slip worked out the totals before this.
    if (s.salary == 0) s.salary = sal::read_employee(b, l->id).salary;
    s.compute();
    sal::make_salary_slip(b, s);
    shared = s;
    // The message below uses the local s and name: the shared slip is owned by the form's own
    // handlers and may go with the form once it is popped.
    app.pop();
    app.show_message("Salary of " + salary_month_text(s.month) + " for " + name + ": net " + format_paise(s.net));
}

}  // namespace

std::unique_ptr<FormEditor> make_slip_form(App& app, std::int64_t employee, int month, std::int64_t voucher) {
    Books& b = app.books;
    App* a = &app;
    const int reference = b.working_date;
    const int fallback_month = month != 0 ? month : reference / 100;
    // Held jointly by the change and accept handlers, so saving starts from the voucher and salary
    // left by the last change, and the slip lives as long as those handlers do.
    auto shared = std::make_shared<sal::Slip>();
    auto form = std::make_unique<FormEditor>();
    FormEditor& f = *form;
    f.title_text = "Salary Slip";
    if (voucher != 0) {
        *shared = sal::load_salary_slip(b, voucher);
        if (shared->month == 0) shared->month = fallback_month;
        f.title_text = "Salary Slip (alter)";
    } else if (employee != 0 && month != 0) {
        *shared = sal::salary_slip_for(b, employee, month, -1);
        if (shared->month == 0) shared->month = month;
    } else {
        shared->month = fallback_month;
    }
    show_slip(b, f, *shared);

    add_field(f, "emp", "Employee", kList, 0).list = [a] { return employee_opts(a->books); };
    add_field(f, "month", "Month", kList, 0).list = [reference] {
        std::vector<Opt> out;
        for (int m : salary_months(reference)) out.push_back(Opt{salary_month_text(m)});
        return out;
    };
    add_field(f, "days", "Days in the month", kReadOnly, 0);
    add_field(f, "paid", "Days paid (present + paid leave)", kNumber, 0).check = [](const std::string& t) {
        return number_refusal("Days paid (present + paid leave)", t);
    };
    add_field(f, "salary", "Monthly salary", kReadOnly, 0);
    add_field(f, "earned", "Salary for the days paid", kReadOnly, 0);
    auto amount = [&](const SlipAmount& sa, int column, const char* heading) {
        // The outer lambda is used only while the form is being built and may capture by
        // reference; the check outlives it and so owns a copy of its label.
        add_field(f, sa.key, sa.label, kAmount, column, {}, heading).check = [label = std::string(sa.label)](
                                                                                  const std::string& t) {
            return amount_refusal(label, t);
        };
    };
    amount(kSlipAmounts[0], 0, "");
    add_field(f, "gross", "Gross salary", kReadOnly, 0);
    amount(kSlipAmounts[1], 1, "Deductions");
    for (int i = 2; i < 6; ++i) amount(kSlipAmounts[i], 1, "");
    add_field(f, "net", "Net salary to pay", kReadOnly, 1);
    amount(kSlipAmounts[6], 1, "Employer");
    amount(kSlipAmounts[7], 1, "");
    add_field(f, "date", "Entry date (blank: month end)", kDate, 2).check = [reference](const std::string& t) {
        return date_refusal("Entry date (blank: month end)", t, reference);
    };
    add_field(f, "note", "Note", kText, 2).width = 420;

    f.on_change = [a, shared, reference](FormEditor& form, const std::string& key) {
        slip_changed(*a, form, *shared, reference, key);
    };
    f.on_accept = [a, shared, reference](FormEditor& form) { save_slip(*a, form, *shared, reference); };
    if (voucher != 0) f.on_delete = [a, voucher] { sal::delete_salary_voucher(a->books, voucher); };
    f.show_notes = true;
    f.notes = {"Saved as a Journal: Salary Dr; the employee Cr (gross less PF, ESI, TDS, other); PF / ESI / TDS "
               "payable Cr.",
               "Advance recovered comes off what is paid now (his advance is already in his account)."};
    return form;
}

}  // namespace payroll
