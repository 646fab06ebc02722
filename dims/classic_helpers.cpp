// The shared pieces of the classic branch and tender screens: field
// building, typed-value readers and the lists of places, godowns and money
// accounts.
#include "dims/classic_helpers.h"

#include <stdexcept>

#include "books/books.h"
#include "dims/places.h"
#include "foundation/text.h"
#include "ui/classic/masters/amounts.h"
#include "ui/classic/masters/forms.h"
#include "ui/modern/helpers.h"

namespace dims {

FormField& add_field(std::vector<FormField>& fields, const std::string& key, const std::string& label, int kind,
                     int panel) {
    // Built in place at the end of the vector; 260 is the width a caller gets unless it sets
    // another on the returned field, as the narration fields do.
    fields.emplace_back(key, label, kind, panel);
    fields.back().width = 260;
    return fields.back();
}

std::int64_t parse_amount(std::string_view text) { return classic::parse_amount(text); }

int parse_date_text(std::string_view text, int default_date) {
    return classic::parse_date_text(text, default_date);
}

std::string dim_caption(const Books& books, std::int64_t id) {
    // An id of 0 or below is not looked up, and an id with no record falls back to the same text,
    // so the caller needs no null check.
    const Dim* d = id > 0 ? books.dim_by_id(id) : nullptr;
    return d ? d->name : std::string("Head Office");
}

std::int64_t amount_field(const std::string& text) {
    // The check has to come before the parse: the lenient parser gives 0 for a text it cannot
    // read, and that 0 would be saved as if it had been typed.
    if (const std::string why = classic::masters::amount_check(trim(text)); !why.empty())
        throw std::runtime_error(why);
    return classic::parse_amount(text);
}

int date_field(const std::string& text, int default_date) {
    const std::string t = trim(text);
    // Empty is settled here, so a 0 from the parser below can only mean an unreadable date.
    if (t.empty()) return 0;
    const int d = classic::parse_date_text(t, default_date);
    if (d == 0) throw std::runtime_error("Not a date: " + t);
    return d;
}

double number_field(const std::string& text) {
    double v = 0;
    if (!mui::read_number_text(text, v)) throw std::runtime_error("Not a number: " + trim(text));
    return v;
}

std::vector<Opt> dim_list(const Books& books, const std::string& kind, const std::string& first) {
    std::vector<Opt> out;
    if (!first.empty()) out.push_back(Opt{first});
    for (const Dim& d : books.dims_of_kind(kind)) {
        Opt o{d.name};
        // A tender run by a branch shows that branch; a head office tender, like a branch, shows
        // its own code.
        o.detail = d.dkind == "Tender" && d.branch != 0 ? dim_caption(books, d.branch) : d.code;
        out.push_back(std::move(o));
    }
    return out;
}

std::vector<Opt> place_list(const Books& books) {
    std::vector<Opt> out{Opt{"Head Office"}};
    for (const Dim& d : books.dims_of_kind("Branch")) out.push_back(Opt{d.name, "branch"});
    // The text comes from the same place_name call that place_from_text compares with, so a tender
    // picked here is found again there.
    for (const Dim& d : books.dims_of_kind("Tender")) out.push_back(Opt{place_name(books, d.branch, d.id), "tender"});
    return out;
}

void place_from_text(const Books& books, const std::string& text, std::int64_t& branch, std::int64_t& tender) {
    // Both ids start at 0, so a text that matches nothing ends as head office, without an error.
    branch = 0;
    tender = 0;
    // Tenders are tried before branches, and the first match wins. A tender sets both ids, its
    // branch being 0 when head office runs it; a branch name sets the branch alone.
    for (const Dim& d : books.dims_of_kind("Tender"))
        if (place_name(books, d.branch, d.id) == text) {
            branch = d.branch;
            tender = d.id;
            return;
        }
    if (const Dim* b = books.dim_by_name("Branch", text)) branch = b->id;
}

std::vector<Opt> money_account_list(Books& books) {
    std::vector<Opt> out;
    // A ledger that is neither cash nor bank still gets in when its meta "qpac.<id>" is "1".
    for (const Ledger& l : books.ledgers)
        if (is_cash_or_bank(books, l.id) || books.get_meta("qpac." + std::to_string(l.id)) == "1")
            out.push_back(Opt{l.name});
    return out;
}

std::vector<Opt> godown_list(const Books& books) {
    std::vector<Opt> out;
    for (const Godown& g : books.godowns) {
        Opt o{g.name};
        // The tender goes before the branch; a godown with neither shows "Head Office".
        o.detail = g.tender != 0 ? dim_caption(books, g.tender) : dim_caption(books, g.branch);
        out.push_back(std::move(o));
    }
    return out;
}

}  // namespace dims
