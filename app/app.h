#pragma once
// The application object: the window, the open company, the folders and
// settings, the screen stack, the status message, the display scale, the
// drawn chrome's click areas and the key script. There is one App in the
// program (main keeps it as a function-local static); tests build their own on
// the headless back end.
//
// The App is built before the window exists; start() derives the folders,
// reads the settings, makes the window and pushes the first screen. The event
// loop hands every platform event to handle_event() (the window procedure).
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "app/calculator.h"
#include "app/jobs.h"
#include "app/keyscript.h"
#include "app/online_company.h"
#include "app/screen.h"
#include "app/settings.h"
#include "books/books.h"
#include "platform/platform.h"

// A click area recorded by the window frame while painting: a window button
// (action -1 minimise, -2 quit, -3 maximise/restore, -4 mode switch, -5 working
// place) or a key button (action = the virtual key it types, with ctrl/alt).
// Rectangle in logical pixels of the frame, right and bottom exclusive.
struct ClickArea {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::string key;      // key text of a key button
    std::string caption;  // its caption
    int action = 0;
    bool ctrl = false;
    bool alt = false;
    bool active = true;
    bool contains(int x, int y) const { return x >= x1 && x < x2 && y >= y1 && y < y2; }
};

// A click area of the Modern side bar and the section key it opens.
struct SideTarget {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::string section;
    bool contains(int x, int y) const { return x >= x1 && x < x2 && y >= y1 && y < y2; }
};

namespace cloud {
struct Account;
}

// The window timers.
enum AppTimer {
    kTimerStatus = 1,        // clears the status message
    kTimerSyncSoon = 2,      // online sync shortly after a change
    kTimerSyncPeriodic = 3,  // online sync every 20 s
    kTimerSpinner = 4,       // repaints the "Please wait" box
    kTimerKeyScript = 6,     // plays the key script
    kTimerSteps = 7,         // runs the slices of a progress screen
    kTimerIdle = 8,          // every second: the company's log checkpointed once the user is idle
    kTimerReadSoon = 9,      // reads what a screen asked for once the keys pause (App::read_soon)
    kTimerFreeScreens = 10,  // frees the screens that left the stack once their last frame is shown
};

// Window frame sizes the shell relies on.
inline constexpr int kCaptionHeight = 32;        // drag band of the restored window
inline constexpr int kCaptionButtonsWidth = 150; // right end of the band kept for the buttons
inline constexpr int kSidebarWidth = 232;

// The key script's pause marker (never reaches on_key).
inline constexpr int kScriptWait = -5;

class App : public AppSettings {
public:
    App();
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // ---- window and company ------------------------------------------------
    plat::Platform* window = nullptr;  // null until start()
    plat::Platform*& hwnd = window;
    Books books;                       // the open company; empty while none is open
    bool company_open = false;

    // ---- folders and files (derived by start()) -----------------------------
    std::string home_dir;       // where Data, Exports, Backups and the files live
    std::string exports_dir;
    std::string program_dir;    // folder of the program file
    std::string settings_path;  // home_dir/KestoPlen.ini
    std::string crash_log_path; // home_dir/crash.log
    std::string session_path;   // home_dir/session.dat
    std::string& data_path = data_dir;
    bool& groups_on = groups_enabled;

    // ---- period and screens --------------------------------------------------
    int period_from = 0, period_to = 0;
    int today = 0;  // the working date
    // What screens that went away left to be freed a part at a time
    // (free_in_parts), oldest first. Before the screens: it outlives them.
    std::deque<std::function<bool()>> free_parts;
    std::vector<std::unique_ptr<Screen>> screens;  // bottom first
    std::vector<std::unique_ptr<Screen>> retired;  // popped, not yet destroyed
    int content_w = 1084, content_h = 690;         // area left to the screens at the last paint
    int& view_width = content_w;
    int& view_height = content_h;

