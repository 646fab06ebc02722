#pragma once
// What deleting a company needs of its files and its database: the counts
// shown before the deletion, the copy kept of its books (SQLite's page copy,
// fully checked before anything is removed) and the removal of its folder, which
// must be a plain folder directly inside the data folder.
#include <cstdint>
#include <string>

#include "foundation/db.h"

// How much a company holds, for the warning before it is deleted.
struct CompanyCounts {
    std::int64_t vouchers = 0;
    std::int64_t ledgers = 0;
    std::int64_t items = 0;
};
CompanyCounts company_counts(db::Database& db);

// Vouchers dated before the date (yyyymmdd), the date bound as a parameter.
std::int64_t vouchers_before(db::Database& db, int date);

// The file the kept copy goes to: the company name with \ / : * ? " < > |
// turned into "_", then " (deleted " + date_text(date) + ").db"; when that
// file exists, ") 2.db", ") 3.db" ... instead of ").db".
std::string deleted_copy_path(const std::string& folder, const std::string& name, int date);

// Makes the folder (with its parents) and writes a copy of the database into
// the file deleted_copy_path names (db::backup_to, SQLite's page copy; it
// never overwrites a file). The copy must pass PRAGMA integrity_check; a copy
// that fails is removed again. Returns the copy's path; throws std::runtime_error with the
// reason (nothing of the company is touched then).
std::string keep_company_copy(db::Database& db, const std::string& folder, const std::string& name, int date);

// The company folder of books.db at db_path, checked for removal: it must be a
// real folder (not a symbolic link) directly inside the data folder, holding
// books.db as a regular file. Returns the folder's path inside the data
// folder; throws std::runtime_error "This company's folder is not a folder of
// the data folder (<path>): nothing is removed" otherwise.
std::string company_folder_for_removal(const std::string& data_folder, const std::string& db_path);

// Removes the folder and everything in it without following symbolic links
// (a link inside is removed as a link). Returns the system's error text, or
// an empty text when the folder is gone.
std::string remove_company_folder(const std::string& folder);
