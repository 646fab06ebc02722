// The voucher and item configuration: the three option tables, the reading
// of stored options and the pop-up that edits the options of one kind.
#include "ui/modern/config_form.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "platform/keys.h"
#include "quick/conventions.h"
#include "ui/modern/openers.h"

namespace mui {

namespace {

// Painter fonts and button styles used here.
constexpr int kFontBody = 0, kFontSmall = 2, kFontTitle = 6;
constexpr int kButtonPrimary = 0, kButtonOutline = 3;

// The kinds in the order a picked label is matched against them.
const char* const kKinds[] = {"sale", "purchase", "salert", "purrt", "payin", "payout", "item"};

// The empty choice list is what makes cfg_choice_options offer Yes and No; an empty only_kind
// shows the option on every kind that uses its table.
CfgOption yes_no(const char* key, const char* caption, const char* fallback, const char* only_kind = "") {
    return CfgOption{key, caption, fallback, {}, only_kind};
}

// Built on the first call and kept until the program ends, which lets ConfigForm hold pointers to
// its options. The order here is the order of the rows on screen, and finance and exchange appear
// for "sale" alone.
const std::vector<CfgOption>& voucher_options() {
    static const std::vector<CfgOption> table = {
        {"numbering", "Invoice / bill numbering", "Automatic", {"Automatic", "Manual"}, ""},
        {"prefix", "Number prefix (automatic: e.g. INV/26-27/ - blank: none)", "", {"@text"}, ""},
        yes_no("series", "Number series (R-, A/ ...)", "No"),
        yes_no("rate_incl", "Rate includes GST (type the price with tax)", "No"),
        yes_no("disc_pct", "Discount % on each item", "No"),
        yes_no("disc_amt", "Discount in rupees on each item", "No"),
        yes_no("zero_rate", "Allow 0-price items (shown as gift / free)", "No"),
        yes_no("bill_disc", "Discount on the whole bill (including GST)", "No"),
        yes_no("place", "Place of supply (else the party's state)", "No"),
        yes_no("ref", "Reference / supplier's bill no.", "No"),
        yes_no("note", "Description", "Yes"),
        yes_no("salesman", "Salesman", "No"),
        yes_no("referred", "Referred by", "No"),
        yes_no("finance", "Finance sale (down payment, EMI)", "No", "sale"),
        yes_no("exchange", "Exchange (old item taken back)", "No", "sale"),
        yes_no("print_after", "Print after saving", "No"),
    };
    return table;
}

// Payment-In and Payment-Out share this table but not their settings, since the stored key
// includes the kind.
const std::vector<CfgOption>& payment_options() {
    static const std::vector<CfgOption> table = {
        yes_no("discount", "Discount on a payment", "No"),
        yes_no("billwise", "Bill by bill (against invoices / advance / on account)", "Yes"),
        yes_no("ref", "Cheque / UTR / reference no.", "Yes"),
        yes_no("by", "Received / paid by (the staff member who handled it)", "Yes"),
    };
    return table;
}

const std::vector<CfgOption>& item_options() {
    static const std::vector<CfgOption> table = {
        yes_no("hsn", "HSN / SAC", "Yes"),
        yes_no("unit", "Unit", "Yes"),
        yes_no("purchase", "Purchase price", "Yes"),
        yes_no("opening", "Opening stock", "Yes"),
        yes_no("low", "Low-stock alert", "No"),
        yes_no("incl", "Prices typed including GST", "Yes"),
        yes_no("cess", "GST cess % on items", "Yes"),
        yes_no("batch", "Batch / serial numbers", "No"),
        yes_no("expiry", "Expiry dates", "No"),
    };
    return table;
}

bool shown_on(const CfgOption& option, const std::string& kind) {
    return option.only_kind.empty() || option.only_kind == kind;
}

// For example "mcfg.sale.ref". Reading and saving both build the key here; with another format,
// settings already stored would no longer be found and the fallbacks would apply.
std::string stored_key(const std::string& kind, const std::string& key) { return "mcfg." + kind + "." + key; }

}  // namespace

// Any kind not named here, not just the four invoice and return kinds, gets the voucher table.
const std::vector<CfgOption>& cfg_options(const std::string& kind) {
    if (kind == "payin" || kind == "payout") return payment_options();
    if (kind == "item") return item_options();
    return voucher_options();
}

// switch_kind compares these labels to turn a picked text back into its kind, so no two kinds may
// share one. A kind without a label is returned as it is.
std::string cfg_kind_label(const std::string& kind) {
    static const std::pair<const char*, const char*> labels[] = {
        {"sale", "Sale Invoice"},   {"purchase", "Purchase Bill"}, {"salert", "Sale Return"},
        {"purrt", "Purchase Return"}, {"payin", "Payment-In"},    {"payout", "Payment-Out"},
        {"item", "Items"},
    };
    for (const auto& [k, label] : labels)
        if (kind == k) return label;
    return kind;
}

// The stored value wins, then the purchase rule for "ref", then the table's fallback, and "No" for
// a key the table lacks.
std::string cfg_value(App& app, const std::string& kind, const std::string& key) {
    const std::string stored = app.books.get_meta(stored_key(kind, key), "");
    // An empty value and "As All vouchers" both count as not set, so they fall through to the
    // defaults below.
    if (!stored.empty() && stored != "As All vouchers") return stored;
    // Must come before the table, whose fallback for "ref" is "No" for all voucher kinds.
    if (key == "ref" && (kind == "purchase" || kind == "purrt")) return "Yes";
    for (const CfgOption& o : cfg_options(kind))
        if (o.key == key) return o.fallback;
    return "No";
}

// Only the exact text "Yes" counts, so an option with other choices, such as numbering, is never
// on by this test.
bool cfg_on(App& app, const std::string& kind, const std::string& key) { return cfg_value(app, kind, key) == "Yes"; }

// Items are left out because their configuration has no voucher type to switch. Only labels are
// given, which is why switch_kind has to search for the kind.
std::vector<Option> cfg_kind_options() {
    std::vector<Option> out;
    for (const char* kind : kKinds) {
        if (std::string(kind) == "item") continue;
        Option o;
        o.label = cfg_kind_label(kind);
        out.push_back(std::move(o));
    }
    return out;
}

std::vector<Option> cfg_choice_options(const CfgOption& option) {
    // A copy, since the loop below moves the texts out and the table must keep its own.
    std::vector<std::string> texts = option.choices;
    if (texts.empty()) texts = {"Yes", "No"};
    std::vector<Option> out;
    for (std::string& t : texts) {
        Option o;
        o.label = std::move(t);
        out.push_back(std::move(o));
    }
    return out;
}

void open_config_form(App& app, const std::string& kind) {
    // "all" is not a kind with options of its own, so the form opens on sale invoices.
    app.push(std::make_unique<ConfigForm>(app, kind == "all" ? std::string("sale") : kind));
}

ConfigForm::ConfigForm(App& a, const std::string& k) : kind(k) {
    // Must precede build(), which reads the stored options through app.
    attach(a);
    popup = true;
    popup_w = 780;
    popup_h = 700;
    title_text = kind == "item" ? "Item Configuration (F12)" : "Voucher Configuration (F12)";
    build();
}

// Runs at opening and again after each change of kind, always for the current value of kind.
void ConfigForm::build() {
    // The focus and any open list refer to fields that are about to be removed, so they are reset
    // first.
    kit.focused = -1;
    kit.list_open = false;
    kit.filter.clear();
    // The "Voucher type" field outlives a rebuild: its own change action is
    // what asks for one, and the kit still holds it while that runs.
    const bool keep_scope = kind != "item" && !kit.fields.empty() && kit.fields[0].key == "scope";
    if (keep_scope) {
        while (kit.fields.size() > 1) kit.fields.erase(1);
        // The kept field gets the label again so that it agrees with kind.
        kit.fields[0].text = cfg_kind_label(kind);
    } else {
        kit.fields.clear();
        if (kind != "item") {
            Field scope;
            scope.key = "scope";
            scope.label = "Voucher type";
            scope.kind = FK_LIST;
            scope.panel = false;
            scope.options = cfg_kind_options;
            scope.text = cfg_kind_label(kind);
            scope.on_change = [this](Field&) { switch_kind(); };
            kit.fields.push_back(std::move(scope));
        }
    }
    // Given to the option fields but not to "scope", so picking another voucher type does not
    // itself count as an unsaved change.
    const auto mark = [this](Field&) { changed = true; };
    for (const CfgOption& option : cfg_options(kind)) {
        if (!shown_on(option, kind)) continue;
        Field f;
        f.key = option.key;
        f.label = option.caption;
        f.text = cfg_value(*app, kind, option.key);
        if (option.free_text()) {
            f.kind = FK_TEXT;
            f.upper = true;
        } else {
            f.kind = FK_LIST;
            f.panel = false;
            const CfgOption* source = &option;  // the tables live until the program ends
            f.options = [source] { return cfg_choice_options(*source); };
        }
        f.on_change = mark;
        kit.fields.push_back(std::move(f));
    }
    want_save([this] { save(); });
    // Field 0 is the voucher type, or the first option when items are configured.
    kit.focus(0);
}

// kind has to be set before build(), which picks the table and the stored values by it. The focus
// goes back to the voucher type the user has just changed.
void ConfigForm::take_kind(const std::string& next) {
    kind = next;
    build();
    kit.focus_key("scope");
}

void ConfigForm::switch_kind() {
    const std::string picked = kit.value("scope");
    // Stands when the text matches no label.
    std::string next = "sale";
    for (const char* k : kKinds) {
        if (cfg_kind_label(k) == picked) {
            next = k;
            break;
        }
    }
    // Picking the same type again rebuilds nothing, so options already changed on screen stay as
    // they are.
    if (next == kind) return;
    if (!changed) {
        take_kind(next);
        return;
    }
    // Options were changed for the kind on show: switching reads the other
    // kind's stored values, so those changes would be lost without a word.
    const std::string was = cfg_kind_label(kind);
    app->confirm("Drop the unsaved " + was + " changes and switch to " + cfg_kind_label(next) + "?",
                 [this, next] {
                     // Cleared only once the switch has been agreed to and made; next is captured
                     // by value because this runs after switch_kind has returned.
                     take_kind(next);
                     changed = false;
                 },
                 [this] {
                     // On refusal kind is still the old one, but the field already shows the new
                     // pick, so its text is put back.
                     if (Field* scope = kit.find("scope")) scope->text = cfg_kind_label(kind);
                 });
}

void ConfigForm::save() {
    try {
        app->require_right("alter_company");
        // Groups the writes of all options; a failure at any of them jumps to the catch before
        // commit() is reached.
        quick::Savepoint sp(app->books);
        // Options hidden for this kind have no field and are passed over, such as finance on a
        // purchase. Every shown option is written, changed or not, so a later change of a Yes/No
        // fallback does not reach a kind that has been saved.
        for (const CfgOption& option : cfg_options(kind))
            if (const Field* f = kit.find(option.key)) app->books.set_meta(stored_key(kind, option.key), f->text);
        sp.commit();
    } catch (const std::exception& ex) {
        // The form stays open with its entries and with changed still set, so the user can try
        // again.
        kit.error = ex.what();
        app->play_sound(1);
        return;
    }
    changed = false;
    // pop() may destroy this form, so the app reference and the label are taken beforehand and no
    // member is used after it.
    App& a = *app;
    const std::string label = cfg_kind_label(kind);
    a.pop();
    a.show_message("Configuration saved: " + label);
}

bool ConfigForm::on_key(const Key& k) {
    return save_key(k);
}

void ConfigForm::draw(Painter& p, const plat::Rect& rc) {
    const plat::Rect card = card_rect(rc);
    const int L = card.x1, W = card.width(), R = card.x2;
    const int T = card.y1, B = card.y2;
    p.text(L + 28, T + 22, W - 56, 30, title_text, theme::text, kFontTitle, 'l');
    p.text(L + 28, T + 52, W - 56, 20,
           "Turn on only what you use - the screen stays short. Each voucher type has its own settings.", theme::muted,
           kFontSmall, 'l');
    int first = T + 80;
    if (kind != "item") {
        kit.draw_field(p, "scope", L + 28, T + 80, 300, 34);
        first = T + 148;
    }
    const std::vector<CfgOption>& table = cfg_options(kind);
    // Counts just the options shown for this kind; the minimum of 1 keeps the division below from
    // dividing by zero.
    const int n = std::max(1, static_cast<int>(std::count_if(table.begin(), table.end(),
                                                             [this](const CfgOption& o) { return shown_on(o, kind); })));
    // Shares the height between the options, leaving 80 for the buttons. On a card 700 high, the
    // 16 sale options get (700 - 148 - 80) / 16 = 29 each, while the 4 payment options would get
    // 118 and are held at 36.
    const int pitch = std::clamp((B - first - 80) / n, 24, 36);
    int y = first;
    for (const CfgOption& option : table) {
        if (!shown_on(option, kind)) continue;
        p.text(L + 28, y, W - 316, pitch - 4, option.caption, theme::text, kFontBody, 'l');
        kit.draw_box(p, option.key, L + W - 268, y, 240, pitch - 4);
        y += pitch;
    }
    kit.button(p, R - 168, B - 62, 140, 42, "Save", kButtonPrimary, [this] { save(); });
    kit.button(p, R - 288, B - 62, 110, 42, "Cancel", kButtonOutline, [this] { back(); });
}

}  // namespace mui
