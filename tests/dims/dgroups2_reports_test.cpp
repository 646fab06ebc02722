// The group reports over the test folder's businesses: lines, parties and
// items met by name whatever their letter case, the order of lines met late,
// the totals, the businesses not read named with the totals marked partial,
// and the report keys answered through the dispatcher.
#include <gtest/gtest.h>

#include <algorithm>

#include "dims/group_reports.h"
#include "dims/party_all.h"
#include "reports/report.h"
#include "tests/dims/dgroups2_books.h"

namespace {

using reports::RRow;
using reports::RSection;
using reports::RTable;

// Dates are whole numbers in the form yyyymmdd; the two are the first and last day of one
// financial year.
constexpr int kFrom = 20260401, kTo = 20270331;

// The row whose first cell, blanks removed at the front, is `label`.
const RRow* row_of(const RSection& s, const std::string& label) {
    // The first match wins, which matters where a label such as "Not in a tender" can occur under
    // several businesses. The pointer leads into s.rows and holds only as long as the table does.
    for (const RRow& r : s.rows) {
        const std::size_t start = r.cells[0].find_first_not_of(' ');
        // A cell that is empty or all blanks gives npos and is passed over, as substr(npos) would
        // throw.
        if (start != std::string::npos && r.cells[0].substr(start) == label) return &r;
    }
    return nullptr;
}

// Gives -1 for a missing label, so a caller should check one index before doing sums with it.
int index_of(const RSection& s, const std::string& label) {
    const RRow* r = row_of(s, label);
    return r ? static_cast<int>(r - s.rows.data()) : -1;
}

// Leading blanks are kept here, so a comparison also checks the indentation that shows which line
// belongs under which.
std::vector<std::string> first_cells(const RSection& s) {
    std::vector<std::string> out;
    for (const RRow& r : s.rows) out.push_back(r.cells[0]);
    return out;
}

class Dgroups2Reports : public ::testing::Test {
protected:
    dg2::GroupCase g;
    std::string folder() const { return g.folder.folder; }
    // Makes Chetan readable. A test that leaves this out gets Chetan as a business not read, with
    // partial totals.
    void sign_in() { g.open.history_user = dgfix::kFixtureAccountant; }
};

// ---- balance sheet and profit and loss ----------------------------------------------

TEST_F(Dgroups2Reports, BalanceSheetMatchesLinesAcrossBusinessesAndPlacesLateLinesUnderTheirGroup) {
    {
        dg2::Biz asha(g.open);
        // Credit balances are negative. The capital of 500000 is matched by the same amount in
        // Cash below, so Asha's opening balances agree.
        asha.ledger("Owner Capital", "Capital Account", -500000);
        exec_sql(g.open.db, "UPDATE ledgers SET opening=500000 WHERE name='Cash'");
        // The update goes straight to the database, so the masters already loaded in g.open have
        // to be read again before the report uses them.
        g.open.load_masters();
    }
    {
        dg2::Biz bharat(g.folder.bharat);
        // The column head is cut to the first 21 bytes and a dot: "Bharat Stores and Son.".
        bharat.b.set_meta("name", "Bharat Stores and Sons Co");  // 25 bytes
        bharat.ledger("OWNER CAPITAL", "Capital Account", -400000);
        // Petty Cash of 300000 and Brand of 100000 together match the capital of 400000, so Bharat
        // shows no difference.
        bharat.ledger("Petty Cash", "Current Assets", 300000);
        // Parent 0 makes Goodwill a top group, and nature 'A' puts it on the asset side. The open
        // company has no such group to place it by.
        bharat.insert("INSERT INTO groups(name,parent,nature,sortkey) VALUES(?,0,'A',99)", {"Goodwill"});
        bharat.ledger("Brand", "Goodwill", 100000);
    }
    {
        dg2::Biz chetan(g.folder.chetan);
        // Only one side is given an opening balance, so Chetan is out by 50000 paise, which must
        // reach the difference line.
        exec_sql(chetan.b.db, "UPDATE ledgers SET opening=50000 WHERE name='Cash'");  // out by 500.00
    }
    sign_in();
    const RTable t = bgroup::group_report(folder(), g.open, "bs", kFrom, kTo);
    EXPECT_EQ(t.title, "Group Balance Sheet: Mehta Group");
    EXPECT_EQ(t.subtitle, "as at 31-Mar-27");
    ASSERT_EQ(t.sections.size(), 1u);
    const RSection& s = t.sections[0];
    // The total comes before the businesses, so the business with index k in the group is in cell
    // k + 2.
    const std::vector<std::string> heads = {"Particulars", "Total", "Asha Traders", "Bharat Stores and Son.",
                                            "Chetan Agencies"};
    EXPECT_EQ(s.headers, heads);
    EXPECT_EQ(s.widths, (std::vector<int>{6, 3, 3, 3, 3}));
    EXPECT_EQ(s.align, "lrrrr");

    // One capital line for both spellings, as the open company writes it.
    const RRow* capital = row_of(s, "Owner Capital");
    ASSERT_NE(capital, nullptr);
    // 500000 + 400000 paise. Credit balances on the liabilities side are shown without a sign, and
    // a business without the ledger has an empty cell.
    EXPECT_EQ(capital->cells, (std::vector<std::string>{"    Owner Capital", "9,000.00", "5,000.00", "4,000.00", ""}));
    EXPECT_EQ(capital->level, 2);
    EXPECT_FALSE(capital->bold);
    const RRow* top = row_of(s, "Capital Account");
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->level, 1);
    EXPECT_TRUE(top->bold);
    // Petty Cash, met only in the second business, sits under Current Assets
    // right after the lines of that group; Goodwill, a top group only the
    // second business has, comes last among the assets.
    const int current = index_of(s, "Current Assets"), petty = index_of(s, "Petty Cash"),
              cash = index_of(s, "Cash-in-Hand"), goodwill = index_of(s, "Goodwill"),
              assets_total = index_of(s, "Total Assets");
    // Stops here if the group is missing, as -1 would turn the position checks below into
    // nonsense.
    ASSERT_GE(current, 0);
    EXPECT_EQ(cash, current + 1);
    EXPECT_EQ(petty, cash + 1);
    // Goodwill, Brand and the total stand in a row, hence two lines before the total.
    EXPECT_EQ(goodwill, assets_total - 2);  // then its ledger line, then the total
    // Lines without an amount in any business are left out.
    EXPECT_EQ(row_of(s, "Loans (Liability)"), nullptr);

