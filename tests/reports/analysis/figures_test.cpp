// The period figures that the dashboard, ratios and other companies' reports
// share: working capital against the sum of entries up to a date, the branch
// and tender rows with their gross profit and difference, the statement
// lines of a balance sheet and a profit and loss account, and the inventory
// detail row of the day book and the ledger.
#include <gtest/gtest.h>

#include <numeric>

#include "foundation/util.h"
#include "reports/report.h"
#include "tests/books/voucher_fixture.h"

using namespace reports;

namespace {

class Figures : public vt::Company {
public:
    std::int64_t widget = 0, debtor2 = 0, loan = 0;

    void SetUp() override {
        vt::Company::SetUp();
        forget_figures();
        widget = item("Widget", "FIFO");
        exec_sql(b.db, "INSERT OR IGNORE INTO units(symbol) VALUES('Nos'); UPDATE items SET unit=(SELECT id FROM units WHERE symbol='Nos') WHERE id=" +
                           std::to_string(widget));
        b.load_masters();
        debtor2 = ledger("Kiran & Sons", "Sundry Debtors");
        loan = ledger("Bank Loan", "Secured Loans");
        // Capital 1,000.00 in cash: the opening balances agree.
        const std::int64_t capital = ledger("Capital", "Capital Account", -100000);
        (void)capital;
        exec_sql(b.db, "UPDATE ledgers SET opening=100000 WHERE id=" + std::to_string(cash));
        b.load_masters();
        save(invoice("Purchase", 20260501, creditor, widget, 10, 50000));                // 10 @ 50.00
        save(invoice("Sales", 20260601, debtor, widget, 4, 36000));                      // 4 for 360.00
        save(voucher("Receipt", 20260610, {{bank, 20000}, {debtor2, -20000}}, debtor2));  // an advance
        save(voucher("Payment", 20260701, {{expense, 5000}, {cash, -5000}}));
        save(voucher("Receipt", 20260801, {{bank, 70000}, {loan, -70000}}));
        Voucher later = voucher("Payment", 20270420, {{expense, 1000}, {cash, -1000}});  // after the working date
        later.postdated = true;
        save(later);
        Voucher optional = voucher("Payment", 20260901, {{expense, 999}, {cash, -999}});
        optional.optional = true;
        save(optional);
    }

    // Working capital the long way: the closing stock, the openings of every
    // ledger under the two groups and their entries up to the date.
    std::int64_t working_capital_by_sql(int date) {
        std::string ids;
        std::int64_t sum = 0;
        for (const char* g : {"Current Assets", "Current Liabilities"})
            for (std::int64_t id : b.ledgers_under(b.group_by_name(g)->id)) {
                if (!ids.empty()) ids += ',';
                ids += std::to_string(id);
                sum += b.ledger_opening(*b.ledger_by_id(id));
            }
        db::Statement st(b.db, "SELECT COALESCE(SUM(e.amount),0) FROM entries e JOIN vouchers v ON v.id=e.voucher WHERE "
                               "e.ledger IN (" + ids + ") AND v.date<=? AND " + b.posting_filter("v"));
        st.bind_int(date);
        st.step();
        return b.closing_stock(date) + sum + sqlite3_column_int64(st, 0);
    }

