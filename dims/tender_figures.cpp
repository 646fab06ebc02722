// The partners' view of a tender's profit for a period (profit in the books,
// the GST of its purchases, salaries, the amount to share and each partner's
// account and share), the Partner Statement built on it, and the Tender
// Register of every tender.
#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "books/books.h"
#include "dims/tender.h"
#include "dims/tender_sums.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "gst/itc.h"
#include "reports/report.h"

namespace dims {

namespace {

// Sets the working place for a computation and puts the caller's back on
// every way out.
class PlaceSwap {
public:
    // The initialisers copy the old place before the body overwrites it; setting the new place any
    // earlier would lose the one to restore.
    PlaceSwap(Books& books, std::int64_t branch, std::int64_t tender)
        : books_(books), branch_(books.working_branch), tender_(books.working_tender) {
        books.working_branch = branch;
        books.working_tender = tender;
    }
    // Runs on a throw as well as on a return. Nested swaps undo in reverse order, so each puts
    // back what it found.
    ~PlaceSwap() {
        books_.working_branch = branch_;
        books_.working_tender = tender_;
    }
    // A copy would put the old place back a second time, possibly while another swap is in force.
    PlaceSwap(const PlaceSwap&) = delete;
    PlaceSwap& operator=(const PlaceSwap&) = delete;

private:
    Books& books_;
    std::int64_t branch_, tender_;
};

std::string cell(std::int64_t paise) { return format_paise(paise, true); }

// Debits less credits of the ledger in the period, 0 when there is no
// ledger of that name.
Wide posted_to(Books& books, const char* name, int from, int to) {
    const Ledger* l = books.ledger_by_name(name);
    if (l == nullptr) return 0;
    const LedgerTotals t = books.ledger_totals(l->id, from, to);
    // Widened before subtracting, so two large totals can't overflow 64 bits.
    return Wide(t.debit) - t.credit;
}

// What the period's share postings put on the partner's ledger: his amounts
// in the vouchers that also touch the share or salary ledger.
std::int64_t posted_on_partner(Books& books, std::int64_t ledger, int from, int to) {
    const Ledger* shared = books.ledger_by_name(kProfitShared);
    const Ledger* salary = books.ledger_by_name(kPartnerSalary);
    // Entry amounts are signed, debits above zero and credits below, so a posted profit share of
    // 300 comes back as -300. EXISTS, unlike a join on the other entries, counts his entry once
    // even when the voucher touches both ledgers.
    const std::string sql =
        "SELECT COALESCE(SUM(e2.amount),0) FROM entries e2 JOIN vouchers v ON v.id=e2.voucher "
        "WHERE e2.ledger=?1 AND v.date>=?2 AND v.date<=?3 AND " +
        books.posting_filter("v") + " AND EXISTS (SELECT 1 FROM entries e WHERE e.voucher=v.id AND e.ledger IN (?4, ?5))";
    db::Statement st(books.db, sql);
    st.bind_int(ledger).bind_int(from).bind_int(to);
    // A ledger not made yet is bound as -1, an id meant to match no entry; with both missing the
    // sum is 0.
    st.bind_int(shared ? shared->id : -1).bind_int(salary ? salary->id : -1);
    return st.step() ? sqlite3_column_int64(st, 0) : 0;
}

// The row of dim_summary for the id; null when it has none.
const reports::DimFigures* row_of(const std::vector<reports::DimFigures>& rows, std::int64_t id) {
    // The result points into rows, so it is good only while that vector lives unchanged.
    for (const reports::DimFigures& r : rows)
        if (r.id == id) return &r;
    return nullptr;
}

std::string subtitle(Books& books, int from, int to) {
    return books.company.name + "  " + date_text(from) + " to " + date_text(to);
}

}  // namespace

// Dates are whole numbers of the form yyyymmdd, and the days play no part: 20240415 to 20240602
// gives 6 - 4 + 1 = 3 months, and 20240331 to 20240401 gives 2. A reversed range counts as 1.
int period_months(int from, int to) {
    const int months = 12 * (to / 10000 - from / 10000) + (to / 100 % 100 - from / 100 % 100) + 1;
    return months < 1 ? 1 : months;
}

std::int64_t share_of(std::int64_t amount, double pct) {
    // These two tests come first because NaN and infinity print as words, which the digit parsing
    // below can't read.
    if (std::isnan(pct) || amount == 0) return 0;
    if (std::isinf(pct)) return (pct > 0) == (amount > 0) ? kHeld : -kHeld;
    // The percentage as its six significant digits: digits x 10^exponent.
    char buf[64];
    // The sign is left out of the text and put back on the joined digits. Parsed with it, -1.25
    // would add its fraction the wrong way.
    std::snprintf(buf, sizeof buf, "%.5e", pct < 0 ? -pct : pct);
    char* end = nullptr;
    // For 12.5 the text is 1.25000e+01: whole 1, fraction 25000, exponent 1 - 5 = -4, so digits
    // are 125000. An amount of 1004 then gives 125500000 / 1000000 = 125.5, rounded to 126. Each
    // end + 1 steps over one character, the decimal sign and then the e.
    const long long mantissa_whole = std::strtoll(buf, &end, 10);      // the digit before the point
    const long long mantissa_frac = std::strtoll(end + 1, &end, 10);   // five digits after it
    const int exponent = static_cast<int>(std::strtol(end + 1, nullptr, 10)) - 5;
    Wide digits = Wide(mantissa_whole) * 100000 + mantissa_frac;
    if (pct < 0) digits = -digits;
    // share = amount x digits x 10^exponent / 100; |amount x digits| < 1e25,
    // so twelve more places still fit in 128 bits.
    Wide num = Wide(amount) * digits;
    Wide den = 100;
    if (exponent > 12) return num == 0 ? 0 : held(num > 0 ? Wide(kHeld) + 1 : -Wide(kHeld) - 1);
    if (exponent < -24) return 0;  // far below half a paisa of any amount
    // At most one of these loops runs. Scaling whole numbers keeps the value exact, so the
    // division is the one place where rounding happens.
    for (int i = 0; i < exponent; ++i) num *= 10;
    for (int i = 0; i < -exponent; ++i) den *= 10;
    return held(div_round(num, den));
}

std::string progress_text(std::int64_t billed, std::int64_t value) {
    if (value <= 0) return {};
    // Works in tenths of a percent: 1 billed of 3 gives 333, shown as 33.3%, and 1 of 2 gives 500,
    // shown as 50% since %g drops the trailing zero.
    const Wide tenths = div_round(Wide(billed) * 1000, value);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(held(tenths)) / 10.0);
    return std::string(buf) + "%";
}

