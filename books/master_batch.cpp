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

// Puts `saved` into `list` at the position of its id (found by `position`,
// npos when new) and keeps the name index as load_masters makes it: a name
// wins over an alias, an alias never displaces a key.
template <class T, class Position, class NameOf, class AliasOf>
std::size_t keep(std::vector<T>& list, NameIndex& names, const T& saved, Position position, NameOf name_of,
                 AliasOf alias_of) {
    std::size_t pos = position(saved.id);
    if (pos == std::string::npos) {
        pos = list.size();
        list.push_back(saved);
    } else {
        drop_key(names, ascii_lower(name_of(list[pos])), pos);
        if (!alias_of(list[pos]).empty()) drop_key(names, ascii_lower(alias_of(list[pos])), pos);
        list[pos] = saved;
    }
    names[ascii_lower(name_of(saved))] = pos;
    if (!alias_of(saved).empty()) names.emplace(ascii_lower(alias_of(saved)), pos);
    return pos;
}

template <class T>
std::size_t scan_position(const std::vector<T>& list, std::int64_t id) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].id == id) return i;
    return std::string::npos;
}

std::size_t indexed_position(const IdIndex& ids, std::int64_t id) {
    auto it = ids.find(id);
    return it == ids.end() ? std::string::npos : it->second;
}

const std::string kNoAlias;

}  // namespace

void after_save(Books& books, const Ledger& saved) {
    if (!MasterBatch::active(books)) return books.load_masters();
    const std::size_t pos = keep(
        books.ledgers, books.ledger_names, saved,
        [&](std::int64_t id) { return indexed_position(books.ledger_ids, id); },
        [](const Ledger& l) -> const std::string& { return l.name; },
        [](const Ledger& l) -> const std::string& { return l.alias; });
    books.ledger_ids[saved.id] = pos;
    // The flat name table stays only while the id falls inside it.
    if (saved.id >= 0 && static_cast<std::uint64_t>(saved.id) < books.ledger_names_at.size())
        books.ledger_names_at[static_cast<std::size_t>(saved.id)] = saved.name;
    else
        books.ledger_names_at.clear();
    books.masters_changed();
}

void after_save(Books& books, const StockItem& saved) {
    if (!MasterBatch::active(books)) return books.load_masters();
    const std::size_t pos = keep(
        books.items, books.item_names, saved,
        [&](std::int64_t id) { return indexed_position(books.item_ids, id); },
        [](const StockItem& i) -> const std::string& { return i.name; },
        [](const StockItem& i) -> const std::string& { return i.alias; });
    books.item_ids[saved.id] = pos;
    books.masters_changed();
}

void after_save(Books& books, const Unit& saved) {
    if (!MasterBatch::active(books)) return books.load_masters();
    keep(
        books.units, books.unit_symbols, saved, [&](std::int64_t id) { return scan_position(books.units, id); },
        [](const Unit& u) -> const std::string& { return u.symbol; },
        [](const Unit&) -> const std::string& { return kNoAlias; });
    books.masters_changed();
}

void after_save(Books& books, const StockGroup& saved) {
    if (!MasterBatch::active(books)) return books.load_masters();
    keep(
        books.stock_groups, books.stock_group_names, saved,
        [&](std::int64_t id) { return scan_position(books.stock_groups, id); },
        [](const StockGroup& g) -> const std::string& { return g.name; },
        [](const StockGroup&) -> const std::string& { return kNoAlias; });
    books.masters_changed();
}

}  // namespace bk
