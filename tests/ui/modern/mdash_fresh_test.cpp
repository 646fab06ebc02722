// The home's figures, gathered in steps as a large company gathers them (the
// stock walked from the stored edge before the date's month, the debtors'
// balances from the stored ledger edges, the receivables aged from the last
// 90 days of vouchers), against the same figures worked out afresh the old
// way after each save, alteration, deletion and cancellation in another
// month: every item line walked from the books' beginning with no stored
// edge, each debtor's open bills read one by one, the party list read from
// the whole month summary, the six months of net sales summed from the
// vouchers in one pass with no stored month, and the dues from the
// statutory tracker's lines, every voucher read whole.
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/jobs.h"
#include "books/entry_fill.h"
#include "books/ledger_edges.h"
#include "books/party_month.h"
#include "books/stock_edges.h"
#include "books/stock.h"
#include "foundation/dates.h"
#include "gst/tracker.h"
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
        std::vector<std::pair<std::string, std::int64_t>> months;
        std::int64_t sales = 0;
        std::vector<std::int64_t> dues;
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
        party_month_store_on() = false;
        const quick::MonthFigures figures = quick::month_figures(b, date);
        party_month_store_on() = true;
        f.months = figures.months;
        f.sales = figures.sales;
        const int m = date / 100, p = m % 100 == 1 ? m - 89 : m - 1;
        for (const gst::StatLine& l : gst::statutory_rows(b, p, m, date))
            if (l.paid == 0 && (l.liability > 0 || (l.head == "GST" && l.filed == 0 && (l.output_gst != 0 || l.itc != 0))))
                f.dues.push_back(std::max<std::int64_t>(l.liability, 0));
        return f;
    }
    // Checks the gathered figures against those worked out afresh; whether
    // they found tax to pay.
    bool expect_as_fresh(const mui::HomeFigures& got, int date) {
        const Fresh want = fresh(date);
        EXPECT_EQ(got.figures.stock_value, want.stock);
        EXPECT_EQ(got.figures.low_stock, want.low);
        for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(got.ageing[k], want.ageing[k]) << "bucket " << k;
        EXPECT_EQ(got.owes, want.owes);
        EXPECT_EQ(got.figures.months, want.months);
        EXPECT_EQ(got.figures.sales, want.sales);
        std::vector<std::int64_t> dues;
        for (const mui::HomeLine& l : got.dues)
            if (l.first != "Salary still to pay") dues.push_back(l.second);
        EXPECT_EQ(dues, want.dues);
        EXPECT_TRUE(got.dues_note.empty()) << got.dues_note;
        EXPECT_TRUE(got.ageing_note.empty()) << got.ageing_note;
        EXPECT_TRUE(got.owes_note.empty()) << got.owes_note;
        return std::any_of(dues.begin(), dues.end(), [](std::int64_t x) { return x > 0; });
    }
    // A voucher of the type between the party and the other ledger with tax
    // on two heads (positive amounts debit).
    std::int64_t taxed(const std::string& type, int date, std::int64_t party, std::int64_t other, std::int64_t amount,
                       std::int64_t tax_a, std::int64_t tax_b) {
        Voucher v;
        v.vtype = books().vtype_by_name(type)->id;
        v.date = date;
        v.party = party;
        Entry a, o, x, y;
        a.ledger = party;
        a.amount = amount + (amount > 0 ? 18 : -18) * std::abs(amount) / 100;
        o.ledger = other;
        o.amount = -amount;
        x.ledger = tax_a;
        x.amount = -(amount > 0 ? 9 : -9) * std::abs(amount) / 100;
        y.ledger = tax_b;
        y.amount = x.amount;
        v.entries = {a, o, x, y};
        return books().save_voucher(v);
    }
    std::int64_t tax_ledger(const std::string& name, const std::string& head) {
        Ledger l;
        l.name = name;
        l.grp = books().group_id_by_name("Duties & Taxes");
        l.tax_type = "GST";
        l.duty_head = head;
        return books().save_ledger(l);
    }
    // The year the tests work on: seven debtors (the last kept bill by bill),
    // a supplier, two tax heads, four items (two of them FIFO) and a year of
    // purchases, sales and receipts from April 2026, a few a month; the
    // working date 31 March 2027.
    struct Year {
        std::vector<std::int64_t> debtors, items, purchases, sales;
        std::int64_t supplier = 0, cgst = 0, sgst = 0, counter = 0, bought = 0, cash = 0;
    };
    Year make_year() {
        Books& b = books();
        Year y;
        b.working_date = 20270331;
        for (int i = 0; i < 7; ++i)
            y.debtors.push_back(ledger("Debtor " + std::to_string(i), "Sundry Debtors",
                                       i % 3 == 0 ? 25000 * i : -3000 * i, i == 6));
        y.supplier = ledger("Supplier", "Sundry Creditors", -90000);
        {
            CompanyInfo info = b.company;
            info.gst_reg_hist = "0|Regular";
            b.save_company(info);
        }
        y.cgst = tax_ledger("Tax C", "CGST");
        y.sgst = tax_ledger("Tax S", "SGST/UTGST");
        y.counter = sales_ledger();
        y.bought = ledger("Bought In", "Purchase Accounts");
        y.cash = b.ledger_by_name("Cash")->id;
        for (int i = 0; i < 4; ++i) {
            quick::Item it;
            it.name = "Item " + std::to_string(i);
            it.sale_price = 100 + 10 * i;
            it.opening_qty = 20 + i;
            it.opening_rate = 60 + 7 * i;
            it.reorder = 18;
            y.items.push_back(quick::save_item(b, it));
        }
        exec_sql(b.db, "UPDATE items SET valuation='FIFO' WHERE id IN (" + std::to_string(y.items[0]) + "," +
                           std::to_string(y.items[2]) + ")");
        b.load_masters();
        // A year of purchases, sales and receipts, a few a month.
        for (int m = 0; m < 12; ++m) {
            const int first = (2026 + (m + 3) / 12) * 10000 + ((m + 3) % 12 + 1) * 100 + 1;
            for (int k = 0; k < 3; ++k) {
                const std::size_t i = static_cast<std::size_t>(m + k) % y.items.size();
                y.purchases.push_back(quick_doc(quick::kPurchase, y.supplier, first + 2 + 9 * k, y.items[i], 6 + k,
                                                55.5 + m + 3 * k));
                const std::int64_t party = y.debtors[static_cast<std::size_t>(m * 3 + k) % y.debtors.size()];
                y.sales.push_back(quick_doc(quick::kSale, party, first + 5 + 8 * k, y.items[(i + 1) % y.items.size()],
                                            4 + (m + k) % 3, 120 + m, k == 1 ? 10000 : 0));
                if ((m + k) % 4 == 0) classic("Receipt", first + 20 + k, party, y.cash, -(7000 + 900 * m));
            }
        }
        // All but the last debtor are aged from their balances, not bill by bill.
        for (std::size_t i = 0; i < y.debtors.size(); ++i)
            exec_sql(b.db, "UPDATE ledgers SET billwise=" + std::string(i + 1 < y.debtors.size() ? "0" : "1") +
                               " WHERE id=" + std::to_string(y.debtors[i]));
        b.load_masters();
        return y;
    }
};

