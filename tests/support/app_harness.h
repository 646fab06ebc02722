#pragma once
// A whole App on the headless back end, for tests of screens and of the shell.
//
//     testsupport::AppHarness h;          // fresh home folder, first screen up
//     h.type("abc");                      // characters through App::on_key
//     h.press(plat::VK_RETURN);           // a virtual key through App::on_key
//     h.ctrl('A');                        // Ctrl+A
//     h.advance(3500);                    // the fake clock moves; timers fire
//     EXPECT_EQ(h.status(), "Saved");     // the status message while it shows
//     EXPECT_TRUE(h.drawn_text_contains("Select Company"));
//     auto* box = h.top<ConfirmBox>();    // the top screen, if it is one
//     h.save_png("/tmp/frame.png");
//
// Keys given to press/type/ctrl/alt go straight to App::on_key, as key-script
// keys do. window_key/window_char feed raw window events instead, so that the
// window's own rules (keys dropped because a character follows, AltGr, Alt+F4,
// Ctrl+Alt+T) apply. Every input call pumps the event queue afterwards, so the
// frame is repainted and what was drawn can be read at once.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.h"
#include "platform/headless.h"
#include "tests/support/test_support.h"

namespace testsupport {

struct HarnessOptions {
    int width = 1280;       // client size in device pixels (the work area)
    int height = 800;
    double scale = 1.0;     // display scale
    std::vector<std::string> args;  // command-line arguments after the program name
    // Written as KestoPlen.ini into the home folder before start-up (when not empty).
    std::string settings;
    bool start = true;      // run App::start in the constructor
};

class AppHarness {
public:
    explicit AppHarness(HarnessOptions options = {});
    ~AppHarness();
    AppHarness(const AppHarness&) = delete;
    AppHarness& operator=(const AppHarness&) = delete;

    App& app() { return *app_; }
    plat::Headless& platform() { return *platform_; }
    // The home folder (KESTOPLEN_HOME) of this App: Data, Backups, the files.
    const std::filesystem::path& home() const { return home_.path(); }
    // Runs start-up (when the options said not to).
    void start();

    // ---- keys through App::on_key ---------------------------------------------
    void key(const Key& k);
    void press(int vk, bool ctrl = false, bool alt = false, bool shift = false);
    // Each UTF-16 unit of the UTF-8 text as a typed character.
    void type(std::string_view utf8);
    void ctrl(char letter);   // Ctrl + the letter's key
    void alt(char letter);    // Alt + the letter's key
    void ctrl_alt(char letter);
    void keys(const std::vector<Key>& ks);
    // A key script text (the --play syntax) played key by key.
    void script(std::string_view text);

    // ---- raw window events (window rules apply) ----------------------------------
    void window_key(int vk, bool ctrl = false, bool alt = false, bool shift = false);
    void window_char(char16_t ch, bool ctrl = false, bool alt = false);
    // Pointer events at logical pixels of the window.
    void click(int x, int y);
    void double_click(int x, int y);
    void move(int x, int y);
    void wheel(int delta);
    // Clicks the frame's click area whose key text (or caption) is `label`;
    // false when no such area was drawn.
    bool click_button(std::string_view label);

    // ---- time ---------------------------------------------------------------------
    void advance(std::uint32_t ms);
    void pump();
    // Runs the step runs on the stack (their progress screens) to their ends,
    // the clock moving on a slice at a time, and paints. Waits for the state,
    // not for a number of slices: false only when a run is still there after
    // `most` slices (one stopped at a question, say).
    bool finish_step_runs(int most = 100000);
    std::uint32_t now() { return platform_->tick_count(); }

    // ---- the screen stack ---------------------------------------------------------
    template <class T>
    T* top() {
        Screen* s = app_->top_screen();
        return s ? dynamic_cast<T*>(s) : nullptr;
    }
    template <class T>
    T* find() {
        for (auto it = app_->screens.rbegin(); it != app_->screens.rend(); ++it)
            if (auto* t = dynamic_cast<T*>(it->get())) return t;
        return nullptr;
    }
    std::size_t depth() const { return app_->screens.size(); }
    // Presses Esc until the stack is back to `depth` screens, twice at most
    // for each screen above it (a step run's Esc asks first whether to stop);
    // a failure naming the titles on the stack when it is still deeper.
    testing::AssertionResult escape_to(std::size_t depth);
    std::string top_title();
    std::vector<std::string> titles();  // bottom first

    // ---- status line ----------------------------------------------------------------
    // The status text while it shows; empty after it expired.
    std::string status();
    bool status_error() const { return app_->status_error; }

    // ---- what was drawn (the last frame) ------------------------------------------
    // Paints a fresh frame now.
    void repaint();
    std::vector<std::string> drawn_texts();
    bool drawn_text_contains(std::string_view part);
    // Drawn text items with their device rectangles.
    std::vector<plat::TraceItem> drawn_text_items();
    // Colour of the last frame at logical pixel (x, y).
    plat::Color pixel(int x, int y);
    bool save_png(const std::string& path);
    int paints() const { return platform_->paints(); }

    // ---- what the program asked of the desktop ------------------------------------
    const std::vector<plat::Headless::Sound>& sounds() const { return platform_->sounds(); }
    int beeps(plat::Beep kind) const;
    int chimes() const;
    void clear_sounds() { platform_->clear_sounds(); }
    std::string clipboard() { return platform_->clipboard_text(); }
    bool quit_posted() const { return platform_->quit_posted(); }

private:
    int dev(int v) const;

    TempDir home_;
    std::string old_home_;
    bool had_old_home_ = false;
    HarnessOptions options_;
    std::unique_ptr<plat::Headless> platform_;
    std::unique_ptr<App> app_;
};

}  // namespace testsupport
