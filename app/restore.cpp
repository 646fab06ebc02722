// Restore: a backup file comes back into the data folder as a NEW company
// (500000 or the next free number), never over an existing one.
//
// The user's backup is only ever read: it is copied, with a WAL or journal
// found beside it, into the claimed folder (0700) as a file only its owner
// may open (0600), and every later step works on that copy. The copy is
// checked (a company file, unsafe schema functions off, integrity check),
// brought to the current schema, cut loose from any online company under a
// temporary name, and renamed to books.db last. A restore that fails or is
// killed half way leaves no books.db, so the data folder never shows a half
// company.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>

#include "app/app.h"
#include "app/shell_ops.h"
#include "books/books.h"
#include "books/sync_log.h"
#include "foundation/db.h"
#include "foundation/files.h"
#include "foundation/text.h"

namespace fs = std::filesystem;

namespace {

void sync_file(const fs::path& p, bool folder) {
    const int fd = ::open(p.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_RDWR) | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Claims the first free number from 500000 up by creating its folder, which
// only its owner may open (0700 whatever the umask).
int claim_folder(const fs::path& root, fs::path& folder) {
    if (!files::make_private_folders(root.string())) throw std::runtime_error("cannot create directories: " + root.string());
    for (int number = 500000;; ++number) {
        folder = root / std::to_string(number);
        std::error_code ec;
        if (fs::exists(fs::symlink_status(folder, ec))) continue;
        if (::mkdir(folder.c_str(), 0700) == 0) {
            ::chmod(folder.c_str(), 0700);
            return number;
        }
        if (errno != EEXIST) throw std::runtime_error("cannot create directories: " + folder.string());
    }
}

// Copies the backup at `path` to `temp` with what SQLite may have left beside
// it: a WAL holding committed changes, or the journal of a change that never
// finished (SQLite rolls the copy back). Reads only: nothing of the user's is
// opened for writing, locked or changed.
void copy_backup(const std::string& path, const fs::path& temp) {
    if (!files::copy_private(path, temp.string())) throw std::runtime_error("cannot open " + path);
    for (const char* side : {"-wal", "-journal"}) {
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(path + side, ec))) continue;
        if (!files::copy_private(path + side, temp.string() + side))
            throw std::runtime_error("cannot copy file " + path + side);
    }
}

// Checks, upgrades and cleans the copy at `temp`, leaving one self-contained file.
void prepare_copy(const fs::path& temp) {
    Books b;
    b.open_company(temp.string());  // checks the file, trusted_schema=OFF, migrations, masters
    {
        db::Statement st(b.db, "PRAGMA integrity_check");
        if (!st.step() || db::column_text(st, 0) != "ok")
            throw std::runtime_error("The backup is damaged (integrity check failed)");
    }
    {
        db::Transaction tx(b.db);
        exec_sql(b.db, "DELETE FROM meta WHERE substr(k,1,5)='sync_'");
        clear_outbox(b);
        tx.commit();
    }
    exec_sql(b.db, "PRAGMA journal_mode=DELETE");
    b.db.close();
}

}  // namespace

int restore_file(App& app, const std::string& path) {
    fs::path folder;
    bool claimed = false;
    try {
        if (app.company_open || app.login_pending) app.require_right("restore_data");
        const int number = claim_folder(fs::path(app.data_dir), folder);
        claimed = true;
        const fs::path temp = folder / "books.db.restore";
        copy_backup(path, temp);
        try {
            prepare_copy(temp);
        } catch (const std::exception& ex) {
            // Told of the file the user chose, not of the copy.
            std::string text = ex.what();
            const std::string copy = temp.string();
            for (std::size_t at = text.find(copy); at != std::string::npos; at = text.find(copy, at + path.size()))
                text.replace(at, copy.size(), path);
            throw std::runtime_error(text);
        }
        sync_file(temp, false);
        fs::rename(temp, folder / "books.db");
        sync_file(folder, true);
        sync_file(folder.parent_path(), true);

        app.show_message("Restored as a new company (" + std::to_string(number) +
                         "). Nothing existing was overwritten.");
        if (app.company_open) {
            app.close_company();
        } else {
            app.retire_all();
            app.push(make_company_select(app));
        }
        if (app.signed_in && !app.offline) {
            const std::string db = (folder / "books.db").string();
            app.confirm("Put the restored company online?", [&app, db] {
                app.push_mode = "restore";
                app.load_company(db);
                if (app.company_open) upload_company(app);
            });
        }
        return number;
    } catch (const std::exception& ex) {
        if (claimed) {
            std::error_code ec;
            fs::remove_all(folder, ec);
        }
        app.show_message(ex.what(), true);
        return 0;
    }
}

void restore_company(App& app) {
    ShellForm f;
    f.title = "Restore";
    f.width = 760;
    f.values["src"] = app.backups_dir;
    f.values["dst"] = app.data_dir;
    f.fields = {ShellField{"dst", "Destination (data path)", 7, 260, {}, {}},
                ShellField{"src", "Source (backup folder)", 0, 440, {}, {}}};
    f.prompt.clear();
    f.notes = {"The backup is restored as a NEW company with its own number; nothing existing is overwritten."};
    f.accept = [&app](const std::map<std::string, std::string>& v) {
        const std::string folder = trim(v.at("src"));
        MenuRows rows;
        std::error_code ec;
        fs::directory_iterator it(folder, ec);
        for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
            if (it->path().extension() != ".db") continue;
            const std::string file = it->path().string();
            rows.push_back({it->path().filename().string(), [&app, file] {
                                app.pop();
                                app.confirm("Restore this backup as a new company?", [&app, file] { restore_file(app, file); });
                            }});
        }
        if (rows.empty()) throw std::runtime_error("No backups (.db) found in " + folder);
        app.backups_dir = folder;
        app.pop();
        if (auto menu = make_menu(app, "Select backup to restore", std::move(rows), false)) app.push(std::move(menu));
    };
    if (auto s = make_shell_form(app, std::move(f))) app.push(std::move(s));
}
