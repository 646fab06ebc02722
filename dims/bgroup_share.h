#pragma once
// Business groups: the parties and stock items the businesses of a group keep
// alike. Which ledgers are common parties, the copy of one party or item into
// another business (its account group, stock group and unit found or made
// there, all in one transaction), the sharing that follows a save of the open
// company (spending the intents of bgroup_intent.h) and the synchronising pass
// that gives each business the masters another has and it lacks.
//
// Error texts: each failure appends "; " (when the text is not empty yet), the
// business's name, ": " and the message; the work goes on with the next
// business or master. A null error text drops the failures.
#include <cstdint>
#include <string>

#include "books/records.h"

class Books;

namespace bgroup {

// Not reserved, not "Walk-in Customer", not an employee (meta qemp.<id>), and
// under Sundry Debtors or Sundry Creditors in that business.
bool is_common_party(Books& books, const Ledger& ledger);

// Creates or alters the party in `target` from the source ledger, in one
// transaction with the account groups it makes there; returns its id there.
// Throws "'<name>' in <company> is not a party ledger" when the ledger of the
// same name there is no common party, and every failure of the save.
std::int64_t copy_party(Books& source, const Ledger& party, const std::string& old_name, Books& target);
// The same for a stock item with its stock groups, unit and saved prices.
std::int64_t copy_item(Books& source, const StockItem& item, const std::string& old_name, Books& target);

// After a save of the open company: copies the party (item) into every other
// business of its group that is owed it; returns how many businesses took it.
// Spends the intents the save wrote (writes them first when it wrote none).
int share_party(const std::string& data_folder, Books& books, std::int64_t ledger_id,
                const std::string& old_name, std::string* errors);
int share_item(const std::string& data_folder, Books& books, std::int64_t item_id,
               const std::string& old_name, std::string* errors);

// Finishes every intent the open company still holds (a share a crash or a
// closed program cut short); returns how many copies were made.
int finish_pending(const std::string& data_folder, Books& books, std::string* errors);

// Copies the missing items and common parties among all businesses of the open
// company's group; returns how many masters were copied. The open company's
// save hooks and triggers stay quiet meanwhile.
int sync_common_masters(const std::string& data_folder, Books& books, std::string* errors);

// "; " joined business failures, as above.
void add_error(std::string* errors, const std::string& business, const std::string& message);

}  // namespace bgroup