TEST_F(MdashFresh, GatheredFiguresEqualAFreshWorkingOutAfterChangesInOtherMonths) {
    Books& b = books();
    const Year y = make_year();
    const std::vector<std::int64_t>&debtors = y.debtors, &items = y.items, &purchases = y.purchases, &sales = y.sales;
    const std::int64_t supplier = y.supplier, cgst = y.cgst, sgst = y.sgst, counter = y.counter, bought = y.bought,
                       cash = y.cash;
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
        {"a credit note in an earlier month", [&] { classic("Credit Note", 20261015, debtors[3], counter, -52500); }},
        {"a journal to the sales ledger in an earlier month",
         [&] { classic("Journal", 20261020, counter, cash, 31000); }},
        {"a sale of an earlier month made optional",
         [&] {
             Voucher v = b.load_voucher(sales[sales.size() - 10]);
             v.optional = true;
             b.save_voucher(v);
         }},
        {"a credit note of an earlier month altered in its amounts only",
         [&] {
             const std::int64_t id = classic("Credit Note", 20261116, debtors[4], counter, -20000);
             // Gathered once, so that its month is stored before the change.
             mui::HomeWork again(b, 20270331);
             StepState st;
             while (again.step(st)) {
             }
             ASSERT_EQ(db::query_int(b.db, "SELECT COUNT(*) FROM party_month_sums WHERE ym=202611 AND vtype=0"), 1);
             Voucher v = b.load_voucher(id);
             for (Entry& e : v.entries) e.amount = e.amount < 0 ? -65000 : 65000;
             b.save_voucher(v);
         }},
        {"a sale of an earlier month cancelled", [&] { b.cancel_voucher(sales[sales.size() - 8]); }},
        {"a sale of an earlier month moved into the date's month",
         [&] {
             Voucher v = b.load_voucher(sales[sales.size() - 12]);
             v.date = 20270320;
             b.save_voucher(v);
         }},
        {"taxed sales in the date's month, the month before and outside both",
         [&] {
             taxed("Sales", 20270310, debtors[4], counter, 200000, cgst, sgst);
             taxed("Sales", 20270215, debtors[5], counter, 100000, cgst, sgst);
             taxed("Sales", 20261105, debtors[5], counter, 300000, cgst, sgst);
             taxed("Sales", 20260905, debtors[1], counter, 700000, cgst, sgst);
         }},
        {"a taxed purchase and a taxed credit note in the month before",
         [&] {
             taxed("Purchase", 20270210, supplier, bought, -150000, cgst, sgst);
             taxed("Credit Note", 20270220, debtors[5], counter, -40000, cgst, sgst);
             taxed("Purchase", 20261110, supplier, bought, -500000, cgst, sgst);
         }},
    };
    const int dates[] = {20270331, 20270316, 20261130};
    int with_dues = 0;  // gatherings that found tax to pay
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        c.make();
        for (const int date : dates) {
            SCOPED_TRACE(date);
            mui::HomeWork work(b, date);
            StepState st;
            int steps = 0;
            while (work.step(st)) ASSERT_LT(++steps, 100000);
            if (expect_as_fresh(work.result(), date)) ++with_dues;
        }
    }
    // The stock walks started from stored edges: the gatherings are not the
    // fresh walk over again.
    EXPECT_GT(db::query_int(b.db, "SELECT COUNT(DISTINCT date) FROM stock_edges"), 1);
    EXPECT_GT(with_dues, 3);
    // And the net sales of whole months came from the stored months.
    EXPECT_GT(db::query_int(b.db, "SELECT COUNT(*) FROM party_month_sums WHERE vtype=0"), 4);
}

