// The salary list: with the payroll missing it says so on its card (never an
// empty month with 0.00 totals); over a payroll filled in by this test it
// shows each employee's slip and payments, where they work, the totals (in
// a wide sum), the month's advances, steps months with PgUp and PgDn,
// opens the payroll forms, and makes all missing slips, collecting each
// employee's failure.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>
#include <utility>

#include "app/painter.h"
#include "app/progress_screen.h"
#include "app/theme.h"
#include "platform/canvas.h"
#include "tests/ui/modern/mlists_fixture.h"
#include "ui/modern/look.h"
#include "ui/modern/mreport.h"
#include "ui/modern/payroll_join.h"
#include "ui/modern/salary_list.h"

namespace mlists_test {
namespace {

using mui::EmployeeRow;
using mui::SalaryList;
using mui::SalaryRow;

// A form the fake payroll opens: a plain page with its title.
class FakePayrollForm : public mui::MScreen {
public:
    // The title is all that tells one fake form from another; the tests read it from the top of
    // the screen stack.
    explicit FakePayrollForm(std::string t) { title_text = std::move(t); }
    void draw(Painter&, const plat::Rect&) override {}
};

// A payroll kept in this test: employees with joining and leaving dates,
// salary rows by month, and a slip maker that refuses whom it is told to.
struct FakePayroll {
    // The hooks look at these fields when they are called, not when they are installed, so a test
    // may change them after install() and see the change at the next reading.
    std::vector<EmployeeRow> employees;
    // One row for an employee and month. A slip of 0 means that no slip was made, and a negative
    // month marks an advance: -202606 is one given in June 2026.
    std::vector<SalaryRow> rows;
    std::map<std::int64_t, std::string> refuse;  // employee -> the payroll's message
    // Gets one entry for each call of list_employees, which lets a test count how often the list
    // read the payroll and for which months.
    std::vector<int> months_read;
    std::vector<std::string> opened;

    // Each hook keeps a pointer to this object. It must stay in place as long as the hooks are
    // set, which the fixture ensures by putting the earlier hooks back in TearDown.
    void install(App& app) {
        (void)app;
        mui::PayrollHooks& k = mui::payroll_hooks();
        // Dates are yyyymmdd and months yyyymm, so a date divided by 100 is its month. Deepa joins
        // on 20260701, which gives 202607 and keeps her out of 202606. A date of 0 sets no bound,
        // and someone who leaves during a month still counts in it.
        k.list_employees = [this](Books&, int month) {
            months_read.push_back(month);
            std::vector<EmployeeRow> out;
            for (const EmployeeRow& e : employees)
                if ((e.joined == 0 || e.joined / 100 <= month) && (e.left == 0 || e.left / 100 >= month))
                    out.push_back(e);
            return out;
        };
        // The sign is taken off before the range is checked, so advances come back together with
        // the slips of their month and the list has to tell them apart. The last argument is
        // ignored here.
        k.salary_rows = [this](Books&, int first, int last, std::int64_t) {
            std::vector<SalaryRow> out;
            for (const SalaryRow& r : rows) {
                const int m = r.month < 0 ? -r.month : r.month;
                if (m >= first && m <= last) out.push_back(r);
            }
            return out;
        };
        // The month is compared with its sign, so an advance is never taken for a slip. A row with
        // slip 0, such as Chetan's, is passed over too, and 0 is returned when nothing fits.
        k.find_salary_slip = [this](Books&, std::int64_t emp, int month) -> std::int64_t {
            for (const SalaryRow& r : rows)
                if (r.employee == emp && r.month == month && r.slip != 0) return r.slip;
            return 0;
        };
        // A refusal is thrown before a row is added, so a refused employee still has no slip
        // afterwards. A made slip gets the number 500 + employee and a fixed 1,000.00 as gross and
        // net, whatever the salary, so the tests recognise it.
        k.make_full_slip = [this](Books&, std::int64_t emp, int month) {
            if (auto it = refuse.find(emp); it != refuse.end()) throw std::runtime_error(it->second);
            SalaryRow r;
            r.employee = emp;
            r.month = month;
            r.slip = 500 + emp;
            r.gross = r.net = 100000;
            rows.push_back(r);
        };
        // Employee 0 asks for a new one, and the title follows from that.
        k.make_emp_form = [this](App&, std::int64_t emp, std::function<void(std::int64_t)>) {
            opened.push_back("employee " + std::to_string(emp));
            return std::make_unique<FakePayrollForm>(emp ? "Employee Alteration" : "Employee Creation");
        };
        // Records the arguments as a line of text: "slip 11 202606 101" opens the existing slip
        // 101 of employee 11, while a last figure of 0 asks for a new one.
        k.make_slip_form = [this](App&, std::int64_t emp, int month, std::int64_t voucher) {
            opened.push_back("slip " + std::to_string(emp) + " " + std::to_string(month) + " " +
                             std::to_string(voucher));
            return std::make_unique<FakePayrollForm>("Salary Slip");
        };
        k.make_pay_form = [this](App&, std::int64_t emp, int month, std::int64_t voucher) {
            opened.push_back("pay " + std::to_string(emp) + " " + std::to_string(month) + " " +
                             std::to_string(voucher));
            return std::make_unique<FakePayrollForm>("Salary Payment");
        };
    }
};

// The payroll hooks are shared by the whole program, so each test starts with none and puts back
// what it found. A test that wants a payroll calls fill_payroll() or pay.install().
class MListsSalary : public MListsApp {
protected:
    mui::PayrollHooks saved_payroll;
    FakePayroll pay;
    std::int64_t anil = 0, bina = 0, chetan = 0, deepa = 0, jaipur = 0;

