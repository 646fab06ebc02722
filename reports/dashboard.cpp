// The dashboard: the trading result, activity, position at the end and GST
// balance of a period beside the period before, and the five best customers
// and items. The figures come from the period figures and from aggregate
// queries over the vouchers; the report is built from remembered figures when
// the screen has worked them out in steps beforehand.
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "foundation/util.h"
#include "reports/dashboard.h"

namespace reports {

namespace {

// Lies below the int64 limit of 9223372036854775807 and serves for both signs, so a held figure
// can be negated without leaving the type.
constexpr std::int64_t kMaxPaise = 9000000000000000000LL;

// A wide product or quotient held within the bounds of a paise figure.
std::int64_t held(__int128 v) {
    if (v > kMaxPaise) return kMaxPaise;
    if (v < -kMaxPaise) return -kMaxPaise;
    return static_cast<std::int64_t>(v);
}

// a x 10000 / b truncated toward zero, 0 when b is 0: a share in hundredths
// of a per cent, as format_paise shows it ("25.00").
std::int64_t basis_points(std::int64_t a, std::int64_t b) {
    if (b == 0) return 0;
    // The product is made in 128 bits, since a x 10000 leaves int64 once a passes about 9.2 x
    // 10^14. A share of 1 in 3 gives 3333, shown as 33.33.
    return held(static_cast<__int128>(a) * 10000 / b);
}

bool is_gst_ledger(const Ledger& l) {
    return l.duty_head == "CGST" || l.duty_head == "SGST/UTGST" || l.duty_head == "SGST" || l.duty_head == "IGST";
}

bool is_bank_charge_ledger(const Ledger& l) { return name_key(l.name).find("bankcharge") != std::string::npos; }

// Voucher counts and amounts of the period by base type. A voucher's amount
// is its first entry's, or the sum of its party's entries when it has a
// party with entries; inventory bases never count here.
void add_activity(Books& books, int from, int to, DashboardFigures& f) {
    // The amount tries the sum of the party's entries first; that is NULL when the party has none,
    // and COALESCE moves on to the first entry by seq and id, then to 0. ABS is taken after the
    // sum, so party entries of 700 and -200 give 500. Sales and Purchase vouchers match no CASE
    // branch and bring only their count.
    db::Statement st(books.db,
                     "SELECT t.base, COUNT(*), COALESCE(SUM(CASE WHEN t.base IN ('Receipt','Payment') THEN ABS(COALESCE("
                     "CASE WHEN COALESCE(v.party,0)<>0 THEN (SELECT SUM(amount) FROM entries WHERE voucher=v.id AND "
                     "ledger=v.party) END, (SELECT amount FROM entries WHERE voucher=v.id ORDER BY seq, id LIMIT 1), "
                     "0)) END),0) FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE v.date BETWEEN ? AND ? AND "
                     "v.optional=0 AND v.cancelled=0 AND t.base IN ('Sales','Purchase','Receipt','Payment')" +
                         books.place_condition("v") + " GROUP BY t.base");
    st.bind_int(from).bind_int(to);
    while (st.step()) {
        const std::string base = db::column_text(st, 0);
        const auto n = static_cast<std::int32_t>(sqlite3_column_int64(st, 1));
        const std::int64_t amount = sqlite3_column_int64(st, 2);
        if (base == "Sales") {
            f.sales_count += n;
        } else if (base == "Purchase") {
            f.purchase_count += n;
        } else if (base == "Receipt") {
            f.receipt_count += n;
            f.receipts += amount;
        } else if (base == "Payment") {
            f.payment_count += n;
            f.payments += amount;
        }
    }
}

}  // namespace

// First takes as many days as the period has, ending the day before it. When the period starts on
// a 1st and ends on a month end, only before_from is worked out again, since before_to is already
// the last day of the month before.
void comparison_period(int from, int to, int& before_from, int& before_to) {
    int n = 0;
    if (from <= to) n = std::min(days_from_date(to) - days_from_date(from) + 1, 4000);
    before_to = add_days(from, -1);
    before_from = add_days(from, -n);
    if (from % 100 == 1 && month_end(to) == to) {
        // Both end months count: 20240401 to 20240630 gives 6 - 4 + 1 = 3. The index is then 2024
        // x 12 + 3 - 3 = 24288, which is year 2024 and month 1, so before_from is 20240101 beside
        // a before_to of 20240331.
        const int months = (to / 10000 * 12 + to / 100 % 100) - (from / 10000 * 12 + from / 100 % 100) + 1;
        const int index = from / 10000 * 12 + (from / 100 % 100 - 1) - months;  // months since year 0, January = 0
        // Integer division truncates toward zero, so a negative index needs the -11 to round down:
        // -1 gives year -1 and month 12.
        const int year = index >= 0 ? index / 12 : (index - 11) / 12;
        const int month = index - year * 12 + 1;
        before_from = year * 10000 + month * 100 + 1;
    }
}

DashboardFigures dashboard_figures(Books& books, int from, int to) {
    DashboardFigures f = dashboard_balances(books, from, to);
    add_dashboard_activity(books, from, to, f);
    return f;
}

// Cuts the period at the start of the books as dashboard_balances does, so both halves of the
// figures cover the same days.
void add_dashboard_activity(Books& books, int from, int to, DashboardFigures& f) {
    const int s = books.company.books_from;
    if (to < s) return;
    add_activity(books, std::max(from, s), to, f);
}

// Takes over the trading figures, then walks the ledgers once for balances, GST and bank charges.
// A period that ends before the books begin returns zeros.
DashboardFigures dashboard_balances(Books& books, int from, int to) {
    DashboardFigures f;
    const int s = books.company.books_from;
    if (to < s) return f;
    const int start = std::max(from, s);
    const TradingFigures tf = trading_figures(books, start, to);
    f.sales = tf.sales;
    f.purchases = tf.purchases;
    f.gross_profit = tf.gross_profit;
    f.nett_profit = tf.nett_profit;
    f.indirect_expenses = tf.indirect_expenses;
    f.indirect_incomes = tf.indirect_incomes;
    f.closing_stock = tf.closing_stock;
    // The closing map runs from the start of the books and gives the balances at the end date; the
    // period map holds the movement of the period alone, which GST and bank charges need.
    const TotalsMap& closing = period_totals(books, s, to);
    const TotalsMap& period = period_totals(books, start, to);
    for (const Ledger& l : books.ledgers) {
        std::int64_t b = 0;
        if (auto it = closing.find(l.id); it != closing.end())
            b = it->second.opening + it->second.debit - it->second.credit;
        // The groups are tried in turn, so a ledger adds to one position figure at most. The
        // balance b is positive on the debit side.
        if (books.ledger_is_under(l.id, "Cash-in-Hand")) {
            f.cash += b;
        } else if (books.ledger_is_under(l.id, "Bank Accounts") || books.ledger_is_under(l.id, "Bank OD A/c")) {
            f.bank += b;
        } else if (books.ledger_is_under(l.id, "Sundry Debtors") || books.ledger_is_under(l.id, "Sundry Creditors")) {
            // The side of the balance decides, not the group: a debtor with a credit balance of
            // 3000 adds 3000 to payables, and a creditor in debit adds to receivables.
            if (b > 0)
                f.receivables += b;
            else
                f.payables -= b;
        }
        // Tested apart from the groups above, so a ledger can count in a balance and here as well.
        const bool gst = is_gst_ledger(l), charges = is_bank_charge_ledger(l);
        if (!gst && !charges) continue;
        auto it = period.find(l.id);
        if (it == period.end()) continue;
        if (gst) {
            f.output_tax += it->second.credit;
            f.input_tax += it->second.debit;
        }
        if (charges) f.bank_charges += it->second.debit - it->second.credit;
    }
    return f;
}

void add_sales_tallies(Books& books, int from, int to, SalesTallies& out) {
    // The item lines of the entries of each sales voucher give its value;
    // a voucher without item amounts is valued at its party's (last) entry.
    const std::string where = " FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE v.date BETWEEN ? AND ? AND "
                              "t.base='Sales' AND v.optional=0 AND v.cancelled=0" +
                              books.place_condition("v");
    {
        // The first subquery adds up the item lines, counting only those whose entry belongs to
        // the same voucher; the second finds the party's last entry and is NULL without one, which
        // is read as 0.
        db::Statement st(books.db,
                         "SELECT COALESCE(v.party,0), (SELECT COALESCE(SUM(i.amount),0) FROM inv i JOIN entries e ON "
                         "e.id=i.entry AND e.voucher=i.voucher WHERE i.voucher=v.id), (SELECT amount FROM entries "
                         "WHERE voucher=v.id AND ledger=v.party ORDER BY seq DESC, id DESC LIMIT 1)" +
                             where);
        st.bind_int(from).bind_int(to);
        while (st.step()) {
            std::int64_t value = sqlite3_column_int64(st, 1);
            if (value == 0) value = sqlite3_column_int64(st, 2);
            out.customers[sqlite3_column_int64(st, 0)] += value;
        }
    }
    // Picks the same vouchers through the IN list, with the two dates again the only values bound.
    // TOTAL gives a floating-point sum, and 0.0 where SUM would give NULL.
    db::Statement st(books.db,
                     "SELECT i.item, TOTAL(i.qty), COALESCE(SUM(i.amount),0) FROM inv i JOIN entries e ON e.id=i.entry "
                     "AND e.voucher=i.voucher WHERE i.voucher IN (SELECT v.id" +
                         where + ") GROUP BY i.item");
    st.bind_int(from).bind_int(to);
    while (st.step()) {
        ItemTally& t = out.items[sqlite3_column_int64(st, 0)];
        t.quantity += sqlite3_column_double(st, 1);
        t.value += sqlite3_column_int64(st, 2);
    }
}

SalesTallies sales_tallies(Books& books, int from, int to) {
    SalesTallies out;
    add_sales_tallies(books, from, to, out);
    return out;
}

void comparison_row(RSection& s, const std::string& label, std::int64_t this_period, std::int64_t period_before,
                    const std::string& link, bool money) {
    const std::int64_t d = held(static_cast<__int128>(this_period) - period_before);
    std::string pct;
    if (period_before != 0) {
        char buf[64];
        const double before = static_cast<double>(period_before);
        // Dividing by the size of the earlier figure keeps the sign of the change: from -200 to
        // -100 is +100, shown as +50.0%. As d is held within bounds, the text stays under 30
        // characters and fits buf.
        std::snprintf(buf, sizeof buf, "%+.1f%%", static_cast<double>(d) * 100.0 / std::fabs(before));
        pct = buf;
    } else if (this_period != 0) {
        // Nothing can be a per cent of zero: a figure that appears from zero shows "new", and zero
        // against zero leaves the cell blank.
        pct = "new";
    }
    auto text = [money](std::int64_t v) { return money ? format_paise(v) : int_text(v); };
    RRow r({label, text(this_period), text(period_before), (d > 0 ? "+" : "") + text(d), pct}, 0, false, link);
    // One letter for each cell: the first three stay blank, while the change and its per cent get
    // g for a rise and r for a fall. The kind of figure plays no part, so higher expenses are g
    // too.
    const char c = this_period > period_before ? 'g' : this_period < period_before ? 'r' : ' ';
    r.colours = std::string("   ") + c + c;
    s.rows.push_back(std::move(r));
}

void heading_row(RSection& s, const std::string& caption) {
    s.rows.emplace_back(std::vector<std::string>{caption, "", "", "", ""}, 0, true);
}

void top_list(RSection& s, Books& books, const std::string& caption,
              const std::vector<std::pair<std::int64_t, std::int64_t>>& pairs,
              const std::map<std::int64_t, ItemTally>& items, std::int64_t sales, bool items_list) {
    if (pairs.empty()) return;
    std::vector<std::pair<std::int64_t, std::int64_t>> ranked = pairs;
    // Largest first; equal values by id, so the same books give the same list.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second) return a.second > b.second;
        return a.first < b.first;
    });
    heading_row(s, caption);
    for (std::size_t k = 0; k < ranked.size() && k < 5; ++k) {
        const auto [id, value] = ranked[k];
        std::string name, qty;
        if (items_list) {
            const StockItem* it = books.item_by_id(id);
            name = it ? it->name : std::string();
            auto t = items.find(id);
            qty = format_qty(t == items.end() ? 0.0 : t->second.quantity, books.item_unit(id));
        } else {
            const Ledger* l = books.ledger_by_id(id);
            name = l ? l->name : std::string();
        }
        // A value of 250000 in sales of 1000000 gives 2500, shown as 25.00%. Without sales the
        // share stays blank, whereas ratio_row shows the zero that basis_points returns.
        const std::string share = sales != 0 ? format_paise(basis_points(value, sales)) + "%" : std::string();
        // The row borrows the columns of the compared lines: value under This Period, quantity
        // under Period Before, share under Change %. A customer line leaves the quantity blank.
        s.rows.emplace_back(std::vector<std::string>{"  " + name, format_paise(value), qty, "", share}, 0, false,
                            link_key(items_list ? "item" : "ledger", id));
    }
}

