// The Salary Register: balances and their colours, advance rows, the lists of
// where the money came from, what is left out, the layout, and the rows of
// the one-query gathering against the plain rule on random data.
#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "foundation/text.h"
#include "tests/payroll/pay1_fixture.h"

namespace {

using pay1::PayCompany;

// Finds a row by the text of its month and name cells, or returns nullptr. The pointer leads into
// the table passed in, so it must not be used after that table is gone.
const reports::RRow* row_of(const reports::RTable& t, const std::string& month, const std::string& name) {
    for (const reports::RRow& r : t.sections.at(0).rows)
        if (r.cells[0] == month && r.cells[1] == name) return &r;
    return nullptr;
}

TEST_F(PayCompany, RegisterBalancesAndColours) {
    struct Case {
        const char* name;
        bool slip;
        std::int64_t paid;
        const char* balance;
        char colour;
    };
    // The balance is the net less what was paid: 15,000.00 less 10,000.00 leaves 5,000.00 Due in
    // red, and 15,500.00 paid gives 500.00 Adv in green. Without a slip the whole payment is an
    // advance.
    const Case cases[] = {
        {"part paid", true, 1000000, "5,000.00 Due", 'r'},
        {"paid in full", true, 1500000, "Paid", 'g'},
        {"overpaid", true, 1550000, "500.00 Adv", 'g'},
        {"paid without a slip", false, 400000, "4,000.00 Adv", 'g'},
        {"nothing paid", true, 0, "15,000.00 Due", 'r'},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new employee for each case keeps one case's payments out of the next, and the register
        // is asked for that employee alone.
        const std::string name = "Worker " + std::to_string(++n);
        const std::int64_t emp = employee(name, 1500000);
        std::int64_t slip_id = 0;
        if (c.slip) slip_id = slip(emp, 202604).voucher;
        if (c.paid != 0) pay(emp, 202604, 20260505, c.paid);
        const reports::RTable t = sal::salary_register(b, 20260401, 20260430, emp);
        EXPECT_EQ(t.title, "Salary Register: " + name);
        const reports::RRow* r = row_of(t, "Apr-26", name);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->cells[14], c.balance);
        // The string holds one character for each cell, blank for no colour, so 14 blanks put the
        // letter on the balance in column 14.
        EXPECT_EQ(r->colours, std::string(14, ' ') + c.colour);
        EXPECT_EQ(r->link, c.slip ? "voucher:" + std::to_string(slip_id) : "");
        EXPECT_EQ(t.sections[0].rows.size(), 1u);
    }
}

TEST_F(PayCompany, RegisterAdvanceRowsSourcesAndOrder) {
    const std::int64_t ravi = employee("Ravi", 1500000);
    const std::int64_t amit = employee("amit", 1000000);
    // The slip must come before the advance further down. Made after it, the slip would propose to
    // recover the 2,000.00 and the balance due would no longer be 4,000.00.
    slip(ravi, 202605);
    pay(ravi, 202605, 20260603, 500000, cash);
    pay(ravi, 202605, 20260610, 500000, cash);
    // Entered last but dated between the two cash payments, so the row must show the latest date,
    // not the last one entered. Cash is used twice and must be listed once.
    pay(ravi, 202605, 20260607, 100000, bank);
    pay(ravi, 0, 20260520, 200000, cash);  // an advance paid in May
    slip(amit, 202605);
    // Moves the start of the books back so that the payment of 1998 falls inside them.
    b.company.books_from = 19980401;
    sal::Payment old;
    old.employee = amit;
    old.month = 202605;
    old.date = 19980615;  // a date outside 2000-2099 keeps its year
    old.amount = 100;
    old.from = cash;
    sal::pay_salary(b, old);
    const reports::RTable t = sal::salary_register(b, 20260401, 20270331, 0);
    EXPECT_EQ(t.subtitle, "Test Traders  Apr-26 to Mar-27");
    std::vector<std::string> order;
    for (const reports::RRow& r : t.sections[0].rows) order.push_back(r.cells[0] + " " + r.cells[1]);
    // Months come first, then names without regard to case: by plain bytes "Ravi" would stand
    // before "amit". An advance has a row of its own, after the salary row of the same month.
    EXPECT_EQ(order, (std::vector<std::string>{"May-26 amit", "May-26 Ravi", "Advance May-26 Ravi"}));
    const reports::RRow* r = row_of(t, "May-26", "Ravi");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->cells[9], "11,000.00");
    EXPECT_EQ(r->cells[10], "10-Jun-26");
    EXPECT_EQ(r->cells[11], "Cash, State Bank");
    EXPECT_EQ(r->cells[14], "4,000.00 Due");
    const reports::RRow* adv = row_of(t, "Advance May-26", "Ravi");
    ASSERT_NE(adv, nullptr);
    EXPECT_EQ(adv->cells[14], "2,000.00 Adv");
    EXPECT_EQ(adv->cells[3], "");
    EXPECT_EQ(row_of(t, "May-26", "amit")->cells[10], "15-Jun-1998");
    const reports::RRow& total = t.sections[0].total;
    EXPECT_TRUE(t.sections[0].has_total);
    EXPECT_EQ(total.cells[0], "Total");
    EXPECT_EQ(total.cells[3], "25,000.00");
    // 11,000.00 and the 2,000.00 advance for Ravi, and 1.00 for amit.
    EXPECT_EQ(total.cells[9], "13,001.00");
    EXPECT_EQ(total.cells.size(), 15u);
    ASSERT_EQ(t.notes.size(), 1u);
}

