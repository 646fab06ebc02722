// Payments in and out: the save with its bill-wise allocations, the load of a
// payment voucher, and bill_ref, which gives a bill without a name of its own
// (or an opening balance without opening bills) a "New Ref" to settle.
#include "quick/money.h"

#include <sqlite3.h>

#include <algorithm>
#include <vector>

#include "books/books.h"
#include "foundation/util.h"
#include "quick/conventions.h"
#include "quick/heads.h"
#include "quick/meta.h"
#include "quick/numbering.h"

namespace quick {

namespace {

bool contains(const std::vector<std::int64_t>& list, std::int64_t id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

BillAlloc allocation(const char* kind, std::string name, std::int64_t amount) {
    BillAlloc a;
    a.kind = kind;
    a.name = std::move(name);
    a.amount = amount;
    return a;
}

std::int64_t size_of(std::int64_t amount) { return amount < 0 ? -amount : amount; }

// The prefix of a bill named after a voucher of the type.
const char* voucher_prefix(const std::string& type_name) {
    // Names that match none of the four types, including the empty one used when the type is
    // missing, fall through to "Vch".
    if (type_name == "Sales") return "Sale";
    if (type_name == "Purchase") return "Pur";
    if (type_name == "Credit Note") return "SRet";
    if (type_name == "Debit Note") return "PRet";
    return "Vch";
}

// "#v" + id: the voucher's party entry becomes a "New Ref" bill named after
// the voucher.
std::string voucher_bill(Books& b, std::int64_t party, std::int64_t id) {
    // The voucher is loaded, given its bill and saved again under the same id. The name is
    // returned so that the payment can refer to it.
    Voucher v = b.load_voucher(id);
    const VoucherType* t = b.vtype_by_id(v.vtype);
    const std::string number = trim(v.number);
    // A sale numbered 12 gives "Sale-12"; without a number the voucher id takes its place.
    std::string name = std::string(voucher_prefix(t ? t->name : std::string())) + "-" +
                       (number.empty() ? std::to_string(v.id) : number);
    {
        // Bill names are matched by ledger and name, so a name already used for this party would
        // merge two bills. The id is then added: "Sale-12" of voucher 57 becomes "Sale-12/57".
        db::Statement st(b.db, "SELECT COUNT(*) FROM bills WHERE ledger=? AND name=?");
        st.bind_int(party).bind_text(name);
        if (st.step() && sqlite3_column_int64(st, 0) > 0) name += "/" + std::to_string(v.id);
    }
    auto entry = std::find_if(v.entries.begin(), v.entries.end(), [&](const Entry& e) { return e.ledger == party; });
    require(entry != v.entries.end(), "That entry cannot take a bill");
    // An entry with no allocations becomes one bill for its full amount, sign included.
    if (entry->bills.empty()) {
        entry->bills.push_back(allocation("New Ref", name, entry->amount));
    } else {
        // Only the part without a usable name is turned into a bill; named allocations are kept,
        // since other vouchers may refer to them. An entry of 1000 with 300 under a name and 700
        // on account keeps the 300 and gets a "New Ref" of 700.
        std::int64_t loose = 0;
        std::vector<BillAlloc> kept;
        for (BillAlloc& a : entry->bills) {
            if (a.kind == "On Account" || trim(a.name).empty())
                loose += a.amount;
            else
                kept.push_back(std::move(a));
        }
        // When the loose part comes to 0, no bill is added, though the name is still returned.
        if (loose != 0) kept.push_back(allocation("New Ref", name, loose));
        entry->bills = std::move(kept);
    }
    b.save_voucher(v);
    return name;
}

}  // namespace

// The meta record is blanked along with the voucher; load_money treats an empty record as none.
void drop_payment(Books& b, std::int64_t payment) {
    b.delete_voucher(payment);
    b.set_meta(meta_key("qmoney.", payment), "");
}

void record_place(Books& b, std::int64_t id, std::int64_t branch, std::int64_t tender, Voucher& v) {
    v.branch = branch;
    v.tender = tender;
    // A negative branch or tender means "not given". A new voucher has nothing stored to fall back
    // on, so it keeps the values as passed.
    if (id == 0 || (branch >= 0 && tender >= 0)) return;
    // The lookup works on copies, so a value the caller did give is not overwritten: branch 3 with
    // tender -1 keeps 3 and takes only the stored tender.
    std::int64_t stored_branch = branch, stored_tender = tender;
    voucher_place(b, id, stored_branch, stored_tender);
    if (branch < 0) v.branch = stored_branch;
    if (tender < 0) v.tender = stored_tender;
}

std::string bill_ref(Books& b, std::int64_t party, const std::string& bill) {
    // "#v57" asks for a bill on voucher 57. This path and the next write to the books, so the
    // caller should have a savepoint open, as save_payment does.
    if (bill.rfind("#v", 0) == 0) return voucher_bill(b, party, parse_int64(std::string_view(bill).substr(2)));
    // Done only while the party has no opening bills; once there are some, the name already points
    // to one and is returned unchanged.
    if (bill == "Opening Balance" && b.opening_bills(party).empty()) {
        const Ledger* found = b.ledger_by_id(party);
        require(found != nullptr, "Party not found");
        Ledger copy = *found;
        b.save_ledger(copy, std::vector<BillAlloc>{allocation("New Ref", "Opening Balance", copy.opening)});
    }
    return bill;
}

std::int64_t save_money(Books& b, Money& m) {
    return save_money_as(b, m, m.direction == "expense" ? "expenses" : "payments");
}

namespace {

// Input and rights are checked first, then everything is written in one savepoint. The party's
// entry goes in first, followed by the money account and the discount with the opposite sign, so
// the voucher adds up to zero.
std::int64_t save_payment(Books& b, Money& m, const std::string& right) {
    const bool expense = m.direction == "expense";
    // An amount of 0 is allowed with a discount, which settles a bill with no money moving. A
    // negative amount beside a discount passes here and is refused by the next line.
    require(m.amount >= 1 || m.discount > 0, "Enter the amount");
    require(m.amount >= 0 && m.discount >= 0, "The amount cannot be negative");
    check_paise(m.amount, "The amount");
    check_paise(m.discount, "The discount");
    require(m.party != 0, expense ? "Choose an expense category" : "Choose the party");
    const std::int64_t account = m.account != 0 ? m.account : ledger_id(b, "Cash");
    require(m.date != 0, "Enter the date");
    // Compared after the default to Cash is applied, so choosing Cash as the party with no account
    // is caught too.
    require(account != m.party, "The party cannot pay itself - choose another account");

    const bool in = m.direction == "in";
    // The sign is that of the party's entry. For 900 received with 100 allowed, the party gets
    // -1000, the account +900 and the discount +100.
    const int s = in ? -1 : 1;
    const std::int64_t whole = m.amount + m.discount;  // both within kMaxPaise
    // The account decides the voucher type: a cash or bank ledger gives a Receipt or Payment, any
    // other, such as a staff account, gives a Journal.
    const std::vector<std::int64_t> cash_bank = cash_bank_ledgers(b);
    const bool through_cash_bank = contains(cash_bank, account);
    const char* type_name = through_cash_bank ? (in ? "Receipt" : "Payment") : "Journal";
    const VoucherType* type = b.vtype_by_name(type_name);
    require(type != nullptr, "Voucher type missing");
    const std::int64_t type_id = type->id;
    const bool settles = !m.bill.empty() || !m.bills.empty();
    // What is set against the bills is checked before anything changes; the
    // running sum is wide, so bills near the limit cannot wrap it round.
    if (m.bill.empty() && !expense) {
        __int128 set = 0;
        for (const Settle& bill : m.bills) {
            // Amounts of zero or less are skipped here and again when the allocations are built;
            // the two must agree, or the limit checked would not be the sum written.
            if (bill.amount <= 0) continue;
            set += bill.amount;
            require(set <= whole, "More is set against the bills than the amount");
        }
    }
    // An empty right skips the check; it is then up to the caller to have made one.
    if (!right.empty()) check_right(b, right);

    Savepoint sp(b);
    Voucher v;
    v.id = m.id;
    v.vtype = type_id;
    v.date = m.date;
    v.narration = m.narration;
    v.number = m.number;
    // This has to come before the type change below, which deletes the old voucher and with it the
    // stored branch and tender.
    record_place(b, m.id, m.branch, m.tender, v);
    // Moving a receipt from a bank to a staff account turns it into a Journal. The old voucher is
    // dropped and a new one made, with its number cleared so that it is drawn from the new type's
    // series.
    if (m.id != 0 && db::query_int(b.db, "SELECT vtype FROM vouchers WHERE id=?", m.id, true) != type_id) {
        drop_payment(b, m.id);
        v.id = m.id = 0;
        v.number.clear();
    }
    // The number must be settled before the allocations, because an advance is named after it.
    if (trim(v.number).empty()) v.number = b.next_voucher_number(type_id);
    // A Journal does not show by its type that it was a payment, so an empty narration is filled
    // with the direction, party and account.
    if (!through_cash_bank && trim(v.narration).empty())
        v.narration = std::string(in ? "Payment-In from " : "Payment-Out to ") + b.ledger_name(m.party) + " through " +
                      b.ledger_name(account);

    // load_money takes the first entry as the party's, so this one must stay in front.
    Entry first;
    first.ledger = m.party;
    first.amount = s * whole;
    // Bills can be set only on a bill-wise ledger, so the party is switched over when this payment
    // settles any. Expense ledgers are left as they are.
    if (const Ledger* party = b.ledger_by_id(m.party); party && !party->billwise && settles && !expense) {
        Ledger copy = *party;
        copy.billwise = true;
        b.save_ledger(copy);
    }
    // Looked up again because the save above may just have made the ledger bill-wise.
    const Ledger* party = b.ledger_by_id(m.party);
    if (party && party->billwise && !expense) {
        std::int64_t set = 0;
        // A single named bill takes the whole, money and discount together, and leaves nothing
        // over for an advance.
        if (!m.bill.empty()) {
            first.bills.push_back(allocation("Agst Ref", m.bill, s * whole));
            set = whole;
        } else {
            for (const Settle& bill : m.bills) {
                if (bill.amount <= 0) continue;
                // bill_ref may save another voucher or the party's ledger on the way; the open
                // savepoint ties those writes to this payment.
                first.bills.push_back(allocation("Agst Ref", bill_ref(b, m.party, bill.bill), s * bill.amount));
                set += bill.amount;
            }
        }
        // With 1000 in all and 600 set against bills, 400 is left. It becomes an advance under its
        // own name or goes on account without one, so the allocations add up to the entry.
        const std::int64_t left = whole - set;
        if (left >= 1) {
            if (m.payment_type == "advance" || m.payment_type == "invoice")
                first.bills.push_back(allocation("Advance", "Adv-" + v.number, s * left));
            else
                first.bills.push_back(allocation("On Account", "", s * left));
        }
    }
    v.entries.push_back(std::move(first));
    // Zero entries are left out, so a payment that is all discount has no account entry and loads
    // back without an account.
    if (m.amount != 0) {
        Entry e;
        e.ledger = account;
        e.amount = -s * m.amount;
        v.entries.push_back(std::move(e));
    }
    if (m.discount != 0) {
        Entry e;
        e.ledger = discount_ledger(b, in);
        e.amount = -s * m.discount;
        v.entries.push_back(std::move(e));
    }
    b.save_voucher(v);
    // Id and number are copied back once the voucher is saved; a new voucher has no id before
    // that, and the meta key below needs it.
    m.id = v.id;
    m.number = v.number;
    // load_money splits this by position, so the order of the five pieces must stay as it is. The
    // discount is kept here because the party's entry holds only the sum.
    b.set_meta(meta_key("qmoney.", v.id), m.direction + "|" + m.payment_type + "|" + std::to_string(m.discount) + "|" +
                                              m.mode + "|" + trim(m.reference));
    sp.commit();
    return v.id;
}

}  // namespace

std::int64_t save_money_as(Books& b, Money& m, const std::string& right) {
    // save_payment changes the record while it works, for instance setting the id to 0 on a type
    // change, so a full copy is taken to restore it after a failure.
    const Money before = m;
    try {
        return save_payment(b, m, right);
    } catch (...) {
        m = before;  // nothing was saved: the record still names what is stored
        throw;
    }
}

// A payment with a qmoney record is read by the fixed layout save_payment writes. Without one,
// direction, party and account are worked out from the voucher type and its entries.
Money load_money(Books& b, std::int64_t voucher) {
    const Voucher v = b.load_voucher(voucher);
    Money m;
    m.id = v.id;
    m.date = v.date;
    m.narration = v.narration;
    m.number = v.number;
    m.branch = v.branch;
    m.tender = v.tender;
    const std::string record = b.get_meta(meta_key("qmoney.", v.id), "");
    if (!record.empty()) {
        std::vector<std::string> p = split_bar(record);
        // A short record is padded, so the missing pieces read as empty.
        if (p.size() < 5) p.resize(5);
        m.direction = p[0];
        m.payment_type = p[1];
        m.discount = parse_int64(p[2]);
        m.mode = p[3];
        m.reference = p[4];
        if (!v.entries.empty()) {
            const Entry& first = v.entries.front();
            m.party = first.ledger;
            // The first entry holds money plus discount, so 1000 with a discount of 100 gives back
            // 900.
            m.amount = size_of(first.amount) - m.discount;
            // Looked up, not made: a load writes nothing.
            const std::int64_t discount = ledger_id(b, m.direction == "in" ? "Discount Allowed" : "Discount Received");
            // Starts after the party's entry and takes the first ledger that is not the discount
            // one. If there is none, the account keeps its default.
            for (std::size_t i = 1; i < v.entries.size(); ++i)
                if (v.entries[i].ledger != discount) {
                    m.account = v.entries[i].ledger;
                    break;
                }
            for (const BillAlloc& a : first.bills)
                if (a.kind == "Agst Ref") m.bills.push_back({a.name, size_of(a.amount)});
        }
        // With no payment type, a lone settlement goes back to the single-bill field, from which
        // save_payment sets the whole amount against it again.
        if (m.payment_type.empty() && m.bills.size() == 1) {
            m.bill = m.bills.front().bill;
            m.bills.clear();
        }
    } else {
        const VoucherType* t = b.vtype_by_id(v.vtype);
        const bool receipt = t && t->name == "Receipt";
        m.direction = receipt ? "in" : "out";
        const std::vector<std::int64_t> cash_bank = cash_bank_ledgers(b);
        // The usual pair with the party in front is read by position, so the account may be any
        // ledger. The loop below can recognise an account only by its cash or bank group.
        if (v.entries.size() == 2 && !contains(cash_bank, v.entries[0].ledger)) {
            m.party = v.entries[0].ledger;
            m.amount = size_of(v.entries[0].amount);
            m.account = v.entries[1].ledger;
        } else {
            // Entries are sorted by group whatever their order; where several fall on the same
            // side, the last one is kept.
            for (const Entry& e : v.entries) {
                if (contains(cash_bank, e.ledger)) {
                    m.account = e.ledger;
                } else {
                    m.party = e.ledger;
                    m.amount = size_of(e.amount);
                }
            }
        }
        // Only one bill name fits here, so with several "Agst Ref" allocations the last is kept.
        for (const Entry& e : v.entries)
            if (e.ledger == m.party)
                for (const BillAlloc& a : e.bills)
                    if (a.kind == "Agst Ref") m.bill = a.name;
        // Receipts leave here, ahead of the expense test, so money in from a ledger that is not a
        // party keeps the direction "in".
        if (receipt) return m;
    }
    // Money out to a ledger that is not a party, such as a cost category, is shown as an expense.
    // Payments with a record are tested too, so a stored direction can change here.
    if (m.direction != "expense" && m.party != 0 && !b.is_party(m.party)) m.direction = "expense";
    return m;
}

}  // namespace quick
