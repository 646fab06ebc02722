// The stock ledger of an item and its valuation: FIFO layers, the average
// re-based every financial year, last purchase and standard cost, physical
// counts, tracked invoice lines, stock journals, places and batches.
#include <gtest/gtest.h>

#include "books/stock.h"
#include "foundation/util.h"
#include "voucher_fixture.h"

namespace {

class Stock : public vt::Company {
public:
    void buy(std::int64_t item_id, int date, double qty, std::int64_t amount, std::int64_t godown_id = 0) {
        save(invoice("Purchase", date, creditor, item_id, qty, amount, "", godown_id));
    }
    void sell(std::int64_t item_id, int date, double qty, std::int64_t amount, const std::string& tracking = "") {
        save(invoice("Sales", date, debtor, item_id, qty, amount, tracking));
    }
    void purchase_return(std::int64_t item_id, int date, double qty, std::int64_t amount) {
        Voucher v = voucher("Debit Note", date, {{creditor, amount}, {purchase, -amount}}, creditor);
        v.entries[1].inv.push_back(line(item_id, qty, amount));
        save(v);
    }
    void set_valuation(std::int64_t item_id, const std::string& method) {
        db::Statement st(b.db, "UPDATE items SET valuation=? WHERE id=?");
        st.bind_text(method).bind_int(item_id);
        st.run();
        b.load_masters();
    }
};

// Opening 10 @ 100, buy 20 @ 110, sell 15, buy 10 @ 120, sell 12: the sales
// take the oldest layers first, leaving 3 @ 110 and 10 @ 120.
TEST_F(Stock, FifoLayersAndThePeriodFigures) {
    const std::int64_t f = item("Bolt", "FIFO");
    opening_stock(f, 10, 100000);
    buy(f, 20260501, 20, 220000);
    sell(f, 20260601, 15, 225000);
    buy(f, 20260701, 10, 120000);
    sell(f, 20260801, 12, 180000);

    StockValue v = b.stock_value(f, 20260401, 20270331);
    EXPECT_DOUBLE_EQ(v.opening_qty, 10);
    EXPECT_EQ(v.opening_value, 100000);
    EXPECT_DOUBLE_EQ(v.inward_qty, 30);
    EXPECT_EQ(v.inward_value, 340000);
    EXPECT_DOUBLE_EQ(v.outward_qty, 27);
    EXPECT_EQ(v.outward_value, 405000);  // the sale amounts, not a cost
    EXPECT_DOUBLE_EQ(v.closing_qty, 13);
    EXPECT_EQ(v.closing_value, 153000);  // 3 x 110.00 + 10 x 120.00

    // A period that starts later opens at the value of the stock before it.
    v = b.stock_value(f, 20260615, 20270331);
    EXPECT_DOUBLE_EQ(v.opening_qty, 15);
    EXPECT_EQ(v.opening_value, 165000);  // 15 x 110.00
    EXPECT_DOUBLE_EQ(v.inward_qty, 10);
    EXPECT_DOUBLE_EQ(v.outward_qty, 12);
    EXPECT_EQ(v.closing_value, 153000);
    EXPECT_EQ(b.closing_stock(20270331), 153000);
}

// Buy 10 @ 100 and 10 @ 160, return 5 @ 160 (a purchase return), sell 5.
TEST_F(Stock, ValuationMethodsOnOneLedger) {
    const std::int64_t d = item("Drum", "Avg. Cost", false, 90);
    buy(d, 20260501, 10, 100000);
    buy(d, 20260510, 10, 160000);
    purchase_return(d, 20260520, 5, 80000);
    sell(d, 20260601, 5, 90000);
    struct Case {
        const char* method;
        std::int64_t closing;
    } cases[] = {
        {"Avg. Cost", 120000},           // pool 15 for 1,800.00 after the return
        {"FIFO", 130000},                // return from the newest layer, sale from the oldest: 5 @ 100 + 5 @ 160
        {"Last Purchase Cost", 160000},  // 10 @ 160.00
        {"Std. Cost", 90000},            // 10 @ 90.00
        {"Something Else", 120000},      // valued as Avg. Cost
    };
    for (const Case& c : cases) {
        set_valuation(d, c.method);
        const StockValue v = b.stock_value(d, 20260401, 20270331);
        EXPECT_DOUBLE_EQ(v.closing_qty, 10) << c.method;
        EXPECT_EQ(v.closing_value, c.closing) << c.method;
        EXPECT_DOUBLE_EQ(v.outward_qty, 10) << c.method;
        EXPECT_EQ(v.outward_value, 170000) << c.method;
    }
    // An item that is not among the masters is valued at the average too.
    exec_sql(b.db, "PRAGMA foreign_keys=OFF; UPDATE inv SET item=4242 WHERE item=" + std::to_string(d) +
                       "; PRAGMA foreign_keys=ON");
    EXPECT_EQ(b.stock_value(4242, 20260401, 20270331).closing_value, 120000);
}

// Opening 10 @ 100, buy 10 @ 130 (average 115), sell 15; next year buy 5 @
// 121: the new year starts from 5 @ 115 and averages to 118.
TEST_F(Stock, AverageIsReBasedEveryFinancialYear) {
    const std::int64_t a = item("Cement");
    opening_stock(a, 10, 100000);
    buy(a, 20260501, 10, 130000);
    sell(a, 20260601, 15, 300000);
    buy(a, 20270415, 5, 60500);

    StockValue y1 = b.stock_value(a, 20260401, 20270331);
    EXPECT_DOUBLE_EQ(y1.closing_qty, 5);
    EXPECT_EQ(y1.closing_value, 57500);
    StockValue y2 = b.stock_value(a, 20270401, 20280331);
    EXPECT_DOUBLE_EQ(y2.opening_qty, 5);
    EXPECT_EQ(y2.opening_value, 57500);
    EXPECT_DOUBLE_EQ(y2.inward_qty, 5);
    EXPECT_EQ(y2.inward_value, 60500);
    EXPECT_EQ(y2.closing_value, 118000);
    // Without re-basing the average would have been (2,300.00 + 605.00) / 25.
    EXPECT_EQ(b.stock_value(a, 20260401, 20290331).closing_value, 118000);
}

TEST_F(Stock, OverSellingAndZeroAmountReceipts) {
    const std::int64_t n = item("Nut", "FIFO");
    buy(n, 20260501, 5, 50000);
    sell(n, 20260502, 8, 80000);
    StockValue v = b.stock_value(n, 20260401, 20270331);
    EXPECT_DOUBLE_EQ(v.closing_qty, -3);
    EXPECT_EQ(v.closing_value, -30000);  // from the pool's rate, no layer left
    const std::int64_t e = item("Empty", "FIFO");
    sell(e, 20260502, 2, 1000);
    EXPECT_EQ(b.stock_value(e, 20260401, 20270331).closing_value, 0);

    // A free receipt adds a layer at rate 0 and leaves the last purchase rate.
    const std::int64_t z = item("Sample", "Last Purchase Cost");
    buy(z, 20260501, 10, 50000);
    save(stock_doc("Receipt Note", 20260502, creditor, {line(z, 5, 0)}));
    EXPECT_EQ(b.stock_value(z, 20260401, 20270331).closing_value, 75000);
    set_valuation(z, "FIFO");
    EXPECT_EQ(b.stock_value(z, 20260401, 20270331).closing_value, 50000);
}

TEST_F(Stock, PeriodFromBeforeTheBooksTakesTheOpeningRowsAsTheyAre) {
    const std::int64_t s = item("Sheet", "Std. Cost", false, 10);
    opening_stock(s, 4, 123456);
    const StockValue v = b.stock_value(s, 20250101, 20270331);
    EXPECT_EQ(v.opening_value, 123456);
    EXPECT_EQ(v.closing_value, 4000);
}

TEST_F(Stock, PhysicalCountsTrackedLinesAndJournalRoles) {
    const std::int64_t p = item("Paint", "Avg. Cost", true);
    const std::int64_t main = b.godown_by_name("Main Location")->id;
    const std::int64_t back = godown("Back Room");
    Voucher in = invoice("Purchase", 20260501, creditor, p, 12, 120000, "", main);
    in.entries[1].inv[0].batch = "B1";
    save(in);
    InvLine count_b1 = line(p, 10, 0, main, "B1");
    InvLine count_new = line(p, 3, 0, back, "B9");
    save(stock_doc("Physical Stock", 20260510, 0, {count_b1, count_new}));
    auto moves = b.stock_moves(p, 20270331);
    ASSERT_EQ(moves.size(), 3u);
    EXPECT_TRUE(moves[1].physical);
    EXPECT_DOUBLE_EQ(moves[1].qty, -2);
    EXPECT_DOUBLE_EQ(moves[1].line_qty, 10);
    EXPECT_EQ(moves[1].amount, 0);
    EXPECT_DOUBLE_EQ(moves[2].qty, 3);
    EXPECT_EQ(moves[0].type_name, "Purchase");
    EXPECT_EQ(moves[0].base, "Purchase");
    EXPECT_EQ(moves[0].party, creditor);

    // A counted surplus adds no layer and no value to the average pool.
    const StockValue v = b.stock_value(p, 20260401, 20270331);
    EXPECT_DOUBLE_EQ(v.closing_qty, 13);
    EXPECT_EQ(v.closing_value, 130000);

    const auto batches = b.batch_balances(p, 0, 20270331);
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_DOUBLE_EQ(batches.at("B1"), 10);
    EXPECT_DOUBLE_EQ(batches.at("B9"), 3);
    EXPECT_DOUBLE_EQ(b.stock_qty(p, back, "", 20270331), 3);
    EXPECT_DOUBLE_EQ(b.stock_qty(p, 0, "B1", 20270331), 10);
    EXPECT_DOUBLE_EQ(b.stock_qty(p, 0, "b1", 20270331), 0);  // batch names compare exactly
    EXPECT_DOUBLE_EQ(b.stock_qty(p, 0, "", 20260505), 12);
    EXPECT_EQ(v.by_place.at({main, "B1"}), 10);
    EXPECT_EQ(v.by_place.at({back, "B9"}), 3);

    // Sales lines that follow a delivery note do not move stock again.
    const std::int64_t w = item("Wire");
    buy(w, 20260501, 10, 10000);
    sell(w, 20260502, 4, 8000, "DN-1");
    EXPECT_DOUBLE_EQ(b.stock_qty(w, 0, "", 20270331), 10);
    sell(w, 20260503, 4, 8000);
    EXPECT_DOUBLE_EQ(b.stock_qty(w, 0, "", 20270331), 6);

    // Stock journal roles: 1 consumes, 2 produces, anything else moves nothing.
    InvLine src = line(w, 2, 2000);
    src.role = 1;
    InvLine dst = line(p, 1, 3000, main, "B1");
    dst.role = 2;
    InvLine odd = line(w, 5, 0);
    odd.role = 2;
    save(stock_doc("Stock Journal", 20260601, 0, {src, dst, odd}));
    exec_sql(b.db, "UPDATE inv SET role=0 WHERE voucher=(SELECT MAX(id) FROM vouchers) AND seq=2");
    moves = b.stock_moves(w, 20270331);
    ASSERT_EQ(moves.size(), 4u);
    EXPECT_DOUBLE_EQ(moves[2].qty, -2);
    EXPECT_DOUBLE_EQ(moves[3].qty, 0);
    EXPECT_DOUBLE_EQ(moves[3].line_qty, 5);
    // Orders and quotations never move stock; optional and cancelled vouchers neither.
    save(stock_doc("Sales Order", 20260601, debtor, {line(w, 100, 0)}));
    Voucher opt = invoice("Sales", 20260602, debtor, w, 1, 100);
    opt.optional = true;
    save(opt);
    EXPECT_DOUBLE_EQ(b.stock_qty(w, 0, "", 20270331), 4);
}

TEST_F(Stock, PlacesOfGodowns) {
    const std::int64_t jaipur = dim("Branch", "Jaipur");
    const std::int64_t pune = dim("Branch", "Pune");
    const std::int64_t js = godown("Jaipur Store", jaipur);
    const std::int64_t ps = godown("Pune Store", pune);
    const std::int64_t k = item("Kettle");
    opening_stock(k, 2, 2000, ps);
    Voucher j = invoice("Purchase", 20260501, creditor, k, 5, 5000, "", js);
    j.branch = jaipur;
    save(j);
    b.working_branch = jaipur;
    EXPECT_DOUBLE_EQ(b.stock_qty(k, 0, "", 20270331), 5);
    EXPECT_DOUBLE_EQ(b.stock_qty(k, ps, "", 20270331), 2);  // a godown given counts wherever it is
    EXPECT_EQ(b.working_branch, jaipur);                     // and the place is put back
    EXPECT_EQ(b.stock_value(k, 20260401, 20270331).opening_value, 0);
    b.working_branch = 0;
    EXPECT_DOUBLE_EQ(b.stock_qty(k, 0, "", 20270331), 7);
    EXPECT_EQ(b.stock_value(k, 20260401, 20270331).opening_value, 2000);
}

// The company's closing stock reads every item's lines in one pass; it must
// come to the same paisa as valuing the items one by one.
TEST_F(Stock, ClosingStockEqualsTheItemsValuedOneByOne) {
    const std::int64_t jaipur = dim("Branch", "Jaipur");
    const std::int64_t js = godown("Jaipur Store", jaipur);
    const std::int64_t main = b.godown_by_name("Main Location")->id;
    const char* methods[] = {"FIFO", "Avg. Cost", "Last Purchase Cost", "Std. Cost"};
    std::vector<std::int64_t> ids;
    for (int i = 0; i < 8; ++i) ids.push_back(item("Part " + std::to_string(i), methods[i % 4], false, 7.5 + i));
    for (int i = 0; i < 8; ++i) opening_stock(ids[static_cast<std::size_t>(i)], 3 + i, 3000 + 777 * i, i % 2 ? js : main);
    int date = 20260405;
    for (int n = 0; n < 120; ++n) {
        const std::int64_t it = ids[static_cast<std::size_t>(n * 5 % 8)];
        const double q = 1 + n % 4 + (n % 7) * 0.25;
        if (n % 3 == 0) {
            Voucher v = invoice("Purchase", date, creditor, it, q * 2, 1000 + n * 131, "", n % 2 ? js : main);
            if (n % 2) v.branch = jaipur;
            save(v);
        } else if (n % 11 == 0) {
            purchase_return(it, date, q / 2, 500 + n);
        } else if (n % 13 == 0) {
            sell(it, date, q, 2000 + n, "DN-" + std::to_string(n));
        } else {
            sell(it, date, q, 1500 + n * 17);
        }
        date = add_days(date, 6);  // well into the next financial year
    }
    save(stock_doc("Physical Stock", 20260901, 0, {line(ids[3], 2, 0, main)}));
    for (std::int64_t branch : {0L, static_cast<long>(jaipur), -1L}) {
        b.working_branch = branch;
        for (int to : {20260930, 20270331, 20271231}) {
            std::int64_t one_by_one = 0;
            for (std::int64_t id : ids) one_by_one += b.stock_value(id, b.company.books_from, to).closing_value;
            EXPECT_NE(one_by_one, 0);
            EXPECT_EQ(b.closing_stock(to), one_by_one) << "branch " << branch << " to " << to;
        }
    }
}

TEST(Uqc, ListOfCodes) {
    const auto& list = uqc_choices();
    ASSERT_EQ(list.size(), 46u);
    EXPECT_EQ(list.front(), UqcChoice("Not Applicable", ""));
    EXPECT_EQ(list[1], UqcChoice("BAG", "Bags"));
    EXPECT_EQ(list.back(), UqcChoice("YDS", "Yards"));
    EXPECT_EQ(&uqc_choices(), &list);
}

}  // namespace
