// Counting, copying and removing a company's files for its deletion. The copy
// is checked before the caller removes anything, and the folder removed must
// be a plain sub-folder of the data folder.
#include "books/company_remove.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "foundation/dates.h"

namespace fs = std::filesystem;

CompanyCounts company_counts(db::Database& db) {
    CompanyCounts c;
    c.vouchers = db::query_int(db, "SELECT COUNT(*) FROM vouchers");
    c.ledgers = db::query_int(db, "SELECT COUNT(*) FROM ledgers");
    c.items = db::query_int(db, "SELECT COUNT(*) FROM items");
    return c;
}

std::int64_t vouchers_before(db::Database& db, int date) {
    return db::query_int(db, "SELECT COUNT(*) FROM vouchers WHERE date<?", date, true);
}

std::string deleted_copy_path(const std::string& folder, const std::string& name, int date) {
    std::string safe = name;
    for (char& c : safe)
        if (c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|')
            c = '_';
    const std::string stem = safe + " (deleted " + date_text(date) + ")";
    fs::path p = fs::path(folder) / (stem + ".db");
    std::error_code ec;
    for (int n = 2; fs::exists(fs::symlink_status(p, ec)); ++n) p = fs::path(folder) / (stem + " " + std::to_string(n) + ".db");
    return p.string();
}

namespace {

// Removes a copy that was not kept and whatever SQLite made beside it.
void remove_copy(const std::string& path) {
    std::error_code ec;
    for (const char* side : {"-journal", "-wal", "-shm"}) fs::remove(path + side, ec);
    fs::remove(path, ec);
}

}  // namespace

std::string keep_company_copy(db::Database& db, const std::string& folder, const std::string& name, int date) {
    if (!db.is_open()) throw std::runtime_error("no database is open");
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) throw std::runtime_error("cannot make the folder " + folder + " (" + ec.message() + ")");
    const std::string path = deleted_copy_path(folder, name, date);
    // Made empty here, never over a file that is there; the page copy fills it.
    std::FILE* made = std::fopen(path.c_str(), "wx");
    if (!made) throw std::runtime_error("cannot write " + path);
    std::fclose(made);
    try {
        db::backup_to(db, path, db::CopyCheck::full);
    } catch (...) {
        remove_copy(path);
        throw;
    }
    return path;
}

std::string company_folder_for_removal(const std::string& data_folder, const std::string& db_path) {
    const fs::path db_file(db_path);
    const fs::path folder = db_file.parent_path();
    const std::string refusal = "This company's folder is not a folder of the data folder (" + folder.string() +
                                "): nothing is removed";
    const fs::path leaf = folder.filename();
    if (leaf.empty() || leaf == "." || leaf == ".." || db_file.filename() != "books.db") throw std::runtime_error(refusal);
    std::error_code ec;
    const fs::path data = fs::canonical(data_folder, ec);
    if (ec) throw std::runtime_error(refusal);
    const fs::path parent = fs::canonical(folder.parent_path().empty() ? fs::path(".") : folder.parent_path(), ec);
    if (ec || parent != data) throw std::runtime_error(refusal);
    // The entry itself, inside the real data folder, must be a folder and not a
    // link to one; books.db inside it must be a plain file.
    const fs::path inside = data / leaf;
    if (!fs::is_directory(fs::symlink_status(inside, ec)) || ec) throw std::runtime_error(refusal);
    if (!fs::is_regular_file(fs::symlink_status(inside / "books.db", ec)) || ec) throw std::runtime_error(refusal);
    return inside.string();
}

std::string remove_company_folder(const std::string& folder) {
    std::error_code ec;
    fs::remove_all(folder, ec);
    if (ec) return ec.message();
    if (fs::exists(fs::symlink_status(folder, ec))) return "the folder is still there";
    return {};
}
