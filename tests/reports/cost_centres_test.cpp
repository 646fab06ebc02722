// The cost centre reports on a small company: the summary and its breakup,
// the pay sheet and a pay slip, what they leave out, and sums beyond the
// int64 range kept exact.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "reports/report.h"
#include "tests/books/books_test_util.h"
#include "tests/support/test_support.h"

using namespace reports;

namespace {

// Posts small vouchers split over cost centres and checks the exact rows, totals and notes of the
// reports that read those splits. Each test gets a new company with its own ledgers and centres,
// made in SetUp, so ids and postings do not carry over between tests. save() turns lists of
// allocations into a balanced voucher, run() asks the dispatcher for a report, and ccr_lines()
// flattens a section to text for comparison. Debits are positive paise and credits negative
// throughout.
class CcReports : public ::testing::Test {
public:
    testsupport::TempDir dir;
    Books b;
    std::int64_t cash = 0, rent = 0, travel = 0, basic = 0, hra = 0, pf = 0, bonus = 0;
    std::int64_t shop = 0, depot = 0, idle = 0, asha = 0, ravi = 0;

    void SetUp() override {
        const std::string path = dir.str("books.db");
        bt::make_company(path, "Cc Traders");
        b.open_company(path);
        // The working date is set to the last day of the default report period.
        b.working_date = 20270331;
        cash = b.ledger_by_name("Cash")->id;
        // Ledger ids run against their names: the breakup goes by id.
        travel = ledger("Travel", "");
        rent = ledger("Rent", "");
        // Pay heads: HRA is made before Basic, Bonus last.
        hra = ledger("HRA", "Earnings for Employees");
        basic = ledger("Basic", "Earnings for Employees");
        pf = ledger("PF Deduction", "Deductions from Employees");
        bonus = ledger("Bonus", "Earnings for Employees");
        shop = centre("Shop", false);
        depot = centre("Depot", false);
        idle = centre("Idle", false);
        // Ravi is made before Asha, so order by id and order by name differ. The summary lists
        // Asha first and the pay sheet Ravi first.
        ravi = centre("Ravi", true);
        asha = centre("Asha", true);
    }

