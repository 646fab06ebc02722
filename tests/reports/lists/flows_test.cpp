// Cash flow, funds flow and the cash flow projection on small companies:
// how a voucher's cash is spread over the other side, months cut by the
// period, and bills falling into the six months (overdue ones first).
#include "tests/reports/lists/lists_fixture.h"

using namespace reports;

namespace {

// Each test saves ledgers first, because the vouchers need their ids, then vouchers, then runs a
// report and compares its cells as printed text. Amounts go in as signed paise, debits positive,
// so 500000 comes back as 5,000.00.
class Flows : public lt::SmallCompany {};

// All five vouchers are saved before the first run, one a day, so a one-day period picks out a
// single case and the week adds them up. Cash and bank are the money side; the other entries go
// under their primary groups, credits as inflow and debits as outflow.
TEST_F(Flows, CashFlowSpreadsEachVoucherOverItsOtherSide) {
    const std::int64_t bank = ledger("City Bank", "Bank Accounts", 10000000);
    const std::int64_t sales = ledger("Sales", "Sales Accounts");
    const std::int64_t office = ledger("Office Expenses", "Indirect Expenses");
    const std::int64_t repairs = ledger("Repairs", "Indirect Expenses");
    // Duties & Taxes is shown under Current Liabilities, so the 180.00 of tax gets its own line
    // beside the 1,000.00 expense.
    const std::int64_t input_gst = ledger("Input GST", "Duties & Taxes");
    const std::int64_t discount = ledger("Discount Allowed", "Indirect Expenses");
    const std::int64_t party = ledger("Sita Traders", "Sundry Debtors", 105000);
    // One case a day.
    voucher("Contra", 20260501, {lt::entry(bank, 500000), lt::entry(cash, -500000)});
    voucher("Sales", 20260502, {lt::entry(cash, 500000), lt::entry(sales, -500000)});
    voucher("Payment", 20260503,
            {lt::entry(office, 100000), lt::entry(input_gst, 18000), lt::entry(bank, -118000)});
    // Same figures as the day before, but both debits belong to Indirect Expenses, so they must
    // merge into one line of 1,180.00.
    voucher("Payment", 20260504,
            {lt::entry(office, 100000), lt::entry(repairs, 18000), lt::entry(bank, -118000)});
    // The party's full 1,050.00 counts as inflow and the 50.00 discount as outflow; the
    // difference, 1,000.00, is what reached cash.
    voucher("Receipt", 20260505,
            {lt::entry(cash, 100000), lt::entry(discount, 5000), lt::entry(party, -105000)}, party);
    const std::string ca = "Current Assets", cl = "Current Liabilities", ie = "Indirect Expenses";
    struct Case {
        const char* name;
        int day;
        std::vector<std::string> inflow, outflow;
        std::string in_total, out_total, note;
    } cases[] = {
        {"a contra moves no money in or out", 20260501, {}, {}, "", "", "Nett Inflow: 0.00"},
        {"a cash sale", 20260502, {"Sales Accounts | 5,000.00"}, {}, "5,000.00", "", "Nett Inflow: 5,000.00"},
        {"an expense with GST from the bank",
         20260503,
         {},
         {cl + " | 180.00", ie + " | 1,000.00"},
         "",
         "1,180.00",
         "Nett Inflow: (-)1,180.00"},
        {"two expenses of one primary group",
         20260504,
         {},
         {ie + " | 1,180.00"},
         "",
         "1,180.00",
         "Nett Inflow: (-)1,180.00"},
        {"a receipt net of a discount",
         20260505,
         {ca + " | 1,050.00"},
         {ie + " | 50.00"},
         "1,050.00",
         "50.00",
         "Nett Inflow: 1,000.00"},
        {"the whole week",
         20260501,
         {ca + " | 1,050.00", "Sales Accounts | 5,000.00"},
         {cl + " | 180.00", ie + " | 2,230.00"},
         "6,050.00",
         "2,410.00",
         "Nett Inflow: 3,640.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The week is told from the one-day cases by its name, so renaming it in the table alone
        // would cut its run to 1 May. Its inflow is 1,050.00 + 5,000.00, its outflow 180.00 +
        // 1,000.00 + 1,180.00 + 50.00, which leaves 3,640.00.
        const int to = std::string(c.name) == "the whole week" ? 20260507 : c.day;
        const RTable t = run("cashflow", c.day, to);
        EXPECT_EQ(t.title, "Cash Flow Summary");
        ASSERT_EQ(t.sections.size(), 2u);
        EXPECT_EQ(t.sections[0].headers, (std::vector<std::string>{"Inflow", ""}));
        EXPECT_EQ(t.sections[1].headers, (std::vector<std::string>{"Outflow", ""}));
        EXPECT_EQ(lines(t.sections[0]), c.inflow);
        EXPECT_EQ(lines(t.sections[1]), c.outflow);
        EXPECT_EQ(joined(t.sections[0].total.cells), "Total | " + c.in_total);
        EXPECT_EQ(joined(t.sections[1].total.cells), "Total | " + c.out_total);
        EXPECT_EQ(t.notes, (std::vector<std::string>{c.note}));
    }
    // A line leads to its group's summary.
    const RTable t = run("cashflow", 20260502, 20260502);
    ASSERT_EQ(t.sections[0].rows.size(), 1u);
    const RQuery next = parse_drill(RQuery{}, t.sections[0].rows[0].link);
    EXPECT_EQ(next.key, "group");
    EXPECT_EQ(next.id, b.group_id_by_name("Sales Accounts"));
}

// Three sales, each left out for its own reason: cancelled, optional, or dated a day after the
// period. Any one let through would add an inflow row and change the zero note.
TEST_F(Flows, CashFlowCountsOnlyThePostedVouchersOfThePeriod) {
    const std::int64_t sales = ledger("Sales", "Sales Accounts");
    b.cancel_voucher(voucher("Sales", 20260502, {lt::entry(cash, 500000), lt::entry(sales, -500000)}));
    Voucher v;
    v.vtype = b.vtype_by_name("Sales")->id;
    v.date = 20260503;
    v.optional = true;
    v.entries = {lt::entry(cash, 700000), lt::entry(sales, -700000)};
    b.save_voucher(v);
    voucher("Sales", 20260601, {lt::entry(cash, 900000), lt::entry(sales, -900000)});
    const RTable t = run("cashflow", 20260501, 20260531);
    EXPECT_TRUE(t.sections[0].rows.empty());
    EXPECT_EQ(t.notes, (std::vector<std::string>{"Nett Inflow: 0.00"}));
}

// A row holds the month, its opening funds, its closing funds and the change, and one month's
// closing is the next one's opening. The purchase on credit brings June from 10,000.00 down to
// 8,000.00 although no cash moved.
TEST_F(Flows, FundsFlowMonthByMonthCutByThePeriod) {
    const std::int64_t sales = ledger("Sales", "Sales Accounts");
    const std::int64_t purchase = ledger("Purchase", "Purchase Accounts");
    const std::int64_t supplier = ledger("Gopal Supplies", "Sundry Creditors");
    voucher("Sales", 20260520, {lt::entry(cash, 1000000), lt::entry(sales, -1000000)});
    voucher("Purchase", 20260605, {lt::entry(purchase, 200000), lt::entry(supplier, -200000)}, supplier);
    // Counting this sale would close June at 52,000.00, so it shows that the last month stops at
    // the to date.
    voucher("Sales", 20260620, {lt::entry(cash, 4400000), lt::entry(sales, -4400000)});  // after the period
    const RTable t = run("fundsflow", 20260415, 20260610);
    EXPECT_EQ(t.title, "Funds Flow");
    EXPECT_EQ(t.subtitle, "Lists Traders  15-Apr-26 to 10-Jun-26");
    ASSERT_EQ(t.sections.size(), 1u);
    EXPECT_FALSE(t.sections[0].has_total);
    EXPECT_EQ(lines(t.sections[0]),
              (std::vector<std::string>{"Apr-26 | 0.00 | 0.00 | ", "May-26 | 0.00 | 10,000.00 | 10,000.00",
                                        "Jun-26 | 10,000.00 | 8,000.00 | (-)2,000.00"}));
    // Filled in by hand because run always sets both dates; without a from date the report must
    // throw.
    RQuery q;
    q.key = "fundsflow";
    q.to = 20260610;
    EXPECT_THROW(run_report(b, q), std::runtime_error);
}

TEST_F(Flows, ProjectionCarriesTheBalanceThroughSixMonthsOfBills) {
    exec_sql(b.db, "UPDATE ledgers SET opening=10000000 WHERE id=" + std::to_string(cash));
    b.load_masters();
    Ledger ravi;
    ravi.name = "Ravi";
    ravi.grp = b.group_id_by_name("Sundry Debtors");
    ravi.billwise = true;
    ravi.opening = 2000000;
    // The ledger helper cannot pass an opening bill. OB-1 fell due before the projection starts,
    // so its 20,000.00 lands in the first column.
    const std::int64_t debtor =
        b.save_ledger(ravi, std::vector<BillAlloc>{lt::bill("New Ref", "OB-1", 2000000, 20260101)});
    const std::int64_t debtor2 = ledger("Kiran", "Sundry Debtors", 0, true);
    const std::int64_t creditor = ledger("Mohan", "Sundry Creditors", 0, true);
    const std::int64_t sales = ledger("Sales", "Sales Accounts");
    const std::int64_t purchase = ledger("Purchase", "Purchase Accounts");
    const std::int64_t rent = ledger("Rent", "Indirect Expenses");
    voucher("Payment", 20260519, {lt::entry(rent, 500000), lt::entry(cash, -500000)});
    voucher("Sales", 20260601,
            {lt::entry(debtor, 1180000, {lt::bill("New Ref", "S-1", 1180000, 20260710)}),
             lt::entry(sales, -1180000)},
            debtor);
    // Due on 15 December, after the last column ends on 31 October, so these 9,900.00 show in no
    // month.
    voucher("Sales", 20260602,
            {lt::entry(debtor, 990000, {lt::bill("New Ref", "S-2", 990000, 20261215)}),
             lt::entry(sales, -990000)},
            debtor);
    voucher("Purchase", 20260603,
            {lt::entry(purchase, 500000),
             lt::entry(creditor, -500000, {lt::bill("New Ref", "P-1", -500000, 20260815)})},
            creditor);
    // Received after 20 May, so the 3,000.00 is not in the current balance, and the advance shows
    // neither as receivable nor as payable.
    voucher("Receipt", 20260604,
            {lt::entry(cash, 300000), lt::entry(debtor2, -300000, {lt::bill("Advance", "ADV-1", -300000)})},
            debtor2);

    // A to date not after the from date: the bills standing on the working date.
    const RTable t = run("cfproj", 20260520, 20260520);
    EXPECT_EQ(t.title, "Cash Flow Projection");
    EXPECT_EQ(t.subtitle, "Lists Traders  from 20-May-26");
    ASSERT_EQ(t.sections.size(), 1u);
    EXPECT_EQ(t.sections[0].headers,
              (std::vector<std::string>{"Particulars", "20-May-26 to 31-May-26", "1-Jun-26 to 30-Jun-26",
                                        "1-Jul-26 to 31-Jul-26", "1-Aug-26 to 31-Aug-26",
                                        "1-Sep-26 to 30-Sep-26", "1-Oct-26 to 31-Oct-26"}));
    EXPECT_EQ(t.sections[0].align, "lrrrrrr");
    // Worked through: 95,000.00 + 20,000.00 is 1,15,000.00, July's bill of 11,800.00 makes it
    // 1,26,800.00, and August's payable of 5,000.00 leaves 1,21,800.00. Months without bills carry
    // the balance on.
    EXPECT_EQ(
        lines(t.sections[0]),
        (std::vector<std::string>{
            "A. Current Balance | 95,000.00 | 1,15,000.00 | 1,15,000.00 | 1,26,800.00 | 1,21,800.00 | "
            "1,21,800.00",
            "B. Receivables | 20,000.00 |  | 11,800.00 |  |  | ",
            "Total (A+B) | 1,15,000.00 | 1,15,000.00 | 1,26,800.00 | 1,26,800.00 | 1,21,800.00 | 1,21,800.00",
            "C. Payables |  |  |  | 5,000.00 |  | ",
            "Nett Balance (A+B-C) | 1,15,000.00 | 1,15,000.00 | 1,26,800.00 | 1,21,800.00 | 1,21,800.00 | "
            "1,21,800.00"}));
    std::vector<bool> bold;
    for (const RRow& r : t.sections[0].rows) bold.push_back(r.bold);
    EXPECT_EQ(bold, (std::vector<bool>{true, false, true, false, true}));

    // A to date after the from date: the bills standing on it (none made yet).
    const RTable early = run("cfproj", 20260520, 20260531);
    // Cell 0 is the row's name, so cells 1, 3 and 4 are May, July and August. S-1 and P-1 date
    // from June and do not stand yet on 31 May.
    EXPECT_EQ(early.sections[0].rows[1].cells[1], "20,000.00");
    EXPECT_EQ(early.sections[0].rows[1].cells[3], "");
    EXPECT_EQ(early.sections[0].rows[3].cells[4], "");
}

}  // namespace
