// The ITC status form and the GSTR-2B import dialog of the classic mode: the
// form reads and stores the voucher's "itc." mark through the ITC register's
// functions; the dialog reads the chosen file whole and hands it to the import.
#include "gst/itc_form.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "app/app.h"
#include "books/books.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "gst/gstr2b.h"
#include "gst/itc.h"
#include "gst/month_cells.h"
#include "ui/classic/commit_rules.h"
#include "ui/classic/file_picker.h"
#include "ui/classic/form_editor.h"

namespace gst {

namespace {

// Lets the user set the ITC status and claim month of a register line, and feeds a chosen GSTR-2B
// file to the import. A line's link gives open_itc_line the voucher id, and itc_form builds the
// popup whose accept step saves the mark and refreshes the screen beneath. The form holds a month
// only as its label, so chosen_month has to turn that back into yyyymm.
constexpr int kMonthChoices = 14;

// Counts months from year 0 so that years carry over: 202411 plus 3 is 2024*12 + 10 + 3 = 24301,
// which gives year 2025, remainder 1, so 202502.
int add_months(int month, int count) {
    const int index = (month / 100) * 12 + (month % 100 - 1) + count;
    return (index / 12) * 100 + index % 12 + 1;
}

// The claim month the form stores: the stored month while the field still
// shows its text (it may lie outside the list), else the listed month whose
// text the field holds, else the voucher's own month.
int chosen_month(const std::string& text, int voucher_month, int stored_month) {
    // Tested before the list because a stored month may lie outside it: for a voucher of 202504
    // the choices run from 202504 to 202605, so a stored 202403 would otherwise be replaced by
    // 202504 on saving.
    if (stored_month != 0 && text == month_label(stored_month)) return stored_month;
    for (int k = 0; k < kMonthChoices; ++k)
        if (month_label(add_months(voucher_month, k)) == text) return add_months(voucher_month, k);
    return voucher_month;
}

std::string start_folder(App& app) {
    namespace fs = std::filesystem;
    // With an error code is_directory reports failure as false instead of throwing, so an
    // unreadable folder just leads to the next choice.
    std::error_code ec;
    if (const char* home = std::getenv("HOME"); home && *home) {
        const fs::path downloads = fs::path(home) / "Downloads";
        if (fs::is_directory(downloads, ec)) return downloads.string();
        if (fs::is_directory(home, ec)) return home;
    }
    return app.home_dir;
}

// Kept for as long as the program runs; empty means no folder has been worked out yet.
std::string& last_folder() {
    static std::string folder;
    return folder;
}

}  // namespace

std::vector<Opt> itc_status_choices() {
    // Paired by index with itc_statuses(), so it needs an entry for each status there, in the same
    // order.
    const char* const descriptions[] = {"", "not for business / exempt supplies", "section 17(5): motor car, food ..",
                                        "not paid in 180 days / Rule 42-43"};
    std::vector<Opt> out;
    for (std::size_t i = 0; i < itc_statuses().size(); ++i) {
        Opt o;
        o.text = itc_statuses()[i];
        o.detail = descriptions[i];
        out.push_back(std::move(o));
    }
    return out;
}

std::vector<Opt> month_choices(int first) {
    std::vector<Opt> out;
    for (int k = 0; k < kMonthChoices; ++k) {
        Opt o;
        o.text = month_label(add_months(first, k));
        out.push_back(std::move(o));
    }
    return out;
}

std::unique_ptr<FormEditor> itc_form(App& app, std::int64_t voucher) {
    Books& books = app.books;
    const Voucher v = books.load_voucher(voucher);
    // Null when the voucher has no party ledger; the title then leaves the name blank.
    const Ledger* party = books.ledger_by_id(v.party);
    const int own_month = v.date / 100;
    const ItcMark mark = itc_mark(books, voucher);
    const int stored = mark.month;

    auto f = std::make_unique<FormEditor>();
    f->title_text = "ITC - " + (party ? party->name : std::string()) + "  " + (v.ref_no.empty() ? v.number : v.ref_no) +
                    "  " + date_text(v.date);
    f->popup = true;
    f->popup_width = 640;
    f->values["status"] = mark.status;
    f->values["month"] = month_label(stored != 0 ? stored : own_month);
    FormField status("status", "ITC status", classic::kList);
    status.list = [] { return itc_status_choices(); };
    FormField month("month", "Claimed in (3B month)", classic::kList);
    month.list = [own_month] { return month_choices(own_month); };
    f->fields = {status, month};
    App* a = &app;
    // Captures values, since the locals of itc_form are gone when the user accepts. Saving comes
    // before the pop, so a refused save does not close the form. A mark without a month gets one
    // here: stored 0 with the label unchanged saves the voucher's own month.
    f->on_accept = [a, voucher, own_month, stored](FormEditor& form) {
        save_itc_mark(a->books, voucher, form.values["status"], chosen_month(form.values["month"], own_month, stored));
        a->pop();
        a->show_message("ITC saved");
        if (Screen* top = a->top_screen()) top->refresh();
    };
    return f;
}

bool open_itc_line(App& app, const std::string& link) {
    static const std::string prefix = "itcmark:";
    // False tells the caller the link is not an ITC line. Once the prefix fits the answer is true,
    // even when opening fails, because the error has been shown here.
    if (link.rfind(prefix, 0) != 0) return false;
    try {
        app.push(itc_form(app, parse_int64(std::string_view(link).substr(prefix.size()))));
    } catch (const std::exception& ex) {
        app.show_message(ex.what(), true);
    }
    return true;
}

void import_gstr2b_file(App& app, const std::string& path) {
    try {
        std::error_code ec;
        const auto size = std::filesystem::file_size(path, ec);
        // Turns a too large file away before any of it is read. When the size cannot be had, the
        // check inside the read loop still keeps the limit.
        if (!ec && size > static_cast<std::uintmax_t>(kGstr2bMaxBytes))
            throw std::runtime_error("The file is larger than 256 MB");
        std::ifstream in(path, std::ios::binary);
        if (!in) throw std::runtime_error("Cannot open the file");
        std::string text;
        if (!ec) text.reserve(static_cast<std::size_t>(size));
        char block[65536];
        // The last block usually comes up short, which makes read fail while gcount is above 0.
        // For 70000 bytes the reads give 65536, then 4464, then 0, which ends the loop.
        while (in.read(block, sizeof block) || in.gcount() > 0) {
            text.append(block, static_cast<std::size_t>(in.gcount()));
            if (static_cast<std::int64_t>(text.size()) > kGstr2bMaxBytes)
                throw std::runtime_error("The file is larger than 256 MB");
        }
        const int count = import_gstr2b(app.books, text);
        app.show_message("GSTR-2B: " + std::to_string(count) + " invoices read - see ITC Register");
    } catch (const std::exception& ex) {
        app.show_message(std::string("GSTR-2B: ") + ex.what(), true);
    }
}

void import_gstr2b_dialog(App& app) {
    if (last_folder().empty()) last_folder() = start_folder(app);
    App* a = &app;
    classic::choose_file(app, "GSTR-2B JSON from the GST portal", last_folder(), {".json", ".zip"},
                         [a](const std::string& path) {
                             // Remembered before the import, so the next dialog opens in this
                             // folder even if the file is refused.
                             last_folder() = std::filesystem::path(path).parent_path().string();
                             import_gstr2b_file(*a, path);
                         });
}

}  // namespace gst
