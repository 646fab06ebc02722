// The classic salary screens on a headless App: the "Salary" menu reached
// from the home menu and its six rows, the month's slips in one run, the
// employee form (figures read strictly, dates of another century kept, the
// login and its scope saved with the profile or not at all), the slip form's
// recalculation and the payment form's proposal of what is due.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "books/company_create.h"
#include "books/users.h"
#include "payroll/classic_screens.h"
#include "payroll/payroll.h"
#include "reports/screen.h"
#include "tests/support/app_harness.h"
#include "ui/classic/form_editor.h"
#include "ui/classic/menu.h"
#include "ui/classic/navigation.h"

namespace pay2_test {
namespace {

// A text typed into one field and the refusal it gets.
struct Pay2FieldCase {
    // Passed to SCOPED_TRACE, so a failure inside the loop says which row of the table it came
    // from.
    const char* name;
    // The field's key in the form's values, not the label the user sees; the label appears only at
    // the start of the refusal text.
    const char* key;
    const char* text;
    // Compared as a whole, label and typed text included, so rewording a label or a refusal in the
    // form means changing the row here too.
    const char* error;
};

// Each test starts with a newly created company open in the App, one bank ledger and no employees
// or logins. The helpers either write through the payroll functions, to prepare data, or drive a
// real form, to test the screen; expected amounts are whole numbers in hundredths, so 3000000 is
// 30,000.00.
class Pay2Screens : public ::testing::Test {
protected:
    testsupport::AppHarness h;
    std::int64_t bank = 0;

    void SetUp() override {
        CompanyInfo info;
        info.name = "Salary Screen Traders";
        info.state = "Karnataka";
        info.fy_from = 20260401;
        info.books_from = 20260401;
        const std::string db = new_company(h.app().data_path, info, 0);
        h.app().classic_mode = true;
        h.app().load_company(db);
        ASSERT_TRUE(h.app().company_open) << h.status();
        // The calendar is pinned so that expected texts do not depend on the day the tests run:
        // the forms propose Jun-26, and a date typed without a year falls in 2026.
        h.app().today = 20260630;
        books().working_date = 20260630;
        h.app().period_from = 20260401;
        h.app().period_to = 20270331;
        Ledger l;
        l.name = "State Bank";
        l.grp = books().group_id_by_name("Bank Accounts");
        // The id is kept because payments and journal entries name the account by id, while the
        // payment form names it by the text State Bank.
        bank = books().save_ledger(l);
    }

