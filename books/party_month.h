#pragma once
// The party amounts of each whole month (table party_month_sums): for every
// voucher type, branch and tender, the sum of the absolute amounts the
// vouchers of the month post to their own party ledger, kept in the company
// file so that the home's six months of net sales read five of them with a
// look-up instead of every sales voucher again.
//
// A month is stored whole or not at all (a marker row says it is whole), by
// the first reader that finds it missing. It holds the vouchers that count
// (posted, not optional, not cancelled), post-dated ones included: it is read
// only for months that end on or before the working date, when every
// post-dated voucher of the month counts. The voucher types are kept as they
// are, so a type moved to another base type changes nothing stored. Triggers
// delete a month as soon as anything that could change its sums is written:
// an entry made, changed or deleted, a voucher made or deleted, or its date,
// type, party, posting, standing or place changed (both months of a voucher
// moved). A month deleted is stored again by the next reader.
#include <cstddef>
#include <cstdint>
#include <string>

class Books;

// Makes the table and its triggers (empty). Runs inside the caller's
// savepoint; does nothing when they exist.
void ensure_party_month(Books& books);

// The party amounts of the month ym (yyyymm) for the working place: of the
// vouchers whose type has the base `first` and of those whose type has the
// base `second` (the same base gives the same sum twice), in paise. Exactly
// what summing the month's vouchers gives, for a month that ends on or before
// the working date; the month is stored when it is missing and the file can
// be written (a failure stores nothing and is left unsaid). False, with both
// sums 0, when the month ends after the working date, the store is off or
// the month could not be stored: the caller sums the vouchers itself.
bool party_month_sums(Books& books, int ym, const std::string& first, const std::string& second, __int128& first_sum,
                      __int128& second_sum);

// Whether party_month_sums would store the month ym now (it is missing,
// ends on or before the working date, the store is on and the file can be
// written), and the month so stored ahead of it (true when it was).
bool party_month_missing(Books& books, int ym);
bool store_party_month(Books& books, int ym);

// store_party_month a part at a time, for the step runs: a call reads at
// most `vouchers` (at least 1) of the month's vouchers that count, with
// their entries, and keeps their sums until the next call, true while more
// are left. The call that reads the last of them stores the month in one
// savepoint, as store_party_month does, and returns false, as does a call
// that finds the month not missing or fails (nothing is stored then). The
// parts kept hold only while nothing is written through the connection:
// after a write (or the company closed) the month starts again from its
// first voucher, so what is stored is exactly what one whole store would
// store at that moment, and a run stopped half way stores nothing.
bool store_party_month_part(Books& books, int ym, std::size_t vouchers);

// The vouchers a part of store_party_month_part reads in the step runs (the
// entry fill, the Modern home's month figures).
std::size_t& party_month_part_vouchers();

// The steps a step run lets one month take a part at a time before it leaves
// the month to its reader (which stores it whole): as many as the books hold
// parts of vouchers, and two more. Writes between the parts start the month
// again, so the steps are bounded rather than counted on.
std::int64_t party_month_part_steps(Books& books);

// Whether party_month_sums reads and stores months (on unless a test or
// benchmark turns it off to compare with the vouchers summed afresh).
bool& party_month_store_on();