TEST_F(PayCompany, RegisterLeavesOutCancelledOtherPlaceAndEmptyRanges) {
    Dim d;
    d.name = "Kota";
    b.save_dim(d);
    sal::Employee e;
    e.name = "Branch Man";
    e.salary = 1000000;
    // The saving calls fill in the ids: save_dim sets d.id used here, and save_employee sets
    // e.ledger used for the slip below.
    e.branch = d.id;
    sal::save_employee(b, e);
    const std::int64_t home = employee("Head Man", 1000000);
    const sal::Slip cancelled = slip(home, 202604);
    b.cancel_voucher(cancelled.voucher);
    slip(e.ledger, 202605);
    EXPECT_EQ(sal::salary_rows(b, 202604, 202604, 0).size(), 0u);
    EXPECT_EQ(sal::salary_rows(b, 202605, 202605, 0).size(), 1u);
    // 0 shows every place and -1 the head office alone, so the slip of the man in the branch
    // disappears. It is set back to 0 before the registers below are made.
    b.working_branch = -1;  // head office only
    EXPECT_EQ(sal::salary_rows(b, 202605, 202605, 0).size(), 0u);
    b.working_branch = 0;
    const reports::RTable t = sal::salary_register(b, 20260401, 20260430, 0);
    EXPECT_TRUE(t.sections[0].rows.empty());
    // Starts at 1 because cell 0 is the label. With no rows, the totals are blank, not 0.00.
    for (std::size_t i = 1; i < t.sections[0].total.cells.size(); ++i) EXPECT_EQ(t.sections[0].total.cells[i], "");
    // The temporary table lasts until the end of this statement, so the pointer may be read here
    // but not kept.
    EXPECT_EQ(row_of(sal::salary_register(b, 20260501, 20260531, 0), "May-26", "Branch Man")->cells[2], "Kota");
}

// The rows the plain rule gives: every counted voucher's id in a set, each
// slip and payment loaded by itself, then the register's order with equal
// names by employee id.
std::vector<sal::RegisterRow> plain_rows(Books& b, int from, int to, std::int64_t employee) {
    std::set<std::int64_t> counted;
    {
        // The filter is the one Books supplies, so this function checks how rows are gathered and
        // not which vouchers count.
        db::Statement st(b.db, "SELECT v.id FROM vouchers v WHERE " + b.posting_filter("v"));
        while (st.step()) counted.insert(sqlite3_column_int64(st, 0));
    }
    // The key is the employee and the month, with the month negative for an advance. So the salary
    // of May and an advance paid in May, 202605 and -202605, stay two rows.
    std::map<std::pair<std::int64_t, int>, sal::RegisterRow> rows;
    auto row = [&](std::int64_t emp, int month) -> sal::RegisterRow& {
        sal::RegisterRow& r = rows[{emp, month}];
        r.employee = emp;
        r.name = b.ledger_name(emp);
        r.month = month;
        return r;
    };
    // The ORDER BY cuts the voucher id out of the key and sorts it as a number. In 'sal.slip.12'
    // the dot is the 5th character after 'sal.', so the id starts at position 10.
    db::Statement st(b.db,
                     "SELECT k FROM meta WHERE (k LIKE 'sal.slip.%' OR k LIKE 'sal.pay.%') AND v<>'' ORDER BY "
                     "CAST(substr(k, instr(substr(k, 5), '.') + 5) AS INTEGER)");
    while (st.step()) {
        const std::string k = db::column_text(st, 0);
        const bool is_slip = k.rfind("sal.slip.", 0) == 0;
        const std::int64_t id = std::stoll(k.substr(is_slip ? 9 : 8));
        if (!counted.count(id)) continue;
        if (is_slip) {
            const sal::Slip s = sal::load_salary_slip(b, id);
            if ((employee != 0 && s.employee != employee) || s.month < from || s.month > to) continue;
            sal::RegisterRow& r = row(s.employee, s.month);
            // Payments add up, but a slip replaces the one before it. Records rewritten to an
            // employee id of 900 to 902 can give two slips to one month, and reading in order of
            // id makes the later voucher win.
            r.slip = id;
            r.gross = s.gross;
            r.net = s.net;
            r.pf = s.pf;
            r.advance = s.advance;
        } else {
            const sal::Payment p = sal::load_salary_payment(b, id);
            // An advance has no month of its own and takes the month of its date: 20260520 / 100
            // is 202605. The range is tested on this positive value, while the row is stored under
            // the negative one.
            const int m = p.month != 0 ? p.month : p.date / 100;
            if ((employee != 0 && p.employee != employee) || m < from || m > to) continue;
            sal::RegisterRow& r = row(p.employee, p.month != 0 ? p.month : -(p.date / 100));
            r.paid += p.amount;
            r.paid_on = std::max(r.paid_on, p.date);
        }
    }
    std::vector<sal::RegisterRow> out;
    for (auto& [k, r] : rows) out.push_back(r);
    std::sort(out.begin(), out.end(), [](const sal::RegisterRow& x, const sal::RegisterRow& y) {
        if (std::abs(x.month) != std::abs(y.month)) return std::abs(x.month) < std::abs(y.month);
        if (lower(x.name) != lower(y.name)) return lower(x.name) < lower(y.name);
        if (x.employee != y.employee) return x.employee < y.employee;
        // Reached only when the same employee has both rows in one month; the larger value goes
        // first, which puts the salary before the advance.
        return x.month > y.month;
    });
    return out;
}

