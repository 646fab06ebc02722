// The money and goods transfers between places: the vouchers each makes,
// their narrations and links, the refusals in their order with nothing
// stored, the working place put back, the stock check over all the lines of
// an item, masters in memory matching the file after a roll-back, a login
// kept to its place, and sums that cannot overflow.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "books/users.h"
#include "tests/dims/dplaces_fixture.h"

namespace dplaces_test {
namespace {

using DplacesMoney = PlacesCompany;

// Amounts are in paise, a debit positive and a credit negative. The sending voucher debits
// Inter-Branch Account and credits the account paid from; the receiving voucher does the reverse.
TEST_F(DplacesMoney, TwoVouchersMeetInTheInterBranchAccount) {
    const std::int64_t staff = ledger("Staff Ravi", "Current Liabilities");
    const std::int64_t od = ledger("Canara OD", "Bank OD A/c");
    struct Case {
        const char* name;
        dims::MoneyMove move;
        std::string sent_head, received_head, sent_entries, received_entries;
    };
    const std::string n = std::to_string(north), s = std::to_string(south), d = std::to_string(dam);
    // The voucher type follows the account at that end: paying from cash or a bank gives a
    // Payment, receiving into one gives a Receipt, and another account gives a Journal. The note
    // is trimmed, so "  fuel  " ends the narration as " - fuel" and a note of blanks adds nothing.
    const Case cases[] = {
        {"branch to branch, cash to cash", money(north, 0, cash, south, 0, cash, 150000),
         "Payment|" + n + "|0|Sent to South\n", "Receipt|" + s + "|0|Received from North\n",
         "Inter-Branch Account:150000\nCash:-150000\n", "Cash:150000\nInter-Branch Account:-150000\n"},
        {"head office bank to a branch's staff", money(0, 0, bank, north, 0, staff, 2500, "  fuel  "),
         "Payment|0|0|Sent to North - fuel\n", "Journal|" + n + "|0|Received from Head Office - fuel\n",
         "Inter-Branch Account:2500\nState Bank:-2500\n", "Staff Ravi:2500\nInter-Branch Account:-2500\n"},
        {"an overdraft is neither cash nor bank; tenders of one branch differ", money(north, dam, od, north, 0, cash, 9900, " \t"),
         "Journal|" + n + "|" + d + "|Sent to North\n", "Receipt|" + n + "|0|Received from North / Dam\n",
         "Inter-Branch Account:9900\nCanara OD:-9900\n", "Cash:9900\nInter-Branch Account:-9900\n"},
    };
    // Both a branch and a tender are set, so a transfer that cleared either and did not put it
    // back would fail the last checks of the loop.
    b.working_branch = south;
    b.working_tender = kiosk;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const dims::TransferResult r = dims::money_transfer(b, c.move);
        EXPECT_EQ(r.stock_journal, 0);
        EXPECT_EQ(r.amount, c.move.amount);
        EXPECT_EQ(head(r.sent), c.sent_head);
        EXPECT_EQ(head(r.received), c.received_head);
        EXPECT_EQ(entries(r.sent), c.sent_entries);
        EXPECT_EQ(entries(r.received), c.received_entries);
        EXPECT_EQ(meta("mbx." + std::to_string(r.sent)), std::to_string(r.received));
        EXPECT_EQ(meta("mbx." + std::to_string(r.received)), std::to_string(r.sent));
        EXPECT_EQ(b.working_branch, south);
        EXPECT_EQ(b.working_tender, kiosk);
    }
    // SUM over no rows is NULL, which COALESCE turns into 1. The check therefore fails if no entry
    // reached the account, and passes only if the entries are there and cancel out.
    EXPECT_EQ(count("SELECT COALESCE(SUM(e.amount),1) FROM entries e JOIN ledgers l ON l.id=e.ledger "
                    "WHERE l.name='Inter-Branch Account'"),
              0);
}

TEST_F(DplacesMoney, RefusalsInOrderStoreNothing) {
    struct Case {
        const char* name;
        dims::MoneyMove move;
        std::string error;
    };
    // The first case has two faults, no amount and no accounts, and is told about the amount, so
    // that is tested first. In the same-place case the accounts differ, yet it is refused: a place
    // is the branch with its tender, whatever the account.
    const Case cases[] = {
        {"no amount and no accounts", money(north, 0, 0, south, 0, 0, 0), "Enter the amount"},
        {"negative amount", money(north, 0, cash, south, 0, cash, -5), "Enter the amount"},
        {"one account", money(north, 0, cash, south, 0, 0, 100), "Choose both accounts"},
        {"same place", money(north, dam, cash, north, dam, bank, 100),
         "Both are the same branch / tender - use Transfer"},
        {"beyond any typed amount", money(north, 0, cash, south, 0, cash, std::numeric_limits<std::int64_t>::max()),
         "The amount is too large"},
    };
    b.working_branch = north;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bt::error_of([&] { dims::money_transfer(b, c.move); }), c.error);
        EXPECT_EQ(vouchers(), 0);
        EXPECT_EQ(link_rows(), 0);
        EXPECT_EQ(b.working_branch, north);
    }
    // A type missing after the ledger was made: the ledger stays, nothing else.
    exec_sql(b.db, "UPDATE vtypes SET name='Old Receipt' WHERE name='Receipt'");
    b.load_masters();
    EXPECT_EQ(bt::error_of([&] { dims::money_transfer(b, money(north, 0, cash, south, 0, cash, 100)); }),
              "Voucher type Receipt is missing");
    EXPECT_EQ(vouchers(), 0);
    EXPECT_EQ(link_rows(), 0);
    // A goods transfer behaves differently: there a missing voucher type takes the new ledgers
    // away as well, as ARolledBackTransferLeavesNoLedgerInMemory shows.
    EXPECT_NE(b.ledger_by_name("Inter-Branch Account"), nullptr);
    EXPECT_EQ(b.working_branch, north);
}

