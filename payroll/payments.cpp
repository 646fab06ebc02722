// Salary payments and advances: a voucher debiting the employee and crediting
// where the money came from, with its sal.pay. and qby. records, and reading
// such a payment back.
#include "books/books.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "payroll/payroll.h"
#include "quick/salary_month.h"

namespace sal {

// Writes a new payment or rewrites the one named by p.voucher, with voucher and records in one
// transaction, and leaves the saved id in p.voucher. That id can differ from the one passed in.
std::int64_t pay_salary(Books& books, Payment& p) {
    require(p.employee != 0 && books.ledger_by_id(p.employee) != nullptr, "Choose the employee");
    require(p.amount > 0, "Enter the amount");
    require(p.amount <= kMaxPaise, "Amounts cannot be above " + format_paise(kMaxPaise));
    require(p.from != 0 && books.ledger_by_id(p.from) != nullptr, "Choose where it is paid from");
    // load_salary_payment also depends on this: it tells the two entries apart by whether the
    // ledger is the employee's.
    require(p.employee != p.from, "An employee cannot pay himself");
    require(p.date > 0, "Enter the date");
    const Employee e = read_employee(books, p.employee);

    db::Transaction tx(books.db);
    // Money from cash or bank makes a Payment; from another ledger, such as a staff member's, it
    // makes a Journal.
    const bool money = books.ledger_is_under(p.from, "Cash-in-Hand") || books.ledger_is_under(p.from, "Bank Accounts");
    const std::int64_t type = vtype_id(books, money ? "Payment" : "Journal");
    Voucher v;
    if (p.voucher != 0) {
        const Voucher stored = books.load_voucher(p.voucher);
        // The id and number survive only while the type does. Changing the source from a bank to a
        // staff member's ledger turns a Payment into a Journal, so the old voucher is deleted and
        // a new one saved.
        if (stored.vtype == type) {
            v.id = stored.id;
            v.number = stored.number;
        } else {
            // Another type: a new voucher, numbered afresh. The delete empties
            // the old voucher's records, so its id, which SQLite may hand
            // to a later voucher, carries nothing over.
            books.delete_voucher(p.voucher);
        }
    }
    v.vtype = type;
    v.date = p.date;
    v.party = p.employee;
    v.branch = e.branch != 0 ? e.branch : -1;
    v.tender = e.tender != 0 ? e.tender : -1;
    v.ref_no = clean_field(p.ref);
    v.narration = (p.month != 0 ? "Salary of " + salary_month_text(p.month) : std::string("Salary advance")) +
                  " paid to " + e.name;
    if (p.through != 0) v.narration += " through " + books.ledger_name(p.through);
    if (const std::string into = clean_field(p.into); !into.empty()) v.narration += " into " + into + "'s account";
    if (const std::string ref = trim(p.ref); !ref.empty()) v.narration += " (" + ref + ")";
    if (const std::string note = trim(p.note); !note.empty()) v.narration += " - " + note;
    // Debit is positive: paying 500000 paise posts +500000 to the employee and -500000 to the
    // source, which sum to zero.
    v.entries.push_back(Entry{0, p.employee, p.amount, {}, {}, {}});
    v.entries.push_back(Entry{0, p.from, -p.amount, {}, {}, {}});
    p.voucher = books.save_voucher(v);
    const std::string id = std::to_string(p.voucher);
    // load_salary_payment reads these five fields by position. Date, reference, amount and source
    // are left out because it takes them from the voucher itself.
    books.set_meta("sal.pay." + id, std::to_string(p.employee) + '|' + std::to_string(p.month) + '|' +
                                        std::to_string(p.through) + '|' + clean_field(p.into) + '|' +
                                        clean_field(p.note));
    // Written even when paid directly, so that a voucher altered under the same id loses the
    // go-between it had before.
    books.set_meta("qby." + id, p.through != 0 ? std::to_string(p.through) : std::string());
    tx.commit();
    return p.voucher;
}

// An absent or emptied record gives no fields, so a voucher that is not a salary payment is
// refused here before it is loaded.
Payment load_salary_payment(Books& books, std::int64_t voucher) {
    const std::vector<std::string> f = split_bar(books.get_meta("sal.pay." + std::to_string(voucher)));
    require(!f.empty(), "Not a salary payment");
    Payment p;
    p.voucher = voucher;
    p.employee = field_int(f, 0);
    p.month = static_cast<int>(field_int(f, 1));
    p.through = field_int(f, 2);
    p.into = field_text(f, 3);
    p.note = field_text(f, 4);
    const Voucher v = books.load_voucher(voucher);
    p.date = v.date;
    p.ref = v.ref_no;
    for (const Entry& en : v.entries) {
        if (en.ledger == p.employee)
            p.amount = en.amount;
        else
            p.from = en.ledger;
    }
    return p;
}

}  // namespace sal