namespace {

// Whether a login kept to a place may read the tender: its own tender, or a
// tender of its branch.
bool tender_in_scope(const Books& books, const Dim& d) {
    if (books.scope_tender != 0) return d.id == books.scope_tender;
    // A tender without a branch is compared as -1, because a scope_branch of 0 already means that
    // the login has no branch limit.
    if (books.scope_branch != 0) return (d.branch > 0 ? d.branch : -1) == books.scope_branch;
    return true;
}

}  // namespace

// Works in two places: first the tender's own, for its profit and GST, then the whole books, for
// the partners' ledgers. The shares come last, since they need the amount left after salaries.
TenderFigures tender_figures(Books& books, std::int64_t tender, int from, int to) {
    // require_tender throws first for an id that is no tender; the scope is checked before any
    // figure is read.
    if (!tender_in_scope(books, require_tender(books, tender)))
        throw std::runtime_error("Your login sees " + books.scope_caption() + " only");
    TenderFigures f;
    f.tender = tender;
    f.from = from;
    f.to = to;
    f.basis = tender_basis(books, tender);
    Wide profit = 0, itc = 0;
    {
        // The block ends this swap before the partners are read, so the tender's place doesn't
        // limit their ledgers.
        PlaceSwap place(books, books.scope_branch, tender);
        const std::vector<reports::DimFigures> rows = reports::dim_summary(books, "Tender", from, to);
        if (const reports::DimFigures* r = row_of(rows, tender)) profit = r->nett_profit;
        // Posting shares and salaries debits these ledgers and lowers the net profit. With 300
        // posted, 700 becomes 1000 again, so the profit to share doesn't shrink once it has been
        // posted.
        profit += posted_to(books, kProfitShared, from, to);
        profit += posted_to(books, kPartnerSalary, from, to);
        for (const gst::ItcLine& line : gst::itc_rows(books, from, to))
            if (line.status == "Eligible") itc += Wide(line.igst) + line.cgst + line.sgst + line.cess;
    }
    f.profit_books = held(profit);
    f.gst_itc = held(itc);
    // Taken from the two held figures, so the three amounts agree when printed together.
    f.profit_gst_cost = held(Wide(f.profit_books) - f.gst_itc);
    const std::int64_t base = f.basis == kBasisGstCost ? f.profit_gst_cost : f.profit_books;

    const int months = period_months(from, to);
    const std::vector<TenderPartner> partners = load_partners(books, tender);
    Wide salaries = 0;
    for (const TenderPartner& p : partners) salaries += Wide(months) * p.salary_month;
    f.salaries = held(salaries);
    // May turn negative: a profit of 20000 less salaries of 30000 leaves a loss of 10000 to share.
    f.to_share = held(Wide(base) - f.salaries);

    // Finds the partner who takes the remainder. The value partners.size() means that nobody
    // shares, and no index below ever equals it.
    std::size_t last_sharing = partners.size();
    for (std::size_t i = 0; i < partners.size(); ++i)
        if (!partners[i].salary_only) last_sharing = i;

    // Stays in force until the return, so each capital ledger is read whole, whatever place the
    // caller works in.
    PlaceSwap place(books, 0, 0);
    Wide shared = 0;
    for (std::size_t i = 0; i < partners.size(); ++i) {
        const TenderPartner& p = partners[i];
        PartnerFigures pf;
        pf.name = p.name;
        pf.ledger = p.ledger;
        const LedgerTotals t = books.ledger_totals(p.ledger, from, to);
        Wide put_in = t.credit, taken_out = t.debit;
        // The opening is a debit when positive, so it is subtracted to give a balance in the
        // partner's favour: opening -5000, credit 2000 and debit 1000 make 6000.
        Wide account = Wide(t.credit) - t.debit - t.opening;
        const std::int64_t posted = posted_on_partner(books, p.ledger, from, to);
        // Takes this period's postings back out, because the statement adds salary and share on
        // top and would count them twice. Postings of earlier periods stay in through the opening.
        account += posted;
        // A net credit was counted in put_in and a net debit in taken_out, so the correction goes
        // to that side: credits of 1300 with posted -300 leave 1000 put in.
        if (posted < 0)
            put_in += posted;
        else
            taken_out -= posted;
        pf.put_in = held(put_in);
        pf.taken_out = held(taken_out);
        pf.account = held(account);
        pf.salary = held(Wide(months) * p.salary_month);
        if (!p.salary_only) {
            // The last sharing partner gets what is left and not his percentage, so the shares add
            // up to to_share. At 33.3333 percent each, 100 paise split into 33, 33 and 34.
            if (i == last_sharing) {
                pf.share = held(Wide(f.to_share) - shared);
            } else {
                // Losses have their own percentages. A negative to_share gives negative shares,
                // which lower what is due.
                pf.share = share_of(f.to_share, f.to_share < 0 ? p.loss_pct : p.profit_pct);
                shared += pf.share;
            }
        }
        f.partners.push_back(pf);
    }
    return f;
}