TEST_F(DplacesMoney, ALoginKeptToItsPlaceSendsOnlyFromThere) {
    users::ensure_user_table(b.db);
    exec_sql(b.db,
             "INSERT INTO app_users(name,role,salt,hash) VALUES('Ravi','data_entry','s','h'),('Asha','admin','s','h')");
    // The key ends in the user's name in small letters. The value is B with a branch id, or T with
    // a tender id, and it is looked up for the user named in history_user.
    b.set_meta("uscope.ravi", "B" + std::to_string(north));
    b.set_meta("uscope.asha", "B" + std::to_string(north));
    b.history_user = "Ravi";
    // The transfer clears the working place while it works: the lock holds.
    EXPECT_EQ(bt::error_of([&] { dims::money_transfer(b, money(south, 0, cash, north, 0, cash, 100)); }),
              "Your login works in North only");
    EXPECT_EQ(vouchers(), 0);
    // Dam is a tender of North, so a login kept to the branch may send from it. The receiving
    // branch lies outside the limit and does not matter.
    EXPECT_NO_THROW(dims::money_transfer(b, money(north, dam, cash, south, 0, cash, 100)));
    b.history_user = "Asha";  // an administrator is never kept
    EXPECT_NO_THROW(dims::money_transfer(b, money(south, 0, cash, north, 0, cash, 100)));
    // This replaces the branch limit. North itself, with tender 0, is now outside, because the
    // login is kept to the one tender.
    b.set_meta("uscope.ravi", "T" + std::to_string(kiosk));
    b.history_user = "Ravi";
    EXPECT_EQ(bt::error_of([&] { dims::money_transfer(b, money(north, 0, cash, south, 0, cash, 100)); }),
              "Your login works in Kiosk only");
}

// Godowns at head office, two branches and a tender, with stock in the
// north store in two batches.
class DplacesGoods : public PlacesCompany {
public:
    std::int64_t bolt = 0, nut = 0, plain = 0, north_store = 0, north_shelf = 0, south_store = 0, dam_site = 0;

    void SetUp() override {
        PlacesCompany::SetUp();
        bolt = item("Bolt", "Avg. Cost", true);
        nut = item("Nut", "Avg. Cost", false, 2.5);
        plain = item("Plain");
        north_store = godown("North Store", north);
        north_shelf = godown("North Shelf", north);
        south_store = godown("South Store", south);
        dam_site = godown("Dam Site", north, dam);
        // The two batches hold 10 bolts worth 10000 paise, so one costs 1000 paise, or 10.00. The
        // tests below count on that cost and on 6 in batch A.
        opening_stock(bolt, 6, 6000, north_store, "A");
        opening_stock(bolt, 4, 4000, north_store, "B");
    }
    // A line reads item, quantity, batch, rate. A rate of 0 takes the cost of a unit, and an empty
    // batch means any batch. The fixed date is the one the cost and stock checks use too.
    dims::GoodsMove move(std::int64_t from, std::int64_t to, std::vector<dims::GoodsMoveLine> lines,
                         const std::string& note = "") {
        dims::GoodsMove m;
        m.date = 20260501;
        m.from_godown = from;
        m.to_godown = to;
        m.lines = std::move(lines);
        m.note = note;
        return m;
    }
    // Each stock row reads godown, role, batch, quantity, amount, with role 1 for goods going out
    // and 2 for goods coming in.
    std::string inv(std::int64_t id) {
        return rows("SELECT g.name||':'||i.role||':'||i.batch||':'||i.qty||':'||i.amount FROM inv i JOIN godowns g "
                    "ON g.id=i.godown WHERE i.voucher=" +
                    std::to_string(id) + " ORDER BY i.id");
    }
};

