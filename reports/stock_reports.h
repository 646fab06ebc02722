#pragma once
// The inventory and order reports and the change history: stock and godown
// summaries, one item's movements, item-wise gross profit, orders and notes
// still open, and the history of creates, alterations and deletions.
#include <cstdint>
#include <string>

#include "reports/report.h"

namespace reports {

// stock_reports.cpp
RTable stock_summary(Books& books, const RQuery& q);
RTable godown_summary(Books& books, const RQuery& q);
RTable stock_item_vouchers(Books& books, const RQuery& q);
RTable item_gross_profit(Books& books, const RQuery& q);

// orders.cpp: base "Sales Order" / "Purchase Order" (for_notes false) or
// "Delivery Note" / "Receipt Note" (for_notes true).
RTable orders_outstanding(Books& books, const RQuery& q, const std::string& base, bool for_notes);

// history.cpp
RTable history_report(Books& books, const RQuery& q);
// The When cell of a history time stamp ("yyyy-mm-dd hh:mm:ss").
std::string history_when(const std::string& ts);

// num x 100 / den with two decimals, rounded half away from zero, worked out
// in 128 bits so no product can overflow; "-" when den is 0.
std::string percent_text(std::int64_t num, std::int64_t den);

}  // namespace reports
