// The App's online account: the client's set-up from the settings, the
// display copies, the sealed session file, signing out at once with the
// logout sent in the background, and opening or downloading an online company.
#include "online/session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <system_error>

#include "app/app.h"
#include "app/joins.h"
#include "app/net_hook.h"
#include "books/company_create.h"
#include "books/sync_log.h"
#include "foundation/db.h"
#include "online/docs.h"
#include "online/sync.h"
#include "platform/session_protect.h"

namespace fs = std::filesystem;

namespace cloud {

namespace {

// Overwrites a text that held a secret before it is freed.
void wipe(std::string& s) {
    std::fill(s.begin(), s.end(), '\0');
    s.clear();
}

// Makes the session file's folder private to this user (0700) when it is
// ours; a folder made earlier by the program with the usual 0755 would
// otherwise show who signs in and when.
void make_folder_private(const fs::path& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return;
    if ((st.st_mode & 077) != 0) ::chmod(folder.c_str(), st.st_mode & 0700);
}

// Sends the logout of an emptied session on a job of its own, without the
// App's lock: the window never waits for the server.
void logout_in_background(App& app, Client& from) {
    auto out = std::make_shared<Client>();
    if (!from.take_logout(*out)) return;
    if (!app.window) return;  // no window (a bare App in a test): nothing can run the job
    app.start_job([out] { out->sign_out(); }, {}, false);
}

bool own_number(int n) { return n >= 1 && n <= kMaxCompanyNumber; }

}  // namespace

Account& account(App& app) {
    if (!app.online) app.online = std::make_shared<Account>();
    return *app.online;
}

bool server_configured(const AppSettings& s) {
    return !s.online_auth_url.empty() && !s.online_auth_key.empty() && !s.online_rpc_url.empty() &&
           !s.online_rpc_key.empty();
}

void prepare_client(App& app) {
    Client& c = account(app).client;
    c.auth_url = app.online_auth_url;
    c.auth_key = app.online_auth_key;
    c.rpc_url = app.online_rpc_url;
    c.rpc_key = app.online_rpc_key;
    c.transport = online_http;
    c.clock = [] {
        return static_cast<std::int64_t>(
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                .count());
    };
    // A private deployment trusts its own authority; checks stay on.
    if (!app.online_ca.empty()) http_detail::set_ca_file(app.online_ca);
    app.copy_online_status = [&app] { copy_status(app); };
}

void copy_status(App& app) {
    Account& a = account(app);
    if (a.sign_out_pending) {
        a.sign_out_pending = false;
        logout_in_background(app, a.client);
    }
    const Client& c = a.client;
    app.online_copy.email = c.email;
    app.online_copy.name = c.full_name;
    app.online_copy.user_id = c.user_id;
    app.online_copy.server = c.auth_url;
    app.online_copy.admin = c.is_admin;
    if (a.refresh != c.refresh_token) {
        wipe(a.refresh);
        a.refresh = c.refresh_token;
    }
    app.signed_in = c.signed_in();
}

std::string session_json(App& app) {
    const Account& a = account(app);
    const App::OnlineCopy& v = app.online_copy;
    std::string t = "{\"email\":";
    json_write_string(t, v.email);
    t += ",\"refresh\":";
    json_write_string(t, a.refresh);
    t += ",\"user\":";
    json_write_string(t, v.user_id);
    t += ",\"name\":";
    json_write_string(t, v.name);
    t += v.admin ? ",\"admin\":true" : ",\"admin\":false";
    t += ",\"server\":";
    json_write_string(t, v.server);
    t += ",\"companies\":[";
    bool first = true;
    for (const Company& c : app.online_companies) {
        if (!first) t += ',';
        first = false;
        t += "{\"id\":";
        json_write_string(t, c.id);
        t += ",\"number\":" + std::to_string(c.number) + ",\"name\":";
        json_write_string(t, c.name);
        t += ",\"role\":";
        json_write_string(t, c.role);
        t += ",\"perms\":[";
        bool first_perm = true;
        for (const std::string& p : c.rights) {  // a std::set: ascending
            if (!first_perm) t += ',';
            first_perm = false;
            json_write_string(t, p);
        }
        t += "]}";
    }
    t += "]}";
    return t;
}

void save_session(App& app) {
    if (app.session_path.empty()) return;
    app.copy_sync_status();
    const fs::path path(app.session_path);
    if (!app.signed_in) {
        std::error_code ec;
        fs::remove(path, ec);
        return;
    }
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path());
        make_folder_private(path.parent_path());
    }
    std::string text = session_json(app);
    // A failure leaves the earlier file as it was; nothing is shown.
    protect_session(app.session_path, text);
    wipe(text);
}

