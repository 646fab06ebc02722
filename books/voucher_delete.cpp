// Removing and rewriting stored vouchers, the batch delete job, and the
// change history every write of the company books leaves.
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>

#include "books/books.h"
#include "books/bulk_delete.h"
#include "books/voucher_hooks.h"
#include "foundation/numbers.h"
#include "foundation/util.h"

void Books::log_history(const std::string& kind, const std::string& action, const std::string& name,
                        const std::string& info) noexcept {
    if (no_history) return;
    try {
        // What an import writes is recorded as imported, never left out.
        db::Statement st(db, "INSERT INTO history(kind,action,name,info,user) VALUES(?,?,?,?,?)");
        st.bind_text(kind).bind_text(importing ? std::string("Imported") : action).bind_text(name);
        st.bind_text(info).bind_text(history_user);
        st.run();
    } catch (...) {
        // A history failure never stops the change it describes.
    }
}

std::string Books::voucher_caption(std::int64_t id) {
    db::Statement st(db,
                     "SELECT v.vtype, COALESCE(t.name,''), COALESCE(v.number,''), v.date, v.party FROM vouchers v "
                     "LEFT JOIN vtypes t ON t.id=v.vtype WHERE v.id=?");
    st.bind_int(id);
    if (!st.step()) return {};
    std::string out = db::column_text(st, 1) + " No. " + db::column_text(st, 2) + "  " +
                      date_text(sqlite3_column_int(st, 3));
    if (const std::int64_t party = sqlite3_column_int64(st, 4); party != 0) out += "  " + ledger_name(party);
    return out;
}

std::map<std::string, std::function<void(Books&, std::int64_t)>>& voucher_delete_hooks() {
    static std::map<std::string, std::function<void(Books&, std::int64_t)>> hooks;
    return hooks;
}

std::function<std::int64_t(Books&, const std::vector<std::int64_t>&)>& voucher_linked_count() {
    static std::function<std::int64_t(Books&, const std::vector<std::int64_t>&)> count;
    return count;
}

std::string voucher_delete_question(Books& books, const std::vector<std::int64_t>& ids, const std::string& plain) {
    const auto& count = voucher_linked_count();
    const std::int64_t linked = count && !ids.empty() ? count(books, ids) : 0;
    if (linked <= 0) return plain;
    std::string head = plain;
    if (!head.empty() && head.back() == '?') head.pop_back();
    return head + (ids.size() > 1 ? " and their " : " and its ") + int_text(linked) +
           (linked == 1 ? " linked voucher?" : " linked vouchers?");
}

namespace {

// Removes the meta values kept per voucher id (its ITC mark "itc." + id, and
// what the modules above keep through voucher_delete_hooks): SQLite gives a
// deleted voucher's id to the next one saved, which must not inherit them.
// Runs inside the delete's savepoint.
void drop_voucher_meta(Books& books, std::int64_t id) {
    db::Statement st(books.db, "DELETE FROM meta WHERE k=?");
    st.bind_text("itc." + std::to_string(id));
    st.run();
    for (const auto& [name, hook] : voucher_delete_hooks()) hook(books, id);
}

}  // namespace

// The history row of a delete or cancel is written inside the change's own
// savepoint and only when a voucher was there: a failed change leaves no row
// claiming it happened, and an unknown id leaves no row at all.
void Books::delete_voucher(std::int64_t id) {
    if (rights_check) rights_check("delete_vouchers");
    db::Transaction tx(db);
    const std::string caption = voucher_caption(id);
    db::Statement st(db, "DELETE FROM vouchers WHERE id=?");
    st.bind_int(id);
    st.run();
    if (sqlite3_changes(db.handle()) > 0) {
        log_history("Voucher", "Deleted", caption, "");
        drop_voucher_meta(*this, id);
    }
    tx.commit();
}

void Books::cancel_voucher(std::int64_t id) {
    if (rights_check) rights_check("delete_vouchers");
    db::Transaction tx(db);
    const std::string caption = voucher_caption(id);
    db::Statement st(db, "UPDATE vouchers SET cancelled=1, altered=datetime('now','localtime') WHERE id=?");
    st.bind_int(id);
    st.run();
    if (sqlite3_changes(db.handle()) > 0) log_history("Voucher", "Cancelled", caption, "");
    tx.commit();
}

std::int64_t Books::ledger_use_count(std::int64_t ledger_id) {
    // Two searches by index, one for the party and one for the entries,
    // rather than one pass over every voucher.
    db::Statement st(db,
                     "SELECT COUNT(*) FROM (SELECT id FROM vouchers WHERE party=?1 UNION SELECT voucher FROM entries "
                     "WHERE ledger=?1)");
    st.bind_int(ledger_id);
    return st.step() ? sqlite3_column_int64(st, 0) : 0;
}

