#pragma once
// The vouchers of a period as the GST builders read them: one ordered pass
// over the vouchers, entries and item lines of a date range and base type,
// instead of a load per voucher, keeping only what the GST code reads.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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
    // `condition` (on the voucher, alias v), when given, narrows the vouchers further.
    PeriodVouchers(Books& books, int first, int last, const std::string& base, const std::string& condition = {});

    // The next voucher into v; false after the last.
    bool next(Voucher& v);

private:
    db::Statement head_, entries_, lines_;
    bool entry_row_ = false, line_row_ = false;
};

// The vouchers of several base types, base type by base type in the list's
// order, within one date range by date range, each in one ordered pass. The
// walk may stop after any voucher and go on later: a step job reads it a
// slice at a time.
class BasesWalk {
public:
    BasesWalk(Books& books, std::vector<std::pair<int, int>> ranges, std::vector<std::string> bases);
    ~BasesWalk();

    // The next voucher into v; false after the last.
    bool next(Voucher& v);
    // The base type of the voucher last read.
    const std::string& base() const { return bases_[base_]; }
    // Vouchers read so far.
    std::int64_t read() const { return read_; }
    // Whether the walk reads vouchers of the base type on the date.
    bool covers(int date, const std::string& base) const;

private:
    Books& books_;
    std::vector<std::pair<int, int>> ranges_;
    std::vector<std::string> bases_;
    std::size_t base_ = 0, range_ = 0;
    std::unique_ptr<PeriodVouchers> now_;
    std::int64_t read_ = 0;
};

}  // namespace gst
