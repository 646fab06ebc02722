#pragma once
// Business groups: the record of parties and items still to be copied into the
// other businesses, and of joins still to be synchronised. A save of the open company and one row per other business
// ("an intent") commit together: temporary triggers on the open company's
// connection write the rows inside the save's own transaction. Each business
// that takes a copy stores the intent's id in the same transaction as the copy,
// so a replayed intent changes nothing; the source drops an intent once its
// business has it or refused it. Whatever a crash left is finished when the
// company is next entered.
#include <cstdint>
#include <string>
#include <vector>

class Books;

namespace bgroup {

// The kind of a join's intent: the company joined its group, and the
// business named is owed the synchronising pass with it.
inline constexpr const char* kJoinKind = "join";

// One master (or a join) still owed to one business.
struct Intent {
    std::string id;           // random, unique across the group's files
    std::string kind;         // "party", "item" or kJoinKind
    std::int64_t master = 0;  // the ledger or item id in the source company; 0 for a join
    std::string old_name;     // the name before the change; empty for a new master
    std::string member;       // the books.db path of the business owed the copy
};

// Lets the company-file check know the two tables (once per process; the
// module's install function calls it before any company is opened).
void know_intent_tables();
// Makes the two tables of intents and taken intents when the file lacks them,
// and lets the company-file check know them.
void ensure_intent_tables(Books& books);

// Whether the file holds the table of intents (a company that was ever armed).
bool holds_intents(Books& books);
// Whether the company file at `path` holds an intent still to spend: read
// without touching the file; false when it cannot be read.
bool holds_pending(const std::string& path);
// Arms the open company's connection: the members owed copies (the other
// businesses of its group now) and the triggers that write an intent per
// member with every ledger or item the company saves. Saves made while
// books.importing, books.no_history or books.hooks_off is set write none.
// Called when the company is entered and after its group settings change.
void arm_sharing(const std::string& data_folder, Books& books);

// Intents of the source company, oldest first; kind empty: every kind.
std::vector<Intent> pending_intents(Books& books, const std::string& kind = {}, std::int64_t master = 0);
// Writes one intent per member path in one transaction (for a save made
// while the connection was not armed).
void add_intents(Books& books, const std::string& kind, std::int64_t master, const std::string& old_name,
                 const std::vector<std::string>& member_paths);
// Drops the intents of the source company.
void drop_intents(Books& books, const std::vector<std::string>& ids);
// Whether the business has taken every one of the intents.
bool intents_taken(Books& member, const std::vector<std::string>& ids);
// Records the intents as taken (inside the copy's transaction).
void mark_taken(Books& member, const std::vector<std::string>& ids);

}  // namespace bgroup