    // ---- window state and company scope -----------------------------------
    bool maximized = true;
    bool scope_locked = false;
    std::string group_name;
    std::string pending_group;

    // ---- status, scale, mode ---------------------------------------------------
    std::string status_text;
    std::uint32_t status_until = 0;
    bool status_error = false;
    double scale = 1.0;
    int last_entry_date = 0;

    // ---- drawn chrome and pointer ------------------------------------------------
    std::vector<SideTarget> sidebar_targets;
    int mouse_x = -1, mouse_y = -1;
    std::string section = "home";
    int clip_w = 0;
    int content_x = 0;
    int sidebar_w = 0;
    std::vector<ClickArea> titlebar_targets;
    bool hover_flag = false;  // pointer was over the side bar or a frame target
    // Where the screens are drawn, logical pixels of the window (set by the
    // frame at each paint; empty before the first).
    plat::Rect screens_area;
    // The digests (plat::Canvas::digest) of what the side bar and the rest
    // of the chrome drew at the last paint that drew them: a paint of part
    // of the window that finds either changed outside its area paints all.
    std::uint64_t sidebar_digest = 0, chrome_digest = 0;
    std::function<void()> read_waiting;  // the read_soon not run yet
    bool chrome_changed = false;  // the paint under way found it so
    // Counts keys, clicks and finished jobs.
    std::uint64_t input_events = 0;
    std::uint64_t jobs_finished = 0;  // background jobs finished
    struct FrameSwitches {
        std::int64_t changes = -1;      // the connection's changes() when read
        std::uint64_t rollbacks = ~0ull;  // and its rollbacks()
        std::uint64_t jobs = ~0ull;     // jobs_finished when read
        const void* connection = nullptr;  // the company's connection when read
        std::string company;
        bool service = true, assets = true, salary = true, dims = true;
    };
    FrameSwitches frame_switches_;  // see frame_switches()

    // ---- online state, user, calculator -----------------------------------------
    std::mutex lock;        // held by background jobs that ask for it
    bool offline = false;   // set at start; cleared by an online sign-in
    bool signed_in = false;
    std::string user;       // logged-in company user and role
    std::string role;
    cloud::Company online_company;  // the online record of the open company; empty for a local one
    std::vector<cloud::Company> online_companies;  // the signed-in account's online companies
    std::string push_mode = "edit";  // mode of the next push: "edit", "import" or "restore"
    // Display copies of the signed-in account (App::copy_sync_status).
    struct OnlineCopy {
        std::string email, name, user_id, server;
        bool admin = false;
    };
    OnlineCopy online_copy;
    std::shared_ptr<cloud::Account> online;  // the online part's state: the client (online/session.h)
    std::set<std::string>& rights = online_company.rights;  // right keys of the role in force
    // A company with active login users is open and nobody has logged in yet:
    // every right is refused until App::welcome_user.
    bool login_pending = false;
    bool calc_open = false;
    Calculator calc;        // the calculator panel's state (calculator.cpp)

    // ---- key script ------------------------------------------------------------
    std::vector<Key> script;
    std::vector<ScriptPointer> script_pointers;  // the script's clicks and wheel turns
    std::size_t script_next = 0;
    std::string script_done_path;

    // ---- start-up and shutdown ---------------------------------------------------
    // Everything start-up does between building the App and running the loop:
    // folders, settings, theme, window, first screen, timers, key script, show.
    // args are the command-line arguments after the program name.
    void start(plat::Platform& platform, const std::vector<std::string>& args, bool show_minimized = false);
    // After the loop: the on-close backup when a company is open, then the
    // company database is closed.
    void shutdown();
    // Runs the event loop until Quit (the real window).
    int run();

