// Employees: the payroll profile read from an employee's ledger and his meta
// records, the list of employees of a month, creating and altering an
// employee with his ledger, the designations and the service record.
#include <sqlite3.h>

#include <algorithm>
#include <cmath>

#include "books/books.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "payroll/payroll.h"

namespace sal {

namespace {

// The prefix brings its own trailing dot, so id_key("sal.emp.", 42) gives "sal.emp.42".
std::string id_key(const char* prefix, std::int64_t id) { return prefix + std::to_string(id); }

// Reads the fields by the positions terms_text writes them in. The two must change together, and a
// field put in the middle would shift every later one in the records already stored.
void fill_terms(Employee& e, const std::string& value) {
    const std::vector<std::string> f = split_bar(value);
    e.designation = field_text(f, 0);
    e.emp_no = field_text(f, 1);
    e.uan = field_text(f, 2);
    e.esi_no = field_text(f, 3);
    e.salary = field_int(f, 4);
    e.pf_pct = field_real(f, 5);
    e.esi_pct = field_real(f, 6);
    e.er_pf_pct = field_real(f, 7);
    e.er_esi_pct = field_real(f, 8);
    e.tds = field_int(f, 9);
    e.branch = field_int(f, 10);
    e.tender = field_int(f, 11);
    e.joined = static_cast<int>(field_int(f, 12));
    e.left = static_cast<int>(field_int(f, 13));
}

// Only the texts go through clean_field: a '|' typed in a designation would otherwise split it and
// push the salary and all that follows one field along.
std::string terms_text(const Employee& e) {
    const std::string parts[] = {clean_field(e.designation), clean_field(e.emp_no), clean_field(e.uan),
                                 clean_field(e.esi_no), std::to_string(e.salary), number_text(e.pf_pct),
                                 number_text(e.esi_pct), number_text(e.er_pf_pct), number_text(e.er_esi_pct),
                                 std::to_string(e.tds), std::to_string(e.branch), std::to_string(e.tender),
                                 std::to_string(e.joined), std::to_string(e.left)};
    std::string out;
    for (const std::string& p : parts) {
        // Comparing addresses finds the first element, which gets no bar before it; this works
        // only while p is a reference into the array.
        if (&p != parts) out += '|';
        out += p;
    }
    return out;
}

// Dates are yyyymmdd, so dividing by 100 leaves yyyymm and both end months count in full: someone
// who joined on 20240615 and left on 20240801 is employed in 202406, 202407 and 202408. A zero
// date leaves that end open.
bool employed_in(const Employee& e, int month) {
    return (e.joined == 0 || e.joined / 100 <= month) && (e.left == 0 || e.left / 100 >= month);
}

std::int64_t dim_or_zero(Books& books, std::int64_t id) { return books.dim_by_id(id) ? id : 0; }

// Finds the group or creates it under Current Liabilities with the parent's nature. save_employee
// calls it inside its transaction, so a group made for a save that fails is rolled back too.
std::int64_t employees_group(Books& books) {
    if (const Group* g = books.group_by_name("Employees")) return g->id;
    const Group* parent = books.group_by_name("Current Liabilities");
    require(parent != nullptr, "Group Current Liabilities is missing");
    Group g;
    g.name = "Employees";
    g.parent = parent->id;
    g.nature = parent->nature;
    return books.save_group(g);
}

}  // namespace

namespace {

// The fields the ledger itself holds.
void fill_from_ledger(Employee& e, const Ledger& l) {
    e.ledger = l.id;
    e.name = l.name;
    e.phone = l.phone;
    e.bank_account = l.bank_acno;
    e.ifsc = l.ifsc;
    e.pan = l.pan;
    e.opening = l.opening;
}

}  // namespace

// The result carries the id asked for even when no such ledger is found, with the other fields at
// their defaults, so a caller that must know whether it exists asks ledger_by_id, as move_employee
// does. The qemp. mark is not looked at.
Employee read_employee(Books& books, std::int64_t ledger) {
    Employee e;
    e.ledger = ledger;
    const Ledger* l = books.ledger_by_id(ledger);
    if (!l) return e;
    fill_from_ledger(e, *l);
    fill_terms(e, books.get_meta(id_key("sal.emp.", ledger)));
    e.role = books.get_meta(id_key("sal.role.", ledger));
    return e;
}

std::vector<Employee> list_employees(Books& books, int month) {
    // The employee marks and terms in two reads, not two per ledger.
    std::unordered_map<std::int64_t, std::string> terms, roles;
    std::vector<std::int64_t> marked;
    {
        db::Statement st(books.db,
                         "SELECT k,v FROM meta WHERE (k LIKE 'qemp.%' OR k LIKE 'sal.emp.%' OR k LIKE 'sal.role.%')");
        while (st.step()) {
            const std::string k = db::column_text(st, 0), v = db::column_text(st, 1);
            // rfind with position 0 tests only for a prefix; the substr offsets 5, 8 and 9 below
            // are the lengths of the three prefixes.
            if (k.rfind("qemp.", 0) == 0) {
                if (v == "1") marked.push_back(parse_int64(std::string_view(k).substr(5)));
            } else if (k.rfind("sal.emp.", 0) == 0) {
                terms[parse_int64(std::string_view(k).substr(8))] = v;
            } else {
                roles[parse_int64(std::string_view(k).substr(9))] = v;
            }
        }
    }
    // binary_search below needs the ids in order.
    std::sort(marked.begin(), marked.end());
    std::vector<Employee> out;
    // Walking the ledgers rather than the marks gives ledger order and passes over a mark whose
    // ledger no longer exists.
    for (const Ledger& l : books.ledgers) {
        if (!std::binary_search(marked.begin(), marked.end(), l.id)) continue;
        Employee e;
        fill_from_ledger(e, l);
        if (auto it = terms.find(l.id); it != terms.end()) fill_terms(e, it->second);
        if (auto it = roles.find(l.id); it != roles.end()) e.role = it->second;
        // The terms must be filled in by now, as the dates come from them. An employee without a
        // terms record has both dates 0 and so passes for whatever month is asked.
        if (month == 0 || employed_in(e, month)) out.push_back(std::move(e));
    }
    return out;
}

// Looks only at the values passed in, so move_employee can run it on both sides' profiles before
// writing anything. The opening may be negative, since debit is positive; salary and TDS may not.
void check_employee(const Employee& e) {
    require(!trim(e.name).empty(), "Enter the employee's name");
    require(e.salary >= 0 && e.tds >= 0, "Amounts cannot be negative");
    require(e.salary <= kMaxPaise && e.tds <= kMaxPaise && e.opening <= kMaxPaise && e.opening >= -kMaxPaise,
            "Amounts cannot be above " + format_paise(kMaxPaise));
    // Both ends are allowed, and a NaN is refused because it fails both comparisons.
    for (double pct : {e.pf_pct, e.esi_pct, e.er_pf_pct, e.er_esi_pct})
        require(pct >= 0 && pct <= 50, "A percentage is 0 to 50");
}

// Tidies and checks the profile, then writes ledger, role, designation, service record, mark and
// terms in one transaction. The caller's object is changed too: name, branch, tender and ledger id
// come back as saved.
std::int64_t save_employee(Books& books, Employee& e) {
    e.name = trim(e.name);
    check_employee(e);
    e.branch = dim_or_zero(books, e.branch);
    e.tender = dim_or_zero(books, e.tender);
    // The tender's own branch wins over the one given: with branch 5 chosen and a tender belonging
    // to branch 3, branch 3 is saved.
    if (e.tender != 0) {
        const Dim* t = books.dim_by_id(e.tender);
        if (t && t->branch != 0) e.branch = t->branch;
    }
    // Taken before any write, because the service record lines below compare the old profile with
    // the new one.
    const Employee stored = e.ledger != 0 ? read_employee(books, e.ledger) : Employee{};
    const bool altering = stored.ledger != 0;

    // Declared before the transaction so that it is destroyed after it: on a failure the rollback
    // comes first, and the masters are then reloaded from the restored data.
    MastersKeeper keeper(books);
    db::Transaction tx(books.db);
    Ledger l;
    // Starting from a copy keeps the ledger fields that payroll does not set. Only a new ledger is
    // put in the Employees group; an existing one stays in its own.
    if (const Ledger* existing = books.ledger_by_id(e.ledger)) l = *existing;
    if (l.id == 0) l.grp = employees_group(books);
    l.name = e.name;
    l.phone = trim(e.phone);
    l.pan = trim(e.pan);
    l.bank_acno = trim(e.bank_account);
    l.ifsc = trim(e.ifsc);
    l.opening = e.opening;
    e.ledger = books.save_ledger(l);
    const std::int64_t id = e.ledger;

    books.set_meta(id_key("sal.role.", id), trim(e.role));
    const std::string desig = trim(e.designation);
    // A designation joins the stored list only if it is new regardless of case, so "driver" adds
    // nothing beside the built-in "Driver".
    if (!desig.empty()) {
        bool known = false;
        for (const std::string& d : designations(books)) known = known || lower(d) == lower(desig);
        if (!known) {
            std::string list = books.get_meta("sal.desigs");
            if (!list.empty()) list += '|';
            books.set_meta("sal.desigs", list + clean_field(desig));
        }
    }

    if (altering) {
        const int today = books.working_date;
        if (e.left != 0 && e.left != stored.left) add_service_record(books, id, e.left, "Left");
        // With stored dates joined 20220401 and left 20230331, saving joined 20240101 and no
        // leaving date records "Rejoined" on 20240101. Clearing the leaving date alone, with the
        // joining date unchanged, adds no line.
        if (stored.left != 0 &&
            ((e.left == 0 && e.joined != 0 && e.joined != stored.joined) || e.joined > stored.left)) {
            add_service_record(books, id, e.joined, "Rejoined");
        } else if (stored.joined == 0 && e.joined != 0) {
            add_service_record(books, id, e.joined, "Joined");
        }
        if (e.branch != stored.branch || e.tender != stored.tender)
            add_service_record(books, id, today,
                               "Transferred: " + employee_place(books, stored.branch, stored.tender) + " -> " +
                                   employee_place(books, e.branch, e.tender));
        // Going from no salary to a first one is not recorded as a change.
        if (stored.salary != 0 && stored.salary != e.salary)
            add_service_record(books, id, today,
                               "Salary " + format_paise(stored.salary) + " -> " + format_paise(e.salary));
        const std::string old_desig = trim(stored.designation);
        if (!old_desig.empty() && old_desig != desig)
            add_service_record(books, id, today, "Designation " + old_desig + " -> " + desig);
    } else if (e.joined != 0) {
        std::string text = "Joined";
        if (!books.dims_of_kind("Branch").empty()) text += " at " + employee_place(books, e.branch, e.tender);
        add_service_record(books, id, e.joined, text);
    }
    books.set_meta(id_key("qemp.", id), "1");
    books.set_meta(id_key("sal.emp.", id), terms_text(e));
    // The keeper is told last, so if this commit throws it still reloads the masters.
    tx.commit();
    keeper.commit();
    return id;
}

// Built-in names come first, then the stored ones in the order they were added, without blanks or
// repeats that differ only in case.
std::vector<std::string> designations(Books& books) {
    std::vector<std::string> out = {"Manager",         "Accountant", "Supervisor", "Site Engineer", "Site Supervisor",
                                    "Salesman",        "Cashier",    "Store Keeper", "Operator",    "Driver",
                                    "Helper",          "Labour",     "Security Guard", "Office Assistant", "Partner"};
    for (const std::string& part : split_bar(books.get_meta("sal.desigs"))) {
        const std::string d = trim(part);
        if (d.empty()) continue;
        bool known = false;
        for (const std::string& o : out) known = known || lower(o) == lower(d);
        if (!known) out.push_back(d);
    }
    return out;
}

// Both separators in the text become commas, so "Left; dues paid" is stored as "Left, dues paid"
// and service_record still finds one line.
void add_service_record(Books& books, std::int64_t ledger, int date, const std::string& text) {
    std::string line = text;
    for (char& c : line)
        if (c == ';' || c == '|') c = ',';
    const std::string key = id_key("sal.hist.", ledger);
    std::string value = books.get_meta(key);
    if (!value.empty()) value += ';';
    books.set_meta(key, value + std::to_string(date) + '|' + line);
}

std::vector<std::pair<int, std::string>> service_record(Books& books, std::int64_t ledger) {
    std::vector<std::pair<int, std::string>> out;
    const std::string value = books.get_meta(id_key("sal.hist.", ledger));
    std::size_t start = 0;
    // The last part has no ';' after it, so end becomes the size and start passes it, which ends
    // the loop. A part without a bar is skipped.
    while (start <= value.size() && !value.empty()) {
        std::size_t end = value.find(';', start);
        if (end == std::string::npos) end = value.size();
        const std::string part = value.substr(start, end - start);
        if (const std::size_t bar = part.find('|'); bar != std::string::npos)
            out.emplace_back(parse_int(part), part.substr(bar + 1));
        start = end + 1;
    }
    // Lines are stored in the order written, which need not be date order. The stable sort keeps
    // that order among lines of the same day, such as a transfer and a salary change saved
    // together.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

// The tender is named in preference to the branch; no place, or an id that is not found, reads as
// Head Office.
std::string employee_place(Books& books, std::int64_t branch, std::int64_t tender) {
    const std::int64_t id = tender != 0 ? tender : branch;
    if (id == 0) return "Head Office";
    const Dim* d = books.dim_by_id(id);
    return d ? d->name : "Head Office";
}

}  // namespace sal