    static const StatementLine* line(const std::vector<StatementLine>& lines, const std::string& key) {
        for (const StatementLine& l : lines)
            if (l.key == key) return &l;
        return nullptr;
    }
};

TEST_F(Figures, WorkingCapitalIsTheSumOfCurrentBalancesAndStockUpToTheDate) {
    for (int date : {20260401, 20260531, 20260601, 20260615, 20270331, 20270420}) {
        SCOPED_TRACE(date);
        forget_figures();
        EXPECT_EQ(working_capital(b, date), working_capital_by_sql(date));
    }
    // 30 June 2026: cash 1,000.00, bank 200.00, debtors 360.00 - 200.00,
    // creditor (-)500.00 and 6 widgets at 50.00.
    EXPECT_EQ(working_capital(b, 20260630), 100000 + 20000 + 36000 - 20000 - 50000 + 30000);
    // Without either group only the closing stock is left.
    exec_sql(b.db, "UPDATE groups SET name='Current Assets (old)' WHERE name='Current Assets';"
                   "UPDATE groups SET name='Current Liabilities (old)' WHERE name='Current Liabilities'");
    b.load_masters();
    forget_figures();
    EXPECT_EQ(working_capital(b, 20260630), 30000);
}

TEST_F(Figures, TradingFiguresCountOpeningsOnlyFromTheBooksBeginning) {
    // An income opening and an opening stock of 2 widgets at 40.00.
    const std::int64_t interest = ledger("Interest Received", "Indirect Incomes", -5000);
    (void)interest;
    opening_stock(widget, 2, 8000);
    forget_figures();
    const TradingFigures year = trading_figures(b, 20260401, 20270331);
    EXPECT_EQ(year.opening_stock, 8000);
    EXPECT_EQ(year.indirect_incomes, 5000);
    EXPECT_EQ(year.purchases, 50000);
    EXPECT_EQ(year.sales, 36000);
    // FIFO: the 4 sold come from the 2 opening and 2 bought; 8 left at 50.00.
    EXPECT_EQ(year.closing_stock, 40000);
    EXPECT_EQ(year.gross_profit, 40000 + 36000 - 8000 - 50000);
    EXPECT_EQ(year.nett_profit, year.gross_profit + 5000 - 5000);
    // A later period: movements only, and the stock of the day before.
    const TradingFigures later = trading_figures(b, 20260615, 20270331);
    EXPECT_EQ(later.indirect_incomes, 0);
    EXPECT_EQ(later.opening_stock, 40000);
    EXPECT_EQ(later.sales, 0);
    EXPECT_EQ(profit_brought_forward(b, 20260401), 0);
    EXPECT_EQ(profit_brought_forward(b, 20260101), 0);
    EXPECT_EQ(profit_brought_forward(b, 20260615), trading_figures(b, 20260401, 20260614).nett_profit);
    // Without the named groups their figures fall to the other direct lines.
    exec_sql(b.db, "UPDATE groups SET name='Buying' WHERE name='Purchase Accounts';"
                   "UPDATE groups SET name='Selling' WHERE name='Sales Accounts'");
    b.load_masters();
    forget_figures();
    const TradingFigures renamed = trading_figures(b, 20260401, 20270331);
    EXPECT_EQ(renamed.purchases, 0);
    EXPECT_EQ(renamed.direct_expenses, 50000);
    EXPECT_EQ(renamed.sales, 0);
    EXPECT_EQ(renamed.direct_incomes, 36000);
    EXPECT_EQ(renamed.gross_profit, year.gross_profit);
}

TEST_F(Figures, OpeningStockAtTheBooksBeginningSumsTheOpeningsOfThePlace) {
    // Openings of two items in godowns of two branches, of the head office
    // and of a tender; a second item with two rows in one godown.
    const std::int64_t north = dim("Branch", "North"), south = dim("Branch", "South");
    const std::int64_t site = dim("Tender", "Site 9");
    const std::int64_t north_store = godown("North Store", north), south_store = godown("South Store", south);
    const std::int64_t site_store = godown("Site Store", 0, site);
    const std::int64_t bolt = item("Bolt");
    opening_stock(widget, 2, 8000);
    opening_stock(widget, 1, 4100, north_store);
    opening_stock(bolt, 10, 1500, north_store);
    opening_stock(bolt, 5, 700, north_store);
    opening_stock(bolt, 3, 450, south_store);
    opening_stock(bolt, 4, 620, site_store);
    struct Case {
        const char* name;
        std::int64_t branch, tender, expected;
    };
    const Case cases[] = {
        {"every place", 0, 0, 8000 + 4100 + 1500 + 700 + 450 + 620},
        {"the north branch", north, 0, 4100 + 1500 + 700},
        {"the south branch", south, 0, 450},
        {"the head office", -1, 0, 8000 + 620},
        {"the tender", 0, site, 620},
        {"no tender", 0, -1, 8000 + 4100 + 1500 + 700 + 450},
        {"the head office outside tenders", -1, -1, 8000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        b.working_branch = c.branch;
        b.working_tender = c.tender;
        forget_figures();
        EXPECT_EQ(reports::opening_stock(b, 20260401), c.expected);
        EXPECT_EQ(trading_figures(b, 20260401, 20270331).opening_stock, c.expected);
    }
    b.working_branch = b.working_tender = 0;
}

TEST_F(Figures, BranchRowsCarryGrossProfitAndADifferenceThatBalancedBooksKeepAtZero) {
    // No branches: the head office row and the total, computed over all entries.
    std::vector<DimFigures> rows = dim_summary(b, "Branch", 20260401, 20270331);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].id, -1);
    EXPECT_EQ(rows[0].name, "Head Office (no branch)");
    EXPECT_EQ(rows[1].id, 0);
    EXPECT_EQ(rows[1].name, "Total");
    const DimFigures& total = rows[1];
    // Sales 360.00 less 4 widgets costing 200.00; rent 50.00.
    EXPECT_EQ(total.gross_profit, 16000);
    EXPECT_EQ(total.nett_profit, 11000);
    EXPECT_EQ(total.stock, 30000);
    EXPECT_EQ(total.difference, 0);
    // The advance received lowers the receivables (no regrouping here).
    EXPECT_EQ(total.receivable, 36000 - 20000);
    EXPECT_EQ(total.payable, 50000);
    EXPECT_EQ(total.cash_bank, 100000 - 5000 + 20000 + 70000);
    EXPECT_EQ(dim_summary(b, "Tender", 20260401, 20270331)[0].name, "Not in a tender");