std::int64_t Books::renumber_vouchers(std::int64_t vtype_id, const std::string& old_prefix,
                                      const std::string& old_suffix) {
    if (rights_check) rights_check("alter_vouchers");
    const VoucherType* type = vtype_by_id(vtype_id);
    if (!type) return 0;
    const VoucherType t = *type;
    const int width = std::clamp(t.width, 0, 9);

    struct Change {
        std::int64_t id;
        std::int64_t party;
        std::string old_number;
        std::string new_number;
    };
    std::vector<Change> changes;
    // Every number the type's vouchers will carry afterwards -> the number it
    // was before. Two different old numbers meeting in one new number (12 and
    // 0012 both becoming 0012) would make a duplicate: refused before any write.
    std::map<std::string, std::string> final_numbers;
    {
        db::Statement st(db, "SELECT id, COALESCE(number,''), party FROM vouchers WHERE vtype=? ORDER BY date, id");
        st.bind_int(vtype_id);
        while (st.step()) {
            const std::int64_t id = sqlite3_column_int64(st, 0);
            const std::string number = db::column_text(st, 1);
            std::string next = number;
            if (const std::int64_t m = number_part(number, old_prefix, old_suffix); m >= 0) {
                char buf[40];
                std::snprintf(buf, sizeof buf, "%0*lld", width, static_cast<long long>(m));
                next = t.prefix + buf + t.suffix;
                if (next != number) changes.push_back({id, sqlite3_column_int64(st, 2), number, next});
            }
            auto [it, fresh] = final_numbers.emplace(next, number);
            if (!fresh && it->second != number)
                throw std::runtime_error("Cannot renumber: '" + it->second + "' and '" + number +
                                         "' would both become '" + next + "'");
        }
    }

    const bool order = is_order_base(t.base);
    const bool note = t.base == "Delivery Note" || t.base == "Receipt Note";
    db::Transaction tx(db);
    for (const Change& c : changes) {
        {
            db::Statement st(db, "UPDATE vouchers SET number=? WHERE id=?");
            st.bind_text(c.new_number).bind_int(c.id);
            st.run();
        }
        // Bills: the settlements made against this voucher's bill (Agst Ref
        // rows of other vouchers on a ledger where it raised that bill), then
        // its own rows. Other bills that merely share the name stay as they are.
        {
            db::Statement st(db,
                             "UPDATE bills SET name=? WHERE name=? AND kind='Agst Ref' AND voucher<>? AND ledger IN "
                             "(SELECT ledger FROM bills WHERE voucher=? AND name=?)");
            st.bind_text(c.new_number).bind_text(c.old_number).bind_int(c.id).bind_int(c.id).bind_text(c.old_number);
            st.run();
        }
        {
            db::Statement st(db, "UPDATE bills SET name=? WHERE voucher=? AND name=?");
            st.bind_text(c.new_number).bind_int(c.id).bind_text(c.old_number);
            st.run();
        }
        {
            db::Statement st(db, "UPDATE inv SET order_no=? WHERE order_no=? AND voucher=?");
            st.bind_text(c.new_number).bind_text(c.old_number).bind_int(c.id);
            st.run();
        }
        {
            db::Statement st(db, "UPDATE inv SET tracking_no=? WHERE tracking_no=? AND voucher=?");
            st.bind_text(c.new_number).bind_text(c.old_number).bind_int(c.id);
            st.run();
        }
        // Lines of the same party's vouchers that fill this order or follow
        // this note carry its number too.
        if (order) {
            db::Statement st(db,
                             "UPDATE inv SET order_no=? WHERE order_no=? AND voucher IN (SELECT v.id FROM vouchers v "
                             "JOIN vtypes t ON t.id=v.vtype WHERE v.party=? AND v.id<>? AND t.base NOT IN "
                             "('Sales Order','Purchase Order'))");
            st.bind_text(c.new_number).bind_text(c.old_number).bind_int(c.party).bind_int(c.id);
            st.run();
        } else if (note) {
            db::Statement st(db,
                             "UPDATE inv SET tracking_no=? WHERE tracking_no=? AND voucher IN (SELECT v.id FROM "
                             "vouchers v JOIN vtypes t ON t.id=v.vtype WHERE v.party=? AND v.id<>? AND t.base IN "
                             "('Sales','Purchase','Credit Note','Debit Note'))");
            st.bind_text(c.new_number).bind_text(c.old_number).bind_int(c.party).bind_int(c.id);
            st.run();
        }
    }
    const auto count = static_cast<std::int64_t>(changes.size());
    log_history("Voucher Type", "Renumbered", t.name,
                std::to_string(count) + " voucher(s) to prefix '" + t.prefix + "' suffix '" + t.suffix + "'");
    tx.commit();
    return count;
}

// ---------------------------------------------------------------------------
// BulkDelete

BulkDelete::BulkDelete(Books& b, std::vector<std::int64_t> list) : books(b), ids(std::move(list)) {
    if (books.rights_check) books.rights_check("delete_vouchers");
    tx = std::make_unique<db::Transaction>(books.db);
}

BulkDelete::~BulkDelete() { cancel(); }

bool BulkDelete::step(int n) {
    // Stopped (or already done): nothing more is deleted outside the job's
    // savepoint. A job whose savepoint SQLite undid by itself after a write
    // error refuses to go on.
    if (!tx) return false;
    if (!tx->active()) throw std::runtime_error(db::Database::lost_transaction_message);
    if (saved < ids.size() && n > 0) {
        db::Statement st(books.db, "DELETE FROM vouchers WHERE id=?");
        for (int i = 0; i < n && saved < ids.size(); ++i) {
            st.bind_int(ids[saved]);
            st.run();
            // Counted only once the delete ran: a failed one is tried again
            // (or the job dropped), never skipped.
            const int changed = sqlite3_changes(books.db.handle());
            if (changed > 0) drop_voucher_meta(books, ids[saved]);
            deleted += static_cast<std::size_t>(changed);
            ++saved;
        }
        if (saved < ids.size()) return true;
    }
    if (saved < ids.size()) return true;
    if (tx) {
        // The vouchers really deleted, not the ids given (some may be gone already).
        books.log_history("Voucher", "Deleted", std::to_string(deleted) + " vouchers", "selected in a register");
        tx->commit();
        tx.reset();
    }
    return false;
}

void BulkDelete::cancel() {
    if (!tx) return;
    tx.reset();
}
