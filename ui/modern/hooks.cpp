// The hook table of the Modern parts that later parts of the program build,
// and the wrappers that say so while a hook is empty.
#include "ui/modern/hooks.h"

#include "app/app.h"
#include "quick/labels.h"

namespace mui {

Hooks& hooks() {
    static Hooks table;
    return table;
}

void not_available(App& app, const std::string& what) {
    app.show_message(what + " is not available in this build yet", true);
}

void new_doc(App& app, int kind, std::int64_t id) {
    if (hooks().new_doc) return hooks().new_doc(app, kind, id);
    not_available(app, "The document form");
}

void new_money(App& app, const std::string& direction, std::int64_t id, std::int64_t party) {
    if (hooks().new_money) return hooks().new_money(app, direction, id, party);
    not_available(app, "The payment form");
}

void new_journal(App& app, bool transfer, std::int64_t id) {
    if (hooks().new_journal) return hooks().new_journal(app, transfer, id);
    not_available(app, transfer ? "The transfer form" : "The journal form");
}

// A new bill or a quick expense or asset bill opens the expense form; any
// other voucher is a payment against an expense head, which the payment
// form edits.
void open_expense(App& app, bool asset, std::int64_t id) {
    if (id != 0 && !quick::is_expense_bill(app.books, id)) return new_money(app, "expense", id, 0);
    if (hooks().open_expense) return hooks().open_expense(app, asset, id);
    not_available(app, asset ? "The asset bill form" : "The expense form");
}

void open_batches(App& app, const std::string& title, double gst_rate, bool expiry, std::int64_t rate,
                  const std::vector<quick::OpenBatch>& lines, std::function<void(std::vector<quick::OpenBatch>)> done) {
    if (hooks().open_batches) return hooks().open_batches(app, title, gst_rate, expiry, rate, lines, std::move(done));
    not_available(app, "The opening batches form");
}

void open_tender_menu(App& app) {
    if (hooks().open_tender_menu) return hooks().open_tender_menu(app);
    not_available(app, "Tender partners and deposits");
}

void open_job(App& app, std::int64_t job) {
    if (hooks().open_job) return hooks().open_job(app, job);
    not_available(app, "The service job form");
}

bool is_salary_voucher(Books& books, std::int64_t voucher_id, int& slip) {
    if (hooks().is_salary_voucher) return hooks().is_salary_voucher(books, voucher_id, slip);
    return false;
}

}  // namespace mui
