#pragma once
// The difference in opening balances: how large it is, what the trial
// balance and balance sheet say under it, and balancing it through the
// owner's capital.
#include <cstdint>
#include <string>

class Books;

namespace reports {

// The ledgers' openings (debit above nil) and the opening stock of the
// books' first year, summed; 0 when they balance. Positive: the debit
// openings are the larger.
std::int64_t opening_difference(Books& books);
// What the trial balance and balance sheet say under a difference in
// opening balances of that size.
std::string opening_difference_note(std::int64_t difference);
// Balances the openings through the owner's capital: the first ledger under
// Capital Account (a new "Owner's Capital" when there is none) takes the
// difference into its opening. Returns that ledger's name; "" when there
// was no difference.
std::string put_opening_difference_to_capital(Books& books);

}  // namespace reports
