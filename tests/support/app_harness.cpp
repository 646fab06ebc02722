/*
 * Runs an App on a headless platform inside one process, with KESTOPLEN_HOME pointing at a
 * temporary folder while the harness lives. Input takes two routes: the key and script methods
 * call the App directly, while the window and pointer methods inject events that the platform
 * hands to App::handle_event. Both routes end in pump, so queued paints are done before a test
 * looks at the result. The text queries read the frame's trace, which the event handler empties
 * before each paint. The environment variable belongs to the whole process, so harnesses that
 * overlap would disturb each other's home folder.
 */
#include "tests/support/app_harness.h"

#include <cstdlib>

#include "app/keyscript.h"
#include "app/modules.h"
#include "app/progress_screen.h"
#include "app/utf16.h"

namespace testsupport {

AppHarness::AppHarness(HarnessOptions options) : options_(std::move(options)) {
    // The old value is copied because the setenv below may invalidate the pointer getenv returned.
    // The flag tells a variable that was set but empty from one that was not set at all, which the
    // destructor restores differently.
    if (const char* h = std::getenv("KESTOPLEN_HOME")) {
        had_old_home_ = true;
        old_home_ = h;
    }
    ::setenv("KESTOPLEN_HOME", home_.path().c_str(), 1);
    if (!options_.settings.empty()) write_file(home_.path() / "KestoPlen.ini", options_.settings);

    install_modules();
    platform_ = std::make_unique<plat::Headless>(options_.width, options_.height);
    platform_->set_work_area({0, 0, options_.width, options_.height});
    platform_->set_display_scale(options_.scale);
    platform_->frame().set_trace(true);
    app_ = std::make_unique<App>();
    platform_->set_handler([this](const plat::Event& e) {
        // Keep the trace of the last frame only.
        if (e.type == plat::EventType::Paint) platform_->frame().clear_trace();
        app_->handle_event(e);
    });
    // Start-up comes last because it pumps events, and the handler above needs both the platform
    // and app_ in place.
    if (options_.start) start();
}

AppHarness::~AppHarness() {
    // The App was given a reference to the platform in start, so it is shut down and destroyed
    // while the platform still exists. The environment is restored only after both are gone.
    app_->shutdown();
    app_.reset();
    platform_.reset();
    if (had_old_home_) ::setenv("KESTOPLEN_HOME", old_home_.c_str(), 1);
    else ::unsetenv("KESTOPLEN_HOME");
}

void AppHarness::start() {
    app_->start(*platform_, options_.args);
    pump();
}

// Logical to device pixels, rounded to the nearest for values from zero up: at scale 1.5, 3
// becomes 4.5, then 5.0 with the half added, and so 5.
int AppHarness::dev(int v) const { return static_cast<int>(v * app_->scale + 0.5); }

// ---- keys --------------------------------------------------------------------------

void AppHarness::key(const Key& k) {
    app_->on_key(k);
    pump();
}

void AppHarness::press(int vk, bool ctrl, bool alt, bool shift) { key(key_of(vk, ctrl, alt, shift)); }

void AppHarness::type(std::string_view utf8) {
    // A character outside the basic plane arrives as two keys, one for each surrogate. No frame is
    // painted between characters, since the pump follows the whole text.
    for (char16_t c : to_wide(utf8)) {
        Key k;
        k.ch = c;
        app_->on_key(k);
    }
    pump();
}

static int letter_vk(char letter) {
    // Virtual key codes of letters equal their capital ASCII codes, so 'a' gives 97 - 97 + 65 =
    // 65. Other characters keep their own code, and the cast stops bytes above 127 from turning
    // negative.
    return (letter >= 'a' && letter <= 'z') ? letter - 'a' + 'A' : static_cast<unsigned char>(letter);
}

void AppHarness::ctrl(char letter) { press(letter_vk(letter), true, false); }
void AppHarness::alt(char letter) { press(letter_vk(letter), false, true); }
void AppHarness::ctrl_alt(char letter) { press(letter_vk(letter), true, true); }

void AppHarness::keys(const std::vector<Key>& ks) {
    for (const auto& k : ks) app_->on_key(k);
    pump();
}

void AppHarness::script(std::string_view text) {
    std::vector<Key> ks;
    std::vector<ScriptPointer> pointers;
    parse_key_script(to_wide(text), ks, &pointers);
    for (const auto& k : ks) {
        // For a pointer step, ch is an index into pointers, not a character.
        if (k.vk == kScriptPointer)
            app_->play_pointer(pointers[k.ch]);
        else if (k.vk != kScriptWait)
            app_->on_key(k);
        // Pumping after each step lets the next one meet the state and frame the last one left,
        // unlike keys(), which pumps once at the end. A wait step sends nothing but still pumps.
        pump();
    }
}

// ---- raw window events -----------------------------------------------------------

void AppHarness::window_key(int vk, bool ctrl, bool alt, bool shift) {
    platform_->inject_key(vk, ctrl, alt, shift);
    pump();
}

void AppHarness::window_char(char16_t ch, bool ctrl, bool alt) {
    platform_->inject_char(ch, ctrl, alt);
    pump();
}

void AppHarness::click(int x, int y) {
    platform_->inject_click(dev(x), dev(y));
    pump();
}

void AppHarness::double_click(int x, int y) {
    platform_->inject_click(dev(x), dev(y), true);
    pump();
}

void AppHarness::move(int x, int y) {
    platform_->inject_move(dev(x), dev(y));
    pump();
}

void AppHarness::wheel(int delta) {
    platform_->inject_wheel(delta);
    pump();
}

bool AppHarness::click_button(std::string_view label) {
    for (const auto& a : app_->titlebar_targets) {
        if (a.key == label || a.caption == label) {
            // Target x positions count from the right edge of the sidebar: with a sidebar of 200
            // and a target from 10 to 50, the click lands at 230. The loop ends here because the
            // click pumps, and a repaint may rebuild the list being walked.
            click(app_->sidebar_w + (a.x1 + a.x2) / 2, (a.y1 + a.y2) / 2);
            return true;
        }
    }
    return false;
}

// ---- time ------------------------------------------------------------------------------

void AppHarness::advance(std::uint32_t ms) { platform_->advance(ms); }
void AppHarness::pump() { platform_->pump(); }

bool AppHarness::finish_step_runs(int most) {
    // The first slice is due 30 ms after a run starts, each later one 1 ms
    // after the last. The paint after a run may start the next (the page
    // under it gathering its figures).
    for (int i = 0; i < most; ++i) {
        if (!step_run_showing(*app_)) {
            repaint();
            if (!step_run_showing(*app_)) return true;
        }
        advance(30);
    }
    return false;
}

// ---- stack and status ---------------------------------------------------------------

std::string AppHarness::top_title() {
    Screen* s = app_->top_screen();
    return s ? s->title() : std::string();
}

testing::AssertionResult AppHarness::escape_to(std::size_t depth) {
    // The sizes are unsigned, so a stack already at or below the target must give 0 instead of
    // wrapping round. Going from 4 screens to 1 gives 3, which allows up to 8 presses.
    const std::size_t above = this->depth() > depth ? this->depth() - depth : 0;
    for (std::size_t i = 0; i < 2 * above + 2 && this->depth() > depth; ++i) press(plat::VK_ESCAPE);
    if (this->depth() <= depth) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "Esc left " << this->depth() << " screens, not " << depth << ": "
                                       << testing::PrintToString(titles());
}

std::vector<std::string> AppHarness::titles() {
    std::vector<std::string> t;
    for (auto& s : app_->screens) t.push_back(s->title());
    return t;
}

std::string AppHarness::status() { return app_->status_showing() ? app_->status_text : std::string(); }

// ---- drawn output -------------------------------------------------------------------

void AppHarness::repaint() {
    app_->invalidate();
    pump();
}

std::vector<plat::TraceItem> AppHarness::drawn_text_items() {
    std::vector<plat::TraceItem> out;
    for (const auto& t : platform_->frame().trace())
        if (t.kind == plat::TraceItem::Text) out.push_back(t);
    return out;
}

std::vector<std::string> AppHarness::drawn_texts() {
    std::vector<std::string> out;
    for (const auto& t : drawn_text_items()) out.push_back(t.text);
    return out;
}

bool AppHarness::drawn_text_contains(std::string_view part) {
    // A match must lie within one drawn item; a phrase drawn in two pieces is not found.
    for (const auto& t : drawn_text_items())
        if (t.text.find(part) != std::string::npos) return true;
    return false;
}

// Uses the same rounding as click, so both address the same device pixel.
plat::Color AppHarness::pixel(int x, int y) { return platform_->frame().pixel(dev(x), dev(y)); }

bool AppHarness::save_png(const std::string& path) { return platform_->write_png(path); }

int AppHarness::beeps(plat::Beep kind) const {
    int n = 0;
    for (const auto& s : platform_->sounds())
        if (!s.is_wav && s.beep == kind) ++n;
    return n;
}

int AppHarness::chimes() const {
    int n = 0;
    for (const auto& s : platform_->sounds())
        if (s.is_wav) ++n;
    return n;
}

}  // namespace testsupport
