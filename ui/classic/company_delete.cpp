// Company deletion. Nothing is removed until a copy of the books exists and
// has passed SQLite's integrity check; the folder removed is the company's
// own plain folder inside the data folder, never a link's target.
#include "ui/classic/company_delete.h"

#include <stdexcept>

#include "app/app.h"
#include "books/company_remove.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "ui/classic/commit_rules.h"
#include "ui/classic/form_editor.h"

namespace classic {

namespace {

const char kOnlineRefusal[] = "This is an online company: it is kept on the server, so it cannot be deleted from this PC";

}  // namespace

// Only prepares the question. The removal runs in remove_company_files, after the typed name has
// matched and the confirmation has been given.
void delete_company(App& app) {
    if (!app.online_company.id.empty()) {
        app.show_message(kOnlineRefusal, true);
        return;
    }
    try {
        app.require_right("alter_company");
    } catch (const std::exception& ex) {
        app.show_message(ex.what(), true);
        return;
    }
    app.play_sound(2);
    const CompanyCounts n = company_counts(app.books.db);
    const std::string name = app.books.company.name;

    auto f = std::make_unique<FormEditor>();
    f->title_text = "WARNING:  Delete Company";
    f->popup = true;
    f->popup_width = 640;
    f->label_width = 250;
    f->warning = true;
    f->prompt.clear();
    f->values["what"] = name;
    f->values["data"] = int_text(n.vouchers) + " vouchers, " + int_text(n.ledgers) + " ledgers, " +
                        int_text(n.items) + " stock items";
    f->values["typed"] = "";
    FormField what("what", "Company", kReadOnly);
    FormField data("data", "Everything in it", kReadOnly);
    FormField typed("typed", "Type the company name to delete", kText);
    typed.width = 320;
    typed.heading = " ";
    f->fields = {what, data, typed};
    f->fields[0].width = 260;
    f->fields[1].width = 260;
    f->notes = {"The company, its masters, every voucher and all its settings are removed from this PC.",
                "This cannot be undone from the program. A copy of the file is kept in the Backup folder:",
                app.backups_dir.empty() ? app.data_path : app.backups_dir};
    // The name is captured by value because this function has returned by the time the form is
    // accepted. App is held by reference and must outlive the form.
    f->on_accept = [&app, name](FormEditor& form) {
        // Case and outer blanks do not matter in the comparison. A mismatch throws before the
        // confirmation is asked for, so the removal is not reached.
        if (lower(trim(name)) != lower(trim(form.values["typed"])))
            throw std::runtime_error("The name does not match - nothing is deleted");
        app.play_sound(2);
        app.confirm("Delete '" + name + "' for ever?", [&app, name] { remove_company_files(app, name); });
    };
    app.push(std::move(f));
}

// Repeats the online and rights checks of delete_company, because it runs later than the form was
// opened and can also be called directly. Each early return leaves the company open and its files
// in place.
void remove_company_files(App& app, const std::string& name) {
    std::string folder;
    try {
        if (!app.online_company.id.empty()) throw std::runtime_error(kOnlineRefusal);
        app.require_right("alter_company");
        if (!app.company_open || !app.books.db.is_open()) throw std::runtime_error("no company is open");
        // The folder is worked out from the path of the open database, before the copy is made and
        // the database is closed, so a refused folder costs nothing.
        folder = company_folder_for_removal(app.data_path, app.books.db_path);
    } catch (const std::exception& ex) {
        app.show_message(ex.what(), true);
        return;
    }
    std::string copy;
    try {
        // The same choice of folder as the last note on the warning form, so the user finds the
        // copy where the form said.
        const std::string target = app.backups_dir.empty() ? app.data_path : app.backups_dir;
        // The copy is taken from the open database, so this has to come before close(). If it
        // throws, nothing has been closed or removed yet.
        copy = keep_company_copy(app.books.db, target, name, app.today);
    } catch (const std::exception& ex) {
        app.show_message("Could not keep a copy, nothing deleted: " + std::string(ex.what()), true);
        return;
    }
    // The database is closed here, so the company counts as closed: closing
    // it in the App must not run the automatic backup on a closed database.
    app.books.db.close();
    app.company_open = false;
    // Failure comes back as a text, empty on success. The database is closed first because its
    // file lies in the folder being removed.
    const std::string failure = remove_company_folder(folder);
    // Done even when the folder could not be removed, since the database is already closed and the
    // company can no longer be used. The message follows, so that it tells of the final state.
    app.close_company();
    if (!failure.empty())
        app.show_message("The company is closed but its folder could not be removed: " + failure, true);
    else
        app.show_message("Company '" + name + "' deleted.  Copy kept: " + copy);
}

}  // namespace classic
