// The open company's life in the shell: opening a company database by path,
// entering it (callbacks, masters, working place, home screen), the login
// hand-over, business-group views, the rights test and closing.
//
// Opening and entering are two steps: a company with active login users is
// opened but stays unentered (and every right refused) until the login form
// calls welcome_user.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <stdexcept>

#include "app/app.h"
#include "app/entry_steps.h"
#include "app/joins.h"
#include "app/notes.h"
#include "app/painter.h"
#include "app/progress_screen.h"
#include "app/shell_ops.h"
#include "app/theme.h"
#include "books/users.h"
#include "foundation/db.h"
#include "foundation/numbers.h"
#include "foundation/text.h"

namespace {

// The rights that change data, refused while a business group's combined data is open.
bool changes_data(const std::string& right) {
    return right == "enter_vouchers" || right == "alter_vouchers" || right == "delete_vouchers" ||
           right == "manage_masters" || right == "alter_company";
}

// The rights whose work writes to the company file: none of them is open on
// a company whose file is read-only.
bool writes_books(const std::string& right) {
    return changes_data(right) || right == "import_data" || right == "manage_users" || right == "restore_data" ||
           right == "sales" || right == "purchase" || right == "payments" || right == "expenses" ||
           right == "service";
}

// The words of a right in the refusal message, so that it reads as a
// sentence ("cannot make sales"); an unknown right (a custom one) reads
// "use <key>".
std::string right_phrase(const std::string& right) {
    static const std::map<std::string, std::string> phrases = {
        {"sales", "make sales"},
        {"purchase", "enter purchases"},
        {"payments", "enter payments"},
        {"expenses", "enter expenses"},
        {"service", "enter service jobs"},
        {"view_reports", "view reports"},
        {"enter_vouchers", "enter vouchers"},
        {"alter_vouchers", "alter saved vouchers"},
        {"delete_vouchers", "delete or cancel vouchers"},
        {"manage_masters", "create or alter masters"},
        {"import_data", "import data"},
        {"restore_data", "restore data"},
        {"backup_data", "take backups"},
        {"manage_users", "manage users"},
        {"alter_company", "alter company details"},
    };
    auto it = phrases.find(right);
    return it == phrases.end() ? "use " + right : it->second;
}

// A leading decimal number of text (an optional minus sign first); 0 when none.
std::int64_t leading_number(const std::string& text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && text[i] == '-') negative = true, ++i;
    std::int64_t n = 0;
    bool any = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (n > (INT64_MAX - 9) / 10) break;
        n = n * 10 + (text[i] - '0');
        any = true;
    }
    return any ? (negative ? -n : n) : 0;
}

// Shown as the home of an entered company while the home menu (or the
// Modern home) is not in this build: it says so, and the global keys
// (Alt+F1, Ctrl+F3, Alt+K, Alt+Y ...) work over it.
class HomeStandIn : public Screen {
public:
    std::string title() override { return "Home"; }
    bool is_home() override { return true; }
    bool key(const Key&) override { return false; }
    void paint(Painter& p, const plat::Rect& rc) override {
        int x = rc.x1 + 24, w = std::max(0, rc.width() - 48);
        p.text(x, rc.y1 + 20, w, 28, app->books.company.name, theme_accent_dark, 6, 'l');
        p.text(x, rc.y1 + 56, w, 22, "The home menu is not available in this build yet", theme_muted, 2, 'l');
        p.text(x, rc.y1 + 80, w, 22, "Alt+K: Company   Alt+Y: Data   Ctrl+F3: Shut", theme_muted, 2, 'l');
    }
};

