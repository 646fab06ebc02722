// The pieces the Modern document forms share: the place chip and its
// chooser, the party, item and account pick lists, the entry godown, row
// keys and the job status filter.
#include "ui/modern/doc_pieces.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "books/books.h"
#include "foundation/numbers.h"
#include "quick/conventions.h"
#include "quick/labels.h"
#include "quick/lists.h"
#include "quick/meta.h"
#include "ui/modern/helpers.h"
#include "ui/modern/kit.h"
#include "ui/modern/look.h"
#include "ui/modern/payroll_join.h"

namespace mui {

namespace {

// The place that -1 values stand for: the working tender, then the tender's
// own branch, then the working branch (negative working values count as 0).
void resolve_place(const Books& b, std::int64_t& branch, std::int64_t& tender) {
    if (tender < 0) tender = b.working_tender < 0 ? 0 : b.working_tender;
    if (branch < 0) {
        const Dim* t = tender > 0 ? b.dim_by_id(tender) : nullptr;
        if (t && t->branch != 0) branch = t->branch;
        else branch = b.working_branch < 0 ? 0 : b.working_branch;
    }
}

// "Head Office" or the branch's name, then " / " and the tender's name.
std::string entry_place_name(const Books& b, std::int64_t branch, std::int64_t tender) {
    const Dim* br = branch > 0 ? b.dim_by_id(branch) : nullptr;
    std::string text = br ? br->name : std::string("Head Office");
    if (tender > 0) {
        const Dim* t = b.dim_by_id(tender);
        text += " / " + (t ? t->name : std::string("Head Office"));
    }
    return text;
}

// " Dr" for a debit balance, " Cr" for a credit one, after its size.
std::string balance_hint(std::int64_t balance) { return money_text(balance) + (balance > 0 ? " Dr" : " Cr"); }

std::int64_t ledger_balance(Books& b, std::int64_t ledger) {
    const LedgerTotals t = b.ledger_totals(ledger, b.company.books_from, 99991231);
    return t.opening + t.debit - t.credit;
}

}  // namespace

std::string place_chip_text(App& app, std::int64_t branch, std::int64_t tender) {
    resolve_place(app.books, branch, tender);
    return "Entry for: " + entry_place_name(app.books, branch, tender);
}

void place_chip(Kit& kit, Painter& p, App* app, int right, int top, std::int64_t& branch, std::int64_t& tender,
                bool& changed) {
    if (!app || app->books.dims.empty()) return;
    std::string text = place_chip_text(*app, branch, tender);
    if (!kit.view) text += "  \u25BE";
    const int w = p.text_width(text, 3);
    p.round_rect(right - (w + 26), top, w + 26, 26, 13, rgb(255, 241, 214), rgb(232, 176, 74));
    p.text(right - w - 13, top, w + 8, 26, text, rgb(138, 75, 0), 3, 'l');
    Kit* k = &kit;
    std::int64_t* b = &branch;
    std::int64_t* t = &tender;
    bool* c = &changed;
    kit.add_target(right - (w + 26), top, w + 26, 26, [app, k, b, t, c] {
        if (k->view) {
            app->show_message("Edit the entry first (E) to move it to another branch / tender");
            return;
        }
        if (app->scope_locked) {
            app->show_message("Your login works in " + app->books.place_caption() + " only", true);
            return;
        }
        app->pick_place("This entry is for", false, [b, t, c](std::int64_t nb, std::int64_t nt) {
            *b = nb < 0 ? 0 : nb;
            *t = nt < 0 ? 0 : nt;
            *c = true;
        });
    });
}

namespace {

// A party's option: its name; its phone and balance Dr / Cr as the hint; found
// by phone and GSTIN too.
Option party_option(const quick::PartyRow& r) {
    Option o;
    o.label = r.name;
    if (!r.phone.empty()) o.hint = r.phone + "   ";
    if (r.balance != 0) o.hint += balance_hint(r.balance);
    o.keys = r.phone + " " + r.gstin;
    o.id = r.id;
    return o;
}

// Whether the option shows the ledger's name and is found by its phone and
// GSTIN as party_option would make it (the balance aside).
bool option_shows(const Option& o, const Ledger& l) {
    const std::string& k = o.keys;
    return o.label == l.name && k.size() == l.phone.size() + 1 + l.gstin.size() &&
           k.compare(0, l.phone.size(), l.phone) == 0 && k[l.phone.size()] == ' ' &&
           k.compare(l.phone.size() + 1, std::string::npos, l.gstin) == 0;
}

// The employees who are not parties (`listed` tells the parties' ledgers), in
// the payroll's order.
template <class Listed>
std::vector<Option> employee_options(Books& b, const Listed& listed) {
    std::vector<Option> out;
    std::vector<EmployeeRow> staff;
    try {
        staff = list_employees(b, 0);
    } catch (const std::exception&) {
        // Without payroll there are no employee records: the parties alone.
    }
    std::unordered_set<std::int64_t> shown;
    for (const EmployeeRow& e : staff) {
        if (listed(e.ledger) || !shown.insert(e.ledger).second) continue;
        Option o;
        o.label = e.name;
        o.hint = "Employee";
        if (!e.designation.empty()) o.hint += " - " + e.designation;
        const std::int64_t balance = ledger_balance(b, e.ledger);
        if (balance != 0) o.hint += "   " + balance_hint(balance);
        o.keys = e.phone;
        o.id = e.ledger;
        out.push_back(std::move(o));
    }
    return out;
}

bool same_option(const Option& a, const Option& b) {
    return a.id == b.id && a.label == b.label && a.hint == b.hint && a.keys == b.keys;
}

// The options of the party rows, then those of the employees who are not
// among them.
std::vector<Option> options_of(Books& b, const std::vector<quick::PartyRow>& rows) {
    std::vector<Option> out;
    out.reserve(rows.size());
    std::unordered_set<std::int64_t> listed;
    listed.reserve(rows.size());
    for (const quick::PartyRow& r : rows) {
        listed.insert(r.id);
        out.push_back(party_option(r));
    }
    for (Option& o : employee_options(b, [&](std::int64_t id) { return listed.count(id) != 0; }))
        out.push_back(std::move(o));
    return out;
}

// The party options last built, with what they were built from: the same file
// on the same connection, no savepoint rolled back since, the same start of
// the books, working date and place. While no row is written the list opens
// as it is; after writes it is brought up to date for the ledgers that changed
// only: those the connection noted (their entries or vouchers written, see
// quick::take_ledger_touches) and those whose masters differ from what the
// options show (name, phone, GSTIN, opening, being a party at all). A list of
// many thousand parties then opens without reading them all again.
struct PartyMemo {
    std::string file;
    const void* handle = nullptr;
    std::uint64_t generation = 0;
    std::int64_t changes = -1;
    std::uint64_t rollbacks = 0;
    std::tuple<int, int, int, std::int64_t, std::int64_t> when{};
    bool noting = false;  // the connection notes touched ledgers since the build
    std::shared_ptr<std::vector<Option>> options;
    std::size_t parties = 0;  // options[0, parties) are the parties, by name
    // Each listed party: its option's place and the opening its balance began with.
    struct Kept {
        std::size_t at = 0;
        std::int64_t opening = 0;
    };
    std::unordered_map<std::int64_t, Kept> kept;
    PartyOptionsCounts counts;

