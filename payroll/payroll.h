#pragma once
// Payroll: employees kept as ledgers under "Employees", their salary terms and
// service record, monthly salary slips posted as Journals, salary payments and
// advances, the Salary Register, and moving an employee to another business
// of the data folder. Payroll keeps no tables of its own: everything beyond
// the ledgers and vouchers lives in `meta` as short '|'-separated records.
//
// Records (meta key = prefix + decimal id):
//   qemp.<ledger>      "1" while the ledger is an employee
//   sal.emp.<ledger>   14 fields of salary terms (designation ... date of leaving)
//   sal.role.<ledger>  role key of his company login, empty for none
//   sal.hist.<ledger>  service record: "date|text" lines joined by ';'
//   sal.desigs         designations users added, joined by '|'
//   sal.slip.<voucher> 15 fields of a salary slip; empty once deleted
//   sal.pay.<voucher>  5 fields of a payment or advance; empty once deleted
//   qby.<voucher>      ledger id the money was paid through; empty when direct
//   sal.move.<intent>  a move to another business under way (move.cpp)
//   sal.moved.<intent> in the business moved to: that intent's side is written
//
// Money is int64 paise. The salary arithmetic is exact: day counts and
// percentages are taken as the decimals they print as, products are formed
// in 128 bits and each result is rounded once, half away from zero. Amounts
// above kMaxPaise are refused where they are entered.
//
// Files: records.cpp (record texts and exact arithmetic), employees.cpp,
// slips.cpp, payments.cpp, register.cpp, move.cpp, install.cpp. UI thread only.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "reports/report.h"

class Books;

namespace sal {

// The largest amount payroll accepts anywhere: 10^15 paise.
inline constexpr std::int64_t kMaxPaise = 1'000'000'000'000'000;

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

// The payroll profile of one employee ledger.
struct Employee {
    std::int64_t ledger = 0;         // ledger id; 0 before the first save
    std::string name;                // ledger name
    std::string designation;         // sal.emp. 0
    std::string emp_no;              // sal.emp. 1
    std::string phone;               // ledger phone
    std::string bank_account;        // ledger bank account number
    std::string ifsc;                // ledger IFSC
    std::string pan;                 // ledger PAN
    std::string uan;                 // sal.emp. 2
    std::string esi_no;              // sal.emp. 3
    std::int64_t salary = 0;         // monthly, paise
    double pf_pct = 0;               // deducted from him
    double esi_pct = 0;              // deducted from him
    double er_pf_pct = 0;            // paid by the employer
    double er_esi_pct = 0;           // paid by the employer
    std::int64_t tds = 0;            // deducted every month, paise
    std::int64_t branch = 0;         // dim id he works in; 0 none
    std::int64_t tender = 0;         // dim id he works on; 0 none
    int joined = 0;                  // yyyymmdd; 0 not given
    int left = 0;                    // yyyymmdd; 0 while employed
    std::int64_t opening = 0;        // ledger opening, debit positive (he owes)
    std::string role;                // role key of his login; empty for none
};

// One employee's salary for one month.
struct Slip {
    std::int64_t voucher = 0;        // the slip's Journal; 0 before it is saved
    std::int64_t employee = 0;       // employee ledger id
    int month = 0;                   // yyyymm
    int date = 0;                    // entry date; 0 = last day of the month
    double days = 0;                 // days in the month; 0 or less: worked out
    double days_paid = -1;           // present plus paid leave; negative: all days
    std::int64_t salary = 0;         // monthly salary
    std::int64_t earned = 0;         // salary for the days paid
    std::int64_t extra = 0;          // bonus, overtime, arrears
    std::int64_t gross = 0;          // earned + extra
    std::int64_t pf = 0, esi = 0;    // his PF and ESI
    std::int64_t tds = 0;
    std::int64_t other = 0;          // other deductions
    std::int64_t er_pf = 0, er_esi = 0;  // the employer's shares
    std::int64_t advance = 0;        // advance recovered from this salary
    std::int64_t credited = 0;       // gross less PF, ESI, TDS and other
    std::int64_t net = 0;            // credited less advance: what is paid now
    std::string note;

