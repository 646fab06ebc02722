#pragma once
// A company for the payroll tests: the standard groups, Cash and a bank
// ledger, opened the way the program opens it, with short ways to make
// employees, slips and payments and to read meta records back.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "books/books.h"
#include "payroll/install.h"
#include "payroll/payroll.h"
#include "tests/books/books_test_util.h"
#include "tests/support/test_support.h"

namespace pay1 {

// A company database made in a folder of the data folder and opened.
inline void make_pay_company(const std::filesystem::path& data, int number, const std::string& name, Books& b) {
    std::filesystem::create_directories(data / std::to_string(number));
    const std::string path = (data / std::to_string(number) / "books.db").string();
    bt::make_company(path, name);
    b.open_company(path);
    b.working_date = 20270331;
}

// The hooks payroll sets in the program (the voucher delete's step among
// them), set once for the test program.
inline void install_payroll_once() {
    static const bool installed = (payroll::install(), true);
    (void)installed;
}

class PayCompany : public ::testing::Test {
public:
    testsupport::TempDir dir;
    Books b;
    std::int64_t cash = 0, bank = 0;

    void SetUp() override {
        install_payroll_once();
        make_pay_company(dir.path(), 10001, "Test Traders", b);
        cash = b.ledger_by_name("Cash")->id;
        Ledger l;
        l.name = "State Bank";
        l.grp = b.group_id_by_name("Bank Accounts");
        bank = b.save_ledger(l);
    }

    std::string meta(const std::string& key) { return b.get_meta(key); }
    std::string rows(const std::string& sql) { return bt::rows(b.db, sql); }
    std::int64_t count(const std::string& sql) { return db::query_int(b.db, sql); }

    // An employee with the given salary (paise) and percentages.
    std::int64_t employee(const std::string& name, std::int64_t salary, double pf = 0, double esi = 0,
                          double er_pf = 0, double er_esi = 0) {
        sal::Employee e;
        e.name = name;
        e.salary = salary;
        e.pf_pct = pf;
        e.esi_pct = esi;
        e.er_pf_pct = er_pf;
        e.er_esi_pct = er_esi;
        return sal::save_employee(b, e);
    }

    // The proposed slip of the month saved as it stands.
    sal::Slip slip(std::int64_t emp, int month, double days_paid = -1) {
        sal::Slip s = sal::salary_slip_for(b, emp, month, days_paid);
        sal::make_salary_slip(b, s);
        return s;
    }

    sal::Payment pay(std::int64_t emp, int month, int date, std::int64_t amount, std::int64_t from = 0) {
        sal::Payment p;
        p.employee = emp;
        p.month = month;
        p.date = date;
        p.amount = amount;
        p.from = from != 0 ? from : cash;
        sal::pay_salary(b, p);
        return p;
    }
};

}  // namespace pay1
