// The item and payment lines of the quick document form: their fields and
// starting values, the defaults an item brings, batches and serial numbers,
// the payment modes and the accounts of each mode, and removing a line.
#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "app/app.h"
#include "books/books.h"
#include "foundation/dates.h"
#include "foundation/text.h"
#include "quick/heads.h"
#include "quick/items.h"
#include "quick/labels.h"
#include "quick/masters.h"
#include "quick/meta.h"
#include "ui/modern/doc_form.h"
#include "ui/modern/helpers.h"
#include "ui/modern/hooks.h"
#include "ui/modern/look.h"
#include "ui/modern/openers.h"
#include "ui/modern/text.h"

namespace mui {

namespace {

// These labels are also the stored way of payment: the code compares the text of the way box and a
// saved line's mode with them, so a changed wording would no longer match documents saved with the
// old one.
constexpr const char* kExchange = "Exchange (old item)";
constexpr const char* kStaff = "Through staff";
// The field counts must match what add_row and add_pay build. Removing a line takes out this many
// fields in a row from its first one, so the fields of a line must stay together and in one block.
constexpr int kItemFields = 7;
constexpr int kPayFields = 4;

// The balance over the whole life of the books, with debit positive: opening 500, debits 300 and
// credits 200 give 600. The far end date keeps entries dated ahead in the sum.
std::int64_t ledger_balance_all(Books& b, std::int64_t id) {
    const LedgerTotals t = b.ledger_totals(id, b.company.books_from, 99991231);
    return t.opening + t.debit - t.credit;
}

// Takes the fields [at, at + count) out of the kit: the focus moves down for
// each one before it and is cleared when the focused field goes.
void erase_fields(Kit& kit, int at, int count) {
    // Going from the last field to the first keeps the indexes still to be erased valid. With at 7
    // and count 7, a focus on field 15 drops by one in each of the seven rounds and ends on 8, the
    // same field as before; a focus on 10 is cleared when i reaches 10.
    for (int i = at + count - 1; i >= at; --i) {
        if (kit.focused == i) {
            kit.focused = -1;
            kit.list_open = false;
        } else if (kit.focused > i) {
            --kit.focused;
        }
        kit.fields.erase(static_cast<std::size_t>(i));
    }
}

}  // namespace

// ---- item lines ---------------------------------------------------------------

void DocForm::add_row(const quick::Line* line) {
    Books& b = app->books;
    // Numbers are handed out once and not reused after a removal. The field keys are built from
    // them and the callbacks below capture n, so a callback cannot land on another line that took
    // the place of its own.
    const int n = next_item_row++;
    const std::string group = row_key("row", n);
    const StockItem* item = line ? b.item_by_id(line->item) : nullptr;
    std::vector<Field> fs(kItemFields);
    for (Field& f : fs) f.group = group;

    Field& i = fs[0];
    i.key = row_key("i", n);
    i.kind = FK_LIST;
    // item_rows does not hold this line yet, so empty means it is the first one. Only the later
    // lines offer End of List.
    i.placeholder = item_rows.empty() ? "Item" : "Item  (End of List: done)";
    i.list_title = "List of Stock Items";
    i.create_label = "Add Item";
    i.skip = kItemFields - 1;
    i.group_head = true;
    i.end_first = !item_rows.empty();
    if (item) {
        i.text = item->name;
        i.id = item->id;
    }
    i.options = [this] { return lists.items(sale_side()); };
    i.on_change = [this, n](Field&) { item_changed(n); };
    // The item form answers later, when the line may be gone or the fields may have moved in
    // memory. The callback therefore finds the field again by its key instead of keeping a
    // pointer.
    i.create = [this, n](const std::string& typed) {
        App* a = app;
        open_item_form(*a, 0, typed, [this, a, n](std::int64_t id) {
            lists.drop();
            Field* f = kit.find(row_key("i", n));
            const StockItem* it = a->books.item_by_id(id);
            if (!f || !it) return;
            f->text = it->name;
            f->id = id;
            // The text and id were set from code, so the work of a chosen item is started by hand.
            // It can insert a new line into the kit, which makes f unusable; the focus is then set
            // by key.
            item_changed(n);
            kit.focus_key(row_key("q", n));
        });
    };
    i.open = [this, n](std::int64_t id) {
        App* a = app;
        open_item_form(*a, id, "", [this, a, n](std::int64_t saved) {
            lists.drop();
            Field* f = kit.find(row_key("i", n));
            const StockItem* it = a->books.item_by_id(saved);
            // The name is renewed only while the line still holds the saved item. The price on the
            // line stays as it is, and the totals are worked out again in either case.
            if (f && it && f->id == saved) f->text = it->name;
            recalc();
        });
    };

    Field& bt = fs[1];
    bt.key = row_key("b", n);
    bt.kind = FK_LIST_NEW;
    bt.panel = false;
    bt.placeholder = "Batch / serial";
    bt.list_title = "Batches";
    bt.upper = true;
    // For an item tracked by serial numbers the box cannot be typed in; ask_serials fills it.
    bt.read_only = item && has_serials(item->id);
    if (line) bt.text = line->batch;
    bt.options = [this, n] { return batch_options(n); };
    bt.on_change = [this, n](Field& f) {
        changed = true;
        Field* it = kit.find(row_key("i", n));
        Field* x = kit.find(row_key("x", n));
        // A batch brings its expiry only into an empty expiry box, so a date already given is
        // kept. A batch without a known expiry (0) leaves the box empty.
        if (!it || !x || !trim(x->text).empty() || it->id == 0) return;
        if (const int exp = quick::batch_expiry(app->books, it->id, trim(f.text))) x->text = date_text(exp);
    };

    Field& x = fs[2];
    x.key = row_key("x", n);
    x.kind = FK_DATE;
    x.placeholder = "Expiry";
    if (line && line->expiry) x.text = date_text(line->expiry);
    x.on_change = [this](Field&) { changed = true; };

    // Common set-up of the four figures: quantity, price, discount percent and discount amount.
    // Each change recalculates the totals.
    const auto number = [this](Field& f, const char* prefix, int row) {
        f.key = row_key(prefix, row);
        f.kind = FK_NUMBER;
        f.align = 'r';
        f.on_change = [this](Field&) {
            changed = true;
            recalc();
        };
    };
    number(fs[3], "q", n);
    number(fs[4], "p", n);
    number(fs[5], "d", n);
    number(fs[6], "a", n);
    fs[5].placeholder = "0";
    fs[6].placeholder = "0";
    if (line) {
        fs[3].text = qty_text(line->quantity);
        // The saved rate is without tax. With rates shown inclusive, a rate of 100 for an item at
        // 18% appears as 118. A free line shows 0, and zero discounts stay blank so that the
        // placeholder shows.
        double price = line->free ? 0 : line->rate;
        if (sw.rate_incl && item) price *= 1.0 + item->gst_rate / 100.0;
        fs[4].text = num_text(price);
        if (line->discount_pct != 0) fs[5].text = num_text(line->discount_pct);
        if (line->discount_amount != 0) fs[6].text = num_text(line->discount_amount);
    }

    // Item lines go in just before the bill discount field, or at the end when the form has none.
    // Raising the position with each insert keeps the seven fields in order.
    int at = index_of("bdisc");
    if (at < 0) at = static_cast<int>(kit.fields.size());
    for (Field& f : fs) kit.insert_field(static_cast<std::size_t>(at++), std::move(f));
    item_rows.push_back(n);
}

void DocForm::item_changed(int n) {
    Books& b = app->books;
    changed = true;
    Field* it = kit.find(row_key("i", n));
    // An emptied box can still carry the id of the item chosen before, so the id counts only while
    // there is text.
    const std::int64_t id = it && !trim(it->text).empty() ? it->id : 0;
    if (Field* bt = kit.find(row_key("b", n))) bt->read_only = has_serials(id);
    if (id == 0) {
        recalc();
        return;
    }
    // Defaults fill gaps only: a quantity already typed stays, and so does a price other than
    // zero.
    if (Field* q = kit.find(row_key("q", n)); q && trim(q->text).empty()) q->text = "1";
    double price = sale_side() ? quick::sale_price(b, id) : quick::purchase_price(b, id);
    const StockItem* item = b.item_by_id(id);
    // The inclusive price is rounded to two decimals: 99.99 at 18% is 117.9882 and becomes 117.99.
    if (sw.rate_incl && item) price = std::round(price * (1.0 + item->gst_rate / 100.0) * 100.0) / 100.0;
    if (Field* p = kit.find(row_key("p", n)); p && loose_number(p->text) == 0) p->text = num_text(price);
    // Filling the last line opens an empty one below it; changing an earlier line does not. The
    // insert can move the fields, so pointers found above must not be used after this.
    if (!item_rows.empty() && item_rows.back() == n) add_row(nullptr);
    recalc();
}

std::vector<Option> DocForm::batch_options(int n) {
    std::vector<Option> out;
    Books& b = app->books;
    const Field* it = kit.find(row_key("i", n));
    const std::int64_t item = it && !trim(it->text).empty() ? it->id : 0;
    if (item == 0) return out;
    const bool buying = kind == quick::kPurchase || kind == quick::kPurchaseReturn;
    const std::int64_t godown = entry_godown(*app, branch, tender);
    for (const auto& [name, qty] : b.batch_balances(item, godown, 99991231)) {
        // Stock without a batch name is not a choice. Purchases and purchase returns also list
        // batches with no stock left, while the other kinds list only those with a quantity above
        // zero.
        if (name.empty() || (!buying && !(qty > 0))) continue;
        Option o;
        o.label = name;
        o.hint = "stock " + qty_text(qty);
        if (const int exp = quick::batch_expiry(b, item, name)) o.hint += "  exp " + date_text(exp);
        out.push_back(std::move(o));
    }
    return out;
}

void DocForm::ask_serials(int n) {
    const Field* it = kit.find(row_key("i", n));
    if (!it || trim(it->text).empty() || it->id == 0) return;
    const std::int64_t item = it->id;
    const double qty = loose_number(kit.value(row_key("q", n)));
    // The form needs whole pieces: 2.6 asks for 3 numbers, while 0.4 rounds to 0 and, like an
    // empty or unreadable quantity, stops with the message below.
    const double count = std::round(qty);
    if (count <= 0) {
        kit.error = "Give the quantity first";
        return;
    }
    if (count > 500) {
        kit.error = "More than 500 pieces: type the serial numbers in parts";
        return;
    }
    if (!serials_hook()) {
        not_available(*app, "The serial numbers form");
        return;
    }
    const bool outward = kind == quick::kSale || kind == quick::kPurchaseReturn;
    serials_hook()(*app, item, static_cast<int>(count), entry_godown(*app, branch, tender), outward,
                   kit.value(row_key("b", n)), [this, n](std::string numbers) {
                       // Runs when the numbers are accepted, possibly after the line was removed,
                       // hence the new search by key. Setting the text from code also works on the
                       // read-only box.
                       if (Field* bt = kit.find(row_key("b", n))) bt->text = std::move(numbers);
                       changed = true;
                       recalc();
                       kit.focus_key(row_key("p", n));
                   });
}

void DocForm::remove_row(int n) {
    // The last remaining item line cannot be removed, so the form always keeps one to type in.
    if (kit.view || item_rows.size() <= 1) return;
    // The item box is the first field of its line, so its index is where the block of seven
    // starts.
    const int at = index_of(row_key("i", n));
    if (at < 0) return;
    erase_fields(kit, at, kItemFields);
    item_rows.erase(std::remove(item_rows.begin(), item_rows.end(), n), item_rows.end());
    changed = true;
    recalc();
}

// ---- payment lines ----------------------------------------------------------

void DocForm::add_pay(const quick::PayLine* pay) {
    Books& b = app->books;
    const int n = next_pay_row++;
    const std::string group = row_key("pay", n);
    std::vector<Field> fs(kPayFields);
    for (Field& f : fs) f.group = group;

    Field& m = fs[0];
    m.key = row_key("pm", n);
    m.kind = FK_LIST;
    m.placeholder = pay_rows.empty() ? std::string(kPayFirstPlaceholder) + kPayFirstEndHint
                                     : std::string(kPayMorePlaceholder) + kPayMoreEndHint;
    m.relayout = true;
    m.group_head = true;
    m.options = [this] { return mode_options(); };
    m.on_change = [this, n](Field&) { mode_changed(n); };

    Field& acc = fs[1];
    acc.key = row_key("pl", n);
    acc.kind = FK_LIST;
    acc.list_title = "Accounts";
    acc.create_label = "Create";
    // The way is read each time the list is asked for, so the accounts follow a way changed after
    // the line was made.
    acc.options = [this, n] { return pay_account_options(trim(kit.value(row_key("pm", n)))); };
    acc.on_change = [this](Field&) {
        changed = true;
        recalc();
    };
    acc.create = [this, n](const std::string& typed) {
        App* a = app;
        const std::string mode = trim(kit.value(row_key("pm", n)));
        if (mode == "Cash" || mode == kExchange) {
            a->show_message("Cash and exchange need no new account");
            return;
        }
        auto take = [this, a, n, mode](std::int64_t id) {
            // A new finance company has to be marked as one, since the Finance list is built from
            // the marked companies. If marking fails, the message is shown and the account is
            // still put on the line.
            if (mode == "Finance") {
                try {
                    quick::set_finance_company(a->books, id, true);
                } catch (const std::exception& e) {
                    a->show_message(e.what(), true);
                }
            }
            // The account lists are kept by way, so without this the new account would be missing
            // from them.
            pay_lists_.clear();
            lists.drop();
            if (Field* f = kit.find(row_key("pl", n))) {
                f->text = a->books.ledger_name(id);
                f->id = id;
            }
            changed = true;
            recalc();
            kit.focus_key(row_key("pr", n));
        };
        if (mode == "Finance") open_party_form(*a, 0, typed, take, 1);
        else if (mode == kStaff) open_party_form(*a, 0, typed, take, 3);
        else open_bank_form(*a, 0, typed, mode == "UPI / Merchant QR", take);
    };

    Field& r = fs[2];
    r.key = row_key("pr", n);
    r.placeholder = kPayRefPlaceholder;
    r.on_change = [this](Field&) { changed = true; };

    Field& amt = fs[3];
    amt.key = row_key("pa", n);
    amt.kind = FK_NUMBER;
    amt.align = 'r';
    amt.on_change = [this](Field&) {
        changed = true;
        recalc();
    };

    if (pay) {
        m.text = pay->mode;
        acc.id = pay->account;
        acc.text = b.ledger_name(pay->account);
        // A cash payment saved without an account is shown on the ledger named Cash, if the books
        // have one.
        if (pay->mode == "Cash" && pay->account == 0)
            if (const Ledger* cash = b.ledger_by_name("Cash")) {
                acc.text = cash->name;
                acc.id = cash->id;
            }
        if (pay->mode == kExchange) r.placeholder = "Old item (e.g. old phone)";
        else if (pay->mode == "Finance") r.placeholder = "Loan / DO no.";
        r.text = pay->note;
        // Amounts are kept in hundredths: 12550 is shown as 125.5 in value. Zero becomes an empty
        // box.
        amt.text = pay->amount == 0 ? std::string() : num_text(static_cast<double>(pay->amount) / 100.0);
    }
    for (Field& f : fs) kit.fields.push_back(std::move(f));
    pay_rows.push_back(n);
}

std::vector<Option> DocForm::mode_options() {
    const bool money_in = kind == quick::kSale || kind == quick::kPurchaseReturn;
    const bool fin = is_finance();
    std::vector<Option> out;
    // When is_finance() holds for the document, Finance is not offered again as a way on a payment
    // line.
    for (const std::string& m : quick::pay_modes(money_in))
        if (!(fin && m == "Finance")) out.push_back({m, "", 0, ""});
    if (sw.exchange) out.push_back({kExchange, "", 0, ""});
    // Through staff is offered only when at least one staff account exists.
    const std::vector<Option>& accounts = pay_account_options(kStaff);
    if (!accounts.empty()) out.push_back({kStaff, "", 0, ""});
    return out;
}

std::vector<Option> DocForm::pay_account_options(const std::string& mode) {
    auto kept = pay_lists_.find(mode);
    // Later calls get a copy of the list built first, so a change in the accounts shows only after
    // pay_lists_ is cleared.
    if (kept != pay_lists_.end()) return kept->second;
    Books& b = app->books;
    std::vector<Option> out;
    const auto name = [&b](std::int64_t id) { return b.ledger_name(id); };
    if (mode == "Cash") {
        for (std::int64_t id : quick::cash_bank_ledgers(b))
            if (b.ledger_is_under(id, "Cash-in-Hand")) out.push_back({name(id), "Cash", id, ""});
    } else if (mode == "Finance") {
        for (const std::string& fc : quick::finance_companies(b))
            if (const Ledger* l = b.ledger_by_name(fc))
                out.push_back({l->name, money_text(ledger_balance_all(b, l->id)), l->id, ""});
    } else if (mode == kExchange) {
        try {
            const std::int64_t id = quick::exchange_ledger(b);
            out.push_back({name(id), "old goods taken back", id, ""});
        } catch (const std::exception& e) {
            app->show_message(e.what(), true);
        }
    } else if (mode == kStaff) {
        for (std::int64_t id : quick::money_accounts(b))
            if (quick::is_staff_account(b, id)) out.push_back({name(id), "staff account", id, ""});
    } else if (mode == "UPI / Merchant QR") {
        // Accounts set up for UPI come first, with their UPI id or else their QR name as hint. The
        // other bank accounts follow, marked as not set, and the search in upi keeps an account
        // from appearing twice.
        const std::vector<std::int64_t> upi = quick::upi_accounts(b);
        for (std::int64_t id : upi) {
            const quick::Bank bank = quick::load_bank(b, id);
            out.push_back({name(id), bank.upi_id.empty() ? bank.qr_name : bank.upi_id, id, ""});
        }
        for (std::int64_t id : quick::cash_bank_ledgers(b))
            if (!b.ledger_is_under(id, "Cash-in-Hand") && std::find(upi.begin(), upi.end(), id) == upi.end())
                out.push_back({name(id), "bank (not set for UPI)", id, ""});
    } else {
        // Every way not named above, such as a cheque or transfer, takes the bank accounts and
        // leaves out cash in hand.
        for (std::int64_t id : quick::cash_bank_ledgers(b))
            if (!b.ledger_is_under(id, "Cash-in-Hand")) {
                const Ledger* l = b.ledger_by_id(id);
                out.push_back({name(id), l ? l->bank_acno : std::string(), id, ""});
            }
    }
    pay_lists_.emplace(mode, out);
    return out;
}

void DocForm::mode_changed(int n) {
    changed = true;
    const std::string mode = trim(kit.value(row_key("pm", n)));
    const std::vector<Option> list = pay_account_options(mode);
    if (Field* acc = kit.find(row_key("pl", n))) {
        if (list.empty()) {
            acc->text.clear();
            acc->id = 0;
        } else {
            // An account that the new way also allows is kept: going from one bank way to another
            // leaves the bank chosen. Otherwise the first account of the list is taken, as when
            // changing from a bank way to Cash.
            const bool fits = std::any_of(list.begin(), list.end(), [&](const Option& o) {
                return o.id == acc->id && !trim(acc->text).empty();
            });
            if (!fits) {
                acc->text = list.front().label;
                acc->id = list.front().id;
            }
        }
    }
    if (Field* r = kit.find(row_key("pr", n)))
        r->placeholder = mode == kExchange ? "Old item (e.g. old phone)"
                         : mode == "Finance" ? "Loan / DO no."
                                             : "Cheque / UTR / ref. no.";
    recalc();
    // Giving the last line a way opens the next empty one. The second recalculation takes in the
    // new line, which was not there for the first.
    if (!pay_rows.empty() && pay_rows.back() == n) {
        add_pay(nullptr);
        recalc();
    }
}

void DocForm::remove_pay(int n) {
    if (kit.view) return;
    const int at = index_of(row_key("pm", n));
    if (at < 0) return;
    erase_fields(kit, at, kPayFields);
    pay_rows.erase(std::remove(pay_rows.begin(), pay_rows.end(), n), pay_rows.end());
    // Unlike the item lines, the only payment line can be removed; an empty one takes its place,
    // so there is always a line to choose a way on.
    if (pay_rows.empty()) add_pay(nullptr);
    changed = true;
    recalc();
}

}  // namespace mui
