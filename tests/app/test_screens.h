/*
 * Gives the shell's tests a screen they can steer and read back, and short helpers for building
 * keys and buttons. A test pushes a RecordingScreen, sets its public fields and drives the
 * program; the shell then calls the overrides, which note their arguments and answer from those
 * fields. The optional hooks run inside the overrides, so a test can throw, pop screens or start a
 * nested paint from the middle of a handler. ch_key and vk_key build the same Key values that the
 * window hands to a screen, so recorded keys can be compared with them directly.
 */
#pragma once
// Small screens for the shell's tests: they record what reaches them and
// answer the Screen questions as a test sets them.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/painter.h"
#include "app/screen.h"

namespace apptest {

class RecordingScreen : public Screen {
public:
    // The counter behind destroyed goes up when the screen is deleted, not when it is popped. It
    // belongs to the test and must outlive the screen.
    explicit RecordingScreen(std::string t = "Test Screen", int* destroyed = nullptr)
        : name(std::move(t)), destroyed_(destroyed) {}
    ~RecordingScreen() override {
        if (destroyed_) ++*destroyed_;
    }

    std::string name;
    std::vector<Key> keys;
    std::vector<std::pair<int, int>> clicks, double_clicks, hovers;
    std::vector<int> wheels;
    std::vector<plat::Rect> painted;
    std::vector<KeyButton> side, bottom;
    int refreshes = 0;
    // A screen that takes keys keeps them from the shell's own handling, so tests of global keys
    // switch this off. With takes_wheel off the wheel arrives as arrow keys instead.
    bool takes_keys = true, takes_wheel = false;
    bool popup = false, modern = false, home = false, editing = false, full_page = false, masked = false;
    std::function<void(const Key&)> on_key;     // runs before the key is recorded
    std::function<void()> on_click;
    std::function<void()> on_paint;
    std::function<void()> on_hover;  // runs when the pointer moves
    std::function<void()> on_wheel;  // runs when the wheel turns

    std::string title() override { return name; }
    void paint(Painter&, const plat::Rect& rc) override {
        painted.push_back(rc);
        if (on_paint) on_paint();
    }
    bool key(const Key& k) override {
        // The hook comes first, so a key whose hook throws is not recorded. Clicks, paints,
        // pointer moves and wheel turns are noted before their hooks and stay recorded even then.
        if (on_key) on_key(k);
        keys.push_back(k);
        return takes_keys;
    }
    std::vector<KeyButton> side_keys() override { return side; }
    std::vector<KeyButton> bottom_keys() override { return bottom; }
    void refresh() override { ++refreshes; }
    bool is_popup() override { return popup; }
    bool click(int x, int y) override {
        clicks.emplace_back(x, y);
        if (on_click) on_click();
        return true;
    }
    bool is_editing() override { return editing; }
    bool is_home() override { return home; }
    bool is_modern() override { return modern; }
    bool hover(int x, int y) override {
        hovers.emplace_back(x, y);
        if (on_hover) on_hover();
        return false;
    }
    bool wheel(int delta) override {
        wheels.push_back(delta);
        if (on_wheel) on_wheel();
        return takes_wheel;
    }
    void double_click(int x, int y) override { double_clicks.emplace_back(x, y); }
    bool is_full_page() override { return full_page; }
    bool is_masked_input() override { return masked; }

private:
    int* destroyed_;
};

inline KeyButton button(std::string key, std::string caption, int vk, bool ctrl = false, bool alt = false,
                        bool active = true) {
    return key_button(std::move(key), std::move(caption), vk, ctrl, alt, active);
}

inline Key vk_key(int vk, bool ctrl = false, bool alt = false, bool shift = false) {
    return key_of(vk, ctrl, alt, shift);
}

// Sets only the character and leaves the other fields at their defaults, as in a key that comes
// from typing.
inline Key ch_key(char16_t c) {
    Key k;
    k.ch = c;
    return k;
}

}  // namespace apptest