    // Recomputes days, days_paid, earned, gross, credited and net from the
    // other fields (exactly; sums saturate instead of wrapping). Never fails.
    void compute();
};

// One salary payment, or an advance (month 0).
struct Payment {
    std::int64_t voucher = 0;        // its voucher; 0 for a new payment
    std::int64_t employee = 0;
    int month = 0;                   // salary month paid; 0 an advance
    int date = 0;                    // yyyymmdd
    std::int64_t amount = 0;         // paise
    std::int64_t from = 0;           // cash, bank or a staff member's ledger
    std::int64_t through = 0;        // who handed it over; 0 directly
    std::string into;                // whose account it went into; empty his own
    std::string ref;                 // cheque or UTR number
    std::string note;
};

// One line of the Salary Register: an employee and a month key.
struct RegisterRow {
    std::int64_t employee = 0;
    std::string name;
    int month = 0;                   // yyyymm; minus the payment month for advances
    std::int64_t branch = 0, tender = 0;
    std::int64_t slip = 0;           // the month's slip voucher; 0 none
    std::int64_t gross = 0, pf = 0, esi = 0, tds = 0, other = 0, advance = 0, net = 0;
    std::int64_t paid = 0;           // sum of the row's payments (saturating)
    int paid_on = 0;                 // latest payment date; 0 none
    std::string paid_from, through, into;  // names, each list joined by ", "
    std::int64_t from_id = 0, through_id = 0;  // ledgers of the latest payment
};

// ---------------------------------------------------------------------------
// Record texts (records.cpp)
// ---------------------------------------------------------------------------

// Trimmed, every '|' turned into '/'.
std::string clean_field(const std::string& text);
// "%g": at most six significant digits (12.345678 gives 12.3457).
std::string number_text(double value);
// Fields between the '|' (empty ones included); an empty text gives none.
std::vector<std::string> split_bar(const std::string& text);
std::string field_text(const std::vector<std::string>& f, std::size_t i);
std::int64_t field_int(const std::vector<std::string>& f, std::size_t i);
double field_real(const std::vector<std::string>& f, std::size_t i);
// The last day of the month yyyymm as yyyymmdd.
int month_last_day(int month);
// A date of a payroll text: date_text inside 2000-2099, else the day, the
// month's name and all four year digits ("15-Jun-1998").
std::string pay_date_text(int date);

// Exact arithmetic. `value` times the decimal `factor` divided by `divisor`,
// rounded once half away from zero; the factor is read as the shortest
// decimal that prints as it (0.75 is exactly three quarters), with at most
// nine decimals. Saturates at the int64 range; NaN counts as 0.
std::int64_t scaled_paise(std::int64_t value, double factor, double divisor);
// a + b without wrapping: held at the int64 range.
std::int64_t add_paise(std::int64_t a, std::int64_t b);


// Made before a savepoint that may create masters (ledgers, groups): when the
// savepoint rolls back after one was created, the masters in memory are
// loaded again, so no later save uses the id of a ledger that is gone.
class MastersKeeper {
public:
    explicit MastersKeeper(Books& books);
    ~MastersKeeper();
    MastersKeeper(const MastersKeeper&) = delete;
    MastersKeeper& operator=(const MastersKeeper&) = delete;
    void commit() { kept_ = true; }

private:
    Books& books_;
    std::size_t ledgers_, groups_;
    bool kept_ = false;
};

// ---------------------------------------------------------------------------
// Employees (employees.cpp)
// ---------------------------------------------------------------------------
Employee read_employee(Books& books, std::int64_t ledger);
// Every employee ledger (qemp. exactly "1") in ledger order; with a month
// (yyyymm, not 0) only those employed in it.
std::vector<Employee> list_employees(Books& books, int month);
// Creates (ledger 0) or alters the employee with his ledger, in one savepoint.
std::int64_t save_employee(Books& books, Employee& e);
// Throws the first message save_employee's checks would give, writing nothing.
void check_employee(const Employee& e);
std::vector<std::string> designations(Books& books);
// Appends one line; writes inside the caller's savepoint.
void add_service_record(Books& books, std::int64_t ledger, int date, const std::string& text);
std::vector<std::pair<int, std::string>> service_record(Books& books, std::int64_t ledger);
std::string employee_place(Books& books, std::int64_t branch, std::int64_t tender);

// ---------------------------------------------------------------------------
// Slips (slips.cpp)
// ---------------------------------------------------------------------------
Slip salary_slip_for(Books& books, std::int64_t employee, int month, double days_paid);
std::int64_t make_salary_slip(Books& books, Slip& s);
std::int64_t find_salary_slip(Books& books, std::int64_t employee, int month);
Slip load_salary_slip(Books& books, std::int64_t voucher);
bool is_salary_voucher(Books& books, std::int64_t voucher, bool* is_slip);
void delete_salary_voucher(Books& books, std::int64_t voucher);
std::int64_t payroll_ledger(Books& books, const std::string& name, const std::string& group);
std::int64_t vtype_id(Books& books, const std::string& name);
// Empties the voucher's sal.slip., sal.pay. and qby. records (those present);
// runs inside every voucher delete's savepoint.
void forget_salary_voucher(Books& books, std::int64_t voucher);

// Every slip's (employee, month) -> voucher id, read once: the bulk slips
// look their employees up here instead of reading every slip per employee.
class SlipIndex {
public:
    explicit SlipIndex(Books& books);
    std::int64_t find(std::int64_t employee, int month) const;
    void add(std::int64_t employee, int month, std::int64_t voucher);

private:
    std::vector<std::pair<std::pair<std::int64_t, int>, std::int64_t>> list_;  // sorted by key
};

// What a run of bulk slips did.
struct BulkSlips {
    int made = 0;                    // slips saved
    int skipped = 0;                 // had one already, or no salary
    std::vector<std::string> errors; // name + ": " + message, per employee
};
// Makes the month's slip, every day paid, for each employee of the month who
// has a salary and no slip yet; each slip in a savepoint of its own, so one
// refusal leaves the others.
BulkSlips make_bulk_slips(Books& books, int month);

// ---------------------------------------------------------------------------
// Payments and advances (payments.cpp)
// ---------------------------------------------------------------------------
std::int64_t pay_salary(Books& books, Payment& p);
Payment load_salary_payment(Books& books, std::int64_t voucher);

// ---------------------------------------------------------------------------
// Salary Register (register.cpp)
// ---------------------------------------------------------------------------
std::vector<RegisterRow> salary_rows(Books& books, int from_month, int to_month, std::int64_t employee);
reports::RTable salary_register(Books& books, int from, int to, std::int64_t employee);

// ---------------------------------------------------------------------------
// Moving an employee to another business (move.cpp)
// ---------------------------------------------------------------------------
// Makes him an employee of `other` from `date` and closes him here the day
// before, all or nothing across the two files; returns his id there.
std::int64_t move_employee(Books& here, std::int64_t employee, Books& other, int date, std::int64_t branch,
                           std::int64_t tender);
// Finishes the moves a crash left half done, from either side: those this
// company recorded, and those that reached it while the first company still
// lacks its side. Asks for no right (the move was made by a user entitled to
// it). A move it cannot finish stays recorded and is named in `errors`
// ("; " joined); returns how many were finished. Called whenever a company
// is entered.
int finish_moves(Books& here, std::string* errors = nullptr);

}  // namespace sal
