#pragma once
// What the company makers of the key-script tests share: the data folder from
// the command line, a company whose books begin with the financial year that
// holds today (so the program opens on a date inside it), the path of its
// books.db printed for the script, and a failure said on stderr (exit 1).
#include <cstdint>
#include <functional>

#include "books/books.h"

namespace testsupport {

// The maker's whole main: creates `info` in argv[1], opens it and lets
// `fill` add masters and vouchers. With `year_of_today` the financial year
// and the books begin on 1 April of today's financial year; without it they
// are as `info` gives them.
int script_company_main(int argc, char** argv, CompanyInfo info,
                        const std::function<void(Books&, const CompanyInfo&)>& fill,
                        bool year_of_today = true);

// A ledger of the named group; returns its id.
std::int64_t script_ledger(Books& b, const char* name, const char* group);

// A two-line voucher of the type: `amount` paise to the debit of `debit` and
// to the credit of `credit`; `party` when the type wants one. Returns its id.
std::int64_t two_line_voucher(Books& b, const char* type, int date, std::int64_t debit, std::int64_t credit,
                              std::int64_t amount, std::int64_t party = 0);

}  // namespace testsupport
