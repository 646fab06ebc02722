// Statement-level figures around the matching: the bank ledger a statement
// belongs to, the statement's balance before a date, and the totals by kind
// and the recurring payments that the summary screen shows.
#include <map>
#include <set>
#include <string>
#include <utility>

#include "bank/match.h"
#include "bank/match_text.h"
#include "books/books.h"
#include "foundation/numbers.h"
#include "foundation/text.h"

namespace bank {

// An account-number match returns at once, while a name match is only noted, so a later ledger
// with the right digits still wins over an earlier one with the bank's name.
std::int64_t bank_ledger_for(const Books& books, const BankStatement& statement) {
    const std::string acct = digits_of(statement.account);
    // Fewer than four digits leave the tail empty, which switches the account test off; an empty
    // text would be found in every ledger.
    const std::string tail = acct.size() > 3 ? acct.substr(acct.size() - 4) : std::string();
    std::string bank_prefix = name_key(statement.bank);
    // The min stops resize from padding a shorter key with null characters, which no ledger name
    // would contain.
    bank_prefix.resize(std::min<std::size_t>(bank_prefix.size(), 8));
    std::int64_t noted = 0;
    for (const Ledger& l : books.ledgers) {
        if (!books.ledger_is_under(l.id, "Bank Accounts") && !books.ledger_is_under(l.id, "Bank OD A/c")) continue;
        const std::string d = digits_of(l.bank_acno + " " + l.name);
        if (!tail.empty() && d.size() > 3 && d.find(tail) != std::string::npos) return l.id;
        if (noted == 0 && !bank_prefix.empty() && name_key(l.name).find(bank_prefix) != std::string::npos)
            noted = l.id;
    }
    return noted != 0 ? noted : first_ledger_under(books, "Bank Accounts");
}

std::int64_t BankStatement::balance_before(int date) const {
    std::int64_t value = opening;
    for (const BankTxn& t : txns) {
        // Stopping here relies on rows being in date order; rows dated on the day itself are left
        // out.
        if (t.date >= date) break;
        // A printed balance replaces the running sum: from an opening of 1000, +200 without a
        // balance gives 1200, then a row printing 1500 gives 1500.
        value = t.has_balance ? t.balance : sum_held(value, t.amount);
    }
    return value;
}

bool BankStatement::balances_run_on() const {
    bool known = has_opening;
    std::int64_t value = opening;
    for (const BankTxn& t : txns) {
        value = sum_held(value, t.amount);
        if (!t.has_balance) continue;
        // Rows without a balance pile up in value until the next printed one: opening 100, +50
        // unprinted, then -20 must print 130. With no opening, the first printed balance is taken
        // unchecked as the starting point.
        if (known && value != t.balance) return false;
        known = true;
        value = t.balance;
    }
    // Closing is compared only when an opening was found; with no rows, opening must then equal
    // closing.
    return !has_opening || value == closing;
}

StatementSummary summarise_statement(const BankMatchResult& result) {
    StatementSummary s;
    // (party key, amount) -> the months it was paid in.
    std::map<std::pair<std::string, std::int64_t>, std::set<int>> payments;
    for (const BankMatch& m : result.matches) {
        if (!m.include) continue;
        const std::string kind = row_kind(m.row);
        const std::int64_t a = m.row.amount;
        const std::int64_t abs_a = abs_held(a);
        if (kind == "charges") {
            s.charges = sum_held(s.charges, abs_a);
            ++s.charges_count;
        } else if (kind == "interest") {
            s.interest = sum_held(s.interest, abs_a);
            ++s.interest_count;
        } else if (kind == "emi") {
            s.emi = sum_held(s.emi, abs_a);
            ++s.emi_count;
        } else if (kind == "loan") {
            s.loan = sum_held(s.loan, abs_a);
        } else if (kind == "cash") {
            std::int64_t& total = a > 0 ? s.cash_in : s.cash_out;
            total = sum_held(total, abs_a);
        } else if (kind == "upi") {
            std::int64_t& total = a > 0 ? s.upi_in : s.upi_out;
            total = sum_held(total, abs_a);
            ++s.upi_count;
        }
        // Independent of the kind, so one row can count both here and in a total above.
        if (m.basis.empty()) {
            s.unassigned = sum_held(s.unassigned, abs_a);
            ++s.unassigned_count;
        }
        // Dropping the date's last two digits leaves year and month, and the set counts two equal
        // payments in one month once.
        if (a < 0 && kind != "upi" && kind != "cash")
            payments[{party_key(m.row.narration), abs_a}].insert(m.row.date / 100);
    }
    for (const auto& [pair, months] : payments)
        if (!pair.first.empty() && months.size() >= 2)
            s.recurring.push_back(pair.first + ": " + format_paise(pair.second, true) + " in " +
                                  std::to_string(months.size()) + " months");
    return s;
}

}  // namespace bank
