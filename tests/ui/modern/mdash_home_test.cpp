// The Modern home: what an empty company shows, the dues card when payroll
// is missing, failing or filled, a failing part that leaves the later ones
// gathered, the ageing buckets and the overflow-free bar, the cut lists and
// the latest transactions, the margins, the branches card, gathering once per
// refresh (and behind the progress screen), the keys, buttons, cards and the
// "+ Add More" menu.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <thread>
#include <string>
#include <utility>
#include <vector>

#include "platform/keys.h"
#include "app/jobs.h"
#include "app/progress_screen.h"
#include "quick/bills.h"
#include "quick/lists.h"
#include "ui/modern/mreport.h"
#include "ui/modern/text.h"
#include "tests/ui/modern/mdash_fixture.h"

namespace mdash_test {
namespace {

using mui::HomeLine;

class MdashHome : public MdashApp {};

// The home's step time set to nothing while it lives: a step of a walk
// makes one call of it.
struct NoStepTime {
    std::chrono::milliseconds kept = std::exchange(mui::home_step_time(), std::chrono::milliseconds(0));
    ~NoStepTime() { mui::home_step_time() = kept; }
};

TEST_F(MdashHome, EmptyCompanyShowsItsEmptyTextsAndNeverCallsMissingPayrollGoodNews) {
    // The behaviour without payroll: its hooks taken away for this test.
    struct WithoutPayroll {
        mui::PayrollHooks kept = std::exchange(mui::payroll_hooks(), mui::PayrollHooks{});
        ~WithoutPayroll() { mui::payroll_hooks() = kept; }
    } without_payroll;
    mui::Home& home = this->home();
    EXPECT_EQ(drawn("Nobody owes you").size(), 1u);
    EXPECT_EQ(drawn("No sales this month yet").size(), 2u);  // profit and best-selling cards
    EXPECT_EQ(drawn("No transactions yet - start with + Add Sale.").size(), 1u);
    EXPECT_EQ(drawn("Modern Test Traders").size(), 1u);  // no user: the company's name alone
    EXPECT_EQ(drawn("Here is how Modern Test Traders is doing this month (1-Jun-26 onwards)").size(), 1u);
    EXPECT_EQ(drawn("\u20b9 0.00").size(), 9u);  // five cards, cash, bank, stock and the profit
    // Payroll is not in this build: the due card says so, never "all paid".
    EXPECT_TRUE(drawn("Nothing due - no tax or salary to pay").empty());
    EXPECT_EQ(drawn("Payroll is not available in this build yet").size(), 1u);
    EXPECT_TRUE(drawn("Branches this month (profit)").empty());
    // The page is 1066 + 40 pixels tall with no transactions, and 56 more
    // when the greeting's line needs the width the buttons beside it took.
    EXPECT_EQ(home.scroll_max, std::max(0, 1106 + 56 - h.app().content_h));
}

TEST_F(MdashHome, DueCardSaysWhyItHasNoLines) {
    struct Case {
        const char* name;
        std::function<std::vector<mui::SalaryRow>(Books&, int, int, std::int64_t)> hook;
        const char* shown;
        const char* not_shown;
    };
    const auto row = [](int month, std::int64_t net, std::int64_t paid) {
        mui::SalaryRow r;
        r.month = month;
        r.net = net;
        r.paid = paid;
        return r;
    };
    const Case cases[] = {
        {"payroll missing", nullptr, "Payroll is not available in this build yet",
         "Nothing due - no tax or salary to pay"},
        {"payroll failing",
         [](Books&, int, int, std::int64_t) -> std::vector<mui::SalaryRow> {
             throw std::runtime_error("disk I/O error");
         },
         "Not worked out: disk I/O error", "Nothing due - no tax or salary to pay"},
        {"everything paid",
         [row](Books&, int, int, std::int64_t) { return std::vector<mui::SalaryRow>{row(202606, 500000, 500000)}; },
         "Nothing due - no tax or salary to pay", "Payroll is not available in this build yet"},
        {"salary unpaid",
         [row](Books&, int first, int last, std::int64_t) {
             EXPECT_EQ(first, 202605);
             EXPECT_EQ(last, 202606);
             // An advance (negative month) is no salary still to pay.
             return std::vector<mui::SalaryRow>{row(202605, 500000, 200000), row(202606, 100000, 150000),
                                                row(-202606, 700000, 0)};
         },
         "Salary still to pay", "Nothing due - no tax or salary to pay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mui::payroll_hooks().salary_rows = c.hook;
        mui::Home& home = this->home();
        EXPECT_EQ(drawn(c.shown).size(), 1u);
        EXPECT_TRUE(drawn(c.not_shown).empty());
        if (std::string(c.name) == "salary unpaid") {
            ASSERT_EQ(home.data.dues.size(), 1u);
            EXPECT_EQ(home.data.dues[0].second, 300000);
            EXPECT_EQ(drawn("\u20b9 3,000.00").size(), 1u);
        }
    }
}

TEST_F(MdashHome, AFailingPartLeavesTheLaterPartsGathered) {
    Dim d;
    d.dkind = "Branch";
    d.name = "Jaipur";
    const std::int64_t jaipur = books().save_dim(d);
    Voucher v;
    v.vtype = books().vtype_by_name("Receipt")->id;
    v.date = 20260610;
    v.branch = jaipur;
    Entry cash, sale;
    cash.ledger = books().ledger_by_name("Cash")->id;
    cash.amount = 1234500;
    sale.ledger = sales_ledger();
    sale.amount = -1234500;
    v.entries = {cash, sale};
    books().save_voucher(v);
    mui::payroll_hooks().salary_rows = [](Books&, int, int, std::int64_t) -> std::vector<mui::SalaryRow> {
        throw std::runtime_error("disk I/O error");
    };
    mui::Home& home = this->home();
    EXPECT_EQ(drawn("Not worked out: disk I/O error").size(), 1u);
    ASSERT_EQ(home.data.branches.size(), 1u);
    EXPECT_EQ(home.data.branches[0], HomeLine("Jaipur", 1234500));
    EXPECT_EQ(drawn("Branches this month (profit)").size(), 1u);
    EXPECT_EQ(drawn("Jaipur").size(), 1u);

    // Working in a branch leaves the card out: the due card takes the width.
    books().working_branch = jaipur;
    h.press(plat::VK_F5, false, true);
    h.repaint();
    EXPECT_TRUE(home.data.branches.empty());
    EXPECT_TRUE(drawn("Branches this month (profit)").empty());
    books().working_branch = 0;
}

TEST_F(MdashHome, ReceivablesAreAgedByTheDaysFromTheBillToTheDate) {
    books().working_date = 20260801;
    h.app().today = 20260801;
    const std::int64_t ravi = ledger("Ravi Stores", "Sundry Debtors", 0, true);
    const std::int64_t sales = sales_ledger();
    struct Bill {
        int date;
        std::int64_t rupees;
    };
    // Ages 30, 31, 61 and 91 days; a bill dated after the date is not yet
    // owed on it.
    const Bill bills[] = {{20260702, 100}, {20260701, 300}, {20260601, 400}, {20260502, 500}, {20260805, 200}};
    int n = 0;
    for (const Bill& b : bills)
        classic("Sales", b.date, ravi, sales, b.rupees * 100, "B" + std::to_string(++n));
    // A supplier in debit counts as receivable, but its bills are not aged.
    const std::int64_t mohan = ledger("Mohan Suppliers", "Sundry Creditors", 0, true);
    classic("Payment", 20260701, mohan, books().ledger_by_name("Cash")->id, 99900, "P1");
    mui::Home& home = this->home();
    EXPECT_EQ(home.data.ageing[0], 10000);
    EXPECT_EQ(home.data.ageing[1], 30000);
    EXPECT_EQ(home.data.ageing[2], 40000);
    EXPECT_EQ(home.data.ageing[3], 50000);
    EXPECT_EQ(home.data.figures.receivables, 130000 + 99900);
    for (const char* label : {"0-30 days", "31-60", "61-90", "90+ days", "100.00", "300.00", "400.00", "500.00"}) {
        SCOPED_TRACE(label);
        EXPECT_FALSE(drawn(label).empty());
    }
}

TEST_F(MdashHome, AgeingBarWidthsNeverOverflow) {
    constexpr std::int64_t top = std::numeric_limits<std::int64_t>::max();
    struct Case {
        const char* name;
        std::int64_t buckets[4];
        int k;
        int width;
        int expected;
    };
    const Case cases[] = {
        {"ordinary", {100, 300, 0, 0}, 1, 300, 225},
        {"nothing owed", {0, 0, 0, 0}, 0, 300, 0},
        {"one huge bucket", {top, 0, 0, 0}, 0, 300, 300},
        {"two huge halves", {top / 2, top / 2, 0, 0}, 1, 300, 150},
        {"sum beyond 64 bits", {top, top, top, top}, 3, 300, 75},
        {"tiny among huge", {1, top, 0, 0}, 0, 300, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mui::ageing_width(c.buckets, c.k, c.width), c.expected);
    }
}

TEST_F(MdashHome, HugeReceivablesAreHeldRatherThanWrapped) {
    // Two openings whose sum passes the 64-bit range land in one bucket.
    ledger("Giant One", "Sundry Debtors", 6000000000000000000LL, true);
    ledger("Giant Two", "Sundry Debtors", 6000000000000000000LL, true);
    mui::Home& home = this->home();
    EXPECT_EQ(home.data.ageing[2], std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(home.data.ageing[0], 0);
    EXPECT_EQ(mui::ageing_width(home.data.ageing, 2, 300), 300);
    ASSERT_EQ(home.data.owes.size(), 2u);
    EXPECT_GT(home.data.figures.receivables, 0);
}

TEST_F(MdashHome, ListsAreCutToTheirLargestAndNewest) {
    const std::int64_t cash = books().ledger_by_name("Cash")->id;
    const std::int64_t sales = sales_ledger();
    std::vector<std::int64_t> debtors;
    for (int i = 1; i <= 6; ++i)
        debtors.push_back(ledger("Debtor " + std::to_string(i), "Sundry Debtors", i * 10000));
    ledger("In Credit", "Sundry Debtors", -90000);
    // Ten vouchers: most in April, two in June and one dated next month.
    const int dates[] = {20260402, 20260403, 20260405, 20260407, 20260409,
                         20260411, 20260413, 20260603, 20260610, 20260705};
    for (int date : dates) classic("Receipt", date, cash, sales, 10000 + date % 100);
    mui::Home& home = this->home();
    ASSERT_EQ(home.data.owes.size(), 5u);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(home.data.owes[i].first, "Debtor " + std::to_string(6 - i));
    const std::vector<quick::Txn> all = quick::txn_list(books(), 20260401, 99991231, "", 0);
    ASSERT_EQ(all.size(), 10u);
    ASSERT_EQ(home.data.recent.size(), 8u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(home.data.recent[i].id, all[i].id) << i;
    EXPECT_EQ(home.data.recent[0].date, 20260705);
    EXPECT_EQ(drawn("5-Jul-26").size(), 1u);
    ASSERT_EQ(home.data.recent_kind.size(), 8u);
    EXPECT_EQ(home.data.recent_kind[0], mui::modern_kind_name(h.app(), all[0]));
    EXPECT_EQ(drawn(home.data.recent_kind[0]).size(), 8u);
    EXPECT_TRUE(drawn("2-Apr-26").empty());
}

// A month whose input credit covers its GST has nothing to pay, yet its
// return is still to be filed: the card says so instead of "all paid".
TEST_F(MdashHome, DueCardNamesANilReturnStillToFile) {
    const std::int64_t debtor = ledger("Mumbai Mart", "Sundry Debtors");
    const std::int64_t supplier = ledger("Rao Wholesale", "Sundry Creditors");
    const std::int64_t rice = goods("Basmati Rice", 1800, 5);
    const std::int64_t bottle = goods("Steel Bottle", 300, 18);
    quick_doc(quick::kSale, debtor, 20260605, rice, 1, 1000);        // 50 of output tax
    quick_doc(quick::kPurchase, supplier, 20260603, bottle, 10, 1000);  // 1,800 of credit
    mui::Home& home = this->home();
    bool named = false;
    for (const HomeLine& l : home.data.dues)
        if (l.first.find("GST Jun-26 - nil to pay, file the return by 20-Jul-26") == 0) {
            named = true;
            EXPECT_EQ(l.second, 0);
        }
    EXPECT_TRUE(named) << home.data.dues_note;
    EXPECT_TRUE(drawn("Nothing due - no tax or salary to pay").empty());
}

TEST_F(MdashHome, MarginsAreRoundedToOneDecimal) {
    const std::int64_t debtor = ledger("Ravi Stores", "Sundry Debtors");
    const std::int64_t supplier = ledger("Mohan Suppliers", "Sundry Creditors");
    classic("Sales", 20260605, debtor, sales_ledger(), 1000000);
    classic("Purchase", 20260606, supplier, ledger("Goods Bought", "Purchase Accounts"), -876600);
    classic("Payment", 20260607, ledger("Shop Rent", "Indirect Expenses"), books().ledger_by_name("Cash")->id,
            23400);
    mui::Home& home = this->home();
    EXPECT_EQ(home.data.gross_profit, 123400);
    EXPECT_EQ(home.data.net_profit, 100000);
    // Rounded once, to the one decimal shown (never "12.30").
    EXPECT_EQ(drawn("Gross margin 12.3%   |   Net 10.0% of sales").size(), 1u);
    EXPECT_EQ(home.data.figures.expenses, 23400);
}

// The first month's figures: 11,000 gross and -4,000 net on 48,000 of sales.
TEST_F(MdashHome, MarginsOfALossMakingMonth) {
    const std::int64_t debtor = ledger("Mumbai Mart", "Sundry Debtors");
    const std::int64_t supplier = ledger("Kaveri Wholesale", "Sundry Creditors");
    classic("Sales", 20260605, debtor, sales_ledger(), 4800000);
    classic("Purchase", 20260606, supplier, ledger("Goods Bought", "Purchase Accounts"), -3700000);
    classic("Payment", 20260607, ledger("Shop Rent", "Indirect Expenses"), books().ledger_by_name("Cash")->id,
            1500000);
    mui::Home& home = this->home();
    EXPECT_EQ(home.data.gross_profit, 1100000);
    EXPECT_EQ(home.data.net_profit, -400000);
    EXPECT_EQ(drawn("Gross margin 22.9%   |   Net -8.3% of sales").size(), 1u);
}

// The gathering read a part a step (the month's figures, the party list a
// ledger at a time) gives what the whole readings give: the month figures,
// the newest eight of the whole transaction list and the five largest
// debtors, on books with cancelled and optional vouchers, ties by date and
// more vouchers than the recent card shows.
TEST_F(MdashHome, FiguresGatheredInStepsAreTheWholeReadings) {
    Books& b = books();
    std::vector<std::int64_t> debtors;
    for (int i = 0; i < 9; ++i)
        debtors.push_back(
            ledger("Debtor " + std::to_string(i), "Sundry Debtors", i % 3 == 0 ? 10000 * i : 0, i % 2 == 0));
    const std::int64_t supplier = ledger("Supplier", "Sundry Creditors", -50000);
    const std::int64_t purchases = ledger("Purchases", "Purchase Accounts");
    const std::int64_t cash = b.ledger_by_name("Cash")->id;
    for (int k = 0; k < 40; ++k) {
        const int date = 20260401 + (k % 6) * 100 + 1 + (k * 7) % 27;
        const std::int64_t party = debtors[static_cast<std::size_t>(k) % debtors.size()];
        const std::int64_t id = classic("Sales", date, party, sales_ledger(), 10000 + 1000 * k,
                                        k % 2 == 0 ? "S" + std::to_string(k) : "");
        if (k % 11 == 3) b.cancel_voucher(id);
        if (k % 13 == 5) exec_sql(b.db, "UPDATE vouchers SET optional=1 WHERE id=" + std::to_string(id));
        if (k % 4 == 1) classic("Receipt", date, party, cash, -5000, k % 2 == 0 ? "S" + std::to_string(k - 1) : "",
                                "Agst Ref");
    }
    classic("Purchase", 20260910, supplier, purchases, -70000);
    classic("Sales", 20260914, debtors[1], sales_ledger(), 3300);
    classic("Sales", 20260914, debtors[2], sales_ledger(), 4400);

    const std::size_t kept = quick::party_balance_step_ledgers();
    quick::party_balance_step_ledgers() = 1;
    mui::HomeWork work(b, 20260914);
    StepState st;
    int steps = 0;
    while (work.step(st)) ++steps;
    quick::party_balance_step_ledgers() = kept;
    const mui::HomeFigures& got = work.result();
    EXPECT_GT(steps, quick::kMonthFigureParts);

    const quick::MonthFigures whole = quick::month_figures(b, 20260914);
    EXPECT_EQ(got.figures.receivables, whole.receivables);
    EXPECT_EQ(got.figures.payables, whole.payables);
    EXPECT_EQ(got.figures.sales, whole.sales);
    EXPECT_EQ(got.figures.purchases, whole.purchases);
    EXPECT_EQ(got.figures.expenses, whole.expenses);
    EXPECT_EQ(got.figures.cash, whole.cash);
    EXPECT_EQ(got.figures.bank, whole.bank);
    EXPECT_EQ(got.figures.stock_value, whole.stock_value);
    EXPECT_EQ(got.figures.months, whole.months);
    EXPECT_EQ(got.figures.purchases, 70000);

    std::vector<quick::Txn> list = quick::txn_list(b, b.company.books_from, 99991231, "", 0);
    ASSERT_GT(list.size(), 8u);
    list.resize(8);
    ASSERT_EQ(got.recent.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got.recent[i].id, list[i].id);
        EXPECT_EQ(got.recent[i].amount, list[i].amount);
        EXPECT_EQ(got.recent[i].pending, list[i].pending);
        EXPECT_EQ(got.recent[i].status, list[i].status);
        EXPECT_EQ(got.recent[i].party, list[i].party);
    }

    std::vector<mui::HomeLine> owes;
    for (const quick::PartyRow& p : quick::party_list(b, 20260914))
        if (p.balance > 0) owes.emplace_back(p.name, p.balance);
    std::stable_sort(owes.begin(), owes.end(),
                     [](const mui::HomeLine& x, const mui::HomeLine& y) { return x.second > y.second; });
    owes.resize(5);
    EXPECT_EQ(got.owes, owes);
    EXPECT_TRUE(got.owes_note.empty()) << got.owes_note;
}

// The stock walk of the home's stock card: a call that reads no line (the
// two that set the walk up, those that store its edges) ends its step, even
// with a step's time of a minute, and the value is the whole reading's.
TEST_F(MdashHome, TheStockWalksCallsThatReadNoLineEndTheirStep) {
    const std::chrono::milliseconds kept = std::exchange(mui::home_step_time(), std::chrono::minutes(1));
    Books& b = books();
    const std::int64_t buyer = ledger("Buyer", "Sundry Debtors");
    const std::int64_t seller = ledger("Seller", "Sundry Creditors");
    std::vector<std::int64_t> items;
    for (int i = 0; i < 3; ++i) items.push_back(goods("Item " + std::to_string(i), 100));
    for (int k = 0; k < 12; ++k) {
        quick_doc(quick::kPurchase, seller, 20260405 + (k % 5) * 100, items[static_cast<std::size_t>(k) % 3], 20, 80);
        quick_doc(quick::kSale, buyer, 20260410 + (k % 5) * 100, items[static_cast<std::size_t>(k) % 3], 5, 100);
    }
    mui::HomeWork work(b, 20260914);
    StepState st;
    int stock_steps = 0;
    while (work.step(st))
        if (st.text.rfind("Stock values", 0) == 0) ++stock_steps;
    mui::home_step_time() = kept;
    // The walk made, then set up in two steps of their own; its lines are
    // read in the step after them.
    EXPECT_EQ(stock_steps, 3);
    EXPECT_EQ(work.result().figures.stock_value, quick::month_figures(b, 20260914).stock_value);
    EXPECT_NE(work.result().figures.stock_value, 0);
}

// The best sellers of the month so far, read a day a step (a step's time
// set to nothing here): the five items of the largest sales, of equal sales
// the item made first; sales of another month, a cancelled sale and a
// purchase left out.
TEST_F(MdashHome, BestSellersAreReadADayAStep) {
    const NoStepTime step_time;
    Books& b = books();
    const std::int64_t buyer = ledger("Buyer", "Sundry Debtors");
    const std::int64_t seller = ledger("Seller", "Sundry Creditors");
    std::vector<std::int64_t> items;
    for (int i = 0; i < 7; ++i) items.push_back(goods("Item " + std::to_string(i), 100));
    quick_doc(quick::kSale, buyer, 20260902, items[0], 5, 100);
    quick_doc(quick::kSale, buyer, 20260905, items[0], 2, 100);
    quick_doc(quick::kSale, buyer, 20260903, items[1], 7, 100);
    quick_doc(quick::kSale, buyer, 20260910, items[2], 9, 100);
    quick_doc(quick::kSale, buyer, 20260914, items[3], 1, 100);
    quick_doc(quick::kSale, buyer, 20260911, items[4], 3, 100);
    quick_doc(quick::kSale, buyer, 20260912, items[5], 2, 100);
    quick_doc(quick::kSale, buyer, 20260831, items[6], 50, 100);
    b.cancel_voucher(quick_doc(quick::kSale, buyer, 20260913, items[6], 40, 100));
    quick_doc(quick::kPurchase, seller, 20260904, items[3], 30, 100);

    mui::HomeWork work(b, 20260914);
    StepState st;
    int days = 0;
    while (work.step(st))
        if (st.text == "Best sellers") ++days;
    // A step a day of the fourteen so far.
    EXPECT_EQ(days, 14);
    const std::vector<HomeLine> best{{"Item 2", 90000}, {"Item 0", 70000}, {"Item 1", 70000},
                                     {"Item 4", 30000}, {"Item 5", 20000}};
    EXPECT_EQ(work.result().best, best);
    EXPECT_TRUE(work.result().best_note.empty()) << work.result().best_note;
}

// The month's figures after the balances, read a day a step (a step's time
// set to nothing here): the purchases and the expenses of each day of the
// month so far, then the net sales of the six months, the date's own month
// to its end; together they are what one reading of the figures gives.
TEST_F(MdashHome, MonthFiguresAreReadADayAStep) {
    const NoStepTime step_time;
    Books& b = books();
    const std::int64_t buyer = ledger("Buyer", "Sundry Debtors");
    const std::int64_t seller = ledger("Seller", "Sundry Creditors");
    const std::int64_t purchases = ledger("Purchases", "Purchase Accounts");
    const std::int64_t rent = ledger("Rent", "Indirect Expenses");
    const std::int64_t cash = b.ledger_by_name("Cash")->id;
    classic("Sales", 20260815, buyer, sales_ledger(), 4000);
    classic("Sales", 20260902, buyer, sales_ledger(), 10000);
    classic("Sales", 20260914, buyer, sales_ledger(), 2000);
    classic("Sales", 20260920, buyer, sales_ledger(), 700);  // after the date: in the month's line only
    classic("Credit Note", 20260905, buyer, sales_ledger(), -1500);
    classic("Purchase", 20260903, seller, purchases, -7000);
    classic("Purchase", 20260915, seller, purchases, -900);  // after the date
    classic("Debit Note", 20260910, seller, purchases, 1000);
    classic("Payment", 20260904, rent, cash, 2500);
    classic("Payment", 20260913, rent, cash, 500);
    classic("Payment", 20260830, rent, cash, 800);  // last month

    mui::HomeWork work(b, 20260914);
    StepState st;
    std::vector<std::string> texts;
    while (work.step(st)) texts.push_back(st.text);
    const auto seen = [&](const std::string& text) {
        return std::find(texts.begin(), texts.end(), "The month's figures: " + text) != texts.end();
    };
    // A step a day: fourteen days of purchases, then of expenses, and the
    // thirty days of September's sales.
    EXPECT_TRUE(seen("1 of 9, 13 days read"));
    EXPECT_FALSE(seen("1 of 9, 14 days read"));
    EXPECT_TRUE(seen("2 of 9, 13 days read"));
    EXPECT_FALSE(seen("2 of 9, 14 days read"));
    EXPECT_TRUE(seen("8 of 9, 29 days read"));
    EXPECT_FALSE(seen("8 of 9, 30 days read"));

    const quick::MonthFigures& got = work.result().figures;
    const quick::MonthFigures whole = quick::month_figures(b, 20260914);
    EXPECT_EQ(got.purchases, whole.purchases);
    EXPECT_EQ(got.expenses, whole.expenses);
    EXPECT_EQ(got.sales, whole.sales);
    EXPECT_EQ(got.months, whole.months);
    EXPECT_EQ(got.purchases, 7000 - 1000);
    EXPECT_EQ(got.expenses, 2500 + 500);
    EXPECT_EQ(got.sales, 10000 + 2000 - 1500);
    ASSERT_EQ(got.months.size(), 6u);
    EXPECT_EQ(got.months[4], HomeLine("Aug", 4000));
    EXPECT_EQ(got.months[5], HomeLine("Sep", 10000 + 2000 + 700 - 1500));
}

TEST_F(MdashHome, GathersOncePerRefreshAndReadsNothingWhilePainting) {
    const std::int64_t ravi = ledger("Ravi Stores", "Sundry Debtors", 0, true);
    classic("Sales", 20260605, ravi, sales_ledger(), 500000, "S1");
    mui::Home& home = this->home();
    EXPECT_EQ(home.gatherings, 1);
    {
        modern_test::StatementCount count(books().db.handle());
        for (int i = 0; i < 30; ++i) {
            h.move(h.app().sidebar_w + 40 + i * 30, 150 + i * 20);
            h.repaint();
        }
        h.wheel(-120);
        h.repaint();
        h.wheel(120);
        h.repaint();
        EXPECT_EQ(count.count(), 0);
    }
    EXPECT_EQ(home.gatherings, 1);
    h.press(plat::VK_F5, false, true);
    h.repaint();
    EXPECT_EQ(home.gatherings, 2);
    home.refresh();
    h.repaint();
    h.repaint();
    EXPECT_EQ(home.gatherings, 3);
}

TEST_F(MdashHome, ALongGatheringRunsBehindTheProgressScreen) {
    const std::int64_t ravi = ledger("Ravi Stores", "Sundry Debtors", 0, true);
    classic("Sales", 20260605, ravi, sales_ledger(), 500000, "S1");
    mui::home_step_vouchers() = 1;  // counts as a large company: nothing is gathered inside the paint
    App& a = h.app();
    a.show_section("home");
    h.repaint();
    EXPECT_EQ(h.top_title(), "Working out the dashboard");
    finish_steps();
    auto* home = dynamic_cast<mui::Home*>(a.top_screen());
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(home->loaded);
    EXPECT_EQ(home->gatherings, 1);  // coming back on top did not start it again
    EXPECT_EQ(home->data.figures.receivables, 500000);
    EXPECT_EQ(home->data.ageing[0], 500000);

    // A small company slower than the paint's budget hands the rest over too.
    mui::home_step_vouchers() = 1000000;
    mui::home_inline_budget_ms() = 0;
    home->refresh();
    h.repaint();
    ASSERT_EQ(h.top_title(), "Working out the dashboard");
    finish_steps();
    EXPECT_EQ(home->gatherings, 2);
    EXPECT_EQ(home->data.ageing[0], 500000);

    // Stopped: the page says the figures were not worked out, never zeros.
    mui::home_step_vouchers() = 1;
    home->refresh();
    h.repaint();
    ASSERT_EQ(h.top_title(), "Working out the dashboard");
    h.press(plat::VK_ESCAPE);
    h.type("y");
    h.repaint();
    ASSERT_EQ(a.top_screen(), home);
    EXPECT_TRUE(home->loaded);
    EXPECT_EQ(drawn("The figures were not worked out - Alt+F5 works them out again").size(), 1u);
    EXPECT_TRUE(drawn("Nobody owes you").empty());
    // Profit, owes, best, ageing and dues; no branches card without branches.
    EXPECT_EQ(drawn("Not worked out: the gathering was stopped").size(), 5u);
}

// The paint's budget is counted on the window's clock, not on the real one: a
// gathering that takes longer than the budget by the real clock (a busy
// machine) while the window's clock stands still is done inside the paint,
// and nothing is put over the home.
TEST_F(MdashHome, ThePaintsBudgetIsCountedOnTheWindowsClock) {
    const std::int64_t ravi = ledger("Ravi Stores", "Sundry Debtors", 0, true);
    classic("Sales", 20260605, ravi, sales_ledger(), 500000, "S1");
    mui::Home& home = this->home();
    mui::home_inline_budget_ms() = 50;
    // The dues part reads the salaries; here that takes twice the budget.
    mui::payroll_hooks().salary_rows = [](Books&, int, int, std::int64_t) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return std::vector<mui::SalaryRow>{};
    };
    const int gatherings = home.gatherings;
    const std::uint32_t tick = h.now();
    home.refresh();
    h.repaint();
    EXPECT_EQ(h.now(), tick);
    EXPECT_FALSE(step_run_showing(h.app())) << h.top_title();
    EXPECT_EQ(h.app().top_screen(), &home);
    EXPECT_TRUE(home.loaded);
    EXPECT_EQ(home.gatherings, gatherings + 1);
    EXPECT_EQ(home.data.ageing[0], 500000);
}

TEST_F(MdashHome, FiguresThatCannotBeReadAreSaidSoOnceNotAskedForAtEveryPaint) {
    exec_sql(books().db, "DROP TABLE inv");
    mui::Home& home = this->home();
    EXPECT_TRUE(home.loaded);
    EXPECT_EQ(home.gatherings, 1);
    EXPECT_NE(home.data.page_note.find("Not worked out: "), std::string::npos);
    EXPECT_EQ(drawn(home.data.page_note).size(), 6u);  // the header and each card that has none
    EXPECT_TRUE(drawn("\u20b9 0.00").empty());  // no zeros that read as figures
    modern_test::StatementCount count(books().db.handle());
    for (int i = 0; i < 5; ++i) {
        h.move(h.app().sidebar_w + 100 + i * 50, 200);
        h.repaint();
    }
    EXPECT_EQ(count.count(), 0);
    EXPECT_EQ(home.gatherings, 1);
}

TEST_F(MdashHome, KeysOpenTheirEntriesAndLeaveOthersAlone) {
    struct Case {
        const char* name;
        Key key;
        bool taken;
        const char* call;
    };
    const auto k = [](int vk, bool ctrl, bool alt, char16_t ch = 0) {
        Key key = key_of(vk, ctrl, alt);
        key.ch = ch;
        return key;
    };
    const Case cases[] = {
        {"Alt+S", k('S', false, true), true, "doc 0 0"},
        {"Alt+P", k('P', false, true), true, "doc 1 0"},
        {"Alt+I", k('I', false, true), true, "money in 0 0"},
        {"Alt+O", k('O', false, true), true, "money out 0 0"},
        {"Alt+E", k('E', false, true), true, "money expense 0 0"},
        {"Ctrl+Alt+S", k('S', true, true), false, ""},
        {"typed s", k(0, false, false, u's'), false, ""},
        {"plain S key", k('S', false, false), false, ""},
        {"Ctrl+F12", k(plat::VK_F12, true, false), false, ""},
    };
    mui::Home& home = this->home();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        EXPECT_EQ(home.on_key(c.key), c.taken);
        EXPECT_EQ(calls.empty() ? std::string() : calls[0], c.call);
    }
    EXPECT_TRUE(home.on_key(k(plat::VK_F12, false, false)));
    EXPECT_EQ(h.app().section, "settings");
}

TEST_F(MdashHome, ButtonsAndTheAddMenuOpenTheirForms) {
    struct Case {
        const char* button;
        const char* row;  // the menu row, or null for a header button
        const char* call;
    };
    const Case cases[] = {
        {"+ Add Sale", nullptr, "doc 0 0"},
        {"+ Add Purchase", nullptr, "doc 1 0"},
        {"Transfer", nullptr, "transfer 0"},
        {"+ Add More", "Payment-In", "money in 0 0"},
        {"+ Add More", "Payment-Out", "money out 0 0"},
        {"+ Add More", "Expense", "expense 0"},
        {"+ Add More", "Asset Purchase", "asset 0"},
        {"+ Add More", "Transfer (cash / bank / staff)  F4", "transfer 0"},
        {"+ Add More", "Journal  F7", "journal 0"},
        {"+ Add More", "Sale Return / Credit Note", "doc 2 0"},
        {"+ Add More", "Purchase Return / Debit Note", "doc 3 0"},
    };
    home();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + (c.row ? c.row : ""));
        calls.clear();
        ASSERT_TRUE(click_text(c.button));
        if (c.row) {
            EXPECT_EQ(h.top_title(), "Add");
            ASSERT_TRUE(click_text(c.row));
        }
        EXPECT_EQ(h.top_title(), "Home");  // the menu popped itself first
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0], c.call);
    }
    // The master rows open the Modern party and item forms.
    for (const char* row : {"Party", "Item"}) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(click_text("+ Add More"));
        ASSERT_TRUE(click_text(row));
        EXPECT_NE(h.top_title(), "Add");
        EXPECT_NE(h.top_title(), "Home");
        h.app().go_home();
        h.repaint();
    }
}

