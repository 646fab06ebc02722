// Standard heads of the quick layer: found by name or alias whatever their
// group, made on demand under the standard groups (discounts, walk-in
// customer, expense heads, bank accounts, old-goods exchange, fixed assets).
#include "quick/heads.h"

#include <cstdint>
#include <string>

#include "books/books.h"
#include "foundation/text.h"
#include "quick/conventions.h"

namespace quick {

std::int64_t group_id(const Books& books, std::string_view name) {
    const Group* g = books.group_by_name(name);
    require(g != nullptr, "Group " + std::string(name) + " is missing");
    return g->id;
}

namespace {

// The first ledger of the list (name order) under the group, or 0.
std::int64_t first_under(const Books& books, std::string_view group) {
    UnderGroup under(books, group);
    for (const Ledger& l : books.ledgers)
        if (under.has(l)) return l.id;
    return 0;
}

// The ledger named `name`, or a new one made by `fill` (a blank ledger with
// its name and group already set) under `group`.
template <class Fill>
std::int64_t found_or_made(Books& books, const std::string& name, std::string_view group, Fill fill) {
    if (std::int64_t id = ledger_id(books, name)) return id;
    Ledger l;
    l.name = name;
    l.grp = group_id(books, group);
    fill(l);
    return books.save_ledger(l);
}

}  // namespace

namespace {

// The posting ledgers last worked out, kept while the books stay as they
// were: the same books on the same connection and file, no row written and
// no savepoint rolled back since. A form that works out its totals at every
// key then reads no settings and walks no ledger list again.
struct PostingMemo {
    const Books* books = nullptr;
    const void* handle = nullptr;
    std::string file;
    std::uint64_t generation = 0;
    std::int64_t changes = -1;
    std::uint64_t rollbacks = 0;
    std::size_t ledgers = 0;
    PostingLedgers ledgers_found;

    bool holds(const Books& b) const {
        return b.db.handle() != nullptr && books == &b && handle == b.db.handle() && file == b.db_path &&
               generation == b.db.generation() && changes == b.db.changes() && rollbacks == b.db.rollbacks() &&
               ledgers == b.ledgers.size();
    }
    void keep(const Books& b, const PostingLedgers& p) {
        books = &b;
        handle = b.db.handle();
        file = b.db_path;
        generation = b.db.generation();
        changes = b.db.changes();
        rollbacks = b.db.rollbacks();
        ledgers = b.ledgers.size();
        ledgers_found = p;
    }
};

PostingMemo& posting_memo() {
    static PostingMemo memo;
    return memo;
}

PostingLedgers find_posting_ledgers(Books& books) {
    books.ensure_tax_ledgers();
    PostingLedgers p;
    p.sales = ledger_id(books, "Sales");
    p.purchase = ledger_id(books, "Purchase");
    if (p.sales == 0) p.sales = first_under(books, "Sales Accounts");
    if (p.purchase == 0) p.purchase = first_under(books, "Purchase Accounts");
    const std::vector<std::int64_t> x = books.extra_ledgers({"cgst", "sgst", "igst", "cess", "roundoff"});
    p.cgst = x[0];
    p.sgst = x[1];
    p.igst = x[2];
    p.cess = x[3];
    p.round_off = x[4];
    return p;
}

}  // namespace

PostingLedgers posting_ledgers(Books& books) {
    PostingMemo& memo = posting_memo();
    if (memo.holds(books)) return memo.ledgers_found;
    const PostingLedgers p = find_posting_ledgers(books);
    memo.keep(books, p);
    return p;
}

std::int64_t discount_ledger(Books& books, bool allowed) {
    return found_or_made(books, allowed ? "Discount Allowed" : "Discount Received",
                         allowed ? "Indirect Expenses" : "Indirect Incomes",
                         [](Ledger& l) { l.gst_applicable = true; });
}

std::int64_t walk_in_customer(Books& books) {
    return found_or_made(books, "Walk-in Customer", "Sundry Debtors", [&](Ledger& l) {
        l.billwise = true;
        l.state = books.company.state;
        l.reg_type = "Unregistered";
    });
}

std::int64_t expense_head(Books& books, std::string_view category) {
    const std::string name = trim(category);
    require(!name.empty(), "Choose or type an expense category");
    return found_or_made(books, name, "Indirect Expenses", [](Ledger&) {});
}

std::int64_t save_bank_ledger(Books& books, std::int64_t id, std::string_view name, std::string_view account_no,
                              std::string_view ifsc, std::int64_t opening) {
    Ledger l;
    if (id != 0) {
        const Ledger* have = books.ledger_by_id(id);
        require(have != nullptr, "Bank account not found");
        l = *have;
    } else {
        l.grp = group_id(books, "Bank Accounts");
    }
    l.name = trim(name);
    l.bank_acno = trim(account_no);
    l.ifsc = trim(ifsc);
    l.opening = opening;
    require(!l.name.empty(), "Enter the bank account name");
    check_paise(opening, "Opening balance");
    return books.save_ledger(l);
}

std::int64_t default_bank(Books& books) {
    const std::int64_t id = first_under(books, "Bank Accounts");
    require(id != 0, "No bank account yet - create one (Alt+C in the account list, or Cash & Bank > + Add Bank Account)");
    return id;
}

std::int64_t exchange_ledger(Books& books) {
    return found_or_made(books, "Old Goods Exchange", "Purchase Accounts", [](Ledger&) {});
}

std::int64_t asset_head(Books& books, std::string_view asset, double dep_rate) {
    const std::string name = trim(asset);
    require(!name.empty(), "Type the asset (e.g. Computer, Furniture, Vehicle)");
    check_finite(dep_rate, "Depreciation rate is not right");
    const Ledger* have = books.ledger_by_name(name);
    if (have == nullptr) {
        return found_or_made(books, name, "Fixed Assets", [&](Ledger& l) {
            l.gst_applicable = true;
            if (dep_rate > 0) {
                l.dep_on = true;
                l.dep_rate = dep_rate;
            }
        });
    }
    require(books.ledger_is_under(have->id, "Fixed Assets"), name + " is not under Fixed Assets - type another name");
    const std::int64_t id = have->id;
    if (dep_rate > 0 && dep_rate != have->dep_rate) {
        Ledger l = *have;
        l.dep_on = true;
        l.dep_rate = dep_rate;
        books.save_ledger(l);
    }
    return id;
}

std::vector<std::string> asset_heads(const Books& books) {
    std::vector<std::string> names;
    for (const Ledger& l : books.ledgers)
        if (books.ledger_is_under(l.id, "Fixed Assets")) names.push_back(l.name);
    return names;
}

}  // namespace quick
