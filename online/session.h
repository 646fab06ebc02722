#pragma once
// The App's online account: the one client of the run, its set-up from the
// settings, the sealed session file, signing out without freezing the window,
// and opening (downloading) an online company into the data folder.
//
// The App reaches these through its methods save_session, sign_out and
// open_online (hooks of app/joins.h that online::install sets); the online
// screens call them directly.
#include <cstdint>
#include <string>

#include "app/online_company.h"
#include "online/client.h"

class App;
struct AppSettings;

namespace cloud {

// The online part's state inside the App (App::online).
struct Account {
    Client client;          // used only by jobs that hold App::lock, and by sign-out
    std::string refresh;    // copy of the refresh token for the session file (UI thread)
    // A sign-out asked for while a job held the lock: the client is emptied
    // as soon as the lock is free (App::copy_sync_status).
    bool sign_out_pending = false;
};

// The App's account, made on first use.
Account& account(App& app);

// Sets the client up from the settings: the four addresses and keys, the HTTP
// hook (net_request, two-minute wait) and the clock. An address that is not
// https is dropped (the sign-in row then says no server is set up) and the CA
// bundle setting, when set, is the only authority trusted.
void prepare_client(App& app);

// True when the four server settings are present.
bool server_configured(const AppSettings& s);

// Copies the client's account into the App's display copies and sets
// App::signed_in; runs only while the caller holds App::lock.
void copy_status(App& app);

// The session file's JSON text (email, refresh, user, name, admin, server,
// companies with id, number, name, role and sorted perms).
std::string session_json(App& app);

// Writes the sealed session file when signed in (0600, its folder 0700), else
// deletes it. Nothing when the App has no session path.
void save_session(App& app);

// Closes the open company, empties the session at once (the file goes, the
// company list shows), and sends the logout in the background.
void sign_out(App& app);

// Opens an online company: its local copy in data_dir/<number> when that copy
// belongs to it, else downloads it into a new folder behind a wait box, a
// bounded pass at a time (docsync::download_company on the job's own
// connection to the new copy), and opens it. Refuses numbers outside
// 1..999,999,999 and never removes a folder it did not make; a failed
// download removes the folder it made.
void open_online(App& app, const Company& company);

// Company numbers an online company may use as its folder name.
inline constexpr std::int64_t kMaxCompanyNumber = 999'999'999;

}  // namespace cloud