void sign_out(App& app) {
    if (app.company_open) app.close_company();
    Account& a = account(app);
    {
        std::unique_lock<std::mutex> g(app.lock, std::try_to_lock);
        if (g.owns_lock()) {
            logout_in_background(app, a.client);
        } else {
            // A job is talking to the server: its client is emptied as soon
            // as the job lets go (copy_status), never waited for here.
            a.sign_out_pending = true;
        }
    }
    wipe(a.refresh);
    app.online_copy = {};
    app.signed_in = false;
    app.online_companies.clear();
    app.online_company = {};
    save_session(app);
    app.retire_all();
    app.push(make_company_select(app));
}

void open_online(App& app, const Company& company) {
    if (!own_number(company.number)) {
        app.show_message("The server gave " + company.name + " the number " + std::to_string(company.number) +
                             ", which cannot name a data folder (1 to 999,999,999)",
                         true);
        return;
    }
    const std::string number = std::to_string(company.number);
    const fs::path folder = fs::path(app.data_dir) / number;
    const std::string db_path = (folder / "books.db").string();
    std::error_code ec;

    auto put_in_force = [&app, company] {
        if (!app.books.db.is_open()) return false;
        app.online_company = company;
        app.books.set_meta("sync_company", company.id);
        return true;
    };

    if (fs::exists(db_path, ec)) {
        std::string linked;
        for (const CompanyInfo& c : list_companies(app.data_dir))
            if (fs::path(c.db_path) == fs::path(db_path)) linked = c.sync_company;
        if (linked != company.id) {
            app.show_message("Data folder " + number + " holds a different company. Move it away and try again.", true);
            return;
        }
        app.load_company(db_path);
        put_in_force();
        return;
    }
    if (!app.signed_in || app.offline) {
        app.show_message("Connect to the internet once to download this company", true);
        return;
    }

    // A new local copy. new_company refuses a folder that exists already, so
    // the folder removed after a failed download is always one made here.
    std::string path;
    try {
        CompanyInfo info;
        info.name = company.name;
        path = new_company(app.data_dir, info, company.number);
        Books fresh;
        fresh.open_company(path);
        fresh.set_meta("sync_company", company.id);
        fresh.set_meta("sync_rev", "0");
        clear_outbox(fresh);
    } catch (const std::exception& e) {
        if (!path.empty()) fs::remove_all(folder, ec);
        app.show_message(e.what(), true);
        return;
    }

    // The download runs on the job's thread, on a connection of its own to
    // the new copy (the App does not have it open; its own books are not
    // touched there): pass after pass, each applied with its revision mark
    // and dropped before the next, so that memory holds one pass at a time.
    auto got = std::make_shared<docsync::DownloadResult>();
    App* ap = &app;
    auto drop_folder = [folder] {
        std::error_code e;
        fs::remove_all(folder, e);
    };
    app.busy(
        "Downloading " + company.name,
        [ap, got, id = company.id, db_path] {
            Books copy;
            copy.open_company(db_path);
            // Nothing else has the new copy open: it is filled with a rollback
            // journal, and the App's own open puts the write-ahead log back.
            // Each document is applied in a savepoint of its pass's
            // transaction; with the log, once the copy held earlier passes,
            // every pass was slower than the last (the fifth of a
            // 100,000-voucher company four times the second) and the third
            // failed with "database or disk is full".
            exec_sql(copy.db, "PRAGMA journal_mode=DELETE");
            *got = docsync::download_company(copy.db, docsync::transport_for(account(*ap).client), id);
        },
        [ap, got, db_path, put_in_force] {
            if (got->problems != 0)
                ap->show_message("Downloaded with " + std::to_string(got->problems) +
                                     " problem(s): " + got->first_problem,
                                 true);
            ap->load_company(db_path);
            if (put_in_force() && ap->company_open && got->problems == 0)
                ap->show_message("Company ready: " + ap->books.company.name);
        },
        [ap, drop_folder](const std::string& message) {
            drop_folder();
            ap->show_message(message, true);
        });
}

}  // namespace cloud
