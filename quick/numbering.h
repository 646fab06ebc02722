#pragma once
// Numbering of quick documents by series, and the read of a saved voucher's
// branch and tender that the document, payment and expense saves share.
#include <cstdint>
#include <string>
#include <string_view>

#include "quick/records.h"

class Books;

namespace quick {

// The next number of the kind in the series; reads only, reserves nothing.
// A blank series or "default" (any case, spaces around) gives the voucher
// type's own next number. Otherwise the trimmed series followed by one more
// than the highest count among the type's numbers that are the series (byte
// for byte) followed by digits only; a count beyond 64 bits is skipped.
// Throws "Voucher type " + name + " is missing".
std::string next_doc_number(Books& books, Kind kind, std::string_view series);

// Fills branch and tender from the stored voucher (0 for none); leaves them
// unchanged when no voucher has the id.
void voucher_place(Books& books, std::int64_t voucher, std::int64_t& branch, std::int64_t& tender);

}  // namespace quick