namespace {

// The ratio line: a figure as a per cent of sales, this period and before.
void ratio_row(RSection& s, const std::string& label, std::int64_t now, std::int64_t now_sales, std::int64_t before,
               std::int64_t before_sales) {
    s.rows.emplace_back(std::vector<std::string>{label, format_paise(basis_points(now, now_sales)) + "%",
                                                 format_paise(basis_points(before, before_sales)) + "%", "", ""});
}

// Truncates toward zero, so 1000 over 3 vouchers is 333; a count of 0 gives 0 instead of a
// division by zero.
std::int64_t average(std::int64_t amount, std::int32_t count) { return count == 0 ? 0 : amount / count; }

}  // namespace

// Settles the period before, gets the figures of both periods, either remembered or through
// DashboardWork, and then fills one section whose lines the helpers append in order.
RTable dashboard(Books& books, const RQuery& q) {
    const int from = q.from, to = q.to;
    int bfrom = 0, bto = 0;
    comparison_period(from, to, bfrom, bto);
    RTable t;
    t.title = "Dashboard";
    t.subtitle = books.company.name + "   " + date_text(from) + " to " + date_text(to) + "   against   " +
                 date_text(bfrom) + " to " + date_text(bto);
    DashboardWork::Result figures;
    if (const DashboardWork::Result* r = remembered_dashboard(books, q)) {
        figures = *r;
    } else {
        DashboardWork work(books, q);
        work.run_all();
        figures = work.result();
        // Filed under the state the work recorded for the books, not one read afresh here, so the
        // figures stay tied to the books they belong to.
        remember_dashboard(work.state(), q, figures);
    }
    const DashboardFigures& a = figures.now;
    const DashboardFigures& b = figures.before;

    RSection s({"Figure", "This Period", "Period Before", "Change", "Change %"}, {5, 2, 2, 2, 1}, "lrrrr");
    heading_row(s, "TRADING");
    comparison_row(s, "Sales", a.sales, b.sales, "register~Sales", true);
    comparison_row(s, "Purchases", a.purchases, b.purchases, "register~Purchase", true);
    comparison_row(s, "Gross Profit", a.gross_profit, b.gross_profit, "pl", true);
    comparison_row(s, "Indirect Expenses", a.indirect_expenses, b.indirect_expenses, "pl", true);
    comparison_row(s, "Indirect Incomes", a.indirect_incomes, b.indirect_incomes, "pl", true);
    comparison_row(s, "Net Profit", a.nett_profit, b.nett_profit, "pl", true);
    ratio_row(s, "Gross Profit % of sales", a.gross_profit, a.sales, b.gross_profit, b.sales);
    ratio_row(s, "Net Profit % of sales", a.nett_profit, a.sales, b.nett_profit, b.sales);
    heading_row(s, "ACTIVITY");
    comparison_row(s, "Sales invoices", a.sales_count, b.sales_count, "", false);
    comparison_row(s, "Average sale", average(a.sales, a.sales_count), average(b.sales, b.sales_count), "", true);
    comparison_row(s, "Purchase invoices", a.purchase_count, b.purchase_count, "", false);
    comparison_row(s, "Receipts", a.receipts, b.receipts, "", true);
    comparison_row(s, "Payments", a.payments, b.payments, "", true);
    heading_row(s, "POSITION AT THE END");
    comparison_row(s, "Cash", a.cash, b.cash, "cashbank", true);
    comparison_row(s, "Bank", a.bank, b.bank, "cashbank", true);
    comparison_row(s, "Receivables (Sundry Debtors)", a.receivables, b.receivables, "receivable", true);
    comparison_row(s, "Payables (Sundry Creditors)", a.payables, b.payables, "payable", true);
    comparison_row(s, "Closing Stock", a.closing_stock, b.closing_stock, "stock", true);
    heading_row(s, "GST");
    comparison_row(s, "Output tax (on sales)", a.output_tax, b.output_tax, "gstr3b", true);
    comparison_row(s, "Input tax (ITC)", a.input_tax, b.input_tax, "gstr3b", true);
    // Input tax above output tax makes this negative: 18000 - 25000 = -7000. Both differences are
    // made in 128 bits and then held within bounds.
    comparison_row(s, "Net GST payable", held(static_cast<__int128>(a.output_tax) - a.input_tax),
                   held(static_cast<__int128>(b.output_tax) - b.input_tax), "gstr3b", true);
    // The line appears when either period has charges, so a fall to zero still shows.
    if (a.bank_charges != 0 || b.bank_charges != 0)
        comparison_row(s, "Bank charges", a.bank_charges, b.bank_charges, "", true);

    const SalesTallies& tallies = figures.tallies;
    std::vector<std::pair<std::int64_t, std::int64_t>> customers(tallies.customers.begin(), tallies.customers.end());
    std::vector<std::pair<std::int64_t, std::int64_t>> items;
    for (const auto& [id, tally] : tallies.items) items.emplace_back(id, tally.value);
    // Shares are taken of a.sales, the trading figure, and not of the sum of the tallies, so they
    // need not add up to 100.
    top_list(s, books, "TOP CUSTOMERS (sales value, share)", customers, tallies.items, a.sales, false);
    top_list(s, books, "TOP ITEMS (taxable value, quantity, share)", items, tallies.items, a.sales, true);
    t.sections.push_back(std::move(s));
    return t;
}

}  // namespace reports