    Books& books() { return h.app().books; }
    std::int64_t count(const std::string& sql) { return db::query_int(books().db, sql); }
    // Saves straight through payroll, past the form's checks, and returns the ledger id that
    // stands for the employee everywhere else. PF is 12 % on both sides, so 30,000.00 a month
    // gives 3,600.00 of PF and 26,400.00 net; a joining date of 0 means none was given.
    std::int64_t employee(const std::string& name, std::int64_t salary, std::int64_t tds = 0, int joined = 0) {
        sal::Employee e;
        e.name = name;
        e.salary = salary;
        e.pf_pct = 12;
        e.er_pf_pct = 12;
        e.tds = tds;
        e.joined = joined;
        return sal::save_employee(books(), e);
    }
    template <class F>
    FormEditor* push(std::unique_ptr<F> f) {
        // The raw pointer is taken before the move because the App owns the form afterwards. It
        // may be used only while that form still exists, so tests fetch a new one for every form
        // they open.
        FormEditor* p = f.get();
        h.app().push(std::move(f));
        h.repaint();
        return p;
    }
    // Ctrl+A on the form; its error line ("" when it saved).
    std::string accept(FormEditor* f) {
        // Cleared first, so the text returned belongs to this attempt and not to an earlier
        // refusal on the same form.
        f->error.clear();
        // The flag is raised only around this one call; left on, it would colour whatever the form
        // does next.
        f->ctrl_accept = true;
        f->accept();
        f->ctrl_accept = false;
        h.repaint();
        return f->error;
    }
    // A value committed in the form, as the cell does it.
    void commit(FormEditor* f, const std::string& key, const std::string& text) {
        // Writing to values alone changes the text without any recalculation; on_change is what
        // refills the dependent fields. Tests that assign values directly therefore check what
        // accept itself reads, and tests of the recalculation must come through here.
        f->values[key] = text;
        if (f->on_change) f->on_change(*f, key);
    }
    // Goes through the real menu row rather than building the form directly, so the row's own
    // wiring is tested as well. The result is null when the screen on top is not a form, as with
    // Employees, which opens a list.
    FormEditor* open_salary_row(const std::string& label) {
        classic::open_salary_menu(h.app());
        auto* menu = h.top<MenuScreen>();
        EXPECT_TRUE(menu);
        if (!menu) return nullptr;
        for (std::size_t i = 0; i < menu->items.size(); ++i)
            if (menu->items[i].label == label) menu->activate(static_cast<int>(i));
        h.repaint();
        return h.top<FormEditor>();
    }
    FormEditor* new_employee_form() {
        // The result is ignored on purpose: this row leads to a list of employees, and the form
        // comes only from the list's own first step below.
        open_salary_row("Employees");
        auto* list = h.top<MenuScreen>();
        EXPECT_TRUE(list && list->title() == "Employees");
        if (!list) return nullptr;
        for (std::size_t i = 0; i < list->items.size(); ++i)
            if (list->items[i].label == "+ New Employee") list->activate(static_cast<int>(i));
        h.repaint();
        return h.top<FormEditor>();
    }
};

TEST_F(Pay2Screens, HomeMenuOpensTheSalaryMenuWhoseRowsCloseItFirst) {
    // Measured before any menu opens, as the base for the depth checks below.
    const std::size_t home = h.depth();
    h.type("y");
    auto* menu = h.top<MenuScreen>();
    ASSERT_TRUE(menu) << h.status();
    EXPECT_EQ(menu->title(), "Salary");
    struct Row {
        const char* label;
        const char* opens;  // title of what it opens; "" for the bulk run (no screen)
    };
    // A null title means that a screen must open but its title is not pinned; an empty one means
    // that no screen may open at all. The two are told apart in the loop.
    const Row rows[] = {{"Salary Register", nullptr},
                        {"Make Salary Slip", "Salary Slip"},
                        {"Make Slips for all Employees (this month)", ""},
                        {"Pay Salary", "Salary Payment"},
                        {"Salary Advance", "Salary Payment"},
                        {"Employees", "Employees"}};
    ASSERT_EQ(menu->items.size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].label);
        // Brings the stack back to the home menu, so what the previous row opened does not count
        // in this row's depth.
        h.app().pop_to_home();
        classic::open_salary_menu(h.app());
        menu = h.top<MenuScreen>();
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->items[i].label, rows[i].label);
        menu->activate(static_cast<int>(i));
        h.repaint();
        // The pointer is tested before the string is built, since a std::string cannot be made
        // from null. The company has no employees yet, which is why the run reports 0 slips.
        if (rows[i].opens && std::string(rows[i].opens).empty()) {
            EXPECT_EQ(h.depth(), home);
            EXPECT_EQ(h.status(), "0 salary slips made for Jun-26");
            continue;
        }
        // One above home, not two: the Salary menu must be gone once its row has opened something,
        // so that leaving the new screen leads straight home.
        EXPECT_EQ(h.depth(), home + 1) << h.status();
        EXPECT_NE(h.top_title(), "Salary");
        if (rows[i].opens) {
            EXPECT_EQ(h.top_title(), rows[i].opens);
        }
    }
}

// One run meets four kinds of employee: one who gets a slip, one with no salary, one who left
// before the month, and two whose figures are refused. The skipped ones must not be counted or
// reported; the refused ones must both be named.
TEST_F(Pay2Screens, BulkSlipsCountSkipAndReportEveryRefusal) {
    const std::int64_t ravi = employee("Ravi", 3000000);
    employee("Unpaid", 0);
    employee("Left Early", 2000000, 0, 20250101);
    sal::Employee left = sal::read_employee(books(), books().ledger_by_name("Left Early")->id);
    // His last day is 31 March 2026, so June lies wholly after it. The record read back carries
    // his ledger id, which makes the save below an alteration rather than a second employee.
    left.left = 20260331;
    sal::save_employee(books(), left);
    // TDS above the salary: his slip is refused, the others stand.
    employee("Over A", 1000000, 2000000);
    employee("Over B", 1000000, 2000000);

    payroll::make_month_slips(h.app(), 202606);
    // Flagged as an error although one slip was made, because two employees still need attention.
    EXPECT_TRUE(h.status_error());
    const std::string first = h.status();
    // A position of 0 means the status starts with this text. The reason after each name is left
    // open, so the test pins the count, the names and the separator but not the wording of the
    // refusal.
    EXPECT_EQ(first.rfind("1 salary slips made for Jun-26 - Over A: ", 0), 0u) << first;
    EXPECT_NE(first.find("; Over B: "), std::string::npos) << first;
    EXPECT_NE(sal::find_salary_slip(books(), ravi, 202606), 0);

    // Their TDS put right: only they get slips; a third run makes none.
    for (const char* name : {"Over A", "Over B"}) {
        // Read afresh by name and saved whole, so only the TDS differs from what is stored.
        sal::Employee e = sal::read_employee(books(), books().ledger_by_name(name)->id);
        e.tds = 0;
        sal::save_employee(books(), e);
    }
    payroll::make_month_slips(h.app(), 202606);
    EXPECT_FALSE(h.status_error());
    // Two, not three: Ravi already has his June slip, and a run neither replaces nor counts it.
    EXPECT_EQ(h.status(), "2 salary slips made for Jun-26");
    payroll::make_month_slips(h.app(), 202606);
    EXPECT_EQ(h.status(), "0 salary slips made for Jun-26");
    EXPECT_FALSE(h.status_error());
}

