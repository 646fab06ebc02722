// Proposing a ledger for every row of a statement period: rules, UPI ids,
// account and masked numbers, mobile numbers, ledger names and keywords, then
// the analysis of unmatched rows, and the ledger look-ups they share. The
// ledgers' keys are worked out once per matching (again only when the matching
// itself made a ledger), so a row costs look-ups, not a walk over every ledger.
#include <sqlite3.h>

#include <algorithm>
#include <exception>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bank/match.h"
#include "bank/match_text.h"
#include "books/books.h"
#include "books/text_util.h"
#include "foundation/db.h"
#include "foundation/text.h"

namespace bank {

namespace {

const std::vector<std::string> kChargeNames{"Bank Charges", "Bank Charge", "Bank Charges A/c"};
const std::vector<std::string> kUpiNames{"UPI Transaction", "UPI Transactions"};

const std::regex& masked_pattern() {
    static const std::regex re(R"(X{2,}(\d{3,6}))", std::regex::ECMAScript | std::regex::icase);
    return re;
}

// The first five bytes of a name key as one number, for the index of keys.
std::uint64_t prefix5(std::string_view key, std::size_t at) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < 5; ++i) v = v << 8 | static_cast<unsigned char>(key[at + i]);
    return v;
}

// What the tests of one matching need of the company's ledgers, worked out once.
struct LedgerFacts {
    std::size_t ledger_count = 0;  // books.ledgers.size() when built
    std::int64_t cash = 0;         // first ledger under "Cash-in-Hand"
    // name_key of each ledger's name -> its first ledger (list order).
    std::unordered_map<std::string, std::int64_t> by_key;
    // Ledgers with a UPI list: id and "," + list + ",".
    std::vector<std::pair<std::int64_t, std::string>> upi_lists;
    // Account number digits -> first party ledger whose number has more than 8 characters.
    std::unordered_map<std::string, std::int64_t> accounts;
    // Last 3 to 6 digits of party account numbers (more than 8 digits) -> (count, ledger).
    std::unordered_map<std::string, std::pair<int, std::int64_t>> account_tails;
    // Every 10-digit window of a ledger's phone -> first ledger.
    std::unordered_map<std::string, std::int64_t> phones;
    // Name and alias keys long enough for the name test; rank orders them as
    // the walk over the list meets them (ledger position, name before alias).
    struct NameKey {
        std::string key;
        std::int64_t id;
        std::size_t rank;
    };
    std::vector<NameKey> names;
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> names_by_prefix;

    std::int64_t by_names(const std::vector<std::string>& candidates) const {
        for (const std::string& c : candidates)
            if (auto it = by_key.find(name_key(c)); it != by_key.end()) return it->second;
        return 0;
    }
};

void build_facts(const Books& books, std::int64_t bank_ledger, LedgerFacts& f) {
    f = LedgerFacts{};
    f.ledger_count = books.ledgers.size();
    f.cash = first_ledger_under(books, "Cash-in-Hand");
    for (std::size_t pos = 0; pos < books.ledgers.size(); ++pos) {
        const Ledger& l = books.ledgers[pos];
        const std::string nk = name_key(l.name);
        f.by_key.emplace(nk, l.id);
        if (l.id == bank_ledger) continue;
        const bool party = books.is_party(l.id);
        if (!l.upi.empty()) f.upi_lists.emplace_back(l.id, "," + l.upi + ",");
        if (party) {
            const std::string digits = digits_of(l.bank_acno);
            if (l.bank_acno.size() > 8) f.accounts.emplace(digits, l.id);
            if (digits.size() > 8)
                for (std::size_t n = 3; n <= 6; ++n) {
                    auto& tail = f.account_tails[digits.substr(digits.size() - n)];
                    if (tail.first++ == 0) tail.second = l.id;
                }
        }
        for (std::size_t i = 0; i + 10 <= l.phone.size(); ++i) {
            const std::string_view w = std::string_view(l.phone).substr(i, 10);
            if (std::all_of(w.begin(), w.end(), [](char c) { return c >= '0' && c <= '9'; }))
                f.phones.emplace(std::string(w), l.id);
        }
        if (l.reserved) continue;
        const std::size_t least = party ? 5 : 7;
        if (nk.size() >= least) f.names.push_back({nk, l.id, pos * 2});
        if (std::string ak = name_key(l.alias); ak.size() >= least) f.names.push_back({std::move(ak), l.id, pos * 2 + 1});
    }
    for (std::size_t i = 0; i < f.names.size(); ++i) f.names_by_prefix[prefix5(f.names[i].key, 0)].push_back(i);
}

