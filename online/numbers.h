#pragma once
// Voucher numbers across copies of one online company. A number this copy
// gave stays provisional until the server has it: when a received voucher of
// a type that refuses duplicates carries the same number and reached the
// server first, this copy's voucher takes the next free number of its type,
// with a history row and a message, and goes to the server again. A received
// voucher that came later is written as it is: the copy that gave it its
// number renumbers it the same way, and its new number follows.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "online/docs.h"

namespace db {
class Database;
}

namespace docsync {

// What the sync knows about voucher numbers beyond the received documents.
struct NumberContext {
    // This copy's vouchers that the last push sent and the pull brought back
    // unchanged: uid -> the revision the server gave them.
    std::map<std::string, std::int64_t> sent_revs;
    std::string user;  // the user named by the history rows
};

// Before the documents are applied: the received vouchers' uids that no row
// of this copy holds yet (the batch brings them).
std::set<std::string> vouchers_new_in(db::Database& database, const std::vector<Doc>& docs);

// After the documents are applied, in the same transaction and with the change
// log on: renumbers this copy's provisional vouchers whose number a received
// voucher took first. A voucher of this copy is provisional against a received
// one when it waits in the outbox or the server gave it a later revision.
// Returns one message per voucher renumbered. Throws the database's error.
std::vector<std::string> renumber_provisional(db::Database& database, const std::vector<Doc>& docs,
                                              const std::set<std::string>& new_in_batch,
                                              const NumberContext& context);

}  // namespace docsync
