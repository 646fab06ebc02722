// Salary payments and advances: the voucher type by where the money came
// from, the narration, the sal.pay. and qby. records, altering, and a
// change of type that must not leave the old voucher's records behind.
#include "tests/payroll/pay1_fixture.h"

namespace {

using pay1::PayCompany;

TEST_F(PayCompany, PaymentTypeNarrationAndRecords) {
    const std::int64_t emp = employee("Mohan Lal", 1500000);
    const std::int64_t staff = employee("Geeta Devi", 1000000);
    struct Case {
        const char* name;
        int month;
        std::int64_t from, through;
        const char *into, *ref, *note;
        const char* type;
        const char* narration;
        const char* record;  // with EMP and THROUGH standing for the ids
    };
    // Money from cash or the bank makes a Payment, money from an employee's ledger a Journal. A
    // bar inside a field would split the record, so it is stored as "/"; the narration keeps the
    // bar of the note, trimmed at its ends.
    const Case cases[] = {
        {"advance in cash", 0, cash, 0, "", "", "", "Payment", "Salary advance paid to Mohan Lal", "EMP|0|0||"},
        {"salary from the bank through staff into his wife's account", 202604, bank, staff, " Sunita|Devi ",
         " UTR991 ", " April | part ", "Payment",
         "Salary of Apr-26 paid to Mohan Lal through Geeta Devi into Sunita/Devi's account (UTR991) - April | part",
         "EMP|202604|THROUGH|Sunita/Devi|April / part"},
        {"from a staff member's ledger", 202604, staff, staff, "", "", "", "Journal",
         "Salary of Apr-26 paid to Mohan Lal through Geeta Devi", "EMP|202604|THROUGH||"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sal::Payment p;
        p.employee = emp;
        p.month = c.month;
        p.date = 20260505;
        p.amount = 250000;
        p.from = c.from;
        p.through = c.through;
        p.into = c.into;
        p.ref = c.ref;
        p.note = c.note;
        const std::int64_t id = sal::pay_salary(b, p);
        const Voucher v = b.load_voucher(id);
        EXPECT_EQ(b.vtype_by_id(v.vtype)->name, c.type);
        EXPECT_EQ(v.narration, c.narration);
        std::string record = c.record;
        // The ids are known only at run time, so the placeholders are replaced here. Only the
        // first EMP is replaced, which is the record's first field.
        record.replace(record.find("EMP"), 3, std::to_string(emp));
        if (auto at = record.find("THROUGH"); at != std::string::npos) record.replace(at, 7, std::to_string(staff));
        EXPECT_EQ(meta("sal.pay." + std::to_string(id)), record);
        EXPECT_EQ(meta("qby." + std::to_string(id)), c.through != 0 ? std::to_string(c.through) : "");
        const sal::Payment back = sal::load_salary_payment(b, id);
        EXPECT_EQ(back.amount, 250000);
        EXPECT_EQ(back.from, c.from);
        EXPECT_EQ(back.date, 20260505);
        // The reference is not among the fields of the sal.pay. record checked above, yet it must
        // come back on loading, cleaned: " UTR991 " returns without its blanks.
        EXPECT_EQ(back.ref, sal::clean_field(c.ref));
        // Starts as true so that the false expected below can only have been written by the call.
        bool is_slip = true;
        EXPECT_TRUE(sal::is_salary_voucher(b, id, &is_slip));
        EXPECT_FALSE(is_slip);
    }
}

TEST_F(PayCompany, PaymentChecksRefuseBeforeWriting) {
    const std::int64_t emp = employee("Checked", 100000);
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything; each one
        // spoils a single field of a payment that is otherwise complete.
        void (*change)(sal::Payment&);
        const char* message;
    };
    const Case cases[] = {
        {"no employee", [](sal::Payment& p) { p.employee = 0; }, "Choose the employee"},
        {"no amount", [](sal::Payment& p) { p.amount = 0; }, "Enter the amount"},
        {"above 10^15", [](sal::Payment& p) { p.amount = sal::kMaxPaise + 1; },
         "Amounts cannot be above 1,00,00,00,00,00,000.00"},
        {"no source", [](sal::Payment& p) { p.from = 0; }, "Choose where it is paid from"},
        {"himself", [](sal::Payment& p) { p.from = p.employee; }, "An employee cannot pay himself"},
        {"no date", [](sal::Payment& p) { p.date = 0; }, "Enter the date"},
    };
    // Vouchers and meta records are counted once before all the cases and again after them, so
    // anything a refused payment leaves behind shows in the sum.
    const std::int64_t before = count("SELECT COUNT(*) FROM vouchers") + count("SELECT COUNT(*) FROM meta");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sal::Payment p;
        p.employee = emp;
        p.date = 20260501;
        p.amount = 100;
        p.from = cash;
        c.change(p);
        // Only runtime_error is caught, and its text must match exactly. A payment that goes
        // through is reported by ADD_FAILURE, and the remaining cases still run.
        try {
            sal::pay_salary(b, p);
            ADD_FAILURE() << "saved";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM vouchers") + count("SELECT COUNT(*) FROM meta"), before);
}

TEST_F(PayCompany, ResavedUnderAnotherTypeLeavesNoRecordsOnTheOldVoucher) {
    const std::int64_t emp = employee("Changer", 1000000);
    const std::int64_t staff = employee("Handler", 1000000);
    // An ordinary voucher after the payment, so the old id is not the newest.
    sal::Payment p = pay(emp, 202604, 20260505, 300000, bank);
    const std::int64_t old_id = p.voucher;
    slip(staff, 202604);
    const std::string old_number = b.load_voucher(old_id).number;
    p.amount = 350000;
    sal::pay_salary(b, p);
    EXPECT_EQ(p.voucher, old_id);  // same type: same voucher and number
    EXPECT_EQ(b.load_voucher(old_id).number, old_number);
    p.from = staff;
    p.through = staff;
    // The payment still carries the old voucher's id, so this is an alteration, not a second
    // payment. The money now comes from an employee's ledger, which calls for a Journal in place
    // of the Payment.
    sal::pay_salary(b, p);
    // This can hold only because the slip saved in between has a higher id. Otherwise SQLite could
    // give the deleted voucher's id to the new one.
    EXPECT_NE(p.voucher, old_id);
    EXPECT_EQ(meta("sal.pay." + std::to_string(old_id)), "");
    EXPECT_EQ(meta("qby." + std::to_string(old_id)), "");
    EXPECT_EQ(b.vtype_by_id(b.load_voucher(p.voucher).vtype)->name, "Journal");
    const auto rows = sal::salary_rows(b, 202604, 202604, emp);
    ASSERT_EQ(rows.size(), 1u);
    // The month shows the altered amount alone. Had the old voucher still counted, the row would
    // show 700000.
    EXPECT_EQ(rows[0].paid, 350000);
}

}  // namespace
