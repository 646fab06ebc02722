// The Modern home lists and figures: which ledgers the party list holds and
// in what order, item stock and low stock, the month figures on a date with
// its six months of net sales, and sums that stay sound on absurd amounts.
#include <limits>
#include <utility>

#include "books/party_month.h"
#include "quick/conventions.h"
#include "quick/items.h"
#include "quick/lists.h"
#include "quick/meta.h"
#include "tests/quick/q3_fixture.h"

namespace q3t {
namespace {

// Fixture with one ledger for each kind of account the figures tell apart, and two helpers that
// post balanced vouchers. Amounts are in paise, with debits positive and credits negative.
class HomeLists : public QuickCompany {
public:
    std::int64_t sales = 0, purchase = 0, rent = 0, cash = 0, bank = 0;
    void SetUp() override {
        // The base set-up comes first because the ledgers below are added to the company it opens.
        // Cash is looked up, not added, since that company already has it.
        QuickCompany::SetUp();
        sales = add_ledger("Sales Account", "Sales Accounts");
        purchase = add_ledger("Purchase Account", "Purchase Accounts");
        rent = add_ledger("Rent", "Indirect Expenses");
        cash = b.ledger_by_name("Cash")->id;
        bank = add_ledger("State Bank", "Bank Accounts");
    }
    // A sale debits the party and credits the sales account; a Credit Note swaps both signs.
    // Callers pass a positive amount either way, and the two entries sum to zero.
    std::int64_t sale(int date, std::int64_t party, std::int64_t paise, const char* type = "Sales") {
        // Wrapping the type in a std::string makes the comparison one of text and not of pointers.
        const bool back = std::string(type) == "Credit Note";
        return post(type, date, {{party, back ? -paise : paise}, {sales, back ? paise : -paise}}, party);
    }
    // The mirror of sale: the party is credited and the chosen account debited, with a Debit Note
    // swapping the signs. Passing rent instead of purchase posts an expense through the same
    // helper.
    std::int64_t buy(int date, std::int64_t party, std::int64_t paise, std::int64_t account, const char* type = "Purchase") {
        const bool back = std::string(type) == "Debit Note";
        return post(type, date, {{party, back ? paise : -paise}, {account, back ? -paise : paise}}, party);
    }
};

// Keeps the order of the rows, so comparing the result checks sorting as well as membership.
std::vector<std::string> names_of(const std::vector<quick::PartyRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.name);
    return out;
}

TEST_F(HomeLists, PartyListHoldsPartiesOnlyInNameOrder) {
    add_ledger("Banana", "Sundry Debtors", 1000);
    add_ledger("apple pie", "Sundry Debtors");
    add_ledger("apple", "Sundry Debtors", -300);
    add_ledger("Walk-in Customer", "Sundry Debtors", 5000);
    // A party under a sub-group of Sundry Creditors is listed.
    exec_sql(b.db, "INSERT INTO groups(name,parent,nature) VALUES('Local Suppliers'," +
                       std::to_string(b.group_id_by_name("Sundry Creditors")) + ",'L')");
    // The group was inserted by SQL alone, so the masters in memory must be read again before a
    // ledger can be put under it by name.
    b.load_masters();
    const std::int64_t local = add_ledger("Zed Traders", "Local Suppliers");
    buy(20260510, local, 4200, purchase);
    const auto rows = quick::party_list(b, 20270331);
    // Capitals do not count in the order: "apple pie" comes before "Banana". The walk-in customer
    // is left out although it sits under Sundry Debtors.
    EXPECT_EQ(names_of(rows), (std::vector<std::string>{"apple", "apple pie", "Banana", "Zed Traders"}));
    EXPECT_EQ(rows[0].balance, -300);
    EXPECT_EQ(rows[2].balance, 1000);
    EXPECT_EQ(rows[3].balance, -4200);
    // On a date before the purchase its balance is only the opening.
    EXPECT_EQ(quick::party_list(b, 20260401)[3].balance, 0);
    const quick::MonthFigures f = quick::month_figures(b, 20270331);
    EXPECT_EQ(f.receivables, 1000);  // the walk-in customer's balance never counts
    // The sign of a balance decides its side, not the group: apple is a debtor with a credit of
    // 300, which joins the 4200 owed to Zed Traders.
    EXPECT_EQ(f.payables, 4500);
}

TEST_F(HomeLists, ItemStockAndLowStock) {
    quick::Item at_level;
    at_level.name = "Bulb";
    at_level.opening_qty = 5;
    at_level.opening_rate = 10;
    // The reorder level equals the opening quantity, the edge case for low stock.
    at_level.reorder = 5;
    at_level.sale_price = 12.5;
    at_level.purchase_price = 9.25;
    quick::save_item(b, at_level);
    quick::Item above = at_level;
    above.name = "Tube";
    above.opening_qty = 5.5;
    quick::save_item(b, above);
    // A service with a reorder level and no stock, to show that services are never counted as low.
    quick::Item service;
    service.name = "Fitting";
    service.services = true;
    service.reorder = 10;
    quick::save_item(b, service);
    const auto rows = quick::item_list(b, 20270331);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "Bulb");
    EXPECT_EQ(rows[0].stock_qty, 5);
    // Quantity 5 at a rate of 10 rupees is 50 rupees, held as 5000 paise.
    EXPECT_EQ(rows[0].stock_value, 5000);
    EXPECT_EQ(rows[0].unit, "Nos");
    EXPECT_TRUE(rows[1].services);
    EXPECT_EQ(rows[1].stock_value, 0);
    EXPECT_EQ(rows[2].stock_value, 5500);
    // The saved prices as the item's own readers give them: a purchase
    // price of 0 falls back to the standard cost; a key that only looks like
    // the item's is not its key.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.sale_price, quick::sale_price(b, r.id));
        EXPECT_EQ(r.purchase_price, quick::purchase_price(b, r.id));
    }
    EXPECT_EQ(rows[0].sale_price, 12.5);
    // The standard cost is changed behind the masters, hence the reload before it can serve as the
    // fallback for a purchase price of 0.
    exec_sql(b.db, "UPDATE items SET std_rate=7 WHERE id=" + std::to_string(rows[2].id));
    b.load_masters();
    b.set_meta("qpp." + std::to_string(rows[2].id), "0");
    // The zero before the id makes this a different key, though it reads as the same number; its
    // 99 must not appear as a price.
    b.set_meta("qsp.0" + std::to_string(rows[2].id), "99");
    // A saved price that is no number reads as 0.
    b.set_meta("qsp." + std::to_string(rows[2].id), "abc");
    const auto again = quick::item_list(b, 20270331);
    EXPECT_EQ(again[2].purchase_price, 7);
    EXPECT_EQ(again[2].sale_price, 0);
    const quick::MonthFigures f = quick::month_figures(b, 20270331);
    // Only Bulb counts: 5 in stock is at its level of 5, while Tube has 5.5 and Fitting is a
    // service.
    EXPECT_EQ(f.low_stock, 1);
    EXPECT_EQ(f.stock_value, 10500);
    // The figures are remembered for the exact date asked, so the day before is not covered.
    EXPECT_TRUE(quick::item_stock_remembered(b, 20270331));
    EXPECT_FALSE(quick::item_stock_remembered(b, 20270330));
    // A later change is seen at once, not an earlier remembered figure.
    quick::Item more = quick::load_item(b, rows[0].id);
    more.opening_qty = 7;
    quick::save_item(b, more);
    // Saving an item drops the remembered figures; otherwise the list would still show a quantity
    // of 5.
    EXPECT_FALSE(quick::item_stock_remembered(b, 20270331));
    EXPECT_EQ(quick::item_list(b, 20270331)[0].stock_qty, 7);
    // Figures worked out in steps elsewhere are taken as they are handed over.
    StockValuesWalk walk(b, b.company.books_from, 20270331);
    // The walk is driven until step returns false, and only then are its values taken.
    while (walk.step(1)) {
    }
    std::map<std::int64_t, StockValue> figures = walk.values();
    // The books would give 7 at 10 rupees, or 7000 paise, so seeing 4242 in the list proves that
    // it used the figures handed over.
    figures[rows[0].id].closing_value = 4242;  // marks the figures handed over
    quick::remember_item_stock(b, 20270331, figures);
    EXPECT_EQ(quick::item_list(b, 20270331)[0].stock_value, 4242);
}

