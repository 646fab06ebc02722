// The group balance sheet and profit and loss account (each business's
// statement lines matched by key into one grid), the business-wise and
// branch- or tender-wise summaries, and the report keys' builders.
#include "dims/group_reports.h"

#include <map>
#include <stdexcept>

#include "books/books.h"
#include "dims/group_steps.h"
#include "dims/party_all.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "reports/dashboard.h"
#include "ui/classic/navigation.h"
#include "ui/modern/group_join.h"

namespace bgroup {

using reports::DimFigures;
using reports::RRow;
using reports::RSection;
using reports::RTable;

namespace {

std::string titled(const std::string& title, const std::string& group) {
    return group.empty() ? title : title + ": " + group;
}

std::string period_text(int from, int to) { return date_text(from) + " to " + date_text(to); }

// ---- group statements ----------------------------------------------------------------

// A statement line as first met, and the lines of every business by row key
// (the line's side, "|" and its key).
struct LineDesc {
    std::string key, name;
    int level = 0;
    char side = 'L';
};

struct StatementGrid {
    std::vector<std::string> order;                      // row keys in display order
    std::map<std::string, LineDesc> descs;               // row key -> line as first met
    std::vector<std::map<std::string, std::int64_t>> amounts;  // per business
    std::map<std::string, std::int64_t> row_totals;      // row key -> sum over the businesses
    std::vector<std::int64_t> left, right;               // per business: the main lines of each side
    std::int64_t left_total = 0, right_total = 0, difference_total = 0;
};

// The family of a row key: up to its first "/", a ledger's "l" read as "g",
// so that the lines under a top group share the family of the group's line.
std::string family(const std::string& row_key) {
    std::string f = row_key.substr(0, row_key.find('/'));
    if (f.size() > 2 && f[2] == 'l') f[2] = 'g';
    return f;
}

void insert_row_key(StatementGrid& g, const std::string& row_key, int level) {
    if (level == 0 || g.order.empty()) {
        g.order.push_back(row_key);
        return;
    }
    const std::string fam = family(row_key);
    for (std::size_t k = g.order.size(); k-- > 0;)
        if (family(g.order[k]) == fam) {
            g.order.insert(g.order.begin() + static_cast<std::ptrdiff_t>(k) + 1, row_key);
            return;
        }
    g.order.push_back(row_key);
}

bool skipped_main_line(const std::string& key) { return key == "gross" || key == "nett"; }

// Takes business i's lines into the grid: all of them, or, when a total
// would go beyond the largest amount, none (the business is then named).
void take_lines(StatementGrid& g, std::size_t i, const std::vector<reports::StatementLine>& lines) {
    std::map<std::string, std::int64_t> mine;
    std::int64_t left = 0, right = 0;
    for (const reports::StatementLine& l : lines) {
        const std::string row_key = std::string(1, l.side) + "|" + l.key;
        if (!add_checked(mine[row_key], l.amount)) throw std::runtime_error(kTotalTooLarge);
        if (l.level == 0 && !skipped_main_line(l.key) && !add_checked(l.side == 'L' ? left : right, l.amount))
            throw std::runtime_error(kTotalTooLarge);
    }
    std::int64_t difference = right;
    if (!add_checked(difference, -left)) throw std::runtime_error(kTotalTooLarge);
    std::map<std::string, std::int64_t> totals;
    for (const auto& [row_key, amount] : mine) {
        auto it = g.row_totals.find(row_key);
        std::int64_t sum = it == g.row_totals.end() ? 0 : it->second;
        if (!add_checked(sum, amount)) throw std::runtime_error(kTotalTooLarge);
        totals[row_key] = sum;
    }
    std::int64_t lt = g.left_total, rt = g.right_total, dt = g.difference_total;
    if (!add_checked(lt, left) || !add_checked(rt, right) || !add_checked(dt, difference))
        throw std::runtime_error(kTotalTooLarge);
    for (const reports::StatementLine& l : lines) {
        const std::string row_key = std::string(1, l.side) + "|" + l.key;
        if (g.descs.count(row_key)) continue;
        g.descs[row_key] = {l.key, l.label, l.level, l.side};
        insert_row_key(g, row_key, l.level);
    }
    for (const auto& [row_key, sum] : totals) g.row_totals[row_key] = sum;
    g.amounts[i] = std::move(mine);
    g.left[i] = left;
    g.right[i] = right;
    g.left_total = lt;
    g.right_total = rt;
    g.difference_total = dt;
}

std::int64_t amount_of(const std::map<std::string, std::int64_t>& m, const std::string& row_key) {
    auto it = m.find(row_key);
    return it == m.end() ? 0 : it->second;
}

RRow grid_row(const std::string& label, int level, bool bold, std::int64_t total,
              const std::vector<std::int64_t>& values) {
    std::vector<std::string> cells{std::string(static_cast<std::size_t>(level) * 2, ' ') + label,
                                   format_paise(total, true)};
    for (std::int64_t v : values) cells.push_back(format_paise(v, true));
    return RRow(std::move(cells), level, bold);
}

// One side's lines under a heading row, then its total row.
void add_side(RSection& s, const StatementGrid& g, char side, const std::string& title, bool pl) {
    const std::size_t n = g.amounts.size();
    RRow head(std::vector<std::string>(n + 2), 0, true);
    head.cells[0] = title;
    head.band = true;
    s.rows.push_back(std::move(head));
    for (const std::string& row_key : g.order) {
        const LineDesc& d = g.descs.at(row_key);
        if (d.side != side) continue;
        if (pl && skipped_main_line(d.key)) continue;
        std::vector<std::int64_t> values(n);
        bool any = false;
        for (std::size_t i = 0; i < n; ++i) {
            values[i] = amount_of(g.amounts[i], row_key);
            any = any || values[i] != 0;
        }
        if (!any) continue;
        s.rows.push_back(grid_row(d.name, d.level + 1, d.level == 0, amount_of(g.row_totals, row_key), values));
    }
    RRow total = grid_row("Total " + title, 0, true, side == 'L' ? g.left_total : g.right_total,
                          side == 'L' ? g.left : g.right);
    total.band = true;
    s.rows.push_back(std::move(total));
}

// ---- summaries ------------------------------------------------------------------------

std::string profit_colours(std::int64_t net_profit) { return std::string("   ") + (net_profit < 0 ? 'r' : 'g'); }

std::vector<std::string> cells_of(const std::string& name, const std::vector<std::int64_t>& nine) {
    std::vector<std::string> cells{name};
    for (std::int64_t v : nine) cells.push_back(format_paise(v, true));
    return cells;
}

std::vector<std::int64_t> nine_of(const DimFigures& f) {
    return {f.income, f.expenses, f.nett_profit, f.assets, f.liabilities, f.cash_bank, f.stock, f.receivable, f.payable};
}

std::vector<std::int64_t*> nine_fields(DimFigures& f) {
    return {&f.income,      &f.expenses,  &f.nett_profit, &f.assets, &f.liabilities,
            &f.cash_bank,   &f.stock,     &f.receivable,  &f.payable};
}

void add_failures(RTable& t, const std::vector<std::string>& errors) {
    t.notes.insert(t.notes.end(), errors.begin(), errors.end());
}

// The group home's rows: the businesses read, then the total, whose name
// says which businesses it leaves out.
std::vector<mui::BusinessFigures> group_home_figures(const std::string& data_folder, Books& books, int from,
                                                     int to) {
    std::vector<std::string> errors;
    std::vector<mui::BusinessFigures> out;
    for (const BusinessFigures& f : group_figures(data_folder, books, from, to, &errors)) {
        mui::BusinessFigures r;
        r.member = f.is_business != 0 ? 1 : 0;
        r.name = f.name;
        r.income = f.income;
        r.expenses = f.expenses;
        r.gross_profit = f.gross_profit;
        r.net_profit = f.net_profit;
        r.assets = f.assets;
        r.liabilities = f.liabilities;
        r.cash_bank = f.cash_bank;
        r.stock = f.stock;
        r.receivable = f.receivable;
        r.payable = f.payable;
        r.difference = f.difference;
        r.folder = f.path;
        out.push_back(std::move(r));
    }
    if (!errors.empty()) {
        std::string names;
        for (const std::string& e : errors) names += (names.empty() ? "" : "; ") + e;
        out.back().name = partial_label(out.back().name, true) + " (not read: " + names + ")";
    }
    return out;
}

}  // namespace

RTable group_report(const std::string& data_path, Books& books, const std::string& kind, int from, int to) {
    const bool bs = kind == "bs";
    RTable t;
    t.title = titled(bs ? "Group Balance Sheet" : "Group Profit & Loss", group_name(books));
    t.subtitle = bs ? "as at " + date_text(to) : period_text(from, to);
    const std::vector<Member> list = group_members(data_path, books);
    const std::size_t n = list.size();
    StatementGrid g;
    g.amounts.resize(n);
    g.left.assign(n, 0);
    g.right.assign(n, 0);
    std::size_t not_read = 0;
    for (std::size_t i = 0; i < n; ++i) {
        try {
            read_member(books, list[i], [&](const Member&, Books& b) {
                // The balance sheet values the stock on the day before the
                // period and on its last day: both in one walk over the lines.
                if (bs && b.company.books_from < from) reports::prefetch_stock(b, {add_days(from, -1), to});
                take_lines(g, i, reports::pl_figures(b, bs ? "bs" : "pl", from, to));
            });
        } catch (const std::exception& e) {
            t.notes.push_back(list[i].name + ": " + e.what());
            ++not_read;
        }
    }

    RSection s;
    s.headers = {"Particulars", partial_label("Total", not_read > 0)};
    s.widths = {6, 3};
    s.align = "lr";
    for (const Member& m : list) {
        s.headers.push_back(short_name(m.name));
        s.widths.push_back(3);
        s.align += 'r';
    }
    if (bs) {
        add_side(s, g, 'L', "Liabilities", false);
        add_side(s, g, 'R', "Assets", false);
        std::vector<std::int64_t> diff(n);
        bool off = false;
        for (std::size_t i = 0; i < n; ++i) {
            diff[i] = g.right[i] - g.left[i];  // checked as the lines were taken
            off = off || diff[i] != 0;
        }
        if (off) s.rows.push_back(grid_row("Difference in opening balances", 0, false, g.difference_total, diff));
    } else {
        add_side(s, g, 'R', "Income", false);
        add_side(s, g, 'L', "Expenses", true);
        for (const char* key : {"gross", "nett"}) {
            const std::string row_key = std::string("L|") + key;
            std::vector<std::int64_t> values(n);
            for (std::size_t i = 0; i < n; ++i) values[i] = amount_of(g.amounts[i], row_key);
            RRow r = grid_row(key[0] == 'g' ? "Gross Profit" : "Nett Profit", 0, true, amount_of(g.row_totals, row_key),
                              values);
            r.band = key[0] == 'n';
            s.rows.push_back(std::move(r));
        }
    }
    t.sections.push_back(std::move(s));
    if (n > 1)
        t.notes.push_back(std::to_string(n) +
                          " businesses. Money one business owes another (inter-business) is included in both.");
    if (not_read) t.notes.push_back(partial_note(not_read));
    return t;
}

RSection figures_section(const std::string& first) {
    return RSection({first, "Income", "Expenses", "Net Profit", "Assets", "Liabilities", "Cash & Bank", "Stock",
                     "Receivable", "Payable"},
                    {5, 2, 2, 2, 2, 2, 2, 2, 2, 2}, "lrrrrrrrrr");
}

std::vector<std::string> figure_cells(const DimFigures& f) { return cells_of(f.name, nine_of(f)); }

std::vector<std::string> figure_cells(const BusinessFigures& f) {
    return cells_of(f.name, {f.income, f.expenses, f.net_profit, f.assets, f.liabilities, f.cash_bank, f.stock,
                             f.receivable, f.payable});
}

RTable business_summary(const std::string& data_path, Books& books, int from, int to) {
    RTable t;
    t.title = titled("Business-wise Summary", group_name(books));
    t.subtitle = period_text(from, to);
    RSection s = figures_section("Business");
    std::vector<std::string> errors;
    for (const BusinessFigures& f : group_figures(data_path, books, from, to, &errors)) {
        if (f.is_business != 0) {
            RRow r(figure_cells(f));
            r.colours = profit_colours(f.net_profit);
            s.rows.push_back(std::move(r));
            continue;
        }
        std::vector<std::string> cells = figure_cells(f);
        cells[0] = partial_label(cells[0], !errors.empty());
        s.set_total(std::move(cells));
    }
    t.sections.push_back(std::move(s));
    add_failures(t, errors);
    t.notes.push_back(
        "Each business as a whole (all its branches and tenders). Open a business from Select Company for its own "
        "books.");
    if (!errors.empty()) t.notes.push_back(partial_note(errors.size()));
    return t;
}

RTable dims_report(const std::string& data_path, Books& books, const std::string& kind, int from, int to) {
    const bool tender = kind == "Tender";
    RTable t;
    t.title = titled(std::string(tender ? "Tender-wise" : "Branch-wise") + " - all businesses", group_name(books));
    t.subtitle = period_text(from, to);
    RSection s = figures_section(tender ? "Business / Tender" : "Business / Branch");
    DimFigures total;
    total.name = kGroupTotal;
    std::vector<std::string> errors;
    for_each_member(data_path, books, &errors, [&](const Member& m, Books& b) {
        std::vector<RRow> rows;
        RRow head(std::vector<std::string>(10), 0, true);
        head.cells[0] = m.name;
        head.band = true;
        rows.push_back(std::move(head));
        DimFigures mine;
        for (const DimFigures& f : reports::dim_summary(b, tender ? "Tender" : "Branch", from, to)) {
            if (f.id == 0) continue;
            if (f.id < 0 && f.income == 0 && f.expenses == 0 && f.assets == 0 && f.liabilities == 0) continue;
            std::vector<std::string> cells = figure_cells(f);
            cells[0] = "  " + cells[0];
            RRow r(std::move(cells), 1, false);
            r.colours = profit_colours(f.nett_profit);
            rows.push_back(std::move(r));
            if (f.id < 0 && tender) continue;
            if (!add_all_checked(nine_fields(mine), nine_of(f))) throw std::runtime_error(kTotalTooLarge);
        }
        if (!add_all_checked(nine_fields(total), nine_of(mine))) throw std::runtime_error(kTotalTooLarge);
        for (RRow& r : rows) s.rows.push_back(std::move(r));
    });
    std::vector<std::string> cells = figure_cells(total);
    cells[0] = partial_label(tender ? "Total (all tenders)" : kGroupTotal, !errors.empty());
    s.set_total(std::move(cells));
    t.sections.push_back(std::move(s));
    add_failures(t, errors);
    t.notes.push_back(tender ? "Not in a tender: the business's entries without a tender (not in the total)."
                             : "Head Office: the business's entries without a branch.");
    if (!errors.empty()) t.notes.push_back(partial_note(errors.size()));
    return t;
}

void install_group_reports() {
    using reports::RQuery;
    reports::add_report_builder("grpbs", [](Books& b, const RQuery& q) {
        return group_report(data_path(), b, "bs", q.from, q.to);
    });
    reports::add_report_builder("grppl", [](Books& b, const RQuery& q) {
        return group_report(data_path(), b, "pl", q.from, q.to);
    });
    reports::add_report_builder("grpsum", [](Books& b, const RQuery& q) {
        return business_summary(data_path(), b, q.from, q.to);
    });
    reports::add_report_builder("grpdim", [](Books& b, const RQuery& q) {
        return dims_report(data_path(), b, q.sub == "Tender" ? "Tender" : "Branch", q.from, q.to);
    });
    reports::add_report_builder("partyall", [](Books& b, const RQuery& q) {
        return party_report(data_path(), b, b.ledger_name(q.id), q.from, q.to);
    });
    reports::add_report_builder("grpparty", [](Books& b, const RQuery& q) {
        return parties_report(data_path(), b, q.to);
    });
    reports::add_report_builder("grpitem", [](Books& b, const RQuery& q) {
        return items_report(data_path(), b, q.to);
    });
    reports::add_report_builder("grpbuy", [](Books& b, const RQuery& q) {
        return buyers_report(data_path(), b, q.from, q.to);
    });
    reports::add_report_preparer("business groups", prepare_group_figures);
    mui::group_hooks().business_figures = group_home_figures;
    classic::party_all_hook() = pick_party_all;
}

}  // namespace bgroup