reports::RTable partner_statement(Books& books, std::int64_t tender, int from, int to) {
    // Comes first so that a refusal, for a wrong id or a login's scope, leaves before any of the
    // table is built.
    const TenderFigures f = tender_figures(books, tender, from, to);
    reports::RTable t;
    t.title = "Partner Statement: " + require_tender(books, tender).name;
    t.subtitle = subtitle(books, from, to);

    reports::RSection profit({"", "Amount"}, {6, 3}, "lr");
    profit.caption = "The tender's profit";
    // Writes into profit by reference, so every call must come before that section is moved into
    // the table. Bold marks the profit line of the basis in use.
    auto line = [&](const std::string& text, std::int64_t amount, bool bold) {
        profit.rows.emplace_back(std::vector<std::string>{text, cell(amount)}, 0, bold);
    };
    line("Profit in the books (ITC claimed - GST not a cost)", f.profit_books, f.basis == kBasisBooks);
    line("GST paid on its purchases (ITC)", f.gst_itc, false);
    line("Profit with that GST as a cost (partners' view)", f.profit_gst_cost, f.basis == kBasisGstCost);
    line("Fixed salaries of partners", f.salaries, false);
    line(std::string(f.to_share < 0 ? "Loss" : "Profit") + " to share (" + f.basis + ")", f.to_share, true);
    t.sections.push_back(std::move(profit));

    reports::RSection people({"Partner", "Put in", "Taken out", "His account", "Salary", "Share", "Due to him"},
                             {5, 3, 3, 3, 3, 3, 3}, "lrrrrrr");
    people.caption = "Partners";
    for (const PartnerFigures& p : f.partners) {
        // The period's postings are already out of the account, so nothing counts twice: 6000 +
        // salary 3000 + share -1000 = 8000.
        const std::int64_t due = held(Wide(p.account) + p.salary + p.share);
        reports::RRow row({p.name, cell(p.put_in), cell(p.taken_out), cell(p.account), cell(p.salary), cell(p.share),
                           cell(due)},
                          0, false, reports::link_key("ledger", p.ledger));
        // One letter per column: six blanks, then the colour of the amount due. Zero counts as g.
        row.colours = std::string(6, ' ') + (due < 0 ? "r" : "g");
        people.rows.push_back(std::move(row));
    }
    t.sections.push_back(std::move(people));
    t.notes.push_back("Shared on: " + f.basis +
                      " (change it in Tender Partners). His account: Cr = owed to him (capital + expenses he paid - "
                      "drawings).");
    t.notes.push_back("Due to him = his account + salary + share; a minus means he owes the tender.");
    return t;
}