TEST_F(HomeLists, MonthFiguresOfTheFifteenthOfMarch) {
    const std::int64_t ravi = add_ledger("Ravi", "Sundry Debtors");
    const std::int64_t mohan = add_ledger("Mohan", "Sundry Creditors");
    sale(20260930, ravi, 99900);           // before the six months
    sale(20261001, ravi, 10000);
    sale(20270228, ravi, 20000);
    sale(20270310, ravi, 30000);
    sale(20270320, ravi, 40000);           // after the date, within its month
    sale(20270312, ravi, 5000, "Credit Note");
    buy(20270305, mohan, 100000, purchase);
    buy(20270306, mohan, 10000, purchase, "Debit Note");
    const std::int64_t expense_bill = buy(20270307, mohan, 50000, rent);
    b.set_meta("qexp." + std::to_string(expense_bill), "0|18|1|0|50000|" + std::to_string(mohan));
    post("Journal", 20270308, {{rent, 70000}, {cash, -70000}});
    post("Receipt", 20270309, {{bank, 25000}, {ravi, -25000}}, ravi);
    exec_sql(b.db, "UPDATE ledgers SET opening=100000 WHERE id=" + std::to_string(cash));
    b.load_masters();

    const quick::MonthFigures f = quick::month_figures(b, 20270315);
    // The month runs only up to the date asked: 30000 less the 5000 credit note, without the 40000
    // of the 20th.
    EXPECT_EQ(f.sales, 25000);
    // The 100000 purchase less the 10000 debit note; the bill booked to rent is left to the
    // expenses.
    EXPECT_EQ(f.purchases, 90000);
    // The 50000 expense bill plus the 70000 rent paid in cash.
    EXPECT_EQ(f.expenses, 120000);
    // The opening of 100000 less the 70000 rent.
    EXPECT_EQ(f.cash, 30000);
    EXPECT_EQ(f.bank, 25000);
    // Unlike the sales figure, the last month is taken whole: 30000 + 40000 - 5000 = 65000. Months
    // without sales stay in the list with 0, and September lies outside the six.
    const std::vector<std::pair<std::string, std::int64_t>> months{
        {"Oct", 10000}, {"Nov", 0}, {"Dec", 0}, {"Jan", 0}, {"Feb", 20000}, {"Mar", 65000}};
    EXPECT_EQ(f.months, months);
    // Only the named base type is summed, so the credit note does not reduce the 70000.
    EXPECT_EQ(quick::party_total(b, 20270301, 20270331, "Sales"), 70000);
}

