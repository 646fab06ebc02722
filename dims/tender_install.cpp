// Plugs the tender Parts into the program: the report keys of the Partner
// Statement and the Tender Register, the tender menu that both modes open,
// and the removal of a posted-period mark together with its Journal.
#include "books/books.h"
#include "books/voucher_hooks.h"
#include "dims/classic_tender.h"
#include "dims/tender.h"
#include "reports/report.h"
#include "ui/modern/hooks.h"

namespace dims {

void install_tenders() {
    reports::add_report_builder("tpstmt", [](Books& books, const reports::RQuery& q) {
        return partner_statement(books, q.id, q.from, q.to);
    });
    reports::add_report_builder("tenderreg",
                                [](Books& books, const reports::RQuery& q) { return tender_register(books, q.from, q.to); });
    mui::hooks().open_tender_menu = [](App& app) { open_tender_menu(app); };
    voucher_delete_hooks()["tender shares"] = drop_posted_marks;
}

}  // namespace dims
