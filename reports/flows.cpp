// The movement of money: the cash flow summary (where the cash and bank money
// of a period came from and went to, by primary group), the funds flow
// (working capital month by month) and the six-month cash flow projection
// from the outstanding bills.
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <unordered_map>

#include "foundation/util.h"
#include "reports/lists_flows.h"

namespace reports {

// Turns voucher entries, working capital and outstanding bills into finished report tables. For
// the cash flow, cash_flow_tally gathers the lines of one voucher at a time, spread divides its
// cash over primary groups, and cash_flow_summary sorts the tally into inflow and outflow by sign.
// The summary and the funds flow first ask for figures remembered from a step run and work them
// out here only when there are none. Wide sums stay in 128 bits until held_paise narrows them for
// display. Dates are whole numbers in yyyymmdd form.
std::int64_t round_paise(double paise) {
    // Not-a-number fails both limit comparisons below, so without this test it would reach the
    // integer cast, where the result is undefined.
    if (std::isnan(paise)) return 0;
    // Lies a little under the 64-bit maximum of about 9.22e18, which keeps the cast below within
    // range.
    constexpr double kLimit = 9e18;
    if (paise >= kLimit) return 9'000'000'000'000'000'000LL;
    if (paise <= -kLimit) return -9'000'000'000'000'000'000LL;
    return static_cast<std::int64_t>(std::round(paise));
}

void require_dates(int from, int to) {
    if (!valid_date(from) || !valid_date(to))
        throw std::runtime_error("Choose a period with valid dates first");
}

namespace {

// Cash and bank membership of the ledgers met, worked out once per ledger.
class CashLedgers {
public:
    explicit CashLedgers(Books& books) : books_(books) {}
    bool operator()(std::int64_t id) {
        auto it = known_.find(id);
        if (it != known_.end()) return it->second;
        const Ledger* l = books_.ledger_by_id(id);
        // A ledger that is not found counts as not cash, and that answer is cached like the
        // others.
        const bool cash = l && is_cash_or_bank(books_, *l);
        known_.emplace(id, cash);
        return cash;
    }

private:
    Books& books_;
    std::unordered_map<std::int64_t, bool> known_;
};

struct Line {
    std::int64_t ledger;
    std::int64_t amount;
};

// Spreads one voucher's cash movement over its other entries by their share
// of the other entries' sum, into the tally by primary group.
void spread(Books& books, __int128 cash, const std::vector<Line>& others,
            std::map<std::int64_t, __int128>& tally) {
    // A transfer between cash and bank ledgers leaves no other entries to carry it, and a voucher
    // with no net cash adds nothing.
    if (cash == 0 || others.empty()) return;
    __int128 sum = 0;
    for (const Line& o : others) sum += o.amount;
    for (const Line& o : others) {
        // With cash 1000 and other entries of -1200 and 200, the sum is -1000 and the shares are
        // 1.2 and -0.2, so the groups get 1200 and -200. A zero sum would divide by zero, so it
        // gives shares of 0.
        const double share = sum == 0 ? 0.0 : static_cast<double>(o.amount) / static_cast<double>(sum);
        const Ledger* l = books.ledger_by_id(o.ledger);
        // Group 0 collects the entries whose ledger is missing or has no group; the summary shows
        // it as Profit & Loss A/c.
        const std::int64_t group = l && l->grp != 0 ? books.primary_group(l->grp) : 0;
        tally[group] += round_paise(static_cast<double>(cash) * share);
    }
}

const char* const kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

void cash_flow_tally(Books& books, int from, int to, std::map<std::int64_t, __int128>& tally) {
    // One pass over the period's entries, voucher by voucher: the same figures
    // as reading each voucher's entries in turn, without a query per voucher.
    db::Statement st(
        books.db,
        "SELECT e.voucher, e.ledger, e.amount FROM entries e JOIN vouchers v ON v.id=e.voucher WHERE "
        "v.date BETWEEN ? AND ? AND " +
            books.posting_filter("v") + " ORDER BY e.voucher, e.id");
    st.bind_int(from).bind_int(to);
    CashLedgers is_cash(books);
    std::int64_t voucher = 0;
    __int128 cash = 0;
    std::vector<Line> others;
    while (st.step()) {
        const std::int64_t v = sqlite3_column_int64(st, 0);
        // A change of voucher id closes the voucher before it, which works only because the query
        // orders by voucher. On the first row cash is still 0, so spread returns at once.
        if (v != voucher) {
            spread(books, cash, others, tally);
            voucher = v;
            cash = 0;
            others.clear();
        }
        const Line line{sqlite3_column_int64(st, 1), sqlite3_column_int64(st, 2)};
        if (is_cash(line.ledger))
            cash += line.amount;
        else
            others.push_back(line);
    }
    // The last voucher has no following row to close it. The tally is added to and never cleared
    // here, so a period can be built up from several calls, as the step run does day by day.
    spread(books, cash, others, tally);
}

RTable cash_flow_summary(Books& books, const RQuery& q) {
    RTable t;
    t.title = "Cash Flow Summary";
    t.subtitle = period_subtitle(books, q.from, q.to);
    // Worked out behind the progress screen beforehand in a large company.
    std::map<std::int64_t, __int128> tally;
    if (const FlowFigures* known = remembered_flow_figures(books, q))
        tally = known->cash_tally;
    else
        cash_flow_tally(books, q.from, q.to, tally);

    RSection in({"Inflow", ""}, {6, 2}, "lr");
    RSection out({"Outflow", ""}, {6, 2}, "lr");
    __int128 inflow = 0, outflow = 0;
    for (const auto& [group, wide] : tally) {
        const std::int64_t amount = held_paise(wide);
        // Groups whose inflows and outflows cancel out, or that got only zero shares, are left out
        // of both sections.
        if (amount == 0) continue;
        const Group* g = group != 0 ? books.group_by_id(group) : nullptr;
        const std::string name = group == 0 ? "Profit & Loss A/c" : (g ? g->name : std::string());
        const std::string link = group == 0 ? std::string() : link_key("group", group);
        if (amount > 0) {
            in.rows.emplace_back(std::vector<std::string>{name, format_paise(amount, true)}, 0, true, link);
            inflow += amount;
        } else {
            // The sign is turned so that outflows read as positive figures: tallies of 500 and
            // -200 give inflow 500, outflow 200 and a nett inflow of 300.
            out.rows.emplace_back(std::vector<std::string>{name, format_paise(-amount)}, 0, true, link);
            outflow -= amount;
        }
    }
    in.set_total({"Total", format_paise(held_paise(inflow), true)});
    out.set_total({"Total", format_paise(held_paise(outflow), true)});
    t.sections.push_back(std::move(in));
    t.sections.push_back(std::move(out));
    t.notes.push_back("Nett Inflow: " + format_paise(held_paise(inflow - outflow)));
    return t;
}

RTable funds_flow(Books& books, const RQuery& q) {
    require_dates(q.from, q.to);
    RTable t;
    t.title = "Funds Flow";
    t.subtitle = period_subtitle(books, q.from, q.to);
    RSection s({"Month", "Opening WC", "Closing WC", "Funds Flow"}, {4, 3, 3, 3}, "lrrr");
    // The end of one month is the day before the next one starts: each date
    // is worked out once.
    // Worked out behind the progress screen beforehand in a large company.
    const FlowFigures* stepped = remembered_flow_figures(books, q);
    // A step run has filled in the same month edges this loop asks for, so wc then finds them here
    // without working anything out.
    std::map<int, std::int64_t> known = stepped ? stepped->working_capital : std::map<int, std::int64_t>{};
    auto wc = [&](int date) {
        auto it = known.find(date);
        if (it == known.end()) it = known.emplace(date, working_capital(books, date)).first;
        return it->second;
    };
    // The closing stock of every date from one walk over the item lines.
    if (!stepped) prefetch_stock(books, funds_flow_dates(q.from, q.to));
    for (int m = q.from; m <= q.to;) {
        // The last month is cut at the end of the period, so its closing figure is not taken
        // beyond it.
        const int e = std::min(month_end(m), q.to);
        // From the second month on, this is the previous row's closing date, and wc answers it
        // from the map.
        const std::int64_t opening = wc(add_days(m, -1));
        const std::int64_t closing = wc(e);
        char label[16];
        // For 20240415 the month part is 4, index 3, and the year part 24, which gives "Apr-24".
        std::snprintf(label, sizeof label, "%s-%02d", kShortMonths[m / 100 % 100 - 1], m / 10000 % 100);
        s.rows.emplace_back(std::vector<std::string>{
            label, format_paise(opening), format_paise(closing),
            format_paise(held_paise(static_cast<__int128>(closing) - opening), true)});
        // If the date arithmetic does not move forward, the check after this ends the loop instead
        // of repeating the month forever.
        const int next = add_days(month_end(m), 1);
        if (next <= m) break;
        m = next;
    }
    t.sections.push_back(std::move(s));
    return t;
}

RTable cash_flow_projection(Books& books, const RQuery& q) {
    // Only the start is needed, so it is passed twice; q.to may be unset and is tested separately
    // below.
    require_dates(q.from, q.from);
    RTable t;
    t.title = "Cash Flow Projection";
    t.subtitle = books.company.name + "  from " + date_text(q.from);

    std::vector<std::pair<int, int>> buckets;
    // The first column runs from the start date to its month's end, the other five are whole
    // months: from 20240115 they are 15 to 31 January, then February to June.
    for (int start = q.from; buckets.size() < 6;) {
        buckets.emplace_back(start, month_end(start));
        start = add_days(month_end(start), 1);
    }
    RSection s;
    s.headers = {"Particulars"};
    s.widths = {4};
    s.align = "l";
    for (const auto& [start, end] : buckets) {
        s.headers.push_back(date_text(start) + " to " + date_text(end));
        s.widths.push_back(3);
        s.align += 'r';
    }

    __int128 balance = 0;
    // Totals up to the day before the start, so the first column opens with the cash and bank
    // balance, debit positive, before that day's entries.
    const TotalsMap& totals = period_totals(books, books.company.books_from, add_days(q.from, -1));
    for (const Ledger& l : books.ledgers) {
        if (!is_cash_or_bank(books, l)) continue;
        if (auto it = totals.find(l.id); it != totals.end())
            balance += static_cast<__int128>(it->second.opening) + it->second.debit - it->second.credit;
    }
    // An end date not later than the start, including 0, falls back to the working date.
    const int bills_date = q.to > q.from ? q.to : books.working_date;
    std::vector<OpenItem> bills = books.pending_bills(0, bills_date);
    // Which side each party lies on, looked up once per ledger.
    std::unordered_map<std::int64_t, int> side;  // 1 debtor, -1 creditor, 0 neither
    auto side_of = [&](std::int64_t ledger) {
        auto it = side.find(ledger);
        if (it != side.end()) return it->second;
        const int v = books.ledger_is_under(ledger, "Sundry Debtors")     ? 1
                      : books.ledger_is_under(ledger, "Sundry Creditors") ? -1
                                                                          : 0;
        side.emplace(ledger, v);
        return v;
    };

    std::vector<std::string> current{"A. Current Balance"}, receivables{"B. Receivables"},
        total{"Total (A+B)"}, payables{"C. Payables"}, nett{"Nett Balance (A+B-C)"};
    for (std::size_t i = 0; i < buckets.size(); ++i) {
        const auto [start, end] = buckets[i];
        __int128 r = 0, p = 0;
        for (const OpenItem& b : bills) {
            const int due = b.due != 0 ? b.due : b.date;
            // Overdue bills go into the first column, since the test against start is skipped
            // there. Bills due after the sixth column's end appear nowhere.
            if (due > end || (due < start && i != 0)) continue;
            const int s_ = side_of(b.ledger);
            // Only a debtor's positive and a creditor's negative amounts count; the latter are
            // turned positive. Amounts on the opposite side are left out.
            if (s_ == 1 && b.amount > 0) r += b.amount;
            if (s_ == -1 && b.amount < 0) p -= b.amount;
        }
        current.push_back(format_paise(held_paise(balance)));
        receivables.push_back(format_paise(held_paise(r), true));
        total.push_back(format_paise(held_paise(balance + r)));
        payables.push_back(format_paise(held_paise(p), true));
        nett.push_back(format_paise(held_paise(balance + r - p)));
        // Must follow the five figures above, which use the column's opening balance. With balance
        // 1000, receivables 300 and payables 500, the total is 1300 and the nett 800, which
        // becomes the next column's current balance.
        balance += r - p;
    }
    s.rows.emplace_back(std::move(current), 0, true);
    s.rows.emplace_back(std::move(receivables), 0, false);
    s.rows.emplace_back(std::move(total), 0, true);
    s.rows.emplace_back(std::move(payables), 0, false);
    s.rows.emplace_back(std::move(nett), 0, true);
    t.sections.push_back(std::move(s));
    return t;
}

}  // namespace reports
