// Reading synced documents: the uid cache, the reference columns, rows as JSON
// objects with references carried as uids, whole documents by kind, and the
// outbox turned into the documents of one push.
#include "online/docs.h"

#include <sqlite3.h>

#include <cstdio>

#include "books/sync_log.h"
#include "foundation/db.h"

namespace docsync {

namespace {

// Null for "meta" too unless the table list holds it, so read_document handles the company
// settings before it looks here.
const SyncTable* find_kind(const std::string& kind) {
    for (const SyncTable& t : sync_tables())
        if (kind == t.kind) return &t;
    return nullptr;
}

Json text_json(std::string text) {
    Json j;
    j.type = Json::String;
    j.text = std::move(text);
    return j;
}

Json number_json(std::string text) {
    Json j;
    j.type = Json::Number;
    j.text = std::move(text);
    return j;
}

// The type is set by hand because a default Json is null; a query without rows must still give an
// array.
Json empty_array() {
    Json j;
    j.type = Json::Array;
    return j;
}

// A column value by its storage class in this row.
Json column_json(sqlite3_stmt* st, int c) {
    // SQLite types each value, not the column, so one column can give a number in one row and text
    // in the next.
    switch (sqlite3_column_type(st, c)) {
    case SQLITE_INTEGER: return number_json(std::to_string(sqlite3_column_int64(st, c)));
    case SQLITE_FLOAT: {
        char buf[40];
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 is written as 0.3, not
        // 0.30000000000000004. Two doubles that differ only beyond the fifteenth digit therefore
        // come out the same.
        std::snprintf(buf, sizeof buf, "%.15g", sqlite3_column_double(st, c));
        return number_json(buf);
    }
    case SQLITE_NULL: return Json{};
    default: return text_json(db::column_text(st, c));
    }
}

// Appends without looking for an existing key, so the order of calls is the order of the members
// and the caller must not add a key twice.
void add_member(Json& object, const std::string& key, Json value) {
    object.members.emplace_back(key, std::move(value));
}

}  // namespace

// ---- UidMap ---------------------------------------------------------------------

const std::string& UidMap::uid_of(const std::string& table, std::int64_t id) {
    // The function returns a reference, so the empty answer has to outlive the call.
    static const std::string none;
    if (id == 0) return none;
    Maps& m = tables_[table];
    auto it = m.uid.find(id);
    if (it != m.uid.end()) return it->second;
    db::Statement st(db_, "SELECT COALESCE(uid,'') FROM \"" + table + "\" WHERE id=?");
    st.bind_int(id);
    std::string uid = st.step() ? db::column_text(st, 0) : std::string();
    // Rows without a uid are kept out of the reverse map, where they would all share the key "".
    if (!uid.empty()) m.id[uid] = id;
    // An empty result is cached as well: a row that gets its uid later in the run still reads as
    // "" until remember or forget is called for it. The returned reference lasts until the entry
    // is erased; adding other entries does not move it.
    return m.uid.emplace(id, std::move(uid)).first->second;
}

std::int64_t UidMap::id_of(const std::string& table, const std::string& uid) {
    if (uid.empty()) return 0;
    Maps& m = tables_[table];
    auto it = m.id.find(uid);
    if (it != m.id.end()) return it->second;
    db::Statement st(db_, "SELECT id FROM \"" + table + "\" WHERE uid=?");
    st.bind_text(uid);
    std::int64_t id = st.step() ? sqlite3_column_int64(st, 0) : 0;
    // A miss is not cached, unlike in uid_of, so a row inserted later in the same run is found by
    // the next call.
    if (id != 0) {
        m.id[uid] = id;
        m.uid[id] = uid;
    }
    return id;
}

void UidMap::remember(const std::string& table, const std::string& uid, std::int64_t id) {
    Maps& m = tables_[table];
    auto old = m.uid.find(id);
    // When the id was known under another uid, the old reverse entry goes first. With 7 known as
    // "a", remembering "b" for 7 erases "a" -> 7; otherwise id_of("a") would go on answering 7.
    if (old != m.uid.end() && old->second != uid) m.id.erase(old->second);
    m.uid[id] = uid;
    m.id[uid] = id;
}

void UidMap::forget(const std::string& table, const std::string& uid, std::int64_t id) {
    Maps& m = tables_[table];
    m.id.erase(uid);
    m.uid.erase(id);
}

// ---- references ---------------------------------------------------------------------

const std::map<std::string, std::string>& ref_columns(const std::string& table) {
    using Refs = std::map<std::string, std::string>;
    // A column missing here is written by value, so a raw row id, which means something only in
    // this database, would go into the document.
    static const std::map<std::string, Refs> all = {
        {"groups", {{"parent", "groups"}}},
        {"ledgers", {{"grp", "groups"}}},
        {"stock_groups", {{"parent", "stock_groups"}}},
        {"godowns", {{"parent", "godowns"}, {"branch", "dims"}, {"tender", "dims"}}},
        {"dims", {{"branch", "dims"}}},
        {"dim_openings", {{"dim", "dims"}}},
        {"cost_centres", {{"parent", "cost_centres"}}},
        {"items", {{"grp", "stock_groups"}, {"unit", "units"}}},
        {"vouchers", {{"vtype", "vtypes"}, {"party", "ledgers"}, {"branch", "dims"}, {"tender", "dims"}}},
        {"entries", {{"ledger", "ledgers"}}},
        {"bills", {{"ledger", "ledgers"}}},
        {"cc_allocs", {{"cc", "cost_centres"}}},
        {"inv", {{"item", "items"}, {"godown", "godowns"}}},
        {"item_openings", {{"godown", "godowns"}}},
        {"budget_lines", {{"ref", ""}, {"cc", "cost_centres"}}},
    };
    static const Refs none;
    auto it = all.find(table);
    return it == all.end() ? none : it->second;
}

std::string ref_table_for(const std::string& target, const Json& row) {
    if (!target.empty()) return target;
    return row.get("kind").as_text() == "group" ? "groups" : "ledgers";
}

// ---- rows -----------------------------------------------------------------------------

Json rows_to_json(db::Database& database, UidMap& uids, const std::string& table, const std::string& condition,
                  std::int64_t value, const std::set<std::string>& leave_out, std::vector<std::int64_t>* ids) {
    // Table and condition become part of the SQL text as they stand, so both must come from the
    // code and not from data. The condition may end in an ORDER BY.
    db::Statement st(database, "SELECT * FROM \"" + table + "\" WHERE " + condition);
    st.bind_int(value);
    const auto& refs = ref_columns(table);
    // What each result column is: 0 written by value, 1 the id, 2 left out, 3 a reference.
    std::vector<std::string> names;
    std::vector<int> what;
    std::vector<std::string> targets;
    int kind_column = -1;
    const int n = sqlite3_column_count(st);
    for (int c = 0; c < n; ++c) {
        std::string name = sqlite3_column_name(st, c);
        auto ref = refs.find(name);
        // The order of the tests matters: id is caught first, so its value reaches ids even if
        // leave_out names it, and leave_out wins over a reference. That is how "ledger" stays out
        // of a ledger's own opening bills.
        int w = name == "id" ? 1 : (name == "uid" || leave_out.count(name)) ? 2 : ref != refs.end() ? 3 : 0;
        if (name == "kind") kind_column = c;
        targets.push_back(ref != refs.end() ? ref->second : std::string());
        // The name is moved only here, after the last test that reads it.
        names.push_back(std::move(name));
        what.push_back(w);
    }
    Json out = empty_array();
    while (st.step()) {
        Json row;
        row.type = Json::Object;
        // Read before the columns are walked, because the reference column may stand ahead of
        // "kind" in the table.
        std::string kind_text = kind_column >= 0 ? db::column_text(st, kind_column) : std::string();
        for (int c = 0; c < n; ++c) {
            switch (what[c]) {
            case 1:
                // Ids are collected in row order, so ids[k] belongs to out.items[k];
                // add_voucher_children relies on this.
                if (ids) ids->push_back(sqlite3_column_int64(st, c));
                break;
            case 2: break;
            case 3: {
                std::string target = targets[c];
                if (target.empty()) target = kind_text == "group" ? "groups" : "ledgers";
                // A NULL reference reads as id 0 and is written as "", the same as a reference to
                // a row without a uid.
                add_member(row, names[c], text_json(uids.uid_of(target, sqlite3_column_int64(st, c))));
                break;
            }
            default: add_member(row, names[c], column_json(st, c));
            }
        }
        out.items.push_back(std::move(row));
    }
    return out;
}

// ---- documents ---------------------------------------------------------------------

namespace {

Json meta_body(db::Database& database) {
    // The sync_ keys hold this copy's own link and revision, so they stay out of the document.
    // ORDER BY gives equal settings the same member order.
    db::Statement st(database,
                     "SELECT k,v FROM meta WHERE k<>'today' AND substr(k,1,5)<>'sync_' AND substr(k,1,4)<>'cfg.' "
                     "ORDER BY k");
    Json body;
    body.type = Json::Object;
    while (st.step()) add_member(body, db::column_text(st, 0), text_json(db::column_text(st, 1)));
    return body;
}

// The voucher's entries (each with its bills and cost-centre lines) and its
// inventory lines, whose "entry" is the position of their entry or -1.
void add_voucher_children(db::Database& database, UidMap& uids, std::int64_t id, Json& body) {
    // Filled in the order of the entries array; used below to find each entry's children and to
    // turn an inventory line's entry id into a position.
    std::vector<std::int64_t> entry_ids;
    Json entries = rows_to_json(database, uids, "entries", "voucher=? ORDER BY seq,id", id, {"voucher"}, &entry_ids);
    for (std::size_t k = 0; k < entry_ids.size(); ++k) {
        Json& e = entries.items[k];
        add_member(e, "bills", rows_to_json(database, uids, "bills", "entry=? ORDER BY id", entry_ids[k],
                                            {"voucher", "entry"}));
        add_member(e, "ccs", rows_to_json(database, uids, "cc_allocs", "entry=? ORDER BY id", entry_ids[k],
                                          {"entry"}));
    }
    add_member(body, "entries", std::move(entries));
    Json inv = rows_to_json(database, uids, "inv", "voucher=? ORDER BY seq,id", id, {"voucher", "entry"});
    // Must keep the same filter and order as the inventory query above, since the two results are
    // paired line by line.
    db::Statement st(database, "SELECT COALESCE(entry,0) FROM inv WHERE voucher=? ORDER BY seq,id");
    st.bind_int(id);
    for (Json& line : inv.items) {
        if (!st.step()) break;
        std::int64_t entry = sqlite3_column_int64(st, 0);
        std::int64_t pos = -1;
        // With entry ids 41, 42, 45, a line pointing to 45 gets position 2. A line with no entry
        // (0), or with an id not in the list, keeps -1.
        for (std::size_t k = 0; entry != 0 && k < entry_ids.size(); ++k)
            if (entry_ids[k] == entry) pos = static_cast<std::int64_t>(k);
        add_member(line, "entry", number_json(std::to_string(pos)));
    }
    add_member(body, "inv", std::move(inv));
}

}  // namespace

bool read_document(db::Database& database, UidMap& uids, const std::string& kind, const std::string& uid,
                   Json& out) {
    if (kind == meta_doc_kind) {
        out = meta_body(database);
        return true;
    }
    const SyncTable* t = find_kind(kind);
    if (!t) return false;
    const std::string table = t->table;
    std::int64_t id = uids.id_of(table, uid);
    if (id == 0) return false;
    // The row's uid is not in the body; it travels beside it in Doc::uid.
    Json rows = rows_to_json(database, uids, table, "id=?", id);
    if (rows.items.empty()) return false;
    out = std::move(rows.items.front());
    if (kind == "ledger") {
        // Only bills without a voucher belong to the ledger document; the others travel inside
        // their voucher's entries.
        add_member(out, "opening_bills",
                   rows_to_json(database, uids, "bills", "ledger=? AND voucher IS NULL ORDER BY id", id,
                                {"ledger", "voucher", "entry"}));
        add_member(out, "dim_openings",
                   rows_to_json(database, uids, "dim_openings", "ledger=? ORDER BY id", id, {"ledger"}));
    } else if (kind == "item") {
        add_member(out, "openings", rows_to_json(database, uids, "item_openings", "item=? ORDER BY id", id, {"item"}));
    } else if (kind == "budget") {
        add_member(out, "lines", rows_to_json(database, uids, "budget_lines", "budget=? ORDER BY id", id, {"budget"}));
    } else if (kind == "voucher") {
        add_voucher_children(database, uids, id, out);
    }
    return true;
}

// Bodies are read from the tables as they are now, not as they were when the entry was queued. The
// result can be empty although entries were read, so progress is judged by last_id, which is left
// untouched when the outbox is empty.
std::vector<Doc> read_outbox(db::Database& database, int limit, std::int64_t& last_id) {
    UidMap uids(database);
    std::vector<Doc> out;
    db::Statement st(database, "SELECT id,kind,uid,deleted FROM sync_outbox ORDER BY id LIMIT ?");
    st.bind_int(limit);
    while (st.step()) {
        // Set before the document is read, so an entry skipped below still counts as passed.
        last_id = sqlite3_column_int64(st, 0);
        Doc d;
        d.kind = db::column_text(st, 1);
        d.uid = db::column_text(st, 2);
        d.deleted = sqlite3_column_int64(st, 3) != 0;
        // The row of a deleted document is not looked up; kind and uid from the outbox are enough.
        if (d.deleted) d.body.type = Json::Object;
        else if (!read_document(database, uids, d.kind, d.uid, d.body)) continue;
        out.push_back(std::move(d));
    }
    return out;
}

}  // namespace docsync