    const RRow* liabilities = row_of(s, "Total Liabilities");
    const RRow* assets = row_of(s, "Total Assets");
    ASSERT_TRUE(liabilities && assets);
    EXPECT_TRUE(assets->band);
    EXPECT_EQ(liabilities->cells, (std::vector<std::string>{"Total Liabilities", "9,000.00", "5,000.00", "4,000.00", ""}));
    // 500000 + 400000 + 50000 = 950000 paise, so Chetan's unmatched Cash is counted as an asset.
    EXPECT_EQ(assets->cells, (std::vector<std::string>{"Total Assets", "9,500.00", "5,000.00", "4,000.00", "500.00"}));
    ASSERT_EQ(s.rows.back().cells[0], "Difference in opening balances");
    // Total assets less total liabilities: 9,500.00 - 9,000.00 = 500.00. The businesses that agree
    // have empty cells, so the line shows where to look.
    EXPECT_EQ(s.rows.back().cells, (std::vector<std::string>{"Difference in opening balances", "500.00", "", "", "500.00"}));
    ASSERT_FALSE(t.notes.empty());
    EXPECT_EQ(t.notes.back(), "3 businesses. Money one business owes another (inter-business) is included in both.");
}

TEST_F(Dgroups2Reports, ProfitAndLossShowsGrossAndNettAfterTheExpensesAndBlankTotalsThatCancel) {
    {
        dg2::Biz asha(g.open);
        asha.journal(20260601, g.open.ledger_by_name("Cash")->id, asha.find("Sales"), 100000);
        // Sales of 100000 less rent of 30000 leaves Asha a profit of 70000 paise.
        asha.journal(20260602, asha.ledger("Shop Rent", "Indirect Expenses"), g.open.ledger_by_name("Cash")->id, 30000);
    }
    {
        dg2::Biz bharat(g.folder.bharat);
        // Sales and Cash are swapped against Asha's entry, which gives Bharat negative sales of
        // the same size, so the two cancel.
        bharat.journal(20260601, bharat.find("Sales"), bharat.b.ledger_by_name("Cash")->id, 100000);
    }
    const RTable t = bgroup::group_report(folder(), g.open, "pl", kFrom, kTo);
    EXPECT_EQ(t.title, "Group Profit & Loss: Mehta Group");
    EXPECT_EQ(t.subtitle, "1-Apr-26 to 31-Mar-27");
    const RSection& s = t.sections[0];
    // Nobody is signed in here, so the column head itself has to say that the total is partial.
    EXPECT_EQ(s.headers[1], "Total - partial");  // Chetan asks for a login
    const RRow* sales = row_of(s, "Sales Accounts");
    ASSERT_NE(sales, nullptr);
    // 100000 - 100000 = 0 is shown as a blank total. The line stays because the businesses have
    // amounts of their own; lines are dropped only when no business has one.
    EXPECT_EQ(sales->cells, (std::vector<std::string>{"  Sales Accounts", "", "1,000.00", "(-)1,000.00", ""}));
    const int exp_total = index_of(s, "Total Expenses");
    ASSERT_GE(exp_total, 0);
    // The profit lines belong right below the expenses total, whatever lines the businesses added
    // above it.
    EXPECT_EQ(index_of(s, "Gross Profit"), exp_total + 1);
    EXPECT_EQ(index_of(s, "Nett Profit"), exp_total + 2);
    // Counted over all rows, because index_of stops at the first match and would not notice a
    // second profit line.
    EXPECT_EQ(std::count_if(s.rows.begin(), s.rows.end(), [](const RRow& r) { return r.cells[0] == "Nett Profit"; }), 1);
    const RRow& nett = s.rows[static_cast<std::size_t>(exp_total + 2)];
    EXPECT_TRUE(nett.band);
    // 70000 - 100000 = -30000 paise. A negative amount is written with (-) in front.
    EXPECT_EQ(nett.cells, (std::vector<std::string>{"Nett Profit", "(-)300.00", "700.00", "(-)1,000.00", ""}));
    const RRow* expenses = row_of(s, "Total Expenses");
    EXPECT_EQ(expenses->cells[2], "300.00");
    // The business not read is named, its column stays empty.
    ASSERT_GE(t.notes.size(), 3u);
    // The refused business comes first among the notes and the sentence about the partial totals
    // last.
    EXPECT_EQ(t.notes[0].rfind("Chetan Agencies: ", 0), 0u);
    EXPECT_EQ(t.notes.back(), "Partial: 1 business is not in the totals (named above).");
}

