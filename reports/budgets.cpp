// Budget variance (each budget line against the actual figure of a period)
// and simple interest on the day-by-day balance of one ledger, with the list
// of the ledgers that have interest calculation on.
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

#include "foundation/util.h"
#include "reports/lists_flows.h"

namespace reports {

namespace {

// Days from a to b, both counted.
int days_between(int a, int b) {
    // A single day gives 1, and 20240401 to 20240430 gives 30. A last day before the first would
    // give 0 or less, so the callers rule that out beforehand.
    return days_from_date(b) - days_from_date(a) + 1;
}

// The share of the budget's own period that falls inside the period asked for.
double proration(int budget_from, int budget_to, int from, int to) {
    if (!valid_date(budget_from) || !valid_date(budget_to)) return 0.0;
    // The period is cut to the budget's own dates. A budget of 20240401 to 20250331 asked for
    // April to June 2024 has 91 of its 365 days inside, a share of about 0.249; a period wider
    // than the budget gives 1.
    const int a = std::max(budget_from, from), b = std::min(budget_to, to);
    if (a > b || budget_from > budget_to) return 0.0;
    return static_cast<double>(days_between(a, b)) /
           static_cast<double>(days_between(budget_from, budget_to));
}

LedgerTotals totals_of(const TotalsMap& totals, std::int64_t id) {
    auto it = totals.find(id);
    // A ledger missing from the map counts as one with zero totals.
    return it == totals.end() ? LedgerTotals{} : it->second;
}

}  // namespace

RTable budget_variance(Books& books, const RQuery& q) {
    RTable t;
    t.title = "Budget Variance";
    std::string name;
    int budget_from = 0, budget_to = 0;
    {
        db::Statement st(books.db, "SELECT name, from_d, to_d FROM budgets WHERE id=?");
        st.bind_int(q.id);
        // An unknown budget gives a table with a subtitle and no section.
        if (!st.step()) {
            t.subtitle = "Budget not found";
            return t;
        }
        name = db::column_text(st, 0);
        budget_from = sqlite3_column_int(st, 1);
        budget_to = sqlite3_column_int(st, 2);
    }
    t.subtitle = name + "   " + date_text(q.from) + " to " + date_text(q.to);
    RSection s({"Particulars", "Type", "Budget", "Actual", "Variance", "%"}, {5, 2, 2, 2, 2, 1}, "llrrrr");
    const double f = proration(budget_from, budget_to, q.from, q.to);
    const TotalsMap& totals = period_totals(books, q.from, q.to);

    db::Statement st(books.db,
                     "SELECT kind, ref, btype, amount FROM budget_lines WHERE budget=? ORDER BY id");
    st.bind_int(q.id);
    while (st.step()) {
        const bool group_line = db::column_text(st, 0) == "group";
        const std::int64_t ref = sqlite3_column_int64(st, 1);
        const bool closing = db::column_text(st, 2) == "On Closing Balance";
        const std::int64_t amount = sqlite3_column_int64(st, 3);

        const Group* g = group_line ? books.group_by_id(ref) : nullptr;
        // A group line takes the totals of its group, and a deleted group counts as zero.
        const LedgerTotals lt =
            group_line ? (g ? books.group_totals(ref, totals) : LedgerTotals{}) : totals_of(totals, ref);
        // Worked in 128 bits, so the difference and the opening added below cannot overflow before
        // held_paise brings the figure back to 64.
        __int128 actual = static_cast<__int128>(lt.debit) - lt.credit;
        std::int64_t budget = amount;
        // A closing line compares the balance, opening included, with the full budget. Other lines
        // compare the period's movement with the budget's share for it: 365000 at 91 of 365 days
        // becomes 91000.
        if (closing)
            actual += lt.opening;
        else
            budget = round_paise(static_cast<double>(amount) * f);
        char nature = 0;
        if (!group_line) {
            nature = books.ledger_nature(ref);
        } else if (g) {
            // A group's nature is read from its primary group.
            const Group* primary = books.group_by_id(books.primary_group(ref));
            nature = primary ? primary->nature : 0;
        }
        // Credits are negative here, so liabilities and income are turned round to compare with a
        // positive budget: sales of -500 become 500.
        if (nature == 'L' || nature == 'I') actual = -actual;
        const std::int64_t a = held_paise(actual);
        std::string percent = "-";
        // A budget of zero, also one whose dates miss the period, keeps the dash and avoids a
        // division by zero. An actual of 450 against 500 gives 90.00%.
        if (budget != 0) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.2f%%",
                          static_cast<double>(a) * 100.0 / static_cast<double>(budget));
            percent = buf;
        }
        // A group deleted after the budget was made keeps its line, named so,
        // without a link to a group that is gone.
        std::string particulars =
            group_line ? (g ? g->name : std::string("(deleted group)")) : books.ledger_name(ref);
        std::string link =
            group_line ? (g ? link_key("group", ref) : std::string()) : link_key("ledger", ref);
        // The variance is actual less budget, so a line under its budget shows a negative figure.
        s.rows.emplace_back(
            std::vector<std::string>{std::move(particulars), closing ? "Closing" : "Nett Trans.",
                                     format_paise(budget, true), format_paise(a, true),
                                     format_paise(held_paise(static_cast<__int128>(a) - budget), true),
                                     std::move(percent)},
            0, false, std::move(link));
    }
    t.sections.push_back(std::move(s));
    return t;
}

