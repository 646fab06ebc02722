#pragma once
// What the Modern party, bank account and head forms share: a pop-up card
// with a title, Save and Cancel, fields that mark the form changed, the save
// keys, and the end of a save (pop, say so, hand the id to the caller).
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "ui/modern/openers.h"
#include "ui/modern/screen.h"

namespace mui {

// The base of the small master pop-ups.
class MasterPopup : public MScreen {
public:
    SavedId done;  // gets the saved record's id; may be empty

    // Font indices and button styles of the Painter and the kit.
    static constexpr int kFontTitle = 6;
    static constexpr int kFontNote = 2;
    static constexpr int kPrimary = 0, kAccentOutline = 1, kPlainOutline = 3, kDangerOutline = 5;
    static constexpr int kBoxHeight = 34;

    // Reads the fields, saves the record and closes the form; a refusal goes
    // to the kit's error line with the warning beep.
    virtual void save() = 0;
    // Ctrl+S or Ctrl+A without Alt commit the focused field and save.
    bool on_key(const Key& k) override;

protected:
    MasterPopup(App& app, std::string title, int width, int height, SavedId on_saved);

    // A text or number field whose edits mark the form changed.
    Field& add_entry(const std::string& key, const std::string& label, const std::string& value, FK kind = FK_TEXT,
                     bool upper = false);
    // A list field (a dropdown unless `side_panel`) whose picks mark the form
    // changed; the choices are built anew at every opening.
    Field& add_choice(const std::string& key, const std::string& label, const std::string& value,
                      std::vector<Option> choices, bool side_panel = false);

    // The card's two columns of fields: left at x, right at x2, each c wide
    // of the full width w; top is the card's top.
    struct Columns {
        plat::Rect card;
        int x = 0, w = 0, c = 0, x2 = 0, top = 0;
    };
    // Works out the card inside the rectangle paint gives the screen (where
    // the screen base drew it) and draws the title at its top left.
    Columns draw_title(Painter& p, const plat::Rect& rc);
    // Save and Cancel at the card's bottom right, `bottom_gap` above its edge.
    void draw_save_cancel(Painter& p, const plat::Rect& card, int bottom_gap = 66);

    // After a save: pops the form, shows `message` and hands the id to a copy
    // of `done` (the form is retired by then).
    void finish(std::int64_t id, const std::string& message);
    // A refused save: its text in the error line and the warning beep.
    void refuse(const std::exception& why);

    // The text of a field, `yes` compared exactly.
    bool is(const std::string& key, const char* yes) { return kit.value(key) == yes; }
};

// Choices made of labels alone.
std::vector<Option> plain_options(std::initializer_list<const char*> labels);

}  // namespace mui
