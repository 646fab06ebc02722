// The Tally XML import form and the new company made from Tally XML files.
// The import runs on the UI thread, file after file, so each progress text is
// painted at once; the books run without their rights check meanwhile (the
// one import_data check stands for every master and voucher saved).
#include "tally/import_form.h"

#include <stdexcept>
#include <utility>
#include <vector>

#include "app/app.h"
#include "app/joins.h"
#include "app/period.h"
#include "books/books.h"
#include "foundation/text.h"
#include "platform/platform.h"
#include "ui/classic/commit_rules.h"
#include "ui/classic/company_form.h"
#include "ui/classic/input_forms.h"
#include "ui/classic/pick_file.h"

namespace tally {

namespace {

// How long a progress text stays on the status line (a later text or the
// result replaces it sooner).
constexpr std::uint32_t kProgressShowMs = 60000;

// A progress text on the status line, painted now: the import holds the UI
// thread, so the event loop would not paint before it ends.
void show_import_progress(App& app, const std::string& text) {
    app.show_message(text);
    app.status_until = app.tick_count() + kProgressShowMs;
    app.invalidate();
    plat::Event paint;
    paint.type = plat::EventType::Paint;
    app.handle_event(paint);
}

// For the length of a run the books have no rights check; however the run
// ends, the check is put back and the import flag cleared.
class RightsCheckHeld {
public:
    explicit RightsCheckHeld(Books& books) : books_(books), held_(std::move(books.rights_check)) {
        books_.rights_check = nullptr;
    }
    ~RightsCheckHeld() {
        books_.rights_check = std::move(held_);
        books_.importing = false;
    }
    RightsCheckHeld(const RightsCheckHeld&) = delete;
    RightsCheckHeld& operator=(const RightsCheckHeld&) = delete;

private:
    Books& books_;
    std::function<void(const std::string&)> held_;
};

// A field's action after it was committed: when it is still empty, the file
// picker's answer becomes its value.
std::function<void()> browse_when_empty(FormEditor* form, const std::string& key) {
    return [form, key] {
        App* app = form->app;
        if (!app || !form->values[key].empty()) return;
        pick_xml_file(*app, [app, form, key](const std::string& path) {
            // The answer can come after the pop-up closed: the form may be gone.
            if (!classic::screen_on_stack(*app, form)) return;
            form->values[key] = path;
            form->rebuild();
            if (form->cur_key == key) form->focus(key);  // the edit text shows the path too
            app->invalidate();
        });
    };
}

FormField file_field(FormEditor* form, const char* key, const char* label) {
    FormField f(key, label, classic::kText);
    f.width = 560;
    f.max_chars = classic::kLongTextChars;  // a path, as long as a folder
    f.then = browse_when_empty(form, key);
    return f;
}

}  // namespace

void pick_xml_file(App& app, std::function<void(const std::string&)> chosen) {
    classic::pick_file(app, classic::tally_xml_filters(), std::move(chosen));
}

std::string tally_result_piece(const TallyImport& r) {
    std::string piece = tally_import_summary(r);
    if (!r.issues.empty()) piece += "  - first issue: " + r.issues.front();
    return piece + "  ";
}

std::unique_ptr<FormEditor> tally_xml_import_form(App& app) {
    auto f = std::make_unique<FormEditor>();
    f->title_text = "Import Tally XML";
    f->prompt = "Start import?";
    f->values = {{"masters", ""}, {"vouchers", ""}};
    f->fields = {file_field(f.get(), "masters", "Masters file (Master.xml)"),
                 file_field(f.get(), "vouchers", "Transactions file")};
    f->notes = {"Export from Tally: Alt+E > Export > Masters / Transactions, format XML (Data Interchange).",
                "Press Enter on an empty field to browse. Masters are imported first, then vouchers.",
                "The data goes into the company that is open now: " + app.books.company.name};
    // Shown: they are the only place that says how to browse and where the
    // data goes.
    f->show_notes = true;
    f->on_accept = [](FormEditor& form) { run_tally_xml_import(form); };
    return f;
}

void run_tally_xml_import(FormEditor& form) {
    App& app = *form.app;
    std::vector<std::string> files;
    for (const char* key : {"masters", "vouchers"})
        if (const std::string path = form.values[key]; !path.empty()) files.push_back(path);
    if (files.empty()) throw std::runtime_error("Choose at least one XML file");
    if (!app.company_open) throw std::runtime_error("No company is open");
    app.require_right("import_data");

    Books& books = app.books;
    std::string result;
    {
        RightsCheckHeld held(books);
        const ImportProgress progress = [&app](const std::string& text) { show_import_progress(app, text); };
        for (const std::string& path : files) result += tally_result_piece(import_tally_file(books, path, progress));
        books.load_masters();
        const WorkingPeriod p = financial_year_of(books.company.fy_from, books.company.books_from, books.working_date);
        app.period_from = p.from;
        app.period_to = p.to;
        app.remove_screen(&form);
        app.show_message(result);
        if (!app.online_company.id.empty()) app.sync_now();
    }
    app.offer_stock_edge_fill();
}

void open_tally_xml_import(App& app) {
    if (!app.company_open) {
        app.show_message("No company is open", true);
        return;
    }
    app.push(tally_xml_import_form(app));
}

void make_company_from_xml(App& app, const std::string& typed) {
    const std::string name = trim(typed);
    if (name.empty()) {
        app.show_message("Company name cannot be blank", true);
        return;
    }
    CompanyInfo info;
    info.name = name;
    info.mailing = name;
    const auto open_form = [&app] {
        if (app.company_open) app.push(tally_xml_import_form(app));
    };
    if (app.signed_in && !app.offline && joins().create_online_company) {
        joins().create_online_company(app, info, open_form);
        return;
    }
    try {
        classic::create_and_open_company(app, info);
    } catch (const std::exception& e) {
        app.show_message(e.what(), true);
        return;
    }
    open_form();
}

void new_company_from_xml(App& app) {
    app.push(classic::make_input(app, "New company from Tally XML", "Company name", "",
                                 [&app](const std::string& typed) { make_company_from_xml(app, typed); }));
}

}  // namespace tally
