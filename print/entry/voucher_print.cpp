// Voucher and ledger print entry points: the "Print to" form of one voucher
// or of several, the straight-to-printer and PDF actions of saved vouchers,
// their preview pages and the Ledger Account PDF; and the hooks through which
// the voucher screens reach them.
#include "print/entry/voucher_print.h"

#include <memory>

#include "app/app.h"
#include "app/joins.h"
#include "print/files/export_files.h"
#include "print/layouts/invoice.h"
#include "print/layouts/ledger_print.h"
#include "print/preview/preview.h"
#include "ui/classic/commit_rules.h"
#include "ui/classic/form_editor.h"
#include "ui/classic/opt.h"

namespace prt {

namespace {

// Opens a written file with the desktop's program, through the window's own
// layer when there is one (the headless one records it).
void open_file(App& app, const std::string& path) {
    if (app.window)
        app.window->open_external(path);
    else
        shell_open(path);
}

// Runs the destination chosen on the form. The form is gone by now, so an
// error goes to the status line.
void run_choice(App& app, const std::string& to, const std::string& title, const std::string& pdf_title,
                const Document& doc) {
    try {
        if (to == kPrintToPrinter) {
            print_to_printer(app, title, doc, false);
        } else if (to.rfind("Preview", 0) == 0) {
            show_preview(app, title, doc, false);
        } else {
            const std::string path = save_text_first_pdf(app, pdf_title, doc);
            open_file(app, path);
            app.show_message("PDF saved in the Exports folder: " + path);
        }
    } catch (const std::exception& ex) {
        app.show_message(ex.what(), true);
    }
}

// The "Print to" pop-up; accepting closes it and runs the choice.
void push_print_form(App& app, const std::string& form_title, std::vector<std::string> notes,
                     std::function<void(const std::string&)> act) {
    auto f = std::make_unique<FormEditor>();
    f->title_text = form_title;
    f->popup = true;
    f->popup_width = 720;
    f->prompt.clear();
    // In the keyboard mode the card stands left of its list.
    f->beside_list = app.classic_mode;
    FormField to("to", "Print to", classic::kList);
    to.width = 260;
    to.list_title = "Print to";
    to.list = [] { return make_opts({kPrintToPreview, kPrintToPrinter, kPrintToPdf}); };
    f->fields.push_back(std::move(to));
    f->values["to"] = kPrintToPrinter;
    f->notes = std::move(notes);
    f->show_notes = !f->notes.empty();
    f->on_accept = [&app, act = std::move(act)](FormEditor& form) {
        const std::string choice = form.values["to"];
        app.pop();
        act(choice);
    };
    app.push(std::move(f));
}

}  // namespace

std::string voucher_title(App& app, const Voucher& v) {
    const VoucherType* t = app.books.vtype_by_id(v.vtype);
    return (t ? t->name : std::string("Voucher")) + " " + v.number;
}

Document voucher_document(App& app, const Voucher& v) {
    auto copy = std::make_shared<const Voucher>(v);
    return [&app, copy](Page& page) { print_copies(page, app.books, *copy); };
}

std::vector<PageShot> voucher_pages(App& app, std::int64_t id) {
    const Voucher v = app.books.load_voucher(id);
    return render_shots(voucher_document(app, v));
}

void print_voucher_now(App& app, std::int64_t id) {
    const Voucher v = app.books.load_voucher(id);
    print_to_printer(app, voucher_title(app, v), voucher_document(app, v), false);
}

std::string voucher_pdf(App& app, std::int64_t id) {
    const Voucher v = app.books.load_voucher(id);
    return save_text_first_pdf(app, voucher_title(app, v), voucher_document(app, v));
}

void print_voucher_obj(App& app, const Voucher& v) {
    const std::string title = voucher_title(app, v);
    Document doc = voucher_document(app, v);
    push_print_form(app, "Print: " + title, {}, [&app, title, doc](const std::string& to) {
        run_choice(app, to, title, title, doc);
    });
}

void print_saved_voucher(App& app, std::int64_t id) {
    print_voucher_obj(app, app.books.load_voucher(id));
}

void print_vouchers(App& app, const std::vector<std::int64_t>& ids) {
    if (ids.empty()) {
        app.show_message("Select vouchers first (Space on a line, Ctrl+Space for all)", true);
        return;
    }
    if (ids.size() == 1) {
        print_saved_voucher(app, ids.front());
        return;
    }
    const std::string count = std::to_string(ids.size());
    Document doc = vouchers_document(app.books, ids);
    push_print_form(app, "Print: " + count + " vouchers",
                    {"Each voucher prints on its own page, in the order of the report."},
                    [&app, count, doc](const std::string& to) {
                        run_choice(app, to, count + " vouchers", "Vouchers", doc);
                    });
}

std::string ledger_pdf(App& app, std::int64_t ledger, int from, int to) {
    return save_titled_pdf(app, "Ledger " + app.books.ledger_name(ledger),
                           ledger_document(app.books, ledger, from, to));
}

std::string voucher_pdf_bytes(Books& books, std::int64_t id) {
    return make_pdf([&books, id](Page& page) { print_voucher_by_id(page, books, id); });
}

void install_voucher_print() {
    Joins& j = joins();
    j.print_voucher = [](App& app, const Voucher& v) { print_voucher_obj(app, v); };
    j.print_saved_voucher = [](App& app, std::int64_t id) {
        try {
            print_saved_voucher(app, id);
        } catch (const std::exception& ex) {
            app.show_message(ex.what(), true);
        }
    };
}

}  // namespace prt
