// The cost centre reports: the Cost Centre Summary (every cost centre's
// debits and credits in a period) with its breakup by ledger, and the Pay
// Sheet (pay heads by employee) with one employee's pay slip.
#include <sqlite3.h>

#include <algorithm>
#include <map>

#include "books/books.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "reports/report.h"

namespace reports {

namespace {

// Sums of allocations in 128 bits: SQLite sums the high and the low 32 bits
// of the amounts apart (neither sum can leave the int64 range below 2^31
// rows), so no period of any size overflows or is refused. A credit's size
// is taken as ~amount + 1, which holds even for the lowest int64.
constexpr const char* kPlusSum = "SUM(CASE WHEN a.amount>0 THEN a.amount>>32 ELSE 0 END), "
                                 "SUM(CASE WHEN a.amount>0 THEN a.amount&4294967295 ELSE 0 END)";
// For a negative amount, ~amount is its size less one and never negative, so the shift and the
// mask work on a plain size. An amount of -500 gives 499, a high part of 0 and a low part of 499 +
// 1 = 500. The low part can reach 4294967296 itself, which split_sum absorbs because it adds the
// parts.
constexpr const char* kMinusSum = "SUM(CASE WHEN a.amount<0 THEN (~a.amount)>>32 ELSE 0 END), "
                                  "SUM(CASE WHEN a.amount<0 THEN ((~a.amount)&4294967295)+1 ELSE 0 END)";

// The sum of the two columns from `col` on, as kPlusSum or kMinusSum made it.
__int128 split_sum(sqlite3_stmt* st, int col) {
    // The cast comes before the multiplication so that the product is made in 128 bits. An amount
    // of 5000000000 arrives as high 1 and low 705032704, and 1 x 4294967296 + 705032704 restores
    // it.
    return static_cast<__int128>(sqlite3_column_int64(st, col)) * 4294967296 + sqlite3_column_int64(st, col + 1);
}

std::string period_text(const RQuery& q) { return date_text(q.from) + " to " + date_text(q.to); }

struct DebitCredit {
    __int128 debit = 0, credit = 0;
};

}  // namespace

// With q.id 0 the lines are cost centres, otherwise the ledgers allocated to that one centre. Both
// forms share one query grouped by centre and ledger, whose rows are added up further here.
RTable cost_centre_summary(Books& books, const RQuery& q) {
    RTable t;
    t.title = q.id != 0 ? "Cost Centre Breakup" : "Cost Centre Summary";
    if (q.id != 0) {
        const CostCentre* c = books.cost_centre_by_id(q.id);
        t.subtitle = c ? c->name : std::string();
    } else {
        t.subtitle = books.company.name;
    }
    t.subtitle += "  " + period_text(q);
    RSection s({"Particulars", "Debit", "Credit", "Closing Balance"}, {6, 2, 2, 2}, "lrrr");

    std::map<std::int64_t, DebitCredit> by_cc, by_ledger;
    std::string sql = std::string("SELECT a.cc, e.ledger, ") + kPlusSum + ", " + kMinusSum +
                      " FROM cc_allocs a JOIN entries e ON e.id=a.entry JOIN vouchers v ON v.id=e.voucher WHERE "
                      "v.date BETWEEN ? AND ? AND " +
                      books.posting_filter("v");
    // This placeholder follows the two dates, so the id must be bound third and under the same
    // condition.
    if (q.id != 0) sql += " AND a.cc=?";
    sql += " GROUP BY a.cc, e.ledger";
    db::Statement st(books.db, sql);
    st.bind_int(q.from).bind_int(q.to);
    if (q.id != 0) st.bind_int(q.id);
    while (st.step()) {
        const __int128 debit = split_sum(st, 2), credit = split_sum(st, 4);
        // Each row is one pair of centre and ledger and goes into both maps, where operator[]
        // starts a new key at zero. Only one map is read afterwards: by_ledger for the breakup,
        // by_cc for the summary.
        for (DebitCredit* dc : {&by_cc[sqlite3_column_int64(st, 0)], &by_ledger[sqlite3_column_int64(st, 1)]}) {
            dc->debit += debit;
            dc->credit += credit;
        }
    }

    DebitCredit total;
    // Appends the line and adds its figures to the total together, so the Grand Total covers
    // exactly the lines shown.
    auto add_line = [&](std::string name, const DebitCredit& dc, std::string link) {
        s.rows.emplace_back(std::vector<std::string>{std::move(name), wide_paise(dc.debit), wide_paise(dc.credit),
                                                     wide_drcr_cell(dc.debit - dc.credit)},
                            0, false, std::move(link));
        total.debit += dc.debit;
        total.credit += dc.credit;
    };
    if (q.id != 0) {
        for (const auto& [ledger, dc] : by_ledger) {
            const Ledger* l = books.ledger_by_id(ledger);
            add_line(l ? l->name : std::string(), dc, link_key("ledger", ledger));
        }
    } else {
        for (const CostCentre& c : books.cost_centres) {
            auto it = by_cc.find(c.id);
            // The list of centres is walked, not the map, so the lines keep its order. A centre
            // without allocations is skipped unless q.detailed is set, and then it shows zero
            // figures.
            if (it == by_cc.end() && !q.detailed) continue;
            add_line(c.name + (c.employee ? "  (Employee)" : ""), it == by_cc.end() ? DebitCredit{} : it->second,
                     link_key("cc", c.id));
        }
    }
    s.set_total({"Grand Total", wide_paise(total.debit), wide_paise(total.credit),
                 wide_drcr_cell(total.debit - total.credit)});
    t.sections.push_back(std::move(s));
    return t;
}

// Reads the pay heads of all employees into one sheet, then either picks out employee q.id for a
// slip or lays out the whole table. The sign decides the side in both: a net debit is an earning,
// a net credit a deduction.
RTable pay_sheet(Books& books, const RQuery& q) {
    RTable t;
    t.title = q.id != 0 ? "Pay Slip" : "Pay Sheet";
    if (q.id != 0) {
        const CostCentre* c = books.cost_centre_by_id(q.id);
        t.subtitle = (c ? c->name : std::string()) + "  ";
    } else {
        t.subtitle = "For all employees  ";
    }
    t.subtitle += period_text(q);

    // Employee -> pay head -> amount, and the pay heads in the order first
    // met: the rows come by employee, then ledger, so the columns follow the
    // first employee's heads in ledger order, then those met later.
    std::map<std::int64_t, std::map<std::int64_t, __int128>> sheet;
    std::vector<std::int64_t> heads;
    // Only entries of Payroll vouchers to ledgers with a pay head type count; COALESCE treats a
    // NULL type like an empty one. The ORDER BY settles the column order built below.
    db::Statement st(books.db,
                     std::string("SELECT a.cc, e.ledger, ") + kPlusSum + ", " + kMinusSum +
                         " FROM cc_allocs a JOIN entries e ON e.id=a.entry JOIN vouchers v ON v.id=e.voucher JOIN "
                         "vtypes t ON t.id=v.vtype JOIN ledgers l ON l.id=e.ledger WHERE t.base='Payroll' AND "
                         "COALESCE(l.payhead_type,'')<>'' AND v.date BETWEEN ? AND ? AND " +
                         books.posting_filter("v") + " GROUP BY a.cc, e.ledger ORDER BY a.cc, e.ledger");
    st.bind_int(q.from).bind_int(q.to);
    while (st.step()) {
        const std::int64_t head = sqlite3_column_int64(st, 1);
        sheet[sqlite3_column_int64(st, 0)][head] += split_sum(st, 2) - split_sum(st, 4);
        // With employee 1 on heads 10 and 30 and employee 2 on heads 10 and 20, the columns become
        // 10, 30, 20.
        if (std::find(heads.begin(), heads.end(), head) == heads.end()) heads.push_back(head);
    }

    if (q.id != 0) {
        RSection earnings({"Earnings", ""}, {5, 2}, "lr"), deductions({"Deductions", ""}, {5, 2}, "lr");
        __int128 earned = 0, deducted = 0;
        // An employee without rows still gets a slip, with two empty sections and zero totals.
        if (auto it = sheet.find(q.id); it != sheet.end()) {
            for (const auto& [head, amount] : it->second) {
                if (amount > 0) {
                    earnings.rows.emplace_back(std::vector<std::string>{books.ledger_name(head), wide_paise(amount)});
                    earned += amount;
                } else {
                    deductions.rows.emplace_back(
                        std::vector<std::string>{books.ledger_name(head), wide_paise(-amount)});
                    deducted -= amount;
                }
            }
        }
        earnings.set_total({"Total Earnings", wide_paise(earned)});
        deductions.set_total({"Total Deductions", wide_paise(deducted)});
        const __int128 net = earned - deducted;
        t.notes.push_back("Net Pay: " + (net == 0 ? format_paise(0) : wide_paise(net)));
        t.sections.push_back(std::move(earnings));
        t.sections.push_back(std::move(deductions));
        return t;
    }

    std::vector<std::string> headers = {"Employee"};
    std::vector<int> widths = {4};
    for (std::int64_t head : heads) headers.push_back(books.ledger_name(head));
    for (const char* h : {"Total Earnings", "Total Deductions", "Net Amount"}) headers.push_back(h);
    // The name column keeps width 4 and the resize gives 2 to the rest. Two heads make six
    // columns: widths 4, 2, 2, 2, 2, 2 and alignment lrrrrr.
    widths.resize(headers.size(), 2);
    RSection s(std::move(headers), std::move(widths), "l" + std::string(heads.size() + 3, 'r'));
    // One slot for each pay head, then earnings, deductions and net, in the order of the headers
    // after the first.
    std::vector<__int128> totals(heads.size() + 3, 0);
    for (const auto& [employee, amounts] : sheet) {
        const CostCentre* c = books.cost_centre_by_id(employee);
        std::vector<std::string> cells = {c ? c->name : "?"};
        __int128 earned = 0, deducted = 0;
        // Walking heads instead of the employee's own amounts gives each row the same columns,
        // with 0 where a head is missing.
        for (std::size_t i = 0; i < heads.size(); ++i) {
            const auto it = amounts.find(heads[i]);
            const __int128 b = it == amounts.end() ? 0 : it->second;
            const __int128 size = b < 0 ? -b : b;
            cells.push_back(wide_paise(size));
            // The cell drops the sign and the total adds these sizes, so the column adds up as
            // printed; the sign only picks earned or deducted.
            totals[i] += size;
            if (b > 0)
                earned += b;
            else
                deducted -= b;
        }
        const __int128 figures[3] = {earned, deducted, earned - deducted};
        for (std::size_t i = 0; i < 3; ++i) {
            cells.push_back(wide_paise(figures[i]));
            totals[heads.size() + i] += figures[i];
        }
        s.rows.emplace_back(std::move(cells), 0, false, link_key("payslip", employee));
    }
    std::vector<std::string> total = {"Grand Total"};
    for (const __int128 v : totals) total.push_back(wide_paise(v));
    s.set_total(std::move(total));
    t.sections.push_back(std::move(s));
    return t;
}

}  // namespace reports
