// The branch and tender form and the openings-by-place form: their fields,
// drawing, save keys and saves through the company books.
#include "ui/modern/dim_form.h"

#include <exception>
#include <stdexcept>
#include <utility>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "books/books.h"
#include "foundation/dates.h"
#include "foundation/text.h"
#include "platform/keys.h"
#include "ui/classic/company_gst.h"
#include "ui/classic/opt.h"
#include "ui/modern/dim_actions.h"
#include "ui/modern/text.h"

namespace mui {

namespace {

// An amount in paise as a form field shows it: num_text of the rupees
// ("2500", "-1200.50"), empty for 0.
std::string dim_amount_text(std::int64_t paise) {
    return paise == 0 ? std::string() : num_text(static_cast<double>(paise) / 100.0);
}

// The id ties a choice to a stored record; it stays 0 for plain words such as a status and for
// "Head Office".
Option dim_option(std::string label, std::string hint = {}, std::int64_t id = 0) {
    Option o;
    o.label = std::move(label);
    o.hint = std::move(hint);
    o.id = id;
    return o;
}

// A typed date of the tender form: empty is 0, anything else must read.
int dim_form_date(const std::string& text) {
    const std::string typed = trim(text);
    if (typed.empty()) return 0;
    // parse_date_text is given 0 as its second argument and a 0 result means the text did not
    // read. Since 0 also stands for "no date" in a Dim, the two cases must be parted here, before
    // the value reaches save.
    const int date = parse_date_text(typed, 0);
    if (!date) throw std::runtime_error("Invalid date: " + typed);
    return date;
}

}  // namespace

// ---- DimForm ------------------------------------------------------------------------

DimForm::DimForm(App& app, std::string kind_, std::int64_t id_, std::int64_t branch) : id(id_), kind(std::move(kind_)) {
    attach(app);
    popup = true;
    popup_w = 900;
    // The tender card is taller because its last field row starts at 418 and the buttons sit 66
    // above the bottom edge, at 574. The branch card's note starts at 278 and its buttons at 404.
    popup_h = tender() ? 640 : 470;

    Books& b = app.books;
    Dim d;
    // d is a copy that only fills the fields; the stored record is not touched until save. The
    // branch, state and start date given below are starting values for a new record alone.
    if (const Dim* stored = id ? b.dim_by_id(id) : nullptr) {
        d = *stored;
    } else if (id == 0) {
        d.branch = branch;
        d.state = b.company.state;
        d.start = default_date(app);
    }

    // Makes one field and returns a reference into the kit, through which the lines below set id,
    // panel and options before they add the next field. Its on_change sets the form's changed
    // flag.
    const auto add = [this](const char* key, const char* label, FK field_kind, std::string text) -> Field& {
        Field f;
        f.key = key;
        f.label = label;
        f.kind = field_kind;
        f.text = std::move(text);
        f.panel = false;
        if (field_kind == FK_NUMBER) f.align = 'r';
        f.on_change = [this](Field&) { changed = true; };
        return kit.fields.push_back(std::move(f));
    };
    const std::string caption = tender() ? "Tender / Site" : "Branch";
    title_text = id == 0 ? "New " + caption : caption + " - " + d.name;

    if (tender()) {
        add("name", "Tender / work name", FK_TEXT, d.name);
        add("tno", "Tender / work order no.", FK_TEXT, d.tender_no);
        add("client", "Department / client", FK_TEXT, d.client);
        // A branch of 0 or less, or one that is no longer found, is shown as "Head Office" with id
        // 0.
        const Dim* runner = d.branch > 0 ? b.dim_by_id(d.branch) : nullptr;
        Field& br = add("branch", "Run by branch", FK_LIST, runner ? runner->name : "Head Office");
        br.id = runner ? runner->id : 0;
        App* a = &app;
        // The list is built from books.dims when it is asked for, so it shows the branches of that
        // moment. It captures the App pointer and no constructor local, because b, d and runner
        // are gone by then.
        br.options = [a] {
            std::vector<Option> out{dim_option("Head Office", "no branch", 0)};
            for (const Dim& x : a->books.dims)
                if (x.dkind == "Branch") out.push_back(dim_option(x.name, {}, x.id));
            return out;
        };
        add("site", "Site / location", FK_TEXT, d.site);
        add("value", "Tender value", FK_NUMBER, dim_amount_text(d.value));
        add("deposit", "Security deposit (EMD / SD)", FK_NUMBER, dim_amount_text(d.deposit));
        // A stored date of 0 shows as an empty field, and dim_form_date turns an empty field back
        // into 0, so a tender without dates survives an edit unchanged.
        add("start", "Start date", FK_DATE, d.start ? date_text(d.start) : std::string());
        add("end", "Completion date", FK_DATE, d.end_d ? date_text(d.end_d) : std::string());
        Field& st = add("status", "Status", FK_LIST, d.status.empty() ? "Running" : d.status);
        st.options = [] {
            return std::vector<Option>{dim_option("Running"), dim_option("Completed"), dim_option("On hold"),
                                       dim_option("Applied", "bid not decided"), dim_option("Not won")};
        };
        add("notes", "Notes", FK_TEXT, d.notes);
    } else {
        add("name", "Branch name", FK_TEXT, d.name);
        add("code", "Short code", FK_TEXT, d.code);
        Field& state = add("state", "State", FK_LIST, d.state);
        state.panel = true;
        state.options = [] {
            std::vector<Option> out;
            for (const Opt& o : classic::state_list()) out.push_back(dim_option(o.text));
            return out;
        };
        add("phone", "Phone", FK_TEXT, d.phone);
        add("address", "Address", FK_TEXT, d.address);
    }
    want_save([this] { save(); });
    kit.focus_key("name");
}

DimForm::~DimForm() = default;

bool DimForm::on_key(const Key& k) { return save_key(k); }

void DimForm::draw(Painter& p, const plat::Rect& rc) {
    const plat::Rect card = card_rect(rc);
    const int L = card.x1, T = card.y1, W = card.width(), B = card.y2;
    // c2 is the width of one of two columns, c3 of one of three, with margins of 28 and gaps of
    // 16. On a 900 wide card c2 is 414 (28 + 414 + 16 + 414 + 28 = 900) and c3 is 270.
    const int c2 = (W - 72) / 2, c3 = (W - 88) / 3;
    p.text(L + 28, T + 22, W - 56, 30, title_text, theme::text, 6, 'l');
    // The keys drawn here must match those the constructor added for the same kind; the two kinds
    // share only "name".
    if (tender()) {
        kit.draw_field(p, "name", L + 28, T + 68, c2, 34);
        kit.draw_field(p, "tno", L + 44 + c2, T + 68, c2, 34);
        kit.draw_field(p, "client", L + 28, T + 138, c2, 34);
        kit.draw_field(p, "branch", L + 44 + c2, T + 138, c2, 34);
        kit.draw_field(p, "site", L + 28, T + 208, c2, 34);
        kit.draw_field(p, "status", L + 44 + c2, T + 208, c2, 34);
        kit.draw_field(p, "value", L + 28, T + 278, c3, 34);
        kit.draw_field(p, "deposit", L + 44 + c3, T + 278, c3, 34);
        kit.draw_field(p, "start", L + 28, T + 348, c3, 34);
        kit.draw_field(p, "end", L + 44 + c3, T + 348, c3, 34);
        kit.draw_field(p, "notes", L + 28, T + 418, W - 56, 34);
    } else {
        kit.draw_field(p, "name", L + 28, T + 68, c2, 34);
        kit.draw_field(p, "code", L + 44 + c2, T + 68, c3, 34);
        kit.draw_field(p, "state", L + 28, T + 138, c2, 34);
        kit.draw_field(p, "phone", L + 44 + c2, T + 138, c2, 34);
        kit.draw_field(p, "address", L + 28, T + 208, W - 56, 34);
        // Shown for a new branch only, the case in which save goes on to call place_godown.
        if (id == 0)
            p.text(L + 28, T + 278, W - 56, 22,
                   "A godown is made for the branch, so its stock and balance sheet are its own.", theme::faint, 2,
                   'l');
    }
    kit.button(p, L + W - 168, B - 66, 140, 42, "Save", 0, [this] { save(); });
    kit.button(p, L + W - 288, B - 66, 110, 42, "Cancel", 3, [this] { back(); });
    // A record not yet saved has nothing to delete. The action holds the App and the id by value
    // instead of the form, because a successful delete pops this form.
    if (id != 0) {
        App* a = app;
        const std::int64_t dim = id;
        kit.button(p, L + 28, B - 66, 110, 42, "Delete", 5, [a, dim] { confirm_delete_dim(*a, dim); });
    }
}

void DimForm::save() {
    App& a = *app;
    Books& b = a.books;
    try {
        Dim d;
        // Starting from the stored record keeps the members this form does not show; a blank Dim
        // would overwrite them on every edit.
        if (const Dim* stored = id ? b.dim_by_id(id) : nullptr) d = *stored;
        d.dkind = kind;
        d.id = id;
        d.name = trim(kit.value("name"));
        if (tender()) {
            d.tender_no = kit.value("tno");
            d.client = kit.value("client");
            d.site = kit.value("site");
            // The branch is found by the name in the field, not by the field's id. "Head Office"
            // is not looked up as a special case: a text that matches no branch gives 0.
            const Dim* runner = b.dim_by_name("Branch", kit.value("branch"));
            d.branch = runner ? runner->id : 0;
            // Typed rupees become whole paise here. An amount that does not read throws, and as
            // this comes before save_dim, nothing is written.
            d.value = parse_paise(kit.value("value"));
            d.deposit = parse_paise(kit.value("deposit"));
            // A date that does not read is refused, never stored as "no date".
            d.start = dim_form_date(kit.value("start"));
            d.end_d = dim_form_date(kit.value("end"));
            d.status = kit.value("status");
            d.notes = kit.value("notes");
        } else {
            d.code = kit.value("code");
            d.state = kit.value("state");
            d.phone = kit.value("phone");
            d.address = kit.value("address");
        }
        const bool creating = id == 0;
        const std::int64_t saved = b.save_dim(d);
        std::string message = d.name + " saved";
        if (creating) {
            // The arguments are the branch and then the tender. A new tender 12 run by branch 3
            // asks for (3, 12), a new branch 5 for (5, 0). The id must come from save_dim, since
            // d.id is still 0 for a new record.
            const std::int64_t g = tender() ? b.place_godown(d.branch, saved) : b.place_godown(saved, 0);
            const Godown* godown = g ? b.godown_by_id(g) : nullptr;
            message += " - its godown " + (godown ? godown->name : std::string()) + " is ready";
        }
        // The member is reset before the pop; after it only locals are used, so nothing here
        // relies on the form still existing.
        changed = false;
        a.pop();
        a.show_message(message);
    } catch (const std::exception& ex) {
        // The form stays open with what was typed, and the reason is shown through the kit.
        kit.error = ex.what();
        a.play_sound(1);
    }
}

// ---- DimOpenForm --------------------------------------------------------------------

DimOpenForm::DimOpenForm(App& app, std::string kind_) : kind(std::move(kind_)) {
    attach(app);
    popup = true;
    popup_w = 760;
    popup_h = 640;
    title_text = "Opening balances by " + lower(kind);

    App* a = &app;
    Field ledger;
    ledger.key = "ledger";
    ledger.label = "Ledger";
    ledger.kind = FK_LIST;
    ledger.panel = true;
    ledger.list_title = "Ledgers with an opening balance";
    // Only ledgers with an opening are offered, as there is nothing to share out otherwise. A
    // positive opening is a debit and a negative one a credit, the same signs the share fields
    // use.
    ledger.options = [a] {
        std::vector<Option> out;
        for (const Ledger& l : a->books.ledgers)
            if (l.opening != 0)
                out.push_back(dim_option(l.name, money_text(l.opening) + (l.opening > 0 ? " Dr" : " Cr"), l.id));
        return out;
    };
    // Picking a ledger does not set changed itself. The flag therefore means that share amounts
    // were typed, which is what ledger_picked tests.
    ledger.on_change = [this](Field& f) { ledger_picked(f); };
    kit.fields.push_back(std::move(ledger));

    for (const Dim& d : app.books.dims_of_kind(kind)) {
        // dim_ids keeps the places in field order, and the key is "d" plus the id, so place 7 is
        // field "d7". Loading, saving and drawing all find the fields this way.
        dim_ids.push_back(d.id);
        Field f;
        f.key = "d" + std::to_string(d.id);
        f.label = d.name;
        f.kind = FK_NUMBER;
        f.align = 'r';
        f.placeholder = "Dr +  /  Cr -";
        f.on_change = [this](Field&) { changed = true; };
        kit.fields.push_back(std::move(f));
    }
    want_save([this] { save(); });
    kit.focus_key("ledger");
}

DimOpenForm::~DimOpenForm() = default;

bool DimOpenForm::on_key(const Key& k) { return save_key(k); }

void DimOpenForm::ledger_picked(Field& f) {
    // Copied first, because the field f refers to is put back to the old ledger below, before the
    // question is answered.
    const std::string picked = f.text;
    const std::int64_t picked_id = f.id;
    // The same ledger again, apart from case or outer spaces, keeps the amounts as they are
    // instead of reloading them.
    if (lower(trim(picked)) == lower(trim(shown_ledger))) return;
    if (!changed) {
        load_ledger(picked);
        return;
    }
    // Typed amounts are not dropped unasked: the old ledger stays until the
    // user agrees.
    Field* lf = &f;
    const std::string before = shown_ledger;
    lf->text = before;
    lf->id = 0;
    if (const Ledger* l = app->books.ledger_by_name(before)) lf->id = l->id;
    // With amounts typed for Capital, picking Bank puts Capital back and asks. On Yes the field
    // becomes Bank and its shares are loaded; without it, Capital and its typed amounts remain.
    // The action finds the field by key again and holds no pointer to it.
    app->confirm("Drop the amounts typed for " + (before.empty() ? std::string("the shares") : before) + "?",
                 [this, picked, picked_id] {
                     if (Field* field = kit.find("ledger")) {
                         field->text = picked;
                         field->id = picked_id;
                     }
                     load_ledger(picked);
                 });
}

// Clears every share before filling any, so a place without a stored share ends up blank instead
// of keeping the previous ledger's amount. An empty or unknown name stops after the clearing,
// which save uses to reset the form.
void DimOpenForm::load_ledger(const std::string& name) {
    for (std::int64_t id : dim_ids)
        if (Field* f = kit.find("d" + std::to_string(id))) f->text.clear();
    shown_ledger = trim(name);
    changed = false;
    const Ledger* l = app->books.ledger_by_name(name);
    if (!l) return;
    // A share whose place has no field in this form is passed over.
    for (const auto& [dim, paise] : app->books.ledger_dim_openings(l->id, kind))
        if (Field* f = kit.find("d" + std::to_string(dim))) f->text = dim_amount_text(paise);
}

void DimOpenForm::save() {
    App& a = *app;
    Books& b = a.books;
    try {
        const Ledger* l = b.ledger_by_name(kit.value("ledger"));
        if (!l) throw std::runtime_error("Choose the ledger");
        // The id and name are copied out so that nothing reads through l once save_dim_openings
        // has changed the books.
        const std::int64_t ledger_id = l->id;
        const std::string name = l->name;
        std::vector<std::pair<std::int64_t, std::int64_t>> shares;
        for (std::int64_t id : dim_ids) {
            const Field* f = kit.find("d" + std::to_string(id));
            // Strict: an amount that does not read is refused, not left out.
            const std::int64_t paise = parse_paise(f ? f->text : std::string());
            // Blank and zero shares are left out of the list, so clearing a field takes its place
            // off it. Negative amounts stay in as credits.
            if (paise != 0) shares.emplace_back(id, paise);
        }
        b.save_dim_openings(ledger_id, kind, shares);
        changed = false;
        a.show_message("Opening of " + name + " shared out");
        // Unlike DimForm, the form stays open for the next ledger. load_ledger("") also empties
        // shown_ledger and clears changed, so the next pick loads without a question.
        if (Field* lf = kit.find("ledger")) {
            lf->text.clear();
            lf->id = 0;
        }
        load_ledger("");
        kit.focus_key("ledger");
    } catch (const std::exception& ex) {
        kit.error = ex.what();
        a.play_sound(1);
    }
}

void DimOpenForm::draw(Painter& p, const plat::Rect& rc) {
    const plat::Rect card = card_rect(rc);
    const int L = card.x1, T = card.y1, R = card.x2, W = R - L, B = card.y2;
    p.text(L + 28, T + 22, W - 56, 30, title_text, theme::text, 6, 'l');
    kit.draw_field(p, "ledger", L + 28, T + 68, W - 56, 34);
    const Ledger* ledger = app->books.ledger_by_name(kit.value("ledger"));

    const int C = (W - 72) / 2, r0 = T + 142;
    const int count = static_cast<int>(dim_ids.size());
    // Two places to a line, rounded up: 5 places need 3 lines, the last holding one field.
    const int lines = (count + 1) / 2;
    int drawn = 0;
    for (int line = 0; line < lines; ++line) {
        const int y = r0 + line * 66;
        // Rows stop where they would reach the totals and buttons. On a 640 high card the limit is
        // 520 below the top: the fifth row ends at 465 and fits, a sixth would end at 531. That
        // makes ten places at most on the card.
        if (y + 59 >= B - 120) break;
        for (int c = 0; c < 2 && line * 2 + c < count; ++c)
            kit.draw_field(p, "d" + std::to_string(dim_ids[static_cast<std::size_t>(line * 2 + c)]),
                           c == 0 ? L + 28 : L + 28 + C + 16, y, C, 34);
        ++drawn;
    }
    const int y = drawn == lines ? r0 + lines * 66 + 6 : r0 + drawn * 66 + 72;
    if (ledger) {
        // Every share counts, drawn or not, as typed so far.
        std::int64_t shared = 0;
        for (std::int64_t id : dim_ids) {
            const Field* f = kit.find("d" + std::to_string(id));
            if (!f) continue;
            // An amount still being typed may not read yet. It counts as nothing in this running
            // total, whereas save refuses it.
            try {
                shared += parse_paise(f->text);
            } catch (const BadAmount&) {
            }
        }
        // Head office keeps what the shares leave. An opening of 5000 Dr with shares of 3000 and
        // 500 leaves 1500 Dr. Sharing out more than the opening turns the sign: 5000 Cr with a
        // share of -6000 leaves 1000 Dr. Nothing left shows neither side.
        const std::int64_t O = ledger->opening, K = O - shared;
        const std::string line = "Opening " + money_text(O < 0 ? -O : O) + (O > 0 ? " Dr" : " Cr") +
                                 "   |   Head Office keeps " + money_text(K < 0 ? -K : K) +
                                 (K > 0 ? " Dr" : K < 0 ? " Cr" : "");
        p.text(L + 28, y, W - 56, 24, line, theme::text, 1, 'l');
    }
    p.text(L + 28, y + 28, W - 56, 22, "Cr balances (capital, creditors) as minus. Save, then pick the next ledger.",
           theme::faint, 2, 'l');
    kit.button(p, R - 168, B - 66, 140, 42, "Save", 0, [this] { save(); });
    kit.button(p, R - 288, B - 66, 110, 42, "Close", 3, [this] { back(); });
}

}  // namespace mui
