// The data folder: the Specify Path form points the program at another folder
// of company folders, for this run or as the default kept in the settings file.
#include <filesystem>
#include <stdexcept>

#include "app/app.h"
#include "app/shell_ops.h"
#include "foundation/text.h"

namespace fs = std::filesystem;

void use_data_path(App& app, const std::string& entered, bool save) {
    const std::string folder = trim(entered);
    if (folder.empty()) throw std::runtime_error("Enter a folder");
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) throw std::runtime_error("Cannot use this folder: " + folder);
    // Changing the folder while a company is open (or waits for its login)
    // needs the right to alter the company.
    if (app.company_open || app.login_pending) app.require_right("alter_company");
    if (app.company_open || app.books.db.is_open()) {
        stop_step_runs(app);  // a step run holding a savepoint rolls back first
        app.books.db.close();
        app.company_open = false;
        app.login_pending = false;
        app.online_company = {};
    }
    app.data_dir = folder;
    bgroup_set_data_path(folder);
    if (save) app.save_settings();  // "Cannot write ..." keeps the form open; the folder is in force already
    app.retire_all();
    app.push(make_company_select(app));
    app.show_message(save ? "Default data path set: " + folder : "Showing companies in: " + folder);
}

void change_data_path(App& app) {
    ShellForm f;
    f.title = "Select from Specify Path";
    f.width = 900;
    f.values["path"] = app.data_dir;
    f.values["save"] = "Yes";
    f.fields = {ShellField{"path", "Company data folder", 0, 440, {}, {}},
                ShellField{"save", "Make this the default data path", 4, 260, {}, {}}};
    f.notes = {"Every company is a numbered folder inside this folder (as the data path of other accounting programs).",
               "Yes = saved in KestoPlen.ini (next to the program) and used at every start.",
               "No = only for now; the next start uses the default path again."};
    f.accept = [&app](const std::map<std::string, std::string>& v) {
        auto it = v.find("save");
        use_data_path(app, v.at("path"), it != v.end() && it->second == "Yes");
    };
    if (auto s = make_shell_form(app, std::move(f))) app.push(std::move(s));
}