// The profile, the login and its scope must be stored together or not at all. The same form is
// accepted twice: first refused by the rule on logins, then saved unchanged once an Administrator
// exists.
TEST_F(Pay2Screens, NewEmployeeWithLoginAndBranchScopeIsSavedTogether) {
    FormEditor* f = new_employee_form();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->title(), "Employee Creation");
    // No branch or tender in this company: no fields for them.
    for (const FormField& fl : f->fields) EXPECT_TRUE(fl.key != "branch" && fl.key != "tender") << fl.key;
    // Percentages start at 0 while the salary starts blank, so an amount nobody has entered does
    // not look like a figure.
    EXPECT_EQ(f->values["pf"], "0");
    EXPECT_EQ(f->values["salary"], "");
    EXPECT_EQ(f->values["role"], "No login");
    EXPECT_EQ(f->values["scope"], "Whole business");
    f->values["name"] = "Ravi Kumar";
    f->values["salary"] = "30,000.00";
    f->values["pf"] = "12";
    f->values["erpf"] = "12";
    f->values["esi"] = "0.75";
    f->values["eresi"] = "3.25";
    f->values["open"] = "2,500";
    f->values["side"] = "Cr (business owes him)";
    // Day and month only; with the calendar pinned to 2026 it is read as 5 April 2026, day first.
    f->values["join"] = "5/4";
    f->values["role"] = users::role_title(users::kDataEntry);
    f->values["pw"] = "ravi-pass";
    f->values["scope"] = "Own branch only";
    // The users' own refusal (the first login must be an Administrator)
    // stops the whole save: no ledger is left behind.
    EXPECT_EQ(accept(f), "The first user must be an Administrator (who manages the other users)");
    EXPECT_EQ(books().ledger_by_name("Ravi Kumar"), nullptr);
    // The scope is kept in a meta row apart from the login, so it has to be checked separately for
    // leftovers.
    EXPECT_EQ(count("SELECT COUNT(*) FROM meta WHERE k LIKE 'uscope.%'"), 0);
    // Stored directly, not through a form, to satisfy the rule that the first login is an
    // Administrator. The form still holds everything typed before, so the second accept shows that
    // a refusal loses no input.
    users::store_user(books().db, "", users::User{"Owner", users::kAdmin, true, ""}, "owner-pass");
    h.app().welcome_user("Owner", users::kAdmin);
    ASSERT_EQ(accept(f), "");
    EXPECT_EQ(h.status(), "Employee saved: Ravi Kumar");
    const Ledger* l = books().ledger_by_name("Ravi Kumar");
    ASSERT_TRUE(l);
    const sal::Employee e = sal::read_employee(books(), l->id);
    EXPECT_EQ(e.salary, 3000000);
    EXPECT_DOUBLE_EQ(e.esi_pct, 0.75);
    EXPECT_DOUBLE_EQ(e.er_esi_pct, 3.25);
    // A credit opening is stored as a negative amount: 2,500 on the Cr side becomes -250000.
    EXPECT_EQ(e.opening, -250000);
    EXPECT_EQ(e.joined, 20260405);
    EXPECT_EQ(e.role, users::kDataEntry);
    // The key uses the login name in lower case, though the name itself keeps its capitals. B-1 is
    // what own branch gives for an employee who has no branch.
    EXPECT_EQ(books().get_meta("uscope.ravi kumar"), "B-1");
    EXPECT_EQ(count("SELECT COUNT(*) FROM app_users WHERE name='Ravi Kumar' AND active=1"), 1);

    // Opened again: the opening on its side, percentages as typed, no password shown.
    auto alter = payroll::make_emp_form(h.app(), l->id, {});
    EXPECT_EQ(alter->title(), "Employee Alteration");
    // The stored -250000 is split again for display: the amount is shown without a sign and the
    // side carries it. Showing the sign as well would turn the balance round on the next save.
    EXPECT_EQ(alter->values["open"], "2,500.00");
    EXPECT_EQ(alter->values["side"], "Cr (business owes him)");
    EXPECT_EQ(alter->values["esi"], "0.75");
    EXPECT_EQ(alter->values["pw"], "");
    EXPECT_EQ(alter->values["scope"], "Own branch only");
    EXPECT_EQ(alter->values["role"], users::role_title(users::kDataEntry));
}