    // ---- window procedure and dispatch -----------------------------------------
    // One platform event, as the window procedure of a desktop window.
    void handle_event(const plat::Event& e);
    // One frame into the canvas (client rectangle in device pixels).
    void paint(plat::Canvas& canvas, const plat::Rect& client);
    void paint_once(plat::Canvas& canvas, const plat::Rect& client);
    // The single entry of every key: typed, clicked, wheeled or scripted.
    void on_key(const Key& k);
    // A left click at (x, y) in logical pixels of the window.
    void click(int x, int y);
    // Fits the window to the work area (true) or the centred 85 % window.
    void set_maximized(bool m);
    // The point lies in one of the frame's click areas.
    bool titlebar_hit(int x, int y) const;
    // What a point of the client area (device pixels) is for the desktop.
    plat::HitArea hit_test(int x, int y) const;

    // ---- screen stack --------------------------------------------------------------
    void push(std::unique_ptr<Screen> s);
    template <class T, class... A>
    T& push_new(A&&... a) {
        auto s = std::make_unique<T>(std::forward<A>(a)...);
        T& ref = *s;
        push(std::move(s));
        return ref;
    }
    void pop();
    void pop_to_home();
    // Takes a screen out of the stack wherever it stands (into retired);
    // refreshes the new top when the stack is not empty. False when absent.
    bool remove_screen(Screen* s);
    // Every screen of the stack into retired, top first; no refresh, no repaint.
    void retire_all();
    void clear_stack() { retire_all(); }
    void destroy_retired();
    // Keeps `part` (nothing when it is empty) to be called on the free-screens
    // timer, once the frame is shown and no input waits, until it returns
    // false: for large things a screen leaves that would hold the window for
    // tens of milliseconds if freed at once.
    void free_in_parts(std::function<bool()> part);
    // Calls the oldest part kept; false when none is left.
    bool free_next_part();
    Screen* top_screen() const { return screens.empty() ? nullptr : screens.back().get(); }
    bool is_editing();
    bool at_home();
    bool on_home() { return at_home(); }
    // Yes/No question over the current screen; Esc answers No.
    void confirm(const std::string& question, std::function<void()> yes, std::function<void()> no = {});
    // A question whose Yes throws typed work away; Esc answers No (a user
    // pressing Esc means to go back to the work, not to lose it).
    void confirm_leave(const std::string& question, std::function<void()> yes);

    // ---- status, sounds, timers -----------------------------------------------------
    void show_message(const std::string& text, bool error = false);
    // 1 warning beep, 2 information beep, 3 chime, other: default beep.
    void play_sound(int kind);
    void on_timer(int id);
    // Plays up to 40 keys of the key script (timer 6).
    void play_script_tick();
    // Plays a pointer item of the key script as the window's own events.
    void play_pointer(const ScriptPointer& item);
    // Loads a key script file, appending its keys, and prepares its ".done" file.
    void load_key_script(const std::string& path);
    // The status message is showing now.
    bool status_showing();
    // Timer 8 (every kIdleTickMs): when a whole tick passed without a key,
    // click or finished job, and nothing holds the company (a job, a
    // stepped save), copies the company's log into its file with a passive
    // checkpoint (db::Database::checkpoint_idle), so a later save does not
    // wait for it. Returns whether a checkpoint ran.
    bool idle_tick();
    static constexpr unsigned kIdleTickMs = 1000;

    // ---- settings --------------------------------------------------------------------
    // Writes the settings file (through a temporary file and a rename);
    // throws "Cannot write " + settings_path.
    void save_settings();

