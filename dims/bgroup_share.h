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

// A business that cannot take a copy now (it cannot be opened, asks for a
// login the open company's user lacks there, or another program holds its
// file) stays owed it: its intents are kept, and its error text ends with
// " - kept, and tried again on the next entry". One that refuses the copy by
// its own rule is named with the refusal and owed nothing more; one that
// left the group is owed nothing more.

// Finishes every intent the company holds (a share or a join that a crash, a
// closed program or an unreachable business cut short); returns how many
// copies were made. Asks for no right of `books`: the intents record changes
// an entitled user made.
int finish_pending(const std::string& data_folder, Books& books, std::string* errors);
// What a company's entry finishes, whoever enters it: its own intents, then
// those of every other business of its group that holds any (each opened in
// turn). The open company's masters are read again when copies came in.
int finish_group_intents(const std::string& data_folder, Books& books, std::string* errors);

// Copies the missing items and common parties among all businesses of the open
// company's group; returns how many masters were copied. The open company's
// save hooks and triggers stay quiet meanwhile.
int sync_common_masters(const std::string& data_folder, Books& books, std::string* errors);

// Puts the company in the group `name` (an empty name takes it out of its
// group) with its two sharing switches. The settings and one join intent per
// other business of the group commit in one transaction before any copy;
// the synchronising pass then spends them (finish_join). Returns how many
// masters were copied.
int join_group(const std::string& data_folder, Books& books, const std::string& name, bool parties, bool items,
               std::string* errors);
// The synchronising pass for the company's recorded join: each business
// reached drops its intent, one that could not take part keeps it.
int finish_join(const std::string& data_folder, Books& books, std::string* errors);

// "; " joined business failures, as above.
void add_error(std::string* errors, const std::string& business, const std::string& message);

}  // namespace bgroup