TEST_F(DplacesGoods, OnePlaceMovesQuantityOnlyOtherPlacesMoveValueToo) {
    const std::string n = std::to_string(north), s = std::to_string(south), d = std::to_string(dam);
    // Same place: a stock journal alone, valued at the cost of a unit (10.00).
    const dims::TransferResult same = dims::goods_transfer(b, move(north_store, north_shelf, {{bolt, 3, "A", 0}}, " "));
    EXPECT_EQ(same.sent, 0);
    EXPECT_EQ(same.received, 0);
    EXPECT_EQ(same.amount, 3000);
    EXPECT_EQ(head(same.stock_journal), "Stock Journal|" + n + "|0|Goods from North Store to North Shelf\n");
    // 3 x 10.00 gives 3000 paise on both rows, so the value of the stock as a whole does not
    // change.
    EXPECT_EQ(inv(same.stock_journal), "North Store:1:A:3.0:3000\nNorth Shelf:2:A:3.0:3000\n");
    EXPECT_EQ(link_rows(), 0);

    // Two branches: a journal at each, linked with the stock journal.
    const dims::TransferResult apart =
        dims::goods_transfer(b, move(north_store, south_store, {{bolt, 2, "B", 12.5}, {bolt, 1, "A", 0}}, "KA01"));
    // The first line has its own rate, 2 x 12.50 = 2500 paise. The second has rate 0 and takes the
    // unit cost, 1 x 10.00 = 1000 paise.
    EXPECT_EQ(apart.amount, 2500 + 1000);
    EXPECT_EQ(head(apart.stock_journal), "Stock Journal|" + n + "|0|Goods from North Store to South Store - KA01\n");
    EXPECT_EQ(head(apart.sent), "Journal|" + n + "|0|Goods sent to South (South Store) - KA01\n");
    EXPECT_EQ(head(apart.received), "Journal|" + s + "|0|Goods received from North (North Store) - KA01\n");
    EXPECT_EQ(entries(apart.sent), "Inter-Branch Account:3500\nBranch Transfer - Goods Out:-3500\n");
    EXPECT_EQ(entries(apart.received), "Branch Transfer - Goods In:3500\nInter-Branch Account:-3500\n");
    const std::string sj = std::to_string(apart.stock_journal), j1 = std::to_string(apart.sent),
                      j2 = std::to_string(apart.received);
    // With three vouchers, each link names the other two. A journal puts the other journal first
    // and the stock journal second; the stock journal puts the sent journal before the received
    // one.
    EXPECT_EQ(meta("mbx." + j1), j2 + "|" + sj);
    EXPECT_EQ(meta("mbx." + j2), j1 + "|" + sj);
    EXPECT_EQ(meta("mbx." + sj), j1 + "|" + j2);

    // A tender of the same branch is another place.
    const dims::TransferResult site = dims::goods_transfer(b, move(north_store, dam_site, {{bolt, 1, "A", 0}}));
    EXPECT_NE(site.sent, 0);
    EXPECT_EQ(head(site.received), "Journal|" + n + "|" + d + "|Goods received from North (North Store)\n");

    // Nothing of value between places: the stock journal alone.
    opening_stock(plain, 5, 0, north_store);
    // The opening value is 0 and the item has no standard rate, so 5 x 0 leaves no amount for
    // journals to carry, even though the branches differ.
    const dims::TransferResult free_goods = dims::goods_transfer(b, move(north_store, south_store, {{plain, 5, "", 0}}));
    EXPECT_EQ(free_goods.amount, 0);
    EXPECT_EQ(free_goods.sent, 0);
    EXPECT_NE(free_goods.stock_journal, 0);
}

