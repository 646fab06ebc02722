#include "app/app.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <stdexcept>

#include "app/crashlog.h"
#include "app/frames.h"
#include "app/keyscript.h"
#include "app/notes.h"
#include "app/popups.h"
#include "app/progress_screen.h"
#include "app/sound.h"
#include "app/utf16.h"
#include "foundation/db.h"

namespace {

int local_date_today() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
}

std::string ascii_lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The notes of the action under way of each App (app/notes.h): they live
// beside the App, as only the status line and a few callers look at them,
// and go with the action (or the App).
struct Notes {
    std::string text;             // "; " joined
    bool error = false;           // one of them is an error
    bool lasting = false;         // one of them stays until a key or click
    bool status_lasting = false;  // the status message shows one of them
};

std::map<const App*, Notes>& app_notes() {
    static std::map<const App*, Notes> notes;
    return notes;
}

const Notes* notes_of(const App* app) {
    const auto it = app_notes().find(app);
    return it == app_notes().end() ? nullptr : &it->second;
}

bool& lasting_status(const App* app) { return app_notes()[app].status_lasting; }

}  // namespace

App::App() { today = local_date_today(); }

App::~App() {
    app_notes().erase(this);
    db::set_stop_poll({});  // the window it asks goes with the App
    // Job threads first: a job's work may still be writing into a screen.
    jobs.detach_window();
    jobs.join_all();
    // Screens next (they may still look at the App), the company last.
    retired.clear();
    while (!screens.empty()) screens.pop_back();
}

// ---- small services -------------------------------------------------------------

void App::invalidate() {
    if (window) window->invalidate();
}

void App::invalidate_area(const plat::Rect& r) {
    if (!window) return;
    if (r.empty()) {
        window->invalidate();
        return;
    }
    // Out to whole device pixels, and a little more for what anti-aliasing
    // and rounded corners let spill over an edge.
    const int m = static_cast<int>(std::ceil(2 * scale));
    window->invalidate_rect({static_cast<int>(std::floor(r.x1 * scale)) - m,
                             static_cast<int>(std::floor(r.y1 * scale)) - m,
                             static_cast<int>(std::ceil(r.x2 * scale)) + m,
                             static_cast<int>(std::ceil(r.y2 * scale)) + m});
}

void App::invalidate_screens() { invalidate_area(screens_area); }

void App::read_soon(unsigned ms, std::function<void()> read) {
    read_waiting = std::move(read);
    if (ms == 0)
        run_read_soon();
    else if (window)
        window->set_timer(kTimerReadSoon, ms);
}

bool App::run_read_soon() {
    if (window) window->kill_timer(kTimerReadSoon);
    if (!read_waiting) return false;
    const std::function<void()> read = std::move(read_waiting);
    read_waiting = nullptr;
    read();
    invalidate_changed(top_screen());
    return true;
}

void App::run_pending_work() {
    if (in_pending_work_ || painting) return;
    in_pending_work_ = true;
    try {
        // Bottom up: a screen's work may put a progress screen over it,
        // whose own (none) is then taken too; a screen the work takes off
        // ends the walk, as the stack before it is no longer the one drawn.
        const std::size_t n = screens.size();
        const int base = base_screen_index(*this);
        for (std::size_t i = base < 0 ? screens.size() : static_cast<std::size_t>(base); i < screens.size(); ++i) {
            Screen* s = screens[i].get();
            s->pending_work();
            if (screens.size() < n || i >= screens.size() || screens[i].get() != s) break;
        }
        // The side bar's switches, read again after a write, are read here
        // rather than by the paint.
        const bool side_bar = !classic_mode && !screens.empty() && screens.front()->is_modern();
        if (company_open && books.db.handle() && (side_bar || !books.dims.empty())) frame_switches();
    } catch (const std::exception& ex) {
        in_pending_work_ = false;
        show_message(ex.what(), true);
        return;
    }
    in_pending_work_ = false;
}

bool App::chrome_same(const plat::Canvas& canvas, std::uint64_t& kept, const plat::Rect& area) {
    const std::uint64_t now = canvas.digest();
    const plat::Rect b = canvas.bounds();
    const bool drawn = b.x1 <= area.x1 && b.y1 <= area.y1 && b.x2 >= area.x2 && b.y2 >= area.y2;
    if (drawn || now == kept) {
        kept = now;
        return true;
    }
    chrome_changed = true;
    return false;
}

void App::quit() {
    if (window) window->post_quit();
}

std::uint32_t App::tick_count() { return window ? window->tick_count() : 0; }

std::string App::last_action() { return crash::last_action(); }

// ---- screen stack ------------------------------------------------------------------

