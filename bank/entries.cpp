// What the user does to a matching before it is saved: choosing a row's
// ledger (for its whole party when asked), finding or making party ledgers
// from a row's name or UPI id, and turning the included rows into Receipt,
// Payment and Contra vouchers.
#include <stdexcept>
#include <string>
#include <vector>

#include "bank/match.h"
#include "bank/match_text.h"
#include "books/books.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "foundation/text.h"

namespace bank {

namespace {

// A new party for the row: under Sundry Debtors for money in, else Sundry
// Creditors, in the company's state.
Ledger new_party(const Books& books, const BankTxn& row, const std::string& name, const std::string& reg_type) {
    // The sign of the amount picks the group: +50000 paise goes under Sundry Debtors, while
    // -50000, and also zero, goes under Sundry Creditors.
    const Group* g = books.group_by_name(row.amount > 0 ? "Sundry Debtors" : "Sundry Creditors");
    if (!g) throw std::runtime_error("Group Sundry Debtors / Creditors is missing");
    Ledger party;
    party.name = name;
    party.grp = g->id;
    party.state = books.company.state;
    party.reg_type = reg_type;
    return party;
}

// Saves the new party, gives it to the row and its party, and marks every row
// on it as a new ledger.
std::int64_t give_new_party(Books& books, BankMatchResult& result, std::size_t index, Ledger& party) {
    const std::int64_t id = books.save_ledger(party);
    // This sets the chosen and same-party bases, so the loop below must run after it to replace
    // them with kBasisNewLedger.
    assign_ledger(books, result, index, id, true);
    for (BankMatch& m : result.matches)
        if (m.ledger == id) m.basis = kBasisNewLedger;
    return id;
}

// The voucher type of the base: by its name, else the first active type of
// that base; 0 when none.
std::int64_t type_of_base(const Books& books, const std::string& base) {
    if (const VoucherType* t = books.vtype_by_name(base)) return t->id;
    for (const VoucherType& t : books.vtypes)
        if (t.base == base && t.active) return t.id;
    return 0;
}

}  // namespace

// Changes the matches in place: the row at index always takes the ledger, and with same_party so
// does each row with the same party key, even one that already had another ledger or is not
// included.
void assign_ledger(Books& books, BankMatchResult& result, std::size_t index, std::int64_t ledger,
                   bool same_party) {
    if (index >= result.matches.size()) return;
    const std::string k = party_key(result.matches[index].row.narration);
    for (std::size_t i = 0; i < result.matches.size(); ++i) {
        BankMatch& m = result.matches[i];
        if (i == index) {
            // An empty key matches no other row; without that test, unrelated rows whose
            // narrations give no key would be joined as one party.
            m.basis = kBasisChosen;
        } else if (same_party && !k.empty() && party_key(m.row.narration) == k) {
            m.basis = kBasisSameParty;
        } else {
            continue;
        }
        m.ledger = ledger;
        // Worked out per row, because one party can have money both ways: under a Sundry Debtors
        // ledger, +500 becomes a Receipt and -200 a Payment, while a cash or bank ledger gives
        // Contra.
        m.vtype = bank_voucher_type(books, ledger, m.row.amount);
        m.reason.clear();  // the row has its ledger now
    }
}

std::int64_t party_from_name(Books& books, BankMatchResult& result, std::size_t index, const std::string& typed) {
    if (index >= result.matches.size()) return 0;
    // This refers into result.matches, so nothing called below may add or remove matches while it
    // is in use.
    const BankTxn& row = result.matches[index].row;
    const std::string name = trim(typed.empty() ? narration_party_name(row.narration) : typed);
    if (name.empty()) throw std::runtime_error("No name found in this row: type one (Alt+C)");
    // A ledger that already has this name is reused, so no second one is made.
    if (const Ledger* l = books.ledger_by_name(name)) {
        const std::int64_t id = l->id;
        assign_ledger(books, result, index, id, true);
        return id;
    }
    Ledger party = new_party(books, row, name, "Unregistered");
    return give_new_party(books, result, index, party);
}

std::int64_t party_from_upi(Books& books, BankMatchResult& result, std::size_t index, const std::string& typed) {
    if (index >= result.matches.size()) return 0;
    const BankTxn& row = result.matches[index].row;
    std::string name = trim(typed);
    std::string u = narration_upi_id(row.narration);
    if (u.empty()) {
        std::string k = party_key(row.narration);
        // Without a UPI id in the narration, a party key of more than 3 characters and no space
        // stands in for it, the same rule the matching uses: "ramesh99" passes, "abc" and "ram
        // das" do not.
        if (k.size() > 3 && k.find(' ') == std::string::npos) u = std::move(k);
    }
    // The name comes from the typed text, then the narration, then the id itself; only when all
    // three are empty is the user asked for one.
    if (name.empty()) name = narration_party_name(row.narration);
    if (name.empty()) name = u;
    if (name.empty()) throw std::runtime_error("Type a name for the ledger");
    if (const Ledger* l = books.ledger_by_name(name)) {
        const std::int64_t id = l->id;
        // Adding the id to the ledger's list lets the UPI test of a later matching find this
        // ledger; an id already listed causes no save.
        if (!u.empty() && !upi_listed(l->upi, u)) {
            Ledger copy = *l;
            copy.upi = upi_appended(copy.upi, u);
            books.save_ledger(copy);
        }
        assign_ledger(books, result, index, id, true);
        return id;
    }
    Ledger party = new_party(books, row, name, u.empty() ? "Unregistered" : "Consumer");
    party.upi = u;
    // The stored number lets a later matching find the party by its phone as well.
    if (const std::vector<std::string> phones = mobile_numbers(row.narration); !phones.empty())
        party.phone = phones.front();
    return give_new_party(books, result, index, party);
}

int make_missing_parties(Books& books, BankMatchResult& result) {
    int made = 0;
    for (std::size_t i = 0; i < result.matches.size(); ++i) {
        const BankMatch& m = result.matches[i];
        // An empty basis means no test matched, even when the row holds the default ledger for
        // money in or out. Making one party fills the basis of its other rows too, so they are
        // skipped when the loop reaches them.
        if (!m.include || !m.basis.empty()) continue;
        // Rows with neither a UPI id nor a name stay as they are.
        if (narration_upi_id(m.row.narration).empty() && narration_party_name(m.row.narration).empty()) continue;
        const std::size_t before = books.ledgers.size();
        party_from_upi(books, result, i, {});
        // A row that landed on an existing ledger leaves the list's size unchanged and is not
        // counted.
        if (books.ledgers.size() > before) ++made;
    }
    return made;
}

std::vector<Voucher> bank_vouchers(Books& books, const BankMatchResult& result) {
    const std::int64_t receipt = type_of_base(books, "Receipt");
    const std::int64_t payment = type_of_base(books, "Payment");
    const std::int64_t contra = type_of_base(books, "Contra");
    std::vector<Voucher> out;
    for (const BankMatch& m : result.matches) {
        if (!m.include) continue;
        const BankTxn& row = m.row;
        // The vouchers are only built in memory here, so this stops the whole batch before the
        // caller receives any of them.
        if (m.ledger == 0)
            throw std::runtime_error("Row of " + date_text(row.date) + " (" + format_paise(abs_held(row.amount), true) +
                                     ") has no ledger");
        Voucher v;
        v.vtype = m.vtype == "Contra" ? contra : m.vtype == "Receipt" ? receipt : payment;
        v.date = row.date;
        v.ref_no = row.reference;
        v.narration = row.narration;
        v.party = m.ledger;
        Entry bank_side, other_side;
        bank_side.ledger = result.bank_ledger;
        // The two entries cancel out, with debit positive: a row of -2500 gives the bank -2500 and
        // the other ledger +2500.
        bank_side.amount = row.amount;
        other_side.ledger = m.ledger;
        other_side.amount = -row.amount;
        // The debit entry goes first either way: the bank for money in, the other ledger for money
        // out.
        if (row.amount > 0) {
            v.entries = {bank_side, other_side};
        } else {
            v.entries = {other_side, bank_side};
        }
        out.push_back(std::move(v));
    }
    return out;
}

}  // namespace bank