TEST_F(Pay2Screens, EmployeeFormRefusesWhatDoesNotReadAndSavesNothing) {
    // Several of these would pass a lenient reader: 1e1 is a number to the C library, and 30,000x
    // begins with one. The form must take the whole text or refuse it, and the message repeats the
    // text exactly as typed.
    const Pay2FieldCase cases[] = {
        {"salary with letters", "salary", "30,000x", "Monthly salary: not an amount: 30,000x"},
        {"tds with two points", "tds", "1.2.3", "TDS every month: not an amount: 1.2.3"},
        {"opening as a word", "open", "ten", "Opening balance: not an amount: ten"},
        {"percent with exponent", "pf", "1e1", "PF % (employee): not a number: 1e1"},
        {"percent with sign", "esi", "-0.75", "ESI % (employee): not a number: -0.75"},
        {"percent as words", "eresi", "three", "ESI % (employer): not a number: three"},
        {"no such day", "join", "31-Feb", "Date of joining: not a date: 31-Feb"},
        {"not a date", "leave", "soon", "Date of leaving: not a date: soon"},
    };
    for (const Pay2FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto form = payroll::make_emp_form(h.app(), 0, {});
        FormEditor* f = push(std::move(form));
        f->values["name"] = "Meena";
        // Name and salary are good, so the field under test is the only reason for a refusal; when
        // that field is the salary itself, the next line overwrites it.
        f->values["salary"] = "20,000";
        f->values[c.key] = c.text;
        EXPECT_EQ(accept(f), c.error);
        // The form must stay on top after a refusal, so the user can correct the text in place.
        EXPECT_EQ(h.top<FormEditor>(), f);
        EXPECT_EQ(books().ledger_by_name("Meena"), nullptr);
        // The field's own check refuses the same text when it is committed.
        for (const FormField& fl : f->fields)
            if (fl.key == c.key) {
                // Checked first because calling an empty std::function throws. The field's check
                // and accept must give the same message, or the user would be told two different
                // things about one mistake.
                ASSERT_TRUE(fl.check);
                EXPECT_EQ(fl.check(c.text), c.error);
            }
        h.app().pop_to_home();
    }
}

