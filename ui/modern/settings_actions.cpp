// The settings hub's switches and small actions: company switches written to
// `meta` under the right to alter the company, the colours and sounds of the
// settings file, the company details check and closing the company.
#include "ui/modern/settings_actions.h"

#include "app/app.h"
#include "app/joins.h"
#include "app/theme.h"
#include "books/books.h"
#include "quick/conventions.h"

namespace mui {

namespace {

constexpr const char* kAlterCompanyRight = "alter_company";

// Writes the settings file; the switch holds for this run when it cannot.
void keep_settings(App& app) {
    try {
        app.save_settings();
    } catch (const std::exception&) {
    }
}

}  // namespace

bool section_on(Books& books, const std::string& key) { return books.get_meta(key) != "No"; }

bool dims_feature_on(Books& books) { return feature_on(books, "branches") || feature_on(books, "tenders"); }

bool head_office_allowed(Books& books) { return books.get_meta(kHeadOfficeKey, "1") == "1"; }

void toggle_section(App& app, const std::string& key) {
    app.require_right(kAlterCompanyRight);
    app.books.set_meta(key, app.books.get_meta(key) == "No" ? "Yes" : "No");
}

void toggle_dims_feature(App& app) {
    app.require_right(kAlterCompanyRight);
    const std::string value = dims_feature_on(app.books) ? "0" : "1";
    // Both switches move together or not at all.
    quick::Savepoint sp(app.books);
    app.books.set_meta("f_branches", value);
    app.books.set_meta("f_tenders", value);
    sp.commit();
}

void toggle_head_office(App& app) {
    app.require_right(kAlterCompanyRight);
    app.books.set_meta(kHeadOfficeKey, head_office_allowed(app.books) ? "0" : "1");
}

void toggle_dark(App& app) {
    app.dark = !app.dark;
    apply_theme(app.theme, app.dark);
    keep_settings(app);
}

void toggle_sounds(App& app) {
    app.sounds = !app.sounds;
    keep_settings(app);
}

void open_company_details(App& app) {
    if (!app.has_right(kAlterCompanyRight)) {
        app.show_message("Your role cannot alter the company", true);
        return;
    }
    if (auto form = make_company_form(app, true)) app.push(std::move(form));
}

void confirm_close_company(App& app) {
    App* a = &app;
    app.confirm("Close " + app.books.company.name + "?", [a] { a->close_company(); });
}

}  // namespace mui
