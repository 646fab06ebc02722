// Salary slips: the exact arithmetic, the proposal with its advance recovery,
// the Journal and its sal.slip. record, the checks, and the records emptied
// by every way a slip's voucher can be deleted.
#include <cmath>
#include <limits>

#include "books/bulk_delete.h"
#include "tests/payroll/pay1_fixture.h"

namespace {

using pay1::PayCompany;

TEST(Pay1Arithmetic, ScaledPaiseIsExactAndRoundsHalfAwayFromZero) {
    struct Case {
        const char* name;
        std::int64_t value;
        double factor, divisor;
        std::int64_t expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The expected values are worked by hand: 1000000 * 20 / 30 is 666666.67 and becomes 666667.
    // Half of the largest int64 ends in .5 and rounds up to ...904, which a double could not hold
    // exactly. Results beyond the range stop at its end.
    const Case cases[] = {
        {"20 of 30 days of 10,000.00", 1000000, 20, 30, 666667},
        {"15.5 of 31 days is half", 1000000, 15.5, 31, 500000},
        {"PF 12 % of 6,666.67", 666667, 12, 100, 80000},
        {"ESI 0.75 % of 6,666.67", 666667, 0.75, 100, 5000},
        {"employer ESI 3.25 % of 6,666.67", 666667, 3.25, 100, 21667},
        {"ESI 0.75 % of 5,014.00 is 37.605: up", 501400, 0.75, 100, 3761},
        {"a half paisa below zero goes down", -501400, 0.75, 100, -3761},
        {"1.15 % of 1.00 is 1.15 paise", 100, 1.15, 100, 1},
        {"0.1 % + of 5.00 is half a paisa", 500, 0.1, 100, 1},
        {"NaN factor earns nothing", 1000000, nan, 30, 0},
        {"zero divisor gives 0", 1000000, 20, 0, 0},
        {"largest int64 times 50 % stays exact", std::numeric_limits<std::int64_t>::max(), 50, 100,
         4611686018427387904},
        {"largest int64 doubled is held", std::numeric_limits<std::int64_t>::max(), 200, 100,
         std::numeric_limits<std::int64_t>::max()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sal::scaled_paise(c.value, c.factor, c.divisor), c.expected);
    }
}

TEST(Pay1Arithmetic, ComputeWorksOutDaysAndSaturatesSums) {
    struct Case {
        const char* name;
        int month;
        double days, days_paid;
        std::int64_t salary, extra;
        double want_days, want_paid;
        std::int64_t earned, gross;
    };
    const std::int64_t big = std::numeric_limits<std::int64_t>::max();
    // Days of 0 and days paid of -1 ask compute() to fill them in from the calendar. 31 days paid
    // of 30 stay as 31 but earn no more than the salary. The last row adds two largest values,
    // which must stop there and not wrap round.
    const Case cases[] = {
        {"February 2028 has 29 days", 202802, 0, -1, 2900000, 0, 29, 29, 2900000, 2900000},
        {"31 paid in a 30-day month earn the month", 202604, 30, 31, 1000000, 0, 30, 31, 1000000, 1000000},
        {"no month counts 30 days", 0, 0, 15, 3000000, 0, 30, 15, 1500000, 1500000},
        {"NaN days paid earn nothing", 202604, 30, std::nan(""), 1000000, 500, 30, 0, 0, 500},
        {"gross held at the int64 range", 202604, 30, 30, big, big, 30, 30, big, big},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sal::Slip s;
        s.month = c.month;
        s.days = c.days;
        s.days_paid = c.days_paid;
        s.salary = c.salary;
        s.extra = c.extra;
        s.compute();
        EXPECT_EQ(s.days, c.want_days);
        // The NaN row skips this check, so its want_paid of 0 is only a filler; what counts there
        // is that nothing is earned and the gross is the extra 500.
        if (!std::isnan(c.days_paid)) {
            EXPECT_EQ(s.days_paid, c.want_paid);
        }
        EXPECT_EQ(s.earned, c.earned);
        EXPECT_EQ(s.gross, c.gross);
    }
}

TEST_F(PayCompany, WorkedSlipPostsItsJournalAndRecord) {
    const std::int64_t emp = employee("Ramesh Kumar", 1000000, 12, 0.75, 12, 3.25);
    // Deductions are worked on what was earned, not on the salary: 12 % of 666667 is 80000.04, so
    // 80000. The employer's shares do not reduce what the employee is credited.
    sal::Slip s = sal::salary_slip_for(b, emp, 202604, 20);
    EXPECT_EQ(s.earned, 666667);
    EXPECT_EQ(s.pf, 80000);
    EXPECT_EQ(s.esi, 5000);
    EXPECT_EQ(s.er_pf, 80000);
    EXPECT_EQ(s.er_esi, 21667);
    EXPECT_EQ(s.credited, 666667 - 80000 - 5000);
    const std::int64_t id = sal::make_salary_slip(b, s);
    // The proposal is changed by saving: its date becomes the last day of the month, and the tests
    // read its voucher id from it afterwards.
    EXPECT_EQ(s.date, 20260430);
    // Fifteen fields separated by bars, with the note last and empty here. The position of each
    // field matters, since the record is read back by index.
    EXPECT_EQ(meta("sal.slip." + std::to_string(id)),
              std::to_string(emp) + "|202604|30|20|1000000|666667|0|80000|5000|0|0|80000|21667|0|");
    const Voucher v = b.load_voucher(id);
    EXPECT_EQ(v.narration, "Salary for Apr-26 - Ramesh Kumar (20 of 30 days)");
    EXPECT_EQ(v.date, 20260430);
    std::string lines;
    std::int64_t sum = 0;
    for (const Entry& e : v.entries) {
        lines += b.ledger_name(e.ledger) + "=" + std::to_string(e.amount) + ";";
        sum += e.amount;
    }
    // Debits are positive and credits negative. Each payable holds both shares: PF 80000 + 80000,
    // ESI 5000 + 21667. Both sides come to 768334.
    EXPECT_EQ(lines,
              "Salary=666667;PF - Employer's Share=80000;ESI - Employer's Share=21667;Ramesh Kumar=-581667;"
              "PF Payable=-160000;ESI Payable=-26667;");
    EXPECT_EQ(sum, 0);
    EXPECT_EQ(b.get_meta("sal.slip." + std::to_string(id)).empty(), false);
    const sal::Slip back = sal::load_salary_slip(b, id);
    EXPECT_EQ(back.net, s.net);
    EXPECT_EQ(back.date, 20260430);
    bool is_slip = false;
    EXPECT_TRUE(sal::is_salary_voucher(b, id, &is_slip));
    EXPECT_TRUE(is_slip);
}

TEST_F(PayCompany, PlainSlipHasTwoEntriesAndFullDeductionsNone) {
    const std::int64_t emp = employee("Plain", 3000000);
    sal::Slip s = slip(emp, 202604);
    EXPECT_EQ(b.load_voucher(s.voucher).entries.size(), 2u);
    sal::Slip all = sal::salary_slip_for(b, emp, 202605, -1);
    // Other deductions take the whole gross, which leaves nothing to credit. The employee's ledger
    // must then have no entry at all, not one of zero.
    all.other = all.gross;
    sal::make_salary_slip(b, all);
    for (const Entry& e : b.load_voucher(all.voucher).entries) EXPECT_NE(e.ledger, emp);
}

TEST_F(PayCompany, AdvanceBalanceIsRecoveredUpToTheCredit) {
    struct Case {
        const char* name;
        std::int64_t salary, advance_paid, advance, net;
    };
    // The advance proposed is the smaller of the balance he owes and the credit of the slip: with
    // 5,000.00 owed and 3,000.00 earned it takes 3,000.00 and leaves a net of 0.
    const Case cases[] = {
        {"advance below the credit", 1200000, 500000, 500000, 700000},
        {"advance above the credit", 300000, 500000, 300000, 0},
        {"no advance", 1200000, 0, 0, 1200000},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t emp = employee("Adv " + std::to_string(++n), c.salary);
        if (c.advance_paid != 0) pay(emp, 0, 20260410, c.advance_paid);
        const sal::Slip s = sal::salary_slip_for(b, emp, 202604, -1);
        EXPECT_EQ(s.advance, c.advance);
        EXPECT_EQ(s.net, c.net);
    }
    // A credit balance (the business owes him) proposes nothing.
    sal::Employee owed;
    owed.name = "Owed";
    owed.salary = 100000;
    // A negative opening is a credit, the opposite side from an advance.
    owed.opening = -50000;
    sal::save_employee(b, owed);
    EXPECT_EQ(sal::salary_slip_for(b, owed.ledger, 202604, -1).advance, 0);
}

TEST_F(PayCompany, SlipChecksRefuseBeforeWriting) {
    const std::int64_t emp = employee("Suresh", 1000000);
    // April is made for the "made already" case. The other cases begin from a proposal for May, so
    // this slip does not get in their way.
    slip(emp, 202604);
    struct Case {
        const char* name;
        void (*change)(sal::Slip&);
        const char* message;
    };
    // Each case spoils one field of a good proposal, and the message shows which check refused it.
    // NaN is refused with the same words as a negative amount.
    const Case cases[] = {
        {"no employee", [](sal::Slip& s) { s.employee = 0; }, "Choose the employee"},
        {"no month", [](sal::Slip& s) { s.month = 0; }, "Choose the month"},
        {"made already", [](sal::Slip& s) { s.month = 202604; }, "The salary of Apr-26 for Suresh is already made - alter it"},
        {"negative extra", [](sal::Slip& s) { s.extra = -1; }, "Amounts cannot be negative"},
        {"NaN days paid", [](sal::Slip& s) { s.days_paid = std::nan(""); }, "Amounts cannot be negative"},
        {"above 10^15", [](sal::Slip& s) { s.extra = sal::kMaxPaise + 1; },
         "Amounts cannot be above 1,00,00,00,00,00,000.00"},
        {"nothing earned", [](sal::Slip& s) { s.days_paid = 0; }, "Nothing earned this month"},
        {"deductions above gross", [](sal::Slip& s) { s.other = s.salary + 1; }, "The deductions are more than the salary"},
        {"advance above credit", [](sal::Slip& s) { s.advance = s.salary + 1; },
         "The advance recovered is more than what is due"},
    };
    // One count before the loop and one after it cover all the cases, so a voucher or a record
    // left by a refused slip is found.
    const std::int64_t before = count("SELECT COUNT(*) FROM vouchers") + count("SELECT COUNT(*) FROM meta");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sal::Slip s = sal::salary_slip_for(b, emp, 202605, -1);
        c.change(s);
        try {
            sal::make_salary_slip(b, s);
            ADD_FAILURE() << "saved";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM vouchers") + count("SELECT COUNT(*) FROM meta"), before);
}

TEST_F(PayCompany, AlteringKeepsVoucherAndNumber) {
    const std::int64_t emp = employee("Alter Me", 1000000);
    sal::Slip s = slip(emp, 202604);
    const std::string number = b.load_voucher(s.voucher).number;
    s.extra = 50000;
    s.note = "Bonus|Diwali";
    // The slip keeps its voucher id from the first save, and that makes the next call an
    // alteration. Without it the same month would be refused as already made.
    const std::int64_t id = s.voucher;
    EXPECT_EQ(sal::make_salary_slip(b, s), id);
    EXPECT_EQ(b.load_voucher(id).number, number);
    EXPECT_EQ(b.load_voucher(id).narration, "Salary for Apr-26 - Alter Me (30 of 30 days) - Bonus|Diwali");
    // Field 14 is the note. Its bar is stored as "/" so that it does not split the record, while
    // the narration above keeps it.
    EXPECT_EQ(sal::field_text(sal::split_bar(meta("sal.slip." + std::to_string(id))), 14), "Bonus/Diwali");
    EXPECT_EQ(sal::find_salary_slip(b, emp, 202604), id);
}

// SQLite gives the id of a deleted newest voucher to the next one saved:
// every way of deleting a slip must empty its records, or the next invoice
// reads as a salary slip.
TEST_F(PayCompany, EveryDeletePathEmptiesTheSalaryRecords) {
    struct Case {
        const char* name;
        bool payment;
        void (*remove)(Books&, std::int64_t);
    };
    const Case cases[] = {
        {"slip, delete_salary_voucher", false, [](Books& bk, std::int64_t id) { sal::delete_salary_voucher(bk, id); }},
        {"slip, the Day Book's delete", false, [](Books& bk, std::int64_t id) { bk.delete_voucher(id); }},
        {"slip, bulk delete", false,
         [](Books& bk, std::int64_t id) {
             // The bulk delete works in steps and step() returns true while there is more to do,
             // so the loop runs it to its end with an empty body.
             BulkDelete job(bk, {id});
             while (job.step(10)) {
             }
         }},
        {"payment, the Day Book's delete", true, [](Books& bk, std::int64_t id) { bk.delete_voucher(id); }},
        {"payment, bulk delete", true,
         [](Books& bk, std::int64_t id) {
             BulkDelete job(bk, {id});
             while (job.step(10)) {
             }
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int64_t emp = employee("Del " + std::to_string(++n), 1000000);
        const std::int64_t other = employee("Through " + std::to_string(n), 1000000);
        std::int64_t id = 0;
        if (c.payment) {
            sal::Payment p;
            p.employee = emp;
            p.month = 202604;
            p.date = 20260430;
            p.amount = 1000;
            p.from = cash;
            // Paying through another employee adds a qby. record, so this case has two records
            // that the delete must empty.
            p.through = other;
            id = sal::pay_salary(b, p);
            EXPECT_EQ(meta("qby." + std::to_string(id)), std::to_string(other));
        } else {
            id = slip(emp, 202604).voucher;
        }
        c.remove(b, id);
        EXPECT_FALSE(sal::is_salary_voucher(b, id, nullptr));
        // The next voucher gets the same id and is no salary voucher.
        Voucher v;
        v.vtype = b.vtype_by_name("Journal")->id;
        v.date = 20260430;
        v.entries = {Entry{0, cash, 100, {}, {}, {}}, Entry{0, bank, -100, {}, {}, {}}};
        const std::int64_t next = b.save_voucher(v);
        // This is the ground for the checks after it: they prove something only if the new Journal
        // really has the deleted voucher's id.
        EXPECT_EQ(next, id);
        EXPECT_FALSE(sal::is_salary_voucher(b, next, nullptr));
        EXPECT_EQ(meta("qby." + std::to_string(id)), "");
        try {
            sal::load_salary_slip(b, next);
            ADD_FAILURE() << "a slip";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Not a salary slip");
        }
        // Removes the ordinary Journal too, so no case leaves a voucher behind for the next.
        b.delete_voucher(next);
    }
}

TEST_F(PayCompany, BulkSlipsMakeEachMissingSlipOnce) {
    const std::int64_t a = employee("Anil", 1000000, 12);
    employee("Bina", 2000000);
    employee("No Pay", 0);
    sal::Employee late;
    late.name = "Late Joiner";
    late.salary = 500000;
    // He joins in June, after both months made here, so he counts neither as made nor as skipped.
    late.joined = 20260601;
    sal::save_employee(b, late);
    slip(a, 202604);
    sal::BulkSlips first = sal::make_bulk_slips(b, 202604);
    EXPECT_EQ(first.made, 1);     // Bina
    EXPECT_EQ(first.skipped, 2);  // Anil has one, No Pay has no salary
    EXPECT_TRUE(first.errors.empty());
    sal::BulkSlips again = sal::make_bulk_slips(b, 202604);
    EXPECT_EQ(again.made, 0);
    // Numbered in a run without gaps or repeats, and the next Journal follows.
    employee("Chetan", 300000);
    employee("Divya", 300000);
    // May has no slips yet, so Anil, Bina, Chetan and Divya each get one. With the two of April
    // that makes the 6 vouchers numbered 1 to 6 below.
    EXPECT_EQ(sal::make_bulk_slips(b, 202605).made, 4);
    EXPECT_EQ(rows("SELECT COUNT(DISTINCT number), MIN(CAST(number AS INTEGER)), MAX(CAST(number AS INTEGER)) "
                   "FROM vouchers"),
              "6|1|6\n");
    EXPECT_EQ(b.next_voucher_number(b.vtype_by_name("Journal")->id), "7");
    EXPECT_EQ(count("SELECT COUNT(*) FROM meta WHERE k LIKE 'sal.slip.%' AND v<>''"), 6);
}

TEST_F(PayCompany, BulkSlipsReportAnEmployeeRefusedAndKeepTheOthers) {
    // A branch company: a slip needs the branch of its employee or the working one.
    Dim d;
    d.name = "Jaipur";
    b.save_dim(d);
    // With this setting at 0, an entry without a branch is refused, which is what the employee
    // "Nowhere" runs into below.
    exec_sql(b.db, "INSERT INTO meta(k,v) VALUES('mb_head_office','0')");
    sal::Employee placed;
    placed.name = "Placed";
    placed.salary = 100000;
    placed.branch = d.id;
    sal::save_employee(b, placed);
    employee("Nowhere", 100000);
    const sal::BulkSlips r = sal::make_bulk_slips(b, 202604);
    EXPECT_EQ(r.made, 1);
    ASSERT_EQ(r.errors.size(), 1u);
    // The error starts with the employee's name, so the user can tell whose slip is still to be
    // made.
    EXPECT_EQ(r.errors[0], "Nowhere: Select the branch of this entry (Ctrl+B: working branch)");
    // The refusal of one employee must not undo the slip of another made in the same run.
    EXPECT_NE(sal::find_salary_slip(b, placed.ledger, 202604), 0);
}

}  // namespace
