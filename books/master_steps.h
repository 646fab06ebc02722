#pragma once
// Steps shared by every master save of the company books, used only inside
// books/. Each save runs them in one fixed order:
//   1 the right "manage_masters";
//   2 the name trimmed of spaces, tabs, CR and LF and stored back (blank refused);
//   3 the name refused when another master of the kind bears it (ASCII case ignored);
//   4 the alias checks (groups, ledgers and stock items);
//   5 the kind's own checks;
//   6 one INSERT (id 0) or UPDATE (id bound last);
//   7 the new row id into the record;
//   8 the history row, for the kinds that keep one;
//   9 the reload of the masters, then the kind's hook; the id is returned.
// Steps 6 to 8 and the kind's follow-ups run in one savepoint (save_as_one).
#include <sqlite3.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "books/books.h"
#include "books/text_util.h"

namespace bk {

// Steps 1 and 2.
inline void check_right_and_name(Books& books, std::string& name,
                                 const char* blank_message = "Name cannot be blank") {
    if (books.rights_check) books.rights_check("manage_masters");
    name = std::string(trim_ws(name));
    require(!name.empty(), blank_message);
}

// Step 3: whether another record of the list (own id skipped) bears the name,
// compared in ASCII lower case.
template <class T, class NameOf>
bool name_taken(const std::vector<T>& list, std::int64_t own_id, std::string_view name, NameOf name_of) {
    const std::string key = lookup_key(name);
    for (const T& r : list)
        if (r.id != own_id && equals_lowered(name_of(r), key)) return true;
    return false;
}

template <class T>
bool name_taken(const std::vector<T>& list, std::int64_t own_id, std::string_view name) {
    return name_taken(list, own_id, name, [](const T& r) -> const std::string& { return r.name; });
}

// Step 4: a record's alias may name no other record (by name or alias), and
// its name may not be another record's alias. kind is the word used in the
// messages ("group", "ledger", "stock item"). name and alias are trimmed.
template <class T>
void check_aliases(const std::vector<T>& list, std::int64_t own_id, const std::string& name,
                   const std::string& alias, const char* kind) {
    const std::string n = ascii_lower(name);
    const std::string a = ascii_lower(alias);
    if (!a.empty() && a == n) return;
    for (const T& other : list) {
        if (other.id == own_id) continue;
        const std::string_view other_alias = trim_ws(other.alias);
        if (!a.empty() && (equals_lowered(other.name, a) || equals_lowered(other_alias, a)))
            throw std::runtime_error("Alias '" + alias + "' is already used by " + kind + " '" + other.name + "'");
        if (!other_alias.empty() && equals_lowered(other_alias, n))
            throw std::runtime_error("Name '" + name + "' is already the alias of " + kind + " '" + other.name +
                                     "'");
    }
}

// After the UPDATE of an alteration: an id that matches no row changed
// nothing, which is refused instead of being reported as saved.
inline void require_row_changed(Books& books, const std::string& message) {
    require(sqlite3_changes(books.db.handle()) > 0, message);
}

// Steps 6 and 7: runs the kind's INSERT (id 0), which puts the new row's id
// into id, or its UPDATE with the id bound last, which must change a row or
// `not_found` is thrown.
inline void write_row(Books& books, db::Statement& st, std::int64_t& id, const std::string& not_found) {
    if (id == 0) {
        st.run();
        id = sqlite3_last_insert_rowid(books.db.handle());
        return;
    }
    st.bind_int(id);
    st.run();
    require_row_changed(books, not_found);
}

// Whether putting the record (own_id, 0 for a new one) under parent would
// make it its own ancestor. Walks up through parent_of (0 or a missing
// record ends the walk); a cycle already in stored data ends it too.
template <class ParentOf>
bool would_cycle(std::int64_t own_id, std::int64_t parent, ParentOf parent_of) {
    if (own_id == 0) return false;
    std::unordered_set<std::int64_t> seen;
    for (std::int64_t id = parent; id != 0; id = parent_of(id)) {
        if (id == own_id) return true;
        if (!seen.insert(id).second) return false;
    }
    return false;
}

// Steps 6 to 8 and whatever a kind's save writes besides (a branch's godown,
// a renamed ledger's voucher types, opening rows) as one unit: work runs in
// one savepoint, so the row, its history row and its follow-ups are saved
// together or not at all. When work fails, a new record's id goes back to 0
// (saving it again creates it) and the masters are read again from the file,
// so the lists never hold a record that was rolled back.
template <class Work>
void save_as_one(Books& books, std::int64_t& id, Work&& work) {
    const bool creating = id == 0;
    try {
        db::Transaction tx(books.db);
        work();
        tx.commit();
    } catch (...) {
        if (creating) id = 0;
        try {
            books.load_masters();
        } catch (...) {
            // the first error is the one to report
        }
        throw;
    }
}

}  // namespace bk