TEST_F(MdashHome, CardsAndRowsOpenTheirSections) {
    struct Case {
        const char* text;
        const char* section;
    };
    const Case cases[] = {
        {"You'll Receive", "parties"},      {"You'll Pay", "parties"},         {"Sale (this month)", "sale"},
        {"Purchase (this month)", "purchase"}, {"Expenses (this month)", "expenses"}, {"Cash in hand", "cashbank"},
        {"Bank balance", "cashbank"},        {"Stock value", "items"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        home();
        ASSERT_TRUE(click_text(c.text));
        EXPECT_EQ(h.app().section, c.section);
    }
    // A role without the section's right is refused by the App.
    log_in_with({"sales"});
    home();
    EXPECT_EQ(drawn("Hello, clerk").size(), 1u);
    ASSERT_TRUE(click_text("Purchase (this month)"));
    EXPECT_EQ(h.app().section, "home");
    EXPECT_TRUE(h.status_error());
}

TEST_F(MdashHome, RecentRowsAndListCardsOpenVouchersAndReports) {
    const std::int64_t ravi = ledger("Ravi Stores", "Sundry Debtors", 0, true);
    const std::int64_t sale = classic("Sales", 20260605, ravi, sales_ledger(), 500000, "S1");
    mui::Home& home = this->home();
    // The row of the latest transaction, scrolled into view, opens it in its form.
    for (int i = 0; i < 30; ++i) h.wheel(-120);
    h.repaint();
    ASSERT_GT(home.scroll, 0);
    ASSERT_TRUE(click_text("5-Jun-26"));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "doc 0 " + std::to_string(sale));

    // The list cards open their reports in the Modern viewer.
    struct Case {
        const char* card;
        const char* key;
        int from, to;
        const char* sub;
    };
    const Case cases[] = {
        {"Who owes the most", "receivable", 20260401, 20260614, ""},
        {"Due soon (GST, TDS, PF, ESI, salary)", "stattrack", 20260401, 20270331, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.card);
        this->home();
        ASSERT_TRUE(click_text(c.card));
        auto* viewer = dynamic_cast<mui::MReport*>(h.app().top_screen());
        ASSERT_NE(viewer, nullptr) << h.status();
        EXPECT_EQ(viewer->query.key, c.key);
        EXPECT_EQ(viewer->query.from, c.from);
        EXPECT_EQ(viewer->query.to, c.to);
        EXPECT_EQ(viewer->query.sub, c.sub);
    }
    // A role without the reports right gets the refusal, no viewer.
    log_in_with({"sales"});
    this->home();
    ASSERT_TRUE(click_text("Who owes the most"));
    EXPECT_EQ(dynamic_cast<mui::MReport*>(h.app().top_screen()), nullptr);
    EXPECT_TRUE(h.status_error());
}

}  // namespace
}  // namespace mdash_test
