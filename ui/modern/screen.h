#pragma once
// The base of every Modern-mode screen: a page on the page colour or a card
// over a dimmed backdrop, one field kit, the order in which keys, clicks,
// wheel turns and pointer moves are offered, view mode, the armed Save and
// the way back (the closing and quitting questions).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/jobs.h"
#include "app/screen.h"
#include "ui/modern/helpers.h"
#include "ui/modern/kit.h"

namespace mui {

class MScreen : public Screen {
public:
    MScreen() = default;
    ~MScreen() override = default;

    Kit kit;                    // the screen's fields, focus, click areas, error and view mode
    bool section = false;       // a section screen of the side bar (answers is_home)
    bool popup = false;         // drawn as a card over the screen below
    int popup_w = 640, popup_h = 480;  // wished size of the card
    bool changed = false;       // an entry was changed since it was opened or saved
    std::string title_text;     // the caption title() returns
    bool save_armed = false;    // the user moved past the last field: Enter saves
    std::function<void()> save; // the form's save action (want_save)
    int scroll = 0;             // vertical scroll of the content, from the top
    int scroll_max = 0;         // largest scroll; set by the derived draw
    // Every light the pointer puts on the screen lies within the click area
    // under it, so that a pointer move repaints those areas alone rather
    // than a band of rows across the page.
    bool lights_in_targets = false;

    // ---- Screen -------------------------------------------------------------
    std::string title() override { return title_text; }
    void paint(Painter& p, const plat::Rect& rc) override;
    bool key(const Key& k) override;
    bool is_popup() override { return popup; }
    bool click(int x, int y) override;
    bool is_editing() override { return changed && !kit.view; }
    bool is_home() override { return section; }
    bool is_modern() override { return true; }
    bool hover(int x, int y) override;
    std::vector<plat::Rect> hover_parts() override { return hover_parts_; }
    // The rectangle holding every part the last pointer move changed (empty:
    // all of the screen).
    plat::Rect hover_area() const;
    bool wheel(int delta) override;
    bool is_masked_input() override;
    // The kit's refusal, else the view note of a full-page form; the Modern
    // frame draws it in its top bar (a pop-up draws the view note on its card).
    Note top_note() override;

    // ---- Modern -------------------------------------------------------------
    // Draws the content, fields, buttons and links; gets paint's rectangle.
    virtual void draw(Painter& p, const plat::Rect& rc) = 0;
    // The screen's own keys; true when used.
    virtual bool on_key(const Key& k) {
        (void)k;
        return false;
    }
    // Leaves the screen: a changed form asks "Close without saving?", a
    // section other than home opens home, home asks "Quit Kesto ERP?".
    void back();
    // Pops the screen (or takes it out from under a question standing over it).
    void close_self();

    // Stores the save action; moving past the last field then arms Save.
    void want_save(std::function<void()> action);
    // Opens a saved entry for reading: view mode until E, Enter or "Edit".
    void view_first();
    // The pop-up card's place in content coordinates, measured from the top
    // of the rectangle paint receives.
    plat::Rect popup_rect() const;
    // The card as paint draws it: popup_rect moved down to the top of the
    // painted rectangle.
    plat::Rect card_rect(const plat::Rect& rc) const;
    // Ctrl+S or Ctrl+A without Alt: commits the focused field and runs the
    // save action; true when the key was one of them.
    bool save_key(const Key& k);

    // Sets the screen's App and its kit's (a screen made before App::push).
    void attach(App& a) {
        app = &a;
        kit.app = &a;
    }

private:
    std::vector<plat::Rect> hover_parts_;  // what the last pointer move changed (none: all)
    void redraw_after_pick(Painter& p, const plat::Rect& rc);
    void clear_paint_marks();
};

// The document form's column stepper: returns the width of the column at
// `index`, adds it to x and moves index on.
int next_column(int& x, const std::vector<Column>& columns, std::size_t& index);

// Runs a screen's reading behind the progress screen. `loading` (the
// screen's own) holds the run's token while it runs: the screen's destructor
// sets it false, and neither end then touches the screen. done takes what
// was read, stopped says the reading was stopped; the window is drawn again
// after either.
void read_in_steps(App& app, std::shared_ptr<bool>& loading, const std::string& title, StepFn step,
                   std::function<void()> done, std::function<void()> stopped, const std::string& stop_question);

}  // namespace mui
