// The dashboard: the period it compares with, compared lines and their
// colours, the top lists (ties by id, shares that cannot overflow), the
// figures of a small company against the vouchers read one by one, and the
// figures of a large company worked out behind the progress screen.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <utility>

#include "app/joins.h"
#include "app/progress_screen.h"
#include "foundation/util.h"
#include "reports/dashboard.h"
#include "reports/statement_steps.h"
#include "reports/screen.h"
#include "tests/books/voucher_fixture.h"
#include "tests/reports/fixture.h"
#include "tests/support/app_harness.h"

using namespace reports;

namespace {

TEST(DashboardPeriod, WholeMonthsAgainstWholeMonthsElseAsManyDays) {
    struct Case {
        int from, to, before_from, before_to;
    } cases[] = {
        {20260401, 20270331, 20250401, 20260331},  // a financial year against the one before
        {20270301, 20270331, 20270201, 20270228},  // a month against the shorter month before
        {20260401, 20260630, 20260101, 20260331},  // a quarter across the year end
        {20270115, 20270214, 20261215, 20270114},  // 31 days against 31 days
        {20270310, 20270319, 20270228, 20270309},  // ten days
        {20100102, 20261231, 19990120, 20100101},  // beyond 4000 days: 4000 days before
        {20270405, 20270310, 20270405, 20270404},  // from after to: nothing before
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " " + std::to_string(c.to));
        int bf = 0, bt = 0;
        comparison_period(c.from, c.to, bf, bt);
        EXPECT_EQ(bf, c.before_from);
        EXPECT_EQ(bt, c.before_to);
    }
}

