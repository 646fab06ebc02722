// Applying received documents: each matched with a local row by uid (or by
// name for a new uid), written with its child rows inside its own savepoint,
// the whole batch in one savepoint with the change log silenced.
#include "online/apply.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

#include "books/books.h"
#include "books/sync_log.h"
#include "foundation/db.h"
#include "online/row_writer.h"

namespace docsync {

namespace {

// Null for a kind that is not in the table list. apply_document turns that into an exception,
// while apply_one just skips its cache clean-up.
const SyncTable* table_of_kind(const std::string& kind) {
    for (const SyncTable& t : sync_tables())
        if (kind == t.kind) return &t;
    return nullptr;
}

// A member's text for meta values and name matching: strings and numbers as
// their text, true and false as words, anything else empty.
std::string member_text(const Json& v) {
    if (v.type == Json::String || v.type == Json::Number || v.type == Json::Bool) return v.as_text();
    return {};
}

// The "entry" member of an inventory line as an integer.
std::int64_t entry_position(const Json& v) {
    switch (v.type) {
    case Json::Bool: return v.flag ? 1 : 0;
    case Json::Number: {
        std::int64_t n = 0;
        const std::string& t = v.text;
        // Plain digits are parsed as an integer, which keeps them exact. Text with a point or an
        // exponent, or too large for 64 bits, goes on to the double below.
        if (t.find_first_of(".eE") == std::string::npos &&
            std::from_chars(t.data(), t.data() + t.size(), n).ec == std::errc())
            return n;
        double d = std::strtod(t.c_str(), nullptr);
        // The bound keeps the cast within the 64-bit range: "1e2" gives 100 and "2.7" gives 2,
        // while "1e20" gives 0.
        return std::isfinite(d) && std::fabs(d) < 9e18 ? static_cast<std::int64_t>(d) : 0;
    }
    case Json::String: {
        std::int64_t n = 0;
        const std::string& t = v.text;
        // Parsing stops at the first character that is not part of the number, so "3x" gives 3;
        // text with no leading number gives 0.
        return std::from_chars(t.data(), t.data() + t.size(), n).ec == std::errc() ? n : 0;
    }
    // Zero is also a real position, so a line whose entry has another type is tied to the first
    // entry of the voucher.
    default: return 0;
    }
}

// Runs a statement whose single placeholder is a row id.
void run_id(db::Database& database, const std::string& sql, std::int64_t id) {
    db::Statement st(database, sql);
    st.bind_int(id);
    st.run();
}

void set_meta_value(db::Database& database, const std::string& key, const std::string& value) {
    db::Statement st(database, "INSERT INTO meta(k,v) VALUES(?,?) ON CONFLICT(k) DO UPDATE SET v=excluded.v");
    st.bind_text(key).bind_text(value);
    st.run();
}

// Keys that stay local: "today" and whatever starts with "sync_" or "cfg.". A received value for
// one of them is passed over, so this database keeps its own.
bool meta_key_synced(const std::string& k) {
    return k != "today" && k.compare(0, 5, "sync_") != 0 && k.compare(0, 4, "cfg.") != 0;
}

// Each element of body[array] as a child row of `table` linked by `fixed`.
void insert_children(db::Database& database, UidMap& uids, const Json& body, const std::string& array,
                     const std::string& table, const FixedColumns& fixed, const std::set<std::string>& leave_out) {
    for (const Json& row : body.get(array).items) write_synced_row(database, uids, table, row, fixed, leave_out, {});
}

// Child rows are not compared with the old ones: the parent's existing rows are deleted and the
// document's are inserted, so applying a document again does not double them. The parent row must
// already exist, since r links the children to it. Kinds without a branch here have no child rows
// to replace.
void replace_children(db::Database& database, UidMap& uids, const std::string& kind, const Json& body,
                      std::int64_t r) {
    if (kind == "ledger") {
        // Only bills without a voucher are the ledger's own opening bills. Those with a voucher
        // belong to that voucher's document and must survive a change of the ledger.
        run_id(database, "DELETE FROM bills WHERE ledger=? AND voucher IS NULL", r);
        insert_children(database, uids, body, "opening_bills", "bills", {{"ledger", r}}, {"voucher", "entry"});
        run_id(database, "DELETE FROM dim_openings WHERE ledger=?", r);
        insert_children(database, uids, body, "dim_openings", "dim_openings", {{"ledger", r}}, {});
    } else if (kind == "item") {
        run_id(database, "DELETE FROM item_openings WHERE item=?", r);
        insert_children(database, uids, body, "openings", "item_openings", {{"item", r}}, {});
    } else if (kind == "budget") {
        run_id(database, "DELETE FROM budget_lines WHERE budget=?", r);
        insert_children(database, uids, body, "lines", "budget_lines", {{"budget", r}}, {});
    } else if (kind == "voucher") {
        // Inventory lines and bills hold entry ids, so they are removed before the entries they
        // point to.
        run_id(database, "DELETE FROM inv WHERE voucher=?", r);
        run_id(database, "DELETE FROM bills WHERE voucher=?", r);
        run_id(database, "DELETE FROM entries WHERE voucher=?", r);
        // Local ids of the entries in document order. An inventory line names its entry by
        // position in that array, since the local id is not known until the entry is written.
        std::vector<std::int64_t> entry_ids;
        for (const Json& e : body.get("entries").items) {
            // "bills" and "ccs" are nested arrays, not columns of entries; they are written as
            // rows of their own once the entry's id is known.
            std::int64_t id = write_synced_row(database, uids, "entries", e, {{"voucher", r}}, {"bills", "ccs"}, {});
            entry_ids.push_back(id);
            for (const Json& b : e.get("bills").items)
                write_synced_row(database, uids, "bills", b, {{"voucher", r}, {"entry", id}}, {}, {});
            for (const Json& c : e.get("ccs").items)
                write_synced_row(database, uids, "cc_allocs", c, {{"entry", id}}, {}, {});
        }
        for (const Json& line : body.get("inv").items) {
            std::int64_t pos = entry_position(line.get("entry"));
            // With entries written as ids 41, 42 and 43, position 1 links the line to 42. Position
            // 3 or -1 matches none, so the line is written with its voucher alone and its "entry"
            // member is left out.
            if (pos >= 0 && pos < static_cast<std::int64_t>(entry_ids.size()))
                write_synced_row(database, uids, "inv", line, {{"voucher", r}, {"entry", entry_ids[pos]}}, {}, {});
            else
                write_synced_row(database, uids, "inv", line, {{"voucher", r}}, {"entry"}, {});
        }
    }
}

// Walks the same nesting as the voucher branch of replace_children, but only checks, so that a
// voucher can be put off before anything of it is written.
bool voucher_children_resolvable(UidMap& uids, const Json& body) {
    for (const Json& e : body.get("entries").items) {
        if (!refs_resolvable(uids, "entries", e)) return false;
        if (!children_resolvable(uids, e, "bills", "bills")) return false;
        if (!children_resolvable(uids, e, "ccs", "cc_allocs")) return false;
    }
    return children_resolvable(uids, body, "inv", "inv");
}

}  // namespace

// apply_documents walks this list forwards for writing and backwards for deleting, and visits no
// kind outside it. A new kind therefore needs a place here, after the kinds it refers to.
const std::vector<std::string>& apply_order() {
    static const std::vector<std::string> order = {"meta", "group",  "dim",  "vtype", "unit",   "sgroup",
                                                   "godown", "cc", "ledger", "item", "budget", "voucher"};
    return order;
}

bool refs_resolvable(UidMap& uids, const std::string& table, const Json& row) {
    for (const auto& [column, target] : ref_columns(table)) {
        const Json& v = row.get(column);
        // A missing or empty reference has nothing to wait for and does not hold the row back.
        if (v.type != Json::String || v.text.empty()) continue;
        // The table to look in can depend on the row itself, so the row is passed along with the
        // target. An id of 0 means no local row has this uid.
        if (uids.id_of(ref_table_for(target, row), v.text) == 0) return false;
    }
    return true;
}

bool children_resolvable(UidMap& uids, const Json& body, const std::string& array, const std::string& table) {
    for (const Json& row : body.get(array).items)
        if (!refs_resolvable(uids, table, row)) return false;
    return true;
}

bool apply_document(db::Database& database, UidMap& uids, const Doc& doc, bool force, ApplyResult& result) {
    if (doc.kind == meta_doc_kind) {
        // Keys are added or overwritten one by one; a key absent from the document keeps its local
        // value.
        for (const auto& [key, value] : doc.body.members)
            if (meta_key_synced(key)) set_meta_value(database, key, member_text(value));
        ++result.applied;
        return true;
    }
    const SyncTable* t = table_of_kind(doc.kind);
    if (!t) throw std::runtime_error("unknown document kind " + doc.kind);
    const std::string table = t->table;
    std::int64_t id = uids.id_of(table, doc.uid);
    if (doc.deleted) {
        // The row is already gone, which is the wanted state, so this succeeds without being
        // counted as a deletion.
        if (id == 0) return true;
        if (doc.kind == "ledger") run_id(database, "DELETE FROM bills WHERE ledger=? AND voucher IS NULL", id);
        run_id(database, "DELETE FROM \"" + table + "\" WHERE id=?", id);
        // The cache must drop the pair along with the row, or a later lookup would return the id
        // of a deleted row.
        uids.forget(table, doc.uid, id);
        ++result.deleted;
        return true;
    }
    // The checks stand before the first write, so a false return leaves the database as it was and
    // the document can be tried again. With force they are skipped.
    if (!force) {
        if (!refs_resolvable(uids, table, doc.body)) return false;
        bool ok = true;
        if (doc.kind == "ledger") ok = children_resolvable(uids, doc.body, "opening_bills", "bills");
        else if (doc.kind == "item") ok = children_resolvable(uids, doc.body, "openings", "item_openings");
        else if (doc.kind == "budget") ok = children_resolvable(uids, doc.body, "lines", "budget_lines");
        else if (doc.kind == "voucher") ok = voucher_children_resolvable(uids, doc.body);
        if (!ok) return false;
    }
    // The uid is unknown here, but a local row may carry the same name. That row takes over the
    // document's uid and is then updated, instead of a second row being inserted: a group found by
    // name as id 7 stays id 7, and rows pointing to it remain linked. An empty name_column turns
    // this matching off.
    if (id == 0 && *t->name_column) {
        const std::string name_column = t->name_column;
        db::Statement st(database, "SELECT id FROM \"" + table + "\" WHERE \"" + name_column + "\"=?");
        st.bind_text(member_text(doc.body.get(name_column)));
        std::int64_t found = st.step() ? sqlite3_column_int64(st, 0) : 0;
        if (found != 0) {
            db::Statement up(database, "UPDATE \"" + table + "\" SET uid=? WHERE id=?");
            up.bind_text(doc.uid).bind_int(found);
            up.run();
            uids.remember(table, doc.uid, found);
            id = found;
        }
    }
    if (id != 0) {
        write_synced_row(database, uids, table, id, doc.body, {});
    } else {
        id = write_synced_row(database, uids, table, doc.body, {}, {}, doc.uid);
        uids.remember(table, doc.uid, id);
    }
    // Comes last because the children need the parent's id, which for a new row exists only after
    // the insert.
    replace_children(database, uids, doc.kind, doc.body, id);
    ++result.applied;
    return true;
}

namespace {

// One document inside its own savepoint; a failure is rolled back and noted.
// Returns false only for "not yet".
bool apply_one(db::Database& database, UidMap& uids, const Doc& doc, bool force, ApplyResult& result) {
    exec_sql(database, "SAVEPOINT one");
    try {
        bool done = apply_document(database, uids, doc, force, result);
        // Also reached for "not yet", where the savepoint holds no changes.
        exec_sql(database, "RELEASE one");
        return done;
    } catch (const db::Stopped&) {
        // A stop is not the fault of one document: it passes on to apply_documents, which rolls
        // back the whole batch.
        throw;
    } catch (const std::exception& e) {
        // ROLLBACK TO undoes the changes but leaves the savepoint open, so it has to be released
        // as well.
        exec_sql(database, "ROLLBACK TO one; RELEASE one");
        // The uid cache may hold rows the rollback took away: forget this document's row.
        if (const SyncTable* t = table_of_kind(doc.kind)) {
            std::int64_t id = uids.id_of(t->table, doc.uid);
            if (id != 0) uids.forget(t->table, doc.uid, id);
        }
        result.errors.push_back(doc.kind + " " + doc.uid + ": " + e.what());
        result.failed.emplace_back(doc.kind, doc.uid);
        // Zero means no failed revision so far. Failures at revisions 12, 9 and 15 leave 9 here.
        if (doc.rev > 0 && (result.lowest_failed_rev == 0 || doc.rev < result.lowest_failed_rev))
            result.lowest_failed_rev = doc.rev;
        // A failed document counts as dealt with, so the loop in apply_documents does not try it
        // again.
        return true;
    }
}

}  // namespace

ApplyResult apply_documents(db::Database& database, const std::vector<Doc>& docs) {
    // Keys that have a row in sync_outbox. Received documents for them are skipped, so the local
    // version is not overwritten.
    std::set<std::pair<std::string, std::string>> pending;
    {
        db::Statement st(database, "SELECT kind,uid FROM sync_outbox");
        while (st.step()) pending.emplace(db::column_text(st, 0), db::column_text(st, 1));
    }
    // The last document of each (kind, uid) counts.
    std::map<std::pair<std::string, std::string>, const Doc*> latest;
    // The map keeps pointers into docs, which outlives them for the length of this call.
    for (const Doc& d : docs) latest[{d.kind, d.uid}] = &d;
    // Rows are written kind by kind in apply order; deletions come after
    // them in the reverse order, so a row goes only once nothing refers to it
    // any more (a voucher before its ledger, a ledger moved out before its
    // group goes).
    std::map<std::string, std::vector<const Doc*>> by_kind, deletions;
    // A meta document goes with the writes even when marked deleted, as its kind has no row to
    // delete.
    for (const auto& [key, d] : latest)
        if (!pending.count(key)) (d->deleted && d->kind != meta_doc_kind ? deletions : by_kind)[d->kind].push_back(d);

    ApplyResult result;
    UidMap uids(database);
    exec_sql(database, "SAVEPOINT docsync");
    try {
        set_sync_applying(database, true);
        for (const std::string& kind : apply_order()) {
            auto it = by_kind.find(kind);
            if (it == by_kind.end()) continue;
            std::vector<const Doc*> todo = it->second;
            // The map delivered the documents in uid order; within a kind they are applied by
            // rising revision.
            std::stable_sort(todo.begin(), todo.end(), [](const Doc* a, const Doc* b) { return a->rev < b->rev; });
            bool progress = true;
            // Rows of one kind can refer to each other, so passes repeat while at least one
            // document gets through. If A needs B and B needs C, tried in that order, the first
            // pass writes C, the second B and the third A. A pass without progress ends the loop.
            while (!todo.empty() && progress) {
                progress = false;
                std::vector<const Doc*> later;
                for (const Doc* d : todo) {
                    if (apply_one(database, uids, *d, false, result)) progress = true;
                    else later.push_back(d);
                }
                todo.swap(later);
            }
            // What is left waits for a row that did not arrive, or for each other in a circle. It
            // is written with the reference checks off.
            for (const Doc* d : todo) apply_one(database, uids, *d, true, result);
        }
        for (auto kind = apply_order().rbegin(); kind != apply_order().rend(); ++kind) {
            auto it = deletions.find(*kind);
            if (it == deletions.end()) continue;
            for (const Doc* d : it->second) apply_one(database, uids, *d, true, result);
        }
        // Cleared before the release, so the flag and the applied rows take effect together.
        set_sync_applying(database, false);
        exec_sql(database, "RELEASE docsync");
    } catch (...) {
        // The flag is cleared again after the rollback. A failure in this clean-up is swallowed so
        // that the caller receives the exception that ended the batch.
        try {
            exec_sql(database, "ROLLBACK TO docsync; RELEASE docsync");
            set_sync_applying(database, false);
        } catch (...) {
        }
        throw;
    }
    return result;
}

ApplyResult apply_documents(Books& books, const std::vector<Doc>& docs) { return apply_documents(books.db, docs); }

}  // namespace docsync
