#pragma once
// The change log every company database carries: a uid on each row of the
// synchronised tables, the sz2_ triggers that queue each changed document in
// sync_outbox, and the one-row sync_ctl whose applying flag silences them.
#include <cstdint>
#include <string>
#include <vector>

namespace db {
class Database;
}
class Books;

// One synchronised table: its document kind and the column that names a row
// (empty for vouchers).
struct SyncTable {
    const char* kind;
    const char* table;
    const char* name_column;
};

// The eleven synchronised tables, in the order the outbox is filled for upload
// (each after the tables its rows refer to).
const std::vector<SyncTable>& sync_tables();

// The column the change log adds to each synchronised table.
inline constexpr const char* sync_uid_column = "uid TEXT";

// The document kind and uid of the company settings held in meta.
inline constexpr const char* meta_doc_kind = "meta";
inline constexpr const char* meta_doc_uid = "company";

// Makes the database ready for the change log: sync_ctl, sync_outbox, a uid
// column with its unique index on every synchronised table, the sz2_ triggers,
// and applying reset to 0. Idempotent; a failing statement throws.
void ensure_sync_schema(db::Database& database);
void ensure_sync_schema(Books& books);

// While on, the triggers queue nothing (inserted rows still get a uid).
void set_sync_applying(db::Database& database, bool on);
void set_sync_applying(Books& books, bool on);

// Gives the built-in masters of a new company the same uids in every copy.
void set_system_uids(db::Database& database);
void set_system_uids(Books& books);

// Deletes every outbox entry.
void clear_outbox(db::Database& database);
void clear_outbox(Books& books);

// Queues the meta document and then every row with a uid of every synchronised
// table (table order, then row id order).
void fill_outbox_for_upload(db::Database& database);
void fill_outbox_for_upload(Books& books);

// Number of outbox entries.
std::int64_t outbox_count(db::Database& database);
std::int64_t outbox_count(Books& books);

// Deletes the outbox entries up to and including last_id. Throws "step: " + message.
void trim_outbox(db::Database& database, std::int64_t last_id);
void trim_outbox(Books& books, std::int64_t last_id);

// Column names of a table in table order, read afresh; empty when no such table.
std::vector<std::string> table_columns(db::Database& database, const std::string& table);

// The outbox part of a trigger body for kind, uid expression and deleted flag
// ("0" or "1"), guarded by condition. Built from internal constants only.
std::string outbox_clause(const std::string& kind, const std::string& uid_expr, const std::string& deleted,
                          const std::string& condition = "(SELECT applying FROM sync_ctl)=0");
