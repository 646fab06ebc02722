// The Fixed Assets section: the register and its figures, the asset
// purchases of a period (the same bills as naming every voucher of the
// period would find), the empty company, the keys, reading once per period
// and sums beyond the 64-bit range.
#include <sqlite3.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/db.h"
#include "quick/bills.h"
#include "quick/labels.h"
#include "tests/ui/modern/mcash_fixture.h"
#include "ui/modern/asset_book.h"
#include "ui/modern/assets.h"
#include "ui/modern/expense_form.h"
#include "ui/modern/helpers.h"
#include "ui/modern/mreport.h"
#include "platform/keys.h"

namespace mcash_test {
namespace {

class AssetsScreen : public McashApp {
protected:
    std::int64_t tools = 0;

    // Two asset bills (one from a supplier with depreciation, one for cash),
    // an expense bill that is no asset and an asset owned from before.
    void buy_assets() {
        tools = make_party("Tools Co");
        asset_bill("Lathe Machine", tools, 10000000, 20260510, 15);
        asset_bill("Delivery Van", 0, 50000000, 20260602);
        asset_bill("Office Tea", 0, 50000, 20260603, 0, false);
        make_ledger("Old Furniture", "Fixed Assets", 2000000);
    }
    void choose_period(mui::Assets& s, const std::string& period) {
        mui::Field* f = s.kit.find("period");
        ASSERT_TRUE(f);
        f->text = period;
        f->on_change(*f);
        h.repaint();
    }
};

TEST_F(AssetsScreen, AnEmptyCompanySaysSo) {
    show<mui::Assets>("assets");
    EXPECT_EQ(count_drawn("Assets (0)"), 1);
    EXPECT_EQ(count_drawn(mui::money_text(0)), 3);
    EXPECT_EQ(count_drawn("No fixed assets yet - + Add Asset Purchase"), 1);
    EXPECT_EQ(count_drawn("Nothing bought in this period"), 1);
}

TEST_F(AssetsScreen, TheRegisterAndPurchasesOfTheYear) {
    buy_assets();
    mui::Assets& s = show<mui::Assets>("assets");
    EXPECT_EQ(count_drawn("Assets (3)"), 1);
    struct Case {
        const char* name;
        std::vector<std::string> cells;
    };
    const Case register_rows[] = {
        {"Lathe Machine",
         {"Lathe Machine", "10-May-26", mui::money_text(0), mui::money_text(10000000), mui::money_text(0),
          mui::money_text(10000000), s.rows.empty() ? "" : "15% " + s.rows[0].dep_method}},
        {"Delivery Van",
         {"Delivery Van", "2-Jun-26", mui::money_text(0), mui::money_text(50000000), mui::money_text(0),
          mui::money_text(50000000), "-"}},
        {"Old Furniture",
         {"Old Furniture", "-", mui::money_text(2000000), mui::money_text(0), mui::money_text(0),
          mui::money_text(2000000), "-"}},
    };
    for (const Case& c : register_rows) {
        SCOPED_TRACE(c.name);
        // The register row is the first line that shows the name alone.
        EXPECT_EQ(line_of(c.name), c.cells);
    }
    // The figures: opening plus additions, additions, book value.
    EXPECT_EQ(count_drawn(mui::money_text(62000000)), 2);  // value and book value
    EXPECT_EQ(count_drawn(mui::money_text(60000000)), 1);

    // Purchases newest first; the expense bill is not one of them.
    const auto van = drawn("Delivery Van");
    const auto lathe = drawn("Lathe Machine  (Tools Co)");
    ASSERT_EQ(van.size(), 2u);
    ASSERT_EQ(lathe.size(), 1u);
    EXPECT_LT(van[1].rect.y1, lathe[0].rect.y1);
    EXPECT_EQ(count_drawn("Office Tea"), 0);
    ASSERT_EQ(s.purchases.size(), 2u);
    EXPECT_EQ(line_of("Lathe Machine  (Tools Co)").back(), mui::money_text(s.purchases[1].amount));
}

// The bills found through their records are those that naming every voucher
// of the period finds, in the same order, with the same amounts.
TEST_F(AssetsScreen, PurchasesAreThoseOfEveryVoucherOfThePeriod) {
    buy_assets();
    asset_bill("Drill Press", tools, 3000000, 20260402, 10);
    asset_bill("Old Computer", 0, 4000000, 20260610);
    const struct {
        const char* name;
        int from, to;
    } periods[] = {{"May", 20260501, 20260531},
                   {"June", 20260601, 20260630},
                   {"the year", 20260401, 20270331},
                   {"a day without bills", 20260511, 20260511}};
    for (const auto& p : periods) {
        SCOPED_TRACE(p.name);
        std::vector<quick::Txn> want;
        for (const quick::Txn& t : quick::txn_list(books(), p.from, p.to, "", 0)) {
            bool asset = false;
            if (quick::is_expense_bill(books(), t.id, &asset) && asset) want.push_back(t);
        }
        const std::vector<quick::Txn> got = mui::asset_purchases(books(), p.from, p.to);
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].id, want[i].id);
            EXPECT_EQ(got[i].date, want[i].date);
            EXPECT_EQ(got[i].number, want[i].number);
            EXPECT_EQ(got[i].amount, want[i].amount);
        }
    }
}

