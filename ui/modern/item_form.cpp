// The Modern item form: its fields, the layout that follows the item
// options, the opening batches, a new GST rate from the rate list, the save
// through the quick layer and the delete.
#include "ui/modern/item_form.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "books/books.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "platform/keys.h"
#include "quick/conventions.h"
#include "quick/items.h"
#include "ui/classic/company_gst.h"
#include "ui/classic/masters/amounts.h"
#include "ui/classic/masters/gst_rate_form.h"
#include "ui/modern/config_form.h"
#include "ui/modern/helpers.h"
#include "ui/modern/hooks.h"
#include "ui/modern/look.h"
#include "ui/modern/text.h"

namespace mui {

namespace {

// Painter fonts, button styles and the height of an input box used here.
constexpr int kFontSmall = 2, kFontTitle = 6;
constexpr int kButtonPrimary = 0, kButtonOutline = 3, kButtonDangerOutline = 5;
constexpr int kBox = 34;

// This text is both the label shown and the value that save, key and draw compare the type field
// with.
constexpr const char* kService = "Service";
constexpr const char* kNoBatches = "No";
// is_serial knows this choice by its first word, so a new wording must still begin with "Serial".
constexpr const char* kSerialChoice = "Serial no. (each piece)";
constexpr const char* kSerialsMessage = "Serial numbers: a whole number of pieces (up to 500)";
// ask_batches holds serial numbers to this limit; kSerialsMessage spells the same figure in words,
// so the two change together.
constexpr double kMostSerials = 500;

// A number field's text for a save: a text that does not read is refused.
double number_of(const std::string& text) {
    double v = 0;
    // The throw ends in the catch of save, which shows the text on the form and stores nothing.
    if (!read_number_text(text, v)) throw std::runtime_error("Not a number: " + text);
    return v;
}

// Rupees of a typed amount, strictly (parse_paise refuses "Not an amount: ...").
double rupees_of(const std::string& text) { return static_cast<double>(parse_paise(text)) / 100.0; }

// The GST rate a rate field starts with ("18 %" -> 18); 0 when it starts
// with no number.
double rate_of(const std::string& text) { return parse_double(text); }

Option choice(const char* label, const char* hint = "") {
    Option o;
    o.label = label;
    o.hint = hint;
    return o;
}

std::vector<Option> type_choices() { return {choice("Product"), choice(kService, "repair, labour, installation ...")}; }

// "Batch" has no constant: the constructor and draw spell the same word, so all three places must
// agree.
std::vector<Option> batch_choices() {
    return {choice(kNoBatches), choice("Batch", "one batch / lot no. a line"),
            choice(kSerialChoice, "IMEI / serial: one for every piece")};
}

std::vector<Option> expiry_choices() { return {choice("No"), choice("Yes")}; }

// rfind with position 0 can match only at the start, which makes this a prefix test.
bool is_serial(const std::string& batches) { return batches.rfind("Serial", 0) == 0; }

}  // namespace

// The App takes ownership of the form through the unique_ptr; code that outlives the form must not
// rely on its pointer.
void open_item_form(App& app, std::int64_t id, const std::string& name, SavedId done) {
    app.push(std::make_unique<ItemFormS>(app, id, name, std::move(done)));
}

// Every field is added here whatever the item options say; the options only steer what draw shows.
// That lets save read a hidden field by its key and get back the text it was loaded with.
ItemFormS::ItemFormS(App& a, std::int64_t item, const std::string& name, SavedId saved)
    : id(item), done(std::move(saved)) {
    attach(a);
    popup = true;
    popup_w = 800;
    popup_h = 630;
    title_text = id != 0 ? "Edit Item" : "Add Item";
    // Stays fixed for the life of the form, since the price texts below are built with it. If it
    // flipped while the form was open, save would divide by a factor the texts were never
    // multiplied by.
    prices_incl_gst = cfg_on(a, "item", "incl");
    load_options();

    quick::Item it;
    if (id != 0) {
        it = quick::load_item(a.books, id);
    } else {
        it.name = name;
        it.unit = "Nos";
    }
    // The item keeps prices before GST. With prices typed with GST, a stored 100 at 18 % is shown
    // as 100 * 1.18 = 118, and save divides by price_factor to get 100 again.
    const double f = prices_incl_gst ? 1 + it.gst_rate / 100 : 1;
    // A zero price gives an empty box rather than a typed-looking 0.
    const auto price = [f](double rupees) {
        return rupees != 0 ? num_text(static_cast<double>(to_paise(rupees * f)) / 100.0) : std::string();
    };
    const char* with = prices_incl_gst ? " (with GST)" : " (before GST)";

    add("name", "Item name *", it.name);
    // Each reference that add returns is finished with before the next add, so nothing here
    // depends on earlier fields staying at the same address.
    Field& type = add("type", "Type", it.services ? kService : "Product", FK_LIST);
    type.panel = false;
    type.options = type_choices;
    // draw swaps whole rows of fields on this value, as it does on the batches field below.
    type.relayout = true;
    Field& unit = add("unit", "Unit", it.unit.empty() ? "Nos" : it.unit, FK_LIST_NEW);
    // The choices are read from the books when the list is asked for, not copied while the form is
    // built.
    unit.options = [this] {
        std::vector<Option> out;
        for (const Unit& u : app->books.units) out.push_back(choice(u.symbol.c_str(), u.formal.c_str()));
        return out;
    };
    add("hsn", "HSN / SAC", it.hsn);
    // The text must begin with the number, because rate_of reads the rate back out of it.
    Field& gst = add("gst", "GST rate", num_text(it.gst_rate) + " %", FK_LIST);
    gst.panel = false;
    gst.options = [this] {
        std::vector<Option> out;
        for (const double r : quick::gst_rates(app->books)) out.push_back(choice((quick::format_g(r) + " %").c_str()));
        return out;
    };
    gst.create_label = "New GST rate";
    gst.create = [this](const std::string& typed) { create_rate(typed); };
    add("sale", std::string("Sale price") + with, price(it.sale_price), FK_NUMBER, 'r');
    add("purchase", std::string("Purchase price") + with, price(it.purchase_price), FK_NUMBER, 'r');
    // serials is tested first because save sets batches as well for a serial item; the other order
    // would show such an item as "Batch".
    Field& batches =
        add("batches", "Batch / serial numbers", it.serials ? kSerialChoice : it.batches ? "Batch" : kNoBatches, FK_LIST);
    batches.panel = false;
    batches.options = batch_choices;
    batches.relayout = true;
    Field& expiry = add("expiry", "Expiry dates", it.expiry ? "Yes" : "No", FK_LIST);
    expiry.panel = false;
    expiry.options = expiry_choices;
    add("oqty", "Opening stock (quantity)", it.opening_qty != 0 ? qty_text(it.opening_qty) : "", FK_NUMBER, 'r');
    // The opening cost is before GST in either price mode, so it skips the price lambda here and
    // the division in save.
    add("orate", "Opening stock - cost per unit (before GST)",
        it.opening_rate != 0 ? num_text(it.opening_rate) : "", FK_NUMBER, 'r');
    add("low", "Low-stock alert at", it.reorder != 0 ? qty_text(it.reorder) : "", FK_NUMBER, 'r');
    add("cess", "Cess % (on value)", it.cess_rate != 0 ? num_text(it.cess_rate) : "", FK_NUMBER, 'r');
    add("cessu", "Cess per unit (\u20b9 on quantity)", it.cess_per_qty != 0 ? num_text(it.cess_per_qty) : "",
        FK_NUMBER, 'r');
    // save replaces the item's openings with these lines, so an item edited without visiting the
    // batches form keeps the ones it had.
    opening_lines = it.openings;

    want_save([this] { save(); });
    kit.focus_key("name");
}

Field& ItemFormS::add(const std::string& key, const std::string& label, const std::string& text, FK kind,
                      char align) {
    Field f;
    f.key = key;
    f.label = label;
    f.text = text;
    f.kind = kind;
    f.align = align;
    // Every field, the lists too: a picked type, unit or rate is typed input
    // that Esc must not drop without asking.
    f.on_change = [this](Field&) { changed = true; };
    return kit.fields.push_back(std::move(f));
}

void ItemFormS::load_options() {
    App& a = *app;
    options.hsn = cfg_on(a, "item", "hsn");
    options.unit = cfg_on(a, "item", "unit");
    options.purchase = cfg_on(a, "item", "purchase");
    options.opening = cfg_on(a, "item", "opening");
    options.low = cfg_on(a, "item", "low");
    options.cess = cfg_on(a, "item", "cess");
    options.expiry = cfg_on(a, "item", "expiry");
}

// Rereads only the options; typed texts and prices_incl_gst stay as they are.
void ItemFormS::refresh() { load_options(); }

// Uses the rate now in the field, not the loaded one. A typed 118 with GST means 100 before GST at
// 18 %, but 112.38 once the rate is changed to 5 %.
double ItemFormS::price_factor() { return prices_incl_gst ? 1 + rate_of(kit.value("gst")) / 100 : 1; }

// With nothing typed this opens the form of GST rates; otherwise the typed number becomes a rate
// in the books and is picked in the field. A refusal leaves the field's text alone.
void ItemFormS::create_rate(const std::string& typed) {
    const std::string t = trim(typed);
    if (t.empty()) {
        app->push(classic::masters::gst_rates_form(*app));
        return;
    }
    // A text that starts with no number adds no rate (never a silent 0 %).
    if (!(std::isdigit(static_cast<unsigned char>(t[0])) || t[0] == '.')) {
        kit.error = "Not a number: " + t;
        return;
    }
    const double rate = rate_of(t);
    try {
        quick::add_gst_rate(app->books, rate);
    } catch (const std::exception& ex) {
        kit.error = ex.what();
        return;
    }
    if (Field* gst = kit.find("gst")) gst->text = quick::format_g(rate) + " %";
    // Assigning the text directly does not run the field's on_change, so the flag is set by hand.
    changed = true;
}

// Does nothing while the quantity does not read or is not above zero. The lines arrive later
// through the callback, so the caller must not expect opening_lines to be new on return.
void ItemFormS::ask_batches() {
    double quantity = 0;
    if (!read_number_text(kit.value("oqty"), quantity) || quantity <= 0) return;
    const std::string mode = kit.value("batches");
    const bool serial = is_serial(mode);
    // Each piece needs its own number, so 2.5 and 501 are refused while 500 passes. Batches have
    // neither limit.
    if (serial && (quantity != std::floor(quantity) || quantity > kMostSerials)) {
        kit.error = kSerialsMessage;
        return;
    }
    const std::string title =
        std::string(serial ? "Opening stock - serial numbers: " : "Opening stock - batches: ") + trim(kit.value("name"));
    bool ok = false;
    const long long purchase = classic::parse_amount(kit.value("purchase"), &ok);
    // The batches form wants paise before GST. A typed 118 with GST at 18 % comes as 11800,
    // becomes 118 / 1.18 = 100 rupees and goes on as 10000. An amount that does not read gives 0.
    const std::int64_t rate = ok ? to_paise(static_cast<double>(purchase) / 100.0 / price_factor()) : 0;
    App* a = app;
    // While the hook is empty this shows a message and drops the callback, so opening_lines and
    // the quantity stay unchanged.
    open_batches(*a, title, rate_of(kit.value("gst")), kit.value("expiry") == "Yes", rate, opening_lines,
                 [this, a](std::vector<quick::OpenBatch> lines) {
                     // The form may be closed by the time the lines come back. The App is captured
                     // on its own so that this test reads no member through a pointer that may be
                     // dead.
                     if (!classic::screen_on_stack(*a, this)) return;
                     opening_lines = std::move(lines);
                     double total = 0;
                     for (const quick::OpenBatch& line : opening_lines) total += line.quantity;
                     // The sum of the lines takes the place of the typed quantity; a sum of zero
                     // leaves the typed one standing.
                     if (total > 0)
                         if (Field* oqty = kit.find("oqty")) oqty->text = qty_text(total);
                     changed = true;
                     const Field* low = kit.find("low");
                     if (low && low->shown) {
                         kit.focus_key("low");
                     } else {
                         // The low-stock field is switched off: on past the quantity.
                         kit.focus_key("oqty");
                         kit.move_focus(1);
                     }
                 });
}

// Fills the item from the fields, stores it, then closes the form and reports the id. A throw
// before or in save_item lands in the catch, where the form stays open with its texts.
void ItemFormS::save() {
    std::int64_t saved = 0;
    std::string name;
    try {
        Books& books = app->books;
        quick::Item it;
        it.id = id;
        it.unit = "Nos";
        // Starting from the stored item keeps the values this form does not overwrite, such as the
        // cess rates while their option is off.
        if (id != 0) it = quick::load_item(books, id);
        it.name = kit.value("name");
        it.services = kit.value("type") == kService;
        it.unit = kit.value("unit");
        it.hsn = kit.value("hsn");
        name = trim(it.name);
        if (name.empty()) throw std::runtime_error("Enter the item name");
        it.gst_rate = rate_of(kit.value("gst"));
        const double f = price_factor();
        // Brings the typed price back to before GST; the factor is 1 when prices are typed without
        // it.
        it.sale_price = rupees_of(kit.value("sale")) / f;
        it.purchase_price = rupees_of(kit.value("purchase")) / f;
        it.opening_qty = number_of(kit.value("oqty"));
        it.opening_rate = rupees_of(kit.value("orate"));
        it.reorder = number_of(kit.value("low"));
        if (cfg_on(*app, "item", "cess")) {
            it.cess_rate = number_of(kit.value("cess"));
            it.cess_per_qty = rupees_of(kit.value("cessu"));
        }
        const std::string mode = kit.value("batches");
        it.serials = is_serial(mode);
        // True for serial numbers too, so a serial item carries both flags.
        it.batches = mode != kNoBatches;
        // Lines are dropped for a service and for an item without batches, even if some were given
        // before the choice changed. With batches on, a quantity without lines is refused.
        it.openings.clear();
        if (!it.services && (it.batches || it.serials)) {
            it.openings = opening_lines;
            if (it.openings.empty() && it.opening_qty > 0)
                throw std::runtime_error("Give the opening stock batch by batch: Enter on the opening quantity");
        }
        if (cfg_on(*app, "item", "expiry")) it.expiry = kit.value("expiry") == "Yes";
        // Must follow the division above, so that the cost taken over is the purchase price before
        // GST.
        if (it.opening_qty != 0 && it.opening_rate == 0) it.opening_rate = it.purchase_price;
        // The lines outrank the typed quantity: with lines of 10 and 5 and a typed 20, the item is
        // saved with 15.
        if (!it.openings.empty()) {
            it.opening_qty = 0;
            for (const quick::OpenBatch& line : it.openings) it.opening_qty += line.quantity;
        }
        saved = quick::save_item(books, it);
    } catch (const std::exception& ex) {
        kit.error = ex.what();
        app->play_sound(1);
        return;
    }
    // The callback, the App reference, the id and the name are locals because pop may end the
    // form's life; no member may be used after it. The callback runs last, with the form already
    // off the stack.
    SavedId callback = done;
    changed = false;
    App& a = *app;
    a.pop();
    a.show_message("Item saved: " + name);
    if (callback) callback(saved);
}

// The answer comes later, so the lambda holds the App and the id by value and not the form. The
// delete runs before the pop: if it throws, the message is shown and the form stays open.
void ItemFormS::confirm_delete() {
    App* a = app;
    const std::int64_t item = id;
    a->confirm("Delete this item?", [a, item] {
        try {
            a->books.delete_master("item", item);
        } catch (const std::exception& ex) {
            a->show_message(ex.what(), true);
            return;
        }
        a->pop();
        a->show_message("Item deleted");
    });
}

// Catches Enter and Tab on the opening quantity before the base class can handle them, because an
// item with batches must give its lines there. An empty or zero quantity goes on as an ordinary
// key.
bool ItemFormS::key(const Key& k) {
    const bool forward = (k.vk == plat::VK_RETURN || k.vk == plat::VK_TAB) && !k.ctrl && !k.alt;
    const int at = kit.focused;
    if (forward && !kit.view && at >= 0 && at < static_cast<int>(kit.fields.size()) && kit.fields[at].key == "oqty" &&
        kit.value("type") != kService && kit.value("batches") != kNoBatches) {
        // Puts what is being typed into the field first; the quantity is read from the field just
        // below.
        kit.commit();
        double quantity = 0;
        if (read_number_text(kit.value("oqty"), quantity) && quantity > 0) {
            ask_batches();
            // The key counts as used even when ask_batches refuses the quantity, so its error is
            // not followed by a move to the next field.
            return true;
        }
    }
    return MScreen::key(k);
}

bool ItemFormS::on_key(const Key& k) {
    if (save_key(k)) return true;
    if (k.vk == plat::VK_F12 && !k.ctrl && !k.alt) {
        open_config_form(*app, "item");
        return true;
    }
    return false;
}

void ItemFormS::draw(Painter& p, const plat::Rect& rc) {
    const plat::Rect card = card_rect(rc);
    const int L = card.x1, R = card.x2, T = card.y1, B = card.y2, width = card.width();
    // Two columns of C with a gap of 16, each splitting into two halves of H with the same gap. A
    // card 800 wide gives W 744, C 364, H 174, X2 at X + 380 and XH at X + 190.
    const int X = L + 28, W = width - 56, C = W / 2 - 8, X2 = X + C + 16, H = C / 2 - 8, XH = X + C / 2 + 8;
    // Four boxes of Q with three gaps of 16 fill W: at 800 wide, 4 * 174 + 48 = 744.
    const int Q = (width - 104) / 4;

    p.text(X, T + 22, W, 30, title_text, theme::text, kFontTitle, 'l');
    p.text(R - 288, T + 26, 260, 24, "F12: what this form asks", theme::faint, kFontSmall, 'r');

    kit.draw_field(p, "name", X, T + 68, C, kBox);
    kit.draw_field(p, "type", X2, T + 68, C, kBox);
    if (options.unit) kit.draw_field(p, "unit", X, T + 138, H, kBox);
    // Without the unit field the HSN box moves left into its place.
    if (options.hsn) kit.draw_field(p, "hsn", options.unit ? XH : X, T + 138, H, kBox);
    kit.draw_field(p, "gst", X2, T + 138, C, kBox);
    kit.draw_field(p, "sale", X, T + 208, C, kBox);
    if (options.purchase) kit.draw_field(p, "purchase", X2, T + 208, C, kBox);

    bool ok = false;
    const long long sale = classic::parse_amount(kit.value("sale"), &ok);
    if (ok && sale != 0) {
        // The factor is worked out here and not by price_factor, which is 1 when prices exclude
        // GST, while the note needs the rate both ways. At 18 %, 118 reads "before GST" 100 in one
        // mode and "with GST" 139.24 in the other.
        const double s = static_cast<double>(sale) / 100.0, r = 1 + rate_of(kit.value("gst")) / 100;
        const std::string note = prices_incl_gst ? "before GST " + money_text(to_paise(s / r))
                                                 : "with GST " + money_text(to_paise(s * r));
        p.text(X, T + 264, C, 18, note, theme::muted, kFontSmall, 'l');
    }

    // Top of the row the cess fields may take. It stays here for a service, whose batch and stock
    // rows are not drawn.
    int next = T + 288;
    if (kit.value("type") != kService) {
        const std::string mode = kit.value("batches");
        // The two boxes are Q + 40 and Q - 40 wide with a gap of 16, so together they end level
        // with the left column.
        kit.draw_field(p, "batches", X, T + 288, Q + 40, kBox);
        if (options.expiry || kit.value("expiry") == "Yes") kit.draw_field(p, "expiry", X + Q + 56, T + 288, Q - 40, kBox);
        if (options.opening) {
            kit.draw_field(p, "oqty", X, T + 360, H, kBox);
            if (mode != kNoBatches) {
                const bool batch = mode == "Batch";
                std::string note;
                std::uint32_t ink = theme::faint;
                if (opening_lines.empty()) {
                    note = std::string("Enter on the quantity: give each ") + (batch ? "batch" : "serial no.");
                } else {
                    // The line rates are in rupees here, since to_paise converts their total; the
                    // rate ask_batches hands over is in paise.
                    double total = 0, value = 0;
                    for (const quick::OpenBatch& line : opening_lines) {
                        total += line.quantity;
                        value += line.quantity * line.rate;
                    }
                    note = std::to_string(opening_lines.size()) + (batch ? " batches, " : " serials, ") +
                           qty_text(total) + " - " + money_text(to_paise(value));
                    ink = theme::text;
                }
                kit.link(p, XH, T + 362, H, 22, opening_lines.empty() ? "Give batches" : "Change batches",
                         [this] {
                             // Without this a quantity still being typed would not be seen by
                             // ask_batches.
                             kit.commit();
                             ask_batches();
                         },
                         'l');
                // With the low-stock field beside it the note wraps short of
                // that field rather than running under its box.
                const int note_w = options.low ? C / 2 : C / 2 + 60;
                p.wrap_text(XH, T + 384, note_w, 15, 2, note, ink, kFontSmall);
            } else {
                // Without the low-stock field beside it the cost box runs on
                // to the form's edge where a half box leaves its label no room.
                if (laid_out_w_ != width) {
                    // The label is too wide when it exceeds H * 100 / 70, about 248 for an H of
                    // 174. The label never changes, so the card width alone calls for a new
                    // measurement.
                    const Field* f = kit.find("orate");
                    orate_narrow_ = f && p.text_width(f->label, 2) * 70 > H * 100;
                    laid_out_w_ = width;
                }
                // The wide box runs across the low-stock field's place, so it is used only while
                // that field is off.
                kit.draw_field(p, "orate", XH, T + 360, orate_narrow_ && !options.low ? X2 + C - XH : H, kBox);
            }
        }
        if (options.low) kit.draw_field(p, "low", X2, T + 360, C, kBox);
        // With neither opening stock nor low-stock level asked, that row is empty and the cess
        // fields move up into it.
        next = options.opening || options.low ? T + 432 : T + 360;
    }
    if (options.cess) {
        // Where the form is too short for a row of its own above the buttons,
        // the cess fields take the room beside the batch fields.
        if (next > T + 288 && next + 20 + kBox + 12 > B - 66) {
            kit.draw_field(p, "cess", X2, T + 288, H, kBox);
            kit.draw_field(p, "cessu", X2 + H + 16, T + 288, H, kBox);
        } else {
            kit.draw_field(p, "cess", X, next, Q, kBox);
            kit.draw_field(p, "cessu", X + Q + 16, next, Q, kBox);
        }
    }

    kit.button(p, R - 168, B - 66, 140, 42, "Save", kButtonPrimary, [this] { save(); });
    kit.button(p, R - 288, B - 66, 110, 42, "Cancel", kButtonOutline, [this] { back(); });
    kit.button(p, R - 418, B - 66, 120, 42, "Configure", kButtonOutline, [this] { open_config_form(*app, "item"); });
    // A new item has nothing stored to delete, so the button needs an id.
    if (id != 0) kit.button(p, X, B - 66, 110, 42, "Delete", kButtonDangerOutline, [this] { confirm_delete(); });
}

}  // namespace mui
