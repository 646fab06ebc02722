#pragma once
// The base of every screen, in the keyboard (classic) mode and in the Modern
// mode alike: menus, forms, reports, pop-ups and pickers all derive from it.
//
// The App owns a stack of screens; only the top screen receives keys and
// clicks. A screen is made on the heap, handed to App::push (which sets `app`
// and takes ownership) and, when popped, parked in the App's retired list and
// destroyed at the start of the next key, click or double click; so a screen
// may pop itself inside key() or click() and go on running to the end of that
// call.
//
// Coordinates are logical pixels (96 per inch). paint() receives the content
// rectangle; click(), hover() and double_click() receive points in the same
// space, so a screen hit-tests against the rectangles it drew.
#include <string>
#include <utility>
#include <vector>

#include "platform/canvas.h"
#include "platform/keys.h"

class App;
class Painter;

// A clickable key shown by the window frame: in the classic key column, as a
// Modern header chip, or in the classic bottom bar. A click produces the key
// with vk, ctrl and alt, no character and no Shift, through App::on_key.
// A button with empty key and caption is a spacer of the classic key column.
struct KeyButton {
    std::string key;      // as shown: "Esc", "F2", "Alt+F2", "Ctrl+N"
    std::string caption;  // what it does: "Back", "Date", "Period"
    int vk = 0;
    bool ctrl = false;
    bool alt = false;
    bool active = true;   // reacts to the mouse (classic) / is shown at all (Modern chips)
};

// A key button; see the fields.
inline KeyButton key_button(std::string key, std::string caption, int vk, bool ctrl = false, bool alt = false,
                            bool active = true) {
    KeyButton b;
    b.key = std::move(key);
    b.caption = std::move(caption);
    b.vk = vk;
    b.ctrl = ctrl;
    b.alt = alt;
    b.active = active;
    return b;
}

// One F12 option of a screen, stored in the company's meta table under
// "cfg." + scope + "." + key.
struct ConfigOption {
    std::string key;
    std::string caption;
    std::string default_value;         // "Yes"/"No" for a Yes/No option
    std::vector<std::string> choices;  // empty: a Yes/No option
};

class Screen {
public:
    virtual ~Screen() = default;

    // The caption, shown in the frame's header and written into the crash
    // log's last action.
    virtual std::string title() = 0;
    // Draws the screen into the content rectangle (logical pixels).
    virtual void paint(Painter& p, const plat::Rect& rc) = 0;
    // Handles one key; true = taken (otherwise it goes to the global keys).
    virtual bool key(const Key& k) = 0;
    // Buttons of the classic key column and the Modern header chips.
    virtual std::vector<KeyButton> side_keys() { return {}; }
    // Buttons of the classic bottom bar.
    virtual std::vector<KeyButton> bottom_keys() { return {}; }
    // Reloads what the screen shows; called when it becomes the top again.
    // A screen may only mark itself out of date here and read the books in
    // pending_work.
    virtual void refresh() {}
    // Work the screen put off until its input is handled: the report a
    // change of dates asked for, the first build of a screen just pushed.
    // The App calls it after every key, click, timer or finished job, and
    // once more before a paint, for each screen a paint draws (the topmost
    // full screen and the pop-ups over it, bottom up), never inside a paint;
    // so a paint only draws what is already there. Long work goes behind a
    // progress screen (App::run_steps) from here. Nothing to do by default.
    virtual void pending_work() {}
    // Drawn over the screen below it.
    virtual bool is_popup() { return false; }
    // A click in content coordinates; true = repaint / taken.
    virtual bool click(int x, int y) {
        (void)x, (void)y;
        return false;
    }
    // Scope and list of the F12 options.
    virtual std::string config_scope() { return {}; }
    virtual std::vector<ConfigOption> config_options() { return {}; }
    // After the F12 form saved.
    virtual void config_changed() { refresh(); }
    // An unsaved entry is open.
    virtual bool is_editing() { return false; }
    // Stop point of App::pop_to_home.
    virtual bool is_home() { return false; }
    // A Modern-mode screen.
    virtual bool is_modern() { return false; }
    // Pointer moved; true = repaint needed.
    virtual bool hover(int x, int y) {
        (void)x, (void)y;
        return false;
    }
    // After hover asked for a repaint: the parts of the screen it changed, in
    // the same coordinates; none means all of it.
    virtual std::vector<plat::Rect> hover_parts() { return {}; }
    // After a key or a wheel turn the screen took: the parts of it that
    // changed, in the same coordinates, handed over once (a second call
    // gives none). None means all of it; one empty rectangle, nothing.
    virtual std::vector<plat::Rect> take_changed_parts() { return {}; }
    // Wheel turned (+120 per notch away from the user); true = taken.
    virtual bool wheel(int delta) {
        (void)delta;
        return false;
    }
    // Double click (reaches only Modern screens); default: a click.
    virtual void double_click(int x, int y) { click(x, y); }
    // The classic frame draws no framed panel for this screen.
    virtual bool is_full_page() { return false; }
    // The field that takes typed characters hides them (a password): typed
    // characters are then kept out of the crash log's last action.
    virtual bool is_masked_input() { return false; }

    // A note the Modern frame shows in its top bar while this screen is on
    // top, where no message covers the screen's own fields and buttons: the
    // screen's refusal (`error`) or a state such as "Viewing - press E or
    // Enter to edit". An empty text: none.
    struct Note {
        std::string text;
        bool error = false;
    };
    virtual Note top_note() { return {}; }

    // The owning App; set by App::push.
    App* app = nullptr;
};
