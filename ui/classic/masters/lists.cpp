// List sources of the master forms: the masters of one kind for pick lists,
// the budget grid's lists, the GST unit codes and the fixed choice lists.
#include <algorithm>
#include <set>

#include "app/app.h"
#include "books/gst_units.h"
#include "foundation/text.h"
#include "ui/classic/masters/masters.h"

namespace classic::masters {

namespace {

// Builds the lists of choices offered by the master forms and the budget grid, as vectors of Opt.
// master_list picks a source by its kind string, turns the rows of app.books into entries through
// entry(), and passes them through sort_entries before returning; for budgets it queries the
// company database instead. budget_account_list keeps its own order, with a heading before each of
// its two parts, and the fixed lists are not sorted here either. The two lists that depend on a
// company come back empty when none is open.
Opt entry(const std::string& text, const std::string& detail = {}, const std::string& alias = {}) {
    Opt o;
    o.text = text;
    o.detail = detail;
    o.alias = alias;
    return o;
}

// sort_entries finds this entry by its exact text, so the two spellings must stay the same.
Opt primary_entry() { return entry("Primary"); }

// "Primary" first, then by the lower-case text byte by byte; stable. The
// lower-case keys are made once, not in every comparison.
void sort_entries(std::vector<Opt>& v) {
    struct Keyed {
        bool primary;
        std::string key;
        std::size_t at;
    };
    // Small keys are sorted in place of the entries, and "at" remembers where each entry stood:
    // "Zinc", "Primary", "apple" sorts to positions 1, 2, 0.
    std::vector<Keyed> keys;
    keys.reserve(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) keys.push_back({v[i].text == "Primary", lower(v[i].text), i});
    std::stable_sort(keys.begin(), keys.end(), [](const Keyed& a, const Keyed& b) {
        if (a.primary != b.primary) return a.primary;
        // Two "Primary" entries must compare as equal; answering true both ways would break the
        // strict ordering that std::stable_sort requires.
        if (a.primary) return false;
        return a.key < b.key;  // std::string compares bytes as unsigned char
    });
    std::vector<Opt> out;
    out.reserve(v.size());
    // Each position occurs once in keys, so no entry is read again after it was moved from.
    for (const Keyed& k : keys) out.push_back(std::move(v[k.at]));
    v = std::move(out);
}

// The detail names the parent: "Primary" for parent id 0, blank when the id is set but no such
// group is found.
void add_groups(Books& b, std::vector<Opt>& out) {
    for (const Group& g : b.groups) {
        const Group* parent = g.parent ? b.group_by_id(g.parent) : nullptr;
        out.push_back(entry(g.name, g.parent == 0 ? "Primary" : (parent ? parent->name : std::string()), g.alias));
    }
}

void add_categories(Books& b, std::vector<Opt>& out) {
    std::set<std::string> seen;
    for (const StockCategory& c : b.stock_cats) {
        seen.insert(lower(c.name));
        const StockCategory* parent = c.parent ? b.stock_category_by_id(c.parent) : nullptr;
        out.push_back(entry(c.name, parent ? parent->name : std::string()));
    }
    // Items hold their category as text, so a name may occur there without a category master. Such
    // names are added once, ignoring case: with a master "Tools", an item's "tools" adds nothing.
    for (const StockItem& i : b.items) {
        if (i.category.empty()) continue;
        if (seen.insert(lower(i.category)).second) out.push_back(entry(i.category));
    }
}

}  // namespace

std::vector<Opt> master_list(App& app, const std::string& kind) {
    std::vector<Opt> out;
    if (!app.company_open) return out;
    Books& b = app.books;
    if (kind == "group" || kind == "group+primary") {
        if (kind == "group+primary") out.push_back(primary_entry());
        add_groups(b, out);
    } else if (kind == "ledger") {
        for (const Ledger& l : b.ledgers) {
            // A ledger whose group is not found is still listed, with a blank detail.
            const Group* g = b.group_by_id(l.grp);
            out.push_back(entry(l.name, g ? g->name : std::string(), l.alias));
        }
    } else if (kind == "item") {
        for (const StockItem& i : b.items) {
            const Unit* u = b.unit_by_id(i.unit);
            out.push_back(entry(i.name, u ? u->symbol : std::string(), i.alias));
        }
    } else if (kind == "unit") {
        // The detail is the formal name, followed by two spaces and the quantity code when there
        // is one, as in "Numbers  NOS".
        for (const Unit& u : b.units) out.push_back(entry(u.symbol, u.uqc.empty() ? u.formal : u.formal + "  " + u.uqc));
    } else if (kind == "godown") {
        for (const Godown& g : b.godowns) out.push_back(entry(g.name));
    } else if (kind == "category" || kind == "category+primary") {
        if (kind == "category+primary") out.push_back(primary_entry());
        add_categories(b, out);
    } else if (kind == "sgroup" || kind == "sgroup+primary") {
        if (kind == "sgroup+primary") out.push_back(primary_entry());
        for (const StockGroup& g : b.stock_groups) out.push_back(entry(g.name));
    } else if (kind == "cc" || kind == "cc+primary") {
        if (kind == "cc+primary") out.push_back(primary_entry());
        // Employees are cost centres with a flag, so they appear here too, marked as such; the
        // "employee" kind below keeps just the flagged ones.
        for (const CostCentre& c : b.cost_centres) out.push_back(entry(c.name, c.employee ? "Employee" : ""));
    } else if (kind == "employee") {
        for (const CostCentre& c : b.cost_centres)
            if (c.employee) out.push_back(entry(c.name, c.designation));
    } else if (kind == "vtype") {
        for (const VoucherType& t : b.vtypes) out.push_back(entry(t.name, t.base));
    } else if (kind == "payhead") {
        // Pay heads have no table of their own here: a ledger counts as one when its payhead_type
        // is filled.
        for (const Ledger& l : b.ledgers)
            if (!l.payhead_type.empty()) out.push_back(entry(l.name, l.payhead_type));
    } else if (kind == "budget") {
        // The budgets are not held in memory: one read of their names.
        db::Statement st(b.db, "SELECT name FROM budgets ORDER BY name");
        while (st.step()) out.push_back(entry(db::column_text(st, 0)));
    }
    // An unknown kind arrives here with nothing added and returns an empty list. Names that differ
    // only in case keep the order of their source.
    sort_entries(out);
    return out;
}

// Not passed through sort_entries, which would mix the headings with the names below them. The
// detail tells a group from a ledger of the same name.
std::vector<Opt> budget_account_list(App& app) {
    std::vector<Opt> out;
    if (!app.company_open) return out;
    Opt h = entry("Groups");
    h.heading = true;
    out.push_back(h);
    for (const Group& g : app.books.groups) out.push_back(entry(g.name, "Group"));
    // push_back stored a copy, so the heading can be reused with a new text without changing the
    // first one.
    h.text = "Ledgers";
    out.push_back(h);
    for (const Ledger& l : app.books.ledgers)
        if (l.grp != 0) out.push_back(entry(l.name, "Ledger"));
    return out;
}

std::vector<Opt> budget_type_list() { return make_opts({"On Nett Transactions", "On Closing Balance"}); }

const std::vector<Opt>& uqc_choices() {
    // Filled by the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<Opt> choices = [] {
        std::vector<Opt> v;
        v.push_back(entry("Not Applicable"));
        for (const GstUnit& u : gst_units()) v.push_back(entry(u.code, u.name));
        return v;
    }();
    return choices;
}

