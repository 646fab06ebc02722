// Creating a company online, moving the open company online and reading the
// account's online companies. The server calls run behind App::busy; the
// files, the databases and the App's lists change only in the completions.
// The online link is put in force after App::load_company has opened the
// company (opening empties the App's online record), and the move tests its
// target folder before it closes the open company.
#include "online/companies.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "app/app.h"
#include "app/joins.h"
#include "books/company_create.h"
#include "books/sync_log.h"
#include "online/forms.h"

namespace fs = std::filesystem;

namespace online {

namespace {

Json json_text(const std::string& s) {
    Json j;
    j.type = Json::String;
    j.text = s;
    return j;
}

Json json_number(long long n) {
    Json j;
    j.type = Json::Number;
    j.text = std::to_string(n);
    return j;
}

// Links the company file at path to the online company and queues every row
// for the upload (the seed rows of a new company included).
void link_company_file(const std::string& db_path, const cloud::Company& c) {
    Books temp;
    temp.open_company(db_path);
    temp.set_meta("sync_company", c.id);
    temp.set_meta("sync_rev", "0");
    clear_outbox(temp);
    fill_outbox_for_upload(temp);
}

// Opens the linked company in the App and puts the online record in force
// once it is open (opening clears it). True when the company is open.
bool open_linked(App& app, const std::string& db_path, const cloud::Company& c) {
    app.online_companies.push_back(c);
    app.save_session();
    app.load_company(db_path);
    if (app.books.db_path != db_path) return false;
    app.online_company = c;
    return true;
}

}  // namespace

Json company_info_json(const CompanyInfo& info) {
    Json j;
    j.type = Json::Object;
    j.members.emplace_back("state", json_text(info.state));
    j.members.emplace_back("gstin", json_text(info.gstin));
    j.members.emplace_back("fy_from", json_number(info.fy_from));
    j.members.emplace_back("books_from", json_number(info.books_from));
    return j;
}

void create_online_company(App& app, CompanyInfo settings, std::function<void()> then) {
    auto made = std::make_shared<cloud::Company>();
    const Json info = company_info_json(settings);
    App* a = &app;
    a->busy(
        "Creating " + settings.name + " online",
        [a, made, name = settings.name, info] { *made = app_client(*a).create_company(name, info); },
        [a, made, settings, then = std::move(then)] {
            const cloud::Company c = *made;
            const std::string path = new_company(a->data_dir, settings, c.number);
            link_company_file(path, c);
            if (!open_linked(*a, path, c)) return;
            a->show_message("Company created online: " + settings.name + " (No. " + std::to_string(c.number) + ")");
            if (then) then();
        });
}

void upload_company(App& app) {
    if (!app.company_open || !app.online_company.id.empty()) return;
    if (!app.signed_in || app.offline) {
        app.show_message("Sign in first", true);
        return;
    }
    const CompanyInfo info = app.books.company;
    auto made = std::make_shared<cloud::Company>();
    App* a = &app;
    a->busy(
        "Moving " + info.name + " online",
        [a, made, name = info.name, json = company_info_json(info)] {
            *made = app_client(*a).create_company(name, json);
        },
        [a, made] {
            const cloud::Company c = *made;
            const std::string old_path = a->books.db_path;
            const fs::path source = fs::path(old_path).parent_path();
            const fs::path target = fs::path(a->data_dir) / std::to_string(c.number);
            // The target is tested while the company is still open, so a
            // refused move leaves the user where he was.
            std::error_code ec;
            if (fs::exists(target, ec) || ec)
                throw std::runtime_error("Data folder " + std::to_string(c.number) + " already exists");
            a->books.db.close();
            a->company_open = false;
            fs::rename(source, target, ec);
            if (ec) {
                a->load_company(old_path);
                throw std::runtime_error("Could not move the data folder: " + ec.message());
            }
            const std::string path = (target / "books.db").string();
            link_company_file(path, c);
            if (a->push_mode == "edit") a->push_mode = "import";
            if (!open_linked(*a, path, c)) return;
            a->show_message("Uploading " + a->books.company.name + " - it stays usable while it uploads");
        });
}

void refresh_online_list(App& app) {
    struct Loaded {
        std::vector<cloud::Company> list;
        std::string error;
        int status = 0;
    };
    auto got = std::make_shared<Loaded>();
    App* a = &app;
    a->start_job(
        [a, got] {
            try {
                cloud::Client& c = app_client(*a);
                c.load_profile();
                got->list = c.my_companies();
            } catch (const cloud::Error& e) {
                got->error = e.what();
                got->status = e.status;
            } catch (const std::exception& e) {
                got->error = e.what();
            }
        },
        [a, got] {
            if (got->status == 401) {
                a->show_message("Session expired - please sign in again", true);
                a->sign_out();
                return;
            }
            if (!got->error.empty()) {
                a->show_message("Working offline: " + got->error, true);
                return;
            }
            a->online_companies = got->list;
            a->save_session();
            if (!a->company_open && !a->screens.empty()) a->top_screen()->refresh();
        },
        true);
}

}  // namespace online
