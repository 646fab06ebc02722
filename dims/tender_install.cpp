// Plugs the tender Parts into the program: the report keys of the Partner
// Statement and the Tender Register, the tender menu that both modes open,
// and the removal of a posted-period mark together with its Journal.
#include <cstdint>
#include <functional>
#include <utility>

#include "books/books.h"
#include "dims/classic_tender.h"
#include "dims/tender.h"
#include "reports/report.h"
#include "ui/modern/hooks.h"

namespace dims {

namespace {

// The books' delete hook with the posted marks joined to what it did
// before (the transfer links): both run inside the delete's savepoint.
struct DropPostedMarks {
    std::function<void(Books&, std::int64_t)> earlier;
    void operator()(Books& books, std::int64_t voucher) const {
        if (earlier) earlier(books, voucher);
        drop_posted_marks(books, voucher);
    }
};

}  // namespace

void install_tenders() {
    reports::add_report_builder("tpstmt", [](Books& books, const reports::RQuery& q) {
        return partner_statement(books, q.id, q.from, q.to);
    });
    reports::add_report_builder("tenderreg",
                                [](Books& books, const reports::RQuery& q) { return tender_register(books, q.from, q.to); });
    mui::hooks().open_tender_menu = [](App& app) { open_tender_menu(app); };
    // Installing again (every test harness does) must not join it twice.
    auto& hook = voucher_deleted_hook();
    if (hook.target<DropPostedMarks>() == nullptr) hook = DropPostedMarks{std::move(hook)};
}

}  // namespace dims
