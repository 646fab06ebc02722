// The company list of a data folder, new companies and their seed data.
#include "books/company_create.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "books/books.h"
#include "books/schema.h"
#include "books/seed_data.h"
#include "books/sync_log.h"
#include "books/text_util.h"
#include "foundation/db.h"
#include "foundation/files.h"

namespace fs = std::filesystem;

namespace {

// One standard account group.
struct SeedGroup {
    const char* name;
    const char* parent;  // empty: a primary group
    const char* nature;
    int gross;
    int subledger;
    int sortkey;
};

// The standard account groups, each after its parent.
constexpr SeedGroup kSeedGroups[] = {
    {"Capital Account", "", "L", 0, 0, 10},
    {"Loans (Liability)", "", "L", 0, 0, 20},
    {"Current Liabilities", "", "L", 0, 0, 30},
    {"Branch / Divisions", "", "L", 0, 0, 40},
    {"Suspense A/c", "", "L", 0, 0, 50},
    {"Fixed Assets", "", "A", 0, 0, 110},
    {"Investments", "", "A", 0, 0, 120},
    {"Current Assets", "", "A", 0, 0, 130},
    {"Misc. Expenses (ASSET)", "", "A", 0, 0, 140},
    {"Sales Accounts", "", "I", 1, 0, 210},
    {"Direct Incomes", "", "I", 1, 0, 220},
    {"Indirect Incomes", "", "I", 0, 0, 230},
    {"Purchase Accounts", "", "E", 1, 0, 310},
    {"Direct Expenses", "", "E", 1, 0, 320},
    {"Indirect Expenses", "", "E", 0, 0, 330},
    {"Reserves & Surplus", "Capital Account", "L", 0, 0, 11},
    {"Bank OD A/c", "Loans (Liability)", "L", 0, 0, 21},
    {"Secured Loans", "Loans (Liability)", "L", 0, 0, 22},
    {"Unsecured Loans", "Loans (Liability)", "L", 0, 0, 23},
    {"Duties & Taxes", "Current Liabilities", "L", 0, 0, 31},
    {"Provisions", "Current Liabilities", "L", 0, 0, 32},
    {"Sundry Creditors", "Current Liabilities", "L", 0, 1, 33},
    {"Bank Accounts", "Current Assets", "A", 0, 0, 131},
    {"Cash-in-Hand", "Current Assets", "A", 0, 0, 132},
    {"Deposits (Asset)", "Current Assets", "A", 0, 0, 133},
    {"Loans & Advances (Asset)", "Current Assets", "A", 0, 0, 134},
    {"Stock-in-Hand", "Current Assets", "A", 0, 0, 135},
    {"Sundry Debtors", "Current Assets", "A", 0, 1, 136},
};

// The settings a company list shows, from the meta rows and the last voucher
// date of one company database.
void read_settings(sqlite3* h, CompanyInfo& c) {
    int data_version = 2;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, "SELECT k,v FROM meta", -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        throw std::runtime_error("cannot read the settings");
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
        auto text = [st](int i) {
            const unsigned char* t = sqlite3_column_text(st, i);
            return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
        };
        const std::string k = text(0);
        std::string v = text(1);
        if (k == "name") c.name = std::move(v);
        else if (k == "sync_company") c.sync_company = std::move(v);
        else if (k == "gstin") c.gstin = std::move(v);
        else if (k == "proprietor") c.proprietor = std::move(v);
        else if (k == "city") c.city = std::move(v);
        else if (k == "branch") c.branch = std::move(v);
        else if (k == "business_id") c.business_id = std::move(v);
        else if (k == "state") c.state = std::move(v);
        // Numbers are read as opening the company reads them, so the list
        // and the open company agree (the data version too).
        else if (k == "fy_from") c.fy_from = bk::leading_int(v);
        else if (k == "books_from") c.books_from = bk::leading_int(v);
        else if (k == "cfg.data_ver") data_version = bk::leading_int(v);
        else if (k == "mb_group") c.mb_group = std::string(bk::trim_ws(v));
        else if (k == "mb_common_parties") c.mb_common_parties = v != "0";
    }
    sqlite3_finalize(st);
    c.old_data = data_version < 4;
    st = nullptr;
    c.last_voucher_date = 0;
    if (sqlite3_prepare_v2(h, "SELECT COALESCE(MAX(date),0) FROM vouchers", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        c.last_voucher_date = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
}

// The file is a regular file (after links) that begins with the SQLite
// header. It is opened without waiting (a FIFO or a device never holds the
// list up) and its type is checked on the open file before anything is read.
enum class Head { sqlite, other, not_file };
Head read_head(const std::string& path) {
    std::error_code ec;
    if (!fs::is_regular_file(fs::status(path, ec)) || ec) return Head::not_file;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return Head::not_file;
    struct stat st {};
    Head found = Head::not_file;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        static const char kHeader[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
        char head[16] = {};
        const bool whole = ::pread(fd, head, sizeof head, 0) == static_cast<ssize_t>(sizeof head);
        found = whole && std::equal(head, head + sizeof head, kHeader) ? Head::sqlite : Head::other;
    }
    ::close(fd);
    return found;
}

// How the list opens a company file; none of these writes to a file of the company.
enum class ListRead {
    immutable,  // no program has it open: read books.db alone, no locks, no file made beside it
    shared,     // a program has it open (-wal and -shm beside it): a read-only connection
                // that takes part in the WAL's read locks and never checkpoints
    own_copy,   // the list's private copy of the files (see read_left_company): an ordinary
                // connection, so SQLite brings the copy to its last committed state
};

// Reads the list's settings of a company file the way `how` says. False
// when it is not a company database or cannot be read so.
bool read_closed_company(const std::string& path, CompanyInfo& c, ListRead how) {
    const char* query = how == ListRead::immutable ? "immutable=1" : how == ListRead::shared ? "mode=ro" : "";
    const int flags = how == ListRead::own_copy ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI
                                                : SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(db::file_uri(path, query).c_str(), &h, flags, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(h);
        return false;
    }
    sqlite3_db_config(h, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    bool ok = false;
    try {
        sqlite3_exec(h, "PRAGMA trusted_schema=OFF", nullptr, nullptr, nullptr);
        // The same test as check_company_file: the tables every company has had.
        sqlite3_stmt* st = nullptr;
        int tables = -1;
        if (sqlite3_prepare_v2(h,
                               "SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name IN "
                               "('meta','groups','ledgers','vtypes','vouchers')",
                               -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            tables = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        if (tables == 5) {
            c.refused = company_file_refusal(h);  // settings of a refused file stay unread
            if (c.refused.empty()) read_settings(h, c);
            ok = true;
        }
    } catch (const std::exception&) {
        ok = false;
    }
    sqlite3_close_v2(h);
    return ok;
}

// A regular file stands at the path.
bool is_file(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(fs::symlink_status(path, ec)) && !ec;
}

// A regular file that is not empty stands at the path.
bool holds_data(const std::string& path) {
    std::error_code ec;
    return is_file(path) && fs::file_size(path, ec) > 0 && !ec;
}

// Reads a company whose last changes wait beside books.db in a WAL or a
// rollback journal that no running program holds (a copy made while it was
// in use, a crash). Its books.db alone may be out of date or half written, and
// taking the changes in would write to it: the files are copied into a
// private temporary folder, SQLite brings the copy to its last committed
// state there, and the copy is read and removed.
bool read_left_company(const std::string& path, CompanyInfo& c) {
    std::error_code ec;
    std::string folder = (fs::temp_directory_path(ec) / "kestoplen-list-XXXXXX").string();
    if (ec || ::mkdtemp(folder.data()) == nullptr) return false;
    const std::string copy = folder + "/books.db";
    bool ok = files::copy_private(path, copy);
    for (const char* side : {"-wal", "-journal"})
        if (ok && holds_data(path + side)) ok = files::copy_private(path + side, copy + side);
    ok = ok && read_closed_company(copy, c, ListRead::own_copy);
    fs::remove_all(folder, ec);
    return ok;
}

// Reads the settings a company list shows from one folder's books.db into
// `c`. Only reads: a company no program has open is read as an immutable
// file; one that a running program has open (its -wal and -shm beside it) is
// read through a read-only connection; one with a WAL or a journal left
// beside it by nobody running (no -shm) through a private copy.
//
// A file that a running program has open is read through SQLite alone, before
// any header check: that program may be this one, and closing a descriptor of
// our own to the file would drop this process's locks on it (POSIX locks
// belong to the process), so that another program opening the file would
// take itself for the last one, checkpoint and delete the WAL this one still
// writes to. SQLite keeps its own descriptors open while the locks are held.
Unlisted::Why read_company(const fs::path& db_file, const std::string& folder_name, CompanyInfo& c) {
    const std::string path = db_file.string();
    const auto fresh = [&] {
        c = CompanyInfo{};
        c.db_path = path;
        c.number = bk::folder_number(folder_name);
    };
    std::error_code ec;
    const bool running = is_file(path + "-wal") && is_file(path + "-shm");
    bool read = false;
    if (running && fs::is_regular_file(fs::status(path, ec)) && !ec) {
        fresh();
        read = read_closed_company(path, c, ListRead::shared);
    }
    if (!read) {
        switch (read_head(path)) {
        case Head::not_file: return Unlisted::not_file;
        case Head::other: return Unlisted::not_company;
        case Head::sqlite: break;
        }
        fresh();
        if (!running && (holds_data(path + "-wal") || holds_data(path + "-journal")))
            read = read_left_company(path, c);
    }
    if (!read) {
        fresh();  // what a failed read filled in goes
        read = read_closed_company(path, c, ListRead::immutable);
    }
    if (read) c.read_only = !company_file_writable(path);
    return read ? Unlisted::listed : Unlisted::not_company;
}

// Removes what a failed creation made. A folder made by it goes whole; in a
// folder that was there (empty) before, only the database files go.
void remove_partial(const fs::path& folder, bool made_folder, const fs::path& temp_db) noexcept {
    std::error_code ec;
    if (made_folder) {
        fs::remove_all(folder, ec);
        return;
    }
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(temp_db.string() + suffix, ec);
}

[[noreturn]] void in_use(int number) {
    throw std::runtime_error("Data folder " + std::to_string(number) + " is already in use");
}

}  // namespace

std::vector<CompanyInfo> list_companies(const std::string& data_folder, std::vector<Unlisted>* unlisted) {
    std::vector<CompanyInfo> out;
    std::error_code ec;
    const fs::path root(data_folder);
    if (!fs::is_directory(root, ec) || ec) return out;
    fs::directory_iterator it(root, ec);
    if (ec) return out;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        const fs::path db_file = it->path() / "books.db";
        std::error_code exists_ec;
        if (!fs::exists(fs::symlink_status(db_file, exists_ec))) continue;
        const std::string folder = it->path().filename().string();
        CompanyInfo c;
        Unlisted::Why why = Unlisted::not_company;
        try {
            why = read_company(db_file, folder, c);
        } catch (const std::exception&) {
            why = Unlisted::not_company;  // out of memory and the like: this folder only
        }
        if (why == Unlisted::listed)
            out.push_back(std::move(c));
        else if (unlisted)
            unlisted->push_back({folder, why});
    }
    std::stable_sort(out.begin(), out.end(), [](const CompanyInfo& a, const CompanyInfo& b) {
        return bk::ascii_lower(a.name) < bk::ascii_lower(b.name);
    });
    if (unlisted)
        std::sort(unlisted->begin(), unlisted->end(),
                  [](const Unlisted& a, const Unlisted& b) { return a.folder < b.folder; });
    return out;
}

std::string new_company(const std::string& data_folder, const CompanyInfo& entered, int number) {
    require(!bk::trim_ws(entered.name).empty(), "Company name cannot be blank");
    const fs::path root(data_folder);
    std::error_code ec;
    // Folders made here are the user's own (0700): other local users cannot
    // read the books. A data folder that exists keeps its mode.
    if (!files::make_private_folders(data_folder) || !fs::is_directory(root, ec))
        throw std::runtime_error("cannot create the data folder " + data_folder);

    // Claim the company folder. A folder is claimed by creating it, so two
    // creations never share one; a folder that holds anything is never reused.
    fs::path folder;
    bool made_folder = false;
    if (number != 0) {
        folder = root / std::to_string(number);
        if (fs::exists(folder / "books.db", ec)) in_use(number);
        if (fs::exists(folder, ec)) {
            if (!fs::is_directory(folder, ec) || !fs::is_empty(folder, ec) || ec) in_use(number);
        } else {
            made_folder = ::mkdir(folder.c_str(), 0700) == 0;
            if (!made_folder) in_use(number);
        }
    } else {
        for (number = 10000;; ++number) {
            folder = root / std::to_string(number);
            if (fs::exists(folder, ec)) continue;
            if (::mkdir(folder.c_str(), 0700) == 0) break;
            if (errno != EEXIST) throw std::runtime_error("cannot create the folder " + folder.string());
        }
        made_folder = true;
    }

    // The database is built under another name and renamed into place at the
    // end, so a folder is never left with a half-made books.db in it.
    const fs::path final_db = folder / "books.db";
    const fs::path temp_db = folder / "books.db.new";
    try {
        {
            // The file is made empty and private first; SQLite gives its
            // journal and WAL files the same mode.
            const int fd = ::open(temp_db.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (fd < 0 || ::fchmod(fd, 0600) != 0 || ::close(fd) != 0)
                throw std::runtime_error("cannot create the company in " + folder.string());
            Books b;
            b.db.open(temp_db.string());
            b.migrate_schema();
            b.seed_company();
            b.add_extra_indexes();

            // The settings as entered are part of the new company's starting
            // state, like its seed data: nothing of it waits in the outbox.
            CompanyInfo info = entered;
            info.db_path = final_db.string();
            info.number = number;
            {
                db::Transaction tx(b.db);
                set_sync_applying(b, true);
                b.save_company(info);
                set_sync_applying(b, false);
                tx.commit();
            }
            b.load_masters();

            {
                db::Transaction tx(b.db);
                set_sync_applying(b, true);
                b.no_history = true;
                b.ensure_tax_ledgers();
                b.no_history = false;
                exec_sql(b.db,
                         "UPDATE ledgers SET uid='sys-l-'||lower(name) WHERE name IN "
                         "('Sales','Purchase','CGST','SGST','IGST','Round Off')");
                set_sync_applying(b, false);
                tx.commit();
            }
            // Leave one self-contained file (no write-ahead log beside it) to rename.
            exec_sql(b.db, "PRAGMA journal_mode=DELETE");
            b.db.close();
        }
        fs::rename(temp_db, final_db);
        // The new name, and the new folder in the data folder, reach the disk.
        files::sync_folder(folder.string());
        files::sync_folder(root.string());
    } catch (const fs::filesystem_error&) {
        remove_partial(folder, made_folder, temp_db);
        throw std::runtime_error("cannot create the company in " + folder.string());
    } catch (...) {
        remove_partial(folder, made_folder, temp_db);
        throw;
    }
    return final_db.string();
}

void Books::seed_company() {
    db::Transaction tx(db);
    set_sync_applying(*this, true);

    std::map<std::string, std::int64_t, std::less<>> group_ids_by_name;
    {
        db::Statement st(db,
                         "INSERT INTO groups(name,parent,nature,gross,reserved,subledger,sortkey) "
                         "VALUES(?,?,?,?,1,?,?)");
        for (const SeedGroup& g : kSeedGroups) {
            const auto parent = group_ids_by_name.find(std::string_view(g.parent));
            st.bind_text(g.name).bind_int(parent == group_ids_by_name.end() ? 0 : parent->second);
            st.bind_text(g.nature).bind_int(g.gross).bind_int(g.subledger).bind_int(g.sortkey);
            st.run();
            group_ids_by_name[g.name] = sqlite3_last_insert_rowid(db.handle());
        }
    }
    {
        db::Statement st(db, "INSERT INTO ledgers(name,grp,reserved) VALUES(?,?,?)");
        st.bind_text("Cash").bind_int(group_ids_by_name["Cash-in-Hand"]).bind_int(0);
        st.run();
        st.bind_text("Profit & Loss A/c").bind_int(0).bind_int(1);
        st.run();
    }
    {
        db::Statement st(db, "INSERT INTO vtypes(name,base,abbr,numbering,single_entry) VALUES(?,?,?,?,?)");
        for (const std::string& base : voucher_base_types()) {
            st.bind_text(base).bind_text(base).bind_text(base_type_abbr(base)).bind_text("Automatic");
            st.bind_int(base_single_entry(base) ? 1 : 0);
            st.run();
        }
    }
    exec_sql(db, "INSERT INTO godowns(name) VALUES('Main Location')");
    exec_sql(db,
             "INSERT OR REPLACE INTO meta(k,v) VALUES('f_billwise','1'),('f_costcentre','0'),('f_interest','0'),"
             "('f_payroll','0'),('f_cdnotes','1'),('f_optional','1'),('f_godowns','0'),('f_batches','0'),"
             "('f_orders','0'),('f_tracking','0'),('f_rejections','0'),('f_discount','0'),('f_gst','1'),"
             "('f_tds','0'),('f_tcs','0')");
    set_system_uids(*this);

    set_sync_applying(*this, false);
    tx.commit();
    seed_defaults();
}
