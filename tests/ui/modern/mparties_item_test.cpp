// The item card: its six figures for goods and services, the stock shown in
// the bad colour at or below the reorder level, the item's transactions (each
// voucher once, at most the 60 newest, the same rows as the whole books'
// transaction list gives) and its buttons.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/db.h"
#include "quick/bills.h"
#include "tests/quick/txn_text.h"
#include "tests/ui/modern/mparties_fixture.h"
#include "ui/modern/look.h"
#include "ui/modern/mreport.h"

namespace mparties_test {
namespace {

using ItemCard = PartiesCompany;

// The colour of the first drawn text that reads `text` (the list is drawn
// before the card); 0 when none.
plat::Color text_colour(testsupport::AppHarness& h, const std::string& text) {
    for (const plat::TraceItem& it : h.drawn_text_items())
        if (it.kind == plat::TraceItem::Text && it.text == text) return it.color;
    return 0;
}

TEST_F(ItemCard, FiguresOfGoodsAndServices) {
    mui::Master* m = show("items");
    ASSERT_TRUE(m);
    const struct {
        const char* name;
        std::int64_t id;
        std::vector<std::string> texts;
    } cases[] = {
        {"goods", widget, {"Sale price", "\u20b9 500.00", "In stock", "7 Nos", "Stock value", "\u20b9 2,100.00",
                           "HSN / SAC", "8471", "GST", "18 %"}},
        {"service", fitting, {"\u20b9 750.00", "Service", "-", "GST", "18 %", "No transactions"}},
        {"low stock", bolt, {"4 Nos", "7318", "12 %"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        choose(*m, c.id);
        for (const std::string& t : c.texts) EXPECT_TRUE(drawn(t)) << t;
    }
    // In the list: the item at or below its reorder level in the bad colour.
    EXPECT_EQ(text_colour(h, "4 Nos"), mui::bad_colour());
    EXPECT_NE(text_colour(h, "7 Nos"), mui::bad_colour());
}

// The rows the card lists are those the whole books' transaction list holds
// for the item's vouchers, newest first, each voucher once.
// The item card's rows read the plain way: the ids of the item's sixty
// newest vouchers, and for each the rows the list of the whole books holds.
std::vector<quick::Txn> whole_list_rows(Books& books, std::int64_t item) {
    std::vector<std::int64_t> ids;
    {
        db::Statement st(books.db, "SELECT DISTINCT v.id FROM inv i JOIN vouchers v ON v.id=i.voucher WHERE i.item=" +
                                       std::to_string(item) + " ORDER BY v.date DESC, v.id DESC LIMIT 60");
        while (st.step()) ids.push_back(sqlite3_column_int64(st, 0));
    }
    const std::vector<quick::Txn> all = quick::txn_list(books, books.company.books_from, 99991231, "", 0);
    std::vector<quick::Txn> expected;
    for (const std::int64_t id : ids)
        for (const quick::Txn& t : all)
            if (t.id == id) expected.push_back(t);
    return expected;
}

TEST_F(ItemCard, TransactionsAreTheWholeListsRowsOfTheItemsVouchers) {
    // A third party's sale and a later purchase return; two sales to an
    // account kept without bills, paid in part later (its newer sale is open
    // first), and a sale before the books begin.
    doc(quick::kSale, chetan, {{widget, 1, 520}}, 20260611, 0);
    doc(quick::kPurchaseReturn, bharat, {{widget, 1, 300}}, 20260613, 0);
    Ledger plain;
    plain.name = "Kiran Counter";
    plain.grp = books().group_by_name("Sundry Debtors")->id;
    plain.state = "Maharashtra";
    plain.billwise = false;
    const std::int64_t kiran = books().save_ledger(plain);
    doc(quick::kSale, kiran, {{widget, 1, 400}}, 20260520, 0);
    doc(quick::kSale, kiran, {{widget, 1, 300}}, 20260525, 0);
    journal_between(bharat, kiran, 60000, 20260605);
    mui::Master* m = show("items");
    ASSERT_TRUE(m);
    choose(*m, widget);
    ASSERT_EQ(m->txns_for, widget);

    const std::vector<quick::Txn> expected = whole_list_rows(books(), widget);
    ASSERT_EQ(expected.size(), 6u) << "the sale of two lines counts once";
    ASSERT_EQ(m->txns.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        const quick::Txn& a = m->txns[i];
        const quick::Txn& b = expected[i];
        EXPECT_EQ(a.id, b.id);
        EXPECT_EQ(a.base, b.base);
        EXPECT_EQ(a.number, b.number);
        EXPECT_EQ(a.party, b.party);
        EXPECT_EQ(a.amount, b.amount);
        EXPECT_EQ(a.pending, b.pending);
        EXPECT_EQ(a.status, b.status);
    }
    EXPECT_EQ(m->txns[5].id, purchase);
    EXPECT_TRUE(drawn("Partial")) << "the sale paid in part";
}

TEST_F(ItemCard, RowsOfItemsSoldToPaidAndUnpaidPartiesOverYearsAreTheWholeListsRows) {
    // Each case an item of its own, sold to accounts kept without bills
    // (open amounts worked out from the party's total) and to bill-wise
    // ones: paid in part in a later month, covered by an opening, debited
    // and credited by journals, cancelled and optional sales, an advance,
    // and more than sixty vouchers over three years.
    auto plain_party = [&](const std::string& name, std::int64_t opening) {
        Ledger l;
        l.name = name;
        l.grp = books().group_by_name("Sundry Debtors")->id;
        l.state = "Maharashtra";
        l.billwise = false;
        l.opening = opening;
        return books().save_ledger(l);
    };
    auto receipt_from = [&](std::int64_t party, std::int64_t amount, int date) {
        quick::Money money;
        money.direction = "in";
        money.party = party;
        money.amount = amount;
        money.date = date;
        return quick::save_money(books(), money);
    };
    struct Case {
        std::string name;
        std::function<void(std::int64_t item)> make;
    };
    const std::vector<Case> cases{
        {"paid in part in a later month and year",
         [&](std::int64_t it) {
             const std::int64_t p = plain_party("Part Paid", 0);
             doc(quick::kSale, p, {{it, 1, 400}}, 20260520, 0);
             doc(quick::kSale, p, {{it, 2, 400}}, 20270210, 0);
             receipt_from(p, 50000, 20270305);
         }},
        {"an opening covering every later sale",
         [&](std::int64_t it) {
             const std::int64_t p = plain_party("Big Opening", 10000000);
             doc(quick::kSale, p, {{it, 1, 900}}, 20260601, 0);
             receipt_from(p, 30000, 20260610);
             doc(quick::kSale, p, {{it, 1, 900}}, 20260701, 0);
         }},
        {"debited and credited by journals after the sales",
         [&](std::int64_t it) {
             const std::int64_t p = plain_party("Journal Debited", 0);
             doc(quick::kSale, p, {{it, 1, 700}}, 20260601, 0);
             receipt_from(p, 50000, 20260603);
             doc(quick::kSale, p, {{it, 1, 300}}, 20260605, 0);
             journal_between(bharat, p, 10000, 20260608);
             journal_between(p, bharat, 20000, 20260610);
         }},
        {"cancelled and optional sales among them",
         [&](std::int64_t it) {
             const std::int64_t p = plain_party("Cancels", 0);
             doc(quick::kSale, p, {{it, 1, 500}}, 20260501, 0);
             books().cancel_voucher(doc(quick::kSale, p, {{it, 1, 500}}, 20260502, 0));
             const std::int64_t optional = doc(quick::kSale, p, {{it, 1, 500}}, 20260503, 0);
             db::exec_sql(books().db, "UPDATE vouchers SET optional=1 WHERE id=" + std::to_string(optional));
             receipt_from(p, 20000, 20260504);
             doc(quick::kSaleReturn, p, {{it, 1, 100}}, 20260505, 0);
         }},
        {"a bill-wise party's sale with a cash part and an advance after it",
         [&](std::int64_t it) {
             doc(quick::kSale, chetan, {{it, 3, 250}}, 20260615, 20000);
             receipt_from(chetan, 200000, 20260616);
         }},
        {"more than sixty vouchers over three years",
         [&](std::int64_t it) {
             const std::int64_t p = plain_party("Many", 0);
             for (int i = 0; i < 66; ++i) {
                 const int date = (2026 + i / 22) * 10000 + (4 + i % 9) * 100 + 1 + i % 27;
                 doc(quick::kSale, i % 3 ? p : chetan, {{it, 1, 100.0 + i}}, date, 0);
                 if (i % 10 == 9) receipt_from(p, 25000, date);
             }
         }},
    };
    for (std::size_t n = 0; n < cases.size(); ++n) {
        const Case& c = cases[n];
        SCOPED_TRACE(c.name);
        const std::int64_t it = item("Case item " + std::to_string(n), "", 18, 100, false, 0);
        c.make(it);
        mui::Master* m = show("items");
        ASSERT_TRUE(m);
        m->refresh();
        h.repaint();
        choose(*m, it);
        ASSERT_EQ(m->txns_for, it);
        const std::vector<quick::Txn> expected = whole_list_rows(books(), it);
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(q2t::txn_rows_text(m->txns), q2t::txn_rows_text(expected));
    }
}

TEST_F(ItemCard, OnlyTheSixtyNewestVouchers) {
    for (int i = 0; i < 62; ++i) doc(quick::kSale, chetan, {{bolt, 0.01, 5}}, 20260401 + i % 28, 0);
    mui::Master* m = show("items");
    ASSERT_TRUE(m);
    choose(*m, bolt);
    EXPECT_EQ(m->txns.size(), 60u);
    EXPECT_NE(m->txns.back().id, purchase) << "the oldest voucher is left out";
    EXPECT_TRUE(h.drawn_text_contains(" of 60  (PgUp / PgDn, or the wheel over the list)"));
    h.press(plat::VK_NEXT);
    EXPECT_EQ(m->txn_top, 8);
}

TEST_F(ItemCard, ButtonsOpenTheFormAndTheStockReport) {
    mui::Master* m = show("items");
    ASSERT_TRUE(m);
    ASSERT_TRUE(click_caption("Stock report"));
    auto* report = h.top<mui::MReport>();
    ASSERT_TRUE(report) << h.status();
    EXPECT_EQ(report->query.key, "item");
    EXPECT_EQ(report->query.id, m->selected);
    h.press(plat::VK_ESCAPE);
    ASSERT_EQ(h.top<mui::Master>(), m);
    ASSERT_TRUE(click_caption("Edit"));
    EXPECT_FALSE(h.top<mui::Master>()) << "the item form is open";
}

}  // namespace
}  // namespace mparties_test
