// Party and bank masters of the Modern forms: the ledger fields and the meta
// extras of each record, saved in one savepoint so that a failing write
// leaves the company as it was.
#include "quick/masters.h"

#include <cctype>
#include <vector>

#include "books/books.h"
#include "foundation/text.h"
#include "quick/conventions.h"
#include "quick/heads.h"
#include "quick/meta.h"
#include "quick/money.h"

namespace quick {

namespace {

// Byte by byte to upper case, as a GSTIN is stored.
std::string upper_bytes(std::string text) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // bytes outside ASCII have where char is signed.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The registration type a party is saved with.
std::string saved_reg_type(const std::string& gstin, const std::string& asked) {
    // The GSTIN outweighs the type asked for: without one the party is "Unregistered" even if
    // "Composition" was chosen, and with one a request for "Unregistered" is saved as "Regular".
    if (gstin.empty()) return "Unregistered";
    return asked == "Composition" ? "Composition" : "Regular";
}

}  // namespace

Party party_info(Books& books, std::int64_t id) {
    Party p;
    // Set before the lookup, so even the record returned for an unknown id carries a registration
    // type.
    p.reg_type = "Regular";
    const Ledger* l = books.ledger_by_id(id);
    if (!l) return p;
    p.id = l->id;
    p.name = l->name;
    p.phone = l->phone;
    p.email = l->email;
    p.gstin = l->gstin;
    p.state = l->state;
    p.address = l->address;
    p.opening = l->opening;
    // A ledger stored without a type gets one from its GSTIN, by the same split that
    // saved_reg_type makes.
    if (!l->reg_type.empty())
        p.reg_type = l->reg_type;
    else
        p.reg_type = l->gstin.empty() ? "Unregistered" : "Regular";
    p.finance_company = is_finance_company(books, l->id);
    p.employee = is_employee(books, l->id);
    p.staff_account = is_staff_account(books, l->id);
    return p;
}

// All fields are cleaned and checked before the savepoint opens; the ledger is then saved first,
// because the three flags need its id as their key.
std::int64_t save_party(Books& books, const Party& party) {
    Ledger l;
    if (party.id != 0) {
        const Ledger* old = books.ledger_by_id(party.id);
        require(old != nullptr, "Party not found");
        // Starting from the stored ledger keeps what the form does not carry, such as its group. A
        // new party starts blank under "Sundry Debtors".
        l = *old;
    } else {
        l.grp = group_id(books, "Sundry Debtors");
    }
    l.name = trim(party.name);
    l.phone = trim(party.phone);
    l.email = trim(party.email);
    l.address = trim(party.address);
    // Trimmed before the registration type is worked out, so a GSTIN of spaces counts as none.
    l.gstin = upper_bytes(trim(party.gstin));
    const std::string state = trim(party.state);
    // A blank state is saved as the company's own state, not left empty.
    l.state = state.empty() ? books.company.state : state;
    l.reg_type = saved_reg_type(l.gstin, party.reg_type);
    l.opening = check_paise(party.opening, "Opening balance");
    l.billwise = true;
    // Tested after trimming, so a name made only of spaces is refused too.
    require(!l.name.empty(), "Enter the party name");
    std::vector<BillAlloc> bills;
    // With no opening the list stays empty, as there is nothing for a bill to carry. Otherwise the
    // one bill takes the whole opening with its sign.
    if (l.opening != 0) {
        BillAlloc a;
        a.kind = "New Ref";
        a.name = "Opening Balance";
        a.amount = l.opening;
        bills.push_back(a);
    }
    Savepoint sp(books);
    const std::int64_t id = books.save_ledger(l, bills);
    // This call also checks the right manage_masters. It runs inside the savepoint, so a refusal
    // here leaves the ledger save above uncommitted.
    set_finance_company(books, id, party.finance_company);
    // Switching off writes an empty value, where the finance flag writes "0"; both read as off,
    // since only "1" is on.
    books.set_meta(meta_key("qemp.", id), party.employee ? "1" : "");
    books.set_meta(meta_key("qpac.", id), party.staff_account ? "1" : "");
    sp.commit();
    return id;
}

Bank load_bank(Books& books, std::int64_t id) {
    Bank k;
    const Ledger* l = books.ledger_by_id(id);
    if (!l) return k;
    k.id = l->id;
    k.name = l->name;
    k.account_no = l->bank_acno;
    k.ifsc = l->ifsc;
    k.opening = l->opening;
    // A missing or short value is padded to three pieces, so the fixed indexes below exist and
    // absent details read as empty.
    std::vector<std::string> pieces = split_bar(books.get_meta(meta_key("qbank.", id)));
    while (pieces.size() < 3) pieces.emplace_back();
    k.upi = pieces[0] == "1";
    k.upi_id = pieces[1];
    k.qr_name = pieces[2];
    return k;
}

std::int64_t save_bank(Books& books, const Bank& bank) {
    check_paise(bank.opening, "Opening balance");
    Savepoint sp(books);
    const std::int64_t id = save_bank_ledger(books, bank.id, bank.name, bank.account_no, bank.ifsc, bank.opening);
    // The key uses the returned id, because a new bank has none before its ledger is saved. The
    // flag goes first: upi_accounts recognises the account by the leading "1|".
    books.set_meta(meta_key("qbank.", id),
                   std::string(bank.upi ? "1" : "0") + "|" + trim(bank.upi_id) + "|" + trim(bank.qr_name));
    sp.commit();
    return id;
}

// The mode comes from the payment's qpl record or, failing that, from load_money, and is worked
// out from the account's group only when both are empty. The account's name is then added where it
// tells more than the mode.
std::string paid_by(Books& books, std::int64_t payment_id) {
    const std::string recorded = books.get_meta(meta_key("qpl.", payment_id));
    const Money m = load_money(books, payment_id);
    std::string mode = recorded.empty() ? m.mode : recorded.substr(0, recorded.find('|'));
    const Ledger* account = m.account != 0 ? books.ledger_by_id(m.account) : nullptr;
    const std::string name = account ? account->name : std::string();
    if (m.account != 0) {
        // Staff accounts are tested before the mode, so a recorded "Cash" paid through a staff
        // member still names that person.
        if (is_staff_account(books, m.account)) return "Through " + name;
        if (mode.empty()) {
            if (books.ledger_is_under(m.account, "Cash-in-Hand"))
                mode = "Cash";
            else if (books.ledger_is_under(m.account, "Bank Accounts"))
                mode = "Bank";
            else if (is_finance_company(books, m.account))
                mode = "Finance";
        }
    }
    // Cash needs no account name, and a mode equal to the name would only repeat it. An empty name
    // leaves the mode alone, which may itself be empty.
    if (mode == "Cash" || name.empty() || mode == name) return mode;
    // An account of no known kind and no mode: its name alone, never " - " first.
    if (mode.empty()) return name;
    return mode + " - " + name;
}

}  // namespace quick
