// The bills of the Modern money form: the open bills of the chosen party (or
// an employee's unpaid salary months) as one amount field each, filling and
// clearing them, the amount worked out from them, the sums (wide, so that
// many large bills cannot wrap them), the allocations a save collects, and
// the summary line and the table of bills.
#include <algorithm>
#include <stdexcept>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "books/books.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "platform/keys.h"
#include "quick/bills.h"
#include "quick/labels.h"
#include "quick/money.h"
#include "ui/modern/look.h"
#include "ui/modern/money_form.h"
#include "ui/modern/money_form_common.h"
#include "ui/modern/payroll_join.h"
#include "ui/modern/text.h"

namespace mui {

namespace {

// Its three characters are the length that key() strips with substr(3), so the two must change
// together. A bill named "INV-7" has the field key "al_INV-7".
constexpr const char* kBillPrefix = "al_";

// rfind with position 0 can match only at the very start, so a key that merely contains "al_"
// further on is not taken for a bill.
bool is_bill_field(const Field& f) { return f.key.rfind(kBillPrefix, 0) == 0; }

// Dues carry a sign: above zero for what a party owes, below zero for what is owed to it. The
// table, the filling and the save's check all work on the size alone.
std::int64_t size_of_due(std::int64_t due) { return due < 0 ? -due : due; }

// A field's amount for the sums on screen: a text that does not read counts
// as nothing (the save reads it strictly).
std::int64_t shown_paise(const std::string& text) {
    // The sums run on every paint and keystroke, so a half-typed number must not throw out of
    // them.
    try {
        return typed_paise(text);
    } catch (const std::exception&) {
        return 0;
    }
}

// A wide sum held within what a money text can show.
std::int64_t clamp_wide(__int128 v) {
    // This lies just below the largest 64-bit value, so the cast cannot overflow on either side.
    constexpr __int128 kCap = 9'000'000'000'000'000'000LL;
    return static_cast<std::int64_t>(v > kCap ? kCap : v < -kCap ? -kCap : v);
}

// Zero and unreadable text also count as blank here, so fill_bill treats such an amount as free to
// be worked out.
bool amount_blank(const std::string& text) { return shown_paise(text) == 0; }

}  // namespace

// ---- which tests hold ----------------------------------------------------------------------

bool MoneyForm::salary_mode() {
    if (kind != "out" || party_id() == 0) return false;
    return facts().employee;
}

// The salary test comes first: an employee's months stay payable one by one even with the bill
// options switched off.
bool MoneyForm::bill_wise() {
    if (salary_mode()) return true;
    if (kind == "expense" || !bill_options || party_id() == 0) return false;
    const PartyFacts& f = facts();
    return f.exists && f.billwise;
}

// ---- loading ------------------------------------------------------------------------------

int MoneyForm::bill_index(const std::string& name) const {
    // Returns the first match, or -1 when no bill has the name.
    for (std::size_t i = 0; i < bills.size(); ++i)
        if (bills[i].name == name) return static_cast<int>(i);
    return -1;
}

// The kit index of the bill field of a row: the bill fields follow "ptype"
// in list order.
int MoneyForm::bill_field_index(std::size_t row) {
    // With "ptype" at index 4, row 0 is field 5 and row 2 is field 7. Row 0 is also the place to
    // insert at while no bill fields exist yet.
    for (std::size_t i = 0; i < kit.fields.size(); ++i)
        if (kit.fields[i].key == "ptype") return static_cast<int>(i + 1 + row);
    return -1;
}

// Rebuilds three things that must stay in step by index: bills, bill_labels_ and the bill fields
// after "ptype". The old fields go first, then the bills are loaded, then a field is inserted for
// each.
void MoneyForm::party_changed(bool user) {
    if (user) changed = true;
    const std::int64_t party = kind == "expense" ? 0 : party_id();
    // The same party again keeps the amounts already typed. bills_party starts at -1, so the first
    // call gets through even with party 0.
    if (party == bills_party) return;
    bills_party = party;
    Books& books = app->books;

    // Walks backwards so that an erase does not shift fields still to be visited. Focus follows
    // its field: with field 7 focused, erasing field 5 makes it 6. Focus on an erased field
    // becomes -1.
    for (int i = static_cast<int>(kit.fields.size()) - 1; i >= 0; --i) {
        if (!is_bill_field(kit.fields[static_cast<std::size_t>(i)])) continue;
        kit.fields.erase(static_cast<std::size_t>(i));
        if (i < kit.focused)
            --kit.focused;
        else if (i == kit.focused)
            kit.focused = -1;
    }

    bills.clear();
    bills_problem.clear();
    if (party != 0) bills = quick::bills_to_settle(books, party, kind == "in", 99991231);
    const bool salary = salary_mode();
    // For an employee the unpaid months replace the ledger's open bills, and the steps below treat
    // them as bills.
    if (salary) {
        bills.clear();
        try {
            for (const SalaryRow& r : salary_rows(books, 190001, 299912, party)) {
                // A month paid in full, or overpaid, has nothing left to settle.
                if (r.month <= 0 || r.paid >= r.net) continue;
                quick::Bill b;
                // Month 202405 becomes "sal:202405", and its field key "al_sal:202405".
                b.name = "sal:" + std::to_string(r.month);
                b.voucher = r.slip;
                // Month 202405 gives 20240528; day 28 exists in every month.
                b.date = r.month * 100 + 28;
                // Negative, like other dues on the paying side: net 25,000 with 10,000 paid gives
                // -15,000.
                b.amount = r.paid - r.net;
                bills.push_back(std::move(b));
            }
        } catch (const std::exception& ex) {
            // Kept rather than thrown, so the form still opens; draw_bills shows the text where
            // the rows would be.
            bills_problem = ex.what();
        }
    }
    if (voucher != 0 && !salary && party != 0) {
        // What this payment set against bills shows as open again.
        const quick::Money saved = quick::load_money(books, voucher);
        std::vector<quick::Settle> back = saved.bills;
        // A voucher that names a single bill settles it with its whole amount plus the discount,
        // so it joins the list as one more allocation.
        if (!saved.bill.empty()) back.push_back({saved.bill, saved.amount + saved.discount});
        for (const quick::Settle& s : back) {
            // Matches the sign of the dues, so adding it makes the due larger. A bill of 1,000
            // with 400 paid by this voucher loads as 600 and shows 1,000 again; on the paying side
            // -600 becomes -1,000.
            const std::int64_t signed_amount = kind == "in" ? s.amount : -s.amount;
            const int at = bill_index(s.bill);
            if (at >= 0) {
                bills[static_cast<std::size_t>(at)].amount += signed_amount;
                continue;
            }
            // A bill that is no longer in the open list gets a row of its own, pending only what
            // this voucher put against it.
            quick::Bill b;
            b.name = s.bill;
            b.voucher = quick::bill_opened_by(books, party, s.bill);
            b.amount = signed_amount;
            bills.push_back(std::move(b));
        }
    }

    // One label for each bill, also when its source cannot be read, since the table and the save's
    // error text look labels up by row.
    bill_labels_.clear();
    bill_labels_.reserve(bills.size());
    for (const quick::Bill& b : bills) {
        try {
            bill_labels_.push_back(quick::bill_source_name(books, b));
        } catch (const std::exception&) {
            bill_labels_.push_back(b.name);
        }
    }

    // Taken after the old fields are gone. It stays valid through the inserts, as they all go
    // behind "ptype", which must already be in the kit.
    const int first = bill_field_index(0);
    const int focus_before = kit.focused;
    for (std::size_t i = 0; i < bills.size(); ++i) {
        Field f;
        f.key = kBillPrefix + bills[i].name;
        f.kind = FK_NUMBER;
        f.align = 'r';
        f.placeholder = "Enter / click: " + format_paise(size_of_due(bills[i].amount), false);
        f.on_change = [this](Field&) { bill_edited(); };
        kit.insert_field(static_cast<std::size_t>(first) + i, std::move(f));
    }
    // A focus index that now falls on one of the new bill fields was meant for another field, so
    // it is dropped.
    if (focus_before >= first && kit.focused < first + static_cast<int>(bills.size()) && kit.focused >= first)
        kit.focused = -1;
    if (first_row >= static_cast<int>(bills.size())) first_row = 0;

    // Done only for a change by the user, so that loading a saved voucher does not overwrite its
    // own payment type.
    if (user && bill_wise())
        if (Field* pt = kit.find("ptype")) pt->text = bills.empty() ? "Advance" : "Against invoices";
}

// ---- sums ----------------------------------------------------------------------------------

__int128 MoneyForm::allocated_total() {
    // Reads the field of each bill by position, so it holds only while the fields and bills are in
    // step.
    __int128 sum = 0;
    const int first = bill_field_index(0);
    for (std::size_t i = 0; i < bills.size(); ++i) sum += shown_paise(kit.fields[first + i].text);
    return sum;
}

// What the bills can absorb: an amount of 1,000 with a shown discount of 50 settles 1,050.
__int128 MoneyForm::settled_total() {
    __int128 sum = shown_paise(kit.value("amount"));
    if (show_discount) sum += shown_paise(kit.value("disc"));
    return sum;
}

// The reverse of settled_total: bills of 1,050 less a discount of 50 make the amount 1,000. A
// result of zero or less empties the field.
void MoneyForm::amount_from_bills() {
    __int128 total = allocated_total();
    if (show_discount) total -= shown_paise(kit.value("disc"));
    if (Field* f = kit.find("amount"))
        f->text = total >= 1 ? num_text(static_cast<double>(clamp_wide(total)) / 100.0) : std::string();
}

// ---- filling ----------------------------------------------------------------------------------

void MoneyForm::fill_bill(const std::string& name) {
    Field* f = kit.find(kBillPrefix + name);
    const int at = bill_index(name);
    if (!f || at < 0) return;
    const std::int64_t pending = size_of_due(bills[static_cast<std::size_t>(at)].amount);
    // With no amount typed, the bills lead: the whole due goes in and the amount follows from then
    // on.
    if (follow || amount_blank(kit.value("amount"))) {
        follow = true;
        f->text = num_text(static_cast<double>(pending) / 100.0);
        changed = true;
        amount_from_bills();
        return;
    }
    // With a fixed amount, only what is left can go in, and this row's own figure is added back
    // first. Amount 1,000, all rows 800, this row 100: 300 is free, so a due of 500 gets 300. If
    // nothing is free the text stays.
    const __int128 free = settled_total() - allocated_total() + shown_paise(f->text);
    const __int128 put = std::min<__int128>(free, pending);
    if (put > 0) {
        f->text = num_text(static_cast<double>(clamp_wide(put)) / 100.0);
        changed = true;
    }
}

void MoneyForm::toggle_bill(const std::string& name) {
    Field* f = kit.find(kBillPrefix + name);
    if (!f) return;
    // Clearing a row lowers the amount only while it follows the bills; an amount typed by hand
    // stays as it is.
    if (!trim(f->text).empty()) {
        f->text.clear();
        changed = true;
        if (follow) amount_from_bills();
    } else {
        fill_bill(name);
    }
    kit.focus_key(kBillPrefix + name);
}

void MoneyForm::bill_edited() {
    changed = true;
    if (follow) amount_from_bills();
}

// ---- keys -----------------------------------------------------------------------------------

bool MoneyForm::key(const Key& k) {
    kit.app = app;
    const bool focused = kit.focused >= 0 && kit.focused < static_cast<int>(kit.fields.size());
    if (!kit.view && focused && !save_armed) {
        Field& f = kit.fields[static_cast<std::size_t>(kit.focused)];
        const bool plain = !k.ctrl && !k.alt;
        const bool typed = k.vk == 0 && k.ch != 0;
        if (is_bill_field(f) && !kit.list_open) {
            const std::string name = f.key.substr(3);
            // Shift+Tab is left to the base screen, so it does not fill a row on the way back.
            const bool forward = k.vk == plat::VK_RETURN || (k.vk == plat::VK_TAB && !k.shift);
            if (!typed && plain && forward) {
                const int at = kit.focused;
                // Must be read before fill_bill, which may put text in the field; the choice of
                // the next field below depends on it.
                const bool blank = trim(f.text).empty();
                if (blank) fill_bill(name);
                kit.commit();
                // The next bill row, also one below the rows shown (the table
                // scrolls to it); past the last, the field after the table.
                const auto next = [&] {
                    const int after = at + 1;
                    if (after < static_cast<int>(kit.fields.size()) && is_bill_field(kit.fields[after]))
                        kit.focus(after);
                    else
                        kit.move_focus(+1);
                };
                // Skips the remaining rows once a fixed amount is used up by the fill. Amount
                // 1,500 with a first bill of 1,000 goes on to the next row; amount 1,000 goes
                // straight to "mode".
                if (!blank || follow || allocated_total() < settled_total())
                    next();
                else
                    kit.focus_key("mode");
                return true;
            }
            // Space works as toggle_bill does and is consumed here, so it never lands in the text.
            if (typed && k.ch == u' ' && plain) {
                if (!trim(f.text).empty()) {
                    f.text.clear();
                    changed = true;
                    if (follow) amount_from_bills();
                } else {
                    fill_bill(name);
                }
                return true;
            }
        }
        // An amount edited by hand stops following the bills. The key still passes on to the base
        // screen, which handles the edit itself.
        if (f.key == "amount" && plain && (typed || k.vk == plat::VK_BACK)) follow = false;
    }
    return MScreen::key(k);
}

bool MoneyForm::wheel(int delta) {
    if (!kit.list_open && !bills.empty()) {
        // Moves three rows a notch. This only keeps the row within the list; draw_bills then pulls
        // it back so that the last page is full.
        first_row = std::max(0, std::min(first_row + (delta > 0 ? -3 : 3), static_cast<int>(bills.size()) - 1));
        return true;
    }
    return MScreen::wheel(delta);
}

// ---- saving -----------------------------------------------------------------------------------

void MoneyForm::collect_allocations(quick::Money& m) {
    // Emptied first, so that the early returns below leave no allocations from before.
    m.bills.clear();
    m.bill.clear();
    if (!bill_wise()) {
        m.payment_type = "account";
        return;
    }
    const std::string& type = kit.value("ptype");
    // Any other text, an empty one included, counts as against invoices.
    m.payment_type = type == "Advance" ? "advance" : type == "On account" ? "account" : "invoice";
    if (m.payment_type != "invoice") return;
    const int first = bill_field_index(0);
    __int128 sum = 0;
    for (std::size_t i = 0; i < bills.size(); ++i) {
        // Unlike the sums on screen, unreadable text throws here and stops the save.
        const std::int64_t v = typed_paise(kit.fields[first + i].text);
        if (v <= 0) continue;
        const std::int64_t due = size_of_due(bills[i].amount);
        if (v > due) throw std::runtime_error(bill_labels_[i] + ": only " + format_paise(due, false) + " is pending");
        m.bills.push_back({bills[i].name, v});
        sum += v;
    }
    // The caller must have set the amount and discount already. Less than the whole is accepted;
    // bills of 700 and 400 against 1,000 are refused.
    const __int128 whole = static_cast<__int128>(m.amount) + m.discount;
    if (sum > whole)
        throw std::runtime_error("The bills (" + format_paise(clamp_wide(sum), false) + ") are more than the amount (" +
                                 format_paise(clamp_wide(whole), false) + ")");
}

// ---- drawing -----------------------------------------------------------------------------------

void MoneyForm::draw_summary(Painter& p, int x0, int y0, int W) {
    const __int128 S = settled_total(), A = allocated_total();
    std::string text;
    std::uint32_t colour = 0;
    // Tested first, because with nothing entered both sums are 0 and the equal case would claim
    // that all is set.
    if (S == 0) {
        text = "Pick the bills: Enter / Space / click on a line - the amount adds up by itself";
        colour = accent_colour();
    } else if (A > S) {
        text = "More than the amount by " + money_text(clamp_wide(A - S));
        colour = bad_colour();
    } else if (A == S) {
        text = "All of it is set against the bills";
        colour = good_colour();
    } else {
        text = "Not set against a bill: " + money_text(clamp_wide(S - A)) + "  (kept as advance)";
        colour = plat::rgb(180, 106, 0);
    }
    p.text(x0 + 308, y0 + 168, W - 336, 34, text, colour, 3, 'l');
}

int MoneyForm::draw_bills(Painter& p, int x0, int y0, int W, int room) {
    // Five bills ask for 6 * 34 = 204, which is cut to 200; (200 - 32) / 34 then gives 4 rows, and
    // the fifth is scrolled to.
    const int n = static_cast<int>(bills.size());
    // The header and at least one row, however low the window.
    const int height = n <= 1 ? 68 : std::max(68, std::min({(n + 1) * 34, 200, room}));
    draw_card(p, x0 + 28, y0 + 218, W - 56, height);
    std::vector<Column> cols = {{"Bill", 0, 'l'}, {"Date", 120, 'l'}, {"Pending", 150, 'r'}, {"This payment", 170, 'r'}};
    fit_columns(cols, W - 76);
    draw_header(p, x0 + 38, y0 + 220, cols);
    // Rows start 34 below the card's top, 34 apart, each 32 high.
    const int fitting = (height - 32) / 34;
    const int first = bill_field_index(0);
    const int f = kit.focused - first;
    // Scrolls just enough to show the focused row: with 4 rows fitting from row 0, focus on row 6
    // makes row 3 the first.
    if (kit.focused >= first && f < n) {
        if (f < first_row)
            first_row = f;
        else if (f >= first_row + fitting)
            first_row = f - fitting + 1;
    }
    // Also corrects the wheel's position: 10 bills with 4 fitting start at row 6 at the latest.
    if (first_row > std::max(0, n - fitting)) first_row = std::max(0, n - fitting);
    const int R = x0 + W;
    if (n == 0) {
        std::string text;
        if (!bills_problem.empty()) {
            text = bills_problem;
        } else {
            const std::int64_t bal = facts().balance;
            // The balance is debit positive, so a receipt can clear one above zero and a payment
            // one below.
            const bool on_side = kind == "in" ? bal > 0 : bal < 0;
            text = on_side ? "No unpaid bill found for this balance (" + money_text(size_of_due(bal)) +
                                 "): it is on account. Choose Payment type \"On account\" to clear it."
                           : std::string("This party has no unpaid bill on this side.");
        }
        p.text(x0 + 48, y0 + 252, W - 96, 30, text, bills_problem.empty() ? theme::muted : bad_colour(), 0, 'l');
        return height;
    }
    // Read after fit_columns, so that the cells line up with the header just drawn.
    const int c0 = cols[0].width, c1 = cols[1].width, c2 = cols[2].width, c3 = cols[3].width;
    for (int r = first_row, k = 0; r < n && k < fitting; ++r, ++k) {
        const int y = y0 + 252 + 34 * k;
        const quick::Bill& b = bills[static_cast<std::size_t>(r)];
        p.text(x0 + 48, y, c0 - 20, 30, bill_labels_[static_cast<std::size_t>(r)], theme::text, 1, 'l');
        p.text(x0 + 38 + c0 + 10, y, c1 - 20, 30, b.date ? date_text(b.date) : std::string(), theme::muted, 0, 'l');
        p.text(x0 + 38 + c0 + c1 + 10, y, c2 - 20, 30, money_text(size_of_due(b.amount)), bad_colour(), 0, 'r');
        kit.draw_box(p, kit.fields[first + r].key, x0 + 38 + c0 + c1 + c2 + 8, y, c3 - 16, 30);
        if (!kit.view) {
            // The handler gets its own copy of the name, since bills may be reloaded before the
            // click. Its area ends before the amount box, so a click in the box does not toggle
            // the bill.
            const std::string name = b.name;
            kit.add_target(x0 + 38, y, c0 + c1 + c2, 30, [this, name] { toggle_bill(name); });
        }
        p.hline(x0 + 40, R - 40, y + 32, soft_line_colour());
    }
    return height;
}

}  // namespace mui
