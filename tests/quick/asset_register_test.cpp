// The fixed-asset register: the opening at the start of a period (the
// ledger's own at the books' start, else the balance of the day before),
// additions, disposals, the first addition, and which ledgers are listed.
#include "quick/assets.h"
#include "tests/quick/q3_fixture.h"

namespace q3t {
namespace {

// Posts journals against asset ledgers and compares the rows that quick::asset_register gives for
// a period. SetUp finds the cash ledger and sets a working date later than the vouchers and
// periods used here. buy debits the asset and credits cash, and a sale is posted the other way
// round. row_of looks a row up by ledger, so the checks do not lean on list order; its pointer
// belongs to the vector passed in and must be fetched again once that vector is replaced.
class AssetRegister : public QuickCompany {
public:
    std::int64_t cash = 0;
    void SetUp() override {
        QuickCompany::SetUp();
        cash = b.ledger_by_name("Cash")->id;
        b.working_date = 20291231;
    }
    void buy(std::int64_t asset, int date, std::int64_t paise) { post("Journal", date, {{asset, paise}, {cash, -paise}}); }
    const quick::AssetRow* row_of(const std::vector<quick::AssetRow>& rows, std::int64_t ledger) {
        for (const auto& r : rows)
            if (r.ledger == ledger) return &r;
        return nullptr;
    }
};

TEST_F(AssetRegister, OpeningAdditionsDisposalsAndClosing) {
    const std::int64_t computer = add_ledger("Computer", "Fixed Assets", 50000);
    exec_sql(b.db, "INSERT INTO groups(name,parent,nature) VALUES('Vehicles'," +
                       std::to_string(b.group_id_by_name("Fixed Assets")) + ",'A')");
    // The SQL writes past the lists in memory, so they are loaded again before a ledger is put
    // under the new group.
    b.load_masters();
    const std::int64_t van = add_ledger("Van", "Vehicles");
    const std::int64_t idle = add_ledger("Idle Asset", "Fixed Assets");
    exec_sql(b.db, "UPDATE ledgers SET dep_on=1, dep_rate=15, dep_method='SLM' WHERE id=" + std::to_string(computer) +
                       "; UPDATE ledgers SET dep_on=0, dep_rate=20, dep_method='' WHERE id=" + std::to_string(van));
    b.load_masters();
    buy(computer, 20260620, 20000);
    // Posted after a later purchase, so the first addition has to be the earliest date and not the
    // first voucher entered.
    buy(computer, 20260605, 10000);
    buy(computer, 20260620, 5000);
    buy(van, 20270315, 400000);
    buy(computer, 20270410, 7000);
    post("Journal", 20270501, {{cash, 30000}, {computer, -30000}});  // sold in part

    // A period from the books' start uses the ledgers' own openings.
    auto rows = quick::asset_register(b, 20260401, 20270331);
    // The van counts although its group is only a child of Fixed Assets; the idle asset has
    // neither opening nor movement and is left out.
    ASSERT_EQ(rows.size(), 2u);
    const quick::AssetRow* c = row_of(rows, computer);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->opening, 50000);
    EXPECT_EQ(c->additions, 35000);
    EXPECT_EQ(c->additions_count, 3);
    EXPECT_EQ(c->first_addition, 20260605);
    EXPECT_EQ(c->closing, 85000);
    EXPECT_EQ(c->dep_rate, 15);
    EXPECT_EQ(c->dep_method, "SLM");
    const quick::AssetRow* v = row_of(rows, van);
    ASSERT_TRUE(v);
    // With dep_on at 0 the stored rate of 20 is not reported, and the empty method reads as WDV.
    EXPECT_EQ(v->dep_rate, 0);
    EXPECT_EQ(v->dep_method, "WDV");
    EXPECT_EQ(row_of(rows, idle), nullptr);

    // The next year opens with the balance of 31 March.
    rows = quick::asset_register(b, 20270401, 20280331);
    c = row_of(rows, computer);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->opening, 85000);
    EXPECT_EQ(c->additions, 7000);
    EXPECT_EQ(c->disposals, 30000);
    // 85000 + 7000 - 30000 = 62000.
    EXPECT_EQ(c->closing, 62000);
    // The van has no movement this year; its opening alone keeps it listed.
    EXPECT_EQ(row_of(rows, van)->opening, 400000);
}

TEST_F(AssetRegister, PeriodsStartingOnTheFirstOfJanuaryAndMarch) {
    const std::int64_t desk = add_ledger("Desk", "Fixed Assets");
    buy(desk, 20261231, 100);
    buy(desk, 20280229, 200);
    buy(desk, 20280301, 400);
    struct Case {
        int from;
        std::int64_t opening;
        std::int64_t additions;
    } cases[] = {{20270101, 100, 600}, {20280301, 300, 400}, {20280229, 100, 600}};
    // The opening is taken at the day before, across a year end and a leap February: from 1 March
    // 2028 it must include the 200 bought on 29 February, giving 300.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.from);
        const auto rows = quick::asset_register(b, k.from, 20281231);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].opening, k.opening);
        EXPECT_EQ(rows[0].additions, k.additions);
    }
}

TEST_F(AssetRegister, OnlyASaleInThePeriod) {
    const std::int64_t lathe = add_ledger("Lathe", "Fixed Assets");
    post("Journal", 20260701, {{cash, 9000}, {lathe, -9000}});
    const auto rows = quick::asset_register(b, 20260401, 20270331);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].disposals, 9000);
    // With no opening and no purchase the closing goes below zero, 0 + 0 - 9000, and the first
    // addition stays 0.
    EXPECT_EQ(rows[0].closing, -9000);
    EXPECT_EQ(rows[0].first_addition, 0);
}

}  // namespace
}  // namespace q3t
