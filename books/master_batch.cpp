// The master batch: records saved during a bulk save go into the lists and
// their indexes in memory (appended when new, replaced when altered); the
// lists are reloaded in their usual order when the batch ends.
#include "books/master_batch.h"

#include <unordered_set>

#include "books/text_util.h"

namespace {

// The books with an open batch (UI thread only, like the books themselves).
std::unordered_set<const Books*>& batched() {
    static std::unordered_set<const Books*> set;
    return set;
}

}  // namespace

MasterBatch::MasterBatch(Books& books) : books_(books), outer_(batched().insert(&books).second) {}

bool MasterBatch::active(const Books& books) { return batched().count(&books) > 0; }

MasterBatch::~MasterBatch() {
    if (!outer_) return;
    batched().erase(&books_);
    try {
        books_.load_masters();
    } catch (...) {
        // the next save or open reads them again; a destructor cannot report
    }
}

namespace bk {

namespace {

// Drops the index entry of key when it points at pos.
void drop_key(NameIndex& ix, const std::string& key, std::size_t pos) {
    auto it = ix.find(key);
    if (it != ix.end() && it->second == pos) ix.erase(it);
}

// The name a list's index is keyed by, and the alias it also holds.
struct NameOf {
    const std::string& operator()(const Ledger& l) const { return l.name; }
    const std::string& operator()(const StockItem& i) const { return i.name; }
    const std::string& operator()(const StockGroup& g) const { return g.name; }
    const std::string& operator()(const Unit& u) const { return u.symbol; }
};
struct AliasOf {
    const std::string& operator()(const Ledger& l) const { return l.alias; }
    const std::string& operator()(const StockItem& i) const { return i.alias; }
    template <class T>
    const std::string& operator()(const T&) const {
        static const std::string none;
        return none;
    }
};

// Puts `saved` into `list` at the position of its id (by the list's id
// index, or by a scan where the list has none), appended when new, and keeps
// the name index as load_masters makes it: a name wins over an alias, an
// alias never displaces a key.
template <class T>
void keep(std::vector<T>& list, NameIndex& names, IdIndex* ids, const T& saved) {
    const NameOf name_of;
    const AliasOf alias_of;
    std::size_t pos = list.size();
    if (ids) {
        if (auto it = ids->find(saved.id); it != ids->end()) pos = it->second;
    } else {
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].id == saved.id) pos = i;
    }
    if (pos == list.size()) {
        list.push_back(saved);
    } else {
        drop_key(names, ascii_lower(name_of(list[pos])), pos);
        if (!alias_of(list[pos]).empty()) drop_key(names, ascii_lower(alias_of(list[pos])), pos);
        list[pos] = saved;
    }
    if (ids) (*ids)[saved.id] = pos;
    names[ascii_lower(name_of(saved))] = pos;
    if (!alias_of(saved).empty()) names.emplace(ascii_lower(alias_of(saved)), pos);
}

}  // namespace

void after_save(Books& books, const Ledger& saved) {
    if (!MasterBatch::active(books)) return books.load_masters();
    keep(books.ledgers, books.ledger_names, &books.ledger_ids, saved);
    // The flat name table stays only while the id falls inside it.
    if (saved.id >= 0 && static_cast<std::uint64_t>(saved.id) < books.ledger_names_at.size())
        books.ledger_names_at[static_cast<std::size_t>(saved.id)] = saved.name;
    else
        books.ledger_names_at.clear();
    books.masters_changed();
}

void after_save(Books& books, const StockItem& saved) {
    if (!MasterBatch::active(books)) return books.load_masters();
    keep(books.items, books.item_names, &books.item_ids, saved);
    books.masters_changed();
}

void after_save(Books& books, const Unit& saved) {
    if (!MasterBatch::active(books)) return books.load_masters();
    keep(books.units, books.unit_symbols, nullptr, saved);
    books.masters_changed();
}

void after_save(Books& books, const StockGroup& saved) {
    if (!MasterBatch::active(books)) return books.load_masters();
    keep(books.stock_groups, books.stock_group_names, nullptr, saved);
    books.masters_changed();
}

}  // namespace bk