// The fixed lists from here on do not go through sort_entries, so put a new choice where it should
// appear.
std::vector<Opt> dr_cr_opts() { return make_opts({"Dr", "Cr"}); }
std::vector<Opt> dep_method_opts() { return make_opts({"WDV", "SLM"}); }
std::vector<Opt> reg_type_opts() { return make_opts({"Regular", "Composition", "Consumer", "Unregistered", "Unknown"}); }
std::vector<Opt> cess_type_opts() { return make_opts({"On Value", "On Quantity", "On Value and Quantity"}); }
std::vector<Opt> duty_head_opts() { return make_opts({"IGST", "CGST", "SGST/UTGST", "Cess"}); }
std::vector<Opt> tax_type_opts() { return make_opts({"GST", "TDS", "TCS", "Others"}); }
std::vector<Opt> payhead_calc_opts() {
    return make_opts({"As User Defined Value", "Flat Rate", "On Attendance", "On Production", "As Computed Value"});
}
std::vector<Opt> payhead_type_opts() {
    return make_opts({"Earnings for Employees", "Deductions from Employees", "Employees' Statutory Deductions",
                      "Employer's Statutory Contributions", "Reimbursements to Employees", "Loans and Advances",
                      "Not Applicable"});
}
std::vector<Opt> gst_applicability_opts() { return make_opts({"Applicable", "Not Applicable"}); }
std::vector<Opt> yes_no_opts() { return {Opt{"Yes"}, Opt{"No"}}; }

}  // namespace classic::masters
