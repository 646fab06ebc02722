// The pick lists of the voucher form: ledgers by field, stock items with
// their stock texts, pending orders and notes of the party, e-commerce
// operators, consignees and batches. Balances and stock texts come from the
// cached lookup texts, so a list costs no query per ledger or item, and a
// ledger list is built once per layout however many keys are typed into it.
#include <set>

#include "app/app.h"
#include "books/books.h"
#include "foundation/util.h"
#include "ui/classic/masters/amounts.h"
#include "ui/classic/masters/lookups.h"
#include "ui/classic/voucher/voucher_screen.h"

namespace classic {

// Builds the list in one pass over the ledgers and stores it under cache_key. A hit returns before
// the filter is looked at, so two callers with different filters must use different keys. The
// result is a copy, which a caller may extend without touching the cached list, as ship_to_list
// does.
std::vector<Opt> VoucherScreen::ledger_list(const std::string& cache_key,
                                            const std::function<bool(const Ledger&)>& filter) {
    if (auto it = list_cache.find(cache_key); it != list_cache.end()) return it->second;
    Books& b = books();
    const ClosingInfo& info = closing_info(app_);
    const int d = voucher_date();
    std::vector<Opt> out;
    out.reserve(b.ledgers.size() + 1);
    // The heading row goes in first and takes one slot, hence the extra one in the reserve above.
    // Its two headings match the order in which columns is filled below.
    out.push_back(heads_entry({"GSTIN|150", "Closing Balance|125"}));
    for (const Ledger& l : b.ledgers) {
        if (!filter(l)) continue;
        Opt o;
        o.text = l.name;
        if (const Group* g = b.group_by_id(l.grp)) o.detail = g->name;
        // A ledger with GST history is asked for its number as at the voucher date; one without
        // uses the number stored on the ledger itself.
        std::string gstin = l.gst_hist.empty() ? l.gstin : b.party_gstin(l, d);
        auto bal = info.ledger_texts.find(l.id);
        // Two empty columns draw nothing: leave them out (a lighter entry to copy).
        if (!gstin.empty() || bal != info.ledger_texts.end())
            o.columns = {gstin, bal == info.ledger_texts.end() ? std::string() : bal->second};
        o.alias = l.alias;
        // The move must come after columns has taken its own copy, since gstin is left unspecified
        // afterwards.
        o.search = std::move(gstin);
        out.push_back(std::move(o));
    }
    list_cache[cache_key] = out;
    return out;
}

// Works like ledger_list but under the fixed key "items" and without a filter, so every stock item
// gets an entry.
std::vector<Opt> VoucherScreen::item_list() {
    if (auto it = list_cache.find("items"); it != list_cache.end()) return it->second;
    Books& b = books();
    const ClosingInfo& info = closing_info(app_);
    std::vector<Opt> out;
    out.reserve(b.items.size() + 1);
    out.push_back(heads_entry({"HSN|62", "GST|44", "Closing|92", "Avg Rate|78", "Value|96"}));
    for (const StockItem& it : b.items) {
        Opt o;
        o.text = it.name;
        o.alias = it.alias;
        auto t = info.item_texts.find(it.id);
        if (t != info.item_texts.end()) {
            // The cached texts are copied in their stored order, so that order has to agree with
            // the five headings above.
            o.columns.assign(t->second.begin(), t->second.end());
            o.search = t->second[kItemHsn] + " " + it.part_no;
        } else {
            o.search = it.hsn;
        }
        out.push_back(std::move(o));
    }
    list_cache["items"] = out;
    return out;
}

// Offers the party's open notes and orders that suit the voucher type in base. An unknown party
// gives an empty list.
std::vector<Opt> VoucherScreen::link_list() {
    Books& b = books();
    const Ledger* p = b.ledger_by_name(party);
    if (!p) return {};
    std::string note_base, order_base;
    // A type can draw on both sources: Sales takes Delivery Notes and Sales Orders, while Delivery
    // Note takes Sales Orders only. A base left empty skips its query below.
    if (base == "Sales" || base == "Credit Note") note_base = "Delivery Note";
    if (base == "Purchase" || base == "Debit Note") note_base = "Receipt Note";
    if (base == "Sales" || base == "Delivery Note") order_base = "Sales Order";
    if (base == "Purchase" || base == "Receipt Note") order_base = "Purchase Order";
    std::vector<Opt> out;
    auto add = [&](const char* word, const std::vector<PendingOrder>& lines) {
        for (const PendingOrder& o : lines) {
            const StockItem* it = b.item_by_id(o.item);
            Opt e;
            e.text = std::string(word) + o.number + " | " + (it ? it->name : std::string());
            // Shows what is still open, not the full quantity: 10 ordered with 4 done shows 6.
            e.detail = format_qty(o.qty - o.done, b.item_unit(o.item));
            e.value = std::to_string(o.voucher);
            out.push_back(std::move(e));
        }
    };
    if (!note_base.empty()) add("Tracking ", b.pending_tracking(note_base, p->id, 30000101));
    if (!order_base.empty()) add("Order ", b.pending_orders(order_base, p->id, 30000101));
    // Leaving here keeps "Not Applicable" from being offered alone when nothing is pending.
    if (out.empty()) return out;
    // The entry's value is the voucher id; the text is what the line stores.
    for (Opt& o : out) o.value.clear();
    out.insert(out.begin(), make_opts({"Not Applicable"}).front());
    return out;
}

// Gathers operator numbers from the ledgers first and then from past vouchers, with seen shared by
// both passes. A number found on a ledger therefore keeps its "on ..." detail and is not repeated
// as "used before".
std::vector<Opt> VoucherScreen::eco_operator_list() {
    Books& b = books();
    std::vector<Opt> out;
    std::set<std::string> seen;
    // The text stays empty, so this entry stands for no operator.
    Opt none;
    none.detail = "not through an operator";
    out.push_back(none);
    for (const Ledger& l : b.ledgers) {
        const std::string g = trim(l.eco_gstin);
        // When several ledgers carry the same number, the first one met supplies the detail.
        if (g.empty() || !seen.insert(g).second) continue;
        Opt o;
        o.text = g;
        o.detail = "on " + l.name;
        out.push_back(o);
    }
    // COALESCE turns NULL into an empty string, so both are left out. The limit counts distinct
    // numbers before the check against seen, so fewer than 50 may be added.
    db::Statement st(b.db, "SELECT DISTINCT eco FROM vouchers WHERE COALESCE(eco,'')<>'' LIMIT 50");
    while (st.step()) {
        std::string g = db::column_text(st, 0);
        if (!seen.insert(g).second) continue;
        Opt o;
        o.text = g;
        o.detail = "used before";
        out.push_back(o);
    }
    return out;
}

std::vector<Opt> VoucherScreen::ship_to_list() {
    Books& b = books();
    std::vector<Opt> out = ledger_list("ship", [&b](const Ledger& l) {
        return b.group_is_under(l.grp, "Sundry Creditors") || b.group_is_under(l.grp, "Sundry Debtors") ||
               b.group_is_under(l.grp, "Branch / Divisions");
    });
    Opt same;
    same.text = "Same as party";
    same.detail = "Bill To = Ship To";
    out.insert(out.begin(), same);
    return out;
}

std::vector<Opt> VoucherScreen::batch_list(int i) {
    // The row index is checked before the cast to an unsigned type, where a negative value would
    // become a huge index.
    if (i < 0 || i >= static_cast<int>(items.size())) return {};
    Books& b = books();
    const ItemRow& r = items[static_cast<std::size_t>(i)];
    const StockItem* it = b.item_by_name(r.item);
    if (!it) return {};
    const Godown* g = b.godown_by_name(r.godown);
    const int d = parse_date_text(vdate_text, working_date());
    const std::string unit = b.item_unit(it->id);
    std::vector<Opt> out;
    // A godown name that matches nothing is passed on as id 0.
    for (const auto& [name, qty] : b.batch_balances(it->id, g ? g->id : 0, d)) {
        // Balances within 1e-9 of zero count as used up, which absorbs floating-point residue:
        // 0.0000000004 is dropped. A negative balance such as -3 stays in the list.
        if (name.empty() || (qty < 1e-9 && qty > -1e-9)) continue;
        Opt o;
        o.text = name;
        o.detail = format_qty(qty, unit);
        out.push_back(o);
    }
    return out;
}

}  // namespace classic
