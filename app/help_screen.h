#pragma once
// "Help - Keyboard": the table of the classic mode's keyboard shortcuts with
// the product and version line, scrolled with Up / Down, PgUp / PgDn,
// Home / End and closed with Esc, Enter or Ctrl+Q.
#include <string>
#include <vector>

#include "app/screen.h"

struct ShortcutRow {
    const char* keys;
    const char* meaning;
};

// The rows of the table, in order.
const std::vector<ShortcutRow>& keyboard_shortcuts();

class Help : public Screen {
public:
    int top = 0;            // index of the first row shown
    int rows_per_page = 1;  // rows that fit, worked out by paint

    std::string title() override { return "Help - Keyboard"; }
    void paint(Painter& p, const plat::Rect& rc) override;
    bool key(const Key& k) override;
    std::vector<KeyButton> bottom_keys() override;

    // The position text shown when not every row fits; empty otherwise.
    std::string position_text() const;
    // Works out rows_per_page for a content height and clamps top (as paint does).
    void fit(int height);
};
