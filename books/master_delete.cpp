// Deleting a master of any kind after the checks that it is no longer used.
#include <sqlite3.h>

#include <stdexcept>

#include "books/books.h"
#include "books/text_util.h"

namespace {

// One COUNT(*) query with the id bound to its first parameter.
bool used(Books& b, const char* sql, std::int64_t id) { return db::query_int(b.db, sql, id, true) > 0; }

// The message is a ready string, so it is built before the test is made, even when nothing is
// refused. A message that reads through a pointer therefore needs an earlier refuse_if that has
// already ruled out null.
void refuse_if(bool condition, const std::string& message) {
    if (condition) throw std::runtime_error(message);
}

}  // namespace

// The kind picks one branch, which runs its checks and fills the list of statements. Nothing is
// written until the checks have passed, and a refusal leaves as a std::runtime_error with the
// database and the lists untouched.
void Books::delete_master(const std::string& kind, std::int64_t id) {
    // Nothing is read back from this call, so only an exception thrown by it can stop the
    // deletion.
    if (rights_check) rights_check("manage_masters");

    std::string word = kind;
    std::string name;
    // The statements that remove the master, in order; the last one removes
    // the master's own row.
    std::vector<const char*> deletes;

    if (kind == "ledger") {
        const Ledger* l = ledger_by_id(id);
        word = "Ledger";
        name = l ? l->name : std::string();
        // An id that names no ledger gets the same refusal as a reserved one. The null test comes
        // first so that l->reserved is not read through a null pointer.
        refuse_if(!l || l->reserved, "This ledger cannot be deleted");
        refuse_if(used(*this, "SELECT COUNT(*) FROM entries WHERE ledger=?", id) ||
                      used(*this, "SELECT COUNT(*) FROM vouchers WHERE party=?", id),
                  "Ledger has vouchers; it cannot be deleted");
        // Bills that hang on a voucher are left out here; only those without one, the opening
        // bills, go with the ledger, and they go before its own row.
        deletes = {"DELETE FROM bills WHERE ledger=? AND voucher IS NULL", "DELETE FROM ledgers WHERE id=?"};
    } else if (kind == "group") {
        const Group* g = group_by_id(id);
        word = "Group";
        name = g ? g->name : std::string();
        refuse_if(!g || g->reserved, "Reserved groups cannot be deleted");
        // Empty means neither ledgers directly in the group nor groups directly below it, so a
        // tree has to be deleted from its leaves upwards.
        refuse_if(used(*this, "SELECT COUNT(*) FROM ledgers WHERE grp=?", id) ||
                      used(*this, "SELECT COUNT(*) FROM groups WHERE parent=?", id),
                  "Group is not empty; it cannot be deleted");
        deletes = {"DELETE FROM groups WHERE id=?"};
    } else if (kind == "item") {
        const StockItem* it = item_by_id(id);
        word = "Stock Item";
        name = it ? it->name : std::string();
        refuse_if(used(*this, "SELECT COUNT(*) FROM inv WHERE item=?", id),
                  "Stock item has vouchers; it cannot be deleted");
        deletes = {"DELETE FROM items WHERE id=?"};
    } else if (kind == "vtype") {
        const VoucherType* t = vtype_by_id(id);
        word = "Voucher Type";
        name = t ? t->name : std::string();
        refuse_if(used(*this, "SELECT COUNT(*) FROM vouchers WHERE vtype=?", id), "Voucher type has vouchers");
        // A type counts as predefined when its name equals its base, ignoring ASCII case: "sales"
        // over the base "Sales" is refused, while "Counter" over the same base passes.
        refuse_if(!t || bk::ascii_lower(t->name) == bk::ascii_lower(t->base),
                  "Predefined voucher types cannot be deleted");
        deletes = {"DELETE FROM vtypes WHERE id=?"};
    } else if (kind == "dim") {
        // Ids below 1 are not looked up and end as "Not found". Godowns store 0 where they have no
        // branch or tender, so the queries below would match such rows for id 0.
        const Dim* d = id >= 1 ? dim_by_id(id) : nullptr;
        // This has to stay a separate step ahead of the others, because the messages below read
        // d->dkind whether or not they are used.
        refuse_if(!d, "Not found");
        word = d->dkind;
        name = d->name;
        // Branches and tenders share one id space, so both columns are compared.
        refuse_if(used(*this, "SELECT COUNT(*) FROM vouchers WHERE ?1 IN (branch, tender)", id),
                  d->dkind + " has entries; it cannot be deleted");
        refuse_if(used(*this, "SELECT COUNT(*) FROM godowns WHERE ?1 IN (branch, tender)", id),
                  "Godowns belong to this " + bk::ascii_lower(d->dkind) + "; move them first");
        refuse_if(used(*this, "SELECT COUNT(*) FROM dims WHERE branch=?", id),
                  "Tenders belong to this branch; move them first");
        // The opening shares belong to their ledgers' documents: touch those
        // ledgers so the change log records them.
        deletes = {"UPDATE ledgers SET opening=opening WHERE id IN (SELECT ledger FROM dim_openings WHERE dim=?)",
                   "DELETE FROM dim_openings WHERE dim=?", "DELETE FROM dims WHERE id=?"};
    } else if (kind == "unit") {
        refuse_if(used(*this, "SELECT COUNT(*) FROM items WHERE unit=?", id), "Unit is used by stock items");
        deletes = {"DELETE FROM units WHERE id=?"};
    } else if (kind == "sgroup") {
        refuse_if(used(*this, "SELECT COUNT(*) FROM items WHERE grp=?", id) ||
                      used(*this, "SELECT COUNT(*) FROM stock_groups WHERE parent=?", id),
                  "Stock group is not empty");
        deletes = {"DELETE FROM stock_groups WHERE id=?"};
    } else if (kind == "category") {
        const StockCategory* c = stock_category_by_id(id);
        // The name is bound in the query below, so a missing category must be refused before that.
        refuse_if(!c, "Stock category not found");
        refuse_if(used(*this, "SELECT COUNT(*) FROM stock_cats WHERE parent=?", id),
                  "Stock category has categories under it");
        {
            // Items hold their category as text and not as an id, so used() cannot answer this. An
            // item marked "spices" keeps the category "Spices" in use.
            db::Statement st(db, "SELECT COUNT(*) FROM items WHERE category=? COLLATE NOCASE");
            st.bind_text(c->name);
            refuse_if(st.step() && sqlite3_column_int64(st, 0) > 0, "Stock category is used by stock items");
        }
        deletes = {"DELETE FROM stock_cats WHERE id=?"};
    } else if (kind == "godown") {
        refuse_if(used(*this, "SELECT COUNT(*) FROM inv WHERE godown=?", id) ||
                      used(*this, "SELECT COUNT(*) FROM item_openings WHERE godown=?", id),
                  "Godown has stock entries");
        // The count comes from the list in memory. With two godowns one may go; with one left the
        // deletion is refused.
        refuse_if(godowns.size() <= 1, "At least one godown is required");
        deletes = {"DELETE FROM godowns WHERE id=?"};
    } else if (kind == "cc") {
        refuse_if(used(*this, "SELECT COUNT(*) FROM cc_allocs WHERE cc=?", id) ||
                      used(*this, "SELECT COUNT(*) FROM cost_centres WHERE parent=?", id),
                  "Cost centre is in use");
        deletes = {"DELETE FROM cost_centres WHERE id=?"};
    } else if (kind == "budget") {
        deletes = {"DELETE FROM budgets WHERE id=?"};
    } else {
        // Thrown before the transaction opens, so an unknown kind changes nothing.
        throw std::runtime_error("Unknown kind of master: " + kind);
    }

    // The master and everything that goes with it (opening bills, dim
    // openings, and the rows the schema deletes in cascade) go together or
    // not at all.
    {
        db::Transaction tx(db);
        bool removed = false;
        // Each statement takes the id as its single parameter, and removed is overwritten on each
        // pass. For a dim, the update and the deletion of openings may or may not touch rows, but
        // only the result of the last statement, on dims, is kept. That is why the master's own
        // row must come last in the list.
        for (const char* sql : deletes) {
            db::Statement st(db, sql);
            st.bind_int(id);
            st.run();
            // sqlite3_changes speaks of the latest statement alone and leaves out rows removed by
            // cascade, so it is read straight after the run.
            removed = sqlite3_changes(db.handle()) > 0;
        }
        // An id that named no row deleted nothing, and no history claims it did.
        if (removed) log_history(word, "Deleted", name, "");
        tx.commit();
    }
    // The pointers found in the branches above point into the old lists and must not be used after
    // this reload.
    load_masters();
}
