// The list reports of masters: voucher types, budgets, stock items with their
// stock and ledgers with their closing balances. Every line leads to the
// master's alteration form (budgets to their variance report).
#include <sqlite3.h>

#include "foundation/util.h"
#include "reports/lists_flows.h"
#include "reports/stock_reports.h"

namespace reports {

std::int64_t held_paise(__int128 sum) {
    constexpr std::int64_t kLimit = 9'000'000'000'000'000'000LL;
    if (sum > kLimit) return kLimit;
    if (sum < -kLimit) return -kLimit;
    return static_cast<std::int64_t>(sum);
}

int list_as_at_date(const Books& books, const RQuery& q) {
    return q.to != 0 ? q.to : books.working_date;
}

RTable voucher_types_report(Books& books) {
    RTable t;
    t.title = "List of Voucher Types";
    t.subtitle = books.company.name;
    RSection s({"Name", "Type of Voucher", "Numbering", "Prefix", "Active"}, {4, 3, 3, 2, 1}, "lllll");
    for (const VoucherType& v : books.vtypes)
        s.rows.emplace_back(
            std::vector<std::string>{v.name, v.base, v.numbering, v.prefix, v.active ? "Yes" : "No"}, 0,
            false, link_key("valter", v.id));
    t.sections.push_back(std::move(s));
    return t;
}

RTable budgets_report(Books& books) {
    RTable t;
    t.title = "List of Budgets";
    t.subtitle = books.company.name;
    RSection s({"Name", "From", "To"}, {5, 2, 2}, "lll");
    // Names are unique without case; the id keeps the order fixed all the same.
    db::Statement st(books.db, "SELECT id,name,from_d,to_d FROM budgets ORDER BY name, id");
    while (st.step())
        s.rows.emplace_back(
            std::vector<std::string>{db::column_text(st, 1), date_text(sqlite3_column_int(st, 2)),
                                     date_text(sqlite3_column_int(st, 3))},
            0, false, link_key("budget", sqlite3_column_int64(st, 0)));
    if (s.rows.empty())
        s.rows.emplace_back(
            std::vector<std::string>{"No budgets. Create one: Alt+G > Create Master > Budget", "", ""});
    t.sections.push_back(std::move(s));
    return t;
}

RTable stock_items_report(Books& books, const RQuery& q) {
    const int d = list_as_at_date(books, q);
    RTable t;
    t.title = "List of Stock Items";
    t.subtitle = books.company.name + "   stock as at " + date_text(d);
    RSection s({"Stock Item", "Alias", "HSN/SAC", "GST %", "Quantity", "Average Rate", "Taxable Amount"},
               {5, 2, 2, 1, 2, 2, 3}, "lllcrrr");
    __int128 total = 0;
    // Worked out behind the progress screen beforehand in a large company;
    // else every item's figures from one pass over the item lines.
    StockValues own;
    const StockValues& figures = stock_values_in(books, books.company.books_from, d, own);
    static const StockValue none;  // a missing item reads as all-zero figures
    for (const StockItem& item : books.items) {
        if (!q.filter.empty() && !contains_nocase(item.name + " " + item.alias, q.filter)) continue;
        const auto found = figures.find(item.id);
        const StockValue& v = found == figures.end() ? none : found->second;
        const std::string rate =
            v.closing_qty != 0 ? rupees_cell(static_cast<double>(v.closing_value) / 100.0 / v.closing_qty)
                               : "";
        s.rows.emplace_back(std::vector<std::string>{item.name, item.alias, books.item_hsn(item, d),
                                                     format_qty(books.item_gst_rate(item, d)) + "%",
                                                     format_qty(v.closing_qty, books.item_unit(item.id)),
                                                     rate, format_paise(v.closing_value, true)},
                            0, false, link_key("ialter", item.id));
        total += v.closing_value;
    }
    s.set_total({"Total", "", "", "", "", "", format_paise(held_paise(total), true)});
    t.sections.push_back(std::move(s));
    return t;
}

std::size_t master_list_rows(const Books& books, const RQuery& q) {
    if (q.key == "ledgers") return books.ledgers.size();
    if (q.key == "coa") return books.ledgers.size() + books.groups.size();
    if (q.key == "items") return books.items.size();
    // The whole stock summary: a row a stock group and item.
    if (q.key == "stock" && q.id == 0) return books.items.size() + books.stock_groups.size();
    return 0;
}

std::size_t& master_list_step_rows() {
    // A few milliseconds of rows built and laid out, with the paint after.
    static std::size_t rows = 4000;
    return rows;
}

RTable ledgers_report(Books& books, const RQuery& q) {
    const int d = list_as_at_date(books, q);
    RTable t;
    t.title = "List of Ledgers";
    t.subtitle = books.company.name + "   closing as at " + date_text(d);
    RSection s({"Ledger", "Alias", "Mobile", "GSTIN", "Closing Balance"}, {5, 2, 2, 3, 3}, "llllr");
    const TotalsMap& totals = period_totals(books, books.company.books_from, d);
    __int128 debit = 0, credit = 0;
    // A row a ledger, each written in its place over the rows of the last
    // large grid let go (their texts keep their room), so that the list of a
    // company of thousands of ledgers opened again asks the allocator for
    // next to nothing.
    s.rows = take_spare_rows();
    // Room for a row a ledger at once, the first time: grown row by row, the
    // rows of thousands of ledgers are moved to new room a dozen times.
    s.rows.reserve(books.ledgers.size());
    std::size_t filled = 0;
    for (const Ledger& l : books.ledgers) {
        if (l.grp == 0) continue;
        if (!q.filter.empty() &&
            !contains_nocase(l.name + " " + l.alias + " " + l.phone + " " + l.gstin, q.filter))
            continue;
        std::int64_t b = 0;
        if (auto it = totals.find(l.id); it != totals.end())
            b = held_paise(static_cast<__int128>(it->second.opening) + it->second.debit - it->second.credit);
        RRow& r = next_row(s.rows, filled, 5);
        r.cells[0] = l.name;
        r.cells[1] = l.alias;
        r.cells[2] = l.phone;
        r.cells[3] = l.gstin;
        r.cells[4] = drcr_cell(b);
        r.link = link_key("lalter", l.id);
        r.colours.assign(4, ' ');
        r.colours += b > 0 ? 'g' : b < 0 ? 'r' : ' ';
        if (b > 0)
            debit += b;
        else
            credit -= b;
    }
    s.rows.erase(s.rows.begin() + static_cast<std::ptrdiff_t>(filled), s.rows.end());
    s.set_total({"Total", "", "", "",
                 "Dr " + format_paise(held_paise(debit)) + "  /  Cr " + format_paise(held_paise(credit))});
    t.sections.push_back(std::move(s));
    return t;
}

}  // namespace reports
