// The Modern money and goods move forms: their fields and lists (built once
// per form), the strict reading of what was typed into a transfer request,
// the hand-over to the transfers, the drawing and the openers.
#include "ui/modern/move_forms.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <stdexcept>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "books/books.h"
#include "foundation/dates.h"
#include "foundation/text.h"
#include "ui/modern/helpers.h"
#include "ui/modern/job_form.h"

namespace mui {

namespace {

// The styles handed to kit.button: Save is drawn with the first, Cancel with the second.
constexpr int kMovePrimary = 0, kMovePlain = 3;

Option move_option(const std::string& label, const std::string& hint, std::int64_t id) {
    Option o;
    o.label = label;
    o.hint = hint;
    o.id = id;
    return o;
}

// A last entry date of 0 means there is none yet, and the default date is used instead.
int entry_date(App& app) { return app.last_entry_date != 0 ? app.last_entry_date : default_date(app); }

}  // namespace

double typed_quantity(const std::string& text) { return fixed_number(text); }

// Each option's id is an index into places, not the id of a branch or tender. With two branches
// and one tender, Head Office is 0, the branches are 1 and 2, and the tender is 3. The two lists
// have to be filled together and kept in step.
std::vector<Option> place_options(App& app, std::vector<Place>& places) {
    Books& b = app.books;
    std::vector<Option> out;
    places.clear();
    const auto add = [&](const std::string& label, const std::string& hint, Place place) {
        // The size is read before the place is added, so it is the index that place is about to
        // get.
        out.push_back(move_option(label, hint, static_cast<std::int64_t>(places.size())));
        places.push_back(place);
    };
    add("Head Office", "no branch", {0, 0});
    for (const Dim& d : b.dims_of_kind("Branch")) add(d.name, "branch", {d.id, 0});
    for (const Dim& d : b.dims_of_kind("Tender")) {
        std::string hint = "tender";
        // A tender without a branch shows just "tender"; a branch id that names nothing is shown
        // as Head Office.
        if (d.branch != 0) {
            const Dim* br = b.dim_by_id(d.branch);
            hint += " - " + (br ? br->name : std::string("Head Office"));
        }
        // The place carries the tender's own branch too, so choosing a tender settles both halves
        // of the pair.
        add(d.name, hint, {d.branch, d.id});
    }
    return out;
}

std::vector<Option> godown_options(App& app) {
    std::vector<Option> out;
    for (const Godown& g : app.books.godowns)
        out.push_back(move_option(g.name, place_name(app.books, g.branch, g.tender), g.id));
    return out;
}

// ---- money ---------------------------------------------------------------------------

MoveMoneyForm::MoveMoneyForm(App& a) : lists_(&a) {
    attach(a);
    popup = true;
    popup_w = 860;
    popup_h = 520;
    title_text = "Money to another branch / tender";
    // This fills places as well; place_of_field relies on both lists coming from the same call.
    places_ = place_options(a, places);

    Books& b = a.books;
    std::string from = "Head Office";
    const Dim* t = b.working_tender >= 1 ? b.dim_by_id(b.working_tender) : nullptr;
    const Dim* br = b.working_branch >= 1 ? b.dim_by_id(b.working_branch) : nullptr;
    // A working tender wins over a working branch. If its id names nothing, the text is Head
    // Office even when a branch is set. The text has to equal one of the option labels, since the
    // place is later found by label.
    if (b.working_tender >= 1) from = t ? t->name : "Head Office";
    else if (br) from = br->name;

    add_form_field(*this, "date", FK_DATE, "Date", date_text(entry_date(a)));
    const auto place_field = [this](const std::string& key, const std::string& label, const std::string& text) {
        Field& f = add_form_field(*this, key, FK_LIST, label, text);
        f.list_title = "Branches and tenders";
        f.options = [this] { return places_; };
    };
    const auto account_field = [this](const std::string& key, const std::string& label) {
        Field& f = add_form_field(*this, key, FK_LIST, label, "Cash");
        f.list_title = "Cash / bank / staff";
        f.options = [this] { return lists_.accounts(); };
    };
    place_field("from", "From (branch / tender)", from);
    // A login kept to its place sends only from there.
    kit.fields.back().read_only = a.scope_locked;
    account_field("facc", "Paid from (account)");
    place_field("to", "To (branch / tender)", "");
    account_field("tacc", "Received in (account)");
    add_form_field(*this, "amt", FK_NUMBER, "Amount", "");
    add_form_field(*this, "note", FK_TEXT, "Note", "");
    want_save([this] { do_save(); });
    // Cleared after the fields are set up, so that a form just opened does not count as edited.
    changed = false;
    // With the sender locked, the cursor starts at the first field after it.
    kit.focus_key(a.scope_locked ? "facc" : "from");
}

Place MoveMoneyForm::place_of_field(const std::string& key) {
    const std::string& text = kit.value(key);
    // The field holds only text, so the place is found by an exact match on the label, and the
    // option's id then picks the pair: "Head Office" has id 0 and gives (0, 0). A text that
    // matches no label throws, naming the side that is still to be chosen.
    for (const Option& o : places_)
        if (o.label == text) return places.at(static_cast<std::size_t>(o.id));
    throw std::runtime_error(std::string("Choose the branch / tender (") + (key == "from" ? "From" : "To") + ")");
}

// Any field that cannot be read throws from here, before the transfer is called, so do_save can
// show the reason with nothing handed over.
MoneyMove MoveMoneyForm::collect() {
    Books& b = app->books;
    MoneyMove m;
    m.date = parse_date_text(kit.value("date"), default_date(*app));
    m.amount = typed_amount(kit.value("amt"));
    m.note = kit.value("note");
    const Place from = place_of_field("from"), to = place_of_field("to");
    m.from_branch = from.first;
    m.from_tender = from.second;
    m.to_branch = to.first;
    m.to_tender = to.second;
    const Ledger* fa = b.ledger_by_name(kit.value("facc"));
    const Ledger* ta = b.ledger_by_name(kit.value("tacc"));
    // Both pointers are tested before either id is read; a name that matches no ledger would
    // otherwise be dereferenced as null.
    if (!fa || !ta) throw std::runtime_error("Choose both accounts");
    m.from_account = fa->id;
    m.to_account = ta->id;
    return m;
}

// The form closes only after the transfer has returned. An exception from the reading or from the
// transfer ends on the error line with a sound, and the typed fields stay for another try.
void MoveMoneyForm::do_save() {
    try {
        const MoneyMove m = collect();
        money_transfer(app->books, m);
        changed = false;
        // The App pointer is copied and the message built before close_self, so nothing after the
        // closing needs the form.
        App* a = app;
        const std::string message = money_text(m.amount) + " sent from " +
                                    place_name(a->books, m.from_branch, m.from_tender) + " to " +
                                    place_name(a->books, m.to_branch, m.to_tender);
        close_self();
        a->show_message(message);
    } catch (const std::exception& ex) {
        kit.error = ex.what();
        app->play_sound(1);
    }
}

void MoveMoneyForm::draw(Painter& p, const plat::Rect& rc) {
    const plat::Rect card = card_rect(rc);
    // G is the width of one of two equal columns: 72 is a margin of 28 on each side and a gap of
    // 16. For a card 860 wide, G is 394; the second column starts at 438 and ends at 832, which is
    // 28 from the edge.
    const int x0 = card.x1 + 28, y0 = card.y1, W = card.width(), G = (W - 72) / 2;
    p.text(x0, y0 + 22, W - 56, 30, title_text, theme::text, 6, 'l');
    kit.draw_field(p, "date", x0, y0 + 68, 180, 34);
    kit.draw_field(p, "from", x0, y0 + 138, G, 34);
    kit.draw_field(p, "facc", card.x1 + 44 + G, y0 + 138, G, 34);
    kit.draw_field(p, "to", x0, y0 + 208, G, 34);
    kit.draw_field(p, "tacc", card.x1 + 44 + G, y0 + 208, G, 34);
    kit.draw_field(p, "amt", x0, y0 + 278, 220, 34);
    // Starts 16 after the amount box (28 + 220 + 16 = 264) and ends at the right margin.
    kit.draw_field(p, "note", card.x1 + 264, y0 + 278, W - 292, 34);
    p.wrap_text(x0, y0 + 352, W - 56, 20, 2,
                "Two entries are made: a payment in the sender, a receipt in the receiver, through the Inter-Branch "
                "Account (nil for the whole business).",
                theme::faint, 2);
    kit.button(p, card.x2 - 168, card.y2 - 66, 140, 42, "Save", kMovePrimary, [this] { do_save(); });
    kit.button(p, card.x2 - 288, card.y2 - 66, 110, 42, "Cancel", kMovePlain, [this] { back(); });
}

// ---- goods ---------------------------------------------------------------------------

MoveGoodsForm::MoveGoodsForm(App& a) : lists_(&a) {
    attach(a);
    popup = true;
    popup_w = 900;
    popup_h = 660;
    title_text = "Goods to another godown / branch / tender";
    godowns_ = godown_options(a);

    Books& b = a.books;
    // A negative working branch or tender is passed as 0, that is head office or no tender. A
    // result of 0 means the place has no godown of its own, and "From godown" then starts blank.
    const std::int64_t here = b.place_godown(b.working_branch < 0 ? 0 : b.working_branch,
                                             b.working_tender < 0 ? 0 : b.working_tender);
    const Godown* g = here != 0 ? b.godown_by_id(here) : nullptr;

    add_form_field(*this, "date", FK_DATE, "Date", date_text(entry_date(a)));
    // Both fields are made alike, and the first letter of the key tells them apart: only "fg" gets
    // the sender's label and the working place's godown.
    for (const char* key : {"fg", "tg"}) {
        Field& f = add_form_field(*this, key, FK_LIST, key[0] == 'f' ? "From godown" : "To godown",
                                  key[0] == 'f' && g ? g->name : std::string());
        f.list_title = "Godowns";
        f.options = [this] { return godowns_; };
    }
    // The eight lines are counted again in collect and draw; the three loops must agree, or a
    // typed line would not be read or shown.
    for (int n = 0; n < 8; ++n) {
        Field& item = add_form_field(*this, row_key("i", n), FK_LIST, n == 0 ? "Item" : "Item (End of List: done)", "");
        item.list_title = "Items";
        item.options = [this] { return lists_.items(false); };
        // The item heads a group that its quantity joins below, so the two fields form one line.
        item.group = row_key("l", n);
        item.group_head = true;
        item.skip = 1;
        add_form_field(*this, row_key("q", n), FK_NUMBER, "Qty", "").group = row_key("l", n);
    }
    add_form_field(*this, "note", FK_TEXT, "Note (vehicle, challan no.)", "");
    want_save([this] { do_save(); });
    changed = false;
    // With the sending godown already filled in, the cursor starts at the receiving one.
    kit.focus_key(g ? "tg" : "fg");
}

GoodsMove MoveGoodsForm::collect() {
    Books& b = app->books;
    GoodsMove m;
    m.date = parse_date_text(kit.value("date"), default_date(*app));
    m.note = kit.value("note");
    const Godown* from = b.godown_by_name(kit.value("fg"));
    const Godown* to = b.godown_by_name(kit.value("tg"));
    if (!from || !to) throw std::runtime_error("Choose both godowns");
    m.from_godown = from->id;
    m.to_godown = to->id;
    for (int n = 0; n < 8; ++n) {
        const StockItem* item = b.item_by_name(kit.value(row_key("i", n)));
        // Read before the item is checked, so a quantity that is not a number is refused even on a
        // line without an item.
        const double qty = typed_quantity(kit.value(row_key("q", n)));
        if (!item) {
            if (qty == 0) continue;
            throw std::runtime_error("Line " + std::to_string(n + 1) + ": choose the item");
        }
        // The batch and rate keep their defaults, which stand for no batch and for moving at cost.
        GoodsMoveLine line;
        line.item = item->id;
        line.quantity = qty;
        m.lines.push_back(line);
    }
    return m;
}

void MoveGoodsForm::do_save() {
    try {
        const GoodsMove m = collect();
        const TransferResult r = goods_transfer(app->books, m);
        changed = false;
        App* a = app;
        // Built while the form is still open, because the godown names are read from its fields.
        std::string message = "Goods moved: " + kit.value("fg") + " to " + kit.value("tg");
        // A sent entry exists only when value moved between places; otherwise the message names
        // just the two godowns.
        if (r.sent != 0) message += "  (value " + money_text(r.amount) + " through the Inter-Branch Account)";
        close_self();
        a->show_message(message);
    } catch (const std::exception& ex) {
        kit.error = ex.what();
        app->play_sound(1);
    }
}

void MoveGoodsForm::draw(Painter& p, const plat::Rect& rc) {
    const plat::Rect card = card_rect(rc);
    // Here 268 is the date box of 180, two margins of 28 and two gaps of 16. For a card 900 wide,
    // G is 316: the godown boxes run from 224 to 540 and from 556 to 872.
    const int x0 = card.x1 + 28, y0 = card.y1, W = card.width(), G = (W - 268) / 2, R = card.x2 - 28;
    p.text(x0, y0 + 22, W - 56, 30, title_text, theme::text, 6, 'l');
    kit.draw_field(p, "date", x0, y0 + 68, 180, 34);
    kit.draw_field(p, "fg", card.x1 + 224, y0 + 68, G, 34);
    kit.draw_field(p, "tg", card.x1 + 240 + G, y0 + 68, G, 34);
    p.text(x0, y0 + 138, W - 256, 24, "ITEM", theme::muted, 3, 'l');
    p.text(R - 180, y0 + 138, 180, 24, "QTY", theme::muted, 3, 'r');
    int y = y0 + 164;
    bool before = true;  // the line above has an item (line 1 always shows)
    for (int n = 0; n < 8; ++n) {
        const std::string ik = row_key("i", n);
        const bool filled = !kit.value(ik).empty();
        if (n == 0 || filled || before) {
            kit.draw_box(p, ik, x0, y, W - 256, 34);
            kit.draw_box(p, row_key("q", n), R - 180, y, 180, 34);
            // Moves down only for a line that was drawn, so the note sits right below the last
            // visible one.
            y += 40;
        }
        // Updated for hidden lines as well, since the next line is judged by the one directly
        // above it.
        before = filled;
    }
    kit.draw_field(p, "note", x0, y + 8, W - 56, 34);
    p.text(x0, card.y2 - 96, W - 56, 22,
           "Stock moves at cost. Between branches / tenders the value moves too (goods out / goods in entries).",
           theme::faint, 2, 'l');
    kit.button(p, R - 140, card.y2 - 66, 140, 42, "Save", kMovePrimary, [this] { do_save(); });
    kit.button(p, card.x2 - 288, card.y2 - 66, 110, 42, "Cancel", kMovePlain, [this] { back(); });
}

// ---- openers ---------------------------------------------------------------------------

void open_money_move(App& app) {
    // Without a branch or tender, Head Office would be the only place to choose on both sides.
    if (app.books.dims.empty()) {
        app.show_message("Make a branch or tender first");
        return;
    }
    app.push(std::make_unique<MoveMoneyForm>(app));
}

// Needs no such check, as goods can also move between two godowns of the same place.
void open_goods_move(App& app) { app.push(std::make_unique<MoveGoodsForm>(app)); }

}  // namespace mui
