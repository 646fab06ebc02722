// The master lists, statistics and exception reports on small companies:
// what is listed and left out, the as-at date, the filters, the totals held
// at the figures' limit, and each kind of exception with its edge.
#include "tests/reports/lists/lists_fixture.h"

using namespace reports;

namespace {

// The tests change masters either through the program's saves or by direct SQL. After direct SQL
// they call load_masters, so that the report sees the new values and not those read when the
// company was opened.
class MasterLists : public lt::SmallCompany {};

// The type is switched off and given a prefix, then looked for in the list. Since the row count
// must equal the number of types held, an inactive type still has to be listed, with No in its
// last cell.
TEST_F(MasterLists, VoucherTypesLeadToTheirAlteration) {
    VoucherType* sales = nullptr;
    for (VoucherType& v : b.vtypes)
        if (v.name == "Sales") sales = &v;
    ASSERT_NE(sales, nullptr);
    // Copied out before load_masters reads the types again; the pointer into the old list is not
    // used after that.
    const std::int64_t id = sales->id;
    exec_sql(b.db, "UPDATE vtypes SET prefix='INV/', active=0 WHERE id=" + std::to_string(id));
    b.load_masters();
    const RTable t = run("vtypes");
    EXPECT_EQ(t.title, "List of Voucher Types");
    EXPECT_EQ(t.subtitle, "Lists Traders");
    ASSERT_EQ(t.sections.size(), 1u);
    const RSection& s = t.sections[0];
    EXPECT_FALSE(s.has_total);
    ASSERT_EQ(s.rows.size(), b.vtypes.size());
    const RRow* row = nullptr;
    for (const RRow& r : s.rows)
        if (r.cells[0] == "Sales") row = &r;
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(joined(row->cells), "Sales | Sales | Automatic | INV/ | No");
    EXPECT_EQ(row->link, "valter:" + std::to_string(id));
}

// With no budgets the list still has one row, a hint without a link, so there is nothing to open
// from it. The first saved budget must make that row disappear.
TEST_F(MasterLists, BudgetsByNameOrASingleHintLine) {
    RTable t = run("budgets");
    ASSERT_EQ(t.sections[0].rows.size(), 1u);
    EXPECT_EQ(joined(t.sections[0].rows[0].cells),
              "No budgets. Create one: Alt+G > Create Master > Budget |  | ");
    EXPECT_TRUE(t.sections[0].rows[0].link.empty());

    // Saved first but expected second, which shows that the rows do not simply follow the order of
    // saving. The other budget has 0 as its end date, and that prints as an empty cell.
    BudgetRecord later{0, "Year 2027", 20270401, 20280331, {}};
    BudgetRecord first{0, "Annual", 20260401, 0, {}};
    const std::int64_t later_id = save_budget(b, later);
    const std::int64_t first_id = save_budget(b, first);
    t = run("budgets");
    EXPECT_EQ(lines(t.sections[0]),
              (std::vector<std::string>{"Annual | 1-Apr-26 | ", "Year 2027 | 1-Apr-27 | 31-Mar-28"}));
    EXPECT_EQ(t.sections[0].rows[0].link, "budget:" + std::to_string(first_id));
    EXPECT_EQ(t.sections[0].rows[1].link, "budget:" + std::to_string(later_id));
    // The link opens the budget's variance report.
    EXPECT_EQ(parse_drill(RQuery{}, t.sections[0].rows[1].link).key, "budget");
}

// One purchase of 30 pens for 3,000.00 on 10 May is looked at from dates on either side of it.
// Before it the item is still listed, but with quantity, rate and value empty; after it the rate
// is 3,000.00 / 30 = 100.00.
TEST_F(MasterLists, StockItemsWithTheirStockAsAtTheDate) {
    const std::int64_t nos = b.unit_by_symbol("Nos")->id;
    StockItem pen;
    pen.name = "Blue Pen";
    pen.alias = "BP-7";
    pen.unit = nos;
    pen.hsn = "9608";
    pen.gst_rate = 12;
    const std::int64_t pen_id = b.save_item(pen);
    // Has no HSN, tax rate or stock, so its row shows which cells stay empty and that the rate
    // column keeps a bare percent sign.
    StockItem ink;
    ink.name = "Ink Bottle";
    ink.unit = nos;
    b.save_item(ink);
    const std::int64_t purchase = ledger("Purchase", "Purchase Accounts");
    const std::int64_t supplier = ledger("Kumar Supplies", "Sundry Creditors");
    // The entry helper takes no stock lines, so they are attached afterwards. Their amount equals
    // that of the entry, 3,000.00.
    Entry p = lt::entry(purchase, 300000);
    p.inv = {lt::goods(pen_id, 30, 300000)};
    voucher("Purchase", 20260510, {p, lt::entry(supplier, -300000)}, supplier);

    struct Case {
        const char* name;
        int to;
        std::string filter;
        std::vector<std::string> rows;
        std::string total;
        std::string subtitle;
    } cases[] = {
        {"after the purchase",
         20260601,
         "",
         {"Blue Pen | BP-7 | 9608 | 12% | 30 Nos | 100.00 | 3,000.00", "Ink Bottle |  |  | % |  |  | "},
         "3,000.00",
         "Lists Traders   stock as at 1-Jun-26"},
        {"before the purchase",
         20260501,
         "",
         {"Blue Pen | BP-7 | 9608 | 12% |  |  | ", "Ink Bottle |  |  | % |  |  | "},
         "",
         "Lists Traders   stock as at 1-May-26"},
        {"no date: the working date",
         0,
         "bp-7",
         {"Blue Pen | BP-7 | 9608 | 12% | 30 Nos | 100.00 | 3,000.00"},
         "3,000.00",
         "Lists Traders   stock as at 31-Mar-27"},
        {"filter on the name",
         20260601,
         "ink",
         {"Ink Bottle |  |  | % |  |  | "},
         "",
         "Lists Traders   stock as at 1-Jun-26"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A to date of 0 is passed on as it stands, and the report then falls back to the working
        // date set in SetUp, 31 March 2027. The filter "bp-7" finds the alias BP-7, so case does
        // not matter.
        const RTable t = run("items", 20260401, c.to, 0, false, c.filter);
        EXPECT_EQ(t.subtitle, c.subtitle);
        EXPECT_EQ(lines(t.sections[0]), c.rows);
        EXPECT_EQ(joined(t.sections[0].total.cells), "Total |  |  |  |  |  | " + c.total);
        // With a start position of 0, rfind can match only at the front, which makes this a test
        // of the link's prefix.
        for (const RRow& r : t.sections[0].rows) EXPECT_EQ(r.link.rfind("ialter:", 0), 0u);
    }
}

// The same ledgers are listed before and after the sale of 10 June, then filtered, then written
// over used rows. Balances are signed: the loan's opening of -2500000 prints as 25,000.00 Cr.
TEST_F(MasterLists, LedgersWithClosingBalancesColoursAndFilters) {
    Ledger ravi;
    ravi.name = "Ravi Stores";
    ravi.alias = "RS";
    ravi.grp = b.group_id_by_name("Sundry Debtors");
    ravi.phone = "9876543210";
    ravi.gstin = "27AAPFU0939F1ZV";
    const std::int64_t ravi_id = b.save_ledger(ravi);
    const std::int64_t loan = ledger("Bank Loan", "Loans (Liability)", -2500000);
    ledger("Idle Deposit", "Deposits (Asset)");
    const std::int64_t sales = ledger("Sales", "Sales Accounts");
    voucher("Sales", 20260610, {lt::entry(ravi_id, 118000), lt::entry(sales, -118000)}, ravi_id);

    RTable t = run("ledgers", 20260401, 20260601);
    EXPECT_EQ(t.subtitle, "Lists Traders   closing as at 1-Jun-26");
    // The Profit & Loss A/c has no group and is never listed; a zero balance
    // shows an empty cell.
    EXPECT_EQ(lines(t.sections[0]),
              (std::vector<std::string>{
                  "Bank Loan |  |  |  | 25,000.00 Cr", "Cash |  |  |  | ", "Idle Deposit |  |  |  | ",
                  "Ravi Stores | RS | 9876543210 | 27AAPFU0939F1ZV | ", "Sales |  |  |  | "}));
    // One character for each cell: the fifth colours the balance, r for credit and g for debit. A
    // zero balance leaves all five blank.
    EXPECT_EQ(t.sections[0].rows[0].colours, "    r");
    EXPECT_EQ(t.sections[0].rows[1].colours, "     ");
    EXPECT_EQ(t.sections[0].rows[0].link, "lalter:" + std::to_string(loan));
    EXPECT_EQ(t.sections[0].total.cells[4], "Dr 0.00  /  Cr 25,000.00");

    t = run("ledgers", 20260401, 20260630);
    EXPECT_EQ(t.sections[0].rows[3].cells[4], "1,180.00 Dr");
    EXPECT_EQ(t.sections[0].rows[3].colours, "    g");
    // The sale moves both sides by 1,180.00: Ravi Stores becomes the only debit, and Sales joins
    // the loan in credit, 25,000.00 + 1,180.00 = 26,180.00.
    EXPECT_EQ(t.sections[0].total.cells[4], "Dr 1,180.00  /  Cr 26,180.00");

    // Each text hits a different field of the same ledger: part of the phone number, the GSTIN in
    // lower case, the alias and the name. "rs" occurs in no listed name, so that match has to come
    // from the alias.
    for (const char* filter : {"98765", "27aapfu", "rs", "ravi"}) {
        SCOPED_TRACE(filter);
        t = run("ledgers", 20260401, 20260630, 0, false, filter);
        ASSERT_EQ(t.sections[0].rows.size(), 1u);
        EXPECT_EQ(t.sections[0].rows[0].cells[0], "Ravi Stores");
    }

    // The list is written over the rows of the last large grid let go: a row
    // keeps nothing of what such a row held (more cells, a level, bold,
    // italic, band, a link, colours).
    const RTable fresh = run("ledgers", 20260401, 20260630);
    // Empties whatever earlier reports left behind, so that the rows picked up by the next run
    // come from the grid below.
    take_spare_rows();
    {
        // Seven cells against the list's five, and every other property set, so anything the list
        // forgets to reset shows up in the comparison.
        RRow like({"a long text that is no short one", "b", "c", "d", "e", "f", "g"}, 2, true, "voucher:9");
        like.italic = like.band = true;
        like.colours = "grgrgrg";
        // The inner block matters: the grid has to be destroyed at its closing brace, before the
        // next run, for its rows to become spare. It is given kSpareRowsLeast rows so that it
        // counts as large enough to keep.
        RSection grid({"A"}, {1}, "l");
        grid.rows.assign(kSpareRowsLeast, like);
    }
    t = run("ledgers", 20260401, 20260630);
    EXPECT_TRUE(take_spare_rows().empty());  // the list took them
    ASSERT_EQ(t.sections[0].rows.size(), fresh.sections[0].rows.size());
    // Row by row against the list made earlier from the same books. Level, bold, italic and band
    // are checked against their plain values, the rest against the earlier row.
    for (std::size_t k = 0; k < t.sections[0].rows.size(); ++k) {
        const RRow& r = t.sections[0].rows[k];
        const RRow& f = fresh.sections[0].rows[k];
        EXPECT_EQ(r.cells, f.cells) << k;
        EXPECT_EQ(r.level, 0);
        EXPECT_FALSE(r.bold || r.italic || r.band) << k;
        EXPECT_EQ(r.link, f.link) << k;
        EXPECT_EQ(r.colours, f.colours) << k;
    }
    EXPECT_EQ(t.sections[0].total.cells, fresh.sections[0].total.cells);
}

// Each opening of 6,000,000,000,000,000,000 paise fits in 64 signed bits, but their sum of 12
// followed by eighteen zeros does not. The total has to stop at 9,000,000,000,000,000,000 and stay
// a debit instead of turning negative.
TEST_F(MasterLists, TotalsOfHugeBalancesAreHeldInsteadOfWrapping) {
    const std::int64_t a = ledger("Asset One", "Fixed Assets");
    const std::int64_t c = ledger("Asset Two", "Fixed Assets");
    exec_sql(b.db, "UPDATE ledgers SET opening=6000000000000000000 WHERE id IN (" + std::to_string(a) + "," +
                       std::to_string(c) + ")");
    b.load_masters();
    // The openings were changed by direct SQL, so figures worked out earlier are dropped as well
    // as the masters reloaded.
    forget_figures();
    const RTable t = run("ledgers");
    EXPECT_EQ(t.sections[0].total.cells[4],
              "Dr " + format_paise(9'000'000'000'000'000'000LL) + "  /  Cr 0.00");
}

class Statistics : public lt::SmallCompany {};

// A plain run lists only the types that have vouchers in the period; a detailed run lists every
// type, with empty cells for the unused ones. Masters are counted in the second section whatever
// the period.
TEST_F(Statistics, CountsVouchersByTypeAndMastersByKind) {
    RTable t = run("stats", 20260401, 20260430);
    EXPECT_EQ(t.title, "Statistics");
    EXPECT_EQ(t.subtitle, "Lists Traders  1-Apr-26 to 30-Apr-26");
    ASSERT_EQ(t.sections.size(), 2u);
    EXPECT_TRUE(t.sections[0].rows.empty());
    EXPECT_EQ(joined(t.sections[0].total.cells), "Total | 0 |  | ");
    t = run("stats", 20260401, 20260430, 0, true);
    ASSERT_EQ(t.sections[0].rows.size(), b.vtypes.size());
    for (const RRow& r : t.sections[0].rows) EXPECT_EQ(joined(r.cells), r.cells[0] + " |  |  | ");

    const std::int64_t sales = ledger("Sales", "Sales Accounts");
    const std::int64_t rent = ledger("Rent", "Indirect Expenses");
    voucher("Sales", 20260405, {lt::entry(cash, 50000), lt::entry(sales, -50000)});
    voucher("Sales", 20260406, {lt::entry(cash, 25000), lt::entry(sales, -25000)});
    // Expected to be left out: Sales must show 2 vouchers and 750.00, which is 500.00 + 250.00,
    // not 3 vouchers with these 999.00 added.
    b.cancel_voucher(voucher("Sales", 20260407, {lt::entry(cash, 99900), lt::entry(sales, -99900)}));
    Voucher opt;
    opt.vtype = b.vtype_by_name("Payment")->id;
    opt.date = 20260408;
    // Unlike the cancelled one, an optional voucher is counted, so Payment shows 1 and 123.00 and
    // the total is 3. The voucher helper cannot set this flag, hence the voucher filled in by
    // hand.
    opt.optional = true;
    opt.entries = {lt::entry(rent, 12300), lt::entry(cash, -12300)};
    b.save_voucher(opt);
    voucher("Sales", 20260501, {lt::entry(cash, 70000), lt::entry(sales, -70000)});  // after the period

    t = run("stats", 20260401, 20260430);
    EXPECT_EQ(lines(t.sections[0]),
              (std::vector<std::string>{"Payment | 1 | 123.00 | ", "Sales | 2 | 750.00 | "}));
    // The part after the tilde becomes the query's sub, so the register opens for this one type.
    EXPECT_EQ(t.sections[0].rows[1].link, "register~Sales");
    const RQuery drill = parse_drill(RQuery{}, t.sections[0].rows[1].link);
    EXPECT_EQ(drill.key, "register");
    EXPECT_EQ(drill.sub, "Sales");
    EXPECT_EQ(joined(t.sections[0].total.cells), "Total | 3 |  | ");

    EXPECT_EQ(t.sections[1].headers, (std::vector<std::string>{"Types of Accounts", "Count"}));
    // The four ledgers are Sales and Rent from this test, Cash, and the Profit & Loss A/c, which
    // counts here although the ledger list leaves it out. Units and voucher types are taken from
    // the open company, so a change in its defaults does not break the test.
    EXPECT_EQ(lines(t.sections[1]),
              (std::vector<std::string>{"Groups | 28", "Ledgers | 4", "Stock Items | 0",
                                        "Units | " + std::to_string(b.units.size()),
                                        "Voucher Types | " + std::to_string(b.vtypes.size())}));
}

// The helpers set up stock movements and read the report back as text. The report puts all kinds
// of exception into one section, so a test that compares every row must keep its other ledgers,
// Cash among them, free of exceptions.
class Exceptions : public lt::SmallCompany {
public:
    std::vector<std::string> rows(int to = 20270331) {
        const RTable t = run("exceptions", 20260401, to);
        EXPECT_EQ(t.title, "Exception Reports");
        return lines(t.sections.at(0));
    }
    // A reorder of 0 means no level is set: an item that is short but has 0 here gets no Below
    // Re-order row.
    std::int64_t item(const std::string& name, double reorder = 0) {
        StockItem it;
        it.name = name;
        it.unit = b.unit_by_symbol("Nos")->id;
        it.reorder = reorder;
        return b.save_item(it);
    }
    // Buys then sells the quantities, both in the main godown.
    void buy_and_sell(std::int64_t id, double bought, double sold, const std::string& batch = {}) {
        const std::int64_t godown = b.godown_by_name("Main Location")->id;
        // Created on the first call and reused later, because a test may call this several times
        // on one company.
        if (!b.ledger_by_name("Purchase")) ledger("Purchase", "Purchase Accounts");
        if (!b.ledger_by_name("Sales")) ledger("Sales", "Sales Accounts");
        const std::int64_t purchase = b.ledger_by_name("Purchase")->id, sales = b.ledger_by_name("Sales")->id;
        // Buying nothing skips the purchase altogether, so the sale alone drives the stock below
        // zero.
        if (bought > 0) {
            Entry p = lt::entry(purchase, 100000);
            p.inv = {lt::goods(id, bought, 100000, godown, batch)};
            voucher("Purchase", 20260410, {p, lt::entry(cash, -100000)});
        }
        // The sale brings in 2,000.00 and the purchase costs 1,000.00, so Cash ends in debit and
        // adds no Negative Cash row of its own.
        Entry s = lt::entry(sales, -200000);
        s.inv = {lt::goods(id, sold, 200000, godown, batch)};
        voucher("Sales", 20260420, {lt::entry(cash, 200000), s});
    }
};

// An empty result is one row that says so, not a section without rows.
TEST_F(Exceptions, ACompanyWithNothingToReport) {
    EXPECT_EQ(rows(), (std::vector<std::string>{"No exceptions |  | "}));
}

// Both limits are tested on and just past their edge. A shortfall of 0.0000000005 is ignored while
// 0.001 is reported; a stock of 20 - 10 = 10 meets its level of 10, while 9.5 is below it. An item
// that is short and has a level gets both rows.
TEST_F(Exceptions, StockBelowZeroAndBelowItsReorderLevel) {
    struct Case {
        const char* name;
        double reorder, bought, sold;
        std::vector<std::string> expected;
    } cases[] = {
        {"a shortfall of dust is no shortfall", 0, 1, 1.0000000005, {}},
        {"a thousandth short", 0, 1, 1.001, {"Negative Stock | Pen 2  @ Main Location | (-)0.001 Nos"}},
        {"exactly at the re-order level", 10, 20, 10, {}},
        {"half a unit below it", 10, 20, 10.5, {"Below Re-order | Pen 4 | 9.5 Nos"}},
        {"short and below it",
         10,
         0,
         2,
         {"Negative Stock | Pen 5  @ Main Location | (-)2 Nos", "Below Re-order | Pen 5 | (-)2 Nos"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The number follows the order of the table, and the expected rows name Pen 2, Pen 4 and
        // Pen 5, so a case put in between means renumbering those after it.
        const std::int64_t id = item("Pen " + std::to_string(++n), c.reorder);
        buy_and_sell(id, c.bought, c.sold);
        // Only the rows of this case's item.
        std::vector<std::string> got;
        const RTable t = run("exceptions");
        // Items of earlier cases stay in the company, and Pen 2 is still short when Pen 4 is
        // tested, so rows are picked by the item's link.
        for (const RRow& r : t.sections[0].rows)
            if (r.link == "item:" + std::to_string(id)) got.push_back(joined(r.cells));
        EXPECT_EQ(got, c.expected);
    }
}

// B1 keeps 5 - 3 = 2 and B2 goes to 0 - 4 = -4. The row must say 4 short, not the 2 that the item
// is short as a whole, so one batch's stock may not cover another's.
TEST_F(Exceptions, ABatchShortInItsGodownNamesBoth) {
    const std::int64_t id = item("Syrup");
    // The item helper does not turn batches on, so the flag is set in the database and the masters
    // are read again.
    exec_sql(b.db, "UPDATE items SET batches=1 WHERE id=" + std::to_string(id));
    b.load_masters();
    buy_and_sell(id, 5, 3, "B1");
    buy_and_sell(id, 0, 4, "B2");
    EXPECT_EQ(rows(), (std::vector<std::string>{"Negative Stock | Syrup  @ Main Location / B2 | (-)4 Nos"}));
}

// Six ledgers open on the side opposite to their usual one, but only the loan and the fixed asset
// are reported. Debtors, creditors and bank accounts on the other side give no row here, while
// Cash in credit has a kind of its own.
TEST_F(Exceptions, LedgersOnTheirUnusualSide) {
    const std::int64_t debtor = ledger("Advance Party", "Sundry Debtors", -500000);
    const std::int64_t creditor = ledger("Prepaid Supplier", "Sundry Creditors", 300000);
    const std::int64_t bank = ledger("Overdrawn Bank", "Bank Accounts", -100000);
    const std::int64_t loan = ledger("Staff Loan Repaid", "Loans (Liability)", 200000);
    const std::int64_t asset = ledger("Written Down Van", "Fixed Assets", -150000);
    // Opens at 400.00 Cr, but the payment of 2,000.00 leaves it at 1,600.00 Dr, the usual side for
    // an expense, so it must not be listed. The same payment takes Cash from zero to 2,000.00 Cr.
    const std::int64_t rent = ledger("Rent", "Indirect Expenses", -40000);
    (void)debtor, (void)creditor, (void)bank;
    voucher("Payment", 20260501, {lt::entry(rent, 200000), lt::entry(cash, -200000)});
    EXPECT_EQ(rows(), (std::vector<std::string>{
                          "Negative Cash | Cash | 2,000.00 Cr",
                          "Negative Ledger | Staff Loan Repaid  (Loans (Liability)) | 2,000.00 Dr",
                          "Negative Ledger | Written Down Van  (Fixed Assets) | 1,500.00 Cr"}));
    const RTable t = run("exceptions");
    EXPECT_EQ(t.sections[0].rows[1].link, "ledger:" + std::to_string(loan));
    EXPECT_EQ(t.sections[0].rows[2].link, "ledger:" + std::to_string(asset));
}

// One ordinary sale that must stay out of the report, and three that must show: cancelled,
// optional and post-dated. The optional one has two faults to report and so takes two rows.
TEST_F(Exceptions, VouchersToLookAt) {
    const std::int64_t sales = ledger("Sales", "Sales Accounts");
    const std::int64_t party = ledger("Meena", "Sundry Debtors");
    const std::int64_t plain =
        voucher("Sales", 20260502, {lt::entry(party, 10000), lt::entry(sales, -10000)}, party);
    const std::int64_t cancelled =
        voucher("Sales", 20260503, {lt::entry(party, 20000), lt::entry(sales, -20000)}, party);
    b.cancel_voucher(cancelled);
    Voucher v;
    v.vtype = b.vtype_by_name("Sales")->id;
    v.date = 20260503;
    v.optional = true;
    v.party = party;
    v.entries = {lt::entry(party, 30000), lt::entry(sales, -30000)};
    const std::int64_t optional = b.save_voucher(v);
    // The same object is saved again: with id 0 and no number it becomes a new voucher instead of
    // writing over the optional one.
    v.id = 0;
    v.number.clear();
    v.optional = false;
    v.postdated = true;
    v.date = 20270110;  // after the date asked for, inside the financial year
    const std::int64_t postdated = b.save_voucher(v);
    // Blank numbers: the cancelled voucher and the optional one.
    exec_sql(b.db, "UPDATE vouchers SET number=' ' WHERE id IN (" + std::to_string(cancelled) + "," +
                       std::to_string(optional) + ")");
    // Makes sure the ordinary sale really has a number, or it would belong in the list as well.
    ASSERT_FALSE(b.load_voucher(plain).number.empty());
    // The number is given on saving, so it is read back and not written into the expected text.
    const std::string n4 = b.load_voucher(postdated).number;
    // The cancelled voucher prints no number, party or amount, and its blank number brings no
    // second row. A number of one space counts as blank for the optional voucher. The post-dated
    // one is listed although 10 January lies after the to date of 30 September.
    EXPECT_EQ(rows(20260930),
              (std::vector<std::string>{"Cancelled Voucher | 3-May-26  Sales   | ",
                                        "Optional Voucher | 3-May-26  Sales    Meena | 300.00",
                                        "Voucher No. blank | 3-May-26  Sales  Meena | 300.00",
                                        "Post-dated Voucher | 10-Jan-27  Sales " + n4 + "  Meena | 300.00"}));
    const RTable t = run("exceptions", 20260401, 20260930);
    EXPECT_EQ(t.sections[0].rows[0].link, "voucher:" + std::to_string(cancelled));
    EXPECT_EQ(t.sections[0].rows[3].link, "voucher:" + std::to_string(postdated));
}

}  // namespace