    void SetUp() override {
        MListsApp::SetUp();
        saved_payroll = mui::payroll_hooks();
        // Empty hooks are how a missing payroll looks to the list.
        mui::payroll_hooks() = mui::PayrollHooks{};
    }
    void TearDown() override {
        // Done before the base class takes the application down, and before pay is destroyed with
        // the fixture; the hooks would otherwise point to an object that is gone.
        mui::payroll_hooks() = saved_payroll;
        MListsApp::TearDown();
    }

    // Amounts are in hundredths of a rupee: 3000000 is drawn as 30,000.00. A branch of 0 appears
    // as "Head Office", and a joining date of 0 means none is known.
    static EmployeeRow employee(std::int64_t id, const std::string& name, const std::string& designation,
                                std::int64_t salary, std::int64_t branch = 0, int joined = 0) {
        EmployeeRow e;
        e.ledger = id;
        e.name = name;
        e.designation = designation;
        e.salary = salary;
        e.branch = branch;
        e.joined = joined;
        return e;
    }
    // Takes the figures in the order slip, gross, net, paid. The balance is not given, as the list
    // works it out as net less paid.
    static SalaryRow row(std::int64_t emp, int month, std::int64_t slip, std::int64_t gross, std::int64_t net,
                         std::int64_t paid) {
        SalaryRow r;
        r.employee = emp;
        r.month = month;
        r.slip = slip;
        r.gross = gross;
        r.net = net;
        r.paid = paid;
        return r;
    }