void interest_segment(InterestState& state, int first, int last) {
    // An empty span or a zero balance adds neither a row nor interest.
    if (last < first || state.balance == 0) return;
    const int n = days_between(first, last);
    // Simple interest in rupees on a balance in paise, over a year of 365 days: 10000000 paise at
    // 12 percent for 30 days is 100000 * 0.12 * 30 / 365, about 986.30.
    const double x = static_cast<double>(state.balance) / 100.0 * state.rate / 100.0 * n / 365.0;
    // The unrounded figure is added, so the total may differ slightly from the sum of the rounded
    // rows.
    state.total += x;
    state.section->rows.emplace_back(
        std::vector<std::string>{date_text(first), date_text(last), drcr_cell(state.balance),
                                 std::to_string(n), format_qty(state.rate), drcr_cell(to_paise(x))});
}

RTable interest_calculation(Books& books, const RQuery& q) {
    require_dates(q.from, q.to);
    const Ledger* ledger = books.ledger_by_id(q.id);
    RTable t;
    t.title = "Interest Calculation";
    t.subtitle = "Ledger: " + (ledger ? ledger->name : std::string()) + "   " + date_text(q.from) + " to " +
                 date_text(q.to);
    RSection s({"From", "To", "Balance", "Days", "Rate %", "Interest"}, {2, 2, 3, 1, 1, 2}, "llrrrr");
    InterestState state;
    // The state points at the local section, so the segments must be added before that section is
    // moved into the table.
    state.section = &s;
    state.rate = ledger ? ledger->int_rate : 0.0;
    __int128 balance = ledger ? books.ledger_opening(*ledger) : 0;

    std::map<int, __int128> days;
    db::Statement st(
        books.db,
        "SELECT v.date, SUM(e.amount) FROM entries e JOIN vouchers v ON v.id=e.voucher WHERE e.ledger=? "
        "AND v.date<=? AND " +
            books.posting_filter("v") + " GROUP BY v.date ORDER BY v.date");
    st.bind_int(q.id).bind_int(q.to);
    while (st.step()) {
        const int date = sqlite3_column_int(st, 0);
        const std::int64_t sum = sqlite3_column_int64(st, 1);
        // Postings before the period go into the starting balance; later ones are kept by day.
        if (date < q.from)
            balance += sum;
        else
            days[date] += sum;
    }
    int start = q.from;
    state.balance = held_paise(balance);
    // A day's postings count from the day after. With 1000 at 20240401 and 500 posted on 20240410,
    // the first row covers 1 to 10 April on 1000, and 1500 runs from the 11th.
    for (const auto& [date, sum] : days) {
        interest_segment(state, start, date);
        balance += sum;
        state.balance = held_paise(balance);
        start = add_days(date, 1);
    }
    // Covers the days after the last posting. If that fell on the final day, start is already past
    // q.to and nothing is added.
    interest_segment(state, start, q.to);
    s.set_total({"", "", "", "", "Total", drcr_cell(to_paise(state.total))});
    t.sections.push_back(std::move(s));
    // The interest is still worked out when the ledger has it switched off; the note says so and
    // gives the rate.
    if (ledger && !ledger->interest)
        t.notes.push_back("Interest calculation is not activated on this ledger (rate used: " +
                          format_qty(state.rate) + "%).");
    return t;
}

RTable interest_ledgers(Books& books, const RQuery&) {
    RTable t;
    t.title = "Interest Calculation - Ledgers";
    t.subtitle = books.company.name;
    RSection s({"Ledger", "Rate %"}, {6, 2}, "lr");
    for (const Ledger& l : books.ledgers)
        if (l.interest)
            s.rows.emplace_back(std::vector<std::string>{l.name, format_qty(l.int_rate)}, 0, false,
                                link_key("interest", l.id));
    // An empty list gets one row of explanation, without a link.
    if (s.rows.empty())
        s.rows.emplace_back(
            std::vector<std::string>{"No ledger has 'Activate interest calculation' = Yes", ""});
    t.sections.push_back(std::move(s));
    return t;
}

}  // namespace reports
