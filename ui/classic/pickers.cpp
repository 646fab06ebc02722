// PickOne (one master of a kind, by name, handed on as its id) and TypePick
// (one of the voucher type names a caller offers). Both close themselves
// before they call back, so what the callback opens takes their place.
#include "ui/classic/pickers.h"

#include <sqlite3.h>

#include "app/app.h"
#include "books/books.h"
#include "foundation/db.h"
#include "foundation/text.h"
#include "ui/classic/navigation.h"

namespace {

// Ctrl and Alt are the only modifiers tested here.
bool plain(const Key& k) { return !k.ctrl && !k.alt; }

// A kind missing from this list leaves the cell's master field empty in PickOne::layout. The match
// is exact and case-sensitive.
bool openable_kind(const std::string& kind) {
    static const char* const kinds[] = {"ledger", "group", "item", "unit",     "godown", "sgroup",
                                        "category", "cc",  "employee", "vtype", "budget", "payhead"};
    for (const char* k : kinds)
        if (kind == k) return true;
    return false;
}

// Budgets are not kept in memory with the other masters: their id is read
// from the budgets table by name.
std::int64_t budget_id(Books& b, const std::string& name) {
    db::Statement st(b.db, "SELECT id FROM budgets WHERE name=?");
    st.bind_text(name);
    // No matching row gives 0, the same "none" value that lookup returns for the other kinds.
    return st.step() ? sqlite3_column_int64(st, 0) : 0;
}

}  // namespace

// ---- PickOne -----------------------------------------------------------------------

void PickOne::layout(std::vector<Cell>& out) {
    GoTo::layout(out);
    // The base layout has just appended the cell, so the last one is the one to adapt.
    Cell& c = out.back();
    c.label = title_text;
    App* a = app;
    const std::string k = kind;
    // The list function holds copies of the app pointer and the kind, not the picker itself.
    c.list = [a, k] { return a ? classic::master_list(*a, k) : std::vector<Opt>{}; };
    // Drops the 7 characters of "Select ", so "Select Ledger" gives "List of Ledger"; a title of 7
    // characters or fewer adds nothing.
    c.list_title = "List of " + (title_text.size() > 7 ? title_text.substr(7) : std::string());
    c.master = (openable_kind(kind) && app && app->has_right("manage_masters")) ? kind : std::string();
}

std::int64_t PickOne::lookup(App& app, const std::string& kind, const std::string& name) {
    Books& b = app.books;
    // Pay heads are looked up among the ledgers, as employees are among the cost centres below.
    if (kind == "ledger" || kind == "payhead") {
        const Ledger* l = b.ledger_by_name(name);
        return l ? l->id : 0;
    }
    if (kind == "group") {
        const Group* g = b.group_by_name(name);
        return g ? g->id : 0;
    }
    if (kind == "item") {
        const StockItem* i = b.item_by_name(name);
        return i ? i->id : 0;
    }
    if (kind == "cc" || kind == "employee") {
        const CostCentre* c = b.cost_centre_by_name(name);
        return c ? c->id : 0;
    }
    if (kind == "unit") {
        const Unit* u = b.unit_by_symbol(name);
        return u ? u->id : 0;
    }
    if (kind == "godown") {
        const Godown* g = b.godown_by_name(name);
        return g ? g->id : 0;
    }
    if (kind == "sgroup") {
        const StockGroup* g = b.stock_group_by_name(name);
        return g ? g->id : 0;
    }
    if (kind == "category") {
        // The one kind where a lookup can write: an unknown, non-blank name is saved as a new
        // category and its new id returned.
        if (const StockCategory* c = b.stock_category_by_name(name)) return c->id;
        if (trim(name).empty()) return 0;
        try {
            StockCategory c;
            c.name = name;
            return b.save_stock_category(c);
        } catch (const std::exception& ex) {
            // A failed save is shown here and ends as 0, so key() closes the picker without
            // calling on_pick.
            app.show_message(ex.what(), true);
            return 0;
        }
    }
    if (kind == "vtype") {
        const VoucherType* t = b.vtype_by_name(name);
        return t ? t->id : 0;
    }
    if (kind == "budget") return budget_id(b, name);
    return 0;
}

bool PickOne::key(const Key& k) {
    if (cells.empty()) focus_first();  // a key before the first paint
    if (!(k.ch == 0 && plain(k) && k.vk == plat::VK_RETURN)) return GoTo::key(k);
    // A refused commit keeps the picker open, and the key still counts as used.
    if (!commit(false)) return true;
    App* a = app;
    // Everything needed after pop() is copied or worked out first, because popping may destroy
    // this picker along with its text, kind and on_pick.
    const std::string name = text;
    const std::int64_t id = a->company_open ? lookup(*a, kind, name) : 0;
    std::function<void(std::int64_t)> picked = on_pick;
    a->pop();
    // An id of 0 (no company open, or no such master) closes the picker without a callback.
    if (id != 0 && picked) picked(id);
    return true;
}

// ---- TypePick ----------------------------------------------------------------------

void TypePick::layout(std::vector<Cell>& out) {
    GoTo::layout(out);
    Cell& c = out.back();
    c.label = "Voucher Type";
    c.list_title = "List of Voucher Types";
    // Reads names each time the list is asked for, so it follows later changes to that member.
    c.list = [this] {
        std::vector<Opt> o;
        for (const std::string& n : names) {
            Opt e;
            e.text = n;
            o.push_back(e);
        }
        return o;
    };
}

bool TypePick::key(const Key& k) {
    if (cells.empty()) focus_first();  // a key before the first paint
    if (k.ch == 0 && plain(k) && k.vk == plat::VK_RETURN) {
        // Enter on an empty text keeps the picker open.
        if (!commit(false) || text.empty()) return true;
        App* a = app;
        // Copied before pop() for the same reason as in PickOne::key.
        const std::string name = text;
        std::function<void(const std::string&)> picked = on_pick;
        a->pop();
        if (picked) picked(name);
        return true;
    }
    if (k.ch == 0 && plain(k) && k.vk == plat::VK_ESCAPE) {
        app->pop();
        return true;
    }
    // Remaining keys go straight to Editor and bypass GoTo::key, which is why Esc is handled
    // above.
    return Editor::key(k);
}
