// The shared pop-up pattern of the Modern master forms: field makers that
// mark the form changed, the card's title and buttons, the save keys and the
// two ends of a save.
#include "ui/modern/master_popup.h"

#include <utility>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "platform/keys.h"
#include "foundation/disk_fault.h"

namespace mui {

std::vector<Option> plain_options(std::initializer_list<const char*> labels) {
    std::vector<Option> out;
    // The labels are copied into std::string, so the options don't depend on the caller's
    // initializer list after the return.
    for (const char* label : labels) {
        Option o;
        o.label = label;
        out.push_back(std::move(o));
    }
    return out;
}

MasterPopup::MasterPopup(App& app, std::string title, int width, int height, SavedId on_saved)
    : done(std::move(on_saved)) {
    attach(app);
    popup = true;
    popup_w = width;
    popup_h = height;
    title_text = std::move(title);
}

bool MasterPopup::on_key(const Key& k) {
    return save_key(k);
}

Field& MasterPopup::add_entry(const std::string& key, const std::string& label, const std::string& value, FK kind,
                              bool upper) {
    Field f;
    f.key = key;
    f.label = label;
    f.text = value;
    f.kind = kind;
    f.upper = upper;
    // The callback holds this form's pointer, so it may run only while the form is alive.
    f.on_change = [this](Field&) { changed = true; };
    return kit.fields.push_back(std::move(f));
}

Field& MasterPopup::add_choice(const std::string& key, const std::string& label, const std::string& value,
                               std::vector<Option> choices, bool side_panel) {
    Field f;
    f.key = key;
    f.label = label;
    f.text = value;
    f.kind = FK_LIST;
    f.panel = side_panel;
    // The closure owns the choices and returns a copy at each call, so a caller that alters its
    // list leaves the next opening untouched.
    f.options = [choices = std::move(choices)] { return choices; };
    f.on_change = [this](Field&) { changed = true; };
    return kit.fields.push_back(std::move(f));
}

MasterPopup::Columns MasterPopup::draw_title(Painter& p, const plat::Rect& rc) {
    Columns g;
    // Measured from the top of rc, as the screen base measures the card.
    g.card = card_rect(rc);
    // With a card 500 wide, w is 444, c is 214 and x2 is x + 230. The right column then ends at x
    // + 444, level with w, and 16 pixels part the columns.
    g.x = g.card.x1 + 28;
    g.w = g.card.width() - 56;
    g.c = g.w / 2 - 8;
    g.x2 = g.x + g.c + 16;
    g.top = g.card.y1;
    p.text(g.x, g.top + 22, g.w, 30, title_text, theme::text, kFontTitle, 'l');
    return g;
}

void MasterPopup::draw_save_cancel(Painter& p, const plat::Rect& c, int bottom_gap) {
    // Save ends 28 pixels from the card's edge, in line with the title margin, and Cancel ends 10
    // pixels before Save. The default gap of 66 leaves 24 below the buttons.
    kit.button(p, c.x2 - 168, c.y2 - bottom_gap, 140, 42, "Save", kPrimary, [this] { save(); });
    kit.button(p, c.x2 - 288, c.y2 - bottom_gap, 110, 42, "Cancel", kPlainOutline, [this] { back(); });
}

void MasterPopup::finish(std::int64_t id, const std::string& message) {
    const SavedId then = done;
    changed = false;
    app->pop();
    app->show_message(message);
    // An empty callback is allowed, and calling one would throw.
    if (then) then(id);
}

void MasterPopup::refuse(const std::exception& why) {
    // Nothing is popped here, so the typed values stay for another try.
    kit.error = db::failure_words(why, "It was not saved", "this company", "press Ctrl+A again");
    app->play_sound(1);
}

}  // namespace mui