// The ledger whose name or alias key is the longest one found in the
// narration's key (the first met among equal lengths); 0 when none.
std::int64_t name_test(const LedgerFacts& f, std::string_view narration) {
    const std::string nk = name_key(narration);
    const LedgerFacts::NameKey* best = nullptr;
    for (std::size_t at = 0; at + 5 <= nk.size(); ++at) {
        auto it = f.names_by_prefix.find(prefix5(nk, at));
        if (it == f.names_by_prefix.end()) continue;
        for (std::size_t i : it->second) {
            const LedgerFacts::NameKey& c = f.names[i];
            if (at + c.key.size() > nk.size() || nk.compare(at, c.key.size(), c.key) != 0) continue;
            if (!best || c.key.size() > best->key.size() || (c.key.size() == best->key.size() && c.rank < best->rank))
                best = &c;
        }
    }
    return best ? best->id : 0;
}

struct Proposal {
    std::int64_t ledger = 0;
    std::string basis;
};

// The chain of tests for one row; the first that gives a ledger decides.
Proposal propose(Books& books, const LedgerFacts& f,
                 const std::unordered_map<std::string, std::vector<std::string>>& rules, const BankTxn& row) {
    const std::string& n = row.narration;
    const std::string k = party_key(n);
    // Learned rules.
    if (!k.empty())
        if (auto it = rules.find(k); it != rules.end())
            for (const std::string& name : it->second)
                if (const Ledger* l = books.ledger_by_name(name)) return {l->id, kBasisRemembered};
    // UPI id.
    std::string u = k.find('@') != std::string::npos ? k : std::string();
    if (u.empty() && k.size() > 3 && k.find(' ') == std::string::npos) u = k;
    if (!u.empty()) {
        const std::string h = u.substr(0, u.find('@'));
        const std::string whole = "," + u + ",", with_domain = "," + h + "@", bare = "," + h + ",";
        for (const auto& [id, list] : f.upi_lists)
            if (list.find(whole) != std::string::npos || list.find(with_domain) != std::string::npos ||
                list.find(bare) != std::string::npos)
                return {id, "UPI " + u};
    }
    // Account number: runs of more than 8 digits.
    for (std::size_t i = 0; i < n.size();) {
        if (n[i] < '0' || n[i] > '9') {
            ++i;
            continue;
        }
        const std::size_t begin = i;
        while (i < n.size() && n[i] >= '0' && n[i] <= '9') ++i;
        if (i - begin <= 8) continue;
        const std::string run = n.substr(begin, i - begin);
        if (auto it = f.accounts.find(run); it != f.accounts.end()) return {it->second, "A/c " + run};
    }
    // Masked account number: the visible digits of exactly one party's account.
    if (!f.account_tails.empty() && bk::ascii_upper(n).find("XX") != std::string::npos) {
        const std::string_view text = pattern_text(n);
        for (std::regex_iterator<std::string_view::const_iterator> it(text.begin(), text.end(), masked_pattern()), end;
             it != end; ++it) {
            const std::string t = (*it)[1].str();
            if (auto tail = f.account_tails.find(t); tail != f.account_tails.end() && tail->second.first == 1)
                return {tail->second.second, "A/c ..." + t};
        }
    }
    // Mobile number.
    for (const std::string& number : mobile_numbers(n))
        if (auto it = f.phones.find(number); it != f.phones.end()) return {it->second, "phone " + number};
    // Ledger name.
    if (std::int64_t id = name_test(f, n)) return {id, kBasisName};
    // Keywords.
    const std::string up = bk::ascii_upper(n);
    if ((up.find("CASH") != std::string::npos &&
         contains_any(up, {"ATM", "WDL", "WITHDRAW", "DEP", "BY CASH", "SELF", "CAM/", "PAID"})) ||
        contains_any(up, {"ATM WDL", "ATW/", "NWD/"}))
        if (f.cash != 0) return {f.cash, "cash"};
    if (row.amount < 0 && contains_any(up, {"CHG", "CHARGE", "SMS ALERT", "ALRT", "COMMISSION", "FEE"}))
        if (std::int64_t id = f.by_names(kChargeNames)) return {id, "charges"};
    if (row.amount > 0 && contains_any(up, {"INT.PD", "INT PD", "INTEREST", "CREDIT INTEREST", "SB INT"}))
        if (std::int64_t id = f.by_names({"Bank Interest", "Interest Received", "Interest on Bank",
                                          "Interest Income", "Interest"}))
            return {id, "interest"};
    return {};
}