// Entering a large company runs a fill of the stock edges, the ledger edges
// to the working date and the home's months of sales. The home's first
// gathering then finds every ledger edge and month it reads stored (it
// stores none of them) and its figures equal a fresh working out: from no
// edge at all, on a working date inside a month and one past the last
// voucher, after a voucher dated back in an earlier month (before the next
// fill and after it), and with the fill stopped after a few steps.
TEST_F(MdashFresh, AfterTheFillOnEnteringTheFirstGatheringStoresNothingAndEqualsAFreshWorkingOut) {
    Books& b = books();
    const Year y = make_year();
    mui::home_step_vouchers() = 1;
    // The ledger edges and the whole months stored.
    const auto stored = [&] {
        std::string out;
        for (const char* sql : {"SELECT date FROM ledger_edge_sums ORDER BY date",
                                "SELECT ym FROM party_month_sums WHERE vtype=0 ORDER BY ym"}) {
            db::Statement st(b.db, sql);
            while (st.step()) out += std::to_string(sqlite3_column_int(st, 0)) + " ";
            out += "| ";
        }
        return out;
    };
    const auto clear = [&] {
        exec_sql(b.db, "DELETE FROM ledger_edge_sums; DELETE FROM party_month_sums");
        clear_stock_edges(b);
    };
    // The fill as entering runs it (the threshold of large books lowered to
    // these), `steps` steps at most; the steps it took.
    const auto fill = [&](int steps) {
        EntryFill f(b, true, 1);
        int taken = 1;
        while (f.step(3) && taken < steps) ++taken;
        return taken;
    };
    struct Case {
        const char* name;
        int date;                      // the working date
        std::function<void()> before;  // what happens before the company is entered
        int steps;                     // the fill's steps at most
        bool whole;                    // the fill runs to its end
    } cases[] = {
        {"no edge or month stored", 20270331, clear, 1000000, true},
        {"a working date inside a month", 20270316, clear, 1000000, true},
        {"a working date past the last voucher", 20270415, clear, 1000000, true},
        {"a receipt dated back in an earlier month, filled again", 20270331,
         [&] { classic("Receipt", 20261205, y.debtors[1], y.cash, -4000000); }, 1000000, true},
        {"a sale dated back in an earlier month, not filled again", 20270331,
         [&] { quick_doc(quick::kSale, y.debtors[2], 20261020, y.items[3], 2, 500); }, 0, false},
        {"the fill stopped after a few steps", 20270331, clear, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        b.working_date = c.date;
        c.before();
        if (c.steps > 0) {
            EXPECT_TRUE(entry_fill_wanted(b, true, 1));
            const int taken = fill(c.steps);
            EXPECT_GT(taken, 1);
            if (c.whole) {
                EXPECT_LT(taken, c.steps);
                EXPECT_FALSE(entry_fill_wanted(b, true, 1));
            }
        }
        const std::string filled = stored();
        mui::HomeWork work(b, c.date);
        StepState st;
        int steps = 0;
        while (work.step(st)) ASSERT_LT(++steps, 100000);
        if (c.whole) EXPECT_EQ(stored(), filled);
        else EXPECT_NE(stored(), filled);
        expect_as_fresh(work.result(), c.date);
    }
    // Small books are not filled.
    clear();
    EXPECT_FALSE(entry_fill_wanted(b, true));
}

// The fill builds each ledger edge from a few months of the summary a step
// (storing it with its last part), so that no step reads a year of the books
// on a large company (a year end from nothing, say). Whatever the part's size, the edges it stores are those
// built whole, each in one step, and nothing is left for the fill to store.
TEST_F(MdashFresh, AFillThatBuildsTheLedgerEdgesInPartsStoresWhatWholeBuildsStore) {
    Books& b = books();
    const Year y = make_year();
    // A receipt in the next year: the first year's end is one edge of twelve
    // months from nothing, the next year's month ends one month each.
    classic("Receipt", 20270510, y.debtors[1], y.cash, -4000000);
    b.working_date = 20270531;
    struct Kept {
        int months = ledger_edge_part_months();
        ~Kept() { ledger_edge_part_months() = months; }
    } const kept;
    // Every stored edge: its date and its bytes.
    const auto edges = [&] {
        std::string out;
        db::Statement st(b.db, "SELECT date, hex(sums) FROM ledger_edge_sums ORDER BY date");
        while (st.step()) out += std::to_string(sqlite3_column_int(st, 0)) + " " + db::column_text(st, 1) + "\n";
        return out;
    };
    // The fill from no stored edge (the threshold of large books lowered to
    // these) to its end; the steps it took.
    const auto fill = [&] {
        exec_sql(b.db, "DELETE FROM ledger_edge_sums; DELETE FROM party_month_sums");
        clear_stock_edges(b);
        EntryFill f(b, false, 1);
        int steps = 1;
        while (f.step(3)) {
            EXPECT_LE(f.done(), f.total());
            if (++steps > 100000) break;
        }
        return steps;
    };
    ledger_edge_part_months() = 0;  // each edge whole, in one step
    const int whole_steps = fill();
    const std::string whole = edges();
    ASSERT_GE(std::count(whole.begin(), whole.end(), '\n'), 2) << "the fill stored fewer than two edges";
    for (const int months : {1, 2, 5, 100}) {
        SCOPED_TRACE("months a part: " + std::to_string(months));
        ledger_edge_part_months() = months;
        const int steps = fill();
        if (months < 12) {
            EXPECT_GT(steps, whole_steps);
        }
        EXPECT_EQ(edges(), whole);
        EXPECT_FALSE(entry_fill_wanted(b, false, 1));
    }
}

// The vouchers that count in the party amounts of the month ym (yyyymm),
// and every stored month's rows.
std::int64_t counting_vouchers(Books& b, int ym) {
    db::Statement st(b.db, "SELECT COUNT(*) FROM vouchers WHERE date BETWEEN ? AND ? AND posting=1 AND optional=0 "
                           "AND cancelled=0");
    st.bind_int(ym * 100 + 1).bind_int(ym * 100 + 31);
    return st.step() ? sqlite3_column_int64(st, 0) : 0;
}
std::string stored_months(Books& b) {
    std::string out;
    db::Statement st(b.db, "SELECT ym, vtype, branch, tender, hi, lo, neg FROM party_month_sums ORDER BY 1, 2, 3, 4");
    while (st.step()) {
        for (int c = 0; c < 7; ++c) out += std::to_string(sqlite3_column_int64(st, c)) + " ";
        out += "\n";
    }
    return out;
}

// The parts' sizes, restored after a test.
struct PartSizes {
    std::size_t vouchers = party_month_part_vouchers();
    int months = ledger_edge_part_months();
    ~PartSizes() {
        party_month_part_vouchers() = vouchers;
        ledger_edge_part_months() = months;
    }
};

// The fill stores each of the home's months of sales a part of vouchers a
// step, never a month whole in one step, and what it stores is what whole
// stores store; a fill stopped inside a month stores nothing of it.
TEST_F(MdashFresh, TheFillStoresTheMonthsOfSalesInPartsAsWholeStoresStoreThem) {
    Books& b = books();
    make_year();
    const PartSizes kept;
    const int months[] = {202610, 202611, 202612, 202701, 202702};
    exec_sql(b.db, "DELETE FROM party_month_sums");
    for (const int ym : months) ASSERT_TRUE(store_party_month(b, ym));
    const std::string whole = stored_months(b);
    const auto clear = [&] {
        exec_sql(b.db, "DELETE FROM ledger_edge_sums; DELETE FROM party_month_sums");
        clear_stock_edges(b);
    };
    for (const std::size_t vouchers : {1, 2, 1000}) {
        SCOPED_TRACE("vouchers a part: " + std::to_string(vouchers));
        party_month_part_vouchers() = vouchers;
        std::int64_t want = 0;  // the steps of the months: each part and the last
        for (const int ym : months) want += counting_vouchers(b, ym) / static_cast<std::int64_t>(vouchers) + 1;
        clear();
        EntryFill f(b, true, 1);
        std::int64_t month_steps = 0;
        for (int steps = 0;; ++steps) {
            ASSERT_LT(steps, 100000);
            const bool months_part = f.text() == "Storing the months' sales";
            const std::int64_t before = db::query_int(b.db, "SELECT COUNT(*) FROM party_month_sums WHERE vtype=0");
            if (!f.step(3)) break;
            if (!months_part) continue;
            ++month_steps;
            // A step stores one month at most, and only once it has read the month's vouchers.
            const std::int64_t after = db::query_int(b.db, "SELECT COUNT(*) FROM party_month_sums WHERE vtype=0");
            EXPECT_LE(after - before, 1);
        }
        EXPECT_EQ(month_steps, want);
        EXPECT_EQ(stored_months(b), whole);
    }
    // Stopped after the first step of its months, the fill stores none of them.
    party_month_part_vouchers() = 1;
    clear();
    {
        EntryFill f(b, true, 1);
        for (int steps = 0; f.text() != "Storing the months' sales"; ++steps) {
            ASSERT_LT(steps, 100000);
            ASSERT_TRUE(f.step(3));
        }
        ASSERT_TRUE(f.step(3));
    }
    EXPECT_EQ(stored_months(b), "");
}

// The home's month figures, with no ledger edge and no month of sales stored,
// store the ledger edges their balances read a few months a step and each
// whole month of sales a part of vouchers a step, and give the figures a
// fresh working out gives; the months stored are those whole stores store.
TEST_F(MdashFresh, TheHomeStoresItsEdgesAndMonthsOfSalesInPartsWithTheSameFigures) {
    Books& b = books();
    make_year();
    mui::home_step_vouchers() = 1;
    const PartSizes kept;
    const int months[] = {202610, 202611, 202612, 202701, 202702};
    exec_sql(b.db, "DELETE FROM party_month_sums");
    for (const int ym : months) ASSERT_TRUE(store_party_month(b, ym));
    const std::string whole = stored_months(b);
    for (const std::size_t vouchers : {1, 4}) {
        SCOPED_TRACE("vouchers a part: " + std::to_string(vouchers));
        party_month_part_vouchers() = vouchers;
        ledger_edge_part_months() = 2;
        std::int64_t want = 0;  // the steps that store a part and keep it
        for (const int ym : months) want += counting_vouchers(b, ym) / static_cast<std::int64_t>(vouchers);
        exec_sql(b.db, "DELETE FROM ledger_edge_sums; DELETE FROM party_month_sums");
        mui::HomeWork work(b, 20270331);
        StepState st;
        std::int64_t month_steps = 0, edge_steps = 0;
        for (int steps = 0;; ++steps) {
            ASSERT_LT(steps, 100000);
            const std::string text = st.text;
            if (!work.step(st)) break;
            if (text.find("storing the sales of") != std::string::npos) ++month_steps;
            if (text.find("storing the ledgers' month ends") != std::string::npos) ++edge_steps;
        }
        EXPECT_EQ(month_steps, want);
        // Twelve months from the books' beginning, two a part.
        EXPECT_GE(edge_steps, 5);
        EXPECT_EQ(ledger_edges_missing(b, 202702), 0u);
        EXPECT_EQ(stored_months(b), whole);
        expect_as_fresh(work.result(), 20270331);
    }
}

// A write through the connection between every two steps starts a month's
// parts again: the home still finishes, its months stored whole by their
// reader once the parts' steps run out, with the figures of a fresh working-out.
TEST_F(MdashFresh, AWriteBetweenEveryStepStillLetsTheHomeFinishWithTheSameFigures) {
    Books& b = books();
    make_year();
    mui::home_step_vouchers() = 1;
    const PartSizes kept;
    const int months[] = {202610, 202611, 202612, 202701, 202702};
    exec_sql(b.db, "DELETE FROM party_month_sums");
    for (const int ym : months) ASSERT_TRUE(store_party_month(b, ym));
    const std::string whole = stored_months(b);
    party_month_part_vouchers() = 1;
    ledger_edge_part_months() = 2;
    exec_sql(b.db, "DELETE FROM ledger_edge_sums; DELETE FROM party_month_sums");
    const std::int64_t first = db::query_int(b.db, "SELECT MIN(id) FROM vouchers");
    mui::HomeWork work(b, 20270331);
    StepState st;
    for (int steps = 0;; ++steps) {
        ASSERT_LT(steps, 100000) << "the home never finished: " << st.text;
        if (!work.step(st)) break;
        // Changes no figure, yet is a write the parts kept cannot see past.
        db::Statement w(b.db, "UPDATE vouchers SET narration=narration WHERE id=?");
        w.bind_int(first);
        w.run();
    }
    EXPECT_EQ(stored_months(b), whole);
    expect_as_fresh(work.result(), 20270331);
}

}  // namespace
}  // namespace mdash_test