TEST_F(HomeLists, SixMonthsCrossTheYearAndReachTheLastDayOfFebruary) {
    const std::int64_t ravi = add_ledger("Ravi", "Sundry Debtors");
    b.working_date = 20281231;
    sale(20260901, ravi, 100);
    sale(20270228, ravi, 200);
    // 2028 is a leap year; a February that ended on the 28th would lose this sale.
    sale(20280229, ravi, 300);
    struct Case {
        int date;
        std::vector<std::pair<std::string, std::int64_t>> months;
    } cases[] = {
        {20270210, {{"Sep", 100}, {"Oct", 0}, {"Nov", 0}, {"Dec", 0}, {"Jan", 0}, {"Feb", 200}}},
        {20280315, {{"Oct", 0}, {"Nov", 0}, {"Dec", 0}, {"Jan", 0}, {"Feb", 300}, {"Mar", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        EXPECT_EQ(quick::month_figures(b, c.date).months, c.months);
    }
}

// Every month figure as one line, to compare whole.
std::string figures_text(const quick::MonthFigures& f) {
    std::string out;
    // The braced list needs a single element type, so the low stock count is converted to match
    // the others.
    for (std::int64_t v : {f.receivables, f.payables, f.sales, f.purchases, f.expenses, f.cash, f.bank,
                           f.stock_value, std::int64_t{f.low_stock}})
        out += std::to_string(v) + " ";
    // Names and amounts go in one after another, so a missing, extra or misplaced month changes
    // the text.
    for (const auto& [name, amount] : f.months) out += name + "=" + std::to_string(amount) + " ";
    return out;
}

// The figures worked out a part at a time (the Home's steps) are those of
// one call, on dates whose six months cross the year, start at a month's
// first or last day, hold sales after the date within its month, credit
// notes, and months without sales.
TEST_F(HomeLists, MonthFiguresInPartsAreOneCallsFigures) {
    const std::int64_t ravi = add_ledger("Ravi", "Sundry Debtors");
    const std::int64_t mohan = add_ledger("Mohan", "Sundry Creditors");
    b.working_date = 20281231;
    // The dates sit on both sides of month and year ends, so a window that is a day too long or
    // too short changes a sum.
    const std::pair<int, std::int64_t> sales_on[] = {{20260930, 99900}, {20261001, 10000}, {20261231, 7000},
                                                     {20270101, 3000},  {20270228, 20000}, {20270310, 30000},
                                                     {20270320, 40000}, {20270331, 1100},  {20270401, 900}};
    for (const auto& [date, paise] : sales_on) sale(date, ravi, paise);
    sale(20270312, ravi, 5000, "Credit Note");
    sale(20261102, ravi, 700, "Credit Note");
    buy(20270305, mohan, 100000, purchase);
    buy(20270306, mohan, 10000, purchase, "Debit Note");
    post("Receipt", 20270309, {{bank, 25000}, {ravi, -25000}}, ravi);
    for (const int date : {20270315, 20270331, 20270301, 20270101, 20261231, 20270210, 20260615}) {
        SCOPED_TRACE(date);
        quick::MonthFigures parts;
        // Stale values are put in first; if part 0 did not clear them, the comparison with the
        // whole would fail.
        parts.sales = 12345;  // part 0 starts afresh
        parts.months = {{"Xyz", 1}};
        // The parts run in rising order on one object, because part 0 resets it and the later ones
        // add to it.
        for (int k = 0; k < quick::kMonthFigureParts; ++k) quick::month_figures_part(b, date, k, parts);
        const quick::MonthFigures whole = quick::month_figures(b, date);
        EXPECT_EQ(figures_text(parts), figures_text(whole));
        ASSERT_EQ(whole.months.size(), 6u);
        // The parts after the first a day at a time, the months of sales
        // from the store and summed afresh.
        for (const bool store : {true, false}) {
            // This switch outlives the loop, so its old setting is kept and put back below;
            // otherwise later tests would run with the store off.
            const bool kept = std::exchange(party_month_store_on(), store);
            quick::MonthFigures walked;
            // Part 0 is done in one call, and the walks cover the parts from 1 on.
            quick::month_figures_part(b, date, 0, walked);
            for (int k = 1; k < quick::kMonthFigureParts; ++k) {
                quick::MonthPartWalk walk(b, date, k);
                while (walk.step()) {
                }
                // The result is put into the figures only after the walk has no steps left.
                walk.put(walked);
            }
            party_month_store_on() = kept;
            EXPECT_EQ(figures_text(walked), figures_text(whole)) << "store " << store;
        }
    }
    // All of March up to its last day: the 1100 of the 31st counts, the 900 of 1 April does not.
    EXPECT_EQ(quick::month_figures(b, 20270331).sales, 30000 + 40000 + 1100 - 5000);
}

TEST_F(HomeLists, SumsOfHugeBalancesAreHeldNotWrapped) {
    // Two of these make 12 quintillion, above the int64 limit of about 9.22 quintillion, so a
    // plain sum would overflow.
    const std::int64_t huge = 6'000'000'000'000'000'000LL;
    add_ledger("Huge One", "Sundry Debtors", huge);
    add_ledger("Huge Two", "Sundry Debtors", huge);
    add_ledger("Huge Three", "Sundry Creditors", -huge);
    add_ledger("Huge Four", "Sundry Creditors", -huge);
    const quick::MonthFigures f = quick::month_figures(b, 20270331);
    EXPECT_EQ(f.receivables, std::numeric_limits<std::int64_t>::max());
    // The creditors' balances are negative but payables are reported as positive, so the total is
    // held at the upper limit, not the lower.
    EXPECT_EQ(f.payables, std::numeric_limits<std::int64_t>::max());
}

TEST_F(HomeLists, PartyTotalsOfHugeAmountsAreHeld) {
    const std::int64_t ravi = add_ledger("Ravi", "Sundry Debtors");
    const std::int64_t type = b.vtype_by_name("Sales")->id;
    const std::int64_t lowest = std::numeric_limits<std::int64_t>::min(), huge = 6'000'000'000'000'000'000;
    // The lowest int64 has no positive counterpart, so simply negating it would overflow. It must
    // not pull the total down either: added to a sum already held at the maximum it would leave
    // -1, not the maximum expected below.
    for (const std::int64_t amount : {huge, huge, lowest}) {
        // The rows go straight into the tables, each voucher with a single unbalanced entry.
        db::Statement v(b.db, "INSERT INTO vouchers(vtype,number,date,party) VALUES(?,'x',20270310,?)");
        v.bind_int(type).bind_int(ravi);
        v.run();
        db::Statement e(b.db, "INSERT INTO entries(voucher,seq,ledger,amount) VALUES(?,0,?,?)");
        // The voucher's row id must be read before the entry is inserted, as that insert replaces
        // the last row id.
        e.bind_int(sqlite3_last_insert_rowid(b.db.handle())).bind_int(ravi).bind_int(amount);
        e.run();
    }
    EXPECT_EQ(quick::party_total(b, 20270301, 20270331, "Sales"), std::numeric_limits<std::int64_t>::max());
    const quick::MonthFigures f = quick::month_figures(b, 20270331);
    EXPECT_EQ(f.sales, std::numeric_limits<std::int64_t>::max());
    // The last of the six months is March, the month of the date asked.
    EXPECT_EQ(f.months.back().second, std::numeric_limits<std::int64_t>::max());
}

TEST_F(HomeLists, PartyTotalBindsTheBaseName) {
    const std::int64_t ravi = add_ledger("Ravi", "Sundry Debtors");
    sale(20260601, ravi, 1234);
    EXPECT_EQ(quick::party_total(b, 20260401, 20270331, "Sales"), 1234);
    // The text is compared as one odd base name and matches nothing. Pasted into the SQL, its
    // quote would end the string and the added condition would let the sale of 1234 through.
    EXPECT_EQ(quick::party_total(b, 20260401, 20270331, "x' OR t.base<>'"), 0);
}

}  // namespace
}  // namespace q3t
