// The pieces the Modern money, journal and transfer forms share: strict
// amounts, ledger balances, the journal and contra ledger lists, the delete
// right and the payroll join of a salary payment.
#include "ui/modern/money_form_common.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "app/app.h"
#include "books/books.h"
#include "foundation/text.h"
#include "quick/meta.h"
#include "ui/modern/helpers.h"
#include "ui/modern/payroll_join.h"
#include "ui/modern/screen.h"
#include "foundation/disk_fault.h"

namespace mui {

// Only BadAmount is turned into the runtime_error the forms show; any other exception passes
// through unchanged. The message quotes the text as it was typed.
std::int64_t typed_paise(std::string_view text) {
    try {
        return parse_paise(text);
    } catch (const BadAmount&) {
        throw std::runtime_error("Not a number: " + std::string(text));
    }
}

double typed_number(std::string_view text) {
    const std::string t = trim(text);
    if (t.empty()) return 0;
    double v = 0;
    // A successful parse is not enough: for "12abc" from_chars returns 12 and stops at the "a", so
    // the end must be reached as well. The fixed format stops at the "e" of "1e5" in the same way.
    // from_chars also reads "inf" and "nan", which isfinite turns away, and the test for a minus
    // refuses even "-0".
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::fixed);
    if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v) || t[0] == '-')
        throw std::runtime_error("Not a number: " + std::string(text));
    return v;
}

std::int64_t all_dates_balance(Books& books, std::int64_t ledger) {
    const LedgerTotals t = books.ledger_totals(ledger, books.company.books_from, 99991231);
    // Each part lies far inside 64 bits (amounts are bounded at 10^15 paise),
    // but a ledger's lifetime sums are not: work the balance out wide.
    const __int128 sum = static_cast<__int128>(t.opening) + t.debit - t.credit;
    // The cap lies just under the largest 64-bit value (about 9.22 * 10^18), so the cast below
    // cannot overflow. An ordinary sum passes unchanged: opening 500, debits 200 and credits 900
    // give -200.
    constexpr __int128 kCap = 9'000'000'000'000'000'000LL;
    return static_cast<std::int64_t>(sum > kCap ? kCap : sum < -kCap ? -kCap : sum);
}

std::vector<Option> journal_ledger_options(App& app, bool contra, bool with_employees) {
    Books& books = app.books;
    std::vector<Option> out;
    if (contra) {
        std::vector<std::int64_t> ids = quick::money_accounts(books);
        // Money accounts come first in their own order, and an employee already among them is not
        // added twice.
        if (with_employees)
            for (std::int64_t e : quick::employees(books))
                if (std::find(ids.begin(), ids.end(), e) == ids.end()) ids.push_back(e);
        for (std::int64_t id : ids) {
            Option o;
            o.label = books.ledger_name(id);
            o.hint = money_text(all_dates_balance(books, id), true);
            o.id = id;
            out.push_back(std::move(o));
        }
        return out;
    }
    out.reserve(books.ledgers.size());
    for (const Ledger& l : books.ledgers) {
        // Cash is told apart by its exact name, so a reserved ledger under another name stays out
        // of the journal's list.
        if (l.reserved && l.name != "Cash") continue;
        Option o;
        o.label = l.name;
        // A ledger whose group is not found is still offered, with an empty hint.
        if (const Group* g = books.group_by_id(l.grp)) o.hint = g->name;
        o.keys = l.phone;
        o.id = l.id;
        out.push_back(std::move(o));
    }
    return out;
}

// The refusal is shown here, so a caller only has to stop when this returns false.
bool may_delete(App& app) {
    if (app.has_right("delete_vouchers")) return true;
    app.show_message("Your role cannot delete entries", true);
    return false;
}

void delete_entry(MScreen& form, const std::string& question, std::function<void()> remove) {
    App& app = *form.app;
    if (!may_delete(app)) return;
    // The form is captured by reference and must still exist when the question is answered; the
    // action is moved in, so it lives as long as the callback.
    app.confirm(question, [&form, &app, remove = std::move(remove)] {
        try {
            remove();
            // Reached only when the removal did not throw, so a failed delete leaves the form open
            // with its changed mark as it was.
            saved_and_closed(form, "Deleted");
        } catch (const std::exception& ex) {
            app.show_message(ex.what(), true);
        }
    });
}

void saved_and_closed(MScreen& form, const std::string& message) {
    // The App is fetched before the form closes itself, because the message comes afterwards and
    // the form is not touched again by then.
    App& app = *form.app;
    form.changed = false;
    form.close_self();
    app.show_message(message);
}

Field& add_marked_field(MScreen& form, const std::string& key, FK kind, const std::string& label,
                        const std::string& text) {
    Field f;
    f.key = key;
    f.kind = kind;
    f.label = label;
    f.text = text;
    f.on_change = [&form](Field&) { form.changed = true; };
    return form.kit.fields.push_back(std::move(f));
}

// The changed mark is left alone, so what was typed still counts as unsaved after the refusal.
void refuse_save(MScreen& form, const std::exception& why) {
    form.kit.error = db::failure_words(why, "The entry was not saved", "this company", "press Ctrl+A again");
    form.app->play_sound(1);
}

bool entry_keys(MScreen& form, const Key& k) {
    if (k.ch != 0 || !k.ctrl || k.alt) return false;
    if (k.vk == 'A' || k.vk == 'S') {
        // In view mode the key is still reported as handled, although nothing is saved.
        if (!form.kit.view) form.save_key(k);
        return true;
    }
    if (k.vk == 'Q') {
        form.changed = false;
        form.close_self();
        return true;
    }
    return false;
}

std::int64_t vtype_named(Books& books, const char* name) {
    const VoucherType* t = books.vtype_by_name(name);
    if (!t) throw std::runtime_error(std::string("Voucher type ") + name + " is missing");
    return t->id;
}

void pay_salary(Books& books, const SalaryPayment& payment) {
    (void)books;
    (void)payment;
    throw std::runtime_error(kPayrollMissing);
}

}  // namespace mui
