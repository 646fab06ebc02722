// Moving an employee to another business of the data folder, all or nothing
// across the two company files. SQLite commits each file on its own (an
// ATTACH spanning two WAL files is not atomic), so the move is written as an
// intent first:
//   1. here, one transaction: meta sal.move.<intent> := employee|date|branch|tender|path
//   2. there, one transaction: the employee, his service record, "Transferred
//      from", sal.moved.<intent> := his id there (a replay finds it and does
//      nothing) and sal.movefrom.<intent> := this company's path
//   3. here, one transaction: his leaving date, "Left", "Transferred to", and
//      the intent removed.
// A crash between the steps leaves the intent; finish_moves, run whenever
// either company is entered and by whoever enters it (the move is a change
// an entitled user already made), does what is left. What it cannot finish
// yet (the other file cannot be opened or refuses) stays recorded and is
// named, to be tried again on the next open; nothing is dropped.
#include <random>
#include <set>

#include "books/books.h"
#include "books/rights_aside.h"
#include "books/users.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "payroll/payroll.h"

namespace sal {

namespace {

constexpr const char* kIntentPrefix = "sal.move.";
constexpr const char* kDonePrefix = "sal.moved.";
constexpr const char* kFromPrefix = "sal.movefrom.";  // there: the company he came from

struct Intent {
    std::string id;            // random hex, unique to the move
    std::int64_t employee = 0;
    int date = 0;
    std::int64_t branch = 0, tender = 0;
    std::string path;          // the other company's books.db
};

std::string new_intent_id() {
    std::random_device rd;
    std::uniform_int_distribution<unsigned long long> pick;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%016llx%08x", pick(rd), static_cast<unsigned>(rd()));
    return buf;
}

// The path comes last: it may hold a '|'.
std::string intent_text(const Intent& in) {
    return std::to_string(in.employee) + '|' + std::to_string(in.date) + '|' + std::to_string(in.branch) + '|' +
           std::to_string(in.tender) + '|' + in.path;
}

Intent read_intent(const std::string& id, const std::string& value) {
    Intent in;
    in.id = id;
    const std::vector<std::string> f = split_bar(value);
    in.employee = field_int(f, 0);
    in.date = static_cast<int>(field_int(f, 1));
    in.branch = field_int(f, 2);
    in.tender = field_int(f, 3);
    std::size_t at = 0;
    for (int i = 0; i < 4 && at != std::string::npos; ++i) {
        at = value.find('|', at);
        if (at != std::string::npos) ++at;
    }
    if (at != std::string::npos) in.path = value.substr(at);
    return in;
}

// His profile for the other business: a new start there, without a login.
Employee profile_there(Books& other, const Employee& here, const Intent& in) {
    Employee e = here;
    e.ledger = 0;
    e.branch = in.branch;
    e.tender = in.tender;
    e.joined = in.date;
    e.left = 0;
    e.opening = 0;
    e.role.clear();
    if (const Ledger* same = other.ledger_by_name(here.name)) {
        require(other.get_meta("qemp." + std::to_string(same->id)) == "1",
                "'" + here.name + "' in " + other.company.name + " is not an employee");
        e.ledger = same->id;
    }
    return e;
}

// The other business may be written: it has no active logins, or the user
// signed in here is active there in a role that may create or alter masters.
void check_other_writable(Books& here, Books& other) {
    if (!users::count_active_users(other.db)) return;
    for (const users::User& u : users::list_users(other.db)) {
        if (!u.active || !users::same_name(u.name, here.history_user)) continue;
        if (users::role_permissions(other.db, u.role).count(users::kManageMasters) != 0) return;
    }
    throw std::runtime_error("Only a user of " + other.company.name +
                             " who may create or alter masters there can move an employee to it");
}

// Step 2: his side there, once.
std::int64_t write_there(Books& here, Books& other, const Intent& in) {
    const std::string done_key = kDonePrefix + in.id;
    if (const std::string done = other.get_meta(done_key); !done.empty()) return parse_int64(done);
    const Employee e = read_employee(here, in.employee);
    Employee there = profile_there(other, e, in);
    MastersKeeper keeper(other);
    db::Transaction tx(other.db);
    const std::int64_t id = save_employee(other, there);
    // His record here, each line marked with this company's name; lines that
    // came from the other business, and lines it holds already from an
    // earlier move, are not carried back, so moving to and fro does not
    // double the record each time.
    const std::string suffix = " (" + here.company.name + ")";
    const std::string theirs = " (" + other.company.name + ")";
    std::set<std::pair<int, std::string>> held;
    for (const auto& line : service_record(other, id)) held.insert(line);
    for (const auto& [date, text] : service_record(here, in.employee)) {
        const bool came_from_there =
            text.size() >= theirs.size() && text.compare(text.size() - theirs.size(), theirs.size(), theirs) == 0;
        if (came_from_there || !held.insert({date, text + suffix}).second) continue;
        add_service_record(other, id, date, text + suffix);
    }
    add_service_record(other, id, in.date, "Transferred from " + here.company.name);
    other.set_meta(done_key, std::to_string(id));
    other.set_meta(kFromPrefix + in.id, here.db_path);
    tx.commit();
    keeper.commit();
    return id;
}

// Step 3: his side here, and the intent cleared.
void write_here(Books& here, const Intent& in, const std::string& other_name) {
    const std::string key = kIntentPrefix + in.id;
    db::Transaction tx(here.db);
    if (here.get_meta(key).empty()) return;  // finished before
    Employee e = read_employee(here, in.employee);
    e.left = add_days(in.date, -1);
    save_employee(here, e);
    add_service_record(here, in.employee, in.date, "Transferred to " + other_name);
    db::Statement(here.db, "DELETE FROM meta WHERE k=?").bind_text(key).run();
    tx.commit();
}

// The other side's note of where he came from, once this side is written
// too (best effort: a note left behind is cleared on that company's next open).
void clear_from_note(Books& other, const std::string& id) {
    try {
        db::Statement(other.db, "DELETE FROM meta WHERE k=?").bind_text(kFromPrefix + id).run();
    } catch (const std::exception&) {
    }
}

// The text of a move that is not finished yet.
std::string unfinished(Books& here, std::int64_t employee, const std::string& other, const std::string& why) {
    const Ledger* l = here.ledger_by_id(employee);
    return "Moving " + (l ? l->name : std::string("an employee")) + " to " +
           (other.empty() ? std::string("another business") : other) + " is not finished (" + why +
           "); it is tried again on the next open";
}

void add_failure(std::string* errors, const std::string& text) {
    if (!errors) return;
    if (!errors->empty()) *errors += "; ";
    *errors += text;
}

// A move that reached this company (its side written here) but whose first
// company may still lack its own side: that side is written now. True when
// it was written here and now.
bool finish_from(Books& here, const std::string& id, const std::string& from_path, std::string* errors) {
    Books from;
    bool wrote = false;
    try {
        require(!from_path.empty() && from_path != here.db_path, "the company he came from is not known");
        from.open_company(from_path);
        from.working_date = here.working_date;
        from.history_user = here.history_user;
        const std::string value = from.get_meta(kIntentPrefix + id);
        if (!value.empty()) {
            write_here(from, read_intent(id, value), here.company.name);
            wrote = true;
        }
    } catch (const std::exception& ex) {
        const std::string done = here.get_meta(kDonePrefix + id);
        add_failure(errors, unfinished(here, done.empty() ? 0 : parse_int64(done),
                                       from.db.is_open() ? from.company.name : std::string(), ex.what()));
        return false;
    }
    db::Statement(here.db, "DELETE FROM meta WHERE k=?").bind_text(kFromPrefix + id).run();
    return wrote;
}

void drop_intent(Books& here, const std::string& id) {
    db::Statement st(here.db, "DELETE FROM meta WHERE k=?");
    st.bind_text(kIntentPrefix + id);
    st.run();
}

}  // namespace

std::int64_t move_employee(Books& here, std::int64_t employee, Books& other, int date, std::int64_t branch,
                           std::int64_t tender) {
    require(&here != &other && here.db_path != other.db_path, "Choose another business");
    const Employee e = read_employee(here, employee);
    require(employee != 0 && here.ledger_by_id(employee) != nullptr, "Employee not found");
    require(e.left == 0 || e.left >= date, e.name + " has already left");

    // Every check of both sides before anything is written.
    Intent in;
    in.employee = employee;
    in.date = date;
    in.branch = branch;
    in.tender = tender;
    in.path = other.db_path;
    check_employee(profile_there(other, e, in));
    Employee closing = e;
    closing.left = add_days(date, -1);
    check_employee(closing);
    if (here.rights_check) here.rights_check(users::kManageMasters);
    check_other_writable(here, other);

    in.id = new_intent_id();
    {
        db::Transaction tx(here.db);
        here.set_meta(kIntentPrefix + in.id, intent_text(in));
        tx.commit();
    }
    std::int64_t id = 0;
    try {
        id = write_there(here, other, in);
    } catch (...) {
        // Nothing was written there: the move never happened.
        try {
            drop_intent(here, in.id);
        } catch (...) {
        }
        throw;
    }
    write_here(here, in, other.company.name);
    clear_from_note(other, in.id);
    return id;
}

int finish_moves(Books& here, std::string* errors) {
    RightsSetAside entitled(here);
    std::vector<Intent> open;
    {
        db::Statement st(here.db, "SELECT k,v FROM meta WHERE k>='sal.move.' AND k<'sal.move/' AND v<>''");
        while (st.step()) open.push_back(read_intent(db::column_text(st, 0).substr(9), db::column_text(st, 1)));
    }
    int finished = 0;
    for (const Intent& in : open) {
        Books other;
        try {
            require(!in.path.empty() && in.path != here.db_path, "no other business is named");
            other.open_company(in.path);
            other.working_date = here.working_date;
            other.history_user = here.history_user;
            write_there(here, other, in);
            write_here(here, in, other.company.name);
        } catch (const std::exception& ex) {
            // Kept: whatever was written stays, and the next open goes on from there.
            add_failure(errors, unfinished(here, in.employee,
                                           other.db.is_open() ? other.company.name : std::string(), ex.what()));
            continue;
        }
        clear_from_note(other, in.id);
        ++finished;
    }
    std::vector<std::pair<std::string, std::string>> arrived;  // intent id, the company he came from
    {
        db::Statement st(here.db,
                         "SELECT k,v FROM meta WHERE k>='sal.movefrom.' AND k<'sal.movefrom/' AND v<>''");
        while (st.step()) arrived.emplace_back(db::column_text(st, 0).substr(13), db::column_text(st, 1));
    }
    for (const auto& [id, from] : arrived) if (finish_from(here, id, from, errors)) ++finished;
    return finished;
}

}  // namespace sal
