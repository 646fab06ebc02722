/*
 * Builds one fixed set of books whose closing stock can be worked out by hand. The constructor
 * opens the books through st::Company, creates the unit, godowns and items, then posts openings
 * and vouchers, and keeps the ids in fields so that a test can ask for a single item. Amounts are
 * line totals in paise: 6 bolts for 72000 are 120.00 each.
 */
#pragma once
// A small stock company for the sliced closing-stock walk: an item of each
// valuation method over two financial years, openings in two godowns, a
// physical count, a purchase return, and an optional and a cancelled
// voucher that the stock must leave out.
#include <memory>
#include <string>

#include "tests/reports/stock/stock_company.h"

namespace wt {

struct WalkCompany {
    std::unique_ptr<st::Company> co;
    std::int64_t fifo = 0, avg = 0, last = 0, std_cost = 0, counted = 0, north = 0, south = 0;

    WalkCompany(Books& b, const std::string& path) : co(std::make_unique<st::Company>(b, path)) {
        st::Company& c = *co;
        b.working_date = 20280331;
        const std::int64_t nos = c.unit("Nos");
        north = c.godown("North");
        south = c.godown("South");
        fifo = c.item("Bolt", 0, nos, "FIFO");
        avg = c.item("Nut", 0, nos, "Avg. Cost");
        last = c.item("Washer", 0, nos, "Last Purchase Cost");
        std_cost = c.item("Screw", 0, nos, "Std. Cost", 12.5);
        counted = c.item("Rivet", 0, nos, "Avg. Cost");
        c.opening(fifo, 10, 100000, north);
        // Bolts open as 10 at 100.00 and 5 at 120.00, so the value left shows which lot a sale
        // used up.
        c.opening(fifo, 5, 60000, south);
        c.opening(avg, 20, 40000, north);
        c.opening(last, 8, 8000, south);
        c.opening(counted, 30, 30000, north);
        c.buy(20260510, fifo, 6, 72000, north);
        c.sell(20260601, fifo, 12, 240000, north);
        c.buy(20260601, avg, 10, 30000, north);
        c.sell(20260715, avg, 25, 100000, north);
        c.buy(20260801, last, 4, 6000, south);
        // Bought at 13.00 but valued at the standard 12.50.
        c.buy(20260901, std_cost, 40, 52000);
        c.sell(20261001, std_cost, 15, 30000);
        c.invoice("Debit Note", 20261105, fifo, 2, 24000, north);
        c.sell(20261201, counted, 5, 10000, north);
        // The books hold 25 rivets here, 30 opening less 5 sold, so a count of 22 changes the
        // stock.
        c.doc("Physical Stock", 20270115, 0, {st::Company::line(counted, 22, 0, north)});
        c.buy(20270320, avg, 30, 105000, north);
        c.buy(20270501, fifo, 10, 150000, south);
        c.sell(20270601, fifo, 9, 180000, south);
        c.buy(20270701, last, 6, 12000, south);
        c.sell(20270801, avg, 12, 60000, north);
        c.sell(20271001, counted, 4, 8000, north);
        c.buy(20280105, std_cost, 5, 7000);
        // Posted as ordinary purchases first, because the updates below need their ids.
        const std::int64_t optional = c.buy(20270901, fifo, 100, 1000000, north);
        const std::int64_t cancelled = c.buy(20270902, avg, 100, 1000000, north);
        c.exec("UPDATE vouchers SET optional=1 WHERE id=" + std::to_string(optional));
        c.exec("UPDATE vouchers SET cancelled=1 WHERE id=" + std::to_string(cancelled));
    }
};

}  // namespace wt