TEST_F(Pay2Screens, LoginRefusalsLeaveTheEmployeeAsHeWas) {
    const std::int64_t raju = employee("Raju", 1500000);
    struct Case {
        const char* name;
        const char* role;
        const char* pw;
        const char* scope;
        const char* error;
    };
    const Case cases[] = {
        {"tender scope without a tender", "Administrator", "boss-pass", "Own tender only",
         "He works on no tender: choose a tender, or Login sees: Whole business / Own branch"},
        {"a new login without a password", "Administrator", "", "Whole business",
         "Give a login password (or Login: No login)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormEditor* f = push(payroll::make_emp_form(h.app(), raju, {}));
        // Changed along with the login so that a half-done save would show: if the profile were
        // written before the login is refused, the designation would no longer be empty.
        f->values["desig"] = "Manager";
        f->values["role"] = users::role_title(users::kAdmin);
        f->values["pw"] = c.pw;
        f->values["scope"] = c.scope;
        EXPECT_EQ(accept(f), c.error);
        EXPECT_EQ(sal::read_employee(books(), raju).designation, "");
        EXPECT_EQ(sal::read_employee(books(), raju).role, "");
        // A refused save need not have created the table of users, and the count below would have
        // no table to read without it.
        users::ensure_user_table(books().db);
        EXPECT_EQ(count("SELECT COUNT(*) FROM app_users"), 0);
        h.app().pop_to_home();
    }

    // He becomes the only Administrator; switching his login off is refused
    // whole: the profile keeps his role and designation, the login stays on.
    FormEditor* f = push(payroll::make_emp_form(h.app(), raju, {}));
    f->values["role"] = users::role_title(users::kAdmin);
    f->values["pw"] = "boss-pass";
    ASSERT_EQ(accept(f), "");
    // Now that the company has a login, the rest runs in the session of its only Administrator,
    // who is about to switch himself off.
    h.app().welcome_user("Raju", users::kAdmin);
    f = push(payroll::make_emp_form(h.app(), raju, {}));
    f->values["role"] = "No login";
    f->values["desig"] = "Clerk";
    const std::string refusal = accept(f);
    // Only the fact of a refusal is pinned, not its wording; what matters is that the company
    // keeps one active Administrator and that nothing else of the form is saved.
    EXPECT_FALSE(refusal.empty());
    EXPECT_EQ(h.top<FormEditor>(), f);
    EXPECT_EQ(sal::read_employee(books(), raju).role, users::kAdmin);
    EXPECT_EQ(sal::read_employee(books(), raju).designation, "");
    EXPECT_EQ(count("SELECT COUNT(*) FROM app_users WHERE name='Raju' AND active=1"), 1);
}

TEST_F(Pay2Screens, RenameMovesTheScopeAndNoLoginSwitchesHimOff) {
    // A second Administrator, so that Raju may be given a lesser role and later be switched off
    // without leaving the company unmanaged.
    users::store_user(books().db, "", users::User{"Owner", users::kAdmin, true, ""}, "owner-pass");
    h.app().welcome_user("Owner", users::kAdmin);
    const std::int64_t raju = employee("Raju", 1500000);
    FormEditor* f = push(payroll::make_emp_form(h.app(), raju, {}));
    f->values["role"] = users::role_title(users::kDataEntry);
    f->values["pw"] = "raju-pass";
    f->values["scope"] = "Own branch only";
    ASSERT_EQ(accept(f), "");
    EXPECT_EQ(books().get_meta("uscope.raju"), "B-1");

    f = push(payroll::make_emp_form(h.app(), raju, {}));
    f->values["name"] = "Raju Nair";
    ASSERT_EQ(accept(f), "");
    // The scope is keyed by login name, so a rename has to empty the old key as well as write the
    // new one. A scope left behind would apply to a later user who takes the name Raju.
    EXPECT_EQ(books().get_meta("uscope.raju"), "");
    EXPECT_EQ(books().get_meta("uscope.raju nair"), "B-1");
    EXPECT_EQ(count("SELECT COUNT(*) FROM app_users WHERE name='Raju Nair' AND active=1"), 1);
    // The row is renamed, not copied; otherwise the old name would still be a login.
    EXPECT_EQ(count("SELECT COUNT(*) FROM app_users WHERE name='Raju'"), 0);

    // Switched off, not deleted; his scope stays.
    f = push(payroll::make_emp_form(h.app(), raju, {}));
    f->values["role"] = "No login";
    ASSERT_EQ(accept(f), "");
    EXPECT_EQ(count("SELECT COUNT(*) FROM app_users WHERE name='Raju Nair' AND active=0"), 1);
    EXPECT_EQ(books().get_meta("uscope.raju nair"), "B-1");
    EXPECT_EQ(sal::read_employee(books(), raju).role, "");

    // One company in the data folder: nowhere to move him.
    f = push(payroll::make_emp_form(h.app(), raju, {}));
    // A saved employee's form offers one key, the move to another business; a form for a new
    // employee offers none, as the last check shows.
    ASSERT_EQ(f->keys.size(), 1u);
    f->keys[0].action();
    EXPECT_EQ(h.status(), "No other business in this data folder");
    EXPECT_TRUE(payroll::make_emp_form(h.app(), 0, {})->keys.empty());
}

TEST_F(Pay2Screens, PlacesArePresetAndATenderScopeNamesTheTender) {
    Dim north;
    north.dkind = "Branch";
    north.name = "North";
    // Saved first because the tender below refers to its branch by id.
    const std::int64_t north_id = books().save_dim(north);
    Dim dam;
    dam.dkind = "Tender";
    dam.name = "Dam";
    dam.branch = north_id;
    const std::int64_t dam_id = books().save_dim(dam);
    users::store_user(books().db, "", users::User{"Owner", users::kAdmin, true, ""}, "owner-pass");
    h.app().welcome_user("Owner", users::kAdmin);

    // A new employee is proposed in the branch being worked in; with 0, no particular branch, the
    // proposal is Head Office.
    books().working_branch = north_id;
    auto preset = payroll::make_emp_form(h.app(), 0, {});
    EXPECT_EQ(preset->values["branch"], "North");
    EXPECT_EQ(preset->values["tender"], "Not in a tender");
    books().working_branch = 0;
    FormEditor* f = push(payroll::make_emp_form(h.app(), 0, {}));
    EXPECT_EQ(f->values["branch"], "Head Office");
    f->values["name"] = "Site Clerk";
    // The branch field still says Head Office while Dam belongs to North. The tender decides, so
    // the saved branch is North and the two can never disagree.
    f->values["tender"] = "Dam";
    f->values["role"] = users::role_title(users::kViewer);
    f->values["pw"] = "site-pass";
    f->values["scope"] = "Own tender only";
    ASSERT_EQ(accept(f), "");
    const sal::Employee e = sal::read_employee(books(), books().ledger_by_name("Site Clerk")->id);
    EXPECT_EQ(e.tender, dam_id);
    EXPECT_EQ(e.branch, north_id);  // the tender's own branch
    // A tender scope stores the tender's id after a T, so the form can find the name again when it
    // is reopened.
    EXPECT_EQ(books().get_meta("uscope.site clerk"), "T" + std::to_string(dam_id));
    auto again = payroll::make_emp_form(h.app(), e.ledger, {});
    EXPECT_EQ(again->values["scope"], "Own tender only");
    EXPECT_EQ(again->values["tender"], "Dam");
}

TEST_F(Pay2Screens, AlteredSlipAndPaymentCanBeDeletedFromTheirForms) {
    const std::int64_t ravi = employee("Ravi", 3000000);
    sal::Slip s = sal::salary_slip_for(books(), ravi, 202606, -1);
    const std::int64_t slip = sal::make_salary_slip(books(), s);
    sal::Payment p;
    p.employee = ravi;
    p.month = 202606;
    p.date = 20260630;
    p.amount = 100000;
    p.from = bank;
    const std::int64_t paid = sal::pay_salary(books(), p);

    // With a voucher id given, the employee and month arguments may be 0: the form takes them from
    // the stored payment. The slip form below works the same way.
    auto pay_form = payroll::make_pay_form(h.app(), 0, 0, paid);
    EXPECT_EQ(pay_form->title(), "Salary Payment (alter)");
    EXPECT_EQ(pay_form->values["from"], "State Bank");
    EXPECT_EQ(pay_form->values["amount"], "1,000.00");
    ASSERT_TRUE(pay_form->on_delete);
    pay_form->on_delete();
    // Deleting has to remove both traces, the payroll record under the voucher's id and the
    // voucher itself; either one left alone would make the salary figures and the books disagree.
    EXPECT_EQ(books().get_meta("sal.pay." + std::to_string(paid)), "");
    EXPECT_EQ(count("SELECT COUNT(*) FROM vouchers WHERE id=" + std::to_string(paid)), 0);

    auto slip_form = payroll::make_slip_form(h.app(), 0, 0, slip);
    EXPECT_EQ(slip_form->values["emp"], "Ravi");
    ASSERT_TRUE(slip_form->on_delete);
    slip_form->on_delete();
    EXPECT_EQ(sal::find_salary_slip(books(), ravi, 202606), 0);
    // A slip not yet posted has nothing to delete, so the form offers no deletion.
    EXPECT_FALSE(payroll::make_slip_form(h.app(), ravi, 202606, 0)->on_delete);
}

TEST_F(Pay2Screens, DateOfAnotherCenturyKeepsItsYearThroughTheForm) {
    const std::int64_t old_hand = employee("Old Hand", 1000000, 0, 19980615);
    FormEditor* f = push(payroll::make_emp_form(h.app(), old_hand, {}));
    // The year is written in full here. With two digits, 98 could be read back as another century,
    // and accepting the form without touching the date would change it.
    EXPECT_EQ(f->values["join"], "15-Jun-1998");
    ASSERT_EQ(accept(f), "");
    EXPECT_EQ(sal::read_employee(books(), old_hand).joined, 19980615);
}

TEST_F(Pay2Screens, SlipFormFillsFromTheEmployeeAndRecalculates) {
    const std::int64_t ravi = employee("Ravi", 3000000);
    FormEditor* f = open_salary_row("Make Salary Slip");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->values["month"], "Jun-26");
    EXPECT_EQ(f->values["emp"], "");
    EXPECT_EQ(accept(f), "Choose the employee");

    // Choosing the employee fills the whole slip: 30 days in June, 30,000.00 earned, 12 % PF of
    // 3,600.00, and so 26,400.00 net.
    commit(f, "emp", "Ravi");
    EXPECT_EQ(f->values["days"], "30");
    EXPECT_EQ(f->values["salary"], "30,000.00");
    EXPECT_EQ(f->values["earned"], "30,000.00");
    EXPECT_EQ(f->values["pf"], "3,600.00");
    EXPECT_EQ(f->values["net"], "26,400.00");
    commit(f, "extra", "1,000");
    EXPECT_EQ(f->values["gross"], "31,000.00");
    // Half of the 30 days gives 15,000.00 earned. PF follows the earned part alone, 12 % of
    // 15,000.00 being 1,800.00, while the extra typed earlier is kept and only added to the gross:
    // 16,000.00.
    commit(f, "paid", "15");
    EXPECT_EQ(f->values["earned"], "15,000.00");
    EXPECT_EQ(f->values["pf"], "1,800.00");
    EXPECT_EQ(f->values["extra"], "1,000.00");
    EXPECT_EQ(f->values["gross"], "16,000.00");
    commit(f, "other", "500");
    // 16,000.00 gross less 1,800.00 PF less 500.00 other deductions.
    EXPECT_EQ(f->values["net"], "13,700.00");
    // A figure that does not read is refused and nothing is posted.
    f->values["other"] = "5OO";
    // The text has two capital letters O in place of zeros, which look right on screen; the form
    // must not read it as 5.
    EXPECT_EQ(accept(f), "Other deductions: not an amount: 5OO");
    EXPECT_EQ(sal::find_salary_slip(books(), ravi, 202606), 0);
    f->values["paid"] = "fifteen";
    f->values["other"] = "500";
    EXPECT_EQ(accept(f), "Days paid (present + paid leave): not a number: fifteen");
    f->values["paid"] = "15";
    ASSERT_EQ(accept(f), "");
    EXPECT_EQ(h.status(), "Salary of Jun-26 for Ravi: net 13,700.00");
    const std::int64_t v = sal::find_salary_slip(books(), ravi, 202606);
    ASSERT_NE(v, 0);

    // Altered over the same voucher.
    FormEditor* alter = push(payroll::make_slip_form(h.app(), 0, 0, v));
    EXPECT_EQ(alter->title(), "Salary Slip (alter)");
    commit(alter, "other", "");
    ASSERT_EQ(accept(alter), "");
    // The same voucher id, so the alteration replaced the slip instead of posting a second one for
    // the month.
    EXPECT_EQ(sal::find_salary_slip(books(), ravi, 202606), v);
    // With the other deductions blank, 16,000.00 less 1,800.00 leaves 14,200.00; a blank amount
    // counts as zero rather than being refused.
    EXPECT_EQ(sal::load_salary_slip(books(), v).net, 1420000);
}

