#pragma once
// Budgets (tables budgets and budget_lines): one named period with lines,
// each an amount for one group or one ledger of one budget type. Read and
// written whole by the budget form.
#include <cstdint>
#include <string>
#include <vector>

class Books;

struct BudgetLine {
    std::string kind;    // "group" or "ledger"
    std::int64_t ref = 0;
    std::string btype;   // "On Nett Transactions" or "On Closing Balance"
    std::int64_t amount = 0;  // paise
};

struct BudgetRecord {
    std::int64_t id = 0;
    std::string name;
    int from = 0;
    int to = 0;
    std::vector<BudgetLine> lines;
};

// The stored budget, or false when no budget has the id.
bool load_budget(Books& books, std::int64_t id, BudgetRecord& out);
// Writes the budget and replaces all its lines in one savepoint; checks the
// right "manage_masters" and the name ("Budget '...' already exists") before
// writing. Returns the id.
std::int64_t save_budget(Books& books, const BudgetRecord& budget);
