#pragma once
// What the Modern screens of this module open but later parts of the program
// build: the home, list and report sections, the document, payment, journal,
// expense, job and move forms, the opening batches, the tender menu and the
// payroll test of a voucher. Each wrapper calls its hook; an empty hook says
// plainly that the part is not available in this build yet and does nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "quick/records.h"

class App;
class Books;

namespace mui {

class MScreen;

struct Hooks {
    // The section screens of the home, lists and reports ("home", "parties",
    // "items", "cashbank", "reports", "assets", "service", "ghome", "salary"
    // and the document lists). Null: the key is not theirs.
    std::function<std::unique_ptr<MScreen>(App&, const std::string&)> section;
    // Document forms: kind 0 sale invoice, 1 purchase bill, 2 sale return,
    // 3 purchase return; id 0 a new one.
    std::function<void(App&, int, std::int64_t)> new_doc;
    // Payment form: direction "in", "out" or "expense", voucher id, party.
    std::function<void(App&, const std::string&, std::int64_t, std::int64_t)> new_money;
    // Journal or contra (transfer flag), voucher id.
    std::function<void(App&, bool, std::int64_t)> new_journal;
    // Expense or asset bill (asset flag), voucher id.
    std::function<void(App&, bool, std::int64_t)> open_expense;
    // The opening batches or serial numbers of an item form: title, GST
    // rate, expiry asked, purchase rate before GST (paise), the lines; done
    // gets the accepted lines.
    std::function<void(App&, const std::string&, double, bool, std::int64_t, const std::vector<quick::OpenBatch>&,
                       std::function<void(std::vector<quick::OpenBatch>)>)>
        open_batches;
    // "Tenders: partners and deposits".
    std::function<void(App&)> open_tender_menu;
    // The service job form: job id, 0 a new job.
    std::function<void(App&, std::int64_t)> open_job;
    // A salary slip (slip set to 1) or salary payment (slip 0).
    std::function<bool(Books&, std::int64_t, int&)> is_salary_voucher;
};
Hooks& hooks();

void new_doc(App& app, int kind, std::int64_t id);
void new_money(App& app, const std::string& direction, std::int64_t id, std::int64_t party);
void new_journal(App& app, bool transfer, std::int64_t id);
void open_expense(App& app, bool asset, std::int64_t id);
void open_batches(App& app, const std::string& title, double gst_rate, bool expiry, std::int64_t rate,
                  const std::vector<quick::OpenBatch>& lines, std::function<void(std::vector<quick::OpenBatch>)> done);
void open_tender_menu(App& app);
void open_job(App& app, std::int64_t job);
// False while payroll is not built (no voucher is a payroll voucher yet).
bool is_salary_voucher(Books& books, std::int64_t voucher_id, int& slip);

// Shows "<what> is not available in this build yet" as an error message.
void not_available(App& app, const std::string& what);

}  // namespace mui
