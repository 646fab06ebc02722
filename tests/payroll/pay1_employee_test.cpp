// Employees: the records written byte for byte, the checks, the place, the
// month's list, the service lines of alterations and the designations.
#include <cmath>

#include "tests/payroll/pay1_fixture.h"

namespace {

using pay1::PayCompany;

// Checks how employees are turned into text records and back. The small text helpers come first;
// the other tests save employees into the fixture's books and read the raw meta values. Those are
// keyed by ledger id: a mark, a bar-separated record, a role and a service history. save_employee
// also changes the Employee it is given, cleaning its texts and setting its ledger and branch, so
// saving the same object again is an alteration compared with what is stored. Amounts are whole
// paise and dates are yyyymmdd numbers.
TEST(Pay1Records, FieldTexts) {
    // A bar inside a text would split the record in the wrong place, so it becomes a slash; blanks
    // and tabs at the ends go.
    EXPECT_EQ(sal::clean_field("  Sales|Admin \t"), "Sales/Admin");
    struct NumberCase {
        double value;
        const char* text;
    };
    for (const NumberCase& c : {NumberCase{12, "12"}, {0.75, "0.75"}, {12.345678, "12.3457"}, {15.5, "15.5"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(sal::number_text(c.value), c.text);
    }
    struct SplitCase {
        const char* text;
        std::vector<std::string> fields;
    };
    // Each bar starts a new field, even an empty one at the end, so "a|" has two fields. Only the
    // empty text has none.
    const SplitCase splits[] = {{"", {}}, {"a", {"a"}}, {"a||b", {"a", "", "b"}}, {"a|", {"a", ""}}, {"|", {"", ""}}};
    for (const SplitCase& c : splits) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(sal::split_bar(c.text), c.fields);
    }
    // Numbers are read as far as they make sense: leading blanks are skipped and trailing letters
    // ignored, so "1.5e1x" gives 15. An index past the end reads as 0 or empty, which lets short
    // records be read.
    const std::vector<std::string> f = sal::split_bar(" 42abc| -7|1.5e1x|");
    EXPECT_EQ(sal::field_int(f, 0), 42);
    EXPECT_EQ(sal::field_int(f, 1), -7);
    EXPECT_EQ(sal::field_real(f, 2), 15);
    EXPECT_EQ(sal::field_int(f, 9), 0);
    EXPECT_EQ(sal::field_text(f, 9), "");
    // February of a leap year; the December case below must not run into the next year.
    EXPECT_EQ(sal::month_last_day(202802), 20280229);
    EXPECT_EQ(sal::month_last_day(202612), 20261231);
    // Years such as 1998 and 2100 are written in full, because two digits would be taken for
    // another century; 2026 is shortened to 26.
    EXPECT_EQ(sal::pay_date_text(19980615), "15-Jun-1998");
    EXPECT_EQ(sal::pay_date_text(21000101), "1-Jan-2100");
    EXPECT_EQ(sal::pay_date_text(20260401), "1-Apr-26");
}

TEST_F(PayCompany, EmployeeRecordsAreWrittenByteForByte) {
    sal::Employee e;
    e.name = "  Kavita Sharma ";
    e.designation = "Sales|Admin";
    e.emp_no = "E-7";
    e.uan = "1001";
    e.esi_no = "ESI|9";
    // In paise, so this is 2,50,000.00.
    e.salary = 25000000;
    e.pf_pct = 12.345678;
    e.esi_pct = 0.75;
    e.er_pf_pct = 12;
    e.er_esi_pct = 3.25;
    e.tds = 150000;
    e.joined = 20260415;
    e.phone = " 9800000001 ";
    e.role = " data_entry ";
    e.opening = -5000;
    const std::int64_t id = sal::save_employee(b, e);
    EXPECT_EQ(e.name, "Kavita Sharma");
    const std::string k = std::to_string(id);
    EXPECT_EQ(meta("qemp." + k), "1");
    // Fields are read back by position, so their order and count must not change. The bars in the
    // designation and the ESI number have become slashes, and 12.345678 is stored as 12.3457.
    EXPECT_EQ(meta("sal.emp." + k), "Sales/Admin|E-7|1001|ESI/9|25000000|12.3457|0.75|12|3.25|150000|0|0|20260415|0");
    EXPECT_EQ(meta("sal.role." + k), "data_entry");
    EXPECT_EQ(meta("sal.desigs"), "Sales/Admin");
    // The history line carries the joining date, not the day of saving.
    EXPECT_EQ(meta("sal.hist." + k), "20260415|Joined");
    // Phone and opening balance are not in the bar-separated record; the phone is kept on the
    // ledger.
    EXPECT_EQ(b.ledger_by_id(id)->phone, "9800000001");
    EXPECT_EQ(b.group_by_id(b.ledger_by_id(id)->grp)->name, "Employees");
    const sal::Employee back = sal::read_employee(b, id);
    // The rounding is lasting: what comes back is the stored text's value, not the one first
    // given.
    EXPECT_EQ(back.pf_pct, 12.3457);
    EXPECT_EQ(back.salary, 25000000);
    EXPECT_EQ(back.opening, -5000);
    EXPECT_EQ(back.designation, "Sales/Admin");
    // A short record reads the missing fields as 0; a mark other than "1"
    // is no employee.
    b.set_meta("sal.emp." + k, "Driver|E-8");
    // The record now has two fields and the salary is the fifth, so it reads as 0.
    EXPECT_EQ(sal::read_employee(b, id).salary, 0);
    EXPECT_EQ(sal::read_employee(b, id).emp_no, "E-8");
    // The mark is compared as it stands, without trimming, so one trailing blank hides the
    // employee.
    b.set_meta("qemp." + k, "1 ");
    EXPECT_TRUE(sal::list_employees(b, 0).empty());
}

TEST_F(PayCompany, EmployeeChecksRefuseBeforeWriting) {
    struct Case {
        const char* name;
        void (*change)(sal::Employee&);
        const char* message;  // null: saved
    };
    // The limits themselves are allowed: 0 and 50 pass, while 50.01 does not. NaN needs its own
    // case because every ordered comparison with it is false, so a test for "below 0 or above 50"
    // alone would let it through.
    const Case cases[] = {
        {"blank name", [](sal::Employee& e) { e.name = "  "; }, "Enter the employee's name"},
        {"negative TDS", [](sal::Employee& e) { e.tds = -1; }, "Amounts cannot be negative"},
        {"salary above 10^15", [](sal::Employee& e) { e.salary = sal::kMaxPaise + 1; },
         "Amounts cannot be above 1,00,00,00,00,00,000.00"},
        {"PF 50.01", [](sal::Employee& e) { e.pf_pct = 50.01; }, "A percentage is 0 to 50"},
        {"ESI -0.5", [](sal::Employee& e) { e.er_esi_pct = -0.5; }, "A percentage is 0 to 50"},
        {"NaN percentage", [](sal::Employee& e) { e.esi_pct = std::nan(""); }, "A percentage is 0 to 50"},
        {"0 and 50 accepted", [](sal::Employee& e) { e.pf_pct = 50, e.esi_pct = 0; }, nullptr},
        {"credit opening accepted", [](sal::Employee& e) { e.opening = -100; }, nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sal::Employee e;
        // A name of its own for each case keeps one case from meeting the ledger of another.
        e.name = "Checked " + std::to_string(++n);
        e.salary = 100;
        c.change(e);
        // A refused save must leave no new ledger or meta row, which would raise this sum.
        const std::int64_t before = count("SELECT COUNT(*) FROM ledgers") + count("SELECT COUNT(*) FROM meta");
        try {
            sal::save_employee(b, e);
            // Reached only when the save went through, so a case that expects a message fails
            // here.
            EXPECT_EQ(c.message, nullptr);
        } catch (const std::runtime_error& ex) {
            ASSERT_NE(c.message, nullptr) << ex.what();
            EXPECT_STREQ(ex.what(), c.message);
            EXPECT_EQ(count("SELECT COUNT(*) FROM ledgers") + count("SELECT COUNT(*) FROM meta"), before);
        }
    }
}

TEST_F(PayCompany, TenderBranchWinsAndMonthListFollowsDates) {
    Dim br, other, tender;
    br.name = "B";
    other.name = "C";
    b.save_dim(br);
    b.save_dim(other);
    tender.dkind = "Tender";
    tender.name = "Road Work";
    // The tender belongs to branch C while the employee below is entered under B; saving must
    // settle on the tender's branch, in the caller's object too.
    tender.branch = other.id;
    b.save_dim(tender);
    sal::Employee e;
    e.name = "Site Man";
    e.branch = br.id;
    e.tender = tender.id;
    e.joined = 20260101;
    sal::save_employee(b, e);
    EXPECT_EQ(e.branch, other.id);
    EXPECT_EQ(meta("sal.hist." + std::to_string(e.ledger)), "20260101|Joined at Road Work");

    struct Case {
        const char* name;
        int joined, left;
        bool listed;
    };
    // April 2026 counts from its first to its last day: leaving on 1 April or joining on 30 April
    // is still in the month. A date of 0 sets no limit on that side.
    const Case cases[] = {
        {"left 31 March", 0, 20260331, false},
        {"left 1 April", 0, 20260401, true},
        {"joins 30 April", 20260430, 0, true},
        {"joins in May", 20260501, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sal::Employee x;
        x.name = c.name;
        x.joined = c.joined;
        x.left = c.left;
        sal::save_employee(b, x);
        bool found = false;
        // Looks for this employee's ledger, because the list may also hold those saved by earlier
        // cases.
        for (const sal::Employee& l : sal::list_employees(b, 202604)) found = found || l.ledger == x.ledger;
        EXPECT_EQ(found, c.listed);
    }
}

TEST_F(PayCompany, AlterationsWriteTheirServiceLines) {
    Dim br;
    br.name = "Ajmer";
    b.save_dim(br);
    struct Case {
        const char* name;
        sal::Employee stored;
        void (*change)(sal::Employee&);
        const char* lines;  // the lines the alteration adds
    };
    // Builds the stored state without a name; the loop gives each employee its own.
    auto base = [](int joined, int left, std::int64_t salary, const char* desig) {
        sal::Employee e;
        e.joined = joined;
        e.left = left;
        e.salary = salary;
        e.designation = desig;
        return e;
    };
    const std::int64_t branch = br.id;
    // The changes are plain function pointers, so their lambdas cannot capture the local branch
    // id; a static can be used without capturing.
    static std::int64_t s_branch;
    s_branch = branch;
    // Leaving and joining lines carry their own dates; salary, designation and branch changes
    // carry 20270331 here. A first salary or designation writes no line, as there is no old value
    // to show. Clearing the leaving date writes Rejoined only when the joining date is later than
    // the old leaving: 20260501 comes after 20260331, 20260101 does not.
    const Case cases[] = {
        {"leaving", base(20260101, 0, 0, ""), [](sal::Employee& e) { e.left = 20260630; }, "20260630|Left"},
        {"cleared leaving, earlier joining kept", base(20260101, 20260331, 0, ""), [](sal::Employee& e) { e.left = 0; },
         ""},
        {"later joining after leaving", base(20260101, 20260331, 0, ""),
         [](sal::Employee& e) { e.left = 0, e.joined = 20260501; }, "20260501|Rejoined"},
        {"first joining date", base(0, 0, 0, ""), [](sal::Employee& e) { e.joined = 20260201; }, "20260201|Joined"},
        {"salary from 0", base(20260101, 0, 0, ""), [](sal::Employee& e) { e.salary = 100000; }, ""},
        {"salary change", base(20260101, 0, 100000, ""), [](sal::Employee& e) { e.salary = 120000; },
         "20270331|Salary 1,000.00 -> 1,200.00"},
        {"designation given", base(20260101, 0, 0, ""), [](sal::Employee& e) { e.designation = "Driver"; }, ""},
        {"designation change", base(20260101, 0, 0, "Helper"), [](sal::Employee& e) { e.designation = "Driver"; },
         "20270331|Designation Helper -> Driver"},
        {"transfer", base(20260101, 0, 0, ""), [](sal::Employee& e) { e.branch = s_branch; },
         "20270331|Transferred: Head Office -> Ajmer"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sal::Employee e = c.stored;
        e.name = "Service " + std::to_string(++n);
        sal::save_employee(b, e);
        const std::string key = "sal.hist." + std::to_string(e.ledger);
        // The first save may already have written a joining line, so the history is noted before
        // the change.
        const std::string before = meta(key);
        c.change(e);
        sal::save_employee(b, e);
        // New lines are appended, so cutting off the old length leaves the addition. From
        // "20260101|Joined;20260630|Left" that is ";20260630|Left", and the separator is then
        // dropped. An empty history has no separator to drop.
        std::string added = meta(key).substr(before.size());
        if (!added.empty() && added[0] == ';') added.erase(0, 1);
        EXPECT_EQ(added, c.lines);
    }
}

TEST_F(PayCompany, DesignationsAndServiceRecordOrder) {
    sal::Employee e;
    e.name = "Desig";
    e.designation = "Site Engineer";
    sal::save_employee(b, e);
    e.designation = "Crane Operator";
    sal::save_employee(b, e);
    sal::Employee f;
    f.name = "Desig 2";
    f.designation = "crane OPERATOR";
    sal::save_employee(b, f);
    // Site Engineer leaves no entry, and "crane OPERATOR" matches the stored name regardless of
    // case, so the first spelling stays and no second is added.
    EXPECT_EQ(meta("sal.desigs"), "Crane Operator");
    const std::vector<std::string> d = sal::designations(b);
    // The one stored designation follows fifteen others.
    ASSERT_EQ(d.size(), 16u);
    EXPECT_EQ(d.front(), "Manager");
    EXPECT_EQ(d.back(), "Crane Operator");

    db::Transaction tx(b.db);
    // A semicolon parts the lines and a bar parts date from text, so both become commas in the
    // text.
    sal::add_service_record(b, f.ledger, 20260505, "second; of|day");
    sal::add_service_record(b, f.ledger, 20260101, "first");
    sal::add_service_record(b, f.ledger, 20260505, "third");
    tx.commit();
    // Stored in the order of adding. This employee has no joining date, so no earlier line stands
    // in front.
    EXPECT_EQ(meta("sal.hist." + std::to_string(f.ledger)), "20260505|second, of,day;20260101|first;20260505|third");
    const auto lines = sal::service_record(b, f.ledger);
    ASSERT_EQ(lines.size(), 3u);
    // Reading sorts by date: 1 January moves to the front, and the two lines of 5 May keep the
    // order in which they were added.
    EXPECT_EQ(lines[0].second, "first");
    EXPECT_EQ(lines[1].second, "second, of,day");
    EXPECT_EQ(lines[2].second, "third");
}

}  // namespace
