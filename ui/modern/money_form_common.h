#pragma once
// What the Modern money, journal and transfer forms share: the strict reading
// of a typed amount, a ledger's balance over all dates, the ledger choices of
// a journal or contra, the delete right check and the payroll's salary join.
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "ui/modern/fields.h"

#include <functional>

class App;
struct Key;
class Books;

namespace mui {

// Paise of a typed amount: blank is 0; a text that does not read as an
// amount (letters, exponents, more than ten lakh crore rupees) throws
// "Not a number: " + the text, never a silent 0.
std::int64_t typed_paise(std::string_view text);

// A typed rate or percentage: blank is 0; anything but a plain decimal
// number (letters, signs, exponents) throws "Not a number: " + the text.
double typed_number(std::string_view text);

// opening + debits - credits of the ledger from the books' beginning to
// 99991231, at the working place (debit positive).
std::int64_t all_dates_balance(Books& books, std::int64_t ledger);

// The ledger choices of a contra (money accounts; with employees, the
// employees not listed yet) or of a journal (every ledger except reserved
// ones, "Cash" kept). A contra's hint is the balance (a minus for credit), a
// journal's the group name and its search key the ledger's phone.
std::vector<Option> journal_ledger_options(App& app, bool contra, bool with_employees);

// False, with the error message "Your role cannot delete entries", when a
// login is in force whose role lacks delete_vouchers.
bool may_delete(App& app);

class MScreen;

// The Delete button of a saved entry: may_delete, then the question; Yes
// runs `remove`, closes the form and says "Deleted"; a failure is shown as
// an error message and the form stays.
void delete_entry(MScreen& form, const std::string& question, std::function<void()> remove);

// The end of a good save: the form unchanged and closed, then the message.
void saved_and_closed(MScreen& form, const std::string& message);

// Adds a field to the form's kit whose change marks the form changed.
Field& add_marked_field(MScreen& form, const std::string& key, FK kind, const std::string& label,
                        const std::string& text);

// A refused save: the message on the form's error line and the warning sound.
void refuse_save(MScreen& form, const std::exception& why);

// The entry forms' own keys: Ctrl+A or Ctrl+S (without Alt) commit the
// focused field and save, and do nothing in view mode (E starts editing
// first); Ctrl+Q closes without asking. True when the key was one of them.
bool entry_keys(MScreen& form, const Key& k);

// The voucher type id of the name; throws "Voucher type <name> is missing".
std::int64_t vtype_named(Books& books, const char* name);

// One salary payment of an employee (month yyyymm; 0 an advance).
struct SalaryPayment {
    std::int64_t employee = 0;
    int month = 0;
    int date = 0;
    std::int64_t amount = 0;     // paise
    std::int64_t paid_from = 0;  // cash or bank ledger
    std::int64_t through = 0;    // staff ledger; 0 none
    std::string reference, note;
};
// Posts the payment through the payroll; throws "Payroll is not available in
// this build yet" while the payroll is not built.
void pay_salary(Books& books, const SalaryPayment& payment);

}  // namespace mui
