// Books: plain look-ups of the masters held in memory.
#include "books/books.h"

#include <stdexcept>

#include "books/text_util.h"

// Turns ids and names of masters into pointers into the lists that Books holds in memory, and
// builds the small text answers that rest on them. Lists with an index go through by_index or
// by_name; the others are walked from the front. A miss gives null, and the helpers above that
// turn it into 0 or empty text, so callers need no exception handling. The pointers refer to
// vector elements, so they must not be kept across a reload of the masters.
void require(bool condition, const std::string& message) {
    if (!condition) throw std::runtime_error(message);
}

namespace {

template <class T>
const T* by_index(const IdIndex& index, const std::vector<T>& list, std::int64_t id) {
    auto it = index.find(id);
    // A position past the end of the list counts as absent, so an index that has outrun its list
    // gives null instead of a read out of bounds.
    if (it == index.end() || it->second >= list.size()) return nullptr;
    return &list[it->second];
}

template <class T>
const T* by_name(const NameIndex& index, const std::vector<T>& list, std::string_view name) {
    // The key has to be normalised as the index keys were, since the map compares exactly.
    auto it = index.find(bk::lookup_key(name));
    if (it == index.end() || it->second >= list.size()) return nullptr;
    return &list[it->second];
}

template <class T>
const T* by_scan(const std::vector<T>& list, std::int64_t id) {
    for (const T& r : list)
        if (r.id == id) return &r;
    return nullptr;
}

}  // namespace

const Group* Books::group_by_id(std::int64_t id) const { return by_index(group_ids, groups, id); }
const Ledger* Books::ledger_by_id(std::int64_t id) const { return by_index(ledger_ids, ledgers, id); }
const VoucherType* Books::vtype_by_id(std::int64_t id) const { return by_index(vtype_ids, vtypes, id); }
const StockItem* Books::item_by_id(std::int64_t id) const { return by_index(item_ids, items, id); }
const Godown* Books::godown_by_id(std::int64_t id) const { return by_index(godown_ids, godowns, id); }
const CostCentre* Books::cost_centre_by_id(std::int64_t id) const {
    return by_index(cost_centre_ids, cost_centres, id);
}

const Unit* Books::unit_by_id(std::int64_t id) const { return id == 0 ? nullptr : by_scan(units, id); }
const StockGroup* Books::stock_group_by_id(std::int64_t id) const {
    return id == 0 ? nullptr : by_scan(stock_groups, id);
}
const StockCategory* Books::stock_category_by_id(std::int64_t id) const { return by_scan(stock_cats, id); }
// Zero and negative ids stand for working-place choices such as all, head office or no tender, so
// they never name a stored record.
const Dim* Books::dim_by_id(std::int64_t id) const { return id <= 0 ? nullptr : by_scan(dims, id); }

const Group* Books::group_by_name(std::string_view name) const { return by_name(group_names, groups, name); }
const Ledger* Books::ledger_by_name(std::string_view name) const { return by_name(ledger_names, ledgers, name); }
const VoucherType* Books::vtype_by_name(std::string_view name) const { return by_name(vtype_names, vtypes, name); }
const StockItem* Books::item_by_name(std::string_view name) const { return by_name(item_names, items, name); }
const Unit* Books::unit_by_symbol(std::string_view symbol) const { return by_name(unit_symbols, units, symbol); }
const Godown* Books::godown_by_name(std::string_view name) const { return by_name(godown_names, godowns, name); }
const StockGroup* Books::stock_group_by_name(std::string_view name) const {
    return by_name(stock_group_names, stock_groups, name);
}
const CostCentre* Books::cost_centre_by_name(std::string_view name) const {
    return by_name(cost_centre_names, cost_centres, name);
}

const StockCategory* Books::stock_category_by_name(std::string_view name) const {
    const std::string key = bk::lookup_key(name);
    for (const StockCategory& c : stock_cats)
        if (bk::ascii_lower(c.name) == key) return &c;
    return nullptr;
}

// With an empty kind the first match in list order wins, so a name shared by a branch and a tender
// gives whichever stands earlier.
const Dim* Books::dim_by_name(std::string_view kind, std::string_view name) const {
    const std::string key = bk::lookup_key(name);
    for (const Dim& d : dims)
        if ((kind.empty() || d.dkind == kind) && bk::ascii_lower(d.name) == key) return &d;
    return nullptr;
}

std::int64_t Books::group_id_by_name(std::string_view name) const {
    const Group* g = group_by_name(name);
    return g ? g->id : 0;
}

std::string Books::ledger_name(std::int64_t id) const {
    const Ledger* l = ledger_by_id(id);
    return l ? l->name : std::string();
}

const std::string& Books::ledger_name_ref(std::int64_t id) const {
    // Static, so that the reference returned for an unknown id outlives the call.
    static const std::string none;
    // An id inside the table is answered from it even when no ledger has that id, giving an empty
    // name. Ids beyond it, or every id when the table is empty, go through the index.
    if (id >= 0 && static_cast<std::uint64_t>(id) < ledger_names_at.size())
        return ledger_names_at[static_cast<std::size_t>(id)];
    const Ledger* l = ledger_by_id(id);
    return l ? l->name : none;
}

// With name "Cash" and alias "C1", mode 1 gives "C1", mode 2 "Cash (C1)" and any other mode
// "Cash". Without an alias every mode gives the name.
std::string Books::ledger_display_name(std::int64_t id, int mode) const {
    const Ledger* l = ledger_by_id(id);
    if (!l) return {};
    if (mode == 1) return l->alias.empty() ? l->name : l->alias;
    if (mode == 2) return l->alias.empty() ? l->name : l->name + " (" + l->alias + ")";
    return l->name;
}

std::string Books::item_unit(std::int64_t item_id) const {
    const StockItem* it = item_by_id(item_id);
    if (!it) return {};
    const Unit* u = unit_by_id(it->unit);
    return u ? u->symbol : std::string();
}

// A negative id opens the other kind's list: (name, 7, -1) compares ledgers only, passing over
// ledger 7, and two negative ids compare both lists. The lists are walked because a name index
// keeps one position per key, which could be the very record to be skipped. Aliases are not
// compared.
bool Books::name_in_use(std::string_view name, std::int64_t ledger_id, std::int64_t group_id) const {
    const std::string key = bk::lookup_key(name);
    if (ledger_id < 0)
        for (const Group& g : groups)
            if (g.id != group_id && bk::equals_lowered(g.name, key)) return true;
    if (group_id < 0)
        for (const Ledger& l : ledgers)
            if (l.id != ledger_id && bk::equals_lowered(l.name, key)) return true;
    return false;
}
