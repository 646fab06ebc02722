// Account tree walkers: the chart of accounts as indented group and ledger
// rows for the trial balance and the chart of accounts, with the running
// totals of a balance report and its total row.
#include "foundation/util.h"
#include "reports/report.h"

namespace reports {

// Opening is signed with debit positive, so the closing is opening + debit - credit. Each call
// puts its closing wholly on one side, and the two sides are never netted: rows closing at 300 and
// -100 leave closing_dr 300 and closing_cr 100, not 200 and 0.
void BalTotals::add(const LedgerTotals& t) {
    opening += t.opening;
    debit += t.debit;
    credit += t.credit;
    const std::int64_t c = t.opening + t.debit - t.credit;
    if (c > 0)
        closing_dr += c;
    else
        closing_cr += -c;
}

// Mode 1 shows the alias alone and mode 2 the name with the alias in brackets; both fall back to
// the name when there is no alias, as does any other mode. An unknown id gives an empty string.
std::string group_display_name(Books& books, std::int64_t id, int mode) {
    const Group* g = books.group_by_id(id);
    if (!g) return {};
    if (mode == 1) return g->alias.empty() ? g->name : g->alias;
    if (mode == 2) return g->alias.empty() ? g->name : g->name + " (" + g->alias + ")";
    return g->name;
}

std::vector<std::string> balance_total_row(const BalCols& cols, const std::string& caption, const BalTotals& a) {
    // The split form has just these two figures, so the other column flags are not looked at.
    if (cols.split_closing) return {caption, format_paise(a.closing_dr, true), format_paise(a.closing_cr, true)};
    std::vector<std::string> out{caption};
    if (cols.opening) out.push_back(drcr_cell(a.opening));
    if (cols.debit_credit) {
        out.push_back(format_paise(a.debit, true));
        out.push_back(format_paise(a.credit, true));
    }
    // Net and closing are worked out from the summed columns, so here debits and credits do offset
    // each other.
    if (cols.net) out.push_back(drcr_cell(a.debit - a.credit));
    if (cols.closing) out.push_back(drcr_cell(a.opening + a.debit - a.credit));
    return out;
}

namespace {

bool non_zero(const BalCols& cols, const LedgerTotals& t) {
    // With split columns only the closing shows, so opening 100 less credit 100 counts as zero
    // here, though not in the other layouts.
    if (cols.split_closing) return t.opening + t.debit - t.credit != 0;
    return t.opening != 0 || t.debit != 0 || t.credit != 0;
}

}  // namespace

void tb_group_tree(Books& books, RSection& s, const BalCols& cols, const RQuery& q, std::int64_t group,
                   const TotalsMap& totals, bool show_all, int depth, BalTotals& acc, bool accumulate) {
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    for (std::int64_t child : books.child_groups(group)) {
        const LedgerTotals t = books.group_totals(child, totals);
        if (non_zero(cols, t) || show_all) {
            s.rows.emplace_back(cols.cells(indent + group_display_name(books, child, q.names), t), depth, depth == 0,
                                link_key("group", child));
            if (accumulate) acc.add(t);
        }
        // The depth limit ends the descent even if groups were to form a loop. The nested call
        // gets a scratch total and accumulate false, so that only rows of the starting level reach
        // acc.
        if (show_all && depth < 64) {
            BalTotals scratch;
            tb_group_tree(books, s, cols, q, child, totals, true, depth + 1, scratch, false);
        }
    }
    for (std::int64_t id : books.group_ledgers(group)) {
        auto it = totals.find(id);
        // Ledgers without figures are left out even when show_all keeps empty groups.
        if (it == totals.end() || !non_zero(cols, it->second)) continue;
        if (group != 0 && !show_all) continue;
        if (group == 0) {
            const Ledger* l = books.ledger_by_id(id);
            // Reserved ledgers directly under the primary level get no row and do not enter the
            // total.
            if (l && l->reserved) continue;
        }
        s.rows.emplace_back(cols.cells(indent + books.ledger_display_name(id, q.names), it->second), depth, false,
                            link_key("ledger", id));
        if (group == 0 && accumulate) acc.add(it->second);
    }
}

void coa_rows(Books& books, RSection& s, const RQuery& q, std::int64_t group, int depth) {
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    const Group* parent = books.group_by_id(group);
    const std::string caption = group == 0 ? std::string("Primary") : (parent ? parent->name : std::string());
    for (std::int64_t child : books.child_groups(group)) {
        const Group* g = books.group_by_id(child);
        s.rows.emplace_back(std::vector<std::string>{indent + (g ? g->name : std::string()), caption, ""}, depth, true,
                            link_key("galter", child));
        // Subgroups and all they hold come before the group's own ledgers.
        if (depth < 64) coa_rows(books, s, q, child, depth + 1);
    }
    for (std::int64_t id : books.group_ledgers(group)) {
        const Ledger* l = books.ledger_by_id(id);
        const std::string name = l ? l->name : std::string();
        // The filter drops ledgers only; group rows stay even when none of their ledgers match.
        if (!q.filter.empty() && !contains_nocase(name, q.filter)) continue;
        s.rows.emplace_back(std::vector<std::string>{indent + name, caption, drcr_cell(l ? l->opening : 0)}, depth,
                            false, link_key("lalter", id));
    }
}

}  // namespace reports