// ---- summaries --------------------------------------------------------------------------

TEST_F(Dgroups2Reports, BusinessWiseSummaryColoursEachNetProfitAndMarksAPartialTotal) {
    {
        dg2::Biz asha(g.open);
        asha.journal(20260601, g.open.ledger_by_name("Cash")->id, asha.find("Sales"), 100000);
    }
    {
        dg2::Biz bharat(g.folder.bharat);
        // An expense and no income gives Bharat a loss of 40000 paise, for the red case.
        bharat.journal(20260601, bharat.ledger("Wages", "Indirect Expenses"), bharat.b.ledger_by_name("Cash")->id, 40000);
    }
    struct Case {
        const char* name;
        bool signed_in;
        std::size_t rows;
        const char* total;
    };
    // The last row count and the total's label change together: without Chetan there are two rows
    // and a partial total.
    const Case cases[] = {{"Chetan not read", false, 2, "Total (all businesses) - partial"},
                          {"all read", true, 3, "Total (all businesses)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g.open.history_user = c.signed_in ? dgfix::kFixtureAccountant : "";
        const RTable t = bgroup::business_summary(folder(), g.open, kFrom, kTo);
        EXPECT_EQ(t.title, "Business-wise Summary: Mehta Group");
        const RSection& s = t.sections[0];
        EXPECT_EQ(s.headers[0], "Business");
        ASSERT_EQ(s.rows.size(), c.rows);
        EXPECT_EQ(s.rows[0].cells[3], "1,000.00");
        // The text has one letter for each cell from the left, a blank meaning no colour. The
        // fourth letter belongs to the net profit: g for a profit, r for a loss.
        EXPECT_EQ(s.rows[0].colours, "   g");
        EXPECT_EQ(s.rows[1].cells[3], "(-)400.00");
        EXPECT_EQ(s.rows[1].colours, "   r");
        ASSERT_TRUE(s.has_total);
        EXPECT_EQ(s.total.cells[0], c.total);
        EXPECT_EQ(s.total.cells[1], "1,000.00");
        // 100000 - 40000 = 60000 paise. Chetan has no entries, so the sum is the same whether it
        // is read or not.
        EXPECT_EQ(s.total.cells[3], "600.00");
        const std::string help =
            "Each business as a whole (all its branches and tenders). Open a business from Select Company for its "
            "own books.";
        EXPECT_NE(std::find(t.notes.begin(), t.notes.end(), help), t.notes.end());
        // The help line stands alone when all are read; leaving Chetan out adds two more notes.
        EXPECT_EQ(t.notes.size(), c.signed_in ? 1u : 3u);
    }
}

TEST_F(Dgroups2Reports, BranchAndTenderWiseListEveryPlaceAndTotalAsEachKindSays) {
    std::int64_t west = 0;
    {
        dg2::Biz asha(g.open);
        const std::int64_t east = asha.dim("Branch", "East");
        west = asha.dim("Branch", "West");
        const std::int64_t bridge = asha.dim("Tender", "Bridge");
        const std::int64_t cash = g.open.ledger_by_name("Cash")->id, sales = asha.find("Sales");
        // This entry is in both a branch and a tender and the next one in neither, so the two
        // reports have to split the same entries differently.
        asha.journal(20260601, cash, sales, 100000, east, bridge);
        asha.journal(20260602, cash, sales, 20000, 0, 0);
    }
    {
        dg2::Biz bharat(g.folder.bharat);
        bharat.journal(20260601, bharat.b.ledger_by_name("Cash")->id, bharat.find("Sales"), 50000);
    }
    sign_in();
    const RTable br = bgroup::dims_report(folder(), g.open, "Branch", kFrom, kTo);
    EXPECT_EQ(br.title, "Branch-wise - all businesses: Mehta Group");
    const RSection& s = br.sections[0];
    EXPECT_EQ(s.headers[0], "Business / Branch");
    const std::vector<std::string> names = {"Asha Traders", "  East", "  West", "  Head Office (no branch)",
                                            "Bharat Stores", "  Head Office (no branch)", "Chetan Agencies"};
    // A business row comes first, then its branches, then Head Office for entries without a
    // branch. Bharat has no branches but still gets a Head Office line; Chetan has neither
    // branches nor entries and stands alone.
    EXPECT_EQ(first_cells(s), names);
    EXPECT_TRUE(s.rows[0].bold && s.rows[0].band);
    EXPECT_EQ(s.rows[2].cells[1], "");  // West: no entries, still listed
    EXPECT_EQ(s.rows[5].cells[1], "500.00");
    EXPECT_EQ(s.total.cells[0], "Total (all businesses)");
    // 100000 + 20000 from Asha and 50000 from Bharat. The business rows repeat what their branches
    // add up to, so they must not be counted a second time.
    EXPECT_EQ(s.total.cells[1], "1,700.00");
    EXPECT_EQ(br.notes.back(), "Head Office: the business's entries without a branch.");

    const RTable tr = bgroup::dims_report(folder(), g.open, "Tender", kFrom, kTo);
    EXPECT_EQ(tr.title, "Tender-wise - all businesses: Mehta Group");
    const RSection& ts = tr.sections[0];
    EXPECT_EQ(ts.headers[0], "Business / Tender");
    const RRow* not_in = row_of(ts, "Not in a tender");
    ASSERT_NE(not_in, nullptr);
    // row_of gives the first such line, which is Asha's: her 20000 paise without a tender.
    EXPECT_EQ(not_in->cells[1], "200.00");
    EXPECT_EQ(ts.total.cells[0], "Total (all tenders)");
    // Bridge's 100000 alone. The branch report counts Head Office in its total, but this one keeps
    // entries outside a tender out.
    EXPECT_EQ(ts.total.cells[1], "1,000.00");  // the tender rows only
    EXPECT_EQ(tr.notes.back(), "Not in a tender: the business's entries without a tender (not in the total).");
    (void)west;
}

// ---- parties, items, buyers -------------------------------------------------------------

TEST_F(Dgroups2Reports, AllPartiesMeetByNameAndComeLargestNetFirstWhateverItsSign) {
    {
        dg2::Biz asha(g.open);
        asha.ledger("Ravi Stores", "Sundry Debtors", 100000);
        asha.ledger("Mohan Suppliers", "Sundry Creditors", -500000);
        // No balance in any business, so this party is not listed.
        asha.ledger("Zero Traders", "Sundry Debtors", 0);
        // The walk-in customer is left out. With 900000 it would otherwise head the list and
        // change every total.
        asha.ledger("Walk-in Customer", "Sundry Debtors", 900000);
    }
    {
        dg2::Biz bharat(g.folder.bharat);
        // The same party in other letters with the opposite balance, so its net is 0 while each
        // business still has an amount.
        bharat.ledger("RAVI STORES", "Sundry Debtors", -100000);
        bharat.ledger("Kiran & Sons", "Sundry Debtors", 300000);
    }
    const RTable t = bgroup::parties_report(folder(), g.open, kTo);
    EXPECT_EQ(t.title, "All Parties - all businesses: Mehta Group");
    EXPECT_EQ(t.subtitle, "as at 31-Mar-27");
    const RSection& s = t.sections[0];
    // A business that was not read has no column at all here, while the balance sheet and the
    // profit and loss keep an empty one for it.
    EXPECT_EQ(s.headers, (std::vector<std::string>{"Party", "Total", "Asha Traders", "Bharat Stores"}));
    // The order goes by the size of the net without its sign: 500000, 300000, 0.
    ASSERT_EQ(s.rows.size(), 3u);
    EXPECT_EQ(s.rows[0].cells, (std::vector<std::string>{"Mohan Suppliers", "5,000.00 Cr", "5,000.00 Cr", ""}));
    // The second letter colours the total: r for money to pay, g for money to receive, blank when
    // the net is 0.
    EXPECT_EQ(s.rows[0].colours, " r");
    EXPECT_EQ(s.rows[1].cells, (std::vector<std::string>{"Kiran & Sons", "3,000.00 Dr", "", "3,000.00 Dr"}));
    EXPECT_EQ(s.rows[1].colours, " g");
    // Listed although the net is 0, because the two businesses have open balances with the party.
    EXPECT_EQ(s.rows[2].cells, (std::vector<std::string>{"Ravi Stores", "", "1,000.00 Dr", "1,000.00 Cr"}));
    EXPECT_EQ(s.rows[2].colours, "  ");
    // 300000 - 500000 = -200000 in all; Asha has 100000 - 500000 = -400000 and Bharat 300000 -
    // 100000 = 200000.
    EXPECT_EQ(s.total.cells,
              (std::vector<std::string>{"Net (to receive - to pay) - partial", "2,000.00 Cr", "4,000.00 Cr", "2,000.00 Dr"}));
    ASSERT_GE(t.notes.size(), 3u);
    // The two sums are taken from each party's net over all businesses. Ravi's 1,000.00 on either
    // side cancels first and is in neither sum.
    EXPECT_EQ(t.notes[0],
              "To receive (Dr): 3,000.00    To pay (Cr): 5,000.00.  Dr = the party owes; Cr = the business owes the party.");
    EXPECT_EQ(t.notes[1].rfind("Chetan Agencies: ", 0), 0u);
}

TEST_F(Dgroups2Reports, AllPartiesWithNothingToPaySaysZero) {
    dg2::Biz(g.open).ledger("Ravi Stores", "Sundry Debtors", 100000);
    sign_in();
    const RTable t = bgroup::parties_report(folder(), g.open, kTo);
    ASSERT_EQ(t.notes.size(), 1u);
    // A zero sum is written out as 0.00 here, where balance_text would give an empty text and
    // leave the sentence with a gap.
    EXPECT_EQ(t.notes[0],
              "To receive (Dr): 1,000.00    To pay (Cr): 0.00.  Dr = the party owes; Cr = the business owes the party.");
    EXPECT_EQ(t.sections[0].total.cells[0], "Net (to receive - to pay)");
}

TEST_F(Dgroups2Reports, AllItemsAddTheStockOfOneItemWhateverItsLetterCase) {
    {
        dg2::Biz asha(g.open);
        const std::int64_t soap = asha.item("Soap", "pcs");
        asha.item("Shampoo", "btl");
        // A service has no stock, so it must not appear in the list.
        asha.item("Repair", "", "Services");
        asha.invoice("Purchase", 20260501, asha.ledger("Mohan", "Sundry Creditors"), soap, 10, 100000);
    }
    {
        dg2::Biz bharat(g.folder.bharat);
        // Both the letter case and the unit differ from Asha's, yet the name alone makes it the
        // same item.
        const std::int64_t soap = bharat.item("SOAP", "Nos");
        bharat.invoice("Purchase", 20260501, bharat.ledger("Mohan", "Sundry Creditors"), soap, 5, 60000);
    }
    sign_in();
    const RTable t = bgroup::items_report(folder(), g.open, kTo);
    EXPECT_EQ(t.title, "All Items - stock in every business: Mehta Group");
    const RSection& s = t.sections[0];
    EXPECT_EQ(s.headers, (std::vector<std::string>{"Item", "Total qty", "Total value", "Asha Traders", "Bharat Stores",
                                                   "Chetan Agencies"}));
    EXPECT_EQ(s.align, "lrrrrr");
    ASSERT_EQ(s.rows.size(), 2u);  // no service
    // An item without stock is still listed, with empty cells, and comes before Soap though it was
    // added later.
    EXPECT_EQ(s.rows[0].cells, (std::vector<std::string>{"Shampoo", "", "", "", "", ""}));
    // 10 + 5 pieces and 100000 + 60000 paise. The name and unit are those of the open company, and
    // the business columns hold plain quantities.
    EXPECT_EQ(s.rows[1].cells, (std::vector<std::string>{"Soap", "15 Pcs", "1,600.00", "10", "5", ""}));
    // Quantities in different units cannot be added, so only the value has a total.
    EXPECT_EQ(s.total.cells, (std::vector<std::string>{"Total", "", "1,600.00", "", "", ""}));
    EXPECT_TRUE(t.notes.empty());
}

TEST_F(Dgroups2Reports, WhoBoughtWhatNetsReturnsAndNamesTheBusinessBranchAndTender) {
    {
        dg2::Biz asha(g.open);
        const std::int64_t east = asha.dim("Branch", "East");
        const std::int64_t bridge = asha.dim("Tender", "Bridge", east);
        const std::int64_t soap = asha.item("Soap", "pcs"), oil = asha.item("Oil", "ltr");
        const std::int64_t ravi = asha.ledger("Ravi Stores", "Sundry Debtors");
        const std::int64_t kiran = asha.ledger("Kiran", "Sundry Debtors");
        asha.invoice("Sales", 20260601, ravi, soap, 5, 50000);
        // The return is netted against the sale above: 5 - 2 = 3 pieces and 50000 - 20000 = 30000
        // paise.
        asha.invoice("Credit Note", 20260605, ravi, soap, 2, 20000);
        // The stock place that belongs to this branch and tender. The purchase and the sale below
        // both need it, so the test stops if there is none.
        const std::int64_t site = g.open.place_godown(east, bridge);
        ASSERT_NE(site, 0);
        // Brings the oil into that place before it is sold there. Purchases are not part of this
        // report, so Mohan has no row.
        asha.invoice("Purchase", 20260520, asha.ledger("Mohan", "Sundry Creditors"), oil, 1, 5000, east, bridge, site);
        asha.invoice("Sales", 20260606, ravi, oil, 1, 9000, east, bridge, site);
        asha.invoice("Sales", 20260607, kiran, oil, 1, 1000);
        // More is returned than was sold: 1 - 2 = -1 litre and 1000 - 2000 = -1000 paise, so the
        // net is negative.
        asha.invoice("Credit Note", 20260608, kiran, oil, 2, 2000);
    }
    {
        dg2::Biz bharat(g.folder.bharat);
        bharat.invoice("Sales", 20260601, bharat.ledger("RAVI STORES", "Sundry Debtors"), bharat.item("soap", "pcs"), 1,
                       12000);
    }
    sign_in();
    const RTable t = bgroup::buyers_report(folder(), g.open, kFrom, kTo);
    EXPECT_EQ(t.title, "Who Bought What - all businesses: Mehta Group");
    const RSection& s = t.sections[0];
    const std::vector<std::string> rows = {"Ravi Stores",
                                           "  Asha Traders / East / Bridge",
                                           "      Oil",
                                           "  Asha Traders / Head Office",
                                           "      Soap",
                                           "  Bharat Stores",
                                           "      soap",
                                           "Kiran",
                                           "  Asha Traders / Head Office",
                                           "      Oil"};
    // Three levels by indentation: party, place, item. Spellings of a party are joined under the
    // open company's, while the item under Bharat keeps Bharat's own "soap".
    EXPECT_EQ(first_cells(s), rows);
    // 30000 and 9000 from Asha's two places and 12000 from Bharat make 51000 paise.
    EXPECT_EQ(s.rows[0].cells[2], "510.00");
    EXPECT_TRUE(s.rows[0].bold && s.rows[0].band);
    EXPECT_TRUE(s.rows[1].italic);
    EXPECT_EQ(s.rows[4].cells, (std::vector<std::string>{"      Soap", "3 Pcs", "300.00"}));
    EXPECT_EQ(s.rows[7].cells[2], "(-)10.00");
    EXPECT_EQ(s.rows[9].cells, (std::vector<std::string>{"      Oil", "(-)1 Ltr", "(-)10.00"}));
    // Ravi's 51000 less Kiran's 1000 = 50000 paise: a negative buyer lowers the total and is not
    // dropped.
    EXPECT_EQ(s.total.cells, (std::vector<std::string>{"Total sales", "", "500.00"}));
    EXPECT_EQ(t.notes, std::vector<std::string>{
                           "Sales less sale returns, by the business and branch / tender they were made from."});
}

// ---- one party in every business, and the keys through the dispatcher -------------------

TEST_F(Dgroups2Reports, PartyInAllBusinessesThroughTheDispatcher) {
    bgroup::install_group_reports();
    // run_report is given only the books and the query, so the folder in which the other
    // businesses are found has to be set beforehand.
    bgroup::set_data_path(folder());
    const std::int64_t ravi = dg2::Biz(g.open).ledger("Ravi Stores", "Sundry Debtors", 250000);
    dg2::Biz(g.folder.chetan).ledger("ravi stores", "Sundry Debtors", -50000);
    sign_in();
    reports::RQuery q;
    q.key = "partyall";
    // The id is that of the ledger in the open company and means nothing in another business;
    // there the party is met by name, here in small letters in Chetan.
    q.id = ravi;
    q.from = kFrom;
    q.to = kTo;
    const RTable t = reports::run_report(g.open, q);
    EXPECT_EQ(t.title, "Party in all Businesses: Ravi Stores");
    EXPECT_EQ(t.subtitle, "Group: Mehta Group  1-Apr-26 to 31-Mar-27");
    const RSection& s = t.sections[0];
    ASSERT_EQ(s.rows.size(), 3u);
    // The cells after the name are opening, debit, credit and closing. With no entries in the
    // period, closing equals opening.
    EXPECT_EQ(s.rows[0].cells, (std::vector<std::string>{"Asha Traders", "2,500.00 Dr", "", "", "2,500.00 Dr"}));
    // Bharat was read but has no such ledger. The text in the closing cell keeps this apart from a
    // party whose balance is nil.
    EXPECT_EQ(s.rows[1].cells, (std::vector<std::string>{"Bharat Stores", "", "", "", "(not a party here)"}));
    EXPECT_EQ(s.rows[2].cells[4], "500.00 Cr");
    // 250000 - 50000 = 200000 paise.
    EXPECT_EQ(s.total.cells, (std::vector<std::string>{"Total (all businesses)", "2,000.00 Dr", "", "", "2,000.00 Dr"}));
    EXPECT_EQ(t.notes, std::vector<std::string>{"Dr = the party owes the business; Cr = the business owes the party."});

    // Every key of the group answers with its own report, not the stand-in.
    struct Key {
        const char* key;
        const char* sub;
        const char* title;
    };
    // The key grpdim serves two reports: sub chooses between them, and an empty sub means
    // branches.
    const Key keys[] = {{"grpbs", "", "Group Balance Sheet: Mehta Group"},
                        {"grppl", "", "Group Profit & Loss: Mehta Group"},
                        {"grpsum", "", "Business-wise Summary: Mehta Group"},
                        {"grpdim", "Tender", "Tender-wise - all businesses: Mehta Group"},
                        {"grpdim", "", "Branch-wise - all businesses: Mehta Group"},
                        {"grpparty", "", "All Parties - all businesses: Mehta Group"},
                        {"grpitem", "", "All Items - stock in every business: Mehta Group"},
                        {"grpbuy", "", "Who Bought What - all businesses: Mehta Group"}};
    for (const Key& k : keys) {
        SCOPED_TRACE(k.key);
        // Starts from the party query, so the id and the period are still set; reports that have
        // no use for the id must not mind it.
        reports::RQuery r = q;
        r.key = k.key;
        r.sub = k.sub;
        const RTable rt = reports::run_report(g.open, r);
        EXPECT_EQ(rt.title, k.title);
        // The table carries the key it was asked for, besides the right title.
        EXPECT_EQ(rt.key, k.key);
        ASSERT_EQ(rt.sections.size(), 1u);
    }
}

}  // namespace