    // A credit balance of 100.00 on the Profit & Loss A/c lowers the
    // liabilities and raises the profit alike: the difference stays.
    exec_sql(b.db, "UPDATE ledgers SET opening=-10000 WHERE name='Profit & Loss A/c'");
    b.load_masters();
    forget_figures();
    const DimFigures after = dim_summary(b, "Branch", 20260401, 20270331)[1];
    EXPECT_EQ(after.liabilities, total.liabilities - 10000);
    EXPECT_EQ(after.nett_profit, total.nett_profit);
    EXPECT_EQ(after.difference, total.difference);

    // A later period adds the profit brought forward: still no difference.
    forget_figures();
    EXPECT_EQ(dim_summary(b, "Branch", 20260615, 20270331)[1].difference, 0);
}

TEST_F(Figures, BranchRowsRestoreThePlaceAndSplitTheEntries) {
    const std::int64_t north = dim("Branch", "North");
    Voucher v = voucher("Payment", 20260715, {{expense, 3000}, {cash, -3000}});
    v.branch = north;
    save(v);
    b.working_tender = -1;
    const std::vector<DimFigures> rows = dim_summary(b, "Branch", 20260401, 20270331);
    EXPECT_EQ(b.working_branch, 0);
    EXPECT_EQ(b.working_tender, -1);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "North");
    EXPECT_EQ(rows[0].expenses - rows[0].income, 3000);
    EXPECT_EQ(rows[2].nett_profit, rows[1].nett_profit - 3000);
}

TEST_F(Figures, BalanceSheetLinesBalanceAndShowPartiesByTheirBalance) {
    const std::vector<StatementLine> lines = pl_figures(b, "bs", 20260401, 20270331);
    std::int64_t left = 0, right = 0;
    for (const StatementLine& l : lines)
        if (l.main) (l.side == 'L' ? left : right) += l.amount;
    EXPECT_EQ(left, right);
    // Primary groups are there even at zero; empty sub-groups are not.
    ASSERT_NE(line(lines, "g:branch / divisions"), nullptr);
    EXPECT_EQ(line(lines, "g:branch / divisions")->amount, 0);
    EXPECT_EQ(line(lines, "g:current liabilities/provisions"), nullptr);
    // Stock-in-Hand holds the closing stock though no ledger is under it.
    ASSERT_NE(line(lines, "g:current assets/stock-in-hand"), nullptr);
    EXPECT_EQ(line(lines, "g:current assets/stock-in-hand")->amount, 30000);
    // The debtor in advance stands under Sundry Creditors for this statement.
    EXPECT_EQ(line(lines, "g:current assets/sundry debtors")->amount, 36000);
    EXPECT_EQ(line(lines, "g:current liabilities/sundry creditors")->amount, 50000 + 20000);
    EXPECT_EQ(line(lines, "l:capital account/capital")->amount, 100000);
    EXPECT_EQ(line(lines, "pl")->amount, 11000);
    EXPECT_EQ(line(lines, "pl/cur")->amount, 11000);
    EXPECT_EQ(line(lines, "pl/open")->amount, 0);
    EXPECT_EQ(line(lines, "pl")->side, 'L');
    // The regrouping was undone.
    EXPECT_EQ(b.ledger_by_id(debtor2)->grp, b.group_id_by_name("Sundry Debtors"));
    // A later period carries the earlier profit in its opening line.
    forget_figures();
    const std::vector<StatementLine> later = pl_figures(b, "bs", 20260615, 20270331);
    EXPECT_EQ(line(later, "pl/open")->amount + line(later, "pl/cur")->amount, 11000);
    EXPECT_EQ(line(later, "pl/open")->amount, 16000);  // the sale before 15 June
}

