// Applying an import plan: every good row saved through the books' own save
// paths in one savepoint (each master with its history row, plus one
// "Imported" row), and the preview's save action around it.
#include <stdexcept>

#include "app/app.h"
#include "books/books.h"
#include "books/master_batch.h"
#include "foundation/disk_fault.h"
#include "foundation/numbers.h"
#include "import_xl/plan.h"

namespace import_xl {

namespace {

void save_ledger_row(Books& books, const Row& row) {
    Ledger l = row.ledger;
    // An import never changes whether a ledger is one of the predefined ones.
    if (l.id != 0)
        if (const Ledger* held = books.ledger_by_id(l.id)) l.reserved = held->reserved;
    books.save_ledger(l);
}

void save_item_row(Books& books, const Row& row, std::int64_t godown) {
    StockItem it = row.item;
    if (!row.new_group.empty()) {
        if (const StockGroup* found = books.stock_group_by_name(row.new_group)) {
            it.grp = found->id;
        } else {
            StockGroup g;
            g.name = row.new_group;
            g.addable = true;
            it.grp = books.save_stock_group(g);
        }
    }
    if (!row.new_unit.empty()) {
        if (const Unit* found = books.unit_by_symbol(row.new_unit)) {
            it.unit = found->id;
        } else {
            Unit u;
            u.symbol = row.new_unit;
            u.formal = row.new_unit;
            it.unit = books.save_unit(u);
        }
    }
    std::optional<std::vector<ItemOpening>> openings;
    if (row.open_qty != 0 || row.open_value != 0) {
        ItemOpening o;
        o.godown = godown;
        o.qty = row.open_qty;
        o.rate = row.open_rate;
        o.amount = row.open_value;
        openings = std::vector<ItemOpening>{o};
    } else if (it.id == 0) {
        openings = std::vector<ItemOpening>{};
    }
    books.save_item(it, openings);
}

}  // namespace

int apply_plan(Books& books, const Plan& plan) {
    // The batch is made before the savepoint, so its closing reload reads the
    // lists after a failed import has been rolled back.
    MasterBatch batch(books);
    db::Transaction tx(books.db);
    const bool ledgers = plan.kind == "ledgers";
    // Opening stock goes to the first godown by name, as the lists hold them.
    const std::int64_t godown = books.godowns.empty() ? 0 : books.godowns.front().id;
    int saved = 0;
    for (const Row& row : plan.rows) {
        if (row.action == "Error") continue;
        try {
            if (ledgers)
                save_ledger_row(books, row);
            else
                save_item_row(books, row, godown);
        } catch (const db::DiskFault& fault) {
            db::rethrow_told(fault, "The workbook's rows were not imported", "this company", "import it again");
        } catch (const std::exception& e) {
            throw std::runtime_error("Row " + std::to_string(row.number) + " (" + row.name + "): " + e.what());
        }
        ++saved;
    }
    books.log_history(ledgers ? "Ledger" : "Stock Item", "Imported", std::to_string(saved) + " from Excel", "");
    tx.commit();
    return saved;
}

std::function<void()> plan_save_action(App& app, std::shared_ptr<Plan> plan, Screen* preview) {
    const bool items = plan->kind == "items";
    return [&app, plan = std::move(plan), preview, items] {
        int good = 0;
        for (const Row& row : plan->rows)
            if (row.action == "Create" || row.action == "Alter") ++good;
        if (good == 0) throw std::runtime_error("No row can be saved - correct the errors in the sheet and import again");
        app.require_right("manage_masters");
        const int saved = apply_plan(app.books, *plan);
        // Taken off the stack wherever it stands; remove_screen refreshes the new top.
        if (!app.remove_screen(preview))
            if (Screen* top = app.top_screen()) top->refresh();
        app.show_message(int_text(saved) + (items ? " stock item(s)" : " ledger(s)") + " imported from Excel");
        if (!app.online_company.id.empty()) app.sync_now();
        // Openings of the items imported drop every stock edge.
        if (items) app.offer_stock_edge_fill();
    };
}

}  // namespace import_xl
