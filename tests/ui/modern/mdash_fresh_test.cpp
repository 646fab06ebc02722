// The home's figures, gathered in steps as a large company gathers them (the
// stock walked from the stored edge before the date's month, the debtors'
// balances from the stored ledger edges, the receivables aged from the last
// 90 days of vouchers), against the same figures worked out afresh the old
// way after each save, alteration, deletion and cancellation in another
// month: every item line walked from the books' beginning with no stored
// edge, each debtor's open bills read one by one, and the party list read
// from the whole month summary.
#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/jobs.h"
#include "books/stock.h"
#include "foundation/dates.h"
#include "quick/bills.h"
#include "quick/lists.h"
#include "tests/ui/modern/mdash_fixture.h"

namespace mdash_test {
namespace {

class MdashFresh : public MdashApp {
protected:
    struct Fresh {
        std::int64_t stock = 0;
        int low = 0;
        std::array<std::int64_t, 4> ageing{};
        std::vector<mui::HomeLine> owes;
    };
    Fresh fresh(int date) {
        Books& b = books();
        Fresh f;
        const bool kept = b.stock_edges;
        b.stock_edges = false;
        const std::map<std::int64_t, StockValue> stock = all_stock_values(b, b.company.books_from, date);
        b.stock_edges = kept;
        for (const StockItem& it : b.items) {
            if (it.kind == "Services") continue;
            const StockValue& v = stock.at(it.id);
            f.stock += v.closing_value;
            if (it.reorder > 0 && v.closing_qty <= it.reorder) ++f.low;
        }
        for (const Ledger& l : b.ledgers) {
            if (!b.ledger_is_under(l.id, "Sundry Debtors")) continue;
            for (const quick::Bill& bill : quick::open_bills(b, l.id, date)) {
                if (bill.amount <= 0) continue;
                const int age = days_from_date(date) - days_from_date(bill.date != 0 ? bill.date : date);
                f.ageing[age <= 30 ? 0 : age <= 60 ? 1 : age <= 90 ? 2 : 3] += bill.amount;
            }
        }
        for (const quick::PartyRow& p : quick::party_list(b, date))
            if (p.balance > 0) f.owes.emplace_back(p.name, p.balance);
        std::stable_sort(f.owes.begin(), f.owes.end(),
                         [](const mui::HomeLine& x, const mui::HomeLine& y) { return x.second > y.second; });
        if (f.owes.size() > 5) f.owes.resize(5);
        return f;
    }
};

TEST_F(MdashFresh, GatheredFiguresEqualAFreshWorkingOutAfterChangesInOtherMonths) {
    Books& b = books();
    b.working_date = 20270331;
    std::vector<std::int64_t> debtors;
    for (int i = 0; i < 7; ++i)
        debtors.push_back(ledger("Debtor " + std::to_string(i), "Sundry Debtors", i % 3 == 0 ? 25000 * i : -3000 * i,
                                 i == 6));
    const std::int64_t supplier = ledger("Supplier", "Sundry Creditors", -90000);
    const std::int64_t cash = b.ledger_by_name("Cash")->id;
    std::vector<std::int64_t> items;
    for (int i = 0; i < 4; ++i) {
        quick::Item it;
        it.name = "Item " + std::to_string(i);
        it.sale_price = 100 + 10 * i;
        it.opening_qty = 20 + i;
        it.opening_rate = 60 + 7 * i;
        it.reorder = 18;
        items.push_back(quick::save_item(b, it));
    }
    exec_sql(b.db, "UPDATE items SET valuation='FIFO' WHERE id IN (" + std::to_string(items[0]) + "," +
                       std::to_string(items[2]) + ")");
    b.load_masters();
    // A year of purchases, sales and receipts, a few a month.
    std::vector<std::int64_t> purchases, sales;
    for (int m = 0; m < 12; ++m) {
        const int first = (2026 + (m + 3) / 12) * 10000 + ((m + 3) % 12 + 1) * 100 + 1;
        for (int k = 0; k < 3; ++k) {
            const std::size_t i = static_cast<std::size_t>(m + k) % items.size();
            purchases.push_back(
                quick_doc(quick::kPurchase, supplier, first + 2 + 9 * k, items[i], 6 + k, 55.5 + m + 3 * k));
            const std::int64_t party = debtors[static_cast<std::size_t>(m * 3 + k) % debtors.size()];
            sales.push_back(quick_doc(quick::kSale, party, first + 5 + 8 * k, items[(i + 1) % items.size()],
                                      4 + (m + k) % 3, 120 + m, k == 1 ? 10000 : 0));
            if ((m + k) % 4 == 0) classic("Receipt", first + 20 + k, party, cash, -(7000 + 900 * m));
        }
    }
    // All but the last debtor are aged from their balances, not bill by bill.
    for (std::size_t i = 0; i < debtors.size(); ++i)
        exec_sql(b.db, "UPDATE ledgers SET billwise=" + std::string(i + 1 < debtors.size() ? "0" : "1") +
                           " WHERE id=" + std::to_string(debtors[i]));
    b.load_masters();
    ASSERT_FALSE(b.ledger_by_id(debtors[0])->billwise);
    ASSERT_TRUE(b.ledger_by_id(debtors.back())->billwise);
    // The first gathering stores the stock and ledger edges the later ones start from.
    mui::home_step_vouchers() = 1;
    home();

    struct Change {
        const char* name;
        std::function<void()> make;
    } changes[] = {
        {"as saved", [] {}},
        {"a purchase saved in an earlier month",
         [&] { quick_doc(quick::kPurchase, supplier, 20261010, items[1], 30, 41.25); }},
        {"a sale of the month before moved two months back",
         [&] {
             Voucher v = b.load_voucher(sales[sales.size() - 4]);
             v.date = add_days(v.date, -62);
             b.save_voucher(v);
         }},
        {"an early purchase deleted", [&] { b.delete_voucher(purchases[2]); }},
        {"a sale of this month cancelled", [&] { b.cancel_voucher(sales.back()); }},
        {"a large receipt in an earlier month", [&] { classic("Receipt", 20261205, debtors[1], cash, -4000000); }},
        {"a sale in the first month", [&] { quick_doc(quick::kSale, debtors[2], 20260403, items[3], 2, 500); }},
    };
    const int dates[] = {20270331, 20270316, 20261130};
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        c.make();
        for (const int date : dates) {
            SCOPED_TRACE(date);
            mui::HomeWork work(b, date);
            StepState st;
            int steps = 0;
            while (work.step(st)) ASSERT_LT(++steps, 100000);
            const mui::HomeFigures& got = work.result();
            const Fresh want = fresh(date);
            EXPECT_EQ(got.figures.stock_value, want.stock);
            EXPECT_EQ(got.figures.low_stock, want.low);
            for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(got.ageing[k], want.ageing[k]) << "bucket " << k;
            EXPECT_EQ(got.owes, want.owes);
            EXPECT_TRUE(got.ageing_note.empty()) << got.ageing_note;
            EXPECT_TRUE(got.owes_note.empty()) << got.owes_note;
        }
    }
    // The stock walks started from stored edges: the gatherings are not the
    // fresh walk over again.
    EXPECT_GT(db::query_int(b.db, "SELECT COUNT(DISTINCT date) FROM stock_edges"), 1);
}

}  // namespace
}  // namespace mdash_test
