// Orders and notes still open: the sales and purchase order lines not yet
// delivered or billed, and the delivery and receipt note lines not yet
// invoiced, each with its pending quantity, value and due date. The books
// match the orders and notes against later vouchers; this only lays out the
// lines they leave open.
#include <cmath>

#include "foundation/util.h"
#include "reports/stock_reports.h"

namespace reports {

RTable orders_outstanding(Books& books, const RQuery& q, const std::string& base, bool for_notes) {
    RTable t;
    if (for_notes)
        t.title = base == "Delivery Note" ? "Sales Bills Pending" : "Purchase Bills Pending";
    else
        t.title = base + " Outstanding";
    t.subtitle = books.company.name + "  as at " + date_text(q.to);
    RSection s({"Date", for_notes ? "Tracking No." : "Order No.", "Party", "Item", "Ordered", "Pending", "Rate", "Value",
                "Due on"},
               {2, 2, 4, 3, 2, 2, 2, 2, 2}, "lllllrrrl");
    const std::vector<PendingOrder> lines =
        for_notes ? books.pending_tracking(base, q.id, q.to) : books.pending_orders(base, q.id, q.to);
    __int128 total = 0;
    for (const PendingOrder& p : lines) {
        std::string unit;
        if (const StockItem* item = books.item_by_id(p.item))
            if (const Unit* u = books.unit_by_id(item->unit)) unit = u->symbol;
        const double pending = p.qty - p.done;
        const double value = p.rate * pending * 100;
        std::string value_cell;
        if (!std::isnan(value)) {
            const std::int64_t paise = to_paise(p.rate * pending);
            value_cell = format_paise(paise, true);
            total += paise;
        }
        std::string due;
        if (p.due != 0) {
            due = date_text(p.due);
            if (p.due < q.to) due += " (overdue)";
        }
        const StockItem* item = books.item_by_id(p.item);
        s.rows.emplace_back(std::vector<std::string>{date_text(p.date), p.number, books.ledger_name(p.party),
                                                     item ? item->name : std::string(), format_qty(p.qty, unit),
                                                     format_qty(pending, unit), rupees_cell(p.rate), value_cell, due},
                            0, false, link_key("voucher", p.voucher));
    }
    // Money beyond 9e18 paise is held there.
    constexpr std::int64_t kHeld = 9000000000000000000LL;
    const std::int64_t sum = total > kHeld ? kHeld : total < -kHeld ? -kHeld : static_cast<std::int64_t>(total);
    s.set_total({"", "", "", "Total", "", "", "", format_paise(sum, true), ""});
    t.sections.push_back(std::move(s));
    return t;
}

}  // namespace reports