void App::push(std::unique_ptr<Screen> s) {
    if (!s) return;
    s->app = this;
    screens.push_back(std::move(s));
    invalidate();
}

void App::pop() {
    if (!screens.empty()) {
        retired.push_back(std::move(screens.back()));
        screens.pop_back();
        if (!screens.empty()) screens.back()->refresh();
    }
    invalidate();
}

void App::pop_to_home() {
    while (screens.size() > 1 && !screens.back()->is_home()) {
        retired.push_back(std::move(screens.back()));
        screens.pop_back();
    }
    if (!screens.empty()) screens.back()->refresh();
    invalidate();
}

bool App::remove_screen(Screen* s) {
    auto it = std::find_if(screens.begin(), screens.end(), [s](const auto& p) { return p.get() == s; });
    if (it == screens.end()) return false;
    retired.push_back(std::move(*it));
    screens.erase(it);
    if (!screens.empty()) screens.back()->refresh();
    invalidate();
    return true;
}

void App::retire_all() {
    // What a screen asked to read once the keys pause goes with the screens
    // (the company it would read may be shut already).
    read_waiting = nullptr;
    if (window) window->kill_timer(kTimerReadSoon);
    while (!screens.empty()) {
        retired.push_back(std::move(screens.back()));
        screens.pop_back();
    }
}

void App::destroy_retired() {
    // A destructor may retire further screens; keep going until none is left.
    while (!retired.empty()) {
        auto batch = std::move(retired);
        retired.clear();
        // The calculator must not keep pointing at a form that goes away (a
        // later screen could be made at the same address).
        for (const auto& s : batch) {
            if (s.get() == calc.target) {
                calc.target = nullptr;
                calc.target_key.clear();
            }
        }
        batch.clear();
    }
}

void App::free_in_parts(std::function<bool()> part) {
    if (!part) return;
    free_parts.push_back(std::move(part));
    if (window && !painting) window->set_timer(kTimerFreeScreens, 1);
}

bool App::free_next_part() {
    if (free_parts.empty()) return false;
    if (!free_parts.front()()) free_parts.pop_front();
    return !free_parts.empty();
}

bool App::is_editing() {
    for (auto& s : screens)
        if (s->is_editing()) return true;
    return false;
}

bool App::at_home() {
    for (auto it = screens.rbegin(); it != screens.rend(); ++it)
        if (!(*it)->is_popup()) return (*it)->title() == "Home";
    return false;
}

void App::confirm(const std::string& question, std::function<void()> yes, std::function<void()> no) {
    if (sounds && window)
        window->beep(ascii_lower(question).find("delete") != std::string::npos ? plat::Beep::Information
                                                                               : plat::Beep::Plain);
    push(std::make_unique<ConfirmBox>(question, std::move(yes), std::move(no), false));
}

void App::confirm_leave(const std::string& question, std::function<void()> yes) {
    if (sounds && window) window->beep(plat::Beep::Plain);
    push(std::make_unique<ConfirmBox>(question, std::move(yes), nullptr, false));
}

// ---- status, sounds, timers ------------------------------------------------------

void App::show_message(const std::string& text, bool error) {
    status_text = text;
    const Notes* n = notes_of(this);
    if (n && !n->text.empty() && text != n->text) {
        status_text += " - " + n->text;
        error = error || n->error;
    }
    if (n && n->lasting) lasting_status(this) = true;
    status_error = error;
    status_expired_ = false;
    std::uint32_t now = tick_count();
    if (error) {
        status_until = now + 6000;
        if (sounds && window) window->beep(plat::Beep::Warning);
        if (window) window->set_timer(kTimerStatus, 6000);
    } else {
        status_until = now + 3500;
        if (window) window->set_timer(kTimerStatus, 3500);
    }
    invalidate();
}

void add_note(App& app, const std::string& text, bool error, bool lasting) {
    if (text.empty()) return;
    Notes& n = app_notes()[&app];
    n.text += (n.text.empty() ? "" : "; ") + text;
    n.error = n.error || error;
    n.lasting = n.lasting || lasting;
    app.show_message(n.text, n.error);
}

void end_notes(App& app) {
    auto it = app_notes().find(&app);
    if (it == app_notes().end()) return;
    // A lasting message was seen: from now on it goes when its own time is up.
    app_notes().erase(it);
}

bool status_lasting(const App& app) {
    const Notes* n = notes_of(&app);
    return n && n->status_lasting;
}

bool App::status_showing() {
    if (status_lasting(*this)) return true;
    if (status_expired_) return false;
    // Compared as a signed difference so that the tick count may wrap.
    if (static_cast<std::int32_t>(status_until - tick_count()) > 0) return true;
    status_expired_ = true;
    return false;
}

