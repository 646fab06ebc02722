// The invoice declaration pop-up: a Yes / No drop-down and four text lines
// read from the company's print settings, drawn on an 820 x 520 card, saved
// together under the right to alter the company.
#include "ui/modern/decl_form.h"

#include <string>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "foundation/text.h"
#include "platform/keys.h"
#include "quick/conventions.h"

namespace mui {

namespace {

// Painter fonts used here.
enum DeclFont : int { kDeclNoteFont = 2, kDeclTitleFont = 6 };
// Button styles of Kit::button.
enum DeclButton : int { kDeclPrimary = 0, kDeclPlain = 3 };

// The hints of the four lines: lines 1 and 2 show the standard declaration
// that sale invoices print while they are empty; 3 and 4 are examples.
constexpr const char* kDeclHints[kDeclLines] = {
    "We declare that this invoice shows the actual price of the goods described",
    "and that all particulars are true and correct.",
    "e.g. Goods once sold will not be taken back.",
    "e.g. Subject to local jurisdiction.",
};

std::string decl_line_key(int n) { return "d" + std::to_string(n); }

}  // namespace

DeclForm::DeclForm(App& a) {
    attach(a);
    popup = true;
    popup_w = 820;
    popup_h = 520;
    title_text = "Invoice Declaration / Terms";
    auto mark = [this](Field&) { changed = true; };

    Field show;
    show.key = "show";
    show.label = "Print the declaration";
    show.kind = FK_LIST;
    show.panel = false;
    show.options = [] { return std::vector<Option>{{"Yes", {}, 0, {}}, {"No", {}, 0, {}}}; };
    show.text = a.books.get_meta(kDeclShowKey, "Yes");
    if (show.text.empty()) show.text = "Yes";
    show.on_change = mark;
    kit.fields.push_back(std::move(show));

    for (int n = 1; n <= kDeclLines; ++n) {
        Field line;
        line.key = decl_line_key(n);
        line.label = "Line " + std::to_string(n);
        line.placeholder = kDeclHints[n - 1];
        line.text = a.books.get_meta(kDeclLinePrefix + std::to_string(n));
        line.on_change = mark;
        kit.fields.push_back(std::move(line));
    }
    want_save([this] { save(); });
    kit.focus_key("d1");
}

void DeclForm::draw(Painter& p, const plat::Rect& rc) {
    const plat::Rect card = popup_rect();
    const int L = rc.x1 + card.x1, T = rc.y1 + card.y1, R = rc.x1 + card.x2, B = rc.y1 + card.y2;
    const int X = L + 28, W = R - L - 56;
    p.text(X, T + 22, W, 30, title_text, theme::text, kDeclTitleFont);
    p.text(X, T + 52, W, 20,
           "Blank lines 1 and 2 print the standard GST declaration on sale invoices; lines 3 and 4 can carry your "
           "terms.",
           theme::muted, kDeclNoteFont);
    kit.draw_field(p, "show", X, T + 82, 220, 34);
    for (int n = 1; n <= kDeclLines; ++n) kit.draw_field(p, decl_line_key(n), X, T + 150 + 62 * (n - 1), W, 34);
    kit.button(p, R - 168, B - 62, 140, 42, "Save", kDeclPrimary, [this] { save(); });
    kit.button(p, R - 288, B - 62, 110, 42, "Cancel", kDeclPlain, [this] { back(); });
}

bool DeclForm::on_key(const Key& k) {
    return save_key(k);
}

void DeclForm::save() {
    App& a = *app;
    a.require_right("alter_company");
    {
        quick::Savepoint sp(a.books);
        a.books.set_meta(kDeclShowKey, kit.value("show"));
        for (int n = 1; n <= kDeclLines; ++n)
            a.books.set_meta(kDeclLinePrefix + std::to_string(n), trim(kit.value(decl_line_key(n))));
        sp.commit();
    }
    changed = false;
    a.pop();
    a.show_message("Declaration saved - it prints on the next invoice");
}

}  // namespace mui
