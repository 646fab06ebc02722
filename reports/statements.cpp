// The statements of the balance family: trial balance, group summary,
// balance sheet, profit and loss account and the cash and bank summary.
#include <stdexcept>

#include "foundation/util.h"
#include "reports/opening_difference.h"
#include "reports/report.h"

namespace reports {

std::string period_subtitle(Books& books, int from, int to) {
    return books.company.name + "  " + date_text(from) + " to " + date_text(to);
}

namespace {

std::string as_at(Books& books, int to) { return books.company.name + "  as at " + date_text(to); }

// An id the totals do not hold reads as opening, debit and credit of zero, so callers can look up
// a ledger or the Profit & Loss A/c without a test of their own.
LedgerTotals totals_of(const TotalsMap& totals, std::int64_t id) {
    auto it = totals.find(id);
    return it == totals.end() ? LedgerTotals{} : it->second;
}

// Balances are signed paise, debit positive and credit negative: opening 500, debit 200 and credit
// 900 give -200, a credit balance of 200. The statements below rely on this sign.
std::int64_t closing_of(const LedgerTotals& t) { return t.opening + t.debit - t.credit; }

// The two sides of a statement, each closed by its "Total" row, put into the table.
void put_sides(RTable& t, RSection left, std::int64_t left_total, RSection right, std::int64_t right_total) {
    // The totals are passed in, not added up from the rows, because a detailed side holds groups
    // and their parts and a sum of its rows would count money twice.
    left.set_total({"Total", format_paise(left_total, true)});
    right.set_total({"Total", format_paise(right_total, true)});
    t.sections.push_back(std::move(left));
    t.sections.push_back(std::move(right));
}

}  // namespace

// Adds the signed openings of the ledgers and the opening stock, which counts as a debit. Stock
// 1000, cash 500 and capital -1200 give 300: the debit openings are larger by 300. Zero means the
// openings agree.
std::int64_t opening_difference(Books& books) {
    std::int64_t sum = opening_stock(books, fy_start(books, books.company.books_from));
    for (const Ledger& l : books.ledgers) sum += l.opening;
    return sum;
}

// The sign only picks the word; the amount is printed without it. A difference of zero would be
// worded as "credit", so the statements here ask for the note only when the two sides differ.
std::string opening_difference_note(std::int64_t difference) {
    const std::string amount = format_paise(difference < 0 ? -difference : difference);
    return "Opening balances differ by " + amount + ": the " + (difference > 0 ? "debit" : "credit") +
           " openings are the larger - usually the owner's capital has no opening yet (give it one, or correct "
           "the openings)";
}

// Takes the whole difference into one capital ledger and returns its name, or an empty string when
// the openings already agree. The ledger is the first unreserved one under Capital Account in list
// order, or a new one when there is none.
std::string put_opening_difference_to_capital(Books& books) {
    const std::int64_t difference = opening_difference(books);
    if (difference == 0) return {};
    // Looked up before the search, so a missing group stops the work before anything is saved.
    const Group* capital = books.group_by_name("Capital Account");
    if (!capital) throw std::runtime_error("The group Capital Account is missing");
    Ledger owner;
    bool found = false;
    for (const Ledger& l : books.ledgers)
        if (!l.reserved && books.group_is_under(l.grp, "Capital Account")) {
            // This is a copy: the ledger in the list stays as it is until save_ledger is called
            // with the changed opening.
            owner = l;
            found = true;
            break;
        }
    if (!found) {
        owner.name = "Owner's Capital";
        // The search has just passed this name over, so a ledger that holds it is reserved or lies
        // under another group. Saving a second one would give two ledgers the same name.
        if (books.ledger_by_name(owner.name)) throw std::runtime_error("'Owner's Capital' is not under Capital Account");
        owner.grp = capital->id;
    }
    // The ledger's own opening is part of the sum, so taking the difference off it brings the sum
    // to zero. With a difference of 300 and an opening of -1200, the new opening is -1500.
    owner.opening -= difference;
    books.save_ledger(owner);
    return owner.name;
}

// The group tree fills both the rows and acc. The stock, profit and difference lines that follow
// must each reach acc as well, or the Grand Total would not match the rows above it.
RTable trial_balance(Books& books, const RQuery& q) {
    RTable t;
    t.title = "Trial Balance";
    t.subtitle = period_subtitle(books, q.from, q.to);
    const TotalsMap& totals = period_totals(books, q.from, q.to);
    const BalCols cols = BalCols::from_query(q);
    RSection s;
    cols.add_headers(s);
    BalTotals acc;
    tb_group_tree(books, s, cols, q, 0, totals, q.detailed, 0, acc, true);

    // Opening stock and the profit brought forward are both taken at the start of the financial
    // year that holds q.from, not at q.from itself.
    const int f = fy_start(books, q.from);
    if (const std::int64_t stock = opening_stock(books, f); stock != 0) {
        // The stock stands as an opening debit with no movement, so it closes at the same figure.
        const LedgerTotals lt{stock, 0, 0};
        s.rows.emplace_back(cols.cells("Opening Stock", lt), 0, true, "stock:0");
        acc.add(lt);
    }
    std::int64_t v = 0;
    if (const Ledger* pl = books.ledger_by_name("Profit & Loss A/c")) v = closing_of(totals_of(totals, pl->id));
    // A profit is a positive figure here but a credit in the ledgers, hence v - w below. A ledger
    // balance of -100 and a profit of 400 brought forward give -500, a credit of 500. When v
    // equals w the line would be zero and is left out.
    const std::int64_t w = profit_brought_forward(books, f);
    if (v != w) {
        const LedgerTotals lt{v - w, 0, 0};
        s.rows.emplace_back(cols.cells("Profit & Loss A/c", lt), 0, true, "pl:0");
        acc.add(lt);
    }
    // Read before the difference is added, because the row, the note and the corrected totals all
    // need the two sides as they stood.
    const std::int64_t d = acc.closing_dr, c = acc.closing_cr;
    if (d != c) {
        // The row carries what the lighter side lacks: debits of 1000 against credits of 900 give
        // c - d = -100, a credit of 100.
        RRow r(cols.cells("Difference in opening balances", LedgerTotals{c - d, 0, 0}), 0, false);
        r.italic = true;
        s.rows.push_back(std::move(r));
        // The note takes the opposite sign, d - c, since it names the larger side while the row
        // fills the smaller one.
        t.notes.insert(t.notes.begin(), opening_difference_note(d - c));
        // The totals are set by hand: the opening moves by the signed difference and the lighter
        // closing side is raised to the heavier. With 1000 against 900, closing_cr becomes 1000
        // and both sides agree.
        acc.opening += c - d;
        if (c - d > 0)
            acc.closing_dr = c;
        else
            acc.closing_cr = d;
    }
    s.set_total(balance_total_row(cols, "Grand Total", acc));
    t.sections.push_back(std::move(s));
    return t;
}

RTable group_summary(Books& books, const RQuery& q) {
    RTable t;
    t.title = "Group Summary";
    // An id that matches no group leaves the name in the subtitle empty and, further down, keeps
    // the closing stock line out.
    const Group* g = books.group_by_id(q.id);
    t.subtitle = (g ? g->name : std::string()) + "  " + date_text(q.from) + " to " + date_text(q.to);
    const TotalsMap& totals = period_totals(books, q.from, q.to);
    const BalCols cols = BalCols::from_query(q);
    RSection s;
    cols.add_headers(s);
    BalTotals acc;
    // Writes one line, indented by two blanks per level. Only a top-level line whose link starts
    // with 'g', the group links, is bold. The add flag is set for depth 0 alone, since a group's
    // figures already contain those of the lines beneath it.
    auto line = [&](const std::string& name, const LedgerTotals& lt, int depth, const std::string& link, bool add) {
        // All three figures must be zero to drop the line: debit 100 against credit 100 closes at
        // zero but still shows its movement.
        if (lt.opening == 0 && lt.debit == 0 && lt.credit == 0) return;
        s.rows.emplace_back(cols.cells(std::string(static_cast<std::size_t>(depth) * 2, ' ') + name, lt), depth,
                            depth == 0 && !link.empty() && link[0] == 'g', link);
        if (add) acc.add(lt);
    };
    // A lambda cannot call itself by name, so it is handed itself as the first argument.
    // Sub-groups come first, then the group's direct ledgers.
    auto walk = [&](auto& self, std::int64_t group, int depth) -> void {
        for (std::int64_t child : books.child_groups(group)) {
            line(group_display_name(books, child, q.names), books.group_totals(child, totals), depth,
                 link_key("group", child), depth == 0);
            // The limit of 64 levels ends the descent even if the parents of some groups form a
            // ring.
            if (q.detailed && depth < 64) self(self, child, depth + 1);
        }
        for (std::int64_t id : books.group_ledgers(group))
            line(books.ledger_display_name(id, q.names), totals_of(totals, id), depth, link_key("ledger", id),
                 depth == 0);
    };
    walk(walk, q.id, 0);
    if (const Group* sih = books.group_by_name("Stock-in-Hand"); sih && g) {
        // Stock belongs to this summary only when the group asked for is Stock-in-Hand or one that
        // contains it.
        if (sih->id == g->id || books.group_is_under(sih->id, g->name)) {
            const std::int64_t o = opening_stock(books, q.from), k = closing_stock_value(books, q.to);
            if (o != 0 || k != 0) {
                // The change in stock is shown as a movement so that the line closes at k: from
                // 500 to 800 is a debit of 300, from 800 to 500 a credit of 300.
                const LedgerTotals lt{o, k > o ? k - o : 0, o > k ? o - k : 0};
                s.rows.emplace_back(cols.cells("Closing Stock", lt), 0, true, "stock:0");
                acc.add(lt);
            }
        }
    }
    s.set_total(balance_total_row(cols, "Grand Total", acc));
    t.sections.push_back(std::move(s));
    return t;
}

RTable balance_sheet(Books& books, const RQuery& q) {
    RTable t;
    t.title = "Balance Sheet";
    t.subtitle = as_at(books, q.to);
    // Asks for the stock of both days in one call, the eve of the period and its last day. When
    // the books begin on or after q.from there is no eve to value.
    if (books.company.books_from < q.from) prefetch_stock(books, {add_days(q.from, -1), q.to});
    const TotalsMap& totals = period_totals(books, q.from, q.to);
    // Closing stock is not part of the ledger totals, so it has to be added by hand to each group
    // that should show it: Current Assets and Stock-in-Hand below.
    const std::int64_t cs = closing_stock_value(books, q.to);
    RSection liab({"Liabilities", ""}, {6, 2}, "lr");
    RSection assets({"Assets", ""}, {6, 2}, "lr");
    std::int64_t lt = 0, at = 0;
    const bool has_sih = books.group_by_name("Stock-in-Hand") != nullptr;

    // Adds the lines under a primary group. The sign turns a side's usual balance positive:
    // capital closing at -5000 prints as 5000 with sign -1. These rows never touch lt or at, which
    // count the primary groups only.
    auto tree = [&](auto& self, RSection& s, std::int64_t group, int depth, int sign) -> void {
        const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
        for (std::int64_t child : books.child_groups(group)) {
            const Group* g = books.group_by_id(child);
            std::int64_t b = closing_of(books.group_totals(child, totals));
            // Added before the zero test, so that the group still shows when stock is its only
            // content.
            if (g && g->name == "Stock-in-Hand") b += cs;
            if (b == 0) continue;
            RRow r({indent + (g ? g->name : std::string()), format_paise(b * sign, true)}, depth, false,
                   link_key("group", child));
            r.italic = !q.detailed;
            s.rows.push_back(std::move(r));
            if (q.detailed && depth < 64) self(self, s, child, depth + 1, sign);
        }
        for (std::int64_t id : books.group_ledgers(group)) {
            const std::int64_t b = closing_of(totals_of(totals, id));
            if (b == 0) continue;
            RRow r({indent + books.ledger_name(id), format_paise(b * sign, true)}, depth, false, link_key("ledger", id));
            r.italic = !q.detailed;
            s.rows.push_back(std::move(r));
        }
    };

    for (const Group& g : books.groups) {
        // Only primary groups of assets and liabilities are listed; incomes and expenses reach the
        // sheet as the nett profit below.
        if (g.parent != 0 || (g.nature != 'A' && g.nature != 'L')) continue;
        std::int64_t b = closing_of(books.group_totals(g.id, totals));
        if (g.name == "Current Assets") b += cs;
        if (b == 0 && !q.detailed) continue;
        const bool is_l = g.nature == 'L';
        RSection& s = is_l ? liab : assets;
        const std::int64_t amount = is_l ? -b : b;
        (is_l ? lt : at) += amount;
        s.rows.emplace_back(std::vector<std::string>{g.name, format_paise(amount, true)}, 0, true,
                            link_key("group", g.id));
        tree(tree, s, g.id, 1, is_l ? -1 : 1);
        // Without a Stock-in-Hand group the stock would be inside the Current Assets figure but in
        // none of the lines under it, so it gets a line of its own.
        if (g.name == "Current Assets" && cs != 0 && !has_sih)
            s.rows.emplace_back(std::vector<std::string>{"  Closing Stock", format_paise(cs, true)}, 1, false,
                                "stock:0");
    }
    const std::int64_t n = trading_figures(books, q.from, q.to).nett_profit;
    std::int64_t l = 0;
    if (const Ledger* pl = books.ledger_by_name("Profit & Loss A/c")) {
        const LedgerTotals x = totals_of(totals, pl->id);
        // The closing balance with its sign turned, so that a credit is positive like n and p:
        // opening -300 and debit 50 give 250.
        l = x.credit - x.opening - x.debit;
    }
    const std::int64_t p = profit_brought_forward(books, q.from);
    // This row stays on the liabilities side even for a loss, which then shows as a negative
    // amount and lowers that side's total.
    liab.rows.emplace_back(std::vector<std::string>{"Profit & Loss A/c", format_paise(n + l + p, true)}, 0, true,
                           "pl:0");
    if (q.detailed) {
        liab.rows.emplace_back(std::vector<std::string>{"  Opening Balance", format_paise(l + p, true)}, 1, false);
        liab.rows.emplace_back(std::vector<std::string>{"  Current Period", format_paise(n, true)}, 1, false, "pl:0");
    }
    lt += n + l + p;
    // The difference goes to the lighter side: assets of 900 against liabilities of 1000 give k =
    // -100, so 100 is added to the assets and both sides close at 1000.
    const std::int64_t k = at - lt;
    if (k != 0) {
        RRow r({"Difference in opening balances", format_paise(k < 0 ? -k : k, true)}, 0, false);
        r.italic = true;
        t.notes.insert(t.notes.begin(), opening_difference_note(k));
        if (k < 0) {
            assets.rows.push_back(std::move(r));
            at += -k;
        } else {
            liab.rows.push_back(std::move(r));
            lt += k;
        }
    }
    put_sides(t, std::move(liab), lt, std::move(assets), at);
    return t;
}

// Two accounts share one pair of sections: the trading account down to the band row, then the
// profit and loss part, which opens with the gross figure brought down.
RTable profit_loss(Books& books, const RQuery& q) {
    RTable t;
    t.title = "Profit & Loss A/c";
    t.subtitle = period_subtitle(books, q.from, q.to);
    const TradingFigures f = trading_figures(books, q.from, q.to);
    const TotalsMap& totals = period_totals(books, q.from, q.to);
    RSection dr({"Particulars", ""}, {6, 2}, "lr");
    RSection cr({"Particulars", ""}, {6, 2}, "lr");
    std::int64_t dsub = f.opening_stock + f.purchases + f.direct_expenses;
    std::int64_t csub = f.closing_stock + f.sales + f.direct_incomes;

    // Lists the primary groups of one nature, direct ones when gross is true, else indirect.
    // Incomes are credits and so negative; sign -1 prints them as positive amounts. In detail,
    // zero groups stay and their ledgers follow.
    auto group_rows = [&](RSection& s, char nature, bool gross, int sign) {
        std::vector<std::pair<std::int64_t, std::int64_t>> sums;
        primary_group_sums(books, nature, gross, totals, q.from, &sums);
        for (const auto& [gid, sum] : sums) {
            const std::int64_t amount = sign * sum;
            if (amount == 0 && !q.detailed) continue;
            const Group* g = books.group_by_id(gid);
            s.rows.emplace_back(std::vector<std::string>{g ? g->name : std::string(), format_paise(amount, true)}, 0,
                                true, link_key("group", gid));
            if (!q.detailed) continue;
            for (std::int64_t id : books.ledgers_under(gid)) {
                const LedgerTotals x = totals_of(totals, id);
                std::int64_t w = x.debit - x.credit;
                // The ledger's opening counts only when the books begin on or after q.from;
                // otherwise the line is the movement of the period alone.
                if (books.company.books_from >= q.from) w += x.opening;
                if (sign * w == 0) continue;
                s.rows.emplace_back(std::vector<std::string>{"  " + books.ledger_name(id), format_paise(sign * w, true)},
                                    1, false, link_key("ledger", id));
            }
        }
    };
    auto bold_row = [](RSection& s, const std::string& name, std::int64_t amount, const std::string& link = {}) {
        s.rows.emplace_back(std::vector<std::string>{name, format_paise(amount, true)}, 0, true, link);
    };

    if (f.opening_stock != 0) bold_row(dr, "Opening Stock", f.opening_stock, "stock:0");
    group_rows(dr, 'E', true, 1);
    group_rows(cr, 'I', true, -1);
    if (f.closing_stock != 0) bold_row(cr, "Closing Stock", f.closing_stock, "stock:0");
    const std::int64_t g = f.gross_profit;
    // The gross figure is written on the side that needs it to balance: 600 of costs against 900
    // of sales and stock is a profit of 300 on the debit side, and both sides come to 900.
    if (g < 0) {
        bold_row(cr, "Gross Loss c/o", -g);
        csub += -g;
    } else {
        bold_row(dr, "Gross Profit c/o", g);
        dsub += g;
    }
    while (dr.rows.size() < cr.rows.size()) dr.rows.emplace_back(std::vector<std::string>{"", ""});
    while (cr.rows.size() < dr.rows.size()) cr.rows.emplace_back(std::vector<std::string>{"", ""});
    // Both sides were just filled with blank rows to equal length, so the two band rows stand
    // level. The pairs hold pointers so that the rows go into dr and cr themselves, not into
    // copies.
    for (auto [s, v] : {std::pair<RSection*, std::int64_t>{&dr, dsub}, {&cr, csub}}) {
        RRow r({"", format_paise(v, true)}, 0, true);
        r.band = true;
        s->rows.push_back(std::move(r));
    }
    if (g < 0)
        bold_row(dr, "Gross Loss b/f", -g);
    else
        bold_row(cr, "Gross Profit b/f", g);
    group_rows(dr, 'E', false, 1);
    group_rows(cr, 'I', false, -1);
    // A profit closes the expense side; a loss goes to the income side with its sign turned, so it
    // prints as a positive amount.
    const std::int64_t p = f.nett_profit;
    if (p < 0)
        bold_row(cr, "Nett Loss", -p);
    else
        bold_row(dr, "Nett Profit", p);
    put_sides(t, std::move(dr), dsub, std::move(cr), csub);
    return t;
}

RTable cash_bank_summary(Books& books, const RQuery& q) {
    RTable t;
    t.title = "Cash/Bank Summary";
    t.subtitle = period_subtitle(books, q.from, q.to);
    const TotalsMap& totals = period_totals(books, q.from, q.to);
    const BalCols cols = BalCols::from_query(q);
    RSection s;
    cols.add_headers(s);
    BalTotals all;
    for (const char* block : {"Cash-in-Hand", "Bank Accounts", "Bank OD A/c"}) {
        // A position, not an iterator, because adding rows may move the vector's storage. The
        // block's heading is put in here later.
        const std::size_t start = s.rows.size();
        BalTotals acc;
        const Group* bg = books.group_by_name(block);
        if (!bg) continue;
        for (const Ledger& l : books.ledgers) {
            if (l.grp != bg->id && !books.group_is_under(l.grp, block)) continue;
            // If Bank OD A/c lies within Bank Accounts, its ledgers would otherwise be listed in
            // both blocks and counted twice in the Grand Total.
            if (std::string(block) == "Bank Accounts" && books.group_is_under(l.grp, "Bank OD A/c")) continue;
            const LedgerTotals x = totals_of(totals, l.id);
            s.rows.emplace_back(cols.cells("  " + books.ledger_display_name(l.id, q.names), x), 0, false,
                                link_key("ledger", l.id));
            acc.add(x);
            all.add(x);
        }
        // The heading carries the block's totals, which are known only after its ledgers are read,
        // so it is inserted above them. A block without ledgers gets no heading.
        if (s.rows.size() > start)
            s.rows.insert(s.rows.begin() + static_cast<std::ptrdiff_t>(start),
                          RRow(balance_total_row(cols, block, acc), 0, true));
    }
    s.set_total(balance_total_row(cols, "Grand Total", all));
    t.sections.push_back(std::move(s));
    return t;
}

}  // namespace reports
