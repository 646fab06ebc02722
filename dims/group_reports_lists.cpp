// The group's lists across businesses: every common party's balance in every
// business, every stock item's stock in every business, and who bought what
// from which business, branch and tender. Names meet through their lower-case
// key; the open company, read first, fixes how a name is shown.
#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <stdexcept>

#include "books/books.h"
#include "books/stock.h"
#include "dims/group_reports.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/text.h"

namespace bgroup {

using reports::RRow;
using reports::RSection;
using reports::RTable;

namespace {

// Without a group name the bare title is returned, so no colon is left hanging at its end.
std::string list_title(const std::string& title, const std::string& group) {
    return group.empty() ? title : title + ": " + group;
}

// A sum shown in a cell that says so when it went beyond the largest amount.
struct ShownSum {
    // The running sum counts only while too_large is false. Once an addition has failed it lacks
    // some amounts, so the cells print the text of kTooLargeCell instead, and a sum built from
    // this one must take over the flag rather than the number.
    std::int64_t value = 0;
    bool too_large = false;
    int sign = 0;  // the side it went beyond, once too large
    // Once one amount has failed to fit, later ones are ignored, even those that would bring the
    // sum back into range. A sum can leave the range only in the direction of the amount being
    // added, so the sign of v tells which side it went beyond.
    void add(std::int64_t v) {
        if (too_large || add_checked(value, v)) return;
        too_large = true;
        sign = v > 0 ? 1 : -1;
    }
    // Above 0, below 0 or 0, also once too large.
    int direction() const { return too_large ? sign : value > 0 ? 1 : value < 0 ? -1 : 0; }
};

inline constexpr const char* kTooLargeCell = "too large";

std::string balance_cell(const ShownSum& s) { return s.too_large ? kTooLargeCell : balance_text(s.value); }
std::string paise_cell(const ShownSum& s) { return s.too_large ? kTooLargeCell : format_paise(s.value, true); }

// The errors go in first, one note each, and their count then feeds the note that the totals are
// partial. With no errors nothing is added.
void close_notes(RTable& t, const std::vector<std::string>& errors) {
    t.notes.insert(t.notes.end(), errors.begin(), errors.end());
    if (!errors.empty()) t.notes.push_back(partial_note(errors.size()));
}

}  // namespace

// ---- all parties ----------------------------------------------------------------------

RTable parties_report(const std::string& data_path, Books& books, int date) {
    RTable t;
    t.title = list_title("All Parties - all businesses", group_name(books));
    t.subtitle = "as at " + date_text(date);
    std::vector<std::string> names, errors;
    std::map<std::string, std::string> display;
    std::map<std::string, std::map<std::size_t, std::int64_t>> balances;
    // Each business is first gathered into maps of its own, mine and shown, and reaches the shared
    // ones only after its last possible throw for a too large total. One that fails midway
    // therefore leaves no column, no party name and no half-counted balance behind.
    for_each_member(data_path, books, &errors, [&](const Member& m, Books& b) {
        const std::map<std::int64_t, LedgerTotals> totals = b.all_ledger_totals(b.company.books_from, date);
        std::map<std::string, std::int64_t> mine;
        std::map<std::string, std::string> shown;
        for (const Ledger& l : b.ledgers) {
            if (!is_common_party(b, l)) continue;
            std::int64_t balance = 0;
            // Balances are signed, with Dr above 0 and Cr below. A ledger with opening 1,000,
            // debits 500 and credits 700 ends at 800 Dr. A ledger that has no entry in the totals
            // still counts, with its opening balance.
            if (auto it = totals.find(l.id); it != totals.end()) {
                balance = it->second.opening;
                if (!add_checked(balance, it->second.debit) || !add_checked(balance, -it->second.credit))
                    throw std::runtime_error(kTotalTooLarge);
            } else {
                balance = b.ledger_opening(l);
            }
            const std::string key = lower(l.name);
            shown.emplace(key, l.name);
            // Two ledgers of one business whose names differ only in case share a key, so their
            // balances are added here and show as one party.
            if (!add_checked(mine[key], balance)) throw std::runtime_error(kTotalTooLarge);
        }
        // The position in names is the number of the business's column. The balances are stored
        // under it and the row loop below reads them back by it, so the name must be pushed in the
        // same step.
        const std::size_t index = names.size();
        names.push_back(m.name);
        // emplace leaves an existing entry alone, so a later business with another spelling of the
        // name does not change the one shown.
        for (const auto& [key, name] : shown) display.emplace(key, name);
        for (const auto& [key, balance] : mine) balances[key][index] = balance;
    });

    RSection s;
    s.headers = {"Party", "Total"};
    s.widths = {5, 3};
    s.align = "lr";
    for (const std::string& n : names) {
        s.headers.push_back(short_name(n));
        s.widths.push_back(3);
        s.align += 'r';
    }
    struct Net {
        ShownSum net;
        std::string key;
    };
    std::vector<Net> order;
    for (const auto& [key, by_business] : balances) {
        Net n{{}, key};
        for (const auto& [index, balance] : by_business) n.net.add(balance);
        order.push_back(n);
    }
    // Ranks by distance from 0, so a party owed 900 comes before one owing 500. A sum that is too
    // large counts as the largest of all and goes to the top.
    auto size_of = [](const ShownSum& s) {
        return s.too_large ? INT64_MAX : s.value < 0 ? -s.value : s.value;
    };
    // The list was built from a map in key order, and a stable sort keeps that order among equals,
    // so parties with the same size of balance stay alphabetical.
    std::stable_sort(order.begin(), order.end(),
                     [&](const Net& a, const Net& b) { return size_of(a.net) > size_of(b.net); });
    std::vector<ShownSum> columns(names.size());
    ShownSum receive, pay, all;
    for (const Net& n : order) {
        const auto& by_business = balances[n.key];
        // A party is dropped only when its balance is 0 in every business. One with 500 Dr in one
        // business and 500 Cr in another nets to 0 but keeps its row, since both balances are
        // still open.
        const bool any = std::any_of(by_business.begin(), by_business.end(), [](const auto& p) { return p.second != 0; });
        if (!n.net.too_large && n.net.value == 0 && !any) continue;
        RRow r({display[n.key], balance_cell(n.net)});
        for (std::size_t i = 0; i < names.size(); ++i) {
            auto it = by_business.find(i);
            const std::int64_t v = it == by_business.end() ? 0 : it->second;
            r.cells.push_back(balance_text(v));
            columns[i].add(v);
        }
        const int dir = n.net.direction();
        const bool to_receive = dir > 0;
        // One letter per cell: none for the name, then green for a Total to receive or red for one
        // to pay. A net of 0 stays uncoloured.
        r.colours = std::string(" ") + (dir > 0 ? 'g' : dir < 0 ? 'r' : ' ');
        s.rows.push_back(std::move(r));
        // The row's whole net goes to one side, so a party with 900 Dr in one business and 300 Cr
        // in another adds 600 to receive and nothing to pay. A net of 0 falls to pay, where it
        // changes nothing.
        ShownSum& side = to_receive ? receive : pay;
        if (n.net.too_large)
            side.too_large = true;
        else
            side.add(n.net.value);
    }
    // pay holds amounts of 0 or below, so adding it to receive gives the net: 900 and -300 make
    // 600. If either side is too large the net is shown as too large as well, because that side's
    // number is incomplete.
    all = receive;
    if (pay.too_large)
        all.too_large = true;
    else
        all.add(pay.value);
    std::vector<std::string> total{partial_label("Net (to receive - to pay)", !errors.empty()), balance_cell(all)};
    for (const ShownSum& c : columns) total.push_back(balance_cell(c));
    s.set_total(std::move(total));
    t.sections.push_back(std::move(s));
    // The sign is turned because the note already says "To pay", so -300 reads as 300.
    const std::string to_pay = pay.too_large ? kTooLargeCell : format_paise(-pay.value);
    t.notes.push_back("To receive (Dr): " + (receive.too_large ? std::string(kTooLargeCell) : format_paise(receive.value)) +
                      "    To pay (Cr): " + to_pay + ".  Dr = the party owes; Cr = the business owes the party.");
    close_notes(t, errors);
    return t;
}

// ---- all items ------------------------------------------------------------------------

RTable items_report(const std::string& data_path, Books& books, int date) {
    RTable t;
    t.title = list_title("All Items - stock in every business", group_name(books));
    t.subtitle = "as at " + date_text(date);
    struct Held {
        double qty = 0;
        std::int64_t value = 0;
    };
    std::vector<std::string> names, errors;
    std::map<std::string, std::pair<std::string, std::string>> display;  // key -> name, unit symbol
    std::map<std::string, std::map<std::size_t, Held>> stock;
    for_each_member(data_path, books, &errors, [&](const Member& m, Books& b) {
        const std::map<std::int64_t, StockValue> values = all_stock_values(b, b.company.books_from, date);
        std::map<std::string, Held> mine;
        std::map<std::string, std::pair<std::string, std::string>> shown;
        for (const StockItem& item : b.items) {
            if (item.kind == "Services") continue;
            const std::string key = lower(item.name);
            const Unit* u = b.unit_by_id(item.unit);
            shown.emplace(key, std::make_pair(item.name, u ? u->symbol : std::string()));
            // The entry is made before the stock value is looked up, so an item without any stock
            // figures still gets its row, with quantity and value 0.
            Held& h = mine[key];
            if (auto it = values.find(item.id); it != values.end()) {
                h.qty += it->second.closing_qty;
                if (!add_checked(h.value, it->second.closing_value)) throw std::runtime_error(kTotalTooLarge);
            }
        }
        const std::size_t index = names.size();
        names.push_back(m.name);
        for (const auto& [key, shown_as] : shown) display.emplace(key, shown_as);
        for (const auto& [key, held] : mine) stock[key][index] = held;
    });

    RSection s;
    s.headers = {"Item", "Total qty", "Total value"};
    s.widths = {5, 2, 3};
    s.align = "lrr";
    for (const std::string& n : names) {
        s.headers.push_back(short_name(n));
        s.widths.push_back(2);
        s.align += 'r';
    }
    ShownSum all;
    for (const auto& [key, by_business] : stock) {
        double qty = 0;
        ShownSum value;
        for (const auto& [index, held] : by_business) {
            qty += held.qty;
            value.add(held.value);
        }
        // shown and mine are filled under the same keys, and both are merged together, so every
        // key in stock has its name and unit here.
        const auto& [name, unit] = display[key];
        RRow r({name, format_qty(qty, unit), paise_cell(value)});
        for (std::size_t i = 0; i < names.size(); ++i) {
            auto it = by_business.find(i);
            // A business that lacks the item and one that holds none of it both get a blank cell.
            // The unit is left off here because the total quantity beside it carries it.
            r.cells.push_back(it == by_business.end() || it->second.qty == 0 ? std::string() : format_qty(it->second.qty));
        }
        s.rows.push_back(std::move(r));
        if (value.too_large)
            all.too_large = true;
        else
            all.add(value.value);
    }
    // Only the value is totalled. Quantities of different items may be in kilos, pieces or litres,
    // so their sum would mean nothing.
    std::vector<std::string> total{partial_label("Total", !errors.empty()), "", paise_cell(all)};
    // Pads the row with blanks to the width of the headers: with two businesses, three cells
    // become five.
    total.resize(3 + names.size());
    s.set_total(std::move(total));
    t.sections.push_back(std::move(s));
    close_notes(t, errors);
    return t;
}

// ---- who bought what ------------------------------------------------------------------

namespace {

struct Bought {
    std::string source, item, unit;
    double qty = 0;
    std::int64_t amount = 0;
};

// " / " and the dim's name, "Head Office" for an id without a record.
std::string place_part(Books& b, std::int64_t id) {
    const Dim* d = b.dim_by_id(id);
    return " / " + (d ? d->name : std::string("Head Office"));
}

}  // namespace

RTable buyers_report(const std::string& data_path, Books& books, int from, int to) {
    RTable t;
    t.title = list_title("Who Bought What - all businesses", group_name(books));
    t.subtitle = date_text(from) + " to " + date_text(to);
    std::vector<std::string> errors;
    std::map<std::string, std::string> display;
    std::map<std::string, std::map<std::string, Bought>> bought;
    std::map<std::string, std::int64_t> party_totals;
    for_each_member(data_path, books, &errors, [&](const Member& m, Books& b) {
        // Decides how a sale without a branch is labelled: as "Head Office" where the business has
        // branches to tell it from, otherwise by the business name alone.
        const bool has_branches = !b.dims_of_kind("Branch").empty();
        std::map<std::string, std::string> shown;
        std::map<std::string, std::map<std::string, Bought>> mine;
        std::map<std::string, std::int64_t> totals;
        // Sales and credit notes come back as separate rows because t.base is part of the
        // grouping; the loop gives them their signs. A missing branch or tender is read as 0,
        // which the loop takes as none.
        db::Statement st(b.db,
                         "SELECT v.party, COALESCE(v.branch,0), COALESCE(v.tender,0), i.item, SUM(i.qty), "
                         "SUM(i.amount), t.base FROM inv i JOIN vouchers v ON v.id=i.voucher JOIN vtypes t ON "
                         "t.id=v.vtype WHERE t.base IN ('Sales','Credit Note') AND v.date>=? AND v.date<=? AND " +
                             b.posting_filter("v") + " GROUP BY v.party, 2, 3, i.item, t.base");
        st.bind_int(from).bind_int(to);
        while (st.step()) {
            const Ledger* party = b.ledger_by_id(sqlite3_column_int64(st, 0));
            // Lines without a named party ledger are left out of the total as well, so the last
            // row always equals the sum of the parties listed.
            if (!party || party->name.empty()) continue;
            // Returns are subtracted from both quantity and amount: 10 sold for 1,000 and 2
            // returned for 200 show as 8 for 800.
            const std::int64_t sign = db::column_text(st, 6) == "Sales" ? 1 : -1;
            const std::int64_t branch = sqlite3_column_int64(st, 1), tender = sqlite3_column_int64(st, 2);
            std::string source = m.name;
            if (branch != 0)
                source += place_part(b, branch);
            else if (has_branches)
                source += " / Head Office";
            if (tender != 0) source += place_part(b, tender);
            const std::string key = lower(party->name);
            shown.emplace(key, party->name);
            const StockItem* item = b.item_by_id(sqlite3_column_int64(st, 3));
            const std::string item_name = item ? item->name : std::string();
            // The source leads the key, so the map keeps the items of one place next to each
            // other, which the printing loop relies on for its place headings.
            Bought& e = mine[key][source + "|" + item_name];
            e.source = source;
            e.item = item_name;
            const Unit* u = item ? b.unit_by_id(item->unit) : nullptr;
            e.unit = u ? u->symbol : std::string();
            e.qty += static_cast<double>(sign) * sqlite3_column_double(st, 4);
            const std::int64_t amount = sign * sqlite3_column_int64(st, 5);
            if (!add_checked(e.amount, amount) || !add_checked(totals[key], amount))
                throw std::runtime_error(kTotalTooLarge);
        }
        // The business's sales join the report whole, or not at all.
        std::map<std::string, std::int64_t> merged_totals;
        // These hold the finished new sums, old figure plus this business, not the increase. Every
        // checked addition is done in this first pass, so the second one can simply assign them
        // and has no total left to reject.
        std::map<std::string, std::map<std::string, std::int64_t>> merged_amounts;
        for (const auto& [key, entries] : mine) {
            // Looks before reading, since [] on a missing key would create a party with total 0,
            // and that would stay in the report if a later sum threw.
            std::int64_t sum = party_totals.count(key) ? party_totals[key] : 0;
            if (!add_checked(sum, totals[key])) throw std::runtime_error(kTotalTooLarge);
            merged_totals[key] = sum;
            for (const auto& [entry_key, e] : entries) {
                std::int64_t a = 0;
                // The entry key contains the business name, so an earlier amount is found here
                // only when two businesses carry the same name; their lines are then added
                // together.
                if (auto p = bought.find(key); p != bought.end())
                    if (auto q = p->second.find(entry_key); q != p->second.end()) a = q->second.amount;
                if (!add_checked(a, e.amount)) throw std::runtime_error(kTotalTooLarge);
                merged_amounts[key][entry_key] = a;
            }
        }
        for (const auto& [key, name] : shown) display.emplace(key, name);
        for (const auto& [key, entries] : mine) {
            party_totals[key] = merged_totals[key];
            for (const auto& [entry_key, e] : entries) {
                Bought& into = bought[key][entry_key];
                if (into.source.empty() && into.item.empty()) {
                    into.source = e.source;
                    into.item = e.item;
                    into.unit = e.unit;
                }
                into.qty += e.qty;
                into.amount = merged_amounts[key][entry_key];
            }
        }
    });

    RSection s({"Party / bought from / item", "Quantity", "Value (before tax)"}, {8, 2, 3}, "lrr");
    std::vector<std::pair<std::int64_t, std::string>> order;
    for (const auto& [key, total] : party_totals) order.emplace_back(total, key);
    // Sorted by the signed total, not by size, so a party whose returns exceed its sales comes
    // last: 5,000, then 200, then -300. Equal totals stay in key order.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    ShownSum grand;
    for (const auto& [total, key] : order) {
        RRow head({display[key], "", format_paise(total, true)}, 0, true);
        head.band = true;
        s.rows.push_back(std::move(head));
        // Starts empty for each party, so the first entry prints its place heading even if the
        // party above ended with the same place.
        std::string current;
        for (const auto& [entry_key, e] : bought[key]) {
            if (e.source != current) {
                RRow place({"  " + e.source, "", ""}, 1, false);
                place.italic = true;
                s.rows.push_back(std::move(place));
                current = e.source;
            }
            s.rows.push_back(RRow({"      " + e.item, format_qty(e.qty, e.unit), format_paise(e.amount, true)}, 2));
        }
        grand.add(total);
    }
    s.set_total({partial_label("Total sales", !errors.empty()), "", paise_cell(grand)});
    t.sections.push_back(std::move(s));
    t.notes.push_back("Sales less sale returns, by the business and branch / tender they were made from.");
    close_notes(t, errors);
    return t;
}

}  // namespace bgroup
