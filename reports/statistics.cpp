// Two control reports: the statistics (vouchers of each type in a period and
// the number of masters of each kind) and the exception reports, the list of
// what an accountant should look at before closing the books on a date.
#include <sqlite3.h>

#include <algorithm>
#include <map>
#include <vector>

#include "foundation/dates.h"
#include "foundation/db.h"
#include "foundation/util.h"
#include "reports/lists_flows.h"
#include "reports/stock_reports.h"

namespace reports {

RTable statistics(Books& books, const RQuery& q) {
    RTable t;
    t.title = "Statistics";
    t.subtitle = period_subtitle(books, q.from, q.to);
    RSection vouchers({"Types of Vouchers", "Count", "Debit", "Credit"}, {6, 1, 2, 2}, "lrrr");
    // Counted behind the progress screen beforehand in a large company.
    std::map<std::string, VoucherTally> by_type;
    if (const FlowFigures* known = remembered_flow_figures(books, q))
        by_type = known->by_type;
    else
        tally_vouchers(books, q.from, q.to, by_type);
    std::int64_t all = 0;
    for (const VoucherType& type : books.vtypes) {
        const VoucherTally tally = by_type.count(type.name) ? by_type[type.name] : VoucherTally{};
        const std::int64_t count = tally.count;
        const __int128 debit = tally.debit, credit = tally.credit;
        if (count == 0 && !q.detailed) continue;
        all += count;
        vouchers.rows.emplace_back(
            std::vector<std::string>{type.name, count ? std::to_string(count) : std::string(),
                                     format_paise(held_paise(debit), true),
                                     format_paise(held_paise(credit), true)},
            0, false, "register~" + type.name);
    }
    vouchers.set_total({"Total", std::to_string(all), "", ""});
    t.sections.push_back(std::move(vouchers));

    RSection masters({"Types of Accounts", "Count"}, {6, 1}, "lr");
    for (const auto& [name, n] : {std::pair<const char*, std::size_t>{"Groups", books.groups.size()},
                                  {"Ledgers", books.ledgers.size()},
                                  {"Stock Items", books.items.size()},
                                  {"Units", books.units.size()},
                                  {"Voucher Types", books.vtypes.size()}})
        masters.rows.emplace_back(std::vector<std::string>{name, std::to_string(n)});
    t.sections.push_back(std::move(masters));
    return t;
}

namespace {

// Below this a stock quantity is short; above it, what is left is the dust of
// adding and taking away quantities in floating point.
constexpr double kNegativeQty = -1e-9;

// The register rows of the days that hold an optional, post-dated, cancelled
// or unnumbered voucher, in the register's order: the rows of the whole
// register that can be exceptions, without reading every voucher of years.
std::vector<VoucherRow> vouchers_to_look_at(Books& books, int from, int to) {
    std::vector<VoucherRow> out;
    for (int d : exception_days(books, from, to))
        for (VoucherRow& v : books.voucher_register(d, d, "", 0, 0)) out.push_back(std::move(v));
    return out;
}

}  // namespace

int exception_look_to(const Books& books, int to) {
    return std::max(to, add_days(books.company.fy_from + 10000, -1));
}

ExceptionDaysWalk::ExceptionDaysWalk(Books& books, int from, int to)
    : books_(books),
      from_(from),
      to_(to),
      last_(db::query_int(books.db, "SELECT COALESCE(MAX(rowid),0) FROM vouchers")) {}

bool ExceptionDaysWalk::step(std::int64_t ids) {
    if (next_ > last_) return false;
    const std::int64_t end = next_ + std::max<std::int64_t>(ids, 1) - 1;
    // By the ids, not the dates' index: each step reads its own vouchers only.
    db::Statement st(books_.db,
                     "SELECT date FROM vouchers WHERE rowid BETWEEN ? AND ? AND +date BETWEEN ? AND ? AND "
                     "(optional<>0 OR postdated<>0 OR cancelled<>0 OR "
                     "TRIM(COALESCE(number,''), ' ' || char(9,10,13))='')");
    st.bind_int(next_).bind_int(end).bind_int(from_).bind_int(to_);
    while (st.step()) found_.push_back(sqlite3_column_int(st, 0));
    next_ = end + 1;
    return next_ <= last_;
}

std::vector<int> ExceptionDaysWalk::days() const {
    std::vector<int> out = found_;
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

RTable exception_reports(Books& books, const RQuery& q) {
    RTable t;
    t.title = "Exception Reports";
    t.subtitle = books.company.name + "  as at " + date_text(q.to);
    RSection s({"Exception", "Particulars", "Value"}, {3, 6, 2}, "llr");
    auto add = [&](const char* what, std::string particulars, std::string value, std::string link) {
        s.rows.emplace_back(std::vector<std::string>{what, std::move(particulars), std::move(value)}, 0,
                            false, std::move(link));
    };
    const int books_from = books.company.books_from;

    // Worked out behind the progress screen beforehand in a large company,
    // else here in one pass over the item lines.
    StockValues own;
    const StockValues& values = stock_values_in(books, books_from, q.to, own);
    for (const StockItem& item : books.items) {
        const auto it = values.find(item.id);
        StockValue unlisted;
        if (it == values.end()) unlisted = books.stock_value(item.id, books_from, q.to);
        const StockValue& v = it != values.end() ? it->second : unlisted;
        const std::string unit = books.item_unit(item.id);
        for (const auto& [place, qty] : v.by_place) {
            if (!(qty < kNegativeQty)) continue;
            const Godown* g = books.godown_by_id(place.first);
            std::string where = item.name + "  @ " + (g ? g->name : std::string());
            if (!place.second.empty()) where += " / " + place.second;
            add("Negative Stock", std::move(where), format_qty(qty, unit), link_key("item", item.id));
        }
        if (item.reorder > 0 && v.closing_qty < item.reorder)
            add("Below Re-order", item.name, format_qty(v.closing_qty, unit), link_key("item", item.id));
    }

    const TotalsMap& totals = period_totals(books, books_from, q.to);
    for (const Ledger& l : books.ledgers) {
        std::int64_t v = 0;
        if (auto it = totals.find(l.id); it != totals.end())
            v = held_paise(static_cast<__int128>(it->second.opening) + it->second.debit - it->second.credit);
        const bool cash = books.ledger_is_under(l.id, "Cash-in-Hand");
        if (cash && v < 0) add("Negative Cash", l.name, drcr_cell(v), link_key("ledger", l.id));
        if (l.grp == 0) continue;
        const char n = books.ledger_nature(l.id);
        const bool odd = (n == 'A' && v < 0 && !books.ledger_is_under(l.id, "Sundry Debtors") &&
                          !books.ledger_is_under(l.id, "Bank Accounts") && !cash) ||
                         (n == 'L' && v > 0 && !books.ledger_is_under(l.id, "Sundry Creditors") && !cash);
        if (odd) {
            const Group* g = books.group_by_id(l.grp);
            add("Negative Ledger", l.name + "  (" + (g ? g->name : std::string()) + ")", drcr_cell(v),
                link_key("ledger", l.id));
        }
    }

    // Post-dated vouchers of the whole financial year show even when the date
    // asked for is earlier (exception_look_to).
    for (const VoucherRow& v : vouchers_to_look_at(books, books_from, exception_look_to(books, q.to))) {
        const std::string head = date_text(v.date) + "  " + v.type_name;
        const std::string value = format_paise(held_paise(static_cast<__int128>(v.debit) + v.credit), true);
        const std::string link = link_key("voucher", v.id);
        if (v.optional) add("Optional Voucher", head + " " + v.number + "  " + v.party_text, value, link);
        if (v.postdated) add("Post-dated Voucher", head + " " + v.number + "  " + v.party_text, value, link);
        if (v.cancelled) add("Cancelled Voucher", head + " " + v.number, "", link);
        if (trim(v.number).empty() && !v.cancelled)
            add("Voucher No. blank", head + "  " + v.party_text, value, link);
    }

    if (s.rows.empty()) add("No exceptions", "", "", "");
    t.sections.push_back(std::move(s));
    return t;
}

}  // namespace reports
