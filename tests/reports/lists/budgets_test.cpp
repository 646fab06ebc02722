// Budget variance and interest calculation on small companies: proration of
// a budget over the period asked for, credit-natured figures shown positive,
// a line whose group is gone, and simple interest stretch by stretch of an
// unchanged balance, to the paisa.
#include "tests/reports/lists/lists_fixture.h"

using namespace reports;

namespace {

// Adds nothing of its own; it gives these tests their own suite name over the small company, which
// is set up anew for each test.
class Budgets : public lt::SmallCompany {};

// Budget amounts and entries are in paise. The one sale and the one payment both fall in April
// 2026, so the actual figures are the same for the year and for April, and only the budgeted side
// shows the proration.
TEST_F(Budgets, VarianceProratesNettLinesAndKeepsClosingLinesWhole) {
    const std::int64_t sales = ledger("Sales", "Sales Accounts");
    const std::int64_t rent = ledger("Rent", "Indirect Expenses");
    voucher("Sales", 20260412, {lt::entry(cash, 8000000), lt::entry(sales, -8000000)});
    voucher("Payment", 20260420, {lt::entry(rent, 50000), lt::entry(cash, -50000)});
    BudgetRecord r;
    r.name = "Annual 2026";
    r.from = 20260401;
    r.to = 20270331;
    // One line for each way of reckoning: a group with a debit nett, a ledger with a credit nett,
    // and a closing balance. Rows are expected in this order.
    r.lines = {{"group", b.group_id_by_name("Indirect Expenses"), "On Nett Transactions", 1200000},
               {"ledger", sales, "On Nett Transactions", 10000000},
               {"ledger", cash, "On Closing Balance", 5000000}};
    const std::int64_t id = save_budget(b, r);
    // A group deleted after the budget was made leaves its line behind.
    exec_sql(b.db, "INSERT INTO budget_lines(budget,kind,ref,btype,amount) VALUES(" + std::to_string(id) +
                       ",'group',987654,'On Nett Transactions',100000)");

    struct Case {
        const char* name;
        int from, to;
        std::vector<std::string> rows;
    } cases[] = {
        {"the whole budget period",
         20260401,
         20270331,
         {"Indirect Expenses | Nett Trans. | 12,000.00 | 500.00 | (-)11,500.00 | 4.17%",
          "Sales | Nett Trans. | 1,00,000.00 | 80,000.00 | (-)20,000.00 | 80.00%",
          "Cash | Closing | 50,000.00 | 79,500.00 | 29,500.00 | 159.00%",
          "(deleted group) | Nett Trans. | 1,000.00 |  | (-)1,000.00 | 0.00%"}},
        {"April: 30 of 365 days",
         20260401,
         20260430,
         {"Indirect Expenses | Nett Trans. | 986.30 | 500.00 | (-)486.30 | 50.69%",
          "Sales | Nett Trans. | 8,219.18 | 80,000.00 | 71,780.82 | 973.33%",
          "Cash | Closing | 50,000.00 | 79,500.00 | 29,500.00 | 159.00%",
          "(deleted group) | Nett Trans. | 82.19 |  | (-)82.19 | 0.00%"}},
        {"a period outside the budget's",
         20270401,
         20270430,
         {"Indirect Expenses | Nett Trans. |  |  |  | -", "Sales | Nett Trans. |  |  |  | -",
          "Cash | Closing | 50,000.00 | 79,500.00 | 29,500.00 | 159.00%",
          "(deleted group) | Nett Trans. |  |  |  | -"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RTable t = run("budget", c.from, c.to, id);
        EXPECT_EQ(t.title, "Budget Variance");
        EXPECT_EQ(t.subtitle, "Annual 2026   " + date_text(c.from) + " to " + date_text(c.to));
        ASSERT_EQ(t.sections.size(), 1u);
        EXPECT_FALSE(t.sections[0].has_total);
        EXPECT_EQ(lines(t.sections[0]), c.rows);
    }
    const RTable t = run("budget", 20260401, 20260430, id);
    EXPECT_EQ(t.sections[0].rows[0].link, "group:" + std::to_string(b.group_id_by_name("Indirect Expenses")));
    EXPECT_EQ(t.sections[0].rows[1].link, "ledger:" + std::to_string(sales));
    // With its group gone the line has nothing to open, so it carries no link, though its row is
    // still listed.
    EXPECT_TRUE(t.sections[0].rows[3].link.empty());

    // An id that matches no budget gives a table with a message and no section at all, so callers
    // must not reach for sections[0] here.
    const RTable missing = run("budget", 20260401, 20260430, id + 100);
    EXPECT_EQ(missing.subtitle, "Budget not found");
    EXPECT_TRUE(missing.sections.empty());
}

class Interest : public lt::SmallCompany {
public:
    // A positive opening is a debit balance and a negative one a credit. Passing on as false keeps
    // the rate but leaves the calculation switched off, which the two reports treat differently.
    std::int64_t party(const std::string& name, std::int64_t opening, double rate, bool on = true) {
        Ledger l;
        l.name = name;
        l.grp = b.group_id_by_name("Sundry Debtors");
        l.opening = opening;
        l.interest = on;
        l.int_rate = rate;
        return b.save_ledger(l);
    }
};

// Interest is balance x rate x days / 365, rounded to the paisa for each stretch: 10,000.00 x 18%
// x 30 / 365 = 147.95. The day of a movement still counts at the old balance, and the new balance
// runs from the day after.
TEST_F(Interest, SimpleInterestStretchByStretchToThePaisa) {
    const std::int64_t sales = ledger("Sales", "Sales Accounts");
    const std::int64_t plain = party("Plain Balance", 1000000, 18);
    const std::int64_t cleared = party("Cleared On Tenth", 1000000, 18);
    // Credits the whole opening, so the balance is nil from the 11th. A nil stretch gets no row,
    // which leaves 10 days and 49.32.
    voucher("Receipt", 20260410, {lt::entry(cash, 1000000), lt::entry(cleared, -1000000)}, cleared);
    const std::int64_t grown = party("Grown On Fifteenth", 1000000, 18);
    // Splits April in two: 15 days on 10,000.00 give 73.97 and 15 days on 15,000.00 give 110.96,
    // together 184.93.
    voucher("Sales", 20260415, {lt::entry(grown, 500000), lt::entry(sales, -500000)}, grown);
    const std::int64_t later = party("Moved After The Period", 1000000, 18);
    // Dated after the period asked for, so it must neither split the stretch nor alter the balance
    // it is reckoned on.
    voucher("Sales", 20260505, {lt::entry(later, 500000), lt::entry(sales, -500000)}, later);
    const std::int64_t advance = party("Advance Received", -1000000, 18);
    const std::int64_t off = party("Interest Off", 1000000, 12, false);
    // A rate of nought still lists the stretch and its 30 days, but the rate, the interest and the
    // total stay blank.
    const std::int64_t no_rate = party("No Rate", 1000000, 0);

    struct Case {
        const char* name;
        std::int64_t ledger;
        std::vector<std::string> rows;
        std::string total;
        std::vector<std::string> notes;
    } cases[] = {
        {"10,000.00 at 18 % for 30 days",
         plain,
         {"1-Apr-26 | 30-Apr-26 | 10,000.00 Dr | 30 | 18 | 147.95 Dr"},
         "147.95 Dr",
         {}},
        {"cleared on the tenth",
         cleared,
         {"1-Apr-26 | 10-Apr-26 | 10,000.00 Dr | 10 | 18 | 49.32 Dr"},
         "49.32 Dr",
         {}},
        {"grown on the fifteenth",
         grown,
         {"1-Apr-26 | 15-Apr-26 | 10,000.00 Dr | 15 | 18 | 73.97 Dr",
          "16-Apr-26 | 30-Apr-26 | 15,000.00 Dr | 15 | 18 | 110.96 Dr"},
         "184.93 Dr",
         {}},
        {"movements only after the period",
         later,
         {"1-Apr-26 | 30-Apr-26 | 10,000.00 Dr | 30 | 18 | 147.95 Dr"},
         "147.95 Dr",
         {}},
        {"a credit balance",
         advance,
         {"1-Apr-26 | 30-Apr-26 | 10,000.00 Cr | 30 | 18 | 147.95 Cr"},
         "147.95 Cr",
         {}},
        {"switched off: worked out all the same",
         off,
         {"1-Apr-26 | 30-Apr-26 | 10,000.00 Dr | 30 | 12 | 98.63 Dr"},
         "98.63 Dr",
         {"Interest calculation is not activated on this ledger (rate used: 12%)."}},
        {"no rate", no_rate, {"1-Apr-26 | 30-Apr-26 | 10,000.00 Dr | 30 |  | "}, "", {}},
        {"no such ledger", 987654, {}, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RTable t = run("interest", 20260401, 20260430, c.ledger);
        EXPECT_EQ(t.title, "Interest Calculation");
        // Null for the id that matches no ledger. The report then shows an empty name, and still
        // one section with a total row but no other rows.
        const Ledger* l = b.ledger_by_id(c.ledger);
        EXPECT_EQ(t.subtitle, "Ledger: " + (l ? l->name : std::string()) + "   1-Apr-26 to 30-Apr-26");
        ASSERT_EQ(t.sections.size(), 1u);
        EXPECT_EQ(lines(t.sections[0]), c.rows);
        EXPECT_EQ(joined(t.sections[0].total.cells), " |  |  |  | Total | " + c.total);
        EXPECT_EQ(t.notes, c.notes);
    }
}

// An empty list is shown as a single row with a message, not as a section without rows. Once
// ledgers exist, Bala is left out although it has a rate, because the list goes by the switch.
TEST_F(Interest, TheListOfLedgersLeadsToEachCalculation) {
    RTable t = run("interestlist");
    EXPECT_EQ(t.title, "Interest Calculation - Ledgers");
    EXPECT_EQ(lines(t.sections[0]),
              (std::vector<std::string>{"No ledger has 'Activate interest calculation' = Yes | "}));
    const std::int64_t a = party("Asha", 100000, 18);
    party("Bala", 100000, 9, false);
    const std::int64_t c = party("Chitra", 100000, 12.5);
    t = run("interestlist");
    EXPECT_EQ(lines(t.sections[0]), (std::vector<std::string>{"Asha | 18", "Chitra | 12.5"}));
    EXPECT_EQ(t.sections[0].rows[0].link, "interest:" + std::to_string(a));
    // The link holds only the ledger's id and no dates, so the query being left is handed to
    // parse_drill along with it.
    RQuery current;
    current.from = 20260401;
    current.to = 20260430;
    const RQuery next = parse_drill(current, t.sections[0].rows[1].link);
    EXPECT_EQ(next.key, "interest");
    EXPECT_EQ(next.id, c);
    // Chitra has an opening and no vouchers, so the calculation reached through the link is one
    // unbroken stretch.
    EXPECT_EQ(run_report(b, next).sections[0].rows.size(), 1u);
}

}  // namespace
