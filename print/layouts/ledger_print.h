#pragma once
// The Ledger Account print: one ledger's account for a period in the classic
// two-column form (To / By, debit and credit), with its detail lines, the
// closing balance as the balancing figure and ruled grand totals. It breaks
// pages itself and repeats the column headings on every page.
#include <cstdint>
#include <optional>
#include <set>

#include "books/books.h"
#include "print/page/output.h"
#include "print/page/page.h"

class App;

namespace prt {

// The whole document for the ledger and the period (both dates inclusive),
// pages included. With `only`, rows of vouchers outside the set are left out
// (an empty set leaves out every row). A ledger that does not exist gives a
// document without pages. A failing statement step throws "step: " and the
// SQLite message.
void draw_ledger(Page& page, Books& books, std::int64_t ledger, int from, int to,
                 const std::set<std::int64_t>* only);

// A document that draws the ledger from the books (which must outlive it);
// the set is copied in, so the document may run again later.
Document ledger_document(Books& books, std::int64_t ledger, int from, int to,
                         std::optional<std::set<std::int64_t>> only = std::nullopt);

// The preview's pages of the ledger's account from the open company.
std::vector<PageShot> ledger_pages(App& app, long long ledger, int from, int to);

}  // namespace prt
