// The sales generator's planning: its random draws, working days, the amount
// bases, the checks, the worked invoice, stock filling, item lists, receipts
// and the profit search.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "autoentry/sales_plan.h"
#include "autoentry/settings.h"
#include "books/books.h"
#include "foundation/dates.h"
#include "tests/autoentry/ae_fixture.h"

namespace {

using autoentry::SalesPlanner;
using autoentry::SalesRequest;
using aetest::Shop;

// Tests the planner in its two stages. Constructing a SalesPlanner checks the request, throws
// std::runtime_error if it cannot be planned, and lays out slots, each with a date and an amount.
// Stepping it, which run() does to the end, turns the slots into planned vouchers and notes in
// messages what could not be made. Tests of dates, amounts and refusals stop at the constructor,
// while the worked invoice calls make_sale directly to fix its input. Amounts are in paise, rates
// in rupees, and each test has its own copy of the company.
class AePlan : public Shop {};

// Adds up what the slots ask for in paise, which can be compared with the request's total before
// any step is taken.
std::int64_t slot_sum(const SalesPlanner& p) {
    std::int64_t s = 0;
    for (const auto& slot : p.slots) s += slot.amount;
    return s;
}

TEST_F(AePlan, DrawsFollowTheStandardGeneratorAndTheShuffleIsFixed) {
    SalesRequest r = request();
    r.total = 1000000;
    SalesPlanner q(b, r);
    std::mt19937 ref2(12345);
    q.rng.seed(12345);
    EXPECT_EQ(q.draw_int(3, 3), 3);  // equal bounds still take one output
    // Drops the output that the equal-bounds draw used up, or the two generators would be one
    // apart from here on.
    ref2();
    const std::uint32_t a = ref2(), c = ref2();
    // The bounds are inclusive, so 10 to 19 is ten values and the draw is the low bound plus the
    // output modulo 10.
    EXPECT_EQ(q.draw_int(10, 19), 10 + static_cast<std::int64_t>(a % 10));
    // A real draw takes two outputs, the first as the low 32 bits and the second as the high 32,
    // divided by 2^64. That gives a fraction of the range from 0.6 to 1.4.
    const double u = (static_cast<double>(c) + static_cast<double>(ref2()) * 4294967296.0) / 18446744073709551616.0;
    EXPECT_DOUBLE_EQ(q.draw_real(0.6, 1.4), 0.6 + 0.8 * u);

    // Fisher-Yates from the last element down: one plan per seed.
    std::vector<int> list{1, 2, 3, 4, 5, 6};
    q.rng.seed(99);
    q.shuffle(list);
    std::mt19937 ref3(99);
    std::vector<int> expect{1, 2, 3, 4, 5, 6};
    // Six elements take five draws, for i from 6 down to 2. Drawing in another order or once more
    // would change the plans that existing seeds give.
    for (std::size_t i = expect.size(); i > 1; --i) std::swap(expect[i - 1], expect[ref3() % i]);
    EXPECT_EQ(list, expect);

    // A seed of 0 plans exactly as 12345.
    r.count = 12;
    r.seed = 0;
    SalesPlanner zero(b, r);
    r.seed = 12345;
    SalesPlanner twelve(b, r);
    ASSERT_EQ(zero.slots.size(), twelve.slots.size());
    for (std::size_t i = 0; i < zero.slots.size(); ++i) EXPECT_EQ(zero.slots[i].amount, twelve.slots[i].amount);
}

TEST_F(AePlan, WorkingDaysAndTheSpreadOfInvoices) {
    EXPECT_EQ(autoentry::weekday_name(19700101), "Thursday");
    EXPECT_EQ(autoentry::weekday_name(19700104), "Sunday");
    EXPECT_EQ(autoentry::weekday_name(20261215), "Tuesday");

    SalesRequest r = request();
    r.total = 10000000;
    r.from = 20260406;  // Monday
    r.to = 20260412;    // Sunday
    r.weekly_off = {"Sunday"};
    // 8 April is a Wednesday inside the week and drops out. 1 May lies outside the dates and must
    // change nothing, so five of the seven days remain once Sunday is gone.
    r.holidays = {20260408, 20260501};
    SalesPlanner week(b, r);
    EXPECT_EQ(week.working_days, (std::vector<int>{20260406, 20260407, 20260409, 20260410, 20260411}));

    struct Case {
        const char* name;
        int count;
        int days;
        std::vector<int> day_of_invoice;
    };
    // Invoice i falls on day i * days / count, rounded down. With twelve over five days, invoice 2
    // gives 10 / 12 = day 0, invoice 3 gives 15 / 12 = day 1 and invoice 11 gives 55 / 12 = day 4.
    const Case cases[] = {
        {"five over ten", 5, 10, {0, 2, 4, 6, 8}},
        {"twelve over five", 12, 5, {0, 0, 0, 1, 1, 2, 2, 2, 3, 3, 4, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SalesRequest rc = request();
        rc.total = 100000000;
        rc.count = c.count;
        rc.from = 20260401;
        // Both end dates count, so ten days end on the 10th.
        rc.to = add_days(20260401, c.days - 1);
        SalesPlanner p(b, rc);
        ASSERT_EQ(p.slots.size(), c.day_of_invoice.size());
        for (std::size_t i = 0; i < p.slots.size(); ++i)
            EXPECT_EQ(p.slots[i].date, add_days(20260401, c.day_of_invoice[i]));
        // The slots must add up to the total to the paisa, while those before the last are held to
        // whole rupees.
        EXPECT_EQ(slot_sum(p), rc.total);
        for (std::size_t i = 0; i + 1 < p.slots.size(); ++i) EXPECT_EQ(p.slots[i].amount % 100, 0);
    }

    SalesRequest lohi = request();
    lohi.total = 5000000;
    lohi.pdmin = 2;
    lohi.pdmax = 1;
    lohi.to = 20260410;
    SalesPlanner two(b, lohi);
    EXPECT_EQ(two.slots.size(), 20u);  // hi is raised to lo: two a day
}

TEST_F(AePlan, ChecksInTheirOrder) {
    struct Case {
        const char* name;
        void (*change)(SalesRequest&);
        const char* message;
    };
    // Each change spoils a request that is otherwise valid. Where two things are missing, the
    // expected message shows which check comes first: without a sales ledger and a party, the
    // ledger is asked for. The receipts case clears the party too, yet must ask for the cash or
    // bank ledger.
    const Case cases[] = {
        {"no type", [](SalesRequest& r) { r.vtype = 0; }, "Choose the sales voucher type and the sales ledger"},
        {"no sales", [](SalesRequest& r) { r.sales = 0; r.party = 0; },
         "Choose the sales voucher type and the sales ledger"},
        {"no party", [](SalesRequest& r) { r.party = 0; }, "Choose the party (e.g. Cash) for the invoices"},
        {"from after to", [](SalesRequest& r) { r.from = 20260502; }, "No working day in these dates"},
        {"all off", [](SalesRequest& r) { r.to = r.from; r.holidays = {r.from}; }, "No working day in these dates"},
        {"no amount", [](SalesRequest& r) { r.total = 0; }, "Give the amount of sales"},
        {"avg zero", [](SalesRequest& r) { r.basis = "avg"; r.avg = 0; }, "Give the amount of sales"},
        {"receipts without ledger", [](SalesRequest& r) { r.basis = "receipts"; r.party = 0; },
         "Choose the cash / bank ledger whose receipts become sales"},
        {"empty list", [](SalesRequest& r) { r.basis = "items"; }, "List the items (or HSN) with their quantity and value"},
        {"beyond the limit", [](SalesRequest& r) { r.total = autoentry::kMaxRequestPaise + 1; },
         "The amount 1,00,00,00,00,00,000.01 is too large: the largest is 1,00,00,00,00,00,000.00"},
        {"avg times days beyond the limit",
         [](SalesRequest& r) { r.basis = "avg"; r.avg = autoentry::kMaxRequestPaise; },
         "The amount 1,00,00,00,00,00,000.01 is too large: the largest is 1,00,00,00,00,00,000.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SalesRequest r = request();
        r.total = 100000;
        c.change(r);
        try {
            SalesPlanner p(b, r);
            ADD_FAILURE() << "planned";
        } catch (const std::runtime_error& e) {
            // The average is multiplied up before the limit is checked, so the amount named is not
            // the one in the table and only the wording is compared.
            if (std::string(c.name).find("avg times") == std::string::npos)
                EXPECT_EQ(std::string(e.what()), c.message);
            else
                EXPECT_NE(std::string(e.what()).find("is too large"), std::string::npos) << e.what();
        }
    }
}

TEST_F(AePlan, TheWorkedInvoiceRoundsToWholeRupees) {
    SalesRequest r = request();
    r.total = 100000;
    SalesPlanner p(b, r);
    InvLine l;
    l.item = widget;
    l.qty = 1;
    l.amount = 100034;
    l.rate = 1000.34;
    // CGST and SGST are each 9 % of 100034, 9003.06, rounded to 9003. That makes 118040, which
    // rounds to 118000 with 40 debited to the round-off ledger, so the five entries add up to
    // zero. The cost goes in as 800 rupees and comes back as 80000 paise.
    ASSERT_TRUE(p.make_sale(20260410, ravi, {l}, 0, 800, 0)) << p.messages;
    const PlannedSale& s = p.planned.back();
    std::vector<std::pair<std::int64_t, std::int64_t>> entries;
    for (const Entry& e : s.voucher.entries) entries.emplace_back(e.ledger, e.amount);
    EXPECT_EQ(entries, (std::vector<std::pair<std::int64_t, std::int64_t>>{
                           {ravi, 118000}, {id("Sales"), -100034}, {id("CGST"), -9003}, {id("SGST"), -9003},
                           {id("Round Off"), 40}}));
    EXPECT_EQ(s.taxable, 100034);
    EXPECT_EQ(s.tax, 18006);
    EXPECT_EQ(s.total, 118000);
    EXPECT_EQ(s.cost, 80000);
    EXPECT_EQ(s.voucher.narration, "Sale (generated)");

    // Out of state: IGST only, though CGST and SGST are set.
    ASSERT_TRUE(p.make_sale(20260410, delhi, {l}, 0, 800, 0)) << p.messages;
    const Voucher& inter = p.planned.back().voucher;
    // One IGST entry takes the place of the two halves: 18 % of 100034 is 18006.12, so 18006.
    ASSERT_EQ(inter.entries.size(), 4u);
    EXPECT_EQ(inter.entries[2].ledger, id("IGST"));
    EXPECT_EQ(inter.entries[2].amount, -18006);

    // Rounding asked but no round-off ledger: the paise stay.
    r.round_ledger = 0;
    SalesPlanner unrounded(b, r);
    ASSERT_TRUE(unrounded.make_sale(20260410, ravi, {l}, 0, 800, 0));
    EXPECT_EQ(unrounded.planned.back().total, 118040);
}

TEST_F(AePlan, NoStockGivesOneLinePerSlot) {
    SalesRequest r = request();
    r.total = 1250000;
    r.count = 1;
    r.from = r.to = 20260405;
    auto p = run(r);
    // A slot that finds no stock does not throw; its whole amount is reported in messages and the
    // run goes on to its end.
    EXPECT_TRUE(p->planned.empty());
    EXPECT_EQ(p->messages, "5-Apr-26: no stock to sell (12,500.00 not made)\n");
}

TEST_F(AePlan, StockFillMeetsTheTargetAndTakesTheStock) {
    // The three purchases cost 1,10,000.00 together, over twice the sales asked for, so stock does
    // not run short.
    buy(widget, 500, 80, 20260401);
    buy(gadget, 200, 200, 20260401);
    buy(gizmo, 1000, 30, 20260402);
    SalesRequest r = request();
    r.total = 5000000;  // 50,000.00 over the month
    r.count = 20;
    auto p = run(r);
    ASSERT_EQ(p->planned.size(), 20u) << p->messages;
    std::int64_t total = 0;
    std::map<std::int64_t, double> sold;
    for (const PlannedSale& s : p->planned) {
        total += s.total;
        EXPECT_EQ(s.total % 100, 0);  // rounded through the round-off ledger
        // The round-off entry is positive when paise are dropped, so it is subtracted to reach the
        // total. An invoice that needed no rounding has no such entry and counts as 0.
        EXPECT_EQ(s.total, s.taxable + s.tax - [&] {
            for (const Entry& e : s.voucher.entries)
                if (e.ledger == id("Round Off")) return e.amount;
            return std::int64_t{0};
        }());
        for (const InvLine& l : s.voucher.entries[1].inv) {
            sold[l.item] += l.qty;
            EXPECT_EQ(l.qty, std::floor(l.qty));  // whole units without decimals
        }
        EXPECT_EQ(b.check_voucher(s.voucher), "");
    }
    // Each invoice comes within a rupee of its slot, so the month within a rupee an invoice.
    EXPECT_NEAR(static_cast<double>(total), 5000000.0, 20 * 100.0);
    EXPECT_LE(sold[widget], 500);
    EXPECT_LE(sold[gadget], 200);
    // The planner counts its own stock down as it sells, so later invoices cannot sell the same
    // units again.
    EXPECT_NEAR(p->stock[widget].qty, 500 - sold[widget], 1e-9);

    // The same request and seed plan the same invoices.
    auto again = run(r);
    ASSERT_EQ(again->planned.size(), p->planned.size());
    for (std::size_t i = 0; i < p->planned.size(); ++i) {
        EXPECT_EQ(again->planned[i].total, p->planned[i].total);
        EXPECT_EQ(again->planned[i].voucher.date, p->planned[i].voucher.date);
        EXPECT_EQ(again->planned[i].voucher.entries[1].inv.size(), p->planned[i].voucher.entries[1].inv.size());
    }
}

TEST_F(AePlan, ItemLimitsHoldEveryPass) {
    buy(widget, 500, 80, 20260401);
    // The values are smallest quantity, largest quantity and decimals; a limit of 0 means none and
    // is stored as an empty string.
    autoentry::write_item_limits(b, widget, {0, 5, ""});
    EXPECT_EQ(b.get_meta("gen_imax_" + std::to_string(widget)), "5");
    autoentry::write_item_limits(b, gadget, {1234567, 0, "Yes"});
    // Limits are stored with six significant digits, so 1234567 is kept as 1.23457e+06 and reads
    // back as 1234570.
    EXPECT_EQ(b.get_meta("gen_imin_" + std::to_string(gadget)), "1.23457e+06");
    EXPECT_EQ(b.get_meta("gen_imax_" + std::to_string(gadget)), "");
    const autoentry::ItemLimits back = autoentry::read_item_limits(b, gadget);
    EXPECT_DOUBLE_EQ(back.min_qty, 1234570);
    EXPECT_EQ(back.decimals, "Yes");
    SalesRequest r = request();
    r.total = 1000000;
    // Ten invoices share 10,000.00, about 1,000.00 each. Even at the standard rate of 100, five
    // widgets with 18 % tax come to only 590.00, so the limit is what stops an invoice here.
    r.count = 10;
    auto p = run(r);
    ASSERT_FALSE(p->planned.empty());
    for (const PlannedSale& s : p->planned)
        for (const InvLine& l : s.voucher.entries[1].inv) EXPECT_LE(l.qty, 5);
}

TEST_F(AePlan, ProfitRuleAndItsPrices) {
    // With nothing set the profit is 10 %.
    EXPECT_DOUBLE_EQ(autoentry::profit_percent(b, widget), 10);
    b.set_meta("profit_mode", "item");
    // A percentage of blanks only counts as not set and falls back to 10, while text after a
    // number is ignored, so "25.5x" reads as 25.5.
    b.set_meta("profit_i_" + std::to_string(widget), " \t ");
    b.set_meta("profit_i_" + std::to_string(gadget), "25.5x");
    EXPECT_DOUBLE_EQ(autoentry::profit_percent(b, widget), 10);
    EXPECT_DOUBLE_EQ(autoentry::profit_percent(b, gadget), 25.5);
    b.set_meta("profit_mode", "same");
    // In the "same" mode an empty margin means 0, not the 10 that an item without a percentage
    // gets.
    b.set_meta("profit_margin", "");
    EXPECT_DOUBLE_EQ(autoentry::profit_percent(b, gadget), 0);
    // On the sale price, 10 % means 90 / (1 - 0.10) = 100; on cost it means 100 * 1.10 = 110.
    EXPECT_DOUBLE_EQ(autoentry::sale_rate_for(90, 10, true), 100);
    EXPECT_DOUBLE_EQ(autoentry::sale_rate_for(100, 10, false), 110);
    // At 99 % the sale basis would give 100 / 0.01 = 10,000, so the rate is worked on cost
    // instead: 100 * 1.99 = 199.
    EXPECT_DOUBLE_EQ(autoentry::sale_rate_for(100, 99, true), 199);
}

TEST_F(AePlan, ProfitSearchSettlesOnTheAskedProfit) {
    buy(widget, 2000, 80, 20260401);
    buy(gadget, 1000, 200, 20260401);
    b.set_meta("profit_basis", "sale");  // the search still counts on cost, as the final plan does
    SalesRequest r = request();
    r.total = 20000000;
    r.count = 30;
    r.profit_amount = 2500000;  // 25,000.00
    auto p = run(r);
    ASSERT_FALSE(p->planned.empty()) << p->messages;
    std::int64_t sale = 0, cost = 0;
    for (const PlannedSale& s : p->planned) {
        sale += s.taxable;
        cost += s.cost;
    }
    // Whole units make the profit a step function of the %, so the search
    // may end near the amount rather than on it; but the % it settles on is
    // priced exactly as its trial was (on cost under a "sale" basis too).
    std::int64_t trial_sale = 0;
    // Pricing the settled percentage once more must give the plan's own profit to the paisa. Any
    // difference in price, basis or draws between the trial and the final plan would show here.
    const double trial = autoentry::trial_profit(p->request, b, p->profit_pct, &trial_sale);
    EXPECT_EQ(trial, static_cast<double>(sale - cost));
    EXPECT_EQ(trial_sale, sale);
    // The plan may miss the asked 25,000.00 by up to 5 %, that is 1,250.00 either way.
    EXPECT_NEAR(static_cast<double>(sale - cost), 2500000.0, 0.05 * 2500000.0) << "pct " << p->profit_pct;
    EXPECT_FALSE(p->profit_on_sale);

    // 4,00,000.00 is above the 2,00,000.00 of sales, so the constructor refuses it. Only the start
    // of the message is compared, because it goes on with a worked-out sale value.
    r.profit_amount = 40000000;  // more than the sale value
    try {
        SalesPlanner too_much(b, r);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("The profit (4,00,000.00) must be less than the sale value without tax (",
                                              0),
                  0u)
            << e.what();
    }
}

TEST_F(AePlan, ItemListSpreadsTheLinesOverTheInvoices) {
    buy(widget, 100, 80, 20260401);
    SalesRequest r = request();
    r.basis = "items";
    r.ninv = 1;
    // Ten widgets worth 1,000.00 in all; the last field says whether that value includes tax.
    r.items = {{widget, "", 0, 10, 100000, false}};
    auto p = run(r);
    ASSERT_EQ(p->slots.size(), 1u);
    EXPECT_EQ(p->slots[0].date, 20260401);
    ASSERT_EQ(p->slots[0].lines.size(), 1u);
    EXPECT_DOUBLE_EQ(p->slots[0].lines[0].qty, 10);
    EXPECT_EQ(p->slots[0].lines[0].amount, 100000);
    ASSERT_EQ(p->planned.size(), 1u);
    EXPECT_EQ(p->planned[0].taxable, 100000);

    // Value with tax at 18 %, an HSN without items, three lines on one one-line invoice.
    buy(gadget, 100, 200, 20260401);
    SalesRequest r2 = request();
    r2.basis = "items";
    r2.ninv = 1;
    r2.lmin = r2.lmax = 1;
    r2.items = {{widget, "", 0, 5, 118000, true},
                {0, "9999", 0, 1, 100, false},
                {0, "8517", b.unit_by_symbol("Nos")->id, 4, 100000, false},
                {gizmo, "", 0, 0, 100, false}};
    auto p2 = run(r2);
    // Lines that cannot be used are reported by their place in the list, counted from 1, and
    // skipped. The two that remain exceed the single line allowed, yet both are kept on the one
    // invoice.
    EXPECT_EQ(p2->messages,
              "Line 2: no stock item with HSN 9999\nLine 4: quantity and value are needed\n"
              "More items than invoice lines: some invoices hold more items\n");
    ASSERT_EQ(p2->slots.size(), 1u);
    std::int64_t taxable = 0;
    for (const auto& l : p2->slots[0].lines) taxable += l.amount;
    // 118000 with 18 % tax is 100000 without it. HSN 8517 finds the gadget, whose 100000 was given
    // without tax and stays as it is.
    EXPECT_EQ(taxable, 100000 + 100000);
}

TEST_F(AePlan, ReceiptsBecomeSalesOfTheirAmount) {
    buy(widget, 1000, 80, 20260401);
    buy(gadget, 500, 200, 20260401);
    const std::int64_t r1 = receive(cash, ravi, 500000, 20260410);
    receive(bank, delhi, 300000, 20260412);  // into another ledger: not followed
    SalesRequest r = request();
    r.basis = "receipts";
    // No party is needed here, as the invoice is made out to whoever paid.
    r.party = 0;
    r.rledger = cash;
    auto p = run(r);
    ASSERT_EQ(p->planned.size(), 1u) << p->messages;
    // The invoice must equal the receipt exactly, and it carries the receipt's id so that the two
    // can be linked.
    EXPECT_EQ(p->planned[0].total, 500000);
    EXPECT_EQ(p->planned[0].voucher.party, ravi);
    EXPECT_EQ(p->planned[0].voucher.date, 20260410);
    EXPECT_EQ(p->planned[0].receipt, r1);

    // "Invoice in the name of the party that paid" at No: the form's party.
    r.rparty = false;
    r.party = cash;
    auto own = run(r);
    ASSERT_EQ(own->planned.size(), 1u);
    EXPECT_EQ(own->planned[0].voucher.party, cash);

    // A split receipt: every part on the receipt's own date, none above the cap.
    receive(cash, ravi, 12000000, 20260420);
    SalesRequest split = request();
    split.basis = "receipts";
    split.rledger = cash;
    // Two parts of at most 49,999.00 hold only 99,998.00 of the 1,20,000.00, so three are needed.
    split.rcap = 4999900;
    SalesPlanner sp(b, split);
    std::int64_t parts = 0;
    int on_20th = 0;
    for (const auto& s : sp.slots) {
        // The receipt of 10 April also has its slot in this plan and must not be counted among the
        // parts.
        if (s.date != 20260420) continue;
        ++on_20th;
        parts += s.amount;
        EXPECT_LE(s.amount, 4999900);
    }
    EXPECT_EQ(on_20th, 3);
    EXPECT_EQ(parts, 12000000);

    // A receipt already sold is left out while its sale exists.
    exec_sql(b.db, "CREATE TABLE IF NOT EXISTS gen_links(sale INTEGER, receipt INTEGER)");
    // A link counts only while its sale is among the vouchers, so it needs the id of one that
    // exists; the lowest will do.
    const std::int64_t some_voucher = db::query_int(b.db, "SELECT MIN(id) FROM vouchers");
    db::Statement ins(b.db, "INSERT INTO gen_links(sale,receipt) VALUES(?,?)");
    ins.bind_int(some_voucher).bind_int(r1);
    ins.run();
    SalesRequest again = request();
    again.basis = "receipts";
    again.rledger = cash;
    SalesPlanner left(b, again);
    // Only the first receipt is linked, so the one of 20 April is still there to plan and the
    // count is 1.
    EXPECT_EQ(left.messages.rfind("1 receipt(s) already sold earlier - left out", 0), 0u) << left.messages;
}

}  // namespace
