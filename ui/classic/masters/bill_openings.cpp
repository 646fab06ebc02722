// The opening bill-wise allocations of a ledger: a grid of bills (name, due
// date, amount, side) that the ledger form shares with its save.
#include "app/app.h"
#include "foundation/numbers.h"
#include "ui/classic/commit_rules.h"
#include "ui/classic/grid_popup.h"
#include "ui/classic/masters/amounts.h"
#include "ui/classic/masters/ledger_form.h"

namespace classic::masters {

namespace {

// The signed total of the grid's rows, kept wide so that no sum can wrap.
__int128 grid_total(GridPopup& g) {
    // A row that does not read counts as 0, so the total can be shown while amounts are still
    // being typed. Any side other than "Cr" counts as debit, which is positive.
    __int128 total = 0;
    for (std::size_t i = 0; i < g.rows.size(); ++i) {
        const long long amt = parse_amount(g.cell_text(static_cast<int>(i), "amt"));
        total += g.cell_text(static_cast<int>(i), "side") == "Cr" ? -static_cast<__int128>(amt) : amt;
    }
    return total;
}

// The bounds are symmetric and inside the 64-bit range, so the footer can negate the result
// without overflow.
std::int64_t clamp64(__int128 v) {
    constexpr std::int64_t hi = 9'000'000'000'000'000'000LL;
    return v > hi ? hi : v < -hi ? -hi : static_cast<std::int64_t>(v);
}

}  // namespace

// Opens nothing unless the ledger is bill-wise and has an opening amount. The form must outlive
// the grid, because the footer reads its values at each paint; shared is held by the accept
// callback itself.
void open_bill_openings(App& app, FormEditor& form, const std::shared_ptr<LedgerShared>& shared) {
    if (form.values["billwise"] != "Yes" || form.values["open"].empty()) return;
    auto grid = std::make_unique<GridPopup>();
    GridPopup* g = grid.get();
    grid->title_text = "Opening bill-wise allocations for " + form.values["name"];
    // Esc leaves the allocations as they were.
    grid->esc = GridPopup::EscAction::Discard;
    grid->cols.push_back(GridCol{"name", "Name", kText, 180, 'l'});
    grid->cols.push_back(GridCol{"due", "Due Date", kDate, 110, 'l'});
    grid->cols.push_back(GridCol{"amt", "Amount", kAmount, 140, 'r'});
    GridCol side{"side", "Dr/Cr", kList, 50, 'l'};
    side.list = [](int) { return dr_cr_opts(); };
    side.list_title = "Dr/Cr";
    grid->cols.push_back(side);
    for (const BillAlloc& ba : shared->bills) {
        std::map<std::string, std::string> row;
        row["name"] = ba.name;
        row["due"] = ba.due ? stored_date_text(ba.due) : std::string();
        // The sign moves into the side column: -125000 paise becomes an amount of 1,250.00 with
        // "Cr". Accepting turns it back into a signed amount.
        row["amt"] = format_paise(ba.amount < 0 ? -ba.amount : ba.amount, true);
        row["side"] = ba.amount < 0 ? "Cr" : "Dr";
        grid->rows.push_back(row);
    }
    // With no bills yet, one line takes the whole opening amount and its side, so accepting at
    // once allocates it in full.
    if (shared->bills.empty())
        grid->rows.push_back({{"name", "Opening"}, {"amt", form.values["open"]}, {"side", form.values["side"]}});
    const std::string default_side = form.values["side"];
    grid->on_change = [default_side](GridPopup& gp, int row, const std::string& key) {
        if (key != "name" || row < 0 || row >= static_cast<int>(gp.rows.size())) return;
        // Fills the side only when it is empty, so renaming a bill keeps a side chosen earlier.
        if (gp.rows[row]["side"].empty()) gp.rows[row]["side"] = default_side;
    };
    FormEditor* f = &form;
    grid->footer = [g, f] {
        const std::int64_t total = clamp64(grid_total(*g));
        return "Allocated: " + format_paise(total < 0 ? -total : total) + (total < 0 ? " Cr" : " Dr") + "   of " +
               f->values["open"] + " " + f->values["side"];
    };
    App* a = &app;
    grid->on_accept = [a, shared](GridPopup& gp) {
        std::vector<BillAlloc> bills;
        for (std::size_t i = 0; i < gp.rows.size(); ++i) {
            const int r = static_cast<int>(i);
            BillAlloc ba;
            ba.kind = "New Ref";
            ba.name = gp.cell_text(r, "name");
            // An empty or unreadable due date is stored as 0, which shows as an empty cell when
            // the grid is opened again. A missing month or year comes from the working date.
            ba.due = parse_date_text(gp.cell_text(r, "due"), a->books.working_date);
            bool ok = false;
            const std::string amt = gp.cell_text(r, "amt");
            const long long paise = parse_amount(amt, &ok);
            // An empty amount is accepted as 0. For other text that does not read,
            // GridPopup::accept catches the exception and keeps the grid open with its message.
            if (!ok && !amt.empty()) throw std::runtime_error(amount_check(amt));
            ba.amount = gp.cell_text(r, "side") == "Cr" ? -paise : paise;
            bills.push_back(ba);
        }
        // The list is replaced only after every row has been read, so a refused amount leaves the
        // shared bills and the edited flag as they were.
        shared->bills = std::move(bills);
        shared->bills_edited = true;
    };
    app.push(std::move(grid));
}

}  // namespace classic::masters
