// The sync round: the steps of one pass over a company database (prepare on
// the UI thread, push and pull in the background, take the result over and
// apply the pulled documents on the UI thread), and the App's timing on top.
#include "online/sync.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <map>
#include <memory>

#include "app/app.h"
#include "app/shell_ops.h"
#include "books/sync_log.h"
#include "foundation/db.h"
#include "online/session.h"

namespace docsync {

namespace {

void set_sync_rev(db::Database& database, std::int64_t rev) {
    db::Statement st(database,
                     "INSERT INTO meta(k,v) VALUES('sync_rev',?) ON CONFLICT(k) DO UPDATE SET v=excluded.v");
    st.bind_text(std::to_string(rev));
    st.run();
}

// Deletes the outbox entries of the refused documents that the push carried
// (ids up to last_id); a later change of the same row stays.
void drop_refused(db::Database& database, std::int64_t last_id, const std::vector<cloud::DocKey>& refused) {
    db::Transaction tx(database);
    db::Statement st(database, "DELETE FROM sync_outbox WHERE kind=? AND uid=? AND id<=?");
    for (const auto& [kind, uid] : refused) {
        st.bind_text(kind).bind_text(uid).bind_int(last_id);
        st.run();
    }
    tx.commit();
}

void merge(PassOutcome& into, const PassOutcome& more) {
    if (!more.message.empty()) {
        into.message = more.message;
        into.message_error = more.message_error;
    }
    into.reload = into.reload || more.reload;
    if (more.next_pass_ms && (!into.next_pass_ms || more.next_pass_ms < into.next_pass_ms))
        into.next_pass_ms = more.next_pass_ms;
}

}  // namespace

bool books_free(db::Database& database) {
    // Out of autocommit means a savepoint or transaction is open, by a guard or by plain SQL.
    return database.is_open() && sqlite3_get_autocommit(database.handle()) != 0;
}

std::int64_t sync_rev(db::Database& database) {
    db::Statement st(database, "SELECT v FROM meta WHERE k='sync_rev'");
    if (!st.step()) return 0;
    std::string v = db::column_text(st, 0);
    std::int64_t n = 0;
    std::from_chars(v.data(), v.data() + v.size(), n);
    return n;
}

PassInput prepare_pass(db::Database& database, const SyncState& state, const std::string& company) {
    PassInput in;
    in.company = company;
    in.mode = state.push_mode;
    in.docs = read_outbox(database, kPushLimit, in.last_id);
    in.since = sync_rev(database);
    // Documents still waiting to be applied are not fetched again.
    if (!state.pending.empty()) in.since = std::max(in.since, state.highest);
    return in;
}

PassResult run_pass(const Transport& transport, const PassInput& in) {
    PassResult r;
    r.highest = in.since;
    try {
        if (!in.docs.empty()) {
            cloud::PushResult pushed = transport.push(in.company, in.docs, in.mode);
            if (pushed.refused) {
                r.error = pushed.message;
                r.refused = std::move(pushed.refused_docs);
                if (r.refused.empty())
                    for (const Doc& d : in.docs) r.refused.emplace_back(d.kind, d.uid);
                return r;
            }
        }
        r.pushed = true;
        std::int64_t last = in.since;
        std::vector<Doc> docs = transport.pull(in.company, in.since, last, r.more);
        r.docs = std::move(docs);
        r.highest = std::max(last, in.since);
        if (in.refresh_companies && transport.companies) r.companies = transport.companies();
    } catch (const std::exception& e) {
        r.error = e.what();
        if (r.error.empty()) r.error = "Sync failed";
        r.status = transport.status_of ? transport.status_of(e) : -1;
    }
    return r;
}

PassOutcome finish_pass(db::Database& database, SyncState& state, const PassInput& in, PassResult result,
                        bool apply_now) {
    PassOutcome out;
    state.running = false;
    // What the server accepted leaves the outbox, whatever else the pass met.
    if (result.pushed && in.last_id > 0) trim_outbox(database, in.last_id);
    if (!result.error.empty()) {
        state.error = true;
        state.status = result.error;
        if (!result.refused.empty() || result.error.rfind("No permission", 0) == 0) {
            // Only the refused documents of this push leave the outbox: the
            // others and the changes made since stay queued. The whole company
            // is fetched again so that the refused rows take the server's values.
            if (result.refused.empty())
                for (const Doc& d : in.docs) result.refused.emplace_back(d.kind, d.uid);
            drop_refused(database, in.last_id, result.refused);
            set_sync_rev(database, 0);
            state.pending.clear();
            state.highest = 0;
            out.message = "Not saved online: " + result.error + ". The server refused " +
                          std::to_string(result.refused.size()) +
                          " change(s); your copy was refreshed from the server.";
            out.message_error = true;
            out.next_pass_ms = 300;
        } else if (result.status == 401) {
            out.message = "Session expired - please sign in again (Alt+K > Sign out, then sign in)";
            out.message_error = true;
        }
        return out;
    }
    state.error = false;
    state.status.clear();
    if (outbox_count(database) == 0) state.push_mode = "edit";
    // The pull brings this pass's own push back. Where the server holds
    // exactly what was sent, the row already is that document (or has changed
    // again and is queued, and then it would be passed over anyway).
    std::map<std::pair<std::string, std::string>, std::string> sent;
    for (const Doc& d : in.docs) json_write(sent[{d.kind, d.uid}], d.body);
    std::string text;
    for (Doc& d : result.docs) {
        auto it = sent.find({d.kind, d.uid});
        if (it != sent.end() && !d.deleted) {
            text.clear();
            json_write(text, d.body);
            if (text == it->second) {
                // The server's revision of this copy's voucher orders its number against received ones.
                if (d.kind == "voucher") state.numbers.sent_revs[d.uid] = d.rev;
                continue;
            }
        }
        state.pending.push_back(std::move(d));
    }
    if (state.pending.empty()) {
        state.numbers.sent_revs.clear();
        // Nothing to apply: the mark moves to what the server reported.
        std::int64_t rev = std::max(result.highest, in.since);
        if (rev != sync_rev(database)) set_sync_rev(database, rev);
    } else {
        state.highest = std::max(state.highest, result.highest);
        if (apply_now) merge(out, apply_pending(database, state));
    }
    if (outbox_count(database) > 0 || result.more) merge(out, PassOutcome{{}, false, false, 200});
    return out;
}

ApplyResult apply_with_mark(db::Database& database, const std::vector<Doc>& docs, std::int64_t highest,
                            const NumberContext* numbers) {
    // The documents, the renumbered vouchers and the revision mark are one transaction.
    db::Transaction tx(database);
    std::set<std::string> new_in_batch;
    if (numbers) new_in_batch = vouchers_new_in(database, docs);
    ApplyResult r = apply_documents(database, docs);
    if (numbers) r.renumbered = renumber_provisional(database, docs, new_in_batch, *numbers);
    std::int64_t rev = highest;
    // A failed document is fetched and tried again by the next pass.
    if (r.lowest_failed_rev > 0) rev = std::min(rev, r.lowest_failed_rev - 1);
    set_sync_rev(database, std::max(rev, std::int64_t{0}));
    tx.commit();
    return r;
}

PassOutcome apply_pending(db::Database& database, SyncState& state) {
    PassOutcome out;
    if (state.pending.empty() || !books_free(database)) return out;
    std::vector<Doc> docs = std::move(state.pending);
    state.pending.clear();
    const NumberContext numbers = std::move(state.numbers);
    state.numbers = NumberContext{};
    state.numbers.user = numbers.user;
    try {
        const ApplyResult r = apply_with_mark(database, docs, state.highest, &numbers);
        out.reload = r.applied != 0 || r.deleted != 0;
        if (!r.renumbered.empty()) {
            out.message = r.renumbered.front();
            if (r.renumbered.size() > 1)
                out.message += " (and " + std::to_string(r.renumbered.size() - 1) + " more: see the history)";
            // The renumbered vouchers go to the server soon.
            out.next_pass_ms = 200;
        }
        if (!r.errors.empty()) {
            state.error = true;
            state.status = r.errors.front();
        }
    } catch (const std::exception& e) {
        state.error = true;
        state.status = e.what();
    }
    return out;
}

PassOutcome sync_once(db::Database& database, SyncState& state, const Transport& transport,
                      const std::string& company) {
    PassInput in = prepare_pass(database, state, company);
    state.running = true;
    PassResult r = run_pass(transport, in);
    return finish_pass(database, state, in, std::move(r), true);
}

DownloadResult download_company(db::Database& database, const Transport& transport, const std::string& company) {
    DownloadResult out;
    std::int64_t since = sync_rev(database);
    // Once a document failed, no later pass may set the mark past it.
    std::int64_t ceiling = std::numeric_limits<std::int64_t>::max();
    for (;;) {
        std::int64_t last = since;
        bool more = false;
        ApplyResult r;
        {
            const std::vector<Doc> docs = transport.pull(company, since, last, more);
            last = std::max(last, since);
            ++out.passes;
            out.documents += static_cast<std::int64_t>(docs.size());
            r = apply_with_mark(database, docs, std::min(last, ceiling));
        }  // this pass's documents are freed before the next pull
        if (r.lowest_failed_rev > 0) ceiling = std::min(ceiling, std::max<std::int64_t>(r.lowest_failed_rev - 1, 0));
        out.applied += r.applied;
        out.deleted += r.deleted;
        if (!r.errors.empty() && out.first_problem.empty()) out.first_problem = r.errors.front();
        out.problems += r.errors.size();
        // A pass that did not move on ends the download, whatever it said.
        if (!more || last <= since) break;
        since = last;
    }
    out.mark = sync_rev(database);
    return out;
}

// ---- the client's side ----------------------------------------------------------------

Transport transport_for(cloud::Client& client) {
    cloud::Client* c = &client;
    Transport t;
    t.push = [c](const std::string& company, const std::vector<Doc>& docs, const std::string& mode) {
        return c->push_docs(company, docs, mode);
    };
    t.pull = [c](const std::string& company, std::int64_t since, std::int64_t& last, bool& more) {
        // A bounded number of pages a pass, so that one page's text and tree
        // are held at a time and the download's memory stays small.
        return c->pull_docs(company, since, last, kPullPagesPerPass, &more);
    };
    t.status_of = [](const std::exception& e) {
        auto* err = dynamic_cast<const cloud::Error*>(&e);
        return err ? err->status : -1;
    };
    t.companies = [c] { return c->my_companies(); };
    return t;
}

// ---- the App's sync round ----------------------------------------------------------

namespace {

// The App's own client; used only by the pass's job, which holds the App's lock.
Transport client_transport(App& app) { return transport_for(cloud::account(app).client); }

std::function<Transport(App&)>& transport_maker() {
    static std::function<Transport(App&)> make = client_transport;
    return make;
}

struct AppSync {
    std::string company;  // the online company the state belongs to
    SyncState state;
    // sqlite3_total_changes64 when the frame's count of unsent changes was
    // last read: the outbox is counted again only after a write.
    std::int64_t counted_at = -1;
    const void* counted_on = nullptr;  // the connection that count was read on
};

// The sync state of each App, tied to the App's online account: an App
// made later at the same address has another account and starts afresh.
struct AppSyncEntry {
    std::weak_ptr<cloud::Account> account;
    AppSync sync;
};

AppSync& app_sync(App& app) {
    static std::map<const App*, AppSyncEntry> states;
    cloud::account(app);  // made on first use
    AppSyncEntry& e = states[&app];
    if (e.account.expired() || e.account.lock() != app.online) {
        e.account = app.online;
        e.sync = AppSync{};
    }
    AppSync& s = e.sync;
    // Another company (or none): what was held for the last one is dropped.
    if (s.company != app.online_company.id && !s.state.running) {
        s.state = SyncState{};
        s.company = app.online_company.id;
        s.counted_at = -1;
    }
    return s;
}

bool sync_wanted(App& app) {
    return app.company_open && !app.online_company.id.empty() && app.signed_in && !app.offline;
}

// Nothing holds the books: no stepped save, no open savepoint.
bool books_held(App& app) { return app.sync_held() || !books_free(app.books.db); }

// The frame's count of unsent changes, read again only when the database
// was written since the last count.
void count_unsent(App& app, AppSync& s, bool force) {
    const std::int64_t changes = sqlite3_total_changes64(app.books.db.handle());
    if (!force && changes == s.counted_at && s.counted_on == app.books.db.handle()) return;
    try {
        app.sync_unsent = outbox_count(app.books.db);
        s.counted_at = changes;
        s.counted_on = app.books.db.handle();
    } catch (const std::exception&) {
        // The count is for show; the next pass meets the failure itself.
    }
}

// Takes a pass's or an apply's outcome over; passed says the pass itself
// went through, so that the frame can tell when the company was last in step.
void act_on(App& app, const SyncState& state, const PassOutcome& o, bool passed = false) {
    app.sync_error = state.status;
    if (passed && !state.error) app.sync_last_good = local_time_text("%H:%M");
    count_unsent(app, app_sync(app), true);
    if (!o.message.empty()) app.show_message(o.message, o.message_error);
    if (o.reload) {
        app.books.load_masters();
        if (Screen* top = app.top_screen()) top->refresh();
    }
    if (o.next_pass_ms && app.window) app.window->set_timer(kTimerSyncSoon, o.next_pass_ms);
    app.invalidate();
}

// A refreshed list of online companies replaces the App's; the open
// company's record takes its entry's values, and the session file is rewritten.
void take_companies(App& app, std::vector<cloud::Company>& companies) {
    if (companies.empty()) return;
    app.online_companies = std::move(companies);
    for (const cloud::Company& c : app.online_companies) {
        if (c.id != app.online_company.id) continue;
        app.online_company.name = c.name;
        app.online_company.number = c.number;
        app.online_company.role = c.role;
        app.online_company.last_rev = c.last_rev;
        app.online_company.rights = c.rights;
        app.online_company.info = c.info;
    }
    app.save_session();
}

}  // namespace

void set_app_transport(std::function<Transport(App&)> make) {
    transport_maker() = make ? std::move(make) : client_transport;
}

SyncState& app_sync_state(App& app) { return app_sync(app).state; }

void app_sync_now(App& app) {
    if (!sync_wanted(app) || !transport_maker()) return;
    AppSync& s = app_sync(app);
    if (s.state.running) return;
    if (books_held(app)) {
        // Nothing uncommitted is read: the pass waits for the next tick.
        if (app.window) app.window->set_timer(kTimerSyncSoon, 200);
        return;
    }
    auto in = std::make_shared<PassInput>();
    s.state.push_mode = app.push_mode;
    s.state.numbers.user = app.books.history_user;
    try {
        *in = prepare_pass(app.books.db, s.state, app.online_company.id);
        // About one pass in ten also refreshes the list of online companies.
        in->refresh_companies = app.tick_count() % 10 == 0;
    } catch (const std::exception& e) {
        s.state.error = true;
        s.state.status = e.what();
        app.sync_error = s.state.status;
        app.invalidate();
        return;
    }
    auto result = std::make_shared<PassResult>();
    Transport transport = transport_maker()(app);
    s.state.running = true;
    app.invalidate();
    App* a = &app;
    bool started = app.start_job([transport, in, result] { *result = run_pass(transport, *in); },
                                 [a, in, result] {
                                     AppSync& st = app_sync(*a);
                                     st.state.running = false;
                                     if (!a->company_open || a->online_company.id != in->company) return;
                                     bool free = !a->is_editing() && !books_held(*a);
                                     take_companies(*a, result->companies);
                                     PassOutcome o =
                                         finish_pass(a->books.db, st.state, *in, std::move(*result), free);
                                     a->push_mode = st.state.push_mode;
                                     act_on(*a, st.state, o, true);
                                 },
                                 true);
    if (!started) s.state.running = false;
}

void app_apply_pulled(App& app) {
    if (!app.company_open) return;
    AppSync& s = app_sync(app);
    if (s.state.pending.empty() || books_held(app)) return;
    s.state.numbers.user = app.books.history_user;
    PassOutcome o = apply_pending(app.books.db, s.state);
    act_on(app, s.state, o);
}

void app_after_key(App& app) {
    if (!app.company_open || app.online_company.id.empty()) return;
    AppSync& s = app_sync(app);
    count_unsent(app, s, false);
    if (!sync_wanted(app)) return;
    if (!s.state.pending.empty() && !app.is_editing() && !books_held(app)) app_apply_pulled(app);
    if (!s.state.running && app.window && app.sync_unsent > 0)
        app.window->set_timer(kTimerSyncSoon, 600);
}

}  // namespace docsync