    // Anil (manager, Jaipur) is paid in full; Bina underpaid and given an
    // advance; Chetan has no salary and no slip but was paid 50.00; Deepa
    // joins in July.
    void fill_payroll() {
        // The branch is saved in the books because the list shows its name, while the employee
        // holds only its id.
        Dim d;
        d.dkind = "Branch";
        d.name = "Jaipur";
        jaipur = books().save_dim(d);
        anil = 11, bina = 12, chetan = 13, deepa = 14;
        pay.employees = {employee(anil, "Anil Kumar", "Manager", 3000000, jaipur),
                         employee(bina, "Bina Shah", "", 2000000), employee(chetan, "Chetan", "", 0),
                         employee(deepa, "Deepa", "Clerk", 1500000, 0, 20260701)};
        // Anil's row for May has the same amounts as his June row, so a reading that let the month
        // before through would show in the totals.
        pay.rows = {row(anil, 202606, 101, 3000000, 2800000, 2800000), row(bina, 202606, 102, 2000000, 1900000, 1000000),
                    row(chetan, 202606, 0, 0, 0, 5000), row(bina, -202606, 0, 0, 0, 200000),
                    row(anil, 202605, 99, 3000000, 2800000, 2800000)};
        pay.install(h.app());
    }
    SalaryList* list() { return h.top<SalaryList>(); }
    // Takes the last text drawn when there are several, which for an amount that stands in a row
    // and in the total is the total's. Returns 0 if the text was not drawn.
    std::uint32_t ink_of(const std::string& text) {
        const auto found = drawn(text);
        return found.empty() ? 0 : found.back().color;
    }
};

// No payroll is installed here. A month with 0.00 totals would claim that nobody earned anything,
// so the card must show the message and neither totals nor the line about having no employees.
TEST_F(MListsSalary, MissingPayrollIsSaidOnTheCardNotShownAsAnEmptyMonth) {
    show("salary");
    ASSERT_NE(list(), nullptr);
    EXPECT_EQ(h.top_title(), "Salary");
    EXPECT_EQ(count_drawn("Salary of Jun-26"), 1);
    EXPECT_EQ(count_drawn(mui::kPayrollMissing), 1);
    for (const char* s : {"No employees yet - + Employee (Tally mode: Home > Salary > Employees)", "Total",
                          "\u20b9 0.00"})
        EXPECT_EQ(count_drawn(s), 0) << s;
    // The actions say so too.
    for (const char* button : {"Make all slips", "+ Employee", "Advance"}) {
        SCOPED_TRACE(button);
        // Cleared so that the message checked below comes from this button and not from the one
        // before.
        h.app().status_text.clear();
        ASSERT_TRUE(click_text(button));
        EXPECT_EQ(h.status(), mui::kPayrollMissing);
        EXPECT_TRUE(h.status_error());
        EXPECT_NE(list(), nullptr) << "nothing was pushed";
    }
}

// The total balance is the total net less the total paid: 47,000.00 - 38,050.00 = 8,950.00.
// Chetan's 50.00 is part of the paid sum although he has no slip, which makes the total 50.00 less
// than Bina's 9,000.00.
TEST_F(MListsSalary, RowsTotalsAdvancesAndColours) {
    fill_payroll();
    show("salary");
    EXPECT_EQ(row_with("Anil Kumar  (Manager)", 30),
              (std::vector<std::string>{"Anil Kumar  (Manager)", "Jaipur", "\u20b9 30,000.00", "\u20b9 28,000.00",
                                        "\u20b9 28,000.00", "\u20b9 0.00", "Edit slip", "Pay", "..."}));
    EXPECT_EQ(row_with("Bina Shah", 30),
              (std::vector<std::string>{"Bina Shah", "Head Office", "\u20b9 20,000.00", "\u20b9 19,000.00",
                                        "\u20b9 10,000.00", "\u20b9 9,000.00", "Edit slip", "Pay", "..."}));
    EXPECT_EQ(row_with("Chetan", 30),
              (std::vector<std::string>{"Chetan", "Head Office", "-", "\u20b9 50.00", "Make slip", "Pay", "..."}));
    EXPECT_EQ(count_drawn("Deepa  (Clerk)"), 0) << "joins after the month";
    EXPECT_EQ(ink_of("\u20b9 0.00"), mui::good_colour());
    EXPECT_EQ(ink_of("\u20b9 9,000.00"), mui::bad_colour());
    // Totals of the month's rows; the advance is apart.
    EXPECT_EQ(row_with("Total", 30), (std::vector<std::string>{"Total", "\u20b9 50,000.00", "\u20b9 47,000.00",
                                                                "\u20b9 38,050.00", "\u20b9 8,950.00"}));
    EXPECT_EQ(ink_of("\u20b9 8,950.00"), mui::bad_colour());
    // Bina's advance of 200000 is 2,000.00. It has a line of its own and is not in the 38,050.00
    // paid, since it belongs to no slip yet.
    EXPECT_EQ(count_drawn("Advances given in Jun-26: \u20b9 2,000.00  (recovered on a later slip)"), 1);
}

// Net 28,000.00 less 29,000.00 paid gives - 1,000.00. Nothing is owed to the employee, so it takes
// the same colour as a balance of zero.
TEST_F(MListsSalary, OverpaidBalanceIsNegativeAndGreen) {
    fill_payroll();
    pay.rows = {row(anil, 202606, 101, 3000000, 2800000, 2900000)};
    show("salary");
    EXPECT_EQ(count_drawn("- \u20b9 1,000.00"), 2);  // the row and the total
    EXPECT_EQ(ink_of("- \u20b9 1,000.00"), mui::good_colour());
    // Without an advance the line is left out altogether and not drawn with 0.00.
    EXPECT_EQ(count_drawn("Advances given in Jun-26: \u20b9 0.00  (recovered on a later slip)"), 0);
}

// Two rows of 6000000000000000000 make 12000000000000000000, more than 64 bits with a sign can
// hold. A wrapped sum would be negative and so drawn as if overpaid; the colour check catches that
// as well.
TEST_F(MListsSalary, TotalsDoNotWrapRound) {
    fill_payroll();
    const std::int64_t big = 6000000000000000000LL;
    pay.rows = {row(anil, 202606, 101, big, big, 0), row(bina, 202606, 102, big, big, 0)};
    show("salary");
    const std::string held = mui::money_text(9000000000000000000LL);
    // Gross and Net totals are held at the figures' limit; so is the balance.
    EXPECT_EQ(count_drawn(held), 3);
    EXPECT_EQ(ink_of(held), mui::bad_colour());
}

// A payroll that is there but has nobody in it differs from a missing one: here the zero totals
// are true and are drawn.
TEST_F(MListsSalary, NoEmployeesShowsTheLineAndZeroTotals) {
    pay.install(h.app());
    show("salary");
    EXPECT_EQ(count_drawn("No employees yet - + Employee (Tally mode: Home > Salary > Employees)"), 1);
    EXPECT_EQ(row_with("Total", 30), (std::vector<std::string>{"Total", "\u20b9 0.00", "\u20b9 0.00", "\u20b9 0.00",
                                                                "\u20b9 0.00"}));
}

// The month the list is put on, the keys pressed one after another, and the month it must then
// show.
struct MonthCase {
    const char* name;
    int start;
    std::vector<Key> keys;
    int month;
};

// Months are plain yyyymm numbers, so a step has to carry over the year: one back from 202701 is
// 202612, not 202700.
TEST_F(MListsSalary, PgUpAndPgDnStepTheMonthAcrossYears) {
    fill_payroll();
    show("salary");
    const MonthCase cases[] = {
        {"back from January", 202701, {key_of(plat::VK_PRIOR)}, 202612},
        {"on from December", 202612, {key_of(plat::VK_NEXT)}, 202701},
        {"two back", 202606, {key_of(plat::VK_PRIOR), key_of(plat::VK_PRIOR)}, 202604},
        {"with Ctrl: not a month step", 202606, {key_of(plat::VK_PRIOR, true)}, 202606},
        {"with Alt: not a month step", 202606, {key_of(plat::VK_NEXT, false, true)}, 202606},
    };
    for (const MonthCase& c : cases) {
        SCOPED_TRACE(c.name);
        list()->month = c.start;
        list()->refresh();
        h.repaint();
        // Cleared after the starting month has been read and painted, so that what is left comes
        // from the keys alone.
        pay.months_read.clear();
        for (const Key& k : c.keys) h.key(k);
        h.repaint();
        EXPECT_EQ(list()->month, c.month);
        EXPECT_EQ(count_drawn("Salary of " + mui::salary_month_text(c.month)), 1);
        // Two steps back from 202606 read 202605 and then 202604, so two readings are expected and
        // the last must be the month shown.
        if (c.month != c.start) {
            // Read once for each month stepped through, not at every paint.
            EXPECT_EQ(pay.months_read.size(), c.keys.size());
            EXPECT_EQ(pay.months_read.back(), c.month);
        }
    }
    // The arrows step too.
    list()->month = 202606;
    ASSERT_TRUE(click_text("<"));
    EXPECT_EQ(list()->month, 202605);
    ASSERT_TRUE(click_text(">"));
    EXPECT_EQ(list()->month, 202606);
}

// The buttons open their forms at the widest and the narrowest window; in
// the narrow one every button lies inside the window and none partly over
// another (a row's area holds its buttons).
TEST_F(MListsSalary, ButtonsOpenThePayrollForms) {
    fill_payroll();
    // The expected line names employee, month and voucher. Pay asks for voucher 0, a new payment,
    // even for Bina, who was already paid a part; Advance leaves employee and month at 0 for the
    // form to fill.
    struct Click {
        const char* row;  // empty: the top line
        const char* button;
        const char* opened;
        const char* title;
    };
    const Click clicks[] = {
        {"Anil Kumar  (Manager)", "Edit slip", "slip 11 202606 101", "Salary Slip"},
        {"Chetan", "Make slip", "slip 13 202606 0", "Salary Slip"},
        {"Bina Shah", "Pay", "pay 12 202606 0", "Salary Payment"},
        {"Bina Shah", "...", "employee 12", "Employee Alteration"},
        {"", "+ Employee", "employee 0", "Employee Creation"},
        {"", "Advance", "pay 0 0 0", "Salary Payment"},
    };
    for (const auto& [width, height] : {std::pair{1280, 800}, std::pair{900, 600}}) {
        SCOPED_TRACE(width);
        h.platform().resize(width, height);
        h.pump();
        show("salary");
        // The areas that react to a click, measured from the left edge of the content and not of
        // the window, hence the limit of the width less the sidebar.
        const std::vector<mui::Target>& targets = list()->kit.targets;
        ASSERT_GE(targets.size(), 13u) << "the top line's seven and three a row";
        const int right = width - h.app().sidebar_w;
        for (std::size_t i = 0; i < targets.size(); ++i) {
            const mui::Target& a = targets[i];
            EXPECT_TRUE(a.x0 >= 0 && a.x1 <= right && a.y1 <= height) << a.x0 << "," << a.y0 << "-" << a.x1 << "," << a.y1;
            for (std::size_t j = i + 1; j < targets.size(); ++j) {
                const mui::Target& b = targets[j];
                // Two areas meet only if they overlap in both directions. Edges that touch do not
                // count: one ending at x = 100 and one beginning there are apart. The inner loop
                // starts at i + 1, so each pair is compared once.
                const bool meet = a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
                EXPECT_FALSE(meet) << a.x0 << "," << a.y0 << "-" << a.x1 << "," << a.y1 << " over " << b.x0 << ","
                                   << b.y0 << "-" << b.x1 << "," << b.y1;
            }
        }
        for (const Click& c : clicks) {
            SCOPED_TRACE(c.opened);
            pay.opened.clear();
            // An empty row text means a button of the top line, which is found by its own label;
            // otherwise the button is looked for in that employee's row.
            ASSERT_TRUE(*c.row ? click_in_row(c.row, c.button) : click_text(c.button));
            EXPECT_EQ(pay.opened, std::vector<std::string>{c.opened});
            EXPECT_EQ(h.top_title(), c.title);
            h.app().pop();
        }
    }
}

// The register is a report over the books, so it opens though no payroll is installed. It takes
// the whole period of the application, April to March, and not the one month the list is showing.
TEST_F(MListsSalary, RegisterOpensForTheAppPeriodEvenWithoutPayroll) {
    show("salary");
    ASSERT_TRUE(click_text("Salary Register (all months)"));
    mui::MReport* report = h.top<mui::MReport>();
    ASSERT_NE(report, nullptr) << h.status();
    EXPECT_EQ(report->query.key, "salreg");
    EXPECT_EQ(report->query.from, 20260401);
    EXPECT_EQ(report->query.to, 20270331);
    // Refused without the right to view reports.
    h.app().pop();
    // The new user may see the salary list but no reports, so the same button must now end in an
    // error with no report on top.
    log_in_with({"salary"});
    ASSERT_TRUE(click_text("Salary Register (all months)"));
    EXPECT_EQ(h.top<mui::MReport>(), nullptr);
    EXPECT_TRUE(h.status_error());
}

// Each employee is handled apart, so Faiz's failure neither stops the others nor undoes Esha's
// slip. The status gives the number made and then each name with its reason.
TEST_F(MListsSalary, MakeAllSlipsSkipsDoneAndUnpaidAndCollectsFailures) {
    fill_payroll();
    Dim t;
    t.dkind = "Tender";
    t.name = "Road NH8";
    const std::int64_t road = books().save_dim(t);
    pay.employees.push_back(employee(15, "Esha", "", 1000000));
    pay.employees.push_back(employee(16, "Faiz", "", 1200000));
    pay.employees.back().tender = road;
    pay.refuse[16] = "Nothing earned this month";
    // Anil already has slip 101. If he were asked again, this text would turn up in the status
    // line and fail the comparison.
    pay.refuse[11] = "must not be asked: has a slip";
    show("salary");
    // Faiz has no branch but a tender, so the place shown is the tender's name.
    EXPECT_EQ(row_with("Faiz", 30).at(1), "Road NH8");
    ASSERT_TRUE(click_text("Make all slips"));
    // Anil and Bina have slips, Chetan has no salary, Deepa is not employed
    // in June; Esha's slip is made, Faiz's refused.
    EXPECT_EQ(h.status(), "1 salary slips made for Jun-26 - Faiz: Nothing earned this month");
    // A single failure makes the whole message an error, even though a slip was made.
    EXPECT_TRUE(h.status_error());
    h.repaint();
    EXPECT_EQ(row_with("Esha", 30),
              (std::vector<std::string>{"Esha", "Head Office", "\u20b9 1,000.00", "\u20b9 1,000.00",
                                        "\u20b9 1,000.00", "Edit slip", "Pay", "..."}))
        << "the list was read again";
    // Nothing left to do: the count 0, as information.
    pay.refuse.erase(16);
    // Faiz was added last, so this removes him. Otherwise he would now get a slip and the count
    // would be 1; Esha got hers in the first run.
    pay.employees.pop_back();
    ASSERT_TRUE(click_text("Make all slips"));
    EXPECT_EQ(h.status(), "0 salary slips made for Jun-26");
    EXPECT_FALSE(h.status_error());
}

// A payroll longer than the page: at every scroll the page shows, pixel for
// pixel, what the whole table drawn at once shows at that height (only the
// lines in view are drawn), and every button in view is there to click at
// the same place.
// Sets the employees beyond which the list reads behind the progress screen, and puts it back.
class StepEmployees {
public:
    // The old limit is already in kept_ by now, because members are initialised before the body of
    // the constructor runs.
    explicit StepEmployees(std::size_t n) { mui::salary_list_step_employees() = n; }
    ~StepEmployees() { mui::salary_list_step_employees() = kept_; }

private:
    // Must stay an initialiser of the member: read any later, it would pick up the new limit and
    // the destructor would put back the wrong value.
    std::size_t kept_ = mui::salary_list_step_employees();
};

// Reading in steps may change only when the work is done, not what comes out. The test writes the
// loaded list out as text and compares the text of both ways.
TEST_F(MListsSalary, ALargePayrollIsReadInStepsBehindTheProgressScreen) {
    fill_payroll();
    // The remainders mix the cases so that they fall together in different ways. Worker 1 has a
    // slip with 9,001.00 net and 9,000.00 paid, so he is underpaid by 1.00; worker 4 has a slip
    // and no payment; worker 0 has no slip but an advance, and works in Jaipur.
    for (int i = 0; i < 250; ++i) {
        const std::int64_t id = 100 + i;
        pay.employees.push_back(employee(id, "Worker " + std::to_string(i), i % 2 ? "Fitter" : "", 1000000 + i * 100,
                                         i % 5 ? 0 : jaipur));
        if (i % 3 != 0)
            pay.rows.push_back(row(id, 202606, 1000 + i, 1000000 + i * 100, 900000 + i * 100, i % 4 ? 900000 : 0));
        if (i % 7 == 0) pay.rows.push_back(row(id, -202606, 0, 0, 0, 10000 + i));
    }
    show("salary");
    // The month read at once, then in steps, then in steps with the salary
    // rows failing: the same lines, totals and advances; the failure said.
    const auto read = [&](bool steps) {
        // 1 forces the steps and 100000 is far above the 254 employees. The old limit comes back
        // when the lambda returns.
        const StepEmployees limit(steps ? 1 : 100000);
        // The list is looked up by type through the whole stack, as the progress screen will lie
        // over it.
        SalaryList* l = h.find<SalaryList>();
        l->refresh();
        h.repaint();
        EXPECT_EQ(h.top<ProgressScreen>() != nullptr, steps);
        if (steps) {
            EXPECT_FALSE(l->loaded);
            EXPECT_TRUE(h.drawn_text_contains("Reading the salaries..."));
            EXPECT_FALSE(h.drawn_text_contains("No employees yet")) << "an unread month is not an empty one";
        }
        for (int i = 0; i < 200 && h.top<ProgressScreen>(); ++i) h.advance(50);
        EXPECT_EQ(h.top<ProgressScreen>(), nullptr);
        h.repaint();
        EXPECT_TRUE(l->loaded);
        // The failure comes first, then one text line for each employee, then the sums, so two
        // readings are equal only if all of these are, order included.
        std::string out = l->failure + "\n";
        for (const SalaryList::Line& line : l->lines) {
            out += std::to_string(line.employee) + " " + std::to_string(line.slip) + (line.underpaid ? " under" : "");
            for (const std::string& c : line.cells) out += "|" + c;
            out += "\n";
        }
        // std::to_string has no form for 128-bit integers; these sums are small enough for the
        // cast to keep them whole.
        for (const __int128 v : {l->gross, l->net, l->paid, l->advances}) out += std::to_string(static_cast<long long>(v)) + " ";
        out += l->has_advances ? "advances" : "none";
        return out;
    };
    const std::string at_once = read(false);
    // One line break for the failure and one for each of the 253 employees of June: 250 workers
    // with Anil, Bina and Chetan.
    EXPECT_EQ(std::count(at_once.begin(), at_once.end(), '\n'), 254);
    EXPECT_EQ(read(true), at_once);
    // Only this hook is replaced, so the employees are still found and the failure comes later in
    // the reading. None of them may then be shown, as rows without their slips would look unpaid.
    mui::payroll_hooks().salary_rows = [](Books&, int, int, std::int64_t) -> std::vector<SalaryRow> {
        throw std::runtime_error("The payroll file could not be read");
    };
    EXPECT_EQ(read(true), "The payroll file could not be read\n0 0 0 0 none");
    EXPECT_EQ(count_drawn("The payroll file could not be read"), 1);
    EXPECT_EQ(count_drawn("Total"), 0);
}

TEST_F(MListsSalary, StoppedReadingSaysSoAndAltF5ReadsAgain) {
    fill_payroll();
    {
        // Held in a block of its own, so the usual limit is back before Alt+F5 and the new reading
        // needs no progress screen.
        const StepEmployees limit(1);
        h.app().show_section("salary");
        h.repaint();
        ProgressScreen* ps = h.top<ProgressScreen>();
        ASSERT_NE(ps, nullptr);
        ps->finish(false, "");
        h.repaint();
    }
    SalaryList* l = list();
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(l->loaded) << "a stopped reading is not started again by the next paint";
    EXPECT_TRUE(l->lines.empty());
    EXPECT_EQ(count_drawn("Stopped - the salaries were not read. Alt+F5 reads them again."), 1);
    h.press(plat::VK_F5, false, true);
    h.repaint();
    EXPECT_EQ(l->lines.size(), 3u);  // Deepa joins in July
    EXPECT_EQ(count_drawn("Stopped - the salaries were not read. Alt+F5 reads them again."), 0);
}

// Drawing only the lines in view saves work but can leave out a line cut by an edge. The whole
// table on a tall canvas serves as the model for each scroll position.
TEST_F(MListsSalary, LongPayrollPageIsTheWholeTableSeenThroughTheWindow) {
    fill_payroll();
    for (int i = 0; i < 90; ++i) {
        const std::int64_t id = 100 + i;
        pay.employees.push_back(employee(id, "Worker " + std::to_string(i), i % 2 ? "Fitter" : "", 1000000 + i * 100));
        if (i % 3 != 0)
            pay.rows.push_back(row(id, 202606, 1000 + i, 1000000 + i * 100, 900000 + i * 100, i % 4 ? 900000 : 0));
    }
    // The content area from y = 52 down to 800, on a canvas with room above
    // and below it, so that no text is cut by the canvas's own edges.
    constexpr int kW = 1048, kTop = 52, kBottom = 800, kTall = 5000;
    // Two lists that are never pushed on the application, so each keeps its own scroll and its own
    // buttons.
    mui::SalaryList whole(h.app()), page(h.app());
    plat::Canvas tall(kW, kTall), window(kW, kBottom + 60);
    const auto paint = [](mui::SalaryList& s, plat::Canvas& c, int bottom) {
        c.reset_state();
        Painter p(c, 1.0);
        s.paint(p, plat::Rect{0, kTop, kW, bottom});
    };
    paint(whole, tall, kTall);
    // If the tall canvas had to scroll as well, it would miss the end of the table and be no model
    // for it.
    ASSERT_EQ(whole.scroll_max, 0) << "the tall canvas holds the whole table";
    ASSERT_EQ(whole.lines.size(), 93u);
    paint(page, window, kBottom);
    ASSERT_GT(page.scroll_max, 2000);
    const int last = page.scroll_max;
    // Both ends, with positions one pixel apart around certain heights, so that lines cut at the
    // top or bottom edge are covered too.
    for (const int scroll : {0, 1, 39, 40, 41, 97, 98, 99, 1000, 1234, last - 41, last - 1, last}) {
        SCOPED_TRACE("scroll " + std::to_string(scroll));
        page.scroll = scroll;
        paint(page, window, kBottom);
        // The limit must come from all the lines, not from the ones drawn, or it would change
        // while scrolling.
        EXPECT_EQ(page.scroll_max, last);
        int differ = 0, first_x = -1, first_y = -1;
        // A point at height y in the window lies at y + scroll in the tall picture: at scroll 1000
        // the top row, 52, is compared with 1052. All differing pixels are counted, but only the
        // first is kept for the message.
        for (int y = kTop; y < kBottom; ++y)
            for (int x = 0; x < kW; ++x)
                if (window.pixel(x, y) != tall.pixel(x, y + scroll) && differ++ == 0) first_x = x, first_y = y;
        EXPECT_EQ(differ, 0) << "first at (" << first_x << ", " << first_y << ")";
        const auto same = [scroll](const mui::Target& in_page, const mui::Target& in_whole) {
            return in_page.x0 == in_whole.x0 && in_page.x1 == in_whole.x1 && in_page.y0 == in_whole.y0 - scroll &&
                   in_page.y1 == in_whole.y1 - scroll;
        };
        for (const mui::Target& t : whole.kit.targets) {
            // Buttons wholly above or below the page are skipped. One that is cut by an edge
            // counts as in view and must be there.
            if (t.y1 - scroll <= kTop || t.y0 - scroll >= kBottom) continue;
            const bool found = std::any_of(page.kit.targets.begin(), page.kit.targets.end(),
                                           [&](const mui::Target& o) { return same(o, t); });
            EXPECT_TRUE(found) << "no button at (" << t.x0 << ", " << t.y0 - scroll << ")";
        }
        // The other direction: a button the page offers but the table lacks could be clicked where
        // nothing belongs.
        for (const mui::Target& o : page.kit.targets) {
            const bool found = std::any_of(whole.kit.targets.begin(), whole.kit.targets.end(),
                                           [&](const mui::Target& t) { return same(o, t); });
            EXPECT_TRUE(found) << "a button the table does not have at (" << o.x0 << ", " << o.y0 << ")";
        }
        // The whole table has three buttons for each of its 93 lines, 279 in all, so staying under
        // 100 shows that the page leaves most of them out.
        EXPECT_LT(page.kit.targets.size(), 100u) << "the lines out of view have no buttons";
    }
}

}  // namespace
}  // namespace mlists_test
