// Salary slips: the proposal of a month's slip from the employee's terms and
// his advance balance, saving it as a Journal with its sal.slip. record,
// finding, reading back, recognising and deleting slips, and bulk slips.
#include <sqlite3.h>

#include <algorithm>

#include "books/books.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "payroll/payroll.h"
#include "quick/salary_month.h"

namespace sal {

namespace {

// Readers cut the voucher id out at position 9, the length of this prefix, so the two must change
// together.
std::string slip_key(std::int64_t voucher) { return "sal.slip." + std::to_string(voucher); }

bool voucher_exists(Books& books, std::int64_t id) {
    return books.has_rows(id, "SELECT COUNT(*) FROM vouchers WHERE id=?");
}

// Readers go by position: employee 0, month 1, days 2, days paid 3, the ten amounts below 4 to 13,
// note 14. load_salary_slip and salary_rows depend on this order. The slip's date is not stored;
// it is taken from the voucher.
std::string slip_text(const Slip& s) {
    const std::int64_t ints[] = {s.salary, s.earned, s.extra, s.pf, s.esi, s.tds, s.other, s.er_pf, s.er_esi,
                                 s.advance};
    std::string out = std::to_string(s.employee) + '|' + std::to_string(s.month) + '|' + number_text(s.days) + '|' +
                      number_text(s.days_paid);
    for (std::int64_t v : ints) out += '|' + std::to_string(v);
    // With its bars turned to '/', the note cannot split into further fields.
    return out + '|' + clean_field(s.note);
}

// The slip's checks, in their order; nothing is written. The slip already
// made for the employee and month comes from the index when one is given.
void check_slip(Books& books, Slip& s, const SlipIndex* index) {
    // The employee is checked first because the duplicate message below uses emp->name.
    const Ledger* emp = books.ledger_by_id(s.employee);
    require(s.employee != 0 && emp != nullptr, "Choose the employee");
    require(s.month > 190000, "Choose the month");
    const std::int64_t found = index ? index->find(s.employee, s.month) : find_salary_slip(books, s.employee, s.month);
    // A slip being altered may find itself. A new slip has voucher 0, so whatever is found refuses
    // it.
    require(found == 0 || found == s.voucher, "The salary of " + salary_month_text(s.month) + " for " + emp->name +
                                                  " is already made - alter it");
    const std::int64_t amounts[] = {s.extra, s.pf, s.esi, s.tds, s.other, s.advance, s.er_pf, s.er_esi};
    // This has to come before compute, which would turn negative days into a full month. A NaN
    // fails the comparison too.
    bool sound = s.days_paid >= 0;
    for (std::int64_t a : amounts) sound = sound && a >= 0;
    require(sound, "Amounts cannot be negative");
    bool small = s.salary <= kMaxPaise;
    for (std::int64_t a : amounts) small = small && a <= kMaxPaise;
    require(small, "Amounts cannot be above " + format_paise(kMaxPaise));
    // Brings earned, gross, credited and net in line with the inputs, so the checks below and the
    // saved entries use the same figures.
    s.compute();
    require(s.gross > 0, "Nothing earned this month");
    require(s.credited >= 0, "The deductions are more than the salary");
    require(s.net >= 0, "The advance recovered is more than what is due");
}

}  // namespace

// Only proposes a slip; nothing is saved. Negative days_paid means the whole month. compute runs
// three times because each step needs the last one's result: gross for the percentages, credited
// for the limit on the advance, then net.
Slip salary_slip_for(Books& books, std::int64_t employee, int month, double days_paid) {
    const Employee e = read_employee(books, employee);
    Slip s;
    s.employee = employee;
    s.month = month;
    s.salary = e.salary;
    // month_last_day gives a full date: 202402 gives 20240229, and % 100 leaves 29.
    s.days = month_last_day(month) % 100;
    s.days_paid = days_paid >= 0 ? days_paid : s.days;
    s.compute();
    // PF is taken on the earned salary, ESI on the gross. 1500000 paise earned at 12 percent gives
    // 180000.
    s.pf = scaled_paise(s.earned, e.pf_pct, 100);
    s.esi = scaled_paise(s.gross, e.esi_pct, 100);
    s.er_pf = scaled_paise(s.earned, e.er_pf_pct, 100);
    s.er_esi = scaled_paise(s.gross, e.er_esi_pct, 100);
    s.tds = e.tds;
    std::int64_t balance = 0;
    {
        AllPlaces whole(books);
        // Totals stop at the month's last day, so money advanced after it is not recovered on this
        // slip.
        const LedgerTotals t = books.ledger_totals(employee, books.company.books_from, month_last_day(month));
        // Positive means the employee owes: opening 0, debit 500000 and credit 200000 leave
        // 300000.
        balance = add_paise(add_paise(t.opening, t.debit), -t.credit);
    }
    s.compute();
    // Recovery never exceeds what the slip credits. Of 300000 owed against 250000 credited, 250000
    // is taken and the rest stays on the ledger for later.
    if (balance > 0) s.advance = s.credited <= 0 ? 0 : std::min(balance, s.credited);
    s.compute();
    return s;
}

namespace {

// Writes the voucher and its record together, for single and bulk slips alike. A slip with voucher
// 0 becomes a new voucher, and its id is put back into s; otherwise the existing one is altered.
std::int64_t save_slip(Books& books, Slip& s, const SlipIndex* index) {
    check_slip(books, s, index);
    const Employee e = read_employee(books, s.employee);
    if (s.date == 0) s.date = month_last_day(s.month);

    // Declared before the transaction so that it is destroyed after it: on failure the database
    // rolls back first, and only then are the masters reloaded from it.
    MastersKeeper keeper(books);
    db::Transaction tx(books.db);
    const std::int64_t salary = payroll_ledger(books, "Salary", "Indirect Expenses");
    Voucher v;
    v.id = s.voucher;
    v.vtype = vtype_id(books, "Journal");
    // An altered slip keeps its voucher number.
    if (s.voucher != 0) v.number = books.load_voucher(s.voucher).number;
    v.date = s.date;
    v.party = s.employee;
    v.branch = e.branch != 0 ? e.branch : -1;
    v.tender = e.tender != 0 ? e.tender : -1;
    v.narration = "Salary for " + salary_month_text(s.month) + " - " + e.name + " (" + number_text(s.days_paid) +
                  " of " + number_text(s.days) + " days)";
    if (const std::string note = trim(s.note); !note.empty()) v.narration += " - " + note;
    auto add = [&v](std::int64_t ledger, std::int64_t amount) { v.entries.push_back(Entry{0, ledger, amount, {}, {}, {}}); };
    // Debits are positive, credits negative, and the entries sum to zero because credited is gross
    // less pf, esi, tds and other. Gross 2000000 with 240000 PF from each side debits 2240000 and
    // credits 1760000 to the employee and 480000 to PF Payable. The advance gets no entry: it is
    // already a debit on the employee's ledger, which this credit offsets.
    add(salary, s.gross);
    if (s.er_pf != 0) add(payroll_ledger(books, "PF - Employer's Share", "Indirect Expenses"), s.er_pf);
    if (s.er_esi != 0) add(payroll_ledger(books, "ESI - Employer's Share", "Indirect Expenses"), s.er_esi);
    if (s.credited != 0) add(s.employee, -s.credited);
    if (s.pf + s.er_pf != 0) add(payroll_ledger(books, "PF Payable", "Current Liabilities"), -(s.pf + s.er_pf));
    if (s.esi + s.er_esi != 0) add(payroll_ledger(books, "ESI Payable", "Current Liabilities"), -(s.esi + s.er_esi));
    if (s.tds != 0) add(payroll_ledger(books, "TDS on Salary Payable", "Duties & Taxes"), -s.tds);
    if (s.other != 0) add(payroll_ledger(books, "Salary Deductions (Other)", "Indirect Incomes"), -s.other);
    // The voucher goes first, as a new one has no id for the record's key until it is saved.
    s.voucher = books.save_voucher(v);
    books.set_meta(slip_key(s.voucher), slip_text(s));
    tx.commit();
    // Comes after the commit, so that a commit that throws still has the masters reloaded.
    keeper.commit();
    return s.voucher;
}

}  // namespace

std::int64_t make_salary_slip(Books& books, Slip& s) { return save_slip(books, s, nullptr); }

// Scans the slip records and returns the first match, or 0. An emptied record splits into no
// fields and reads as employee 0, so it matches no real employee.
std::int64_t find_salary_slip(Books& books, std::int64_t employee, int month) {
    db::Statement st(books.db, "SELECT k,v FROM meta WHERE k LIKE 'sal.slip.%'");
    while (st.step()) {
        const std::vector<std::string> f = split_bar(db::column_text(st, 1));
        if (field_int(f, 0) != employee || field_int(f, 1) != month) continue;
        const std::int64_t id = parse_int64(db::column_text(st, 0).substr(9));
        // A record whose voucher is gone does not count, and the search goes on.
        if (voucher_exists(books, id)) return id;
    }
    return 0;
}

Slip load_salary_slip(Books& books, std::int64_t voucher) {
    const std::vector<std::string> f = split_bar(books.get_meta(slip_key(voucher)));
    require(!f.empty(), "Not a salary slip");
    Slip s;
    s.voucher = voucher;
    s.employee = field_int(f, 0);
    s.month = static_cast<int>(field_int(f, 1));
    s.days = field_real(f, 2);
    s.days_paid = field_real(f, 3);
    s.salary = field_int(f, 4);
    s.earned = field_int(f, 5);
    s.extra = field_int(f, 6);
    s.pf = field_int(f, 7);
    s.esi = field_int(f, 8);
    s.tds = field_int(f, 9);
    s.other = field_int(f, 10);
    s.er_pf = field_int(f, 11);
    s.er_esi = field_int(f, 12);
    s.advance = field_int(f, 13);
    s.note = field_text(f, 14);
    s.date = books.load_voucher(voucher).date;
    // Gross, credited and net are not in the record, and the stored earned is replaced by a fresh
    // calculation.
    s.compute();
    return s;
}

// is_slip may be null, and is left untouched when the answer is false.
bool is_salary_voucher(Books& books, std::int64_t voucher, bool* is_slip) {
    if (!books.get_meta(slip_key(voucher)).empty()) {
        if (is_slip) *is_slip = true;
        return true;
    }
    if (!books.get_meta("sal.pay." + std::to_string(voucher)).empty()) {
        if (is_slip) *is_slip = false;
        return true;
    }
    return false;
}

// Leaves the voucher itself and the transaction to the caller, unlike delete_salary_voucher.
// Records are emptied, not removed; readers take an empty value as no record.
void forget_salary_voucher(Books& books, std::int64_t voucher) {
    // Only keys already present are emptied: an ordinary voucher's delete
    // writes nothing.
    db::Statement st(books.db, "UPDATE meta SET v='' WHERE k IN (?,?,?) AND v<>''");
    const std::string id = std::to_string(voucher);
    st.bind_text("sal.slip." + id).bind_text("sal.pay." + id).bind_text("qby." + id);
    st.run();
}

// Voucher and records go in one transaction. Both keys are emptied, so the caller need not know
// which kind it was.
void delete_salary_voucher(Books& books, std::int64_t voucher) {
    db::Transaction tx(books.db);
    books.delete_voucher(voucher);
    const std::string id = std::to_string(voucher);
    books.set_meta("sal.slip." + id, "");
    books.set_meta("sal.pay." + id, "");
    tx.commit();
}

// A ledger found by name is used whatever its group; the group matters only when one is created.
// Creating adds to the masters, which is why save_slip holds a MastersKeeper.
std::int64_t payroll_ledger(Books& books, const std::string& name, const std::string& group) {
    if (const Ledger* l = books.ledger_by_name(name)) return l->id;
    const Group* g = books.group_by_name(group);
    require(g != nullptr, "Group " + group + " is missing");
    Ledger l;
    l.name = name;
    l.grp = g->id;
    return books.save_ledger(l);
}

std::int64_t vtype_id(Books& books, const std::string& name) {
    const VoucherType* t = books.vtype_by_name(name);
    require(t != nullptr, "Voucher type " + name + " is missing");
    return t->id;
}

// ---------------------------------------------------------------------------
// Bulk slips
// ---------------------------------------------------------------------------

SlipIndex::SlipIndex(Books& books) {
    // SQL's substr counts from 1, so 10 here cuts at the same place as substr(9) below.
    db::Statement st(books.db,
                     "SELECT m.k, m.v FROM meta m WHERE m.k LIKE 'sal.slip.%' AND m.v<>'' AND EXISTS (SELECT 1 FROM "
                     "vouchers v WHERE v.id=CAST(substr(m.k,10) AS INTEGER))");
    while (st.step()) {
        const std::vector<std::string> f = split_bar(db::column_text(st, 1));
        list_.push_back({{field_int(f, 0), static_cast<int>(field_int(f, 1))},
                         parse_int64(db::column_text(st, 0).substr(9))});
    }
    // find and add both use binary search and need this order: employee, month, voucher.
    std::sort(list_.begin(), list_.end());
}

std::int64_t SlipIndex::find(std::int64_t employee, int month) const {
    const auto key = std::make_pair(employee, month);
    // Voucher 0 sorts ahead of real ids, so the search lands on the first slip of that employee
    // and month, if there is one.
    auto it = std::lower_bound(list_.begin(), list_.end(), std::make_pair(key, std::int64_t{0}));
    return it != list_.end() && it->first == key ? it->second : 0;
}

void SlipIndex::add(std::int64_t employee, int month, std::int64_t voucher) {
    const auto item = std::make_pair(std::make_pair(employee, month), voucher);
    list_.insert(std::lower_bound(list_.begin(), list_.end(), item), item);
}

BulkSlips make_bulk_slips(Books& books, int month) {
    BulkSlips out;
    // Read once for the whole run; otherwise each employee would cost a scan of all slip records.
    SlipIndex slips(books);
    // One outer savepoint: the disk is written once, and a refused slip
    // still rolls back alone inside it.
    db::Transaction tx(books.db);
    for (const Employee& e : list_employees(books, month)) {
        // skipped counts both employees without a salary and those whose slip is already made, so
        // a second run for the month makes no duplicates.
        if (e.salary == 0 || slips.find(e.ledger, month) != 0) {
            ++out.skipped;
            continue;
        }
        try {
            Slip s = salary_slip_for(books, e.ledger, month, -1);
            save_slip(books, s, &slips);
            // Reached only when the save succeeded, so a refused slip never enters the index.
            slips.add(e.ledger, month, s.voucher);
            ++out.made;
        } catch (const std::exception& ex) {
            books.db.check_transaction();
            out.errors.push_back(e.name + ": " + ex.what());
        }
    }
    // Keeps the slips that were made even when others were refused; those are listed in errors.
    tx.commit();
    return out;
}

}  // namespace sal
