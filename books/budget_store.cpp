// Reading and writing budgets with their lines.
#include "books/budget_store.h"

#include <sqlite3.h>

#include <stdexcept>

#include "books/books.h"
#include "foundation/db.h"

// Moves a whole budget between a BudgetRecord and its rows: one in budgets, plus one in
// budget_lines for each line. Loading returns false before touching the record when the id is
// unknown, and otherwise replaces its old lines. Saving takes id 0 as a new budget and leaves the
// caller's record unchanged, so the id to keep is the returned one.
bool load_budget(Books& books, std::int64_t id, BudgetRecord& out) {
    db::Statement st(books.db, "SELECT name,from_d,to_d FROM budgets WHERE id=?");
    st.bind_int(id);
    if (!st.step()) return false;
    out.id = id;
    out.name = db::column_text(st, 0);
    out.from = sqlite3_column_int(st.get(), 1);
    out.to = sqlite3_column_int(st.get(), 2);
    out.lines.clear();
    db::Statement ls(books.db, "SELECT kind,ref,btype,amount FROM budget_lines WHERE budget=? ORDER BY id");
    ls.bind_int(id);
    while (ls.step()) {
        BudgetLine l;
        l.kind = db::column_text(ls, 0);
        l.ref = sqlite3_column_int64(ls.get(), 1);
        l.btype = db::column_text(ls, 2);
        l.amount = sqlite3_column_int64(ls.get(), 3);
        out.lines.push_back(l);
    }
    return true;
}

std::int64_t save_budget(Books& books, const BudgetRecord& b) {
    if (books.rights_check) books.rights_check("manage_masters");
    {
        // Excluding the budget's own id lets it keep its name. NOCASE folds ASCII letters only:
        // "Plan" clashes with "PLAN".
        db::Statement st(books.db, "SELECT COUNT(*) FROM budgets WHERE name=? COLLATE NOCASE AND id<>?");
        st.bind_text(b.name).bind_int(b.id);
        if (st.step() && sqlite3_column_int64(st.get(), 0) > 0)
            throw std::runtime_error("Budget '" + b.name + "' already exists");
    }
    std::int64_t id = b.id;
    db::Transaction tx(books.db);
    if (id) {
        db::Statement up(books.db, "UPDATE budgets SET name=?,from_d=?,to_d=? WHERE id=?");
        up.bind_text(b.name).bind_int(b.from).bind_int(b.to).bind_int(id);
        up.run();
        // SQLite counts matched rows even when no value changes, so 0 means no such id. The DELETE
        // below resets this count.
        if (sqlite3_changes(books.db.handle()) == 0) throw std::runtime_error("Budget not found");
        db::Statement del(books.db, "DELETE FROM budget_lines WHERE budget=?");
        del.bind_int(id);
        del.run();
    } else {
        db::Statement ins(books.db, "INSERT INTO budgets(name,from_d,to_d) VALUES(?,?,?)");
        ins.bind_text(b.name).bind_int(b.from).bind_int(b.to);
        ins.run();
        // Must be read before the line inserts, which replace it with their own row ids.
        id = sqlite3_last_insert_rowid(books.db.handle());
    }
    db::Statement line(books.db, "INSERT INTO budget_lines(budget,kind,ref,cc,btype,amount) VALUES(?,?,?,0,?,?)");
    for (const BudgetLine& l : b.lines) {
        line.bind_int(id).bind_text(l.kind).bind_int(l.ref).bind_text(l.btype).bind_int(l.amount);
        line.run();
    }
    // A throw before this point rolls back, restoring the deleted lines.
    tx.commit();
    return id;
}
