#pragma once
// Whether vouchers use a ledger before a date: what a master form asks before
// it dates a change of the ledger's GST details.
#include <cstdint>

class Books;

// Whether a voucher of any state dated before `date` uses the ledger as its
// party or in an entry.
bool ledger_used_before(Books& books, std::int64_t ledger_id, int date);