    // An empty payhead makes an ordinary expense ledger. Both kinds lie under Indirect Expenses
    // and take cost centres, so only the pay head type separates what the pay reports should show.
    std::int64_t ledger(const std::string& name, const std::string& payhead) {
        Ledger l;
        l.name = name;
        l.grp = b.group_id_by_name("Indirect Expenses");
        l.payhead_type = payhead;
        l.cost_centres = true;
        return b.save_ledger(l);
    }
    std::int64_t centre(const std::string& name, bool employee) {
        CostCentre c;
        c.name = name;
        c.employee = employee;
        return b.save_cost_centre(c);
    }
    // A voucher of the type: each line a ledger's amount split over cost
    // centres; cash takes the rest.
    struct Line {
        std::int64_t ledger;
        std::vector<CcAlloc> cc;
    };
    // Each entry's amount is the sum of its allocations, and cash takes the negated sum of the
    // entries so that the voucher balances. For example, rent of 500000 + 250050 and travel of
    // 12345 give cash -762395.
    std::int64_t save(const std::string& type, int date, const std::vector<Line>& lines) {
        Voucher v;
        v.vtype = b.vtype_by_name(type)->id;
        v.date = date;
        std::int64_t sum = 0;
        for (const Line& l : lines) {
            std::int64_t amount = 0;
            for (const CcAlloc& a : l.cc) amount += a.amount;
            v.entries.push_back(Entry{0, l.ledger, amount, {}, l.cc, {}});
            sum += amount;
        }
        v.entries.push_back(Entry{0, cash, -sum, {}, {}, {}});
        return b.save_voucher(v);
    }
    RTable run(const std::string& key, std::int64_t id = 0, bool detailed = false, int from = 20260401,
               int to = 20270331) {
        RQuery q;
        q.key = key;
        q.id = id;
        q.from = from;
        q.to = to;
        q.detailed = detailed;
        return run_report(b, q);
    }
};

// Each cell is followed by a bar and the row's link comes last, so a blank cell shows as two bars
// together. The section's total is added as a final line without a link, which means even a
// section with no rows yields one line.
std::vector<std::string> ccr_lines(const RSection& s) {
    std::vector<std::string> out;
    for (const RRow& r : s.rows) {
        std::string line;
        for (const std::string& c : r.cells) line += c + "|";
        out.push_back(line + r.link);
    }
    std::string total;
    for (const std::string& c : s.total.cells) total += c + "|";
    out.push_back(total);
    return out;
}

TEST_F(CcReports, SummaryAndBreakup) {
    save("Journal", 20260510, {{rent, {{shop, 500000}, {depot, 250050}}}, {travel, {{shop, 12345}}}});
    // The travel entry as a whole is a debit of 76.55, yet Shop's part of it is negative. Debit
    // and credit go by the sign of each allocation: Shop shows 5,123.45 and 23.45, closing at
    // 5,100.00.
    save("Payment", 20260611, {{travel, {{shop, -2345}, {ravi, 10000}}}});
    // Outside the period, and an optional voucher: neither counts.
    save("Journal", 20270401, {{rent, {{idle, 100}}}});
    const std::int64_t optional = save("Journal", 20260701, {{rent, {{idle, 700}}}});
    // The flag is set directly in the database after an ordinary save, so the reports have to
    // honour it when they read the vouchers.
    exec_sql(b.db, "UPDATE vouchers SET optional=1 WHERE id=" + std::to_string(optional));

    struct Case {
        const char* name;
        std::int64_t id;
        bool detailed;
        std::string title, subtitle;
        std::vector<std::string> lines;
    };
    // The expected rows already end in a bar before the link, so they drop this one with
    // substr(1).
    const std::string shop_link = "|cc:" + std::to_string(shop);
    const Case cases[] = {
        {"summary: by name, an employee marked, idle centre left out",
         0,
         false,
         "Cost Centre Summary",
         "Cc Traders  1-Apr-26 to 31-Mar-27",
         {"Depot|2,500.50||2,500.50 Dr|cc:" + std::to_string(depot),
          "Ravi  (Employee)|100.00||100.00 Dr|cc:" + std::to_string(ravi),
          "Shop|5,123.45|23.45|5,100.00 Dr|" + shop_link.substr(1), "Grand Total|7,723.95|23.45|7,700.50 Dr|"}},
        {"summary detailed: every centre, empty ones blank",
         0,
         true,
         "Cost Centre Summary",
         "Cc Traders  1-Apr-26 to 31-Mar-27",
         {"Asha  (Employee)||||cc:" + std::to_string(asha), "Depot|2,500.50||2,500.50 Dr|cc:" + std::to_string(depot),
          "Idle||||cc:" + std::to_string(idle), "Ravi  (Employee)|100.00||100.00 Dr|cc:" + std::to_string(ravi),
          "Shop|5,123.45|23.45|5,100.00 Dr|" + shop_link.substr(1), "Grand Total|7,723.95|23.45|7,700.50 Dr|"}},
        {"breakup of one centre: ledgers by id, not by name",
         shop,
         false,
         "Cost Centre Breakup",
         "Shop  1-Apr-26 to 31-Mar-27",
         {"Travel|123.45|23.45|100.00 Dr|ledger:" + std::to_string(travel),
          "Rent|5,000.00||5,000.00 Dr|ledger:" + std::to_string(rent), "Grand Total|5,123.45|23.45|5,100.00 Dr|"}},
        {"breakup of a centre that is gone", 999, false, "Cost Centre Breakup", "  1-Apr-26 to 31-Mar-27",
         {"Grand Total||||"}},
    };
    // Idle has only the two postings that do not count. It is therefore absent from the plain
    // summary and blank in the detailed one; an amount of 1.00 or 7.00 there would mean that the
    // period or the optional flag was ignored.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case with an id is the breakup of that centre, one without is the summary. Id 999
        // belongs to no centre, and the report must still come back, with an empty name in the
        // subtitle and a blank total.
        const RTable t = run(c.id != 0 ? "cc" : "ccsum", c.id, c.detailed);
        EXPECT_EQ(t.title, c.title);
        EXPECT_EQ(t.subtitle, c.subtitle);
        ASSERT_EQ(t.sections.size(), 1u);
        EXPECT_EQ(t.sections[0].headers, (std::vector<std::string>{"Particulars", "Debit", "Credit", "Closing Balance"}));
        EXPECT_EQ(ccr_lines(t.sections[0]), c.lines);
        EXPECT_TRUE(t.notes.empty());
    }
    // The summary line drills into the breakup.
    const RQuery drill = parse_drill(RQuery{}, "cc:" + std::to_string(shop));
    EXPECT_EQ(drill.key, "cc");
    EXPECT_EQ(drill.id, shop);
}

