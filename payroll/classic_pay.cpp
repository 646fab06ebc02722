// The classic salary payment form: a month's salary (proposing what is still
// due for it) or an advance, paid from cash, a bank or a staff member's
// account, directly or through someone; posted, altered or deleted as its
// Payment voucher.
#include <stdexcept>

#include "app/app.h"
#include "books/books.h"
#include "books/users.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "payroll/classic_screens.h"
#include "payroll/payroll.h"
#include "quick/meta.h"
#include "quick/salary_month.h"
#include "ui/classic/commit_rules.h"
#include "ui/classic/masters/forms.h"

namespace payroll {

namespace {

using classic::kAmount;
using classic::kDate;
using classic::kList;
using classic::kText;
using classic::masters::add_field;

// Serves both as the label shown in the month field and as the text month_of compares with. It
// must never equal a month's label, since month_of tests it first and would save an advance.
constexpr const char* kAdvanceText = "Advance (no month)";
constexpr const char* kDirectly = "Directly";

// Returns a copy, so the name stays good if the ledgers move later. Id 0 and an unknown id both
// give an empty name.
std::string ledger_name(Books& b, std::int64_t id) {
    const Ledger* l = id ? b.ledger_by_id(id) : nullptr;
    return l ? l->name : "";
}

// The month's net salary less what was paid against it; 0 when nothing is due.
std::int64_t balance_due(Books& b, std::int64_t employee, int month) {
    // Asks for one employee and a range of a single month, then takes net less paid: a net of
    // 2500000 paise with 1000000 paid leaves 1500000. An overpaid month comes out negative and is
    // returned as 0.
    std::int64_t due = 0;
    for (const sal::RegisterRow& r : sal::salary_rows(b, month, month, employee))
        if (r.month == month) due = sal::add_paise(r.net, -r.paid);
    return due > 0 ? due : 0;
}

// The month of the month field: 0 for an advance; a text that is neither an
// advance nor one of the offered months is refused.
int month_of(const std::string& text, int reference) {
    if (trim(text) == kAdvanceText) return 0;
    const int m = salary_month_from_text(text, reference);
    if (m == 0) throw std::runtime_error("Salary of the month: choose a month from the list or " + std::string(kAdvanceText));
    return m;
}

std::vector<Opt> hand_opts(Books& b) {
    std::vector<Opt> out{Opt{kDirectly, "paid to the employee himself"}};
    for (const sal::Employee& e : sal::list_employees(b, 0)) out.push_back(Opt{e.name, e.designation});
    for (std::int64_t id : quick::money_accounts(b)) {
        // Of the money accounts, only those that are neither cash nor bank and have no salary of
        // their own are added here; employees come from the loop above.
        if (b.ledger_is_under(id, "Cash-in-Hand") || b.ledger_is_under(id, "Bank Accounts")) continue;
        if (sal::read_employee(b, id).salary != 0) continue;
        out.push_back(Opt{ledger_name(b, id), "staff"});
    }
    return out;
}

// Called with the key of a changed field, but acts only for the employee or the month. It leaves
// the amount alone when the employee is unknown, the month field holds the advance text or nothing
// is due; otherwise the balance due replaces what was typed.
void propose_amount(App& app, FormEditor& f, int reference, const std::string& key) {
    if (key != "emp" && key != "month") return;
    Books& b = app.books;
    const Ledger* l = b.ledger_by_name(trim(f.values["emp"]));
    const int month = salary_month_from_text(f.values["month"], reference);
    if (!l || month == 0) return;
    const std::int64_t due = balance_due(b, l->id, month);
    if (due > 0) f.values["amount"] = format_paise(due, true);
}

void save_payment(App& app, FormEditor& f, std::int64_t voucher, int reference) {
    Books& b = app.books;
    auto& v = f.values;
    app.require_right(voucher ? users::kAlterVouchers : users::kEnterVouchers);
    // Altering starts from the saved payment, so whatever the form does not set keeps its loaded
    // value.
    sal::Payment p = voucher ? sal::load_salary_payment(b, voucher) : sal::Payment{};
    const Ledger* emp = b.ledger_by_name(trim(v["emp"]));
    if (!emp) throw std::runtime_error("Choose the employee");
    const Ledger* from = b.ledger_by_name(trim(v["from"]));
    if (!from) throw std::runtime_error("Choose where it is paid from");
    // Posting may add ledgers, which moves every Ledger in memory.
    const std::string name = emp->name;
    p.employee = emp->id;
    p.from = from->id;
    p.month = month_of(v["month"], reference);
    p.date = read_date("Paid on", v["date"], b.working_date);
    p.amount = read_amount("Amount", v["amount"]);
    const Ledger* through = b.ledger_by_name(trim(v["through"]));
    // 0 stands for paid directly, as make_pay_form shows it. The text is compared as well as
    // looked up, so a ledger that happened to be named like the Directly choice would not be taken
    // for the person handing over.
    p.through = through && trim(v["through"]) != kDirectly ? through->id : 0;
    p.into = v["into"];
    p.ref = v["ref"];
    p.note = v["note"];
    // The month, date and amount readers throw before this call, so a refused text posts nothing
    // and the form is not popped. The message uses p and the copied name, not the form's values,
    // as the form may be gone after the pop.
    sal::pay_salary(b, p);
    app.pop();
    app.show_message((p.month ? "Salary of " + salary_month_text(p.month) : std::string("Advance")) + " paid to " + name +
                     ": " + format_paise(p.amount));
}

}  // namespace

std::unique_ptr<FormEditor> make_pay_form(App& app, std::int64_t employee, int month, std::int64_t voucher) {
    Books& b = app.books;
    App* a = &app;
    // Fixed when the form opens: the month list, the proposed amount and the month read on saving
    // all work from this date, so a label picked from the list still matches if the working date
    // changes meanwhile.
    const int reference = b.working_date;
    sal::Payment p;
    auto form = std::make_unique<FormEditor>();
    FormEditor& f = *form;
    if (voucher != 0) {
        p = sal::load_salary_payment(b, voucher);
        f.title_text = "Salary Payment (alter)";
    } else {
        p.employee = employee;
        p.month = month;
        p.date = b.working_date;
        // Needs both the employee and the month; for an advance (month 0) no balance is proposed.
        if (employee != 0 && month != 0) p.amount = balance_due(b, employee, month);
        const std::vector<std::int64_t> accounts = quick::money_accounts(b);
        if (!accounts.empty()) p.from = accounts.front();
        f.title_text = "Salary Payment";
    }
    auto& v = f.values;
    v["emp"] = ledger_name(b, p.employee);
    v["month"] = p.month ? salary_month_text(p.month) : kAdvanceText;
    v["date"] = p.date ? sal::pay_date_text(p.date) : "";
    v["amount"] = format_paise(p.amount, true);
    v["from"] = ledger_name(b, p.from);
    v["through"] = p.through ? ledger_name(b, p.through) : kDirectly;
    v["into"] = p.into;
    v["ref"] = p.ref;
    v["note"] = p.note;

    // The list callbacks can run after this function has returned, so they hold the App pointer by
    // value and not the local references. The App must outlive the form.
    add_field(f, "emp", "Employee", kList, 0).list = [a] { return employee_opts(a->books); };
    add_field(f, "month", "Salary of the month", kList, 0).list = [reference] {
        std::vector<Opt> out{Opt{kAdvanceText, "recovered on a later slip"}};
        for (int m : salary_months(reference)) out.push_back(Opt{salary_month_text(m)});
        return out;
    };
    add_field(f, "date", "Paid on", kDate, 0).check = [reference](const std::string& t) {
        return date_refusal("Paid on", t, reference);
    };
    add_field(f, "amount", "Amount", kAmount, 0).check = [](const std::string& t) { return amount_refusal("Amount", t); };
    add_field(f, "from", "Paid from (cash / bank / staff)", kList, 0).list = [a] {
        std::vector<Opt> out;
        for (std::int64_t id : quick::money_accounts(a->books)) out.push_back(Opt{ledger_name(a->books, id)});
        return out;
    };
    add_field(f, "through", "Paid through (handed over by)", kList, 1).list = [a] { return hand_opts(a->books); };
    add_field(f, "into", "Into whose account (blank: his own)", kText, 1).width = 320;
    add_field(f, "ref", "Cheque / UTR no.", kText, 1);
    add_field(f, "note", "Note", kText, 2).width = 420;

    f.on_change = [a, reference](FormEditor& form, const std::string& key) { propose_amount(*a, form, reference, key); };
    f.on_accept = [a, voucher, reference](FormEditor& form) { save_payment(*a, form, voucher, reference); };
    // Set only for a saved payment; a new one has no voucher to delete.
    if (voucher != 0) f.on_delete = [a, voucher] { sal::delete_salary_voucher(a->books, voucher); };
    return form;
}

}  // namespace payroll
