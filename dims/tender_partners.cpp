// A tender's partners and the profit they share, kept in the company's meta
// store, with a capital ledger per partner under "Tender Partners"; and the
// small look-ups every tender operation starts with.
#include <cmath>
#include <cstdio>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "books/books.h"
#include "books/master_steps.h"
#include "dims/tender.h"
#include "foundation/numbers.h"
#include "foundation/text.h"

namespace dims {

namespace {

std::string partners_key(std::int64_t tender) { return "tp." + std::to_string(tender); }
std::string basis_key(std::int64_t tender) { return "tp.basis." + std::to_string(tender); }

std::string g_text(double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", value);
    return buf;
}

// The pieces of a text cut at the separator, every piece kept (an empty
// last piece too).
std::vector<std::string> cut_all(const std::string& text, char sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(sep, start);
        out.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return out;
        start = at + 1;
    }
}

// The records of the stored list: cut at ";", no empty record after a final
// ";" and none for an empty text.
std::vector<std::string> records_of(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t at = text.find(';', start);
        out.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return out;
}

std::string record_of(const TenderPartner& p) {
    return std::to_string(p.ledger) + "|" + g_text(p.profit_pct) + "|" + g_text(p.loss_pct) + "|" +
           (p.salary_only ? "1" : "0") + "|" + std::to_string(p.salary_month);
}

// The ledger name a partner ends on: his own ledger's (renamed to his name)
// or, for a new partner, his name with the tender's in parentheses.
std::string ledger_name_for(const TenderPartner& p, const std::string& tender_name) {
    return p.ledger != 0 ? p.name : p.name + " (" + tender_name + ")";
}

}  // namespace

Dim require_tender(const Books& books, std::int64_t tender) {
    const Dim* d = books.dim_by_id(tender);
    require(d != nullptr && d->dkind == "Tender", "Choose the tender");
    return *d;
}

std::int64_t ensure_group(Books& books, const std::string& name, const std::string& parent) {
    if (const Group* g = books.group_by_name(name)) return g->id;
    const Group* p = books.group_by_name(parent);
    require(p != nullptr, "Group " + parent + " is missing");
    Group g;
    g.name = name;
    g.parent = p->id;
    g.nature = p->nature;
    return books.save_group(g);
}

std::int64_t ensure_ledger(Books& books, const std::string& name, std::int64_t group) {
    if (const Ledger* l = books.ledger_by_name(name)) return l->id;
    Ledger l;
    l.name = name;
    l.grp = group;
    return books.save_ledger(l);
}

std::vector<TenderPartner> load_partners(Books& books, std::int64_t tender) {
    std::vector<TenderPartner> out;
    for (const std::string& record : records_of(books.get_meta(partners_key(tender)))) {
        const std::vector<std::string> f = cut_all(record, '|');
        TenderPartner p;
        p.ledger = parse_int64(f[0]);
        const Ledger* l = books.ledger_by_id(p.ledger);
        if (l == nullptr) continue;
        p.name = l->name;
        p.profit_pct = f.size() >= 2 ? parse_double(f[1]) : 0;
        p.loss_pct = f.size() >= 3 ? parse_double(f[2]) : p.profit_pct;
        p.salary_only = f.size() >= 4 && f[3] == "1";
        p.salary_month = f.size() >= 5 ? parse_int64(f[4]) : 0;
        out.push_back(p);
    }
    return out;
}

void save_partners(Books& books, std::int64_t tender, std::vector<TenderPartner>& partners) {
    const Dim t = require_tender(books, tender);
    double profit_sum = 0, loss_sum = 0;
    int sharing = 0;
    for (TenderPartner& p : partners) {
        p.name = trim(p.name);
        require(!p.name.empty() || p.ledger != 0, "Every partner needs a name");
        require(p.profit_pct >= 0 && p.loss_pct >= 0 && p.salary_month >= 0, "Shares and salary cannot be negative");
        if (p.salary_only) {
            p.profit_pct = 0;
            p.loss_pct = 0;
            require(p.salary_month > 0, p.name + ": a salary-only partner needs his monthly salary");
        } else {
            ++sharing;
            profit_sum += p.profit_pct;
            loss_sum += p.loss_pct;
        }
    }
    if (sharing > 0) {
        require(std::fabs(profit_sum - 100) < 0.001, "The profit shares add up to " + g_text(profit_sum) + "%, not 100%");
        require(std::fabs(loss_sum - 100) < 0.001, "The loss shares add up to " + g_text(loss_sum) + "%, not 100%");
    }
    // One ledger holds one partner: two rows on one ledger, or two names
    // that would end on one ledger, are a typing slip, not two partners.
    std::set<std::string> names;
    std::set<std::int64_t> ids;
    for (const TenderPartner& p : partners) {
        if (p.ledger != 0) {
            require(books.ledger_by_id(p.ledger) != nullptr, "Partner " + p.name + " has no ledger any more");
            require(ids.insert(p.ledger).second, "Partner " + books.ledger_name(p.ledger) + " is given twice");
        }
        const std::string full = p.name.empty() ? books.ledger_name(p.ledger) : ledger_name_for(p, t.name);
        require(names.insert(lower(full)).second, "Partner " + full + " is given twice");
    }
    if (books.rights_check) books.rights_check("manage_masters");

    std::int64_t as_one = tender;  // not a new record: nothing to reset on failure
    bk::save_as_one(books, as_one, [&] {
        const std::int64_t group = ensure_group(books, kPartnersGroup, "Capital Account");
        std::string list;
        for (TenderPartner& p : partners) {
            if (p.ledger != 0 && !p.name.empty()) {
                const Ledger* l = books.ledger_by_id(p.ledger);
                if (l->name != p.name) {
                    Ledger renamed = *l;
                    renamed.name = p.name;
                    books.save_ledger(renamed);
                }
            } else if (p.ledger == 0) {
                // A new partner's ledger is his capital account: a ledger of
                // that name elsewhere (a party, an expense) is never taken.
                const std::string name = ledger_name_for(p, t.name);
                if (const Ledger* existing = books.ledger_by_name(name))
                    require(books.ledger_is_under(existing->id, kPartnersGroup),
                            "A ledger named " + existing->name + " exists outside " + kPartnersGroup +
                                " - give the partner another name");
                p.ledger = ensure_ledger(books, name, group);
                require(ids.insert(p.ledger).second, "Partner " + books.ledger_name(p.ledger) + " is given twice");
            }
            p.name = books.ledger_name(p.ledger);
            if (!list.empty()) list += ";";
            list += record_of(p);
        }
        books.set_meta(partners_key(tender), list);
        books.log_history("Tender", "Partners", t.name, std::to_string(partners.size()) + " partners");
    });
}

std::string tender_basis(Books& books, std::int64_t tender) { return books.get_meta(basis_key(tender), kBasisBooks); }

void set_tender_basis(Books& books, std::int64_t tender, const std::string& basis) {
    require(basis == kBasisBooks || basis == kBasisGstCost, "Books or GST as cost");
    if (books.rights_check) books.rights_check("manage_masters");
    books.set_meta(basis_key(tender), basis);
}

}  // namespace dims
