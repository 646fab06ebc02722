// The list of generated vouchers, by run: a heading per saved run (when it was
// saved, on which basis, for which dates, how many vouchers and their total)
// and a row per voucher that still exists; Enter opens the voucher.
#include "app/app.h"
#include "app/joins.h"
#include "autoentry/generated.h"
#include "autoentry/menu.h"
#include "books/books.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "ui/classic/menu.h"

namespace autoentry {

namespace {

std::string basis_text(const std::string& basis) {
    if (basis == "total") return "total amount";
    if (basis == "avg") return "amount a day";
    if (basis == "items") return "item list";
    if (basis == "receipts") return "receipts";
    return basis;
}

// The menu of the runs, read again whenever it is the top again (a voucher
// deleted from it leaves the list at once).
class GeneratedList : public MenuScreen {
public:
    void refresh() override {
        auto fresh = classic::make_menu(title_text, generated_rows(*app), false);
        items = std::move(fresh->items);
        if (current >= static_cast<int>(items.size()) || (current >= 0 && items[current].heading)) {
            current = 0;
            while (current < static_cast<int>(items.size()) && items[current].heading) ++current;
        }
    }
};

}  // namespace

MenuRows generated_rows(App& app) {
    Books& b = app.books;
    App* a = &app;
    MenuRows rows;
    for (const GenRun& run : generated_runs(b)) {
        rows.emplace_back("#" + run.at + "  " + basis_text(run.basis) + "  " + date_text(run.from) + " to " +
                              date_text(run.to) + "  " + int_text(run.count) + " voucher(s)  " +
                              format_paise(run.total),
                          nullptr);
        for (const GenVoucher& v : generated_vouchers(b, run.id)) {
            const Ledger* party = b.ledger_by_id(v.party);
            const std::int64_t id = v.voucher;
            rows.emplace_back(date_text(v.date) + "  " + v.vtype + " " + v.number + "  " +
                                  (party ? party->name : std::string()) + "  " + format_paise(v.amount),
                              [a, id] {
                                  if (auto s = make_voucher_screen(*a, "", id)) a->push(std::move(s));
                              });
        }
    }
    return rows;
}

void open_generated_list(App& app) {
    MenuRows rows = generated_rows(app);
    if (rows.empty()) {
        app.show_message("No generated voucher yet", true);
        return;
    }
    auto list = std::make_unique<GeneratedList>();
    static_cast<MenuScreen&>(*list) = *classic::make_menu("Generated vouchers", rows, false);
    app.push(std::move(list));
}

}  // namespace autoentry