    // ---- small services ---------------------------------------------------------------
    // Runs `read` once `ms` milliseconds pass without another read_soon (timer
    // 9), then repaints the screens: a screen's figures of a record chosen by
    // a key or the wheel are read once the keys pause, never in a frame. The
    // newest call replaces one still waiting; 0 ms reads at once. Without a
    // window it waits until run_read_soon.
    void read_soon(unsigned ms, std::function<void()> read);
    // Runs the read waiting, if any; true when one ran.
    bool run_read_soon();
    // Runs the screens' put-off work (Screen::pending_work) for every screen
    // a paint draws, bottom up, and reads the frame's switches, so that the
    // paint after it asks the books nothing. Called after each event but a
    // paint, after each key, and before each paint; never from a paint.
    void run_pending_work();
    // A paint is under way (between the window's begin and end of it).
    bool painting = false;
    // The next paint redraws the whole window.
    void invalidate();
    // The next paint need redraw only this part (logical pixels of the window).
    void invalidate_area(const plat::Rect& r);
    // The next paint need redraw only the screens (what a key, a wheel turn or
    // a click on a screen changes); the chrome around them is painted too only
    // when what it draws turns out changed.
    void invalidate_screens();
    // After a key or a wheel turn screen `s` took: the parts it changed, or
    // all of the screens (Screen::take_changed_parts).
    void invalidate_changed(Screen* s);
    // While painting: true when what the chrome drew since
    // canvas.restart_digest() is what it drew last time (kept in `kept`) or
    // the paint redraws all of `area` (device pixels) anyway; else notes
    // chrome_changed, for paint to paint the whole window.
    bool chrome_same(const plat::Canvas& canvas, std::uint64_t& kept, const plat::Rect& area);
    // Ends the event loop (the program then shuts down).
    void quit();
    std::uint32_t tick_count();
    // The text of the last user action, written into crash-log entries.
    static std::string last_action();

    // ---- background jobs and step runs (jobs.cpp) ---------------------------------------
    // Runs work on a thread of its own (holding `lock` when asked), then done
    // on the UI thread. False (after the error message) when no thread could
    // be started; neither function then runs.
    bool start_job(std::function<void()> work, std::function<void()> done, bool lock);
    // A job behind a "Please wait" box; fail receives the work's error text.
    // The work holds `lock` unless hold_lock is false (work that touches
    // nothing of the App's, such as a wait for an outside server).
    void busy(const std::string& title, std::function<void()> work, std::function<void()> done,
              std::function<void(const std::string&)> fail = {}, bool hold_lock = true);
    using StepState = ::StepState;
    // A step run behind a progress screen (timer 7).
    void run_steps(const std::string& title, StepFn step, std::function<void()> on_done,
                   std::function<void()> on_stop, const std::string& stop_question);
    void progress_tick();
    void on_job_done(std::uint64_t token);
    // Copies the online account's values for drawing when the lock is free.
    void copy_sync_status();
    std::function<void()> copy_online_status;  // set by the online part

    // ---- operations of other parts of the shell (see joins.cpp) ------------------------
    bool global_key(const Key& k);
    void after_key();
    void toggle_mode();
    void pick_view();
    void sync_now();
    // The online account (online/session.h): the sealed session file, signing
    // out, opening or downloading an online company.
    void save_session();
    void sign_out();
    void open_online(const cloud::Company& company);
    // Work that keeps a savepoint open across timer ticks (a stepped save)
    // holds the sync while it lives: no sync pass and no apply of pulled
    // documents starts while any hold is in force, so nothing uncommitted is
    // ever pushed. A pass that was due runs on the next tick after the hold.
    int sync_holds = 0;
    bool sync_held() const { return sync_holds > 0; }

    // ---- calculator (calculator.cpp) ------------------------------------------------------
    void calc_key(const Key& k);
    void open_calculator(Screen* target, const std::string& field_key, const std::string& start_text);
    // The open panel, Calculator::kPanelHeight high, at y = top across width.
    void draw_calculator(Painter& p, int top, int width);

    // ---- working period, options and rights (app_period.cpp) ----------------------------
    // Sets period_from and period_to to the financial year of the working date.
    void financial_year_window();
    void recompute_period();
    // The screen option "cfg." + scope + "." + name of the open company is "Yes".
    bool cfg_yes(const std::string& scope, const std::string& name, bool def);
    // No role restriction is in force, or the role holds the permission key.
    bool has_right(const std::string& key) const;