// Pushes the home screen of the mode in use (or of a group's combined data);
// falls back to the classic home, then to the stand-in, so that an entered
// company always has a screen that takes the global keys.
void push_home(App& app, bool group) {
    std::unique_ptr<Screen> home;
    if (!app.classic_mode && joins().modern_screen) home = modern_screen(app, group ? "ghome" : "home");
    if (!home) home = group ? make_group_gate(app) : make_gateway(app);
    if (!app.classic_mode && !joins().modern_screen)
        app.show_message("The Modern mode is not available in this build yet: the keyboard (Tally) menus are shown");
    if (!home) home = std::make_unique<HomeStandIn>();
    app.push(std::move(home));
}

}  // namespace

void stop_step_runs(App& app) {
    for (;;) {
        ProgressScreen* run = nullptr;
        for (auto& s : app.screens)
            if (auto* p = dynamic_cast<ProgressScreen*>(s.get()); p && !p->finished) run = p;
        if (!run) break;
        run->finish(false, "");
    }
}

void App::load_company(const std::string& path) {
    try {
        stop_step_runs(*this);
        books.db.close();
        user.clear();
        role.clear();
        books.scope_branch = 0;
        books.scope_tender = 0;
        login_pending = false;
        company_open = false;
        online_company = {};
        frame_switches_ = FrameSwitches();  // read afresh from the company opened
        books.open_company(path);
        sync_error.clear();
        sync_unsent = 0;
        sync_last_good.clear();
        // The link to an online company (meta sync_company) stays: a company
        // opened by path is the same company, and the online open puts the
        // online record in force again afterwards.
        if (!users::count_active_users(books.db)) {
            enter_company();
            return;
        }
        login_pending = true;
        retire_all();
        push(make_company_select(*this));
        push(login_form(*this));
    } catch (const std::exception& ex) {
        if (!company_open) {
            books.db.close();
            login_pending = false;
            retire_all();
            push(make_company_select(*this));
        }
        show_message(ex.what(), true);
    }
}

void App::enter_company() {
    company_open = true;
    login_pending = false;
    group_name = pending_group;
    pending_group.clear();
    books.rights_check = [this](const std::string& right) {
        if (!group_name.empty() && changes_data(right))
            throw std::runtime_error(
                "Group data is for viewing: open a business (Select Company) to enter or change anything");
        if (books.read_only && writes_books(right)) throw std::runtime_error(kReadOnlyCompanyMessage);
        require_right(right);
    };
    recompute_period();
    retire_all();
    section = "home";
    // The computer's date becomes the working date once the books have
    // begun; before that the company keeps its own, and the App shows the
    // date the forms use.
    const int now = std::atoi(local_time_text("%Y%m%d").c_str());
    if (now >= books.company.books_from) {
        books.working_date = now;
        if (period_to < now) recompute_period();
    }
    today = books.working_date;
    bgroup_set_data_path(data_dir);
    auto shared = [this](bool item) {
        return [this, item](std::int64_t id, const std::string& old_name) {
            if (books.importing || books.no_history) return;
            if (trim(books.get_meta("mb_group")).empty()) return;
            try {
                bgroup_share(*this, item, id, old_name);
            } catch (const std::exception& ex) {
                show_message(std::string(item ? "Common item: " : "Common party: ") + ex.what(), true);
            }
        };
    };
    books.party_saved = shared(false);
    books.item_saved = shared(true);
    const std::string view = books.get_meta("cfg.mbview");
    books.working_branch = leading_number(view);
    const auto bar = view.find('|');
    books.working_tender = bar == std::string::npos ? 0 : leading_number(view.substr(bar + 1));
    scope_locked = false;
    books.scope_branch = 0;
    books.scope_tender = 0;
    books.history_user = user;
    if (!user.empty()) {
        const std::string scope = books.get_meta("uscope." + lower(user));
        if (!scope.empty() && role != "admin") {
            // A kept login never widens to the whole company: a place of 0
            // is the head office (no tender).
            std::int64_t place = leading_number(scope.substr(1));
            if (place == 0) place = -1;
            if (scope[0] == 'B') {
                books.working_branch = place;
                books.working_tender = 0;
            } else {
                books.working_tender = place;
                books.working_branch = 0;
            }
            books.scope_branch = books.working_branch;
            books.scope_tender = books.working_tender;
            scope_locked = true;
        }
    }
    books.load_masters();
    if (!books.read_only) bgroup_entered(*this);
    if (!group_name.empty()) {
        books.working_branch = 0;
        books.working_tender = 0;
        section = "ghome";
        push_home(*this, true);
        show_message("Group " + group_name + ": all its businesses together (view only)");
        return;
    }
    if (books.read_only) {
        // Nothing may be written: the entry steps (recorded intents, sync,
        // automatic backup) wait for an open that can write.
        push_home(*this, false);
        add_note(*this, kReadOnlyCompanyMessage, true, true);
        return;
    }
    // A step's failure (a recorded change it could not finish) is a lasting
    // note: the welcome and whatever else the open shows keep it in view.
    for (const auto& [name, step] : company_entry_steps()) {
        try {
            step(*this);
        } catch (const std::exception& ex) {
            add_note(*this, ex.what(), true, true);
        }
    }
    auto_backup_now(false);
    push_home(*this, false);
    check_data_version();
}