TEST_F(Pay2Screens, PayFormProposesWhatIsDueAndPaysAdvances) {
    const std::int64_t ravi = employee("Ravi", 3000000);
    sal::Slip s = sal::salary_slip_for(books(), ravi, 202606, -1);
    sal::make_salary_slip(books(), s);
    // The full month: 30,000.00 less 3,600.00 PF. The proposals below start from this figure.
    ASSERT_EQ(s.net, 2640000);

    FormEditor* f = open_salary_row("Pay Salary");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->values["month"], "Jun-26");
    EXPECT_EQ(f->values["from"], "Cash");
    EXPECT_EQ(f->values["through"], "Directly");
    commit(f, "emp", "Ravi");
    EXPECT_EQ(f->values["amount"], "26,400.00");
    f->values["amount"] = "5,000";
    f->values["from"] = "State Bank";
    f->values["ref"] = "UTR-1";
    ASSERT_EQ(accept(f), "");
    EXPECT_EQ(h.status(), "Salary of Jun-26 paid to Ravi: 5,000.00");

    f = push(payroll::make_pay_form(h.app(), ravi, 202606, 0));
    // 26,400.00 less the 5,000.00 already paid. The form works from what is still due, not from
    // the slip's net.
    EXPECT_EQ(f->values["amount"], "21,400.00");
    const Pay2FieldCase cases[] = {
        {"no employee", "emp", "", "Choose the employee"},
        {"no account", "from", "Nobody", "Choose where it is paid from"},
        {"month not offered", "month", "Jan-19", "Salary of the month: choose a month from the list or Advance (no month)"},
        {"amount with letters", "amount", "21,4OO", "Amount: not an amount: 21,4OO"},
        {"date not a date", "date", "32-6", "Paid on: not a date: 32-6"},
    };
    for (const Pay2FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each good value is put back after its case, so every refusal comes from one wrong field
        // and not from the one before it.
        const std::string kept = f->values[c.key];
        f->values[c.key] = c.text;
        EXPECT_EQ(accept(f), c.error);
        f->values[c.key] = kept;
    }
    // Only the 5,000.00 payment is on record, so none of the refused attempts was stored. Rows
    // with an empty value are left out of the count.
    EXPECT_EQ(count("SELECT COUNT(*) FROM meta WHERE k LIKE 'sal.pay.%' AND v<>''"), 1);
    h.app().pop_to_home();

    f = open_salary_row("Salary Advance");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->values["month"], "Advance (no month)");
    commit(f, "emp", "Ravi");
    // An advance belongs to no month, so nothing is due to propose and the user has to enter the
    // amount.
    EXPECT_EQ(f->values["amount"], "");
    f->values["amount"] = "1,000";
    ASSERT_EQ(accept(f), "");
    EXPECT_EQ(h.status(), "Advance paid to Ravi: 1,000.00");
    EXPECT_EQ(count("SELECT COUNT(*) FROM meta WHERE k LIKE 'sal.pay.%' AND v<>''"), 2);
}

}  // namespace
}  // namespace pay2_test

