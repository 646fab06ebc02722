// The report print form and its worker.
#include "print/reports/report_print.h"

#include <filesystem>
#include <memory>

#include "app/app.h"
#include "app/joins.h"
#include "platform/platform.h"
#include "print/files/export_files.h"
#include "print/layouts/invoice.h"
#include "print/layouts/ledger_print.h"
#include "print/layouts/report_table.h"
#include "print/page/output.h"
#include "print/preview/preview.h"
#include "print/reports/report_output.h"
#include "ui/classic/commit_rules.h"
#include "ui/classic/form_editor.h"
#include "ui/classic/opt.h"

namespace prt {

using reports::ReportPrint;
using reports::RTable;

namespace {

// Turns a report screen's print request into a printer job, a preview or a PDF. print_report
// builds a pop-up form from the request and pushes it; accepting it hands the chosen values as
// text to run_report_print, which builds one document and sends it to one target. The choices are
// told apart by their wording, so the tests there must stay in step with the list texts in the
// header. report_pdf skips the form and returns the path to its caller.
std::string pdf_path(App& app, const std::string& title) {
    return (std::filesystem::path(app.exports_dir) / (safe_file_name(title) + "-" + time_stamp() + ".pdf")).string();
}

void opened_and_told(App& app, const std::string& path) {
    if (app.window) app.window->open_external(path);
    else shell_open(path);
    app.show_message("PDF: " + path);
}

}  // namespace

void run_report_print(App& app, const ReportPrint& rq, bool ledger_offered, const std::string& what,
                      const std::string& fmt, const std::string& to, const std::string& cfg) {
    app.pop();
    if (cfg == "Yes") {
        print_settings_menu(app);
        return;
    }
    std::string title;
    Document document;
    bool report_rule = false;
    const RTable* table = nullptr;
    // "Selected vouchers" and "All vouchers" match on "ouchers", "Voucher on the current line" on
    // its start; "Selected lines" and "Report as shown" match neither.
    if (what.find("ouchers") != std::string::npos || what.rfind("Voucher", 0) == 0) {
        std::vector<std::int64_t> ids = what.rfind("All", 0) == 0 ? rq.all_vouchers : rq.vouchers;
        title = ids.size() == 1 ? std::string("Voucher") : std::to_string(ids.size()) + " vouchers";
        document = vouchers_document(app.books, std::move(ids));
    } else if (ledger_offered && fmt == kFormatLedger) {
        title = "Ledger " + app.books.ledger_name(rq.table.id);
        std::optional<std::set<std::int64_t>> only;
        if (what.rfind("Selected lines", 0) == 0) only = std::set<std::int64_t>(rq.vouchers.begin(), rq.vouchers.end());
        document = ledger_document(app.books, rq.table.id, rq.table.from, rq.table.to, std::move(only));
    } else {
        // `table` points into the request, so the caller must keep the request alive through this
        // call. The title stays that of the full table even for selected lines.
        table = what.rfind("Selected lines", 0) == 0 ? &rq.selected : &rq.table;
        title = rq.table.title;
        document = report_document(app.books, *table);
        report_rule = true;
    }

    if (to == kToPrinter) {
        print_to_printer(app, title, document, report_rule);
        return;
    }
    // The PDF choice also contains the word "preview", but not at its start, so testing the start
    // keeps the two apart.
    if (to.rfind("Preview", 0) == 0) {
        show_preview(app, title, document, report_rule);
        return;
    }
    const std::string path = pdf_path(app, title);
    App* a = &app;
    try {
        if (table) {
            write_report_pdf(app, *table, path, [a](const std::string& p) { opened_and_told(*a, p); });
            return;
        }
        std::vector<std::string> notes;
        write_file(path, make_pdf(document, &notes));
        opened_and_told(app, path);
        if (!notes.empty()) app.show_message(notes.front(), true);
    } catch (const std::exception& e) {
        // The form is closed already: the error goes to the status line.
        app.show_message(e.what(), true);
    }
}

void print_report(App& app, const ReportPrint& request) {
    auto f = std::make_unique<FormEditor>();
    const ReportPrint& rq = request;
    f->title_text = (rq.print_selected ? "Print selected: " : "Print: ") + rq.table.title;
    f->popup = true;
    f->popup_width = 760;
    f->prompt = "";
    // In the keyboard mode the card stands left of its lists.
    f->beside_list = app.classic_mode;
    // The ledger format needs a ledger to draw from, so a ledger report with id 0 gets no Format
    // field.
    const bool ledger_offered = rq.table.key == "ledger" && rq.table.id != 0;

    std::vector<std::string> whats{kWhatReport};
    if (rq.has_selection) whats.push_back(kWhatSelected);
    // `vouchers` holds the selected ones or the current line's, and the label follows
    // has_selection; run_report_print reads the same list for both.
    if (!rq.vouchers.empty()) whats.push_back(rq.has_selection ? kWhatSelectedVouchers : kWhatCurrentVoucher);
    if (!rq.all_vouchers.empty()) whats.push_back(kWhatAllVouchers);
    auto list_of = [](std::vector<std::string> texts) {
        return [texts] {
            std::vector<Opt> out;
            for (const std::string& t : texts) out.push_back(Opt{t});
            return out;
        };
    };
    FormField what("what", "What to print", classic::kList);
    what.list = list_of(whats);
    what.list_title = what.label;
    FormField fmt("fmt", "Format", classic::kList);
    fmt.list = list_of({kFormatLedger, kFormatTable});
    fmt.list_title = fmt.label;
    FormField to("to", "Print to", classic::kList);
    to.list = list_of({kToPreview, kToPrinter, kToPdf});
    to.list_title = to.label;
    FormField cfg("cfg", "Change print settings first", classic::kYesNo);
    f->fields.push_back(what);
    if (ledger_offered) f->fields.push_back(fmt);
    f->fields.push_back(to);
    f->fields.push_back(cfg);

    // print_selected without a selection falls back to the whole report, because the selected
    // choice is not in the list then.
    f->values["what"] = rq.print_selected && rq.has_selection ? kWhatSelected : kWhatReport;
    // Set even when the Format field is left out, since the accept action reads it either way.
    f->values["fmt"] = ledger_offered ? kFormatLedger : kFormatTable;
    f->values["to"] = kToPrinter;
    f->values["cfg"] = "No";
    f->notes = {"Alt+P prints what is on the screen; Ctrl+P prints the selected lines (Space selects, Ctrl+Space all).",
                "Vouchers print one per page as invoices, all in one PDF / print job. Printer: the printer list. PDF: "
                "saved in the Exports folder and opened."};
    f->show_notes = true;

    App* a = &app;
    // The form outlives this call, so it holds its own copy of the request rather than the
    // caller's reference.
    auto copy = std::make_shared<const ReportPrint>(request);
    f->on_accept = [a, copy, ledger_offered](FormEditor& form) {
        // The values are copied out: popping the form destroys it.
        const std::string w = form.values["what"], m = form.values["fmt"], t = form.values["to"], c = form.values["cfg"];
        // The callback lives in the form and goes with it when run_report_print pops it, so this
        // local pointer keeps the request alive until the printing returns.
        const auto keep = copy;
        run_report_print(*a, *keep, ledger_offered, w, m, t, c);
    };
    app.push(std::move(f));
}

// There is no catch here, unlike the form's PDF branch: an exception from making or writing the
// file reaches the caller.
std::string report_pdf(App& app, const RTable& table) {
    const std::string path = pdf_path(app, table.title);
    write_file(path, report_pdf_bytes(app.books, table));
    return path;
}

}  // namespace prt
