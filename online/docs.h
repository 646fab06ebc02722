#pragma once
// Synced documents: one row of a synchronised table with its child rows (or the
// company settings) as a JSON body keyed by uid, the uid cache of one run, the
// reading of documents and of the outbox, and the applying of received ones.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/json.h"

namespace db {
class Database;
}
class Books;
struct SyncTable;

namespace docsync {

// One synchronised document. rev is the server's revision (0 when read from the
// outbox); a deleted document carries an empty object as its body.
struct Doc {
    std::string kind;
    std::string uid;
    bool deleted = false;
    Json body;
    std::int64_t rev = 0;
};

// The uids and row ids looked up during one reading or applying run.
class UidMap {
public:
    explicit UidMap(db::Database& database) : db_(database) {}
    // "" for id 0 or a row without a uid.
    const std::string& uid_of(const std::string& table, std::int64_t id);
    // 0 for an empty uid or one no row has.
    std::int64_t id_of(const std::string& table, const std::string& uid);
    void remember(const std::string& table, const std::string& uid, std::int64_t id);
    void forget(const std::string& table, const std::string& uid, std::int64_t id);
    db::Database& database() { return db_; }
    // The table's column names as SQLite reports them, read once per run
    // (the schema does not change while documents are read or applied).
    const std::unordered_set<std::string>& columns(const std::string& table);

private:
    struct Maps {
        std::unordered_map<std::int64_t, std::string> uid;
        std::unordered_map<std::string, std::int64_t> id;
    };
    db::Database& db_;
    std::map<std::string, Maps> tables_;
    std::map<std::string, std::unordered_set<std::string>> columns_;
};

// The synchronised table of a document kind; null for "meta" and unknown kinds.
const SyncTable* sync_table_of_kind(const std::string& kind);

// Reference columns of a table: column -> referenced table. An empty target
// means "decided per row" (ref_table_for). Empty for tables with none.
const std::map<std::string, std::string>& ref_columns(const std::string& table);
// The referenced table: target, or for an empty target "groups" when the row's
// member "kind" is "group", else "ledgers".
std::string ref_table_for(const std::string& target, const Json& row);

// The rows of table matching condition (one "?" bound to value) as an array of
// objects: columns by storage class, references as uids, id and uid and the
// columns in leave_out not written. ids (when given) receives the row ids.
Json rows_to_json(db::Database& database, UidMap& uids, const std::string& table, const std::string& condition,
                  std::int64_t value, const std::set<std::string>& leave_out = {},
                  std::vector<std::int64_t>* ids = nullptr);

// The body of a document; false for an unknown kind or a uid no row has.
bool read_document(db::Database& database, UidMap& uids, const std::string& kind, const std::string& uid,
                   Json& out);

// The first `limit` outbox entries by id as documents; last_id receives the id
// of the last entry read (entries whose row is gone are left out but counted).
std::vector<Doc> read_outbox(db::Database& database, int limit, std::int64_t& last_id);

// What apply_documents did. errors: "kind uid: message" per failed document,
// with failed holding those documents' (kind, uid).
struct ApplyResult {
    int applied = 0;
    int deleted = 0;
    std::vector<std::string> errors;
    std::vector<std::pair<std::string, std::string>> failed;
    std::int64_t lowest_failed_rev = 0;  // smallest rev among failed documents; 0 when none failed
    // One message per voucher of this copy renumbered because a received one
    // had its number first (apply_with_mark, online/numbers.h).
    std::vector<std::string> renumbered;
};

// Writes received documents into the open company's database in one
// savepoint, with the change log silenced. A failed document is rolled back
// alone and reported; only a failure of the batch as a whole throws.
ApplyResult apply_documents(Books& books, const std::vector<Doc>& docs);
ApplyResult apply_documents(db::Database& database, const std::vector<Doc>& docs);

}  // namespace docsync