// find_or_make_ledger that looks in the matching's keys first.
std::int64_t found_or_made(Books& books, const LedgerFacts& f, const std::vector<std::string>& names,
                           std::string_view group, const std::string& reg_type) {
    if (std::int64_t id = f.by_names(names)) return id;
    return find_or_make_ledger(books, names, group, reg_type);
}

bool is_big(const BankMatchOptions& options, std::int64_t amount) {
    return options.big > 0 && abs_held(amount) > options.big;
}

}  // namespace

std::int64_t ledger_by_names(const Books& books, const std::vector<std::string>& names) {
    for (const std::string& c : names) {
        const std::string ck = name_key(c);
        for (const Ledger& l : books.ledgers)
            if (name_key(l.name) == ck) return l.id;
    }
    return 0;
}

std::int64_t first_ledger_under(const Books& books, std::string_view group) {
    for (const Ledger& l : books.ledgers)
        if (books.ledger_is_under(l.id, group)) return l.id;
    return 0;
}

std::int64_t find_or_make_ledger(Books& books, const std::vector<std::string>& names, std::string_view group,
                                 const std::string& reg_type) {
    if (std::int64_t id = ledger_by_names(books, names)) return id;
    const Group* g = books.group_by_name(group);
    if (!g || names.empty()) return 0;
    Ledger l;
    l.name = names.front();
    l.grp = g->id;
    l.reg_type = reg_type;
    if (reg_type == "Consumer") l.state = books.company.state;
    try {
        return books.save_ledger(l);
    } catch (const std::exception&) {
        return 0;
    }
}

std::int64_t upi_common_ledger(Books& books) {
    return find_or_make_ledger(books, kUpiNames, "Sundry Debtors", "Consumer");
}

std::string bank_voucher_type(const Books& books, std::int64_t ledger, std::int64_t amount) {
    if (ledger != 0 && (books.ledger_is_under(ledger, "Cash-in-Hand") || books.ledger_is_under(ledger, "Bank Accounts") ||
                        books.ledger_is_under(ledger, "Bank OD A/c")))
        return "Contra";
    return amount > 0 ? "Receipt" : "Payment";
}

BankMatchResult match_bank_rows(Books& books, const BankStatement& statement, std::int64_t bank_ledger, int from,
                                int to, std::int64_t in_ledger, std::int64_t out_ledger) {
    return match_bank_rows(books, statement, bank_ledger, from, to, in_ledger, out_ledger, BankMatchOptions{});
}