namespace {

// Two businesses whose amounts each fit but whose sum leaves 64 bits: the
// statements and summaries name the second in the notes and say their totals
// are partial; the party list shows the sum it cannot hold as too large.
TEST_F(Dgroups2Reports, ASumThatWouldOverflowIsNeverShownWrapped) {
    const std::int64_t huge = 5'000'000'000'000'000'000LL;
    // The ledgers are written through connections of their own, Asha's included, which is why
    // g.open has to load its masters again afterwards.
    for (const std::string& path : {g.folder.asha, g.folder.bharat}) dg2::Biz(path).ledger("Land", "Fixed Assets", huge);
    g.open.load_masters();
    sign_in();
    const std::string named = std::string("Bharat Stores: ") + bgroup::kTotalTooLarge;
    const RTable bs = bgroup::group_report(folder(), g.open, "bs", kFrom, kTo);
    const RTable summary = bgroup::business_summary(folder(), g.open, kFrom, kTo);
    struct Case {
        const char* name;
        const RTable* table;
        std::string total;
    };
    // The two reports mark a partial total in different places: the balance sheet in the head of
    // its total column, the summary in the label of its total row.
    const Case cases[] = {
        {"group balance sheet", &bs, bs.sections[0].headers[1]},
        {"business-wise summary", &summary, summary.sections[0].total.cells[0]},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(std::find(c.table->notes.begin(), c.table->notes.end(), named), c.table->notes.end());
        EXPECT_NE(c.total.find("partial"), std::string::npos) << c.total;
    }
    // What was added up is Asha's alone, and its column shows it.
    const RRow* land = row_of(bs.sections[0], "Land");
    ASSERT_NE(land, nullptr);
    // Cell 1 is the total and cell 2 Asha's column; Bharat, in cell 3, is left out altogether and
    // not merely kept from the sum.
    EXPECT_EQ(land->cells[1], land->cells[2]);
    EXPECT_EQ(land->cells[3], "");
    EXPECT_EQ(summary.sections[0].total.cells[4], summary.sections[0].rows[0].cells[4]);

    for (const std::string& path : {g.folder.asha, g.folder.bharat}) {
        dg2::Biz biz(path);
        // Clears the first amount so that the party's balance is the only huge one left for the
        // second half.
        exec_sql(biz.b.db, "UPDATE ledgers SET opening=0 WHERE name='Land'");
        biz.ledger("Big Buyer", "Sundry Debtors", huge);
    }
    g.open.load_masters();
    const RTable parties = bgroup::parties_report(folder(), g.open, kTo);
    const RSection& p = parties.sections[0];
    // The party list works differently from the statements: Bharat stays in with its own balance,
    // and only the sum gives way to "too large".
    ASSERT_EQ(p.rows.size(), 1u);
    EXPECT_EQ(p.rows[0].cells,
              (std::vector<std::string>{"Big Buyer", "too large", bgroup::balance_text(huge), bgroup::balance_text(huge), ""}));
    // Both balances are to be received, so the side is known and coloured green even though the
    // sum cannot be held.
    EXPECT_EQ(p.rows[0].colours, " g");
    EXPECT_EQ(p.total.cells[1], "too large");
    // The sentence in the notes adds up the same nets, so it has to carry the words instead of a
    // wrapped number too.
    EXPECT_EQ(parties.notes.at(0).rfind("To receive (Dr): too large", 0), 0u) << parties.notes[0];
}

}  // namespace
