#pragma once
// The inventory and order reports and the change history: stock and godown
// summaries, one item's movements, item-wise gross profit, orders and notes
// still open, and the history of creates, alterations and deletions.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "reports/report.h"

class App;

namespace reports {

// stock_reports.cpp
RTable stock_summary(Books& books, const RQuery& q);
RTable godown_summary(Books& books, const RQuery& q);
RTable stock_item_vouchers(Books& books, const RQuery& q);
RTable item_gross_profit(Books& books, const RQuery& q);

// One item's sales of a period, less its credit notes.
struct ItemSale {
    double qty = 0;
    std::int64_t value = 0;
};
// Item id -> sales, for every item with a sales or credit note line in the period.
using ItemSales = std::map<std::int64_t, ItemSale>;

// The item-wise gross profit's sales, read a slice of lines at a time so
// that a year of sales can be read behind the progress screen. The lines are
// summed as they are read, in date, voucher and line order: a quantity is a
// real number, and summing in one fixed order keeps every sold quantity the
// same to the last bit however the reading is cut into steps. The books and
// their working place must stay as they are until the walk ends.
class ItemSalesWalk {
public:
    ItemSalesWalk(Books& books, int from, int to);
    ~ItemSalesWalk();
    ItemSalesWalk(const ItemSalesWalk&) = delete;
    ItemSalesWalk& operator=(const ItemSalesWalk&) = delete;
    // Reads up to `rows` lines (at least one); false once every line is read.
    bool step(std::size_t rows);
    std::int64_t rows_read() const { return rows_; }
    // The date of the last line read (the period's first day before any).
    int date_reached() const { return reached_; }
    ItemSales& values() { return sales_; }

private:
    struct Lines;
    std::unique_ptr<Lines> lines_;
    ItemSales sales_;
    std::int64_t rows_ = 0;
    int reached_ = 0;
};

// orders.cpp: base "Sales Order" / "Purchase Order" (for_notes false) or
// "Delivery Note" / "Receipt Note" (for_notes true).
RTable orders_outstanding(Books& books, const RQuery& q, const std::string& base, bool for_notes);

// history.cpp
RTable history_report(Books& books, const RQuery& q);
// The When cell of a history time stamp ("yyyy-mm-dd hh:mm:ss").
std::string history_when(const std::string& ts);

// The dates on which the exception report finds a voucher to look at (an
// optional, post-dated, cancelled or unnumbered one) in a period, read
// `ids` voucher ids at a time so that years of vouchers can be read behind
// the progress screen.
class ExceptionDaysWalk {
public:
    // The first and last ids are those of the books when the walk is made.
    ExceptionDaysWalk(Books& books, int from, int to);
    // Reads the vouchers of the next `ids` ids (at least one); false once all are read.
    bool step(std::int64_t ids);
    std::int64_t ids_read() const { return next_ - 1; }
    std::int64_t last_id() const { return last_; }
    // The dates found, earliest first, without repeats.
    std::vector<int> days() const;

private:
    Books& books_;
    int from_, to_;
    std::int64_t next_ = 1, last_ = 0;
    std::vector<int> found_;
};

// stock_steps.cpp: each item's figures of a period (item id -> figures).
using StockValues = std::map<std::int64_t, StockValue>;
// For the stock summary, godown summary and item-wise gross profit of a
// company with at least stock_step_lines() item lines: starts working out
// every item's figures (and for the gross profit, the period's sales) in
// steps behind the progress screen (again runs when they are ready, stopped
// when the user stops them) and answers true while they are not ready; false
// when the report can be built at once.
bool prepare_stock_report(App& app, const RQuery& q, std::function<void()> again,
                          std::function<void(const std::string&)> stopped);
// The figures worked out for the period in the books' present state and
// working place; null when there are none.
const StockValues* remembered_stock_values(Books& books, int from, int to);
void forget_stock_values();
// Every item's figures of the period for the books' present state and
// working place: the remembered ones, else one pass over the item lines.
StockValues stock_values(Books& books, int from, int to);
// The same without a copy: the remembered figures where they are kept, else
// `own` filled by one pass. Good until figures are next remembered or forgotten.
const StockValues& stock_values_in(Books& books, int from, int to, StockValues& own);
// Keeps the figures of the period for the books' present state and working
// place, as the progress screen does once it has worked them out.
void remember_stock_values(Books& books, int from, int to, StockValues values);
std::int64_t& stock_step_lines();
// The item-wise gross profit's sales of the period for the books' present
// state and working place, as the progress screen worked them out; null when
// there are none. Forgotten with the stock figures.
const ItemSales* remembered_item_sales(Books& books, int from, int to);
// The remembered sales where they are kept, else `own` filled by one walk.
const ItemSales& item_sales_in(Books& books, int from, int to, ItemSales& own);
// The last date whose vouchers the exception report looks at for a report
// as at `to`: the financial year's end at the least, so that its post-dated
// vouchers show even when the date asked for is earlier.
int exception_look_to(const Books& books, int to);
// The exception report's dates of the period as the progress screen worked
// them out for the books' present state and working place; null when there
// are none. Forgotten with the stock figures.
const std::vector<int>* remembered_exception_days(Books& books, int from, int to);
// The remembered dates, else those of one walk.
std::vector<int> exception_days(Books& books, int from, int to);
// The voucher ids an exception days step reads.
std::int64_t& exception_step_ids();

// num x 100 / den with two decimals, rounded half away from zero, worked out
// in 128 bits so no product can overflow; "-" when den is 0.
std::string percent_text(std::int64_t num, std::int64_t den);

}  // namespace reports