BankMatchResult match_bank_rows(Books& books, const BankStatement& statement, std::int64_t bank_ledger, int from,
                                int to, std::int64_t in_ledger, std::int64_t out_ledger,
                                const BankMatchOptions& options) {
    BankMatchResult result;
    result.bank_ledger = bank_ledger;
    result.from = from;
    result.to = to;

    // Rules by key, each key's ledger names in stored order.
    std::unordered_map<std::string, std::vector<std::string>> rules;
    for (auto& [key, name] : read_bank_rules(books)) rules[key].push_back(std::move(name));

    std::multiset<std::pair<int, std::int64_t>> in_books;
    {
        db::Statement st(books.db,
                         "SELECT v.date, e.amount FROM entries e JOIN vouchers v ON v.id=e.voucher WHERE e.ledger=? "
                         "AND v.date BETWEEN ? AND ? AND v.cancelled=0 AND v.optional=0");
        st.bind_int(bank_ledger).bind_int(from).bind_int(to);
        while (st.step())
            in_books.emplace(sqlite3_column_int(st, 0), sqlite3_column_int64(st, 1));
    }

    LedgerFacts facts;
    build_facts(books, bank_ledger, facts);
    const bool no_kind = !options.analyse && options.upi_mode == "none";
    for (const BankTxn& row : statement.txns) {
        if (row.date < from || row.date > to) continue;
        // The matching made a ledger: the keys must know it from now on.
        if (books.ledgers.size() != facts.ledger_count) build_facts(books, bank_ledger, facts);
        BankMatch m;
        m.row = row;
        if (auto it = in_books.find({row.date, row.amount}); it != in_books.end()) {
            in_books.erase(it);
            m.include = false;
            m.remark = kRemarkInBooks;
        }
        Proposal p = propose(books, facts, rules, row);
        if (p.ledger == 0 && !is_big(options, row.amount)) {
            const std::string kind = no_kind ? std::string() : row_kind(row);
            bool analysed = false;
            if (options.analyse) {
                if (kind == "charges") {
                    analysed = true;
                    p = {found_or_made(books, facts, kChargeNames, "Indirect Expenses", ""), "bank charges"};
                } else if (kind == "interest") {
                    analysed = true;
                    p = {found_or_made(books, facts,
                                       {"Bank Interest", "Interest Received", "Interest on Bank", "Interest Income"},
                                       "Indirect Incomes", ""),
                         "interest"};
                } else if (kind == "emi" || kind == "loan") {
                    analysed = true;
                    p = {found_or_made(books, facts, {"Loan Account", "Loan A/c", "Bank Loan"}, "Loans (Liability)", ""),
                         kind == "emi" ? "EMI" : "loan"};
                } else if (kind == "cash") {
                    analysed = true;
                    p = {facts.cash, "cash"};
                }
                if (p.ledger == 0) p.basis.clear();
            }
            if (!analysed && kind == "upi" && options.upi_mode == "common") {
                const std::int64_t id = found_or_made(books, facts, kUpiNames, "Sundry Debtors", "Consumer");
                if (id != 0) p = {id, kBasisUpiCommon};
            }
        }
        if (p.ledger == 0) {
            p.ledger = row.amount > 0 ? in_ledger : out_ledger;
            p.basis.clear();
        }
        m.ledger = p.ledger;
        m.basis = std::move(p.basis);
        m.vtype = bank_voucher_type(books, m.ledger, row.amount);
        result.matches.push_back(std::move(m));
    }

    if (options.upi_mode == "each") {
        // A party per UPI counterparty. A party that cannot be made leaves its
        // row unmatched with the reason; every other row keeps its party.
        for (std::size_t i = 0; i < result.matches.size(); ++i) {
            const BankMatch& m = result.matches[i];
            if (!m.basis.empty() || is_big(options, m.row.amount) || row_kind(m.row) != "upi") continue;
            if (narration_upi_id(m.row.narration).empty() && narration_party_name(m.row.narration).empty()) continue;
            try {
                party_from_upi(books, result, i, {});
            } catch (const db::Stopped&) {
                throw;  // the user stopped the work: no reason of this row
            } catch (const std::exception& e) {
                result.matches[i].reason = e.what();
            }
        }
        std::int64_t common = -1;  // looked up at the first row that needs it
        for (BankMatch& m : result.matches) {
            if (!m.basis.empty() || !m.reason.empty() || is_big(options, m.row.amount) || row_kind(m.row) != "upi")
                continue;
            if (common < 0) common = upi_common_ledger(books);
            if (common == 0) break;
            m.ledger = common;
            m.basis = kBasisUpiCommon;
            m.vtype = bank_voucher_type(books, m.ledger, m.row.amount);
        }
    }

    const auto totals = books.all_ledger_totals(from, from);
    if (auto it = totals.find(bank_ledger); it != totals.end()) result.books_opening = it->second.opening;
    result.statement_opening = statement.balance_before(from);
    return result;
}

}  // namespace bank
