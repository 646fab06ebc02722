#pragma once
// The tables and indexes of a company database, and what a company file may
// hold: the schema objects the program makes, and nothing else.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;
namespace db {
class Database;
}

// The script that makes every base table and its three indexes (all
// IF NOT EXISTS). Later columns and tables are added by Books::migrate_schema.
const std::string& base_schema_script();

// The extra indexes of the current layout, one statement per element: fourteen
// CREATE INDEX IF NOT EXISTS statements, then "ANALYZE".
std::vector<std::string> index_statements();

// The CREATE INDEX statements of the indexes that older layouts made and the
// current one drops (Books::drop_retired_indexes): a company file may still
// hold them until it is opened (or upgraded) by this version.
std::vector<std::string> retired_index_statements();

// Every column that a migration step adds to an older layout, as the table
// and the column's definition ("units", "uqc TEXT"), in the steps' order.
std::vector<std::pair<std::string, std::string>> migration_columns();

// Whether the company file holds a schema object of `type` ("table",
// "index") named `name`.
bool schema_holds(db::Database& database, const char* type, std::string_view name);

// The data version of a company database in the current layout.
constexpr int current_data_version = 14;

// The table of sales saved with their receipts, made by batch saving when it
// first needs it.
inline constexpr const char* gen_links_table_sql =
    "CREATE TABLE IF NOT EXISTS gen_links(sale INTEGER, receipt INTEGER)";

// ---- What a company file may hold (schema_check.cpp) ----
//
// A company file may come from anyone (a backup, a copy in the Data folder),
// and SQLite runs a file's own triggers and views inside the program's
// statements. So a file is worked on only when every table, index, trigger
// and view in it is one the program itself makes for some data version it
// opens: compared by type, name and table, and by the SQL text with spacing,
// comments and letter case outside quotes set aside. A table of the program's
// may lack the columns a migration adds; one with any other column or
// constraint is refused. A table of another name is allowed when it only
// holds data (no CHECK, generated column, reference or computed default, not
// virtual): the program never writes it, so nothing of it runs.

// The refusal when the company file open on `handle` has a data version above
// current_data_version ("This company was made by a newer version of
// KestoPlen") or a schema object that the program does not make ("This
// company file holds a trigger that KestoPlen does not make: " + its name, and
// so for "a table", "an index", "a view"); "" when it may be worked on. Reads
// sqlite_master and the data version from meta (only when meta is the
// program's own) and nothing else: none of the file's own SQL runs.
std::string company_file_refusal(sqlite3* handle);

inline constexpr const char* newer_version_message = "This company was made by a newer version of KestoPlen";

// Adds what a subsystem makes in company files beyond the books (tables made
// when first needed, with their indexes and triggers): `make` runs those
// statements on a new company database, and what it made is allowed from then
// on. Subsystems add theirs when they install themselves.
void add_schema_maker(std::function<void(db::Database&)> make);