    static std::tuple<int, int, int, std::int64_t, std::int64_t> when_of(const Books& b) {
        return {b.company.books_from, b.company.fy_from, b.working_date, b.working_branch, b.working_tender};
    }
    bool same_connection(const Books& b) const {
        return options && handle == b.db.handle() && file == b.db_path && generation == b.db.generation() &&
               rollbacks == b.db.rollbacks() && when == when_of(b);
    }
    void stamp(const Books& b) {
        file = b.db_path;
        handle = b.db.handle();
        generation = b.db.generation();
        changes = b.db.changes();
        rollbacks = b.db.rollbacks();
        when = when_of(b);
    }
    void place_parties() {
        for (std::size_t i = 0; i < parties; ++i) kept[(*options)[i].id].at = i;
    }

    void build(Books& b) {
        options.reset();
        kept.clear();
        noting = quick::mark_ledger_touches(b);
        const std::vector<quick::PartyRow> rows = quick::party_list(b, 99991231);
        auto out = std::make_shared<std::vector<Option>>(options_of(b, rows));
        kept.reserve(rows.size());
        for (const quick::PartyRow& r : rows) {
            const Ledger* l = b.ledger_by_id(r.id);
            kept[r.id].opening = l ? b.ledger_opening(*l) : 0;
        }
        parties = rows.size();
        options = std::move(out);
        place_parties();
        ++counts.built;
    }

