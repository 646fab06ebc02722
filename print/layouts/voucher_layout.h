#pragma once
// The printed form of a voucher that is not an invoice: the payment / receipt
// form (payment, receipt, contra) naming the accounts and the cash or bank
// ledgers they went through, and the journal form (every other voucher) with
// its Particulars / Debit / Credit table. A voucher with more lines than fit
// runs on over further pages, so its totals and words cover every line.
#include "books/books.h"
#include "print/page/page.h"

namespace prt {

// Draws one voucher on the page the caller began; the caller ends the last
// page (continuation pages are begun and ended here). type may be null (a
// voucher whose type is gone prints on the journal form).
void draw_voucher(Page& page, Books& books, const Voucher& voucher, const VoucherType* type);

}  // namespace prt
