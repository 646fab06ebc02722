// The voucher type form: name, base type, abbreviation, numbering and
// behaviour in voucher entry. After a change of prefix, suffix or width it
// offers to renumber the type's saved vouchers. The tax and round-off
// ledgers the type carries are not on the form and are kept as stored.
#include "ui/classic/masters/vtype_form.h"

#include <stdexcept>

#include "app/app.h"
#include "books/vbase.h"
#include "books/vtype_use.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "ui/classic/masters/forms.h"

namespace classic::masters {

namespace {

// Carries a voucher type from the books to the form and back. vtype_form copies the type into text
// values and sets up fields whose visibility follows the values of other fields; on accept,
// vtype_save turns the text back into a VoucherType and stores it. It compares the result with a
// copy taken before the save, and so knows whether to ask about renumbering. That question comes
// after the save, so either answer leaves the altered type in place.
int whole_number(const std::string& s) {
    const std::string t = trim(s);
    // Any character other than a digit or a sign gives 0 for the whole text, so "12.5" becomes 0
    // and not 12.
    for (char c : t)
        if ((c < '0' || c > '9') && c != '-' && c != '+') return 0;
    return parse_int(t);
}

void vtype_save(App& app, FormEditor& fe, std::int64_t id, const Done& done) {
    Books& b = app.books;
    auto& v = fe.values;
    // A value copy, not a pointer, so the old prefix, suffix and width can still be compared after
    // save_vtype. For a new type it keeps the defaults.
    VoucherType before;
    if (id) {
        const VoucherType* stored = b.vtype_by_id(id);
        if (!stored) throw std::runtime_error("Voucher type not found");
        before = *stored;
    }
    VoucherType t = before;
    t.name = v["name"];
    t.base = v["base"];
    t.abbr = v["abbr"];
    t.active = v["active"] == "Yes";
    t.numbering = v["numbering"];
    t.prefix = v["prefix"];
    t.suffix = v["suffix"];
    t.width = whole_number(v["width"]);
    t.start = whole_number(v["start"]);
    // Numbering starts at 1 or higher: "0" and "1a" both come out of whole_number as 0 and are
    // raised to 1 here.
    if (t.start <= 0) t.start = 1;
    t.prevent_dup = v["dup"] == "Yes";
    t.effective_date = v["eff"] == "Yes";
    t.common_narr = v["common"] == "Yes";
    t.narr_each = v["each"] == "Yes";
    t.single_entry = v["single"] == "Yes";
    // "Item Invoice" is stored as an empty mode; vtype_form turns the empty mode back into that
    // text.
    t.inv_mode = v["invmode"] == "Item Invoice" ? std::string() : v["invmode"];
    // The tax and round-off ledgers stay as stored: the form has no field for them.
    VoucherType copy = t;
    // The save works on the copy and the name is read back from it, while t keeps the entered
    // values for the comparison below.
    b.save_vtype(copy);
    std::int64_t count = 0;
    // Changing the width from 3 to 4 counts the saved vouchers; changing only the starting number
    // does not, and no question follows. A new type is not counted at all.
    if (id && (t.prefix != before.prefix || t.suffix != before.suffix || t.width != before.width))
        count = vtype_voucher_count(b, id);
    const std::string name = copy.name;
    // From here on the function uses only its own copies and the App, not the form's values.
    master_saved(app, "vtype", id == 0, name, done);
    if (count <= 0) return;
    App* a = &app;
    // The old affixes are captured by value, so they remain usable if the answer comes after this
    // function has returned.
    const std::string old_prefix = before.prefix;
    const std::string old_suffix = before.suffix;
    app.confirm(
        "Apply new numbering to all " + std::to_string(count) + " saved " + name + " vouchers?",
        [a, id, old_prefix, old_suffix] {
            // A failed renumbering is caught here and shown as an error message; the type itself
            // has already been saved.
            try {
                const std::int64_t n = a->books.renumber_vouchers(id, old_prefix, old_suffix);
                a->show_message(std::to_string(n) + " voucher(s) renumbered");
            } catch (const std::exception& ex) {
                a->show_message(ex.what(), true);
            }
        },
        [a] { a->show_message("Saved vouchers keep their numbers; new vouchers use the new numbering"); });
}

}  // namespace

std::unique_ptr<Screen> vtype_form(App& app, const std::string&, std::int64_t id, Done done, const std::string& name) {
    Books& b = app.books;
    auto form = std::make_unique<FormEditor>();
    // The field conditions below keep this raw pointer. It stays valid when the unique_ptr is
    // returned, since moving that does not move the FormEditor itself.
    FormEditor* f = form.get();
    form->title_text = id ? "Voucher Type Alteration" : "Voucher Type Creation";
    VoucherType t;
    if (id) {
        const VoucherType* stored = b.vtype_by_id(id);
        if (!stored) throw std::runtime_error("Voucher type not found");
        t = *stored;
        form->notes = {"Changing the prefix / suffix / width asks whether saved vouchers take the new numbering too."};
    } else {
        t.name = name;
    }
    auto& v = form->values;
    v["name"] = t.name;
    v["base"] = t.base;
    v["abbr"] = t.abbr;
    v["active"] = yes_no_text(t.active);
    v["numbering"] = t.numbering;
    v["prefix"] = t.prefix;
    v["suffix"] = t.suffix;
    // Width 0 is shown as a blank field.
    v["width"] = t.width ? std::to_string(t.width) : std::string();
    v["start"] = std::to_string(t.start);
    v["dup"] = yes_no_text(t.prevent_dup);
    v["eff"] = yes_no_text(t.effective_date);
    v["common"] = yes_no_text(t.common_narr);
    v["each"] = yes_no_text(t.narr_each);
    v["single"] = yes_no_text(t.single_entry);
    v["invmode"] = t.inv_mode.empty() ? "Item Invoice" : t.inv_mode;

    auto is = [f](const char* key, const char* text) { return f->values[key] == text; };
    auto add = [f](const char* key, const char* label, int k, int col, std::function<bool()> show = {},
                   const char* heading = "") -> FormField& {
        return add_field(*f, key, label, k, col, std::move(show), heading);
    };
    // The condition reads the current value on each call. It governs display only: vtype_save
    // writes prefix, suffix, start and width from the values whether or not their fields are
    // shown.
    auto numbered = [is] { return !is("numbering", "Manual") && !is("numbering", "None"); };
    add("name", "Name", kText, 0);
    // The reference is used up before the next add, because a growing field list can move its
    // elements.
    FormField& base = add("base", "Select type of voucher", kList, 0);
    base.list = fixed_list(voucher_base_types());
    base.list_title = "List of Voucher Types";
    add("abbr", "Abbreviation", kText, 0);
    add("active", "Activate this Voucher Type", kYesNo, 0);
    add("numbering", "Method of voucher numbering", kList, 0).list =
        fixed_list({"Automatic", "Automatic (Manual Override)", "Manual", "Multi-user Auto", "None"});
    // Unlike the prefix and width fields this one is offered for "Manual" too, and goes only with
    // "None".
    add("dup", "Prevent duplicates", kYesNo, 0, [is] { return !is("numbering", "None"); });
    add("prefix", "Prefix", kText, 1, numbered, "Numbering");
    add("suffix", "Suffix", kText, 1, numbered);
    add("start", "Starting number", kNumber, 1, numbered);
    add("width", "Width of numerical part", kNumber, 1, numbered);
    add("eff", "Use effective dates for vouchers", kYesNo, 1, {}, "Behaviour");
    add("common", "Use common narration", kYesNo, 1);
    add("each", "Narrations for each entry", kYesNo, 1, [is] { return is("common", "No"); });
    add("single", "Use single entry mode", kYesNo, 1,
        [is] { return is("base", "Payment") || is("base", "Receipt") || is("base", "Contra"); });
    add("invmode", "Default voucher mode", kList, 1, [is] {
        return is("base", "Sales") || is("base", "Purchase") || is("base", "Credit Note") || is("base", "Debit Note");
    }).list = fixed_list({"Item Invoice", "Accounting Invoice", "As Voucher"});

    form->on_change = [](FormEditor& fe, const std::string& key) {
        // Choosing "Payment" with no abbreviation fills in "Paym". Once there is text, choosing
        // another base leaves it alone.
        if (key == "base" && fe.values["abbr"].empty()) fe.values["abbr"] = fe.values["base"].substr(0, 4);
    };
    App* a = &app;
    form->on_accept = [a, id, done](FormEditor& fe) { vtype_save(*a, fe, id, done); };
    if (id) form->on_delete = [a, id] { a->books.delete_master("vtype", id); };
    return form;
}

}  // namespace classic::masters