void App::play_sound(int kind) {
    if (!sounds || !window) return;
    switch (kind) {
    case kSoundChime: window->play_wav(chime_wav()); break;
    case kSoundWarning: window->beep(plat::Beep::Warning); break;
    case kSoundInformation: window->beep(plat::Beep::Information); break;
    default: window->beep(plat::Beep::Plain); break;
    }
}

void App::on_timer(int id) {
    switch (id) {
    case kTimerStatus:
        window->kill_timer(kTimerStatus);
        status_showing();  // notes the expiry
        invalidate();
        break;
    case kTimerSyncSoon:
        window->kill_timer(kTimerSyncSoon);
        sync_now();
        break;
    case kTimerSyncPeriodic: sync_now(); break;
    case kTimerSpinner: {
        bool waiting = std::any_of(screens.begin(), screens.end(),
                                   [](const auto& s) { return s->title() == "Please wait"; });
        if (waiting) invalidate();
        else window->kill_timer(kTimerSpinner);
        break;
    }
    case kTimerKeyScript: play_script_tick(); break;
    case kTimerSteps: progress_tick(); break;
    case kTimerIdle: idle_tick(); break;
    case kTimerReadSoon:
        try {
            run_read_soon();
        } catch (const std::exception& ex) {
            show_message(ex.what(), true);
        }
        break;
    case kTimerFreeScreens:
        window->kill_timer(kTimerFreeScreens);
        destroy_retired();
        // A part a tick, so that input comes in between.
        if (free_next_part()) window->set_timer(kTimerFreeScreens, 1);
        break;
    default: break;  // unknown ids are ignored
    }
}

bool App::idle_tick() {
    if (input_events != idle_seen_events_) {
        idle_seen_events_ = input_events;  // not idle for a whole tick yet
        return false;
    }
    if (!company_open || sync_held() || jobs.pending() > 0) return false;
    // The UI thread only ever tries the jobs' lock.
    std::unique_lock<std::mutex> held(lock, std::try_to_lock);
    if (!held.owns_lock()) return false;
    return books.db.checkpoint_idle();
}

// ---- key script ---------------------------------------------------------------------

void App::load_key_script(const std::string& path) {
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        std::string bytes;
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
        std::fclose(f);
        parse_key_script(to_wide(bytes), script, &script_pointers);
    }
    script_done_path = path + ".done";
    std::remove(script_done_path.c_str());
}

void App::play_script_tick() {
    // A script waits for the background jobs its keys started (a sign-in, a
    // download): keys played into the wait box would be lost.
    if (jobs.pending() > 0) return;
    // Nor does it play into the progress box of a run (the Modern home's
    // figures on a slow machine): the box takes every key and click, and all
    // but Esc, which stops the run, would be lost.
    if (script_next < script.size() && !screens.empty() &&
        dynamic_cast<const ProgressScreen*>(screens.back().get()) != nullptr) {
        const Key& next = script[script_next];
        if (next.vk != kScriptWait && (next.vk != plat::VK_ESCAPE || next.ch != 0)) return;
    }
    int played = 0;
    while (script_next < script.size()) {
        Key k = script[script_next++];
        if (k.vk == kScriptWait) break;  // the next key follows on the next tick
        if (k.vk == kScriptPointer) {
            if (k.ch < script_pointers.size()) play_pointer(script_pointers[k.ch]);
        } else {
            on_key(k);
        }
        if (++played == 40 || jobs.pending() > 0) break;
    }
    if (script_next >= script.size()) {
        if (window) window->kill_timer(kTimerKeyScript);
        char line[64];
        std::snprintf(line, sizeof line, "done %zu keys\n", script.size());
        if (!script_done_path.empty()) replace_file_atomically(script_done_path, line);
        script_done_path.clear();  // written once
    }
}

void App::play_pointer(const ScriptPointer& item) {
    plat::Event e;
    e.x = static_cast<int>(item.x * scale + 0.5);
    e.y = static_cast<int>(item.y * scale + 0.5);
    if (item.kind == ScriptPointer::Wheel) {
        e.type = plat::EventType::Wheel;
        e.wheel = item.notches * 120;
        handle_event(e);
        return;
    }
    e.type = plat::EventType::MouseMove;
    handle_event(e);
    e.type = plat::EventType::MouseDown;
    handle_event(e);
    if (item.kind == ScriptPointer::DoubleClick) {
        e.type = plat::EventType::DoubleClick;
        handle_event(e);
    }
}

// ---- settings --------------------------------------------------------------------------

void App::save_settings() {
    if (!replace_file_atomically(settings_path, settings_file_text(*this)))
        throw std::runtime_error("Cannot write " + settings_path);
}
