#pragma once
// The Modern section "Salary": one month's payroll at a glance, each
// employee with the month's slip and payments, totals, the advances of the
// month, and the actions make or edit slip, pay, make all slips and the
// salary register.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/modern/payroll_join.h"
#include "ui/modern/screen.h"

class App;

namespace mui {

class SalaryList : public MScreen {
public:
    explicit SalaryList(App& app);
    ~SalaryList() override;

    int month = 0;                      // yyyymm shown; 0 until the first paint
    bool loaded = false;                // employees and rows are valid for month
    std::vector<EmployeeRow> employees; // employed in the month
    std::vector<SalaryRow> rows;        // the month's salary rows and advances
    std::string failure;                // why the payroll could not be read; empty when it was

    // One employee's line as drawn, worked out at the load.
    struct Line {
        std::int64_t employee = 0;
        std::int64_t slip = 0;       // 0: no slip this month
        std::string cells[6];        // Employee, Works in, Gross, Net, Paid, Balance
        bool underpaid = false;      // paid is less than net
    };
    std::vector<Line> lines;
    __int128 gross = 0, net = 0, paid = 0;  // totals of the month's rows
    __int128 advances = 0;                  // paid as advances in the month
    bool has_advances = false;

    bool key(const Key& k) override;
    void refresh() override { loaded = false; }
    void draw(Painter& p, const plat::Rect& rc) override;

    // One month back (-1) or on (+1).
    void step_month(int by);
    // Makes the missing slips of the month, collecting each employee's failure.
    void make_all_slips();

private:
    struct Load;
    // Reads the month: at once for a small payroll, else its salaries behind
    // the progress screen.
    void start_load();
    void set_load(Load& load);
    std::shared_ptr<bool> loading_;  // set while a stepped reading runs (its token)
    bool stopped_ = false;           // the last reading was stopped: nothing was read
    // Measures the figures once after each load: cell_need_[c] is the width
    // column c's widest amount needs, the total's included (0 for the
    // Employee and Works in columns).
    void measure(Painter& p);
    bool measured_ = false;
    std::array<int, 6> cell_need_{};
};

// Where the employee works: the tender's name, else the branch's, else
// "Head Office" when the company has branches (or the place is gone); else empty.
std::string works_in_text(App& app, const EmployeeRow& e);

// Employees of a month beyond which Salary reads the month's salaries behind
// the progress screen.
std::size_t& salary_list_step_employees();

// The section screen of "salary".
std::unique_ptr<MScreen> make_salary_list(App& app);

}  // namespace mui