namespace pay2_test {
namespace {

// Enter on a line of a salary slip's voucher opens the slip form for altering
// it, from the Salary Register and from the Day Book; a line without a slip
// (an advance) and an ordinary Journal's line keep what they did.
TEST_F(Pay2Screens, EnterOnASlipsLineOpensTheSlipForm) {
    const std::int64_t ravi = employee("Ravi", 3000000);
    sal::Slip s = sal::salary_slip_for(books(), ravi, 202605, -1);
    const std::int64_t slip = sal::make_salary_slip(books(), s);
    ASSERT_NE(slip, 0);
    sal::Payment p;
    p.employee = ravi;
    // No month is set, which makes this payment an advance.
    p.date = 20260610;
    p.amount = 500000;
    p.from = bank;
    sal::pay_salary(books(), p);
    Voucher j;
    j.vtype = books().vtype_by_name("Journal")->id;
    j.date = 20260615;
    // Equal amounts of opposite sign, so the voucher balances. It is a plain Journal that no slip
    // belongs to.
    j.entries = {Entry{0, bank, 100, {}, {}, {}}, Entry{0, books().ledger_by_name("Cash")->id, -100, {}, {}, {}}};
    const std::int64_t journal = books().save_voucher(j);

    struct Case {
        const char* name;
        const char* key;
        std::string link;      // the line Enter is pressed on
        const char* opens;     // title of the screen on top; nullptr: not a form
    };
    const Case cases[] = {
        {"register: the slip's month", "salreg", "voucher:" + std::to_string(slip), "Salary Slip (alter)"},
        {"day book: the slip's Journal", "daybook", "voucher:" + std::to_string(slip), "Salary Slip (alter)"},
        {"day book: an ordinary Journal", "daybook", "voucher:" + std::to_string(journal), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.app().pop_to_home();
        reports::RQuery q;
        q.key = c.key;
        q.from = 20260401;
        q.to = 20270331;
        h.app().push(reports::make_report_screen(h.app(), q));
        h.repaint();
        auto* screen = h.top<reports::ReportScreen>();
        ASSERT_TRUE(screen);
        int at = -1;
        // Held by reference because the loop below compares addresses with the current row; a copy
        // would never match.
        const auto& rows = screen->table.sections[0].rows;
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].link == c.link) at = static_cast<int>(i);
        ASSERT_GE(at, 0);
        // Limited to 50 presses, so a line that the cursor cannot reach fails the next check
        // instead of looping for ever.
        for (int i = 0; i < 50 && screen->current_row() != &rows[static_cast<std::size_t>(at)]; ++i)
            h.press(plat::VK_DOWN);
        ASSERT_EQ(screen->current_row(), &rows[static_cast<std::size_t>(at)]);
        const std::size_t depth = h.depth();
        h.press(plat::VK_RETURN);
        // Enter must open exactly one screen above the report, which stays underneath to come back
        // to.
        ASSERT_EQ(h.depth(), depth + 1) << h.status();
        EXPECT_EQ(h.top<reports::ReportScreen>(), nullptr);
        auto* form = h.top<FormEditor>();
        if (c.opens) {
            ASSERT_TRUE(form);
            EXPECT_EQ(h.top_title(), c.opens);
            EXPECT_EQ(form->values["emp"], "Ravi");
        } else {
            // Something else opens for an ordinary Journal, but it must not be a form of this
            // kind.
            EXPECT_FALSE(form);
        }
    }
}

}  // namespace
}  // namespace pay2_test
