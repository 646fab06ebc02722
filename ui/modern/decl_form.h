#pragma once
// The Modern invoice declaration form: whether invoices print the
// declaration, and its four lines, kept as the print settings "prt.decl_show"
// and "prt.decl1" to "prt.decl4" that the invoice layout reads.
#include "ui/modern/screen.h"

class App;

namespace mui {

// The `meta` keys the form writes.
inline constexpr const char* kDeclShowKey = "prt.decl_show";
inline constexpr const char* kDeclLinePrefix = "prt.decl";  // + "1" .. "4"
inline constexpr int kDeclLines = 4;

class DeclForm : public MScreen {
public:
    explicit DeclForm(App& app);

    void draw(Painter& p, const plat::Rect& rc) override;
    // Ctrl+A or Ctrl+S: commit the field being typed, then save.
    bool on_key(const Key& k) override;
    // Needs the right to alter the company. Writes the five keys in one
    // savepoint (a failure writes none and leaves the form open), then closes
    // the form and says so.
    void save();
};

}  // namespace mui