reports::RTable tender_register(Books& books, int from, int to) {
    reports::RTable t;
    t.title = "Tender Register";
    t.subtitle = subtitle(books, from, to);
    reports::RSection s({"Tender", "Work order", "Client", "Branch", "Value", "Billed", "Progress", "Expenses", "Profit",
                         "Receivable", "Deposit held", "Retention", "Status"},
                        {4, 3, 3, 2, 3, 3, 2, 3, 3, 3, 3, 3, 2}, "llllrrrrrrrrl");
    // Read once for all tenders, under the caller's working place; the swap further down covers
    // the deposit ledgers alone.
    const std::vector<reports::DimFigures> rows = reports::dim_summary(books, "Tender", from, to);
    // Deposits and retention are balances at the end date, so they run from the start of the books
    // and not from the report's first day.
    const int start = books.company.books_from;
    for (const Dim& d : books.dims_of_kind("Tender")) {
        // A tender outside the login's scope is left out silently, where tender_figures refuses
        // with a message.
        if (!tender_in_scope(books, d)) continue;
        // Stands in for a tender that the summary has no row for, so it is still listed, with
        // default figures. It must live as long as r is used.
        const reports::DimFigures none;
        const reports::DimFigures* r = row_of(rows, d.id);
        if (r == nullptr) r = &none;
        std::int64_t deposit = 0, retention = 0;
        {
            PlaceSwap place(books, 0, 0);
            const DepositLedgers held_by = deposit_ledgers(books, d.id);
            auto balance = [&](std::int64_t ledger) -> std::int64_t {
                if (ledger == 0) return 0;
                const LedgerTotals lt = books.ledger_totals(ledger, start, to);
                // A debit balance shows as positive: 50000 given and 20000 refunded leave 30000
                // held.
                return held(Wide(lt.opening) + lt.debit - lt.credit);
            };
            deposit = balance(held_by.security);
            retention = balance(held_by.retention);
        }
        std::string branch;
        if (d.branch != 0) {
            const Dim* b = books.dim_by_id(d.branch);
            // The cell stays empty for branch 0; an id that names no dim reads as head office.
            branch = b ? b->name : "Head Office";
        }
        // The profit is the summary's own. Posted shares and salaries are not added back here, so
        // it can differ from the Partner Statement.
        reports::RRow row({d.name, d.tender_no, d.client, branch, cell(d.value), cell(r->income),
                           progress_text(r->income, d.value), cell(r->expenses), cell(r->nett_profit),
                           cell(r->receivable), cell(deposit), cell(retention), d.status},
                          0, false, "dimpl:T:" + std::to_string(d.id));
        // Eight blanks skip the columns before Profit; adding or moving a column there means
        // changing this count.
        row.colours = std::string(8, ' ') + (r->nett_profit < 0 ? "r" : "g");
        s.rows.push_back(std::move(row));
    }
    t.sections.push_back(std::move(s));
    t.notes.push_back(
        "Billed = the tender's income in the period. Deposit held = security deposit / EMD not yet refunded; Retention "
        "= kept back by the client.");
    t.notes.push_back("Enter on a tender: its profit & loss.");
    return t;
}

}  // namespace dims