    // ---- company open, enter and close (company_life.cpp) ---------------------------------
    // Opens the company database at path; enters it when it has no active
    // login users, else shows Select Company with the login form on top.
    // Never throws: failures become an error status message.
    void load_company(const std::string& path);
    // Enters the company that `books` holds (callbacks, masters, working
    // place, home screen, daily automatic backup, data-version question).
    void enter_company();
    // Called by the login form once the password was accepted.
    void welcome_user(const std::string& name, const std::string& role);
    // Puts a logged-in user and the role's rights into the App.
    void set_user(const std::string& name, const std::string& role);
    // Opens the combined view of a business group through its first business.
    void open_group(const std::string& name);
    // Closes the open company (on-close backup first) and shows Select Company.
    void close_company();
    // Returns when the right is granted, else throws the refusal text.
    void require_right(const std::string& right) const;
    // After entering: offers the upgrade when the data version is below 4,
    // else (and after the upgrade) the fill of the stock edges.
    void check_data_version();
    // Starts the step job that upgrades the company data (upgrade.cpp).
    void offer_upgrade();
    // Stores by a step job the stock edges many item lines wait for, and the
    // ledger edges and home's months of sales large books miss (edge_fill.cpp):
    // after entering a company (an upgraded, restored or new year's one too)
    // and after an import.
    void offer_stock_edge_fill();
    // The automatic backup of the open company (backup.cpp); never throws.
    // (Named apart from the settings field auto_backup, the folder.)
    void auto_backup_now(bool on_close);

    // ---- sections, home and working place (sections.cpp, places.cpp) -----------------------
    // Opens a Modern-mode section after checking group data and the role's right.
    void show_section(const std::string& key);
    // Back to the home of the mode in use.
    void go_home();
    // A pop-up menu of places; pick gets (branch id, tender id) of the chosen row.
    void pick_place(const std::string& title, bool whole_business,
                    std::function<void(std::int64_t, std::int64_t)> pick);

    // The company's switches the frame shows (side-bar sections, branches and
    // tenders in use), read from the books again only after a key, click or
    // finished job (input_events), never in every frame.
    const FrameSwitches& frame_switches();

    // ---- more operations of other parts of the shell ------------------------------------
    std::string place_label();
    bool place_set();
    void backup_on_close();

private:
    void dispatch_event(const plat::Event& e);
    void key_down(const plat::Event& e);
    void char_typed(const plat::Event& e);
    void mouse_move(const plat::Event& e);
    void double_click(const plat::Event& e);
    void mouse_wheel(const plat::Event& e);
    void paint_window();
    void record_key_action(const Key& k);

    // The status message was seen expired: it stays hidden even when the tick
    // count has moved so far on that the end time looks ahead again.
    bool status_expired_ = false;
    // input_events as the idle timer last saw it.
    std::uint64_t idle_seen_events_ = ~0ull;
    // run_pending_work is under way (work that pumps events does not start it again).
    bool in_pending_work_ = false;

public:
    // The online sync as the window frame shows it. The sync round keeps
    // these up to date (after a key, a pass or an apply), so that a paint
    // reads fields and runs no query.
    std::string sync_error;           // the problem of the last pass or apply; empty after a clean pass
    std::int64_t sync_unsent = 0;     // outbox entries of the open company
    std::string sync_last_good;       // "HH:MM" of the last clean pass since the company was opened

    // Job threads; declared last so that it ends first, joining its threads
    // while everything a job may touch still exists.
    JobRunner jobs;
};

// Holds the online sync for the life of the object (see App::sync_held).
class SyncHold {
public:
    explicit SyncHold(App& app) : app_(app) { ++app_.sync_holds; }
    ~SyncHold() { --app_.sync_holds; }
    SyncHold(const SyncHold&) = delete;
    SyncHold& operator=(const SyncHold&) = delete;

private:
    App& app_;
};