TEST_F(DplacesGoods, UnitCostFallsBackToTheStandardRate) {
    struct Case {
        const char* name;
        std::int64_t item;
        double cost;
    };
    // Bolt has 10000 paise over 10 pieces, so 10.0 rupees each. Nut has no stock to divide by and
    // takes its standard rate. With neither, or with an unknown id, the answer is 0 and nothing is
    // thrown.
    const Case cases[] = {{"closing value over quantity", bolt, 10.0}, {"standard rate", nut, 2.5}, {"nothing", plain, 0},
                          {"no such item", 9999, 0}};
    // All the bolts are in North, yet their cost is still 10.0 with South as the working branch:
    // the cost does not depend on the working branch, which is unchanged afterwards.
    b.working_branch = south;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(dims::unit_cost(b, c.item, 20260501), c.cost);
        EXPECT_EQ(b.working_branch, south);
    }
}

TEST_F(DplacesGoods, RefusalsAndTheStockCheckOverAllLinesStoreNothing) {
    struct Case {
        const char* name;
        dims::GoodsMove move;
        std::string error;
    };
    // Every ordering test against NaN is false, so a plain test for a quantity of 0 or less would
    // let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Quantities are added up over the lines before the stock check. Two lines of 4 each fit batch
    // A's 6 but ask for 8 together; 6 of A and 5 of any batch ask for 11 out of 10. A holding of
    // zero prints as nothing, hence the two blanks in "only  in South Store".
    const Case cases[] = {
        {"no such godown", move(north_store, 9999, {{bolt, 1, "A", 0}}), "Choose both godowns"},
        {"same godown", move(north_store, north_store, {{bolt, 1, "A", 0}}), "Both godowns are the same"},
        {"no lines", move(north_store, south_store, {}), "Add the items"},
        {"a zero quantity after a good line", move(north_store, south_store, {{bolt, 1, "A", 0}, {bolt, 0, "A", 0}}),
         "Each line needs an item and a quantity"},
        {"no item", move(north_store, south_store, {{0, 1, "", 0}}), "Each line needs an item and a quantity"},
        {"a quantity that is no number", move(north_store, south_store, {{bolt, nan, "", 0}}),
         "Each line needs an item and a quantity"},
        {"more than the batch holds", move(north_store, south_store, {{bolt, 7, "A", 0}}), "Bolt: only 6 in North Store"},
        {"two lines of one batch, each within it", move(north_store, south_store, {{bolt, 4, "A", 0}, {bolt, 4, "A", 0}}),
         "Bolt: only 6 in North Store"},
        {"a batch line and an any-batch line", move(north_store, south_store, {{bolt, 6, "A", 0}, {bolt, 5, "", 0}}),
         "Bolt: only 10 in North Store"},
        {"nothing there", move(south_store, north_store, {{bolt, 1, "", 0}}), "Bolt: only  in South Store"},
        {"a value beyond any amount", move(north_store, south_store, {{bolt, 1, "A", 1e30}}),
         "The value of a line is too large"},
    };
    b.working_branch = south;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bt::error_of([&] { dims::goods_transfer(b, c.move); }), c.error);
        EXPECT_EQ(vouchers(), 0);
        EXPECT_EQ(b.working_branch, south);
    }
    // Exactly what the godown holds passes.
    EXPECT_NO_THROW(dims::goods_transfer(b, move(north_store, south_store, {{bolt, 6, "A", 0}, {bolt, 4, "B", 0}})));
    EXPECT_DOUBLE_EQ(b.stock_qty(bolt, north_store, "", 20260501), 0);
}

TEST_F(DplacesGoods, ARolledBackTransferLeavesNoLedgerInMemory) {
    // The journals' type is gone: the ledgers made inside the savepoint go
    // with the roll-back, in the file and in memory alike.
    exec_sql(b.db, "UPDATE vtypes SET name='Old Journal' WHERE name='Journal'");
    b.load_masters();
    EXPECT_EQ(bt::error_of([&] { dims::goods_transfer(b, move(north_store, south_store, {{bolt, 1, "A", 0}})); }),
              "Voucher type Journal is missing");
    EXPECT_EQ(vouchers(), 0);
    // This count reads the file, while the look-ups after it read the masters in memory. A ledger
    // left only in memory would offer later vouchers an id the file does not have.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ledgers WHERE name LIKE 'Branch Transfer%' OR name='Inter-Branch Account'"),
              0);
    EXPECT_EQ(b.ledger_by_name("Inter-Branch Account"), nullptr);
    EXPECT_EQ(b.ledger_by_name("Branch Transfer - Goods Out"), nullptr);
    EXPECT_EQ(static_cast<std::int64_t>(b.ledgers.size()), count("SELECT COUNT(*) FROM ledgers"));
}

}  // namespace
}  // namespace dplaces_test
