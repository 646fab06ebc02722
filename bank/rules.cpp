// The learned rules of the bank statement import: party key -> ledger name
// lines in meta "bank_rules", and the UPI ids learned into the party ledgers'
// upi lists, both taught by the rows the user chose a ledger for.
#include <exception>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bank/match.h"
#include "bank/match_text.h"
#include "books/books.h"
#include "foundation/db.h"

namespace bank {

namespace {

// The rule lines in key order, dropping whole lines from the front until the
// text fits the limit: a cut inside a line would leave a rule whose key is
// the tail of another party's key.
std::string rules_text(const std::map<std::string, std::string>& rules) {
    std::vector<std::string> lines;
    lines.reserve(rules.size());
    std::size_t total = 0;
    for (const auto& [key, name] : rules) {
        lines.push_back(key + "\t" + name + "\n");
        total += lines.back().size();
    }
    std::size_t first = 0;
    while (total > kRulesTextLimit && first < lines.size()) total -= lines[first++].size();
    std::string text;
    text.reserve(total);
    for (std::size_t i = first; i < lines.size(); ++i) text += lines[i];
    return text;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> read_bank_rules(Books& books) {
    const std::string text = books.get_meta("bank_rules", "");
    std::vector<std::pair<std::string, std::string>> rules;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view line = std::string_view(text).substr(start, end - start);
        if (const std::size_t tab = line.find('\t'); tab != std::string_view::npos)
            rules.emplace_back(std::string(line.substr(0, tab)), std::string(line.substr(tab + 1)));
        start = end + 1;
    }
    return rules;
}

void learn_bank_rules(Books& books, const BankMatchResult& result) {
    // The UPI lists and the rules are written together or not at all.
    try {
        db::Transaction tx(books.db);
        std::map<std::string, std::string> rules;
        for (auto& [key, name] : read_bank_rules(books)) rules.emplace(std::move(key), std::move(name));
        for (const BankMatch& m : result.matches) {
            if (!m.include || (m.basis != kBasisChosen && m.basis != kBasisSameParty)) continue;
            const Ledger* ledger = books.ledger_by_id(m.ledger);
            if (!ledger) continue;
            if (const std::string k = party_key(m.row.narration); k.size() > 3) rules[k] = ledger->name;
            const std::string u = narration_upi_id(m.row.narration);
            if (u.empty() || !books.is_party(ledger->id) || upi_listed(ledger->upi, u)) continue;
            Ledger copy = *ledger;
            copy.upi = upi_appended(copy.upi, u);
            try {
                books.save_ledger(copy);
            } catch (const std::exception&) {
                // A party that cannot be saved (no right to change masters)
                // keeps its list; the rules are still written.
            }
        }
        books.set_meta("bank_rules", rules_text(rules));
        tx.commit();
    } catch (...) {
        books.load_masters();  // the lists saved above went back with the savepoint
        throw;
    }
}

}  // namespace bank
