#pragma once
// The sync round of an online company: a pass reads up to 200 outbox
// documents, pushes them and pulls what changed on the server; its result is
// taken over on the UI thread (outbox trimmed, revision mark, pulled documents
// applied when nothing holds the books). The steps work on one company
// database so that they run the same inside the program and in tests; the
// App's own timing (sync_now, after_key) sits on top of them.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/online_company.h"
#include "online/client.h"
#include "online/docs.h"
#include "online/numbers.h"

namespace db {
class Database;
}
class App;

namespace docsync {

// How a pass reaches the server: the online client's push and pull.
struct Transport {
    // Sends the documents: returns when the server accepted them or refused
    // them for want of rights (refused set), else throws.
    std::function<cloud::PushResult(const std::string& company, const std::vector<Doc>& docs,
                                    const std::string& mode)>
        push;
    // Documents after since, page by page, at most kPullPagesPerPass pages;
    // last ends as the highest rev; more is set when the last page was full
    // and raised the revision (the next pass goes on from there).
    std::function<std::vector<Doc>(const std::string& company, std::int64_t since, std::int64_t& last, bool& more)>
        pull;
    // The status code of a failure thrown by push or pull (401: signed out); -1 when none.
    std::function<int(const std::exception&)> status_of;
    // The signed-in account's online companies (the list is refreshed now and then).
    std::function<std::vector<cloud::Company>()> companies;
};

// The documents of one push are at most this many.
inline constexpr int kPushLimit = 200;
// One pass pulls at most this many pages of 1000 documents, so that a whole
// company is downloaded a bounded piece at a time.
inline constexpr int kPullPagesPerPass = 10;

// The pass's way to the server through an online client (used only while
// the caller holds the App's lock, or by a client of its own).
Transport transport_for(cloud::Client& client);

// What lasts between passes for one open company.
struct SyncState {
    bool running = false;
    bool error = false;            // the last pass or apply ended with a problem
    std::string status;            // its text; empty after a clean pass
    std::vector<Doc> pending;      // pulled, not yet applied
    std::int64_t highest = 0;      // highest revision pulled in this run
    std::string push_mode = "edit";
    // This copy's vouchers that a push sent and its pull brought back, with
    // their revisions, and the user the history rows name: what settles a
    // clash of voucher numbers when the pending documents are applied.
    NumberContext numbers;
};

// What a pass takes with it to the background work.
struct PassInput {
    std::string company;
    std::string mode;
    std::vector<Doc> docs;
    std::int64_t last_id = 0;  // largest outbox id read (0: none)
    std::int64_t since = 0;
    bool refresh_companies = false;
};

// What the background work brings back.
struct PassResult {
    bool pushed = false;
    bool more = false;  // the pull stopped at its page limit: another pass follows at once
    std::vector<Doc> docs;
    std::int64_t highest = 0;
    std::string error;
    int status = -1;
    std::vector<cloud::DocKey> refused;  // documents the server refused for want of rights
    std::vector<cloud::Company> companies;
};

// What the UI should do after a pass or an apply.
struct PassOutcome {
    std::string message;        // a status message for the user, empty for none
    bool message_error = false;
    bool reload = false;        // documents were written: reload the masters, refresh the screen
    int next_pass_ms = 0;       // start the next pass after this many ms (0: none due)
};

// The books are free for the sync: no savepoint or transaction is open.
bool books_free(db::Database& database);

// The revision mark of the company (meta sync_rev, 0 when absent).
std::int64_t sync_rev(db::Database& database);

// Reads the outbox and the starting revision. Throws the database's error.
PassInput prepare_pass(db::Database& database, const SyncState& state, const std::string& company);
// The background work: push (when there are documents), then pull.
PassResult run_pass(const Transport& transport, const PassInput& in);
// Takes a pass's result over: trims what the server accepted, handles a
// refusal, notes the revision and queues the pulled documents. apply_now
// says whether nothing holds the books (no entry being edited, no hold).
PassOutcome finish_pass(db::Database& database, SyncState& state, const PassInput& in, PassResult result,
                        bool apply_now);
// Applies the pending documents and moves the revision mark in the same
// transaction, never past a document that failed. Does nothing while a
// savepoint is open on the database.
PassOutcome apply_pending(db::Database& database, SyncState& state);

// Applies received documents and moves the revision mark in one transaction:
// the mark goes to `highest`, or just below the lowest document that failed
// (which is then fetched and tried again), never below 0. In the same
// transaction, when numbers is given (a sync pass; a first download has no
// vouchers of its own), this copy's provisional vouchers whose number a
// received one had first are renumbered (renumber_provisional); the result's
// renumbered says so.
ApplyResult apply_with_mark(db::Database& database, const std::vector<Doc>& docs, std::int64_t highest,
                            const NumberContext* numbers = nullptr);

// What the first download of a company did.
struct DownloadResult {
    int passes = 0;                 // pulls of at most kPullPagesPerPass pages
    std::int64_t documents = 0;     // documents received
    int applied = 0;
    int deleted = 0;
    std::size_t problems = 0;       // documents that failed to apply
    std::string first_problem;      // "kind uid: message" of the first of them
    std::int64_t mark = 0;          // the revision mark at the end
};

// Downloads a company into its new copy pass by pass: each pass pulls at
// most kPullPagesPerPass pages from where the last one ended, applies them
// with the revision mark in one transaction and drops them, so that one
// pass's documents are held at a time. The mark never passes a document
// that failed (the sync round fetches it again); the pull itself goes on
// from the server's last revision. Throws the pull's or the database's error.
DownloadResult download_company(db::Database& database, const Transport& transport, const std::string& company);

// One whole pass on the calling thread (tests, the benchmark, downloads).
PassOutcome sync_once(db::Database& database, SyncState& state, const Transport& transport,
                      const std::string& company);

// ---- the App's sync round ----------------------------------------------------------
// How the App's passes reach the server: the App's own client unless a
// test puts another way in; an empty function puts the client back.
void set_app_transport(std::function<Transport(App&)> make);
// Starts a pass now when the App is signed in, online, with an online
// company open and nothing holding the books.
void app_sync_now(App& app);
// After every key: applies pending documents when free, and arms the pass
// 600 ms after the last key while the outbox holds entries.
void app_after_key(App& app);
// Applies the pending documents of the App's company.
void app_apply_pulled(App& app);
// The App's sync state (created on first use).
SyncState& app_sync_state(App& app);

}  // namespace docsync