TEST_F(Figures, ProfitAndLossLinesListEveryGroupInOrder) {
    const std::vector<StatementLine> lines = pl_figures(b, "pl", 20260401, 20270331);
    std::vector<std::string> keys;
    for (const StatementLine& l : lines) keys.push_back(l.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"open_stock", "g:purchase accounts", "g:direct expenses",
                                              "g:sales accounts", "g:direct incomes", "close_stock", "gross",
                                              "g:indirect expenses", "g:indirect incomes", "nett"}));
    EXPECT_EQ(line(lines, "g:purchase accounts")->amount, 50000);
    EXPECT_EQ(line(lines, "g:sales accounts")->amount, 36000);
    EXPECT_EQ(line(lines, "g:sales accounts")->side, 'R');
    EXPECT_EQ(line(lines, "g:direct incomes")->amount, 0);
    EXPECT_EQ(line(lines, "close_stock")->amount, 30000);
    EXPECT_EQ(line(lines, "gross")->amount, 16000);
    EXPECT_EQ(line(lines, "nett")->amount, 11000);
    // A loss is a negative amount on the left.
    save(voucher("Payment", 20260801, {{expense, 20000}, {cash, -20000}}));
    forget_figures();
    const std::vector<StatementLine> loss = pl_figures(b, "pl", 20260401, 20270331);
    EXPECT_EQ(line(loss, "nett")->amount, -9000);
    EXPECT_EQ(line(loss, "nett")->side, 'L');
}

TEST(InventoryDetailRow, ItemQuantityRateAndAmountInTheSecondCell) {
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "books.db").string();
    bt::make_company(path);
    Books b;
    b.open_company(path);
    exec_sql(b.db, "INSERT OR IGNORE INTO units(symbol) VALUES('Nos'); INSERT INTO items(name,unit) VALUES('Widget',"
                   "(SELECT id FROM units WHERE symbol='Nos'))");
    b.load_masters();
    const std::int64_t widget = b.item_by_name("Widget")->id;
    struct Case {
        const char* name;
        std::int64_t item;
        double qty, rate;
        std::int64_t amount;
        const char* text;
    } cases[] = {
        {"a priced line", widget, 2.5, 40, 10000, "    Widget   2.5 Nos @ 40.00  = 100.00"},
        {"no rate", widget, 3, 0, 0, "    Widget   3 Nos @   = "},
        {"an item that is gone", 999, 1, 5, 500, "       1 @ 5.00  = 5.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RSection s({"Date", "Particulars", "Vch Type", "Vch No.", "Debit Amount", "Credit Amount"}, {}, "lllrrr");
        InvLine l;
        l.item = c.item;
        l.qty = c.qty;
        l.rate = c.rate;
        l.amount = c.amount;
        RQuery q;
        inventory_detail_row(b, q, 20260501, s, l);
        ASSERT_EQ(s.rows.size(), 1u);
        const RRow& r = s.rows[0];
        EXPECT_EQ(r.cells, (std::vector<std::string>{"", c.text, "", "", "", ""}));
        EXPECT_EQ(r.level, 1);
        EXPECT_TRUE(r.italic);
        EXPECT_FALSE(r.bold);
        EXPECT_TRUE(r.link.empty());
    }
}

}  // namespace
