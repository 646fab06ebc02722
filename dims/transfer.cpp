// The money and goods transfers between places, the cost of a unit of an
// item, and the place a kept login may send from.
#include "dims/transfer.h"

#include <cmath>
#include <map>
#include <stdexcept>
#include <utility>

#include "books/books.h"
#include "books/users.h"
#include "dims/places.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "quick/conventions.h"

namespace dims {

namespace {

// The savepoint of one transfer. Released by commit(); otherwise rolled back,
// and when masters were made inside it the lists in memory are read again so
// that none of them outlives the roll-back.
class TransferSavepoint {
public:
    explicit TransferSavepoint(Books& b) : books_(b), ledgers_(b.ledgers.size()) { tx_.emplace(b.db); }
    // Without a commit the savepoint is ended here, whichever way the transfer was left, by a
    // throw or an early return.
    ~TransferSavepoint() {
        if (tx_->committed()) return;
        // Compared before the roll-back, while the list in memory still holds a ledger made inside
        // the savepoint.
        const bool masters_made = books_.ledgers.size() != ledgers_;
        // Ends the transaction now, ahead of the reload; the other way round, load_masters would
        // read the very rows about to be undone.
        tx_.reset();
        if (masters_made) {
            try {
                books_.load_masters();
            } catch (...) {
                // The failure that rolled back is the one the user hears of.
            }
        }
    }
    TransferSavepoint(const TransferSavepoint&) = delete;
    TransferSavepoint& operator=(const TransferSavepoint&) = delete;
    void commit() { tx_->commit(); }

private:
    Books& books_;
    std::size_t ledgers_;
    // Optional so that the destructor can end it partway through its own body and not only after
    // it.
    std::optional<db::Transaction> tx_;
};

std::string with_note(std::string text, const std::string& note) {
    if (!note.empty()) text += " - " + note;
    return text;
}

Entry entry(std::int64_t ledger, std::int64_t amount) {
    Entry e;
    e.ledger = ledger;
    e.amount = amount;
    return e;
}

// A positive entry is the debit and a negative one the credit, so the two sum to zero. A branch or
// tender below zero is stored as 0.
Voucher two_entry_voucher(const Books& books, const char* type, int date, std::int64_t branch, std::int64_t tender,
                          std::string narration, std::int64_t debit, std::int64_t credit, std::int64_t amount) {
    Voucher v;
    v.vtype = vtype_id(books, type);
    v.date = date;
    v.branch = std::max<std::int64_t>(branch, 0);
    v.tender = std::max<std::int64_t>(tender, 0);
    v.narration = std::move(narration);
    v.entries.push_back(entry(debit, amount));
    v.entries.push_back(entry(credit, -amount));
    return v;
}

// The tender is looked at first, as in check_place_lock. An id that finds no master is shown as
// "Head Office".
std::string lock_caption(const Books& books, const PlaceLock& lock) {
    if (lock.tender > 0) {
        const Dim* t = books.dim_by_id(lock.tender);
        return t ? t->name : std::string("Head Office");
    }
    const Dim* b = lock.branch > 0 ? books.dim_by_id(lock.branch) : nullptr;
    return b ? b->name : std::string("Head Office");
}

}  // namespace

// Free when no user is set, when no scope is stored, or when the user is an administrator, even if
// a scope is still stored for that name. A user absent from the list stays bound by the stored
// scope.
std::optional<PlaceLock> place_lock(Books& books) {
    if (books.history_user.empty()) return std::nullopt;
    const std::string scope = books.get_meta("uscope." + lower(books.history_user));
    if (scope.empty()) return std::nullopt;
    try {
        for (const users::User& u : users::list_users(books.db))
            if (users::same_name(u.name, books.history_user) && u.role == users::kAdmin) return std::nullopt;
    } catch (const std::exception&) {
        // No readable user list: the stored scope holds.
    }
    PlaceLock lock;
    // The first character tells the kind and the rest is the id: "B12" keeps the login to branch
    // 12, while any other first letter makes the number a tender.
    const std::int64_t place = parse_int64(scope.substr(1));
    if (scope[0] == 'B')
        lock.branch = place;
    else
        lock.tender = place;
    return lock;
}

void check_place_lock(Books& books, std::int64_t branch, std::int64_t tender) {
    const std::optional<PlaceLock> lock = place_lock(books);
    if (!lock) return;
    // A tender lock compares the tender alone, and a branch lock the branch alone, whatever the
    // tender. Branches below zero count as 0 on both sides, matching how the vouchers store them.
    const bool inside = lock->tender > 0 ? tender == lock->tender
                                         : std::max<std::int64_t>(branch, 0) == std::max<std::int64_t>(lock->branch, 0);
    if (!inside) throw std::runtime_error("Your login works in " + lock_caption(books, *lock) + " only");
}

TransferResult money_transfer(Books& books, const MoneyMove& m) {
    // Zero and negative amounts stop here; a negative one would swap the debit and credit sides of
    // both vouchers.
    if (m.amount < 1) throw std::runtime_error("Enter the amount");
    if (m.from_account == 0 || m.to_account == 0) throw std::runtime_error("Choose both accounts");
    if (m.from_branch == m.to_branch && m.from_tender == m.to_tender)
        throw std::runtime_error("Both are the same branch / tender - use Transfer");
    quick::check_paise(m.amount, "The amount");
    // Only the sending place is checked, so a kept login may still send to any other place.
    check_place_lock(books, m.from_branch, m.from_tender);
    // Declared before the savepoint and so destroyed after it: a roll-back and its reload of
    // masters finish before the working place is put back.
    AllPlaces whole(books);
    const std::int64_t inter = inter_branch_account(books);
    const std::string from = place_name(books, m.from_branch, m.from_tender);
    const std::string to = place_name(books, m.to_branch, m.to_tender);
    const std::string note = trim(m.note);
    TransferResult r;
    TransferSavepoint tx(books);
    // For 50000 paise this voucher debits the inter-branch account 50000 and credits the sending
    // account; the next one debits the receiving account and credits the inter-branch account
    // 50000, which nets to zero over the company.
    Voucher sent = two_entry_voucher(books, is_cash_or_bank(books, m.from_account) ? "Payment" : "Journal", m.date,
                                     m.from_branch, m.from_tender, with_note("Sent to " + to, note), inter,
                                     m.from_account, m.amount);
    Voucher received = two_entry_voucher(books, is_cash_or_bank(books, m.to_account) ? "Receipt" : "Journal", m.date,
                                         m.to_branch, m.to_tender, with_note("Received from " + from, note),
                                         m.to_account, inter, m.amount);
    r.sent = books.save_voucher(sent);
    r.received = books.save_voucher(received);
    r.amount = m.amount;
    link_transfer(books, r.sent, r.received, 0);
    tx.commit();
    return r;
}

namespace {

// The cost of a unit from an item's stock value over the whole company.
double cost_of(const StockValue& v, const StockItem* item) {
    if (!item) return 0;
    // Paise to rupees, then per unit: 250000 paise over 10 units gives 250. Stock at or near zero,
    // or without a positive value, falls through to the standard rate.
    if (v.closing_qty > 1e-9 && v.closing_value > 0) return static_cast<double>(v.closing_value) / 100 / v.closing_qty;
    return item->std_rate > 0 ? item->std_rate : 0;
}

}  // namespace

double unit_cost(Books& books, std::int64_t item_id, int date) {
    AllPlaces whole(books);
    const StockItem* item = books.item_by_id(item_id);
    if (!item) return 0;
    return cost_of(books.stock_value(item_id, books.company.books_from, date), item);
}

TransferResult goods_transfer(Books& books, const GoodsMove& m) {
    const Godown* from_g = books.godown_by_id(m.from_godown);
    const Godown* to_g = books.godown_by_id(m.to_godown);
    if (!from_g || !to_g) throw std::runtime_error("Choose both godowns");
    if (from_g->id == to_g->id) throw std::runtime_error("Both godowns are the same");
    if (m.lines.empty()) throw std::runtime_error("Add the items");
    const Godown from = *from_g, to = *to_g;  // the masters may be read again below
    check_place_lock(books, from.branch, from.tender);
    AllPlaces whole(books);
    TransferResult r;
    const std::string note = trim(m.note);

    Voucher sj;
    sj.vtype = vtype_id(books, "Stock Journal");
    sj.date = m.date;
    sj.branch = std::max<std::int64_t>(from.branch, 0);
    sj.tender = std::max<std::int64_t>(from.tender, 0);
    sj.narration = with_note("Goods from " + from.name + " to " + to.name, note);

    // What the lines ask of each item and batch together; an empty batch
    // asks of every batch of the item.
    std::map<std::pair<std::int64_t, std::string>, double> asked;
    std::map<std::int64_t, double> asked_item;
    for (const GoodsMoveLine& l : m.lines) {
        // Written as !(quantity > 0) so that NaN is refused too; isfinite then catches infinity.
        if (l.item == 0 || !(l.quantity > 0) || !std::isfinite(l.quantity))
            throw std::runtime_error("Each line needs an item and a quantity");
        // Totals are gathered before any line is checked: two lines of 6 from a batch of 10 would
        // each pass alone, but together they ask 12 and are refused.
        asked[{l.item, l.batch}] += l.quantity;
        asked_item[l.item] += l.quantity;
    }
    // One walk over each item's moves gives both its stock per godown and
    // batch and its cost (the books' working place is the whole company).
    std::map<std::int64_t, StockValue> values;
    for (const GoodsMoveLine& l : m.lines) {
        auto found = values.find(l.item);
        if (found == values.end())
            found = values.emplace(l.item, books.stock_value(l.item, books.company.books_from, m.date)).first;
        const StockValue& v = found->second;
        double have = 0;
        for (const auto& [place, qty] : v.by_place)
            if (place.first == from.id && (l.batch.empty() || place.second == l.batch)) have += qty;
        // A line without a batch is measured against everything asked of the item, including lines
        // that name a batch, since all draw on the same stock.
        const double want = l.batch.empty() ? asked_item[l.item] : asked[{l.item, l.batch}];
        const StockItem* it = books.item_by_id(l.item);
        // The tolerance absorbs floating-point error: lines of 0.1 and 0.2 add up to slightly more
        // than 0.3, yet must pass when 0.3 is on hand.
        if (have + 1e-9 < want)
            throw std::runtime_error((it ? it->name : std::string()) + ": only " + format_qty(have) + " in " + from.name);
        // A rate typed on the line wins; otherwise the company-wide cost on the transfer's date is
        // used, from the same figures as the stock check.
        const double rate = l.rate > 0 ? l.rate : cost_of(v, it);
        const std::int64_t amount = quick::paise_of_rupees(quick::check_finite(l.quantity * rate,
                                                                               "Not a number: rate"),
                                                           "The value of a line");
        InvLine out;
        out.item = l.item;
        out.godown = from.id;
        out.batch = l.batch;
        out.qty = l.quantity;
        out.rate = rate;
        out.amount = amount;
        out.role = 1;
        // Copied before the move below empties it. Both sides carry the same quantity, rate and
        // amount, so the goods change godown without changing value.
        InvLine in = out;
        in.godown = to.id;
        in.role = 2;
        sj.inv.push_back(std::move(out));
        sj.inv.push_back(std::move(in));
        // Checked after each line, so the running total is never carried on past the bound.
        r.amount = quick::check_paise(r.amount + amount, "The total value");
    }

    // Opened only once every line has passed. The ledgers that may be created below fall inside
    // it, so a later failure undoes them along with the stock journal.
    TransferSavepoint tx(books);
    r.stock_journal = books.save_voucher(sj);
    // Between godowns of one place, or when the value is nil, the stock journal alone is enough,
    // and sent and received are left as they were.
    if ((from.branch != to.branch || from.tender != to.tender) && r.amount >= 1) {
        const std::int64_t inter = inter_branch_account(books);
        const std::int64_t goods_out = ledger_or_create(books, kGoodsOut, "Direct Incomes");
        const std::int64_t goods_in = ledger_or_create(books, kGoodsIn, "Direct Expenses");
        const std::string from_place = place_name(books, from.branch, from.tender);
        const std::string to_place = place_name(books, to.branch, to.tender);
        // The sender debits the inter-branch account and credits goods out; the receiver debits
        // goods in and credits the inter-branch account, which again nets to zero.
        Voucher sent = two_entry_voucher(books, "Journal", m.date, from.branch, from.tender,
                                         with_note("Goods sent to " + to_place + " (" + to.name + ")", note), inter,
                                         goods_out, r.amount);
        Voucher received = two_entry_voucher(
            books, "Journal", m.date, to.branch, to.tender,
            with_note("Goods received from " + from_place + " (" + from.name + ")", note), goods_in, inter, r.amount);
        r.sent = books.save_voucher(sent);
        r.received = books.save_voucher(received);
        link_transfer(books, r.sent, r.received, r.stock_journal);
    }
    tx.commit();
    return r;
}

void install_transfers() {
    // The accessor returns a reference, so this assigns the hook itself; calling it again merely
    // sets the same functions.
    mui::money_transfer_hook() = dims::money_transfer;
    mui::goods_transfer_hook() = dims::goods_transfer;
}

}  // namespace dims
