#pragma once
// The invoice layout of vouchers that carry item lines for a party (sales and
// purchase invoices, notes, orders, delivery and receipt notes, rejections,
// quotations): a boxed GST invoice with its header, parties, item table,
// totals, HSN/SAC tax summary, bank, signature and declaration blocks, run on
// over as many pages as the items need; the copies of an invoice, and the
// documents through which saved vouchers are printed.
//
//   invoice.cpp          page geometry, title, header, party boxes, item table
//   invoice_totals.cpp   totals row and everything below it, frame, copies
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "books/books.h"
#include "print/page/page.h"

namespace prt {

// One row of the HSN/SAC summary in the making.
struct HsnTotal {
    std::int64_t taxable = 0;  // paise
    double rate = 0;           // GST percent; the last row of the code sets it
    long double cess = 0;      // the code's cess by its own rates, in rupees: the weight of its cess share
};

// One row of the summary as printed: the tax shares of the code.
struct HsnRow {
    std::string code;          // "-" prints for the empty code
    std::int64_t taxable = 0;
    double rate = 0;
    std::int64_t first = 0;    // IGST, or CGST in the two-head form
    std::int64_t second = 0;   // 0, or SGST/UTGST in the two-head form
    std::int64_t cess = 0;     // the code's share of the cess ledgers' tax
    std::int64_t tax() const { return first + second + cess; }
};

// The summary's rows for the codes with a taxable value (in code order). The
// tax of the duty ledgers is shared over the rows by each row's own
// taxable x rate, by largest remainders, so that the rows add up to exactly
// first_total and second_total: each column of the total row is the sum of
// its rows. Without any rate the shares follow the taxable values. The cess
// is shared the same way by each code's own cess weight (by the taxable
// values when no code has one).
std::vector<HsnRow> hsn_summary_rows(const std::map<std::string, HsnTotal>& totals,
                                     std::int64_t first_total, std::int64_t second_total,
                                     std::int64_t cess_total = 0);

// The grand total of an invoice: the absolute amount of the (last) entry of
// the party ledger; without one, or when it is 0, the sum of the voucher-level
// item line amounts.
std::int64_t invoice_grand_total(const Voucher& v);

// Draws one copy of an invoice-like voucher on the page the caller began; the
// caller ends the last page. copy_label is shown in brackets at the top
// (empty: none).
void draw_invoice(Page& page, Books& books, const Voucher& v, const VoucherType& type,
                  const std::string& copy_label);

// Prints one voucher with its own pages: sets the paper, then the invoice
// with its configured copies, or any other voucher on the voucher form.
void print_copies(Page& page, Books& books, const Voucher& v);

// Loads the voucher ("Voucher not found" when it is gone) and prints it.
void print_voucher_by_id(Page& page, Books& books, std::int64_t id);

// The document of the vouchers of a list, each from the database when the
// document runs, each starting on a page of its own, in list order.
Document vouchers_document(Books& books, std::vector<std::int64_t> ids);

}  // namespace prt
