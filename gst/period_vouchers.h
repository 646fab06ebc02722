#pragma once
// The vouchers of a period as the GST builders read them: one ordered pass
// over the vouchers, entries and item lines of a date range and base type,
// instead of a load per voucher, keeping only what the GST code reads.
#include <string>

#include "books/voucher.h"
#include "foundation/db.h"

class Books;

namespace gst {

// The vouchers of one base type dated first..last that count (not optional,
// not cancelled, in the books' working branch and tender), in date and id
// order, with their entries and item lines: three statements in that same
// order step together, so a year is read in one pass. A voucher holds its
// id, date, number, type, party, consignee state, reverse-charge mark and
// e-commerce GSTIN, its entries (id, ledger, amount) and their item lines
// (item, quantity, amount); nothing else is read.
class PeriodVouchers {
public:
    PeriodVouchers(Books& books, int first, int last, const std::string& base);

    // The next voucher into v; false after the last.
    bool next(Voucher& v);

private:
    db::Statement head_, entries_, lines_;
    bool entry_row_ = false, line_row_ = false;
};

}  // namespace gst