    // Brings the options up to date after writes; false when they must be
    // built afresh.
    bool update(Books& b) {
        if (!noting) return false;
        const std::optional<std::vector<std::int64_t>> touched = quick::take_ledger_touches(b);
        if (!touched) return false;
        std::unordered_set<std::int64_t> changed(touched->begin(), touched->end());
        // The masters as they are now against what the options show.
        quick::PartyTest is_party(b);
        std::size_t seen = 0;
        for (const Ledger& l : b.ledgers) {
            const auto it = kept.find(l.id);
            const bool party = is_party.lists(l);
            if (it == kept.end()) {
                if (party) changed.insert(l.id);
                continue;
            }
            ++seen;
            if (!party || !option_shows((*options)[it->second.at], l) || it->second.opening != b.ledger_opening(l))
                changed.insert(l.id);
        }
        if (seen != kept.size())
            for (const auto& [id, k] : kept)
                if (!b.ledger_by_id(id)) changed.insert(id);
        // The rows of the changed ledgers that are parties now, by name.
        std::vector<std::int64_t> ids(changed.begin(), changed.end());
        std::sort(ids.begin(), ids.end());
        const std::vector<quick::PartyRow> rows =
            ids.empty() ? std::vector<quick::PartyRow>{} : quick::party_rows_of(b, 99991231, ids);
        for (const std::int64_t id : ids) kept.erase(id);
        for (const quick::PartyRow& r : rows) {
            const Ledger* l = b.ledger_by_id(r.id);
            kept[r.id] = Kept{0, l ? b.ledger_opening(*l) : 0};
        }
        std::vector<Option> staff = employee_options(b, [&](std::int64_t id) { return kept.count(id) != 0; });
        const std::vector<Option>& old = *options;
        const bool same_staff =
            std::equal(staff.begin(), staff.end(), old.begin() + static_cast<std::ptrdiff_t>(parties), old.end(),
                       same_option);
        if (ids.empty() && same_staff) return true;
        // The kept parties in their order with the changed ones merged in; the
        // old list is moved from when no form holds it, else copied.
        const bool own = options.use_count() == 1;
        auto out = std::make_shared<std::vector<Option>>();
        out->reserve(parties + rows.size() + staff.size());
        std::size_t r = 0;
        for (std::size_t i = 0; i < parties; ++i) {
            Option& o = (*options)[i];
            if (changed.count(o.id)) continue;
            for (; r < rows.size() && quick::name_less(rows[r].name, rows[r].id, o.label, o.id); ++r)
                out->push_back(party_option(rows[r]));
            out->push_back(own ? std::move(o) : o);
        }
        for (; r < rows.size(); ++r) out->push_back(party_option(rows[r]));
        parties = out->size();
        for (Option& o : staff) out->push_back(std::move(o));
        options = std::move(out);
        place_parties();
        return true;
    }
};

PartyMemo& party_memo() {
    static PartyMemo memo;
    return memo;
}

}  // namespace

std::shared_ptr<const std::vector<Option>> shared_party_options(App* app) {
    if (!app) return std::make_shared<const std::vector<Option>>();
    Books& b = app->books;
    PartyMemo& memo = party_memo();
    if (memo.same_connection(b) && memo.changes == b.db.changes()) return memo.options;
    try {
        if (memo.same_connection(b) && memo.update(b)) ++memo.counts.updated;
        else memo.build(b);
    } catch (...) {
        memo.options.reset();  // half brought up to date: built afresh next time
        throw;
    }
    memo.stamp(b);
    return memo.options;
}

std::vector<Option> party_options_afresh(App* app) {
    if (!app) return {};
    return options_of(app->books, quick::party_list(app->books, 99991231));
}

PartyOptionsCounts party_options_counts() { return party_memo().counts; }

std::vector<Option> party_options(App* app) { return *shared_party_options(app); }

std::vector<Option> item_options(App* app, bool sale_price) {
    std::vector<Option> out;
    if (!app) return out;
    const std::vector<quick::ItemRow> rows = quick::item_list(app->books, 99991231);
    out.reserve(rows.size());
    for (const quick::ItemRow& r : rows) {
        Option o;
        o.label = r.name;
        o.hint = r.services ? std::string("Service") : "Stock " + qty_text(r.stock_qty) + " " + r.unit;
        o.hint += "   " + money_text(to_paise(sale_price ? r.sale_price : r.purchase_price));
        o.id = r.id;
        out.push_back(std::move(o));
    }
    return out;
}

std::vector<Option> account_options(App* app) {
    std::vector<Option> out;
    if (!app) return out;
    Books& b = app->books;
    for (std::int64_t id : quick::money_accounts(b)) {
        Option o;
        o.label = b.ledger_name(id);
        if (b.ledger_is_under(id, "Cash-in-Hand")) o.hint = "Cash";
        else o.hint = quick::is_staff_account(b, id) ? "staff account" : "Bank";
        o.id = id;
        out.push_back(std::move(o));
    }
    return out;
}

std::int64_t entry_godown(App& app, std::int64_t branch, std::int64_t tender) {
    Books& b = app.books;
    resolve_place(b, branch, tender);
    if (tender != 0 || branch > 0)
        if (const std::int64_t g = b.place_godown(branch, tender)) return g;
    const Godown* main = b.godown_by_name("Main Location");
    return main ? main->id : 0;
}

std::string row_key(const char* prefix, int n) { return std::string(prefix) + std::to_string(n); }

std::vector<Option> job_status_options() {
    std::vector<Option> out = {{"All", "", 0, ""}, {"Pending", "not done yet", 0, ""}};
    for (const std::string& s : quick::job_statuses()) out.push_back({s, "", 0, ""});
    return out;
}

const std::vector<Option>& DocLists::parties() { return *shared_parties(); }

std::shared_ptr<const std::vector<Option>> DocLists::shared_parties() {
    if (!parties_) parties_ = shared_party_options(app_);
    return parties_;
}

const std::vector<Option>& DocLists::items(bool sale_price) {
    if (!have_items_ || items_sale_ != sale_price) {
        items_ = item_options(app_, sale_price);
        items_sale_ = sale_price;
        have_items_ = true;
    }
    return items_;
}

const std::vector<Option>& DocLists::accounts() {
    if (!have_accounts_) {
        accounts_ = account_options(app_);
        have_accounts_ = true;
    }
    return accounts_;
}

void DocLists::drop() {
    parties_.reset();
    have_items_ = have_accounts_ = false;
}

}  // namespace mui