void App::welcome_user(const std::string& name, const std::string& role_key) {
    set_user(name, role_key);
    enter_company();
    show_message("Welcome, " + name + " (" + users::role_title(role_key) + ")");
}

void App::set_user(const std::string& name, const std::string& role_key) {
    user = name;
    role = role_key;
    online_company = {};
    online_company.role = role_key;
    online_company.rights = users::role_permissions(books.db, role_key);
    login_pending = false;
}

void App::open_group(const std::string& name) {
    std::string first;
    try {
        first = bgroup_first_business(*this, name);
    } catch (const std::exception& ex) {
        show_message(ex.what(), true);
        return;
    }
    if (first.empty()) {
        show_message("No business in group " + name, true);
        return;
    }
    pending_group = name;
    online_company = {};
    load_company(first);
    if (!company_open) pending_group.clear();
}

void App::close_company() {
    stop_step_runs(*this);
    if (company_open) auto_backup_now(true);
    group_name.clear();
    pending_group.clear();
    books.db.close();
    company_open = false;
    login_pending = false;
    online_company = {};
    user.clear();
    role.clear();
    books.scope_branch = 0;
    books.scope_tender = 0;
    sync_error.clear();
    sync_unsent = 0;
    sync_last_good.clear();
    retire_all();
    push(make_company_select(*this));
}

void App::require_right(const std::string& right) const {
    if (has_right(right)) return;
    if (company_open && books.read_only && writes_books(right)) throw std::runtime_error(kReadOnlyCompanyMessage);
    // Nobody has logged in yet, so there is no role to name.
    if (login_pending) throw std::runtime_error("Log in to " + books.company.name + " first");
    throw std::runtime_error("Your role (" + role_title(online_company.role) + ") cannot " + right_phrase(right) +
                             " in this company");
}

void App::check_data_version() {
    if (books.data_version() >= 4) {
        offer_stock_edge_fill();
        return;
    }
    const std::int64_t count = db::query_int(books.db, "SELECT COUNT(*) FROM vouchers");
    confirm("This company is in the older data structure (" + int_text(count) +
                " vouchers): big books open slowly. Upgrade now? A copy of the old file is kept",
            [this] { offer_upgrade(); },
            [this] {
                show_message("Not upgraded - the company works as before (slower with many vouchers)");
                if (!online_company.id.empty()) sync_now();
                offer_stock_edge_fill();
            });
}

// The rights test: nobody logged in to a company that needs a login
// has no right at all; otherwise a role (a login or an online company) limits
// the rights to its set.
bool App::has_right(const std::string& key) const {
    if (login_pending) return false;
    if (books.read_only && writes_books(key)) return false;
    if (online_company.id.empty() && role.empty() && online_company.role.empty()) return true;
    return online_company.rights.count(key) > 0;
}
