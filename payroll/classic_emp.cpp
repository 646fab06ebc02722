// The classic employee form: his profile, place of work, salary terms,
// opening balance and company login (role, password, what the login sees),
// saved together in one savepoint after every check has passed; and, for an
// existing employee, his service record and the move to another business.
#include <stdexcept>
#include <utility>

#include "app/app.h"
#include "books/books.h"
#include "books/company_create.h"
#include "books/users.h"
#include "foundation/db.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "payroll/classic_screens.h"
#include "payroll/payroll.h"
#include "platform/password_hash.h"
#include "ui/classic/commit_rules.h"
#include "ui/classic/masters/forms.h"
#include "ui/classic/menu.h"

namespace payroll {

namespace {

using classic::kAmount;
using classic::kDate;
using classic::kList;
using classic::kListOrNew;
using classic::kNumber;
using classic::kText;
using classic::masters::add_field;

constexpr const char* kHeadOffice = "Head Office";
constexpr const char* kNoTender = "Not in a tender";
constexpr const char* kNoLogin = "No login";
constexpr const char* kWhole = "Whole business";
constexpr const char* kOwnBranch = "Own branch only";
constexpr const char* kOwnTender = "Own tender only";
constexpr const char* kSideDr = "Dr (he owes the business)";
constexpr const char* kSideCr = "Cr (business owes him)";

std::string scope_key(const std::string& name) { return "uscope." + lower(trim(name)); }

std::string dim_name(Books& b, std::int64_t id, const char* none) {
    if (id <= 0) return none;
    const Dim* d = b.dim_by_id(id);
    return d ? d->name : none;
}

std::int64_t dim_named(Books& b, const char* kind, const std::string& name) {
    const Dim* d = b.dim_by_name(kind, trim(name));
    return d ? d->id : 0;
}

std::string emp_percent(double v) { return sal::number_text(v); }

void fill_values(Books& b, FormEditor& f, const sal::Employee& e) {
    auto& v = f.values;
    v["name"] = e.name;
    v["desig"] = e.designation;
    v["no"] = e.emp_no;
    v["phone"] = e.phone;
    v["salary"] = format_paise(e.salary, true);
    v["pf"] = emp_percent(e.pf_pct);
    v["erpf"] = emp_percent(e.er_pf_pct);
    v["esi"] = emp_percent(e.esi_pct);
    v["eresi"] = emp_percent(e.er_esi_pct);
    v["tds"] = format_paise(e.tds, true);
    v["branch"] = dim_name(b, e.branch, kHeadOffice);
    v["tender"] = dim_name(b, e.tender, kNoTender);
    v["join"] = e.joined ? sal::pay_date_text(e.joined) : "";
    v["leave"] = e.left ? sal::pay_date_text(e.left) : "";
    v["bank"] = e.bank_account;
    v["ifsc"] = e.ifsc;
    v["pan"] = e.pan;
    v["uan"] = e.uan;
    v["esino"] = e.esi_no;
    v["open"] = format_paise(e.opening < 0 ? -e.opening : e.opening, true);
    v["side"] = e.opening < 0 ? kSideCr : kSideDr;
    v["role"] = e.role.empty() ? std::string(kNoLogin) : users::role_title(e.role);
    v["pw"].clear();
    const std::string scope = b.get_meta(scope_key(e.name));
    v["scope"] = scope.empty() ? kWhole : scope[0] == 'T' ? kOwnTender : kOwnBranch;
}

std::vector<Opt> branch_opts(Books& b) {
    std::vector<Opt> out{Opt{kHeadOffice}};
    for (const Dim& d : b.dims_of_kind("Branch")) out.push_back(Opt{d.name});
    return out;
}

std::vector<Opt> tender_opts(Books& b) {
    std::vector<Opt> out{Opt{kNoTender}};
    for (const Dim& d : b.dims_of_kind("Tender")) {
        Opt o{d.name};
        if (d.branch != 0) o.detail = dim_name(b, d.branch, kHeadOffice);
        out.push_back(o);
    }
    return out;
}

std::vector<Opt> role_opts(Books& b) {
    std::vector<Opt> out{Opt{kNoLogin}};
    for (const users::Role& r : users::list_roles(b.db)) out.push_back(Opt{r.name});
    return out;
}

// The profile as the form's values stand; every figure and date read strictly.
sal::Employee read_form(App& app, FormEditor& f, std::int64_t ledger) {
    Books& b = app.books;
    auto& v = f.values;
    sal::Employee e = ledger != 0 ? sal::read_employee(b, ledger) : sal::Employee{};
    e.name = v["name"];
    e.designation = v["desig"];
    e.emp_no = v["no"];
    e.phone = v["phone"];
    e.bank_account = v["bank"];
    e.ifsc = v["ifsc"];
    e.pan = v["pan"];
    e.uan = v["uan"];
    e.esi_no = v["esino"];
    e.salary = read_amount("Monthly salary", v["salary"]);
    e.tds = read_amount("TDS every month", v["tds"]);
    e.pf_pct = read_number("PF % (employee)", v["pf"]);
    e.er_pf_pct = read_number("PF % (employer)", v["erpf"]);
    e.esi_pct = read_number("ESI % (employee)", v["esi"]);
    e.er_esi_pct = read_number("ESI % (employer)", v["eresi"]);
    e.branch = dim_named(b, "Branch", v["branch"]);
    e.tender = dim_named(b, "Tender", v["tender"]);
    e.joined = read_date("Date of joining", v["join"], b.working_date);
    e.left = read_date("Date of leaving", v["leave"], b.working_date);
    const std::int64_t open = read_amount("Opening balance", v["open"]);
    e.opening = v["side"].starts_with("Cr") ? -open : open;
    return e;
}

// The tender and branch save_employee will keep: an id that names no dim is
// cleared and a tender's own branch is taken.
std::pair<std::int64_t, std::int64_t> saved_place(Books& b, const sal::Employee& e) {
    const Dim* t = e.tender > 0 ? b.dim_by_id(e.tender) : nullptr;
    const Dim* br = e.branch > 0 ? b.dim_by_id(e.branch) : nullptr;
    std::int64_t branch = br ? br->id : 0;
    if (t && t->branch != 0) branch = t->branch;
    return {branch, t ? t->id : 0};
}

void save_form(App& app, FormEditor& f, std::int64_t ledger, const std::function<void(std::int64_t)>& done) {
    Books& b = app.books;
    app.require_right(users::kManageMasters);
    sal::Employee e = read_form(app, f, ledger);
    const Ledger* current = ledger != 0 ? b.ledger_by_id(ledger) : nullptr;
    const std::string old_name = current ? current->name : "";
    const std::string stored_role = e.role;
    const std::string role_text = trim(f.values["role"]);
    std::string role;
    if (role_text != kNoLogin) {
        role = users::role_key(role_text);
        if (role.empty()) role = role_text;
    }
    if (!stored_role.empty() || !role.empty()) app.require_right(users::kManageUsers);
    e.role = role;
    e.name = trim(e.name);
    const std::string saved_name = e.name;

    // Every check before anything is written.
    sal::check_employee(e);
    users::ensure_user_table(b.db);
    const std::string login_of = old_name.empty() ? saved_name : old_name;
    bool has_login = false;
    for (const users::User& u : users::list_users(b.db)) has_login = has_login || users::same_name(u.name, login_of);
    std::string& pw = f.values["pw"];
    const std::string scope_text = trim(f.values["scope"]);
    const auto [branch, tender] = saved_place(b, e);
    std::string scope;
    if (!role.empty()) {
        if (!has_login && pw.empty()) throw std::runtime_error("Give a login password (or Login: No login)");
        if (scope_text == kOwnTender && tender == 0)
            throw std::runtime_error("He works on no tender: choose a tender, or Login sees: Whole business / Own branch");
        if (scope_text == kOwnBranch) scope = branch == 0 ? "B-1" : "B" + std::to_string(branch);
        if (scope_text == kOwnTender) scope = "T" + std::to_string(tender);
    }

    // The profile, the login and its scope stand or fall together.
    sal::MastersKeeper keeper(b);
    db::Transaction tx(b.db);
    const std::int64_t id = sal::save_employee(b, e);
    if (!role.empty()) {
        const std::string login = trim(e.name);
        users::store_user(b.db, has_login ? old_name : std::string{}, users::User{login, role, true, ""}, pw);
        if (!old_name.empty() && !users::same_name(old_name, login)) b.set_meta(scope_key(old_name), "");
        b.set_meta(scope_key(login), scope);
    } else if (has_login) {
        // Switched off, not deleted; his scope stays for a later switch-on.
        for (const users::User& u : users::list_users(b.db))
            if (users::same_name(u.name, login_of)) users::store_user(b.db, u.name, users::User{u.name, u.role, false, ""}, "");
    }
    tx.commit();
    keeper.commit();
    plat::wipe_secret(pw);
    app.pop();
    app.show_message("Employee saved: " + e.name);
    if (done) done(id);
}

void transfer_to(App& app, std::int64_t ledger, const CompanyInfo& to) {
    const Ledger* l = app.books.ledger_by_id(ledger);
    const std::string name = l ? l->name : "";
    App* a = &app;
    app.confirm("Transfer " + name + " to " + to.name + " from " + sal::pay_date_text(app.books.working_date) +
                    "? He leaves here the day before.",
                [a, ledger, to] {
                    try {
                        a->require_right(users::kManageMasters);
                        Books other;
                        other.open_company(to.db_path);
                        other.working_date = a->books.working_date;
                        other.history_user = a->books.history_user;
                        sal::move_employee(a->books, ledger, other, a->books.working_date, 0, 0);
                        const Ledger* now = a->books.ledger_by_id(ledger);
                        const std::string who = now ? now->name : "";
                        a->pop();
                        a->show_message(who + " transferred to " + to.name + " (his history goes along)");
                    } catch (const std::exception& ex) {
                        a->show_message(ex.what(), true);
                    }
                });
}

void choose_business(App& app, std::int64_t ledger) {
    App* a = &app;
    MenuRows rows;
    for (const CompanyInfo& c : list_companies(app.data_path)) {
        if (c.db_path == app.books.db_path) continue;
        std::string label = c.name;
        if (!c.mb_group.empty()) label += "   (" + c.mb_group + ")";
        rows.emplace_back(label, [a, ledger, c] {
            a->pop();
            transfer_to(*a, ledger, c);
        });
    }
    if (rows.empty()) {
        app.show_message("No other business in this data folder", true);
        return;
    }
    app.push(classic::pick_list("Transfer to which business?", rows));
}

}  // namespace

std::unique_ptr<FormEditor> make_emp_form(App& app, std::int64_t ledger, std::function<void(std::int64_t)> done) {
    Books& b = app.books;
    App* a = &app;
    auto form = std::make_unique<FormEditor>();
    FormEditor& f = *form;
    sal::Employee e;
    if (ledger != 0) {
        e = sal::read_employee(b, ledger);
        f.title_text = "Employee Alteration";
    } else {
        f.title_text = "Employee Creation";
        if (b.working_branch > 0) e.branch = b.working_branch;
        if (b.working_tender > 0) e.tender = b.working_tender;
    }
    fill_values(b, f, e);
    const int today = b.working_date;

    auto amount = [&](const char* key, const char* label, int column, const char* heading = "") {
        add_field(f, key, label, kAmount, column, {}, heading).check = [label = std::string(label)](const std::string& t) {
            return amount_refusal(label, t);
        };
    };
    auto number = [&](const char* key, const char* label) {
        add_field(f, key, label, kNumber, 1).check = [label = std::string(label)](const std::string& t) {
            return number_refusal(label, t);
        };
    };
    auto date = [&](const char* key, const char* label) {
        add_field(f, key, label, kDate, 0).check = [label = std::string(label), today](const std::string& t) {
            return date_refusal(label, t, today);
        };
    };
    auto list = [&](const char* key, const char* label, int kind, int column, std::function<std::vector<Opt>()> src,
                    const char* heading = "") { add_field(f, key, label, kind, column, {}, heading).list = std::move(src); };

    add_field(f, "name", "Name", kText, 0);
    list("desig", "Designation", kListOrNew, 0, [a] {
        std::vector<Opt> out;
        for (const std::string& d : sal::designations(a->books)) out.push_back(Opt{d});
        return out;
    });
    add_field(f, "no", "Employee no.", kText, 0);
    add_field(f, "phone", "Mobile no.", kText, 0);
    date("join", "Date of joining");
    date("leave", "Date of leaving");
    if (!b.dims.empty()) {
        list("branch", "Works in branch", kList, 0, [a] { return branch_opts(a->books); });
        list("tender", "Works on tender / site", kList, 0, [a] { return tender_opts(a->books); });
    }
    amount("salary", "Monthly salary", 1, "Salary");
    number("pf", "PF % (employee)");
    number("erpf", "PF % (employer)");
    number("esi", "ESI % (employee)");
    number("eresi", "ESI % (employer)");
    amount("tds", "TDS every month", 1);
    amount("open", "Opening balance", 0, "His account");
    list("side", "Opening is", kList, 0, [] {
        return std::vector<Opt>{Opt{kSideDr, "advance / goods bought"}, Opt{kSideCr, "salary due"}};
    });
    list("role", "Login (role)", kList, 0, [a] { return role_opts(a->books); });
    add_field(f, "pw", "Login password (blank: unchanged)", kText, 0).masked = true;
    list("scope", "Login sees", kList, 0, classic::masters::fixed_list({kWhole, kOwnBranch, kOwnTender}));
    add_field(f, "bank", "Bank account no.", kText, 1, {}, "Bank and IDs");
    add_field(f, "ifsc", "IFSC", kText, 1).upper = true;
    add_field(f, "pan", "PAN", kText, 1).upper = true;
    add_field(f, "uan", "UAN (PF)", kText, 1);
    add_field(f, "esino", "ESI no.", kText, 1);

    f.show_notes = true;
    f.notes = {"The employee's account is a ledger under Employees: salary is credited to it, payments, advances and "
               "goods he buys debited.",
               "PF 12% / 12% and ESI 0.75% / 3.25% are the usual rates; 0 = not deducted. A new designation is kept in "
               "the list.",
               "Login: he signs in with his name and password; \"Own branch / tender only\" keeps every entry and report "
               "to his branch / tender."};
    if (ledger != 0) {
        const auto record = sal::service_record(b, ledger);
        if (!record.empty()) {
            f.notes.push_back("Service record:");
            for (const auto& [when, text] : record) f.notes.push_back("    " + sal::pay_date_text(when) + "   " + text);
        }
        f.keys.push_back(alt_form_key('R', "Transfer to business", [a, ledger] { choose_business(*a, ledger); }));
    }
    f.on_accept = [a, ledger, done = std::move(done)](FormEditor& form) { save_form(*a, form, ledger, done); };
    return form;
}

}  // namespace payroll
