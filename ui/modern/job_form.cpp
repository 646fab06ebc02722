// The Modern service job form: its twelve fields and their lists (built once
// per form, the customers and items again after a master is saved from it),
// the history card, saving, deleting and sharing through the quick layer's
// service jobs, and the hook that opens it.
#include "ui/modern/job_form.h"

#include <memory>
#include <set>
#include <stdexcept>
#include <utility>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "books/books.h"
#include "books/users.h"
#include "foundation/dates.h"
#include "foundation/text.h"
#include "quick/labels.h"
#include "quick/meta.h"
#include "quick/service.h"
#include "ui/modern/helpers.h"
#include "ui/modern/hooks.h"
#include "ui/modern/look.h"
#include "ui/modern/openers.h"
#include "ui/modern/text.h"

namespace mui {

namespace {

// Builds, fills, draws and saves a popup for one service job, stored or new. The constructor loads
// the job or starts an empty one, and add_fields turns it into kit fields; from then on the field
// keys tie the parts together, as draw places fields by key and collect reads them back by key.
// Saving and deleting close the form, so what they still need afterwards is held outside it.
// install_job_form puts the form behind the open_job hook and turns errors raised on opening into
// messages. The constants are style numbers of Kit::button.
constexpr int kJobPrimary = 0, kJobAccent = 1, kJobPlain = 3, kJobGreen = 4, kJobDanger = 5;

// The id stays 0 for a choice that is text alone, such as a job type; staff_options passes a
// ledger's id for an employee.
Option job_option(const std::string& label, const std::string& hint = {}, std::int64_t id = 0) {
    Option o;
    o.label = label;
    o.hint = hint;
    o.id = id;
    return o;
}

std::vector<Option> job_kinds() {
    return {job_option("Repair"),
            job_option("Installation"),
            job_option("Replacement", "a faulty item changed"),
            job_option("Exchange", "old for new"),
            job_option("Warranty"),
            job_option("AMC visit"),
            job_option("Demo")};
}

}  // namespace

// The default action keeps a plain pointer to the form, so the form must stay at one address for
// as long as its fields live. A caller that gives the returned field its own on_change replaces
// this one and has to set changed itself, as the party field does. Appending a field runs no
// action.
Field& add_form_field(MScreen& form, const std::string& key, FK kind, const std::string& label,
                      const std::string& text) {
    Field f;
    f.key = key;
    f.kind = kind;
    f.label = label;
    f.text = text;
    if (kind == FK_NUMBER) f.align = 'r';
    MScreen* s = &form;
    f.on_change = [s](Field&) { s->changed = true; };
    return form.kit.fields.push_back(std::move(f));
}

// Other exceptions than BadAmount pass through as they are. The message carries the text as typed,
// so that do_save can show it in kit.error.
std::int64_t typed_amount(const std::string& text) {
    try {
        return parse_paise(text);
    } catch (const BadAmount&) {
        throw std::runtime_error("Not a number: " + text);
    }
}

// Names are compared in lower case through the seen set: with an employee "Ravi" and a user
// "ravi", the list holds the employee alone. Employees are not checked against each other, so two
// of the same name both appear, told apart by id.
std::vector<Option> staff_options(App& app) {
    std::vector<Option> out;
    std::set<std::string> seen;
    for (std::int64_t id : quick::employees(app.books)) {
        const std::string name = app.books.ledger_name(id);
        out.push_back(job_option(name, "employee", id));
        seen.insert(lower(name));
    }
    for (const users::User& u : users::list_users(app.books.db))
        if (seen.insert(lower(u.name)).second) out.push_back(job_option(u.name, "user"));
    return out;
}

// ---- opening -------------------------------------------------------------------

JobForm::JobForm(App& a, std::int64_t job) : id(job), lists_(&a) {
    // The form has to be attached before add_fields runs, because the fields are filled through
    // app.
    attach(a);
    popup = true;
    popup_w = 1060;
    popup_h = 660;
    quick::Job j;
    if (id != 0) {
        j = quick::load_service_job(a.books, id);
        history = quick::service_job_log(a.books, id);
        number_ = j.no;
    } else {
        // A new job takes the date of the last entry, so a run of entries for one day needs the
        // date typed once; 0 means there is none yet.
        j.date = a.last_entry_date != 0 ? a.last_entry_date : default_date(a);
    }
    title_text = id != 0 ? "Service Job " + number_ : std::string("Service Job - New");
    add_fields(j);
    want_save([this] { do_save(); });
    changed = false;
    // Both keys name list fields, so Kit::focus also opens their choices at once.
    kit.focus_key(id != 0 ? "status" : "kind");
}

// The order of the calls is the order in which Enter and Tab walk the form, not the layout: status
// is drawn in the top row but is reached after the technician. A key used here must match the ones
// in collect, share_text and draw, since an unknown key reads as empty text and draws nothing.
void JobForm::add_fields(const quick::Job& j) {
    Books& books = app->books;
    const auto add = [this](const std::string& key, FK kind, const std::string& label,
                            const std::string& text) -> Field& { return add_form_field(*this, key, kind, label, text); };
    const auto dropdown = [](Field& f) -> Field& {
        f.panel = false;
        return f;
    };

    dropdown(add("kind", FK_LIST_NEW, "Job type", j.kind)).options = [] { return job_kinds(); };
    add("date", FK_DATE, "Date", date_text(j.date));

    // A job without a customer ledger shows the name stored as plain text and keeps id 0.
    Field& party = add("party", FK_LIST_NEW, "Customer", j.party != 0 ? books.ledger_name(j.party) : j.customer);
    party.id = j.party;
    party.placeholder = "Name or mobile no.";
    party.list_title = "Customers";
    party.create_label = "Add Party";
    party.options = [this] { return lists_.parties(); };
    party.shared_options = [this] { return lists_.shared_parties(); };
    // Replaces the default action, hence the changed mark. The phone is filled from the ledger
    // while it is blank, so a number already typed stays. The name test guards against an id that
    // no longer belongs to the text in the field.
    party.on_change = [this](Field& f) {
        changed = true;
        const Ledger* l = f.id != 0 ? app->books.ledger_by_id(f.id) : nullptr;
        Field* phone = kit.find("phone");
        if (l && l->name == f.text && phone && trim(phone->text).empty()) phone->text = l->phone;
    };
    party.create = [this](const std::string& name) {
        open_party_form(*app, 0, name, [this](std::int64_t pid) {
            // The kept lists predate the new customer, so they are dropped before the field is
            // filled.
            lists_.drop();
            const Ledger* l = app->books.ledger_by_id(pid);
            if (Field* f = kit.find("party")) {
                f->id = pid;
                f->text = app->books.ledger_name(pid);
            }
            // Unlike the choice of an existing customer, this replaces a phone already typed with
            // that of the new ledger.
            if (Field* f = kit.find("phone")) f->text = l ? l->phone : std::string();
            // A new customer in the field is typed input like any other.
            changed = true;
            kit.focus_key("phone");
        });
    };

    add("phone", FK_TEXT, "Phone", j.phone);
    Field& product = add("product", FK_LIST_NEW, "Product / item", j.product);
    product.id = j.item;
    product.list_title = "Items";
    product.options = [this] { return lists_.items(true); };
    add("serial", FK_TEXT, "Serial / IMEI no.", j.serial);
    add("problem", FK_TEXT, "Problem / work to do", j.problem);
    dropdown(add("callby", FK_LIST_NEW, "Call / complaint taken by", j.call_by)).options = [this] { return staff(); };
    dropdown(add("assigned", FK_LIST_NEW, "Given to (technician)", j.assigned)).options = [this] { return staff(); };
    dropdown(add("status", FK_LIST, "Status", j.status)).options = [] {
        std::vector<Option> out;
        for (const std::string& s : quick::job_statuses()) out.push_back(job_option(s));
        return out;
    };
    // Zero charges show as a blank field, which typed_amount reads back as 0. Stored paise are
    // shown in rupees, so 125050 becomes 1250.5.
    add("charges", FK_NUMBER, "Charges", j.charges != 0 ? num_text(static_cast<double>(j.charges) / 100.0) : "");
    add("notes", FK_TEXT, "Note (what was done)", j.notes);
}

// Shared by the two staff fields and read when one of them first asks. The flag, not an empty
// list, tells that the reading is done, so a company without staff is not read again and again.
const std::vector<Option>& JobForm::staff() {
    if (!staff_read_) {
        staff_ = staff_options(*app);
        staff_read_ = true;
    }
    return staff_;
}

// ---- the record ------------------------------------------------------------------

quick::Job JobForm::collect() {
    Books& books = app->books;
    // Starting from the stored job keeps whatever the form has no field for; a fresh Job here
    // would lose it on saving.
    quick::Job j = id != 0 ? quick::load_service_job(books, id) : quick::Job{};
    j.kind = trim(kit.value("kind"));
    j.date = parse_date_text(kit.value("date"), default_date(*app));
    const Field* party = kit.find("party");
    const Ledger* l = party && party->id != 0 ? books.ledger_by_id(party->id) : nullptr;
    // The link to the ledger holds only while its name equals the field's text. Otherwise party
    // becomes 0 and the job keeps the typed name in customer alone.
    j.party = l && l->name == party->text ? l->id : 0;
    j.customer = trim(kit.value("party"));
    j.phone = trim(kit.value("phone"));
    j.product = trim(kit.value("product"));
    const Field* product = kit.find("product");
    const StockItem* item = product && product->id != 0 ? books.item_by_id(product->id) : nullptr;
    // The same rule as for the customer: an item whose name differs from the text is not linked,
    // and product keeps the text.
    j.item = item && item->name == product->text ? item->id : 0;
    j.serial = trim(kit.value("serial"));
    j.problem = trim(kit.value("problem"));
    j.call_by = trim(kit.value("callby"));
    j.assigned = trim(kit.value("assigned"));
    j.notes = trim(kit.value("notes"));
    j.status = kit.value("status");
    // Throws on a text that does not read, so a bad amount stops the save before anything is
    // stored.
    j.charges = typed_amount(kit.value("charges"));
    return j;
}

// ---- keys, saving, deleting, sharing ------------------------------------------------

bool JobForm::on_key(const Key& k) { return save_key(k); }

// On failure the form stays open with its texts and its changed mark, and the reason goes to
// kit.error. When the Save button is clicked, Kit::click has already committed the focused field,
// so a sum typed in the charges is worked out before collect reads it.
void JobForm::do_save() {
    try {
        quick::Job j = collect();
        quick::save_service_job(app->books, j, app->user);
        changed = false;
        // Taken before close_self, after which the form's own members must not be relied on.
        App* a = app;
        close_self();
        a->show_message("Service job " + j.no + " saved - " + j.status);
    } catch (const std::exception& ex) {
        kit.error = ex.what();
        app->play_sound(1);
    }
}

// The right is tested before the question is asked. The deletion itself runs later, from the
// confirmation, and a failure there leaves the form open.
void JobForm::confirm_delete() {
    App* a = app;
    if (!a->has_right("delete_vouchers")) {
        a->show_message("Your role cannot delete entries", true);
        return;
    }
    // The app is captured beside the form so that the last message does not have to reach it
    // through a form already closed.
    a->confirm("Delete this service job?", [this, a] {
        try {
            quick::delete_service_job(a->books, id);
        } catch (const std::exception& ex) {
            a->show_message(ex.what(), true);
            return;
        }
        changed = false;
        close_self();
        a->show_message("Deleted");
    });
}

// Takes the status, product and charges as they stand in the fields, saved or not, while the
// number is the one loaded on opening. An empty serial drops its brackets, and charges of zero
// drop their line.
std::string JobForm::share_text() {
    std::string text = "*" + app->books.company.name + "*\nService job " + number_;
    text += "\n" + kit.value("product");
    const std::string serial = kit.value("serial");
    if (!serial.empty()) text += " (" + serial + ")";
    text += "\nStatus: " + kit.value("status");
    std::int64_t charges = 0;
    try {
        charges = parse_paise(kit.value("charges"));
    } catch (const std::exception&) {
        charges = 0;  // the save names a field that does not read
    }
    if (charges != 0) text += "\nCharges: " + money_text(charges);
    return text + "\nThank you!";
}

// ---- drawing -------------------------------------------------------------------------

void JobForm::draw(Painter& p, const plat::Rect& rc) {
    const plat::Rect card = card_rect(rc);
    const int L = card.x1, T = card.y1, R = card.x2, B = card.y2, W = card.width();
    // P is the width of the fields at the left, 64 percent of the inner width A, and the history
    // gets the rest. On a card 1060 wide, A is 1004 and P is 642; three fields in a row get 203
    // each and two get 313, with gaps of 16.
    const int X = L + 28, A = W - 56, P = A * 64 / 100, C3 = (P - 32) / 3, C2 = (P - 16) / 2;
    p.text(X, T + 22, P, 30, title_text, theme::text, 6, 'l');
    kit.draw_field(p, "kind", X, T + 68, C3, 34);
    kit.draw_field(p, "date", X + C3 + 16, T + 68, C3, 34);
    kit.draw_field(p, "status", X + 2 * C3 + 32, T + 68, C3, 34);
    kit.draw_field(p, "party", X, T + 138, C2, 34);
    kit.draw_field(p, "phone", X + C2 + 16, T + 138, C2, 34);
    kit.draw_field(p, "product", X, T + 208, C2, 34);
    kit.draw_field(p, "serial", X + C2 + 16, T + 208, C2, 34);
    kit.draw_field(p, "problem", X, T + 278, P, 34);
    kit.draw_field(p, "callby", X, T + 348, C3, 34);
    kit.draw_field(p, "assigned", X + C3 + 16, T + 348, C3, 34);
    kit.draw_field(p, "charges", X + 2 * C3 + 32, T + 348, C3, 34);
    kit.draw_field(p, "notes", X, T + 418, P, 34);

    // The history, newest first, cut off at the bottom of the card.
    const int hx = X + P + 36, hw = A - P - 52;
    // The history card ends at B - 82, since its top is T + 68 and its height B - T - 150. The
    // tests below use the same B - 82 and must change with it.
    draw_card(p, X + P + 20, T + 68, A - P - 20, B - T - 150);
    p.text(hx, T + 76, hw, 26, "History", theme::text, 4, 'l');
    if (history.empty()) {
        p.text(hx, T + 108, hw, 22, "Saved changes show here: who, when, what", theme::faint, 5, 'l');
    } else if (T + 151 < B - 82) {
        int y = T + 108;
        // The log is held oldest first, so it is walked backwards.
        for (auto it = history.rbegin(); it != history.rend(); ++it) {
            if (y + 43 >= B - 82) break;
            std::string head = it->at.substr(0, 16);
            if (!it->by.empty()) head += "  -  " + it->by;
            p.text(hx, y, hw, 18, head, theme::muted, 2, 'l');
            const int lines = p.wrap_text(hx, y + 18, hw, 18, 2, it->text, theme::text, 2);
            // The step is 18 for the heading, 18 for each wrapped line and a gap of 8, so an entry
            // of two lines takes 62.
            y += lines * 18 + 26;
        }
    }

    kit.button(p, R - 168, B - 66, 140, 42, "Save", kJobPrimary, [this] { do_save(); });
    kit.button(p, R - 288, B - 66, 110, 42, "Cancel", kJobPlain, [this] { back(); });
    if (id != 0) {
        kit.button(p, X, B - 66, 110, 42, "Delete", kJobDanger, [this] { confirm_delete(); });
        kit.button(p, L + 150, B - 66, 170, 42, "Sale invoice", kJobAccent, [this] { new_doc(*app, 0, 0); });
        // The phone and message are built anew on each drawing, and the button keeps its own
        // copies.
        const std::string phone = kit.value("phone"), message = share_text();
        kit.button(p, L + 332, B - 66, 120, 42, "WhatsApp", kJobGreen,
                   [this, phone, message] { share_whatsapp(*app, phone, message, ""); });
    }
}

// ---- the hook ----------------------------------------------------------------------------

void install_job_form() {
    // The right is required before the form is made, so a refused login loads no job. A job that
    // fails to load ends in the same message, with nothing pushed.
    hooks().open_job = [](App& app, std::int64_t job) {
        try {
            app.require_right("service");
            app.push(std::make_unique<JobForm>(app, job));
        } catch (const std::exception& ex) {
            app.show_message(ex.what(), true);
        }
    };
}

}  // namespace mui