TEST_F(PayCompany, RegisterRowsMatchThePlainRuleOnRandomBooks) {
    std::mt19937 rng(35);
    std::vector<std::int64_t> staff;
    for (const char* name : {"Zara", "arun", "Bala", "Chitra", "deepak", "Esha"})
        staff.push_back(employee(name, 1000000 + static_cast<std::int64_t>(rng() % 900000), 12, 0.75, 12, 3.25));
    std::vector<std::int64_t> vouchers;
    for (int i = 0; i < 300; ++i) {
        const std::int64_t emp = staff[rng() % staff.size()];
        const int month = 202604 + static_cast<int>(rng() % 9);
        // A second slip for the same employee and month would be refused, so in that case a
        // payment is made instead.
        if (rng() % 3 == 0 && sal::find_salary_slip(b, emp, month) == 0) {
            // The half day added keeps the days paid between 0.5 and 30.5. Zero days would earn
            // nothing, and the slip would be refused.
            vouchers.push_back(slip(emp, month, static_cast<double>(rng() % 31) + 0.5).voucher);
        } else {
            const int pay_month = rng() % 4 == 0 ? 0 : month;
            vouchers.push_back(pay(emp, pay_month, month * 100 + 1 + static_cast<int>(rng() % 28),
                                   1 + static_cast<std::int64_t>(rng() % 2000000), rng() % 2 ? cash : bank)
                                   .voucher);
        }
    }
    // Some vouchers cancelled, made optional or deleted; some records naming
    // an employee whose ledger is gone (no name: equal names).
    for (int i = 0; i < 40; ++i) {
        const std::int64_t id = vouchers[rng() % vouchers.size()];
        switch (i % 4) {
            case 0: exec_sql(b.db, "UPDATE vouchers SET cancelled=1 WHERE id=" + std::to_string(id)); break;
            case 1: exec_sql(b.db, "UPDATE vouchers SET optional=1 WHERE id=" + std::to_string(id)); break;
            case 2: b.delete_voucher(id); break;
            default:
                // Replaces the text before the first bar, so "7|202604|..." becomes
                // "900|202604|...". The IN list covers both kinds of record, since the voucher may
                // be either, and records already emptied stay empty.
                exec_sql(b.db, "UPDATE meta SET v=(" + std::to_string(900 + i % 3) +
                                   ")||substr(v,instr(v,'|')) WHERE k IN ('sal.slip." + std::to_string(id) +
                                   "','sal.pay." + std::to_string(id) + "') AND v<>''");
        }
    }
    struct Range {
        int from, to;
        std::int64_t employee;
    };
    // In turn: every month, a range starting before the first slip, one employee, and an employee
    // id that exists only in rewritten records.
    const Range ranges[] = {{190001, 299912, 0}, {202603, 202607, 0}, {202604, 202612, staff[2]}, {202605, 202605, 901}};
    for (const Range& r : ranges) {
        SCOPED_TRACE(std::to_string(r.from) + "-" + std::to_string(r.to) + " employee " + std::to_string(r.employee));
        const std::vector<sal::RegisterRow> got = sal::salary_rows(b, r.from, r.to, r.employee);
        const std::vector<sal::RegisterRow> want = plain_rows(b, r.from, r.to, r.employee);
        // Stops the test here on a difference, because the loop reads both lists with the same
        // index.
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(got[i].employee, want[i].employee);
            EXPECT_EQ(got[i].month, want[i].month);
            EXPECT_EQ(got[i].slip, want[i].slip);
            EXPECT_EQ(got[i].gross, want[i].gross);
            EXPECT_EQ(got[i].pf, want[i].pf);
            EXPECT_EQ(got[i].advance, want[i].advance);
            EXPECT_EQ(got[i].net, want[i].net);
            EXPECT_EQ(got[i].paid, want[i].paid);
            EXPECT_EQ(got[i].paid_on, want[i].paid_on);
        }
    }
}

}  // namespace