TEST_F(AssetsScreen, ThePeriodAndCtrlRReadAgainAndFramesDoNot) {
    buy_assets();
    mui::Assets& s = show<mui::Assets>("assets");
    ASSERT_EQ(s.purchases.size(), 2u);
    {
        modern_test::StatementCount count(books().db.handle());
        for (int i = 0; i < 20; ++i) {
            h.move(h.app().sidebar_w + 60 + i * 40, 200 + i * 25);
            h.wheel(i % 2 ? 120 : -120);
            h.repaint();
        }
        EXPECT_EQ(count.count(), 0);
    }
    choose_period(s, "Last Month");  // May, counted from 14-Jun-26
    ASSERT_EQ(s.purchases.size(), 1u);
    EXPECT_EQ(count_drawn("Lathe Machine  (Tools Co)"), 1);
    EXPECT_EQ(count_drawn("Assets (2)"), 1);  // Old Furniture and the lathe; the van came in June

    asset_bill("Drill Press", tools, 3000000, 20260520);
    h.repaint();
    EXPECT_EQ(s.purchases.size(), 1u);
    h.ctrl('R');
    h.repaint();
    EXPECT_EQ(s.purchases.size(), 2u);
    EXPECT_EQ(count_drawn("Drill Press  (Tools Co)"), 1);
}

// The entry keys and the button open a new asset bill.
TEST_F(AssetsScreen, NewAssetPurchaseKeys) {
    const struct {
        const char* name;
        std::function<void()> act;
    } cases[] = {
        {"Alt+N", [&] { h.alt('N'); }},
        {"Insert", [&] { h.press(plat::VK_INSERT); }},
        {"the button", [&] { ASSERT_TRUE(click_text("+ Add Asset Purchase")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        show<mui::Assets>("assets");
        c.act();
        auto* form = h.top<mui::ExpenseForm>();
        ASSERT_TRUE(form) << h.status();
        EXPECT_TRUE(form->asset);
        EXPECT_EQ(form->voucher, 0);
    }
}

// Sums of many large assets are held at the 64-bit bounds, never wrapped.
TEST_F(AssetsScreen, HugeTotalsDoNotWrap) {
    make_ledger("Plant One", "Fixed Assets", 100);
    make_ledger("Plant Two", "Fixed Assets", 100);
    exec_sql(books().db, "UPDATE ledgers SET opening=6000000000000000000 WHERE name LIKE 'Plant %'");
    books().load_masters();
    mui::Assets& s = show<mui::Assets>("assets");
    ASSERT_EQ(s.rows.size(), 2u);
    EXPECT_EQ(s.total_value, INT64_MAX);
    EXPECT_EQ(s.total_book, INT64_MAX);
    EXPECT_EQ(count_drawn(mui::money_text(INT64_MAX)), 2);
}

}  // namespace
}  // namespace mcash_test

namespace mcash_test {
namespace {

// A register row opens the asset ledger's report from the books' beginning;
// a purchase row opens its bill in the asset bill form.
TEST_F(AssetsScreen, RowsOpenTheLedgerReportAndTheBill) {
    buy_assets();
    h.app().period_to = 20260331 + 10000;
    show<mui::Assets>("assets");
    ASSERT_TRUE(click_text("Old Furniture"));
    auto* viewer = h.top<mui::MReport>();
    ASSERT_TRUE(viewer) << h.status();
    EXPECT_EQ(viewer->query.key, "ledger");
    EXPECT_EQ(viewer->query.id, books().ledger_by_name("Old Furniture")->id);
    EXPECT_EQ(viewer->query.from, 20260401);
    EXPECT_EQ(viewer->query.to, 20270331);
    h.press(plat::VK_ESCAPE);
    h.pump();
    ASSERT_TRUE(h.top<mui::Assets>());
    ASSERT_TRUE(click_text("Lathe Machine  (Tools Co)"));
    auto* form = h.top<mui::ExpenseForm>();
    ASSERT_TRUE(form) << h.status();
    EXPECT_TRUE(form->asset);
    EXPECT_NE(form->voucher, 0);
}

}  // namespace
}  // namespace mcash_test