TEST(DashboardRows, ComparedLinesShowChangeAndColourEveryRiseAndFall) {
    struct Case {
        const char* name;
        std::int64_t now, before;
        bool money;
        std::vector<std::string> cells;
        const char* colours;
    } cases[] = {
        {"new", 100000, 0, true, {"x", "1,000.00", "0.00", "+1,000.00", "new"}, "   gg"},
        {"both zero", 0, 0, true, {"x", "0.00", "0.00", "0.00", ""}, "     "},
        {"a fall", 9000, 10000, true, {"x", "90.00", "100.00", "(-)10.00", "-10.0%"}, "   rr"},
        {"a smaller loss", -5000, -10000, true, {"x", "(-)50.00", "(-)100.00", "+50.00", "+50.0%"}, "   gg"},
        {"no change", 700, 700, true, {"x", "7.00", "7.00", "0.00", "+0.0%"}, "     "},
        {"a count", 1234, 1222, false, {"x", "1,234", "1,222", "+12", "+1.0%"}, "   gg"},
        {"a count falling", 0, 3, false, {"x", "0", "3", "-3", "-100.0%"}, "   rr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RSection s;
        comparison_row(s, "x", c.now, c.before, "pl", c.money);
        ASSERT_EQ(s.rows.size(), 1u);
        EXPECT_EQ(s.rows[0].cells, c.cells);
        EXPECT_EQ(s.rows[0].colours, c.colours);
        EXPECT_EQ(s.rows[0].link, "pl");
        EXPECT_FALSE(s.rows[0].bold);
    }
    // The change of two extreme figures is held at the bound, not wrapped.
    RSection s;
    comparison_row(s, "x", 9000000000000000000LL, -9000000000000000000LL, "", true);
    EXPECT_EQ(s.rows[0].cells[3], "+" + format_paise(9000000000000000000LL));
}

class TopList : public vt::Company {};

TEST_F(TopList, FiveLargestWithTiesByIdAndSharesOfSales) {
    std::vector<std::pair<std::int64_t, std::int64_t>> pairs;
    std::vector<std::int64_t> ids;
    for (int k = 0; k < 7; ++k) ids.push_back(ledger("Party " + std::to_string(k), "Sundry Debtors"));
    // Values 100, 300, 300, 200, 50, 300, 10 (rupees); party 0 sold 250.
    const std::int64_t values[] = {10000, 30000, 30000, 20000, 5000, 30000, 1000};
    for (int k = 0; k < 7; ++k) pairs.emplace_back(ids[k], values[k]);
    pairs.emplace_back(0, 25000);
    std::sort(pairs.begin(), pairs.end());
    RSection s;
    top_list(s, b, "TOP CUSTOMERS (sales value, share)", pairs, {}, 200000, false);
    ASSERT_EQ(s.rows.size(), 6u);
    EXPECT_EQ(s.rows[0].cells, (std::vector<std::string>{"TOP CUSTOMERS (sales value, share)", "", "", "", ""}));
    EXPECT_TRUE(s.rows[0].bold);
    const std::vector<std::vector<std::string>> expected = {
        {"  Party 1", "300.00", "", "", "15.00%"}, {"  Party 2", "300.00", "", "", "15.00%"},
        {"  Party 5", "300.00", "", "", "15.00%"}, {"  ", "250.00", "", "", "12.50%"},
        {"  Party 3", "200.00", "", "", "10.00%"},
    };
    const std::vector<std::string> links = {link_key("ledger", ids[1]), link_key("ledger", ids[2]),
                                            link_key("ledger", ids[5]), "ledger:0", link_key("ledger", ids[3])};
    for (std::size_t k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(s.rows[k + 1].cells, expected[k]);
        EXPECT_EQ(s.rows[k + 1].link, links[k]);
    }
    // Nothing at all for an empty list; no share without sales.
    RSection empty;
    top_list(empty, b, "TOP ITEMS (taxable value, quantity, share)", {}, {}, 100, true);
    EXPECT_TRUE(empty.rows.empty());
    RSection no_sales;
    top_list(no_sales, b, "x", {{ids[0], 500}}, {}, 0, false);
    EXPECT_EQ(no_sales.rows[1].cells[4], "");
}

TEST_F(TopList, ItemsShowQuantityAndLargeSharesDoNotOverflow) {
    const std::int64_t bolt = item("Bolt");
    exec_sql(b.db, "INSERT OR IGNORE INTO units(symbol) VALUES('Nos'); UPDATE items SET unit=(SELECT id FROM units WHERE symbol='Nos') WHERE id=" +
                       std::to_string(bolt));
    b.load_masters();
    // 4,00,00,00,00,00,00,000.00 of 5,00,00,00,00,00,00,000.00: x 10000 would pass 2^63.
    const std::int64_t value = 400000000000000000LL, sales = 500000000000000000LL;
    std::map<std::int64_t, ItemTally> items{{bolt, ItemTally{2.5, value}}};
    RSection s;
    top_list(s, b, "TOP ITEMS (taxable value, quantity, share)", {{bolt, value}}, items, sales, true);
    ASSERT_EQ(s.rows.size(), 2u);
    EXPECT_EQ(s.rows[1].cells, (std::vector<std::string>{"  Bolt", format_paise(value), "2.5 Nos", "", "80.00%"}));
    EXPECT_EQ(s.rows[1].link, link_key("item", bolt));
}

// A quarter of trading against the quarter before.
class Dashboard : public vt::Company {
public:
    std::int64_t igst = 0, charges = 0, debtor2 = 0, advance = 0, widget = 0;

    void SetUp() override {
        vt::Company::SetUp();
        forget_figures();
        forget_dashboards();
        igst = ledger("IGST", "Duties & Taxes");
        exec_sql(b.db, "UPDATE ledgers SET duty_head='IGST' WHERE id=" + std::to_string(igst));
        charges = ledger("BANK-CHARGES A/c", "Indirect Expenses");
        debtor2 = ledger("Kiran & Sons", "Sundry Debtors");
        advance = ledger("Advance Party", "Sundry Debtors");
        widget = item("Widget", "FIFO");
        // The quarter before: buy 10 widgets, sell 2, pay bank charges.
        Voucher buy = invoice("Purchase", 20260705, creditor, widget, 10, 50000);
        buy.entries[0].amount = -59000;
        buy.entries.push_back(entry(igst, 9000));
        save(buy);
        save(with_tax(invoice("Sales", 20260810, debtor, widget, 2, 20000), 3600));
        save(voucher("Payment", 20260820, {{charges, 500}, {bank, -500}}));
        // This quarter.
        save(with_tax(invoice("Sales", 20261005, debtor, widget, 3, 36000), 6480));
        save(invoice("Sales", 20261010, debtor2, widget, 1, 15000));
        save(voucher("Sales", 20261015, {{debtor2, 8000}, {sales, -8000}}, debtor2));
        save(voucher("Sales", 20261020, {{cash, 5000}, {sales, -5000}}));
        Voucher optional = invoice("Sales", 20261025, debtor, widget, 1, 99900);
        optional.optional = true;
        save(optional);
        b.cancel_voucher(save(invoice("Sales", 20261030, debtor, widget, 1, 88800)));
        save(voucher("Receipt", 20261105, {{bank, 30000}, {debtor, -30000}}, debtor));
        save(voucher("Payment", 20261110, {{expense, 4000}, {cash, -4000}}));
        save(voucher("Receipt", 20261115, {{bank, 2000}, {advance, -2000}}, advance));
    }

    static Entry entry(std::int64_t ledger, std::int64_t amount) {
        Entry e;
        e.ledger = ledger;
        e.amount = amount;
        return e;
    }
    Voucher with_tax(Voucher v, std::int64_t tax) {
        v.entries[0].amount += tax;
        v.entries.push_back(entry(igst, -tax));
        return v;
    }

    RTable run(int from, int to) {
        RQuery q;
        q.key = "dashboard";
        q.from = from;
        q.to = to;
        return run_report(b, q);
    }
    static const RRow* row(const RTable& t, const std::string& label) {
        for (const RRow& r : t.sections.at(0).rows)
            if (r.cells[0] == label) return &r;
        return nullptr;
    }
};

TEST_F(Dashboard, FiguresOfTheQuarterAgainstTheQuarterBefore) {
    const RTable t = run(20261001, 20261231);
    EXPECT_EQ(t.title, "Dashboard");
    EXPECT_EQ(t.subtitle, "Test Traders   1-Oct-26 to 31-Dec-26   against   1-Jul-26 to 30-Sep-26");
    ASSERT_EQ(t.sections.size(), 1u);
    EXPECT_EQ(t.sections[0].headers,
              (std::vector<std::string>{"Figure", "This Period", "Period Before", "Change", "Change %"}));
    struct Case {
        const char* label;
        std::vector<std::string> cells;  // after the label
        const char* link;
    } cases[] = {
        {"Sales", {"640.00", "200.00", "+440.00", "+220.0%"}, "register~Sales"},
        {"Purchases", {"0.00", "500.00", "(-)500.00", "-100.0%"}, "register~Purchase"},
        // Opening 8 widgets at 50.00, closing 4: 200.00 + 640.00 - 400.00.
        {"Gross Profit", {"440.00", "100.00", "+340.00", "+340.0%"}, "pl"},
        {"Net Profit", {"400.00", "95.00", "+305.00", "+321.1%"}, "pl"},
        {"Gross Profit % of sales", {"68.75%", "50.00%", "", ""}, ""},
        {"Sales invoices", {"4", "1", "+3", "+300.0%"}, ""},
        {"Average sale", {"160.00", "200.00", "(-)40.00", "-20.0%"}, ""},
        {"Receipts", {"320.00", "0.00", "+320.00", "new"}, ""},
        {"Payments", {"40.00", "5.00", "+35.00", "+700.0%"}, ""},
        {"Cash", {"10.00", "0.00", "+10.00", "new"}, "cashbank"},
        {"Bank", {"315.00", "(-)5.00", "+320.00", "+6400.0%"}, "cashbank"},
        {"Receivables (Sundry Debtors)", {"590.80", "236.00", "+354.80", "+150.3%"}, "receivable"},
        // The advance received counts as payable, not as less receivable.
        {"Payables (Sundry Creditors)", {"610.00", "590.00", "+20.00", "+3.4%"}, "payable"},
        {"Closing Stock", {"200.00", "400.00", "(-)200.00", "-50.0%"}, "stock"},
        {"Output tax (on sales)", {"64.80", "36.00", "+28.80", "+80.0%"}, "gstr3b"},
        {"Input tax (ITC)", {"0.00", "90.00", "(-)90.00", "-100.0%"}, "gstr3b"},
        {"Net GST payable", {"64.80", "(-)54.00", "+118.80", "+220.0%"}, "gstr3b"},
        // Only the quarter before had bank charges: the line still shows.
        {"Bank charges", {"0.00", "5.00", "(-)5.00", "-100.0%"}, ""},
        // Top lists of this quarter: the sale without a party or items is
        // tallied under id 0 at the (missing) party entry's amount.
        {"  Ravi Stores", {"360.00", "", "", "56.25%"}, ""},
        {"  Kiran & Sons", {"230.00", "", "", "35.93%"}, ""},
        {"  ", {"0.00", "", "", "0.00%"}, "ledger:0"},
        {"  Widget", {"510.00", "4", "", "79.68%"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const RRow* r = row(t, c.label);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(std::vector<std::string>(r->cells.begin() + 1, r->cells.end()), c.cells);
        if (*c.link) {
            EXPECT_EQ(r->link, c.link);
        }
    }
    EXPECT_EQ(row(t, "  Ravi Stores")->link, link_key("ledger", debtor));
    EXPECT_EQ(row(t, "  Widget")->link, link_key("item", widget));
    for (const char* heading : {"TRADING", "ACTIVITY", "POSITION AT THE END", "GST",
                                "TOP CUSTOMERS (sales value, share)", "TOP ITEMS (taxable value, quantity, share)"})
        EXPECT_TRUE(row(t, heading) && row(t, heading)->bold) << heading;
    EXPECT_TRUE(t.notes.empty());
    EXPECT_FALSE(t.sections[0].has_total);
}

TEST_F(Dashboard, AggregatesAgreeWithTheVouchersReadOneByOne) {
    // A post-dated sale counts in the top lists, which read every voucher.
    Voucher later = invoice("Sales", 20261220, debtor2, widget, 1, 12300);
    later.postdated = true;
    b.working_date = 20261201;
    save(later);
    for (auto [from, to] : {std::pair{20261001, 20261231}, std::pair{20260401, 20270331}, std::pair{20260815, 20261016}}) {
        SCOPED_TRACE(std::to_string(from) + " " + std::to_string(to));
        SalesTallies want;
        DashboardFigures activity;
        for (const VoucherRow& r : b.voucher_register(from, to, "", 0, 0)) {
            if (r.optional || r.cancelled) continue;
            const std::int64_t amount = std::max(r.debit, r.credit);
            if (r.base == "Receipt") ++activity.receipt_count, activity.receipts += amount;
            if (r.base == "Payment") ++activity.payment_count, activity.payments += amount;
            if (r.base == "Purchase") ++activity.purchase_count;
            if (r.base != "Sales") continue;
            ++activity.sales_count;
            const Voucher v = b.load_voucher(r.id);
            std::int64_t value = 0;
            for (const Entry& e : v.entries)
                for (const InvLine& l : e.inv) {
                    want.items[l.item].quantity += l.qty;
                    want.items[l.item].value += l.amount;
                    value += l.amount;
                }
            if (value == 0)
                for (const Entry& e : v.entries)
                    if (e.ledger == v.party) value = e.amount;
            want.customers[v.party] += value;
        }
        const SalesTallies got = sales_tallies(b, from, to);
        EXPECT_EQ(got.customers, want.customers);
        ASSERT_EQ(got.items.size(), want.items.size());
        for (const auto& [id, t] : want.items) {
            EXPECT_DOUBLE_EQ(got.items.at(id).quantity, t.quantity);
            EXPECT_EQ(got.items.at(id).value, t.value);
        }
        const DashboardFigures f = dashboard_figures(b, from, to);
        EXPECT_EQ(f.sales_count, activity.sales_count);
        EXPECT_EQ(f.purchase_count, activity.purchase_count);
        EXPECT_EQ(f.receipt_count, activity.receipt_count);
        EXPECT_EQ(f.payment_count, activity.payment_count);
        EXPECT_EQ(f.receipts, activity.receipts);
        EXPECT_EQ(f.payments, activity.payments);
    }
}

TEST_F(Dashboard, PeriodsBeforeTheBooksAndWithoutSales) {
    // Before the books began every figure is zero, but the top lists still
    // tally the vouchers dated in the period.
    const RTable t = run(20250101, 20250331);
    EXPECT_EQ(row(t, "Sales")->cells[1], "0.00");
    EXPECT_EQ(row(t, "TOP CUSTOMERS (sales value, share)"), nullptr);
    EXPECT_EQ(row(t, "Bank charges"), nullptr);
    // A month without sales vouchers has neither top list.
    const RTable nov = run(20261101, 20261130);
    EXPECT_EQ(row(nov, "TOP CUSTOMERS (sales value, share)"), nullptr);
    EXPECT_EQ(row(nov, "TOP ITEMS (taxable value, quantity, share)"), nullptr);
    EXPECT_EQ(row(nov, "Gross Profit % of sales")->cells[1], "0.00%");
}

TEST_F(Dashboard, RememberedFiguresAreForgottenWhenTheBooksChange) {
    RQuery q;
    q.key = "dashboard";
    q.from = 20261001;
    q.to = 20261231;
    EXPECT_EQ(remembered_dashboard(b, q), nullptr);
    run(q.from, q.to);
    ASSERT_NE(remembered_dashboard(b, q), nullptr);
    EXPECT_EQ(remembered_dashboard(b, q)->now.sales, 64000);
    save(voucher("Sales", 20261201, {{cash, 1000}, {sales, -1000}}));
    EXPECT_EQ(remembered_dashboard(b, q), nullptr);
    EXPECT_EQ(row(run(q.from, q.to), "Sales")->cells[1], "650.00");
    // Another place is another set of figures.
    q.branch = -1;
    EXPECT_EQ(remembered_dashboard(b, q), nullptr);
}

// The report screen on the App: a company above the step limit gets its
// figures behind the progress screen, then shows the report.
class StepScreens : public ::testing::Test {
public:
    testsupport::AppHarness h;
    std::int64_t old_limit = 0;

    void SetUp() override {
        App& app = h.app();
        const std::filesystem::path folder = h.home() / "Data" / "10001";
        std::filesystem::create_directories(folder);
        rt::build_fixture(app.books, (folder / "books.db").string());
        app.company_open = true;
        app.today = 20280331;
        app.books.working_date = 20280331;
        app.period_from = 20270401;
        app.period_to = 20280331;
        forget_figures();
        forget_dashboards();
        old_limit = dashboard_step_vouchers();
        dashboard_step_vouchers() = 10;  // the fixture's two years hold some 200 vouchers
        // The stock walk a few item lines a step, so it spans many steps.
        old_slice = std::exchange(statement_slice_lines(), 7);
        old_time = std::exchange(statement_step_time(), std::chrono::milliseconds(0));
    }
    void TearDown() override {
        dashboard_step_vouchers() = old_limit;
        statement_slice_lines() = old_slice;
        statement_step_time() = old_time;
    }
    std::size_t old_slice = 0;
    std::chrono::milliseconds old_time{0};

    // Opens the report; the progress screen must come first.
    ReportScreen* open(const std::string& key) {
        ReportOpen o;
        o.key = key;
        auto screen = classic_report_screen(h.app(), o);
        if (!screen) return nullptr;
        h.app().push(std::move(screen));
        h.repaint();
        EXPECT_NE(h.top<ProgressScreen>(), nullptr);
        for (int k = 0; k < 2000 && h.top<ProgressScreen>(); ++k) h.advance(50);
        return h.top<ReportScreen>();
    }
    // The table the screen shows equals one built without steps.
    void expect_same_as_direct(ReportScreen* s) {
        const RQuery q = s->query;
        forget_figures();
        forget_dashboards();
        const RTable direct = run_report(h.app().books, q);
        ASSERT_EQ(direct.sections.size(), s->table.sections.size());
        for (std::size_t i = 0; i < direct.sections.size(); ++i) {
            ASSERT_EQ(direct.sections[i].rows.size(), s->table.sections[i].rows.size());
            for (std::size_t k = 0; k < direct.sections[i].rows.size(); ++k)
                EXPECT_EQ(direct.sections[i].rows[k].cells, s->table.sections[i].rows[k].cells);
        }
    }
};

// The top lists are read a few days a step; the sums are those of the whole
// period read at once, for a year, a stretch starting and ending inside its
// months, one day, and 190 years (more stretches than a step run
// cuts).
TEST_F(StepScreens, TopListsReadInPiecesAreTheWholePeriodsSums) {
    Books& b = h.app().books;
    const std::pair<int, int> periods[] = {{20270401, 20280331}, {20270415, 20270520}, {20270407, 20270407},
                                           {19100101, 20991231}};
    for (const auto& [from, to] : periods) {
        SCOPED_TRACE(std::to_string(from) + " " + std::to_string(to));
        RQuery q;
        q.key = "dashboard";
        q.from = from;
        q.to = to;
        DashboardWork work(b, q);
        work.run_all();
        const SalesTallies whole = sales_tallies(b, from, to);
        const SalesTallies& pieces = work.result().tallies;
        EXPECT_EQ(pieces.customers, whole.customers);
        ASSERT_EQ(pieces.items.size(), whole.items.size());
        for (const auto& [item, t] : whole.items) {
            SCOPED_TRACE(item);
            ASSERT_EQ(pieces.items.count(item), 1u);
            EXPECT_EQ(pieces.items.at(item).value, t.value);
            EXPECT_DOUBLE_EQ(pieces.items.at(item).quantity, t.quantity);
        }
    }
    EXPECT_FALSE(sales_tallies(b, 20270401, 20280331).customers.empty());  // the fixture sells in the year
}

// Every figure of the two periods as one line, to compare whole.
std::string figures_text(const DashboardFigures& f) {
    std::string out;
    for (std::int64_t v : {f.sales, f.purchases, f.gross_profit, f.nett_profit, f.indirect_expenses,
                           f.indirect_incomes, f.cash, f.bank, f.receivables, f.payables, f.closing_stock, f.output_tax,
                           f.input_tax, f.bank_charges, std::int64_t{f.sales_count}, std::int64_t{f.purchase_count},
                           std::int64_t{f.receipt_count}, std::int64_t{f.payment_count}, f.receipts, f.payments})
        out += std::to_string(v) + " ";
    return out;
}

// The two periods' figures are worked out a month a step; they are those of
// one call over each whole period, for a year, stretches starting and ending
// inside their months, one day, periods before or across the books' start,
// and one of 190 years (more months than a step run cuts).
TEST_F(StepScreens, PeriodFiguresReadAMonthAStepAreOneCallsFigures) {
    Books& b = h.app().books;
    const std::pair<int, int> periods[] = {{20270401, 20280331}, {20270415, 20270520}, {20270407, 20270407},
                                           {20260401, 20270331}, {20260215, 20260610}, {20270101, 20270331},
                                           {19100101, 20991231}};
    for (const auto& [from, to] : periods) {
        SCOPED_TRACE(std::to_string(from) + " " + std::to_string(to));
        RQuery q;
        q.key = "dashboard";
        q.from = from;
        q.to = to;
        forget_figures();
        DashboardWork work(b, q);
        StepState st;
        int steps = 0;
        while (work.step(st)) {
            ++steps;
            EXPECT_LE(st.done, st.total);
        }
        EXPECT_EQ(st.done, st.total);
        int before_from = 0, before_to = 0;
        comparison_period(from, to, before_from, before_to);
        forget_figures();
        EXPECT_EQ(figures_text(work.result().now), figures_text(dashboard_figures(b, from, to)));
        EXPECT_EQ(figures_text(work.result().before), figures_text(dashboard_figures(b, before_from, before_to)));
    }
    // The year's vouchers are counted, so a month left out or counted twice shows.
    const DashboardFigures year = dashboard_figures(b, 20270401, 20280331);
    EXPECT_GT(year.sales_count, 0);
    EXPECT_GT(year.receipt_count + year.payment_count, 0);
}

TEST_F(StepScreens, TheDashboardShowsItsFiguresAndDrillsIntoTheSalesRegister) {
    ReportScreen* s = open("dashboard");
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->error_text.empty()) << s->error_text;
    ASSERT_EQ(s->table.sections.size(), 1u);
    EXPECT_TRUE(h.drawn_text_contains("POSITION AT THE END"));
    expect_same_as_direct(s);
    // Enter on Sales opens the sales register.
    h.press(plat::VK_DOWN);
    h.press(plat::VK_RETURN);
    ReportScreen* reg = h.top<ReportScreen>();
    ASSERT_NE(reg, s);
    EXPECT_EQ(reg->query.key, "register");
    EXPECT_EQ(reg->query.sub, "Sales");
}

TEST_F(StepScreens, TheRatiosShowTheirTwoSections) {
    ReportScreen* s = open("ratio");
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->error_text.empty()) << s->error_text;
    ASSERT_EQ(s->table.sections.size(), 2u);
    EXPECT_TRUE(h.drawn_text_contains("Recv. Turnover in days"));
    expect_same_as_direct(s);
}

}  // namespace