TEST_F(CcReports, PaySheetAndPaySlip) {
    // Asha (the later cost centre) has Basic, HRA and PF; Ravi (the earlier)
    // has HRA and PF, then Bonus and a zero Arrears line in a second voucher.
    save("Payroll", 20260531, {{basic, {{asha, 2000000}}}, {hra, {{asha, 500000}, {ravi, 300000}}},
                               {pf, {{asha, -240000}, {ravi, -36000}}}});
    // Made after the first payroll voucher, so Arrears has the highest ledger id of the pay heads
    // and comes after Bonus among Ravi's heads.
    const std::int64_t arrears = ledger("Arrears", "Earnings for Employees");
    // The zero line checks that a pay head without an amount still gets its column and its line on
    // the slip.
    save("Payroll", 20260630, {{bonus, {{ravi, 100000}}}, {arrears, {{ravi, 0}}}});
    // Not a payroll voucher, and not a pay head: neither reaches the sheet.
    save("Journal", 20260531, {{basic, {{asha, 777}}}});
    // Rent has no pay head type, so 8.88 must stay out although the voucher is a payroll one.
    // Asha's figures below would show it, as they would the 7.77 from the journal.
    save("Payroll", 20260531, {{rent, {{asha, 888}}}});

    const RTable sheet = run("paysheet");
    EXPECT_EQ(sheet.title, "Pay Sheet");
    EXPECT_EQ(sheet.subtitle, "For all employees  1-Apr-26 to 31-Mar-27");
    ASSERT_EQ(sheet.sections.size(), 1u);
    const RSection& s = sheet.sections[0];
    // Ravi's heads in ledger order (HRA, PF, Bonus, Arrears), then Asha's Basic.
    EXPECT_EQ(s.headers, (std::vector<std::string>{"Employee", "HRA", "PF Deduction", "Bonus", "Arrears", "Basic",
                                                   "Total Earnings", "Total Deductions", "Net Amount"}));
    // One letter for each of the nine columns, the name to the left and the amounts to the right.
    // The widths below need the same count, so a new pay head changes both.
    EXPECT_EQ(s.align, "lrrrrrrrr");
    EXPECT_EQ(s.widths, (std::vector<int>{4, 2, 2, 2, 2, 2, 2, 2, 2}));
    // Deductions are posted as credits but shown without a sign, and the net is earnings less
    // deductions: Ravi has 3,000.00 + 1,000.00 - 360.00 = 3,640.00. Arrears stays blank even in
    // the total, because its sum is zero.
    EXPECT_EQ(ccr_lines(s),
              (std::vector<std::string>{
                  "Ravi|3,000.00|360.00|1,000.00|||4,000.00|360.00|3,640.00|payslip:" + std::to_string(ravi),
                  "Asha|5,000.00|2,400.00|||20,000.00|25,000.00|2,400.00|22,600.00|payslip:" + std::to_string(asha),
                  "Grand Total|8,000.00|2,760.00|1,000.00||20,000.00|29,000.00|2,760.00|26,240.00|"}));

    struct Case {
        const char* name;
        std::int64_t id;
        std::string subtitle;
        std::vector<std::string> earnings, deductions;
        std::string note;
    };
    // A head counts as an earning only when its sum is above zero, so the zero Arrears lands among
    // the deductions although its type is an earning. Shop has no payroll postings: its totals are
    // blank, but the note still spells out 0.00.
    const Case cases[] = {
        {"Ravi: a zero head is a deduction with a blank amount",
         ravi,
         "Ravi  1-Apr-26 to 31-Mar-27",
         {"HRA|3,000.00|", "Bonus|1,000.00|", "Total Earnings|4,000.00|"},
         {"PF Deduction|360.00|", "Arrears||", "Total Deductions|360.00|"},
         "Net Pay: 3,640.00"},
        {"Asha", asha, "Asha  1-Apr-26 to 31-Mar-27",
         {"HRA|5,000.00|", "Basic|20,000.00|", "Total Earnings|25,000.00|"},
         {"PF Deduction|2,400.00|", "Total Deductions|2,400.00|"}, "Net Pay: 22,600.00"},
        {"no payroll postings", shop, "Shop  1-Apr-26 to 31-Mar-27", {"Total Earnings||"}, {"Total Deductions||"},
         "Net Pay: 0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RTable t = run("payslip", c.id);
        EXPECT_EQ(t.title, "Pay Slip");
        EXPECT_EQ(t.subtitle, c.subtitle);
        ASSERT_EQ(t.sections.size(), 2u);
        EXPECT_EQ(t.sections[0].headers, (std::vector<std::string>{"Earnings", ""}));
        EXPECT_EQ(t.sections[1].headers, (std::vector<std::string>{"Deductions", ""}));
        EXPECT_EQ(ccr_lines(t.sections[0]), c.earnings);
        EXPECT_EQ(ccr_lines(t.sections[1]), c.deductions);
        // The net pay is carried by the note alone, and it must be the only one.
        EXPECT_EQ(t.notes, std::vector<std::string>{c.note});
    }
    // A later period has no postings: an empty sheet with a blank total.
    EXPECT_EQ(ccr_lines(run("paysheet", 0, false, 20270401, 20280331).sections[0]),
              std::vector<std::string>{"Grand Total||||"});
}

// Allocations whose sums leave the int64 range are shown to the paisa, both
// ways, and the largest credit is taken whole.
TEST_F(CcReports, SumsBeyondTheInt64RangeStayExact) {
    // A small voucher is saved first to get valid entries, and the huge allocations are then put
    // straight into the table. They cannot go through save(), whose own sums are int64 and would
    // overflow.
    const std::int64_t v = save("Payroll", 20260531, {{basic, {{asha, 100}}}, {pf, {{asha, -100}}}});
    // The allocations hang on an entry, not on the voucher, so the id of the entry for each ledger
    // is needed.
    const std::int64_t basic_entry =
        db::query_int(b.db, "SELECT id FROM entries WHERE voucher=" + std::to_string(v) + " AND ledger=" +
                                std::to_string(basic));
    const std::int64_t pf_entry = db::query_int(
        b.db, "SELECT id FROM entries WHERE voucher=" + std::to_string(v) + " AND ledger=" + std::to_string(pf));
    // Three allocations of the largest debit, two of the largest credit.
    for (int i = 0; i < 3; ++i)
        exec_sql(b.db, "INSERT INTO cc_allocs(entry,cc,amount) VALUES(" + std::to_string(basic_entry) + "," +
                           std::to_string(asha) + ",9223372036854775807)");
    // The lowest int64 is written as a subtraction because its digits without the sign,
    // 9223372036854775808, are one more than the type can hold. Its negation does not fit either,
    // so a credit must be widened before its sign is turned.
    for (int i = 0; i < 2; ++i)
        exec_sql(b.db, "INSERT INTO cc_allocs(entry,cc,amount) VALUES(" + std::to_string(pf_entry) + "," +
                           std::to_string(asha) + ",-9223372036854775807-1)");
    // 3 * (2^63 - 1) + 100 and 2 * 2^63 + 100 paise.
    const std::string debit = "2,76,70,11,61,10,56,43,275.21", credit = "1,84,46,74,40,73,70,95,517.16";
    // The credit side is 2^64 + 100 paise, so even an unsigned 64-bit sum would wrap round and
    // show 1.00. The net, 9223372036854775805 paise, fits int64 again, just two below its maximum,
    // though neither side does.
    const RTable sum = run("ccsum");
    EXPECT_EQ(ccr_lines(sum.sections[0]),
              (std::vector<std::string>{"Asha  (Employee)|" + debit + "|" + credit +
                                            "|92,23,37,20,36,85,47,758.05 Dr|cc:" + std::to_string(asha),
                                        "Grand Total|" + debit + "|" + credit + "|92,23,37,20,36,85,47,758.05 Dr|"}));
    // The slip must reach the same figures from the pay heads, one on each side, and take the net
    // from the exact sums.
    const RTable slip = run("payslip", asha);
    EXPECT_EQ(ccr_lines(slip.sections[0])[0], "Basic|" + debit + "|");
    EXPECT_EQ(ccr_lines(slip.sections[1])[0], "PF Deduction|" + credit + "|");
    EXPECT_EQ(slip.notes, std::vector<std::string>{"Net Pay: 92,23,37,20,36,85,47,758.05"});
}

}  // namespace
