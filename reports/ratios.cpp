// Ratio analysis: the balances of the principal groups at the end of a period
// and the nine ratios an accountant reads from them (liquidity, gearing,
// margins, turnover of receivables and stock, return on investment).
#include <cstdio>

#include "foundation/util.h"
#include "reports/dashboard.h"

namespace reports {

// Debit is positive, so groups that normally stand in credit, such as liabilities and capital,
// come out negative. A group the books lack counts as 0.
std::int64_t group_balance(Books& books, const TotalsMap& totals, const std::string& name) {
    const Group* g = books.group_by_name(name);
    if (!g) return 0;
    const LedgerTotals t = books.group_totals(g->id, totals);
    return t.opening + t.debit - t.credit;
}

namespace {

// printf of a ratio into a 32-character buffer, "-" when the denominator is 0.
std::string ratio_text(const char* format, double numerator, double denominator) {
    // An exact comparison is enough, as the denominators are whole paise held as doubles. A
    // negated zero compares equal to 0.0 too.
    if (denominator == 0.0) return "-";
    char buf[32];
    std::snprintf(buf, sizeof buf, format, numerator / denominator);
    return buf;
}

}  // namespace

// Asset balances arrive positive and liability balances negative, and the signs below rest on
// that. The examples that follow use current assets 900000, stock 300000, current liabilities
// -400000, loans -300000, capital -500000, sales 1000000 and nett profit 200000.
RTable ratio_analysis(Books& books, const RQuery& q) {
    const int from = q.from, to = q.to;
    RTable t;
    t.title = "Ratio Analysis";
    t.subtitle = books.company.name + "  " + date_text(from) + " to " + date_text(to);
    const TotalsMap& totals = period_totals(books, from, to);
    const TradingFigures tf = trading_figures(books, from, to);
    const std::int64_t ca = group_balance(books, totals, "Current Assets");
    const std::int64_t cl = group_balance(books, totals, "Current Liabilities");
    const std::int64_t cash = group_balance(books, totals, "Cash-in-Hand");
    const std::int64_t bank = group_balance(books, totals, "Bank Accounts");
    const std::int64_t od = group_balance(books, totals, "Bank OD A/c");
    const std::int64_t sd = group_balance(books, totals, "Sundry Debtors");
    const std::int64_t sc = group_balance(books, totals, "Sundry Creditors");
    const std::int64_t capital = group_balance(books, totals, "Capital Account");
    const std::int64_t loans = group_balance(books, totals, "Loans (Liability)");
    const std::int64_t stock = tf.closing_stock, sales = tf.sales, np = tf.nett_profit;
    // Capital is a credit and so negative; subtracting it adds the owner's funds to the profit:
    // 200000 + 500000 = 700000.
    const std::int64_t equity = np - capital;
    // Both end days count, so 1 to 30 April is 30 days. An invalid date gives 0 and spares the day
    // arithmetic.
    const int days = valid_date(from) && valid_date(to) ? days_from_date(to) - days_from_date(from) + 1 : 0;

    RSection groups({"Principal Groups", ""}, {6, 3}, "lr");
    auto amount = [&groups](const char* label, std::int64_t v) {
        groups.rows.emplace_back(std::vector<std::string>{label, format_paise(v)});
    };
    // The liabilities are already negative, so adding them subtracts: 900000 + 300000 - 400000 =
    // 800000.
    amount("Working Capital", ca + stock + cl);
    amount("Cash-in-Hand", cash);
    // An overdraft in credit is negative and lowers the bank figure.
    amount("Bank Accounts", bank + od);
    amount("Sundry Debtors", sd);
    // Turned round so that money owed to creditors shows as positive.
    amount("Sundry Creditors", -sc);
    amount("Sales Accounts", sales);
    amount("Purchase Accounts", tf.purchases);
    amount("Stock-in-Hand", stock);
    amount("Nett Profit", np);

    // Every figure enters as a double of paise, so the units cancel.
    const double d_ca = static_cast<double>(ca), d_cl = static_cast<double>(cl), d_stock = static_cast<double>(stock);
    const double d_sales = static_cast<double>(sales), d_np = static_cast<double>(np);
    const double d_equity = static_cast<double>(equity), d_loans = static_cast<double>(loans);
    const double d_gp = static_cast<double>(tf.gross_profit), d_sd = static_cast<double>(sd);
    RSection ratios({"Principal Ratios", ""}, {6, 3}, "lr");
    auto ratio = [&ratios](const char* label, std::string text) {
        ratios.rows.emplace_back(std::vector<std::string>{label, std::move(text)});
    };
    // Stock counts here and is left out of the quick ratio below: 1200000 / 400000 gives 3.00 : 1,
    // against 2.25 : 1 without it.
    ratio("Current Ratio", ratio_text("%.2f : 1", d_ca + d_stock, -d_cl));
    ratio("Quick Ratio", ratio_text("%.2f : 1", d_ca, -d_cl));
    // Debt is the current liabilities and the loans together: 700000 over an equity of 700000
    // gives 1.00 : 1.
    ratio("Debt/Equity Ratio", ratio_text("%.2f : 1", -d_cl - d_loans, d_equity));
    ratio("Gross Profit %", ratio_text("%.2f %%", d_gp * 100, d_sales));
    ratio("Nett Profit %", ratio_text("%.2f %%", d_np * 100, d_sales));
    // Whatever part of sales is not nett profit, so this and Nett Profit % add up to 100: here 80
    // and 20.
    ratio("Operating Cost %", ratio_text("%.2f %%", (d_sales - d_np) * 100, d_sales));
    {
        char buf[32];
        // Without sales this prints "0 days", not the "-" of ratio_text. Debtors of 200000 over
        // 365 days give 365 * 200000 / 1000000 = 73 days.
        std::snprintf(buf, sizeof buf, "%.0f days", d_sales == 0.0 ? 0.0 : days * d_sd / d_sales);
        ratio("Recv. Turnover in days", buf);
    }
    ratio("Return on Investment %", ratio_text("%.2f %%", d_np * 100, d_equity));
    // Measured against the closing stock, not an average over the period: 1000000 / 300000 gives
    // 3.33 : 1.
    ratio("Inventory Turnover", ratio_text("%.2f : 1", d_sales, d_stock));
    // The two lambdas write into these sections by reference, so neither may be called once the
    // sections have been moved.
    t.sections.push_back(std::move(groups));
    t.sections.push_back(std::move(ratios));
    return t;
}

}  // namespace reports
