// One road for every report: run_report applies the query's place and the
// party regrouping, chart picks the builder of the key, and the table comes
// back completed. Also the drill-down link reader, the report menu and its
// titles, and the small reports the dispatcher builds itself.
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>

#include "books/ledger_edges.h"
#include "foundation/util.h"
#include "reports/dashboard.h"
#include "reports/lists_flows.h"
#include "reports/report.h"
#include "reports/stock_reports.h"

namespace reports {

// ---- party regrouping ---------------------------------------------------------

PartyRegroup::PartyRegroup(Books& books, int from, int to) : books_(books) {
    // The setting counts as on when it was never stored. An early return here or below leaves
    // moved_ empty, so the destructor then has nothing to undo.
    if (books.get_meta("f_party_bal", "1") != "1") return;
    const Group* dr = books.group_by_name("Sundry Debtors");
    const Group* cr = books.group_by_name("Sundry Creditors");
    if (!dr || !cr) return;
    const std::int64_t dr_id = dr->id, cr_id = cr->id;
    // The reference is read only inside the loop, which changes nothing but the grp field of
    // ledgers; masters_changed waits until the loop is over.
    const TotalsMap& totals = period_totals(books, from, to);
    for (std::size_t i = 0; i < books.ledgers.size(); ++i) {
        Ledger& l = books.ledgers[i];
        // Only ledgers directly under one of the two groups are considered. One that sits in a
        // subgroup carries that subgroup's id and stays where it is.
        if (l.grp != dr_id && l.grp != cr_id) continue;
        std::int64_t bal;
        // The closing balance decides, with debit positive: opening 5,000 plus debit 2,000 less
        // credit 9,000 gives -2,000, so the party goes under creditors. A ledger without an entry
        // in the totals is judged by its opening balance alone.
        if (auto it = totals.find(l.id); it != totals.end())
            bal = it->second.opening + it->second.debit - it->second.credit;
        else
            bal = books.ledger_opening(l);
        // A settled party has no side, so it keeps the group it was given.
        if (bal == 0) continue;
        const std::int64_t want = bal > 0 ? dr_id : cr_id;
        if (l.grp != want) {
            // The old group is noted before it is overwritten. The ledger is remembered by its
            // position in the list, so no ledger may be inserted, removed or reordered while this
            // object lives.
            moved_.emplace_back(i, l.grp);
            l.grp = want;
        }
    }
    if (!moved_.empty()) books.masters_changed();
}

// Puts every moved ledger back, also when a report builder throws. The bounds check skips
// positions beyond the end of a list that has become shorter, and masters_changed is called again
// because the groups differ once more.
PartyRegroup::~PartyRegroup() {
    for (const auto& [pos, grp] : moved_)
        if (pos < books_.ledgers.size()) books_.ledgers[pos].grp = grp;
    if (!moved_.empty()) books_.masters_changed();
}

// Does one step of the period totals walk and passes on what that step returns; with the setting
// off it returns false without creating a walk. The period is taken only when the walk is created,
// so a caller must empty the optional before asking for other dates.
bool party_regroup_step(Books& books, std::optional<PeriodTotalsWalk>& walk, int from, int to) {
    if (!party_bal_on(books)) return false;
    LedgerEdgeReads edge_reads(books);
    if (!walk) walk.emplace(from, to);
    return walk->step(books);
}

// Remembers the working place without changing it; the destructor writes these two values back.
PlaceKeeper::PlaceKeeper(Books& books)
    : b(books), branch(books.working_branch), tender(books.working_tender) {}

// Delegating first matters: once the other constructor has finished, the object counts as built,
// so the destructor runs even if this body throws. A refused query therefore still leaves the old
// working place behind.
PlaceKeeper::PlaceKeeper(Books& books, const RQuery& q) : PlaceKeeper(books) {
    // Zero means the query names no place, so the working branch or tender stays in force.
    if (q.branch != 0) b.working_branch = q.branch;
    if (q.tender != 0) b.working_tender = q.tender;
    if (!b.scoped() || b.place_in_scope()) return;
    // A kept login reads inside its place: a query for another place is
    // refused, and a working place left wider than the scope narrows to it.
    if (q.branch != 0 || q.tender != 0) throw std::runtime_error("Your login sees " + b.scope_caption() + " only");
    // Reached only when the query named no place itself, so the narrowing replaces the leftover
    // working place and not something the user asked for.
    b.working_branch = b.scope_branch;
    b.working_tender = b.scope_tender;
}

PlaceKeeper::~PlaceKeeper() {
    b.working_branch = branch;
    b.working_tender = tender;
}

// ---- the built-in small reports -------------------------------------------------

namespace {

// Any sub other than "Tender" gives the branch form, an empty one included. Each figure row
// carries a link that parse_drill turns into a Profit & Loss for that place.
RTable dim_summary_table(Books& books, const RQuery& q) {
    const std::string kind = q.sub == "Tender" ? "Tender" : "Branch";
    RTable t;
    t.title = kind == "Branch" ? "Branch-wise Summary" : "Tender-wise Summary";
    t.subtitle = period_subtitle(books, q.from, q.to);
    RSection s({kind, "Income", "Expenses", "Net Profit", "Assets", "Liabilities", "Cash & Bank", "Stock",
                "Receivable", "Payable"},
               {5, 2, 2, 2, 2, 2, 2, 2, 2, 2}, "lrrrrrrrrr");
    for (const DimFigures& f : dim_summary(books, kind, q.from, q.to)) {
        std::vector<std::string> c{f.name};
        // The order must match the nine money headings above, since cells and headings are paired
        // by position only.
        for (std::int64_t v : {f.income, f.expenses, f.nett_profit, f.assets, f.liabilities, f.cash_bank,
                               f.stock, f.receivable, f.payable})
            c.push_back(format_paise(v, true));
        // Id 0 marks the grand total. It goes to the total line and gets neither a link nor a
        // colour.
        if (f.id == 0) {
            s.set_total(std::move(c));
            continue;
        }
        // Branch 7 gets the link "dimpl:B:7" and tender 7 gets "dimpl:T:7". The letter and the
        // colon after it are read by position in parse_drill, so both places must change together.
        RRow r(std::move(c), 0, false,
               std::string("dimpl:") + (kind == "Branch" ? "B:" : "T:") + std::to_string(f.id));
        // Three blanks pass over the name, income and expenses; the fourth character belongs to
        // Net Profit. A profit of exactly zero is marked 'g'.
        r.colours = std::string("   ") + (f.nett_profit < 0 ? 'r' : 'g');
        s.rows.push_back(std::move(r));
    }
    t.sections.push_back(std::move(s));
    t.notes.push_back(
        "Enter on a line: its Profit & Loss; from there its Balance Sheet and every ledger. Head Office = "
        "entries "
        "without a branch.");
    return t;
}

// Lists the history rows of the period, newest id first. The limit keeps the latest 5000, so in a
// longer trail the oldest entries of the period drop out.
RTable audit_trail(Books& books, const RQuery& q) {
    RTable t;
    t.title = "Audit Trail";
    t.subtitle = period_subtitle(books, q.from, q.to);
    RSection s({"When", "User", "What", "Done", "Name", "Details"}, {3, 2, 2, 2, 4, 5}, "llllll");
    char lo[32], hi[32];
    // Dates are whole numbers in year, month, day order: 20240401 gives 2024, 4 and 1, written as
    // "2024-04-01" to be compared with the stored stamps as text.
    std::snprintf(lo, sizeof lo, "%04d-%02d-%02d", q.from / 10000, q.from / 100 % 100, q.from % 100);
    // The tail " 99" sorts after any hour, so a stamp like "2025-03-31 18:20" still falls within a
    // period ending that day. With the bare date as the upper bound, the last day's entries would
    // be lost.
    std::snprintf(hi, sizeof hi, "%04d-%02d-%02d 99", q.to / 10000, q.to / 100 % 100, q.to % 100);
    db::Statement st(
        books.db,
        "SELECT ts, COALESCE(user,''), COALESCE(kind,''), COALESCE(action,''), COALESCE(name,''), "
        "COALESCE(info,'') FROM history WHERE ts>=? AND ts<=? ORDER BY id DESC LIMIT 5000");
    st.bind_text(lo).bind_text(hi);
    while (st.step()) {
        std::string user = db::column_text(st, 1);
        if (user.empty()) user = "(no login)";
        s.rows.emplace_back(std::vector<std::string>{db::column_text(st, 0), user, db::column_text(st, 2),
                                                     db::column_text(st, 3), db::column_text(st, 4),
                                                     db::column_text(st, 5)});
    }
    t.sections.push_back(std::move(s));
    t.notes.push_back(
        "Kept in the company's data on this PC. With company login on, every line shows the user who did "
        "it.");
    return t;
}

RTable chart_of_accounts(Books& books, const RQuery& q) {
    RTable t;
    t.title = "Chart of Accounts";
    t.subtitle = books.company.name;
    RSection s({"Name", "Under", "Opening Balance"}, {6, 4, 2}, "llr");
    // Room for one row per group and ledger. This is capacity only, so coa_rows may add fewer or
    // more.
    s.rows.reserve(books.groups.size() + books.ledgers.size());
    coa_rows(books, s, q, 0, 0);
    t.sections.push_back(std::move(s));
    return t;
}

// Always shows one whole financial year, the one that holds q.to; q.from is not used.
RTable depreciation_table(Books& books, const RQuery& q) {
    // Joins the year of q.to with the month and day on which the company's year starts. With a 1
    // April start, 20250215 first gives 20250401, which is later than q.to, so the year steps back
    // to 20240401 and the end becomes 20250331.
    int start = q.to / 10000 * 10000 + books.company.fy_from % 10000;
    if (q.to < start) start -= 10000;
    const int end = add_days(start + 10000, -1);
    RTable t;
    t.title = "Depreciation Schedule";
    t.subtitle = books.company.name + "   " + date_text(start) + " to " + date_text(end);
    RSection s({"Asset", "Method", "Rate %", "Opening WDV", "Additions (180+ days)", "Additions (<180 days)",
                "Deletions", "Depreciation", "Closing WDV"},
               {4, 1, 1, 2, 2, 2, 2, 2, 2}, "lccrrrrrr");
    std::int64_t total = 0;
    const auto lines = books.depreciation_schedule(start, end);
    for (const DepreciationRow& d : lines) {
        // A row whose ledger is not found keeps its figures and only loses its name, method and
        // rate; every use of l below needs the null check.
        const Ledger* l = books.ledger_by_id(d.ledger);
        // Closing is opening plus both kinds of additions, less deletions and depreciation:
        // 100,000 + 20,000 + 10,000 - 5,000 - 15,000 = 110,000.
        s.rows.emplace_back(
            std::vector<std::string>{l ? l->name : "", l ? l->dep_method : "",
                                     l ? format_qty(l->dep_rate) : "", format_paise(d.opening_value, true),
                                     format_paise(d.additions_full, true),
                                     format_paise(d.additions_half, true), format_paise(d.disposals, true),
                                     format_paise(d.depreciation, true),
                                     format_paise(d.opening_value + d.additions_full + d.additions_half -
                                                      d.disposals - d.depreciation,
                                                  true)},
            0, false, link_key("ledger", d.ledger));
        total += d.depreciation;
    }
    // The hint fills the first of nine cells, keeping the row as wide as the headings.
    if (lines.empty())
        s.rows.emplace_back(std::vector<std::string>{
            "No asset has depreciation on (Fixed Assets ledger > Activate depreciation = Yes)", "", "", "",
            "", "", "", "", ""});
    s.set_total({"Total", "", "", "", "", "", "", format_paise(total, true), ""});
    t.sections.push_back(std::move(s));
    return t;
}

// Reports of subsystems this build does not hold, by key.
const char* missing_subsystem(const std::string& key) {
    // chart asks here only after the registered builders, so adding a builder for one of these
    // keys is enough to replace the "not available" page. A null answer means the key is not
    // listed.
    static const std::map<std::string, const char*> names = {
        {"grpbs", "Business groups"},
        {"grppl", "Business groups"},
        {"partyall", "Business groups"},
        {"grpsum", "Business groups"},
        {"grpparty", "Business groups"},
        {"grpitem", "Business groups"},
        {"grpbuy", "Business groups"},
        {"grpdim", "Business groups"},
        {"tpstmt", "Tenders"},
        {"tenderreg", "Tenders"},
        {"gstr1", "GST compliance"},
        {"gstr3b", "GST compliance"},
        {"gstr1sec", "GST compliance"},
        {"cmp08", "GST compliance"},
        {"salreg", "Payroll"},
    };
    auto it = names.find(key);
    return it == names.end() ? nullptr : it->second;
}

// The map lives inside the function so that it is built on first use. Code that registers a
// builder during static initialisation in another source file therefore finds it ready.
std::map<std::string, ReportBuilder>& added_builders() {
    static std::map<std::string, ReportBuilder> builders;
    return builders;
}

}  // namespace

// A second builder for the same key replaces the first. Keys that chart tests by name, such as
// "bs", are matched before this map is read, so a builder added for them is not reached.
void add_report_builder(const std::string& key, ReportBuilder builder) { added_builders()[key] = std::move(builder); }

RTable not_available(const std::string& name) {
    RTable t;
    t.title = name;
    t.notes.push_back(name + " is not available in this build yet");
    return t;
}

// Picks the builder and nothing more: the login's scope, the working place, the regrouping and the
// labels are handled in run_report, so a direct call goes without them. The order of the tests
// matters at the end, where built-in keys come before added builders and those before the missing
// subsystems.
RTable chart(Books& books, const RQuery& q) {
    const std::string& k = q.key;
    if (k == "bs") return balance_sheet(books, q);
    if (k == "pl") return profit_loss(books, q);
    if (k == "dimsum") return dim_summary_table(books, q);
    if (k == "audit") return audit_trail(books, q);
    if (k == "tb") return trial_balance(books, q);
    if (k == "group") return group_summary(books, q);
    if (k == "ledger") return ledger_vouchers(books, q);
    if (k == "daybook") return day_book(books, q);
    if (k == "register") return register_by_month(books, q);
    if (k == "lmonth") return ledger_monthly(books, q);
    if (k == "cashbank") return cash_bank_summary(books, q);
    if (k == "receivable") return bills_outstanding(books, q, true);
    if (k == "payable") return bills_outstanding(books, q, false);
    if (k == "coa") return chart_of_accounts(books, q);
    if (k == "dep") return depreciation_table(books, q);
    if (k == "cashflow") return cash_flow_summary(books, q);
    if (k == "cfproj") return cash_flow_projection(books, q);
    if (k == "fundsflow") return funds_flow(books, q);
    if (k == "budget") return budget_variance(books, q);
    if (k == "budgets") return budgets_report(books);
    if (k == "interest") return interest_calculation(books, q);
    if (k == "interestlist") return interest_ledgers(books, q);
    if (k == "stats") return statistics(books, q);
    if (k == "exceptions") return exception_reports(books, q);
    if (k == "items") return stock_items_report(books, q);
    if (k == "vtypes") return voucher_types_report(books);
    if (k == "ledgers") return ledgers_report(books, q);
    if (k == "stock") return stock_summary(books, q);
    if (k == "godown") return godown_summary(books, q);
    if (k == "item") return stock_item_vouchers(books, q);
    if (k == "profit") return item_gross_profit(books, q);
    // One builder serves four pending lists; the voucher type and the last flag tell orders from
    // delivery and receipt notes.
    if (k == "so_os") return orders_outstanding(books, q, "Sales Order", false);
    if (k == "po_os") return orders_outstanding(books, q, "Purchase Order", false);
    if (k == "dn_os") return orders_outstanding(books, q, "Delivery Note", true);
    if (k == "rn_os") return orders_outstanding(books, q, "Receipt Note", true);
    if (k == "history") return history_report(books, q);
    if (k == "dashboard") return dashboard(books, q);
    if (k == "ratio") return ratio_analysis(books, q);
    if (k == "ccsum" || k == "cc") return cost_centre_summary(books, q);
    if (k == "paysheet" || k == "payslip") return pay_sheet(books, q);
    if (auto added = added_builders().find(k); added != added_builders().end()) return added->second(books, q);
    if (const char* missing = missing_subsystem(k)) {
        // The subsystem's name stays in the note while the title becomes the plain report title:
        // "gstr1" is headed "GSTR-1" and its note speaks of "GST compliance (GSTR-1)".
        RTable t = not_available(std::string(missing) + " (" + report_title(k) + ")");
        t.title = report_title(k);
        return t;
    }
    // An unknown key yields a titled table without sections instead of an exception. Menu keys
    // that no test above names, such as "itcreg", also end here unless a builder was added for
    // them.
    RTable t;
    t.title = "Unknown report";
    return t;
}

// Returns the text of the refusal, or an empty string when the report may run. It changes nothing
// and does not throw; run_report turns the text into an exception.
std::string scope_refusal(const Books& books, const std::string& key) {
    // Reports of whole businesses or of the company's own dealings, with no
    // form for one branch or tender.
    static const std::set<std::string> whole = {"grpbs",   "grppl",   "partyall", "grpsum",    "grpdim",
                                                "grpparty", "grpitem", "grpbuy",   "stattrack", "audit"};
    if (!books.scoped() || !whole.count(key)) return {};
    return "Your login sees " + books.scope_caption() + " only: " + report_title(key) +
           " is kept to logins of the whole company";
}

RTable run_report(Books& books, const RQuery& q) {
    if (const std::string refused = scope_refusal(books, q.key); !refused.empty()) throw std::runtime_error(refused);
    static const std::set<std::string> regroup = {"tb",      "bs", "receivable", "group",   "ratio",
                                                  "payable", "pl", "fundsflow",  "cashflow"};
    static const std::set<std::string> no_caption = {"grpbs",  "dimsum",  "partyall", "grppl",     "grpdim",
                                                     "grpsum", "grpitem", "grpparty", "stattrack", "grpbuy"};
    // These locals are undone in reverse order when the function ends or throws. The place is set
    // before the regrouping, so the balances that choose a party's group are read with that place
    // in force.
    ReportRun run;
    LedgerEdgeReads edge_reads(books);
    PlaceKeeper place(books, q);
    RTable t;
    {
        // The inner block ends the regrouping as soon as the table is built, while the working
        // place stays set because label_report still reads it. The pointer stays empty for reports
        // that need no regrouping.
        std::unique_ptr<PartyRegroup> rg;
        if (regroup.count(q.key)) rg = std::make_unique<PartyRegroup>(books, q.from, q.to);
        t = chart(books, q);
    }
    label_report(books, q, t, !no_caption.count(q.key));
    return t;
}

// Stamps the table with the query it answers. The caption comes from the working place and not
// from q, so it also shows a place narrowed by the login; call this before the PlaceKeeper goes.
void label_report(Books& books, const RQuery& q, RTable& t, bool place_caption) {
    t.key = q.key;
    t.id = q.id;
    t.from = q.from;
    t.to = q.to;
    if ((books.working_branch != 0 || books.working_tender != 0) && place_caption)
        t.subtitle += "   |   " + books.place_caption();
}

// ---- drill-down links -------------------------------------------------------------

namespace {

// A decimal number at the start (blanks and a sign allowed); 0 when none.
std::int64_t leading_number(const std::string& s) {
    // Reading stops at the first character that is no digit, so "42:7" gives 42. A number too
    // large for the type is clamped to its limit.
    return std::strtoll(s.c_str(), nullptr, 10);
}

}  // namespace

// Builds the next query from a clicked link. Period, place, column choices and names carry over
// from the current one, while id and sub start fresh. Nothing is rejected here; a link of an
// unknown kind becomes a key that chart answers with "Unknown report".
RQuery parse_drill(const RQuery& cur, const std::string& link) {
    RQuery q;
    q.from = cur.from;
    q.to = cur.to;
    q.branch = cur.branch;
    q.tender = cur.tender;
    q.c_open = cur.c_open;
    q.c_trans = cur.c_trans;
    q.c_net = cur.c_net;
    q.c_close = cur.c_close;
    q.names = cur.names;
    // Tested before the colon, so the text after the tilde may itself hold colons.
    // "register~Credit Note" gives the key "register" and the sub "Credit Note".
    if (auto tilde = link.find('~'); tilde != std::string::npos) {
        q.key = link.substr(0, tilde);
        q.sub = link.substr(tilde + 1);
        return q;
    }
    const auto colon = link.find(':');
    // Without a colon the position is npos, and substr then takes the whole link as the kind.
    const std::string kind = link.substr(0, colon);
    const std::string rest = colon == std::string::npos ? std::string() : link.substr(colon + 1);
    q.key = kind;
    if (kind == "daybook") {
        // The locals start at zero because sscanf leaves untouched whatever it does not reach; a
        // date still zero keeps the current period. "daybook:0:20240501:20240531:Sales" sets both
        // dates and the sub "Sales".
        long long id = 0;
        int f = 0, t = 0;
        char text[128] = "";
        // The width 127 leaves one byte for the closing zero, so longer text is cut. The last
        // field runs to the line end and may contain blanks and colons.
        std::sscanf(rest.c_str(), "%lld:%d:%d:%127[^\n]", &id, &f, &t, text);
        q.id = id;
        if (f) q.from = f;
        if (t) q.to = t;
        q.sub = text;
    } else if (kind == "dimpl") {
        if (rest.size() < 2) {
            q.tender = 0;
        } else {
            // Skips the letter and its colon: "T:4" gives tender 4. Only the place named by the
            // letter changes, so a branch already chosen stays while one drills into a tender, and
            // the other way round.
            const std::int64_t n = rest.size() > 2 ? leading_number(rest.substr(2)) : 0;
            (rest[0] == 'B' ? q.branch : q.tender) = n;
        }
        q.key = "pl";
    } else if (kind == "ledgerv") {
        // This kind goes straight to the vouchers, usually with its own dates:
        // "ledgerv:12:20240601:20240630" opens ledger 12 for June. A plain "ledger" link stops at
        // the monthly page first.
        long long id = 0;
        int f = 0, t = 0;
        std::sscanf(rest.c_str(), "%lld:%d:%d", &id, &f, &t);
        q.id = id;
        if (f) q.from = f;
        if (t) q.to = t;
        q.key = "ledger";
    } else {
        q.id = leading_number(rest);
        // The link kind and the report key differ here: in chart, "ledger" means the voucher list
        // and "lmonth" the monthly page.
        if (kind == "ledger") q.key = "lmonth";
    }
    return q;
}

// ---- report menu and titles ----------------------------------------------------------

const std::vector<MenuEntry>& report_menu() {
    // Each row holds title, key, sub and menu heading. Several rows may share a key and differ by
    // sub, as the registers do; their order counts, since report_title takes the first.
    static const std::vector<MenuEntry> list = {
        {"Balance Sheet", "bs", "", "Reports"},
        {"Profit & Loss A/c", "pl", "", "Reports"},
        {"Branch-wise Summary", "dimsum", "Branch", "Reports"},
        {"Tender-wise Summary", "dimsum", "Tender", "Reports"},
        {"Group Balance Sheet", "grpbs", "", "Reports"},
        {"Group Profit & Loss", "grppl", "", "Reports"},
        {"Party in all Businesses", "partyall", "", "Reports"},
        {"Salary Register", "salreg", "", "Reports"},
        {"Audit Trail", "audit", "", "Reports"},
        {"Statutory Tracker (GST, TDS, TCS, PF, ESI)", "stattrack", "", "Reports"},
        {"Tender Register", "tenderreg", "", "Reports"},
        {"ITC Register (GSTR-2B)", "itcreg", "", "Reports"},
        {"Business-wise Summary", "grpsum", "", "Reports"},
        {"Branch-wise (all businesses)", "grpdim", "Branch", "Reports"},
        {"Tender-wise (all businesses)", "grpdim", "Tender", "Reports"},
        {"All Parties (all businesses)", "grpparty", "", "Reports"},
        {"All Items (all businesses)", "grpitem", "", "Reports"},
        {"Who Bought What (all businesses)", "grpbuy", "", "Reports"},
        {"Stock Summary", "stock", "", "Reports"},
        {"Ratio Analysis", "ratio", "", "Reports"},
        {"Trial Balance", "tb", "", "Display"},
        {"Day Book", "daybook", "", "Display"},
        {"Cash/Bank Books", "cashbank", "", "Account Books"},
        {"Sales Register", "register", "Sales", "Account Books"},
        {"Purchase Register", "register", "Purchase", "Account Books"},
        {"Journal Register", "register", "Journal", "Account Books"},
        {"Payment Register", "register", "Payment", "Account Books"},
        {"Receipt Register", "register", "Receipt", "Account Books"},
        {"Contra Register", "register", "Contra", "Account Books"},
        {"Credit Note Register", "register", "Credit Note", "Account Books"},
        {"Debit Note Register", "register", "Debit Note", "Account Books"},
        {"Bills Receivable", "receivable", "", "Statements of Accounts"},
        {"Bills Payable", "payable", "", "Statements of Accounts"},
        {"Cost Centre Summary", "ccsum", "", "Statements of Accounts"},
        {"Interest Calculation", "interestlist", "", "Statements of Accounts"},
        {"Godown Summary", "godown", "", "Statements of Inventory"},
        {"Sales Order Outstanding", "so_os", "", "Statements of Inventory"},
        {"Purchase Order Outstanding", "po_os", "", "Statements of Inventory"},
        {"Sales Bills Pending (Delivery Notes)", "dn_os", "", "Statements of Inventory"},
        {"Purchase Bills Pending (Receipt Notes)", "rn_os", "", "Statements of Inventory"},
        {"Cash Flow", "cashflow", "", "Cash/Funds Flow"},
        {"Cash Flow Projection", "cfproj", "", "Cash/Funds Flow"},
        {"Funds Flow", "fundsflow", "", "Cash/Funds Flow"},
        {"Pay Sheet", "paysheet", "", "Payroll Reports"},
        {"Budgets", "budgets", "", "Statements of Accounts"},
        {"GSTR-1", "gstr1", "", "Statutory Reports"},
        {"GSTR-3B", "gstr3b", "", "Statutory Reports"},
        {"GST Correction Needed", "gstfix", "", "Statutory Reports"},
        {"GST Rate Setup", "gstsetup", "", "Statutory Reports"},
        {"Statistics", "stats", "", "Statements of Accounts"},
        {"Exception Reports", "exceptions", "", "Exception Reports"},
        {"Chart of Accounts", "coa", "", "List of Accounts"},
        {"List of Stock Items", "items", "", "List of Accounts"},
        {"List of Voucher Types", "vtypes", "", "List of Accounts"},
        {"List of Ledgers", "ledgers", "", "List of Accounts"},
        {"CMP-08 (Composition)", "cmp08", "", "Statutory Reports"},
        {"History", "history", "", "Tools"},
        {"Depreciation Schedule", "dep", "", "Tools"},
        {"Item-wise Gross Profit", "profit", "", "Tools"},
        {"Dashboard", "dashboard", "", "Tools"},
    };
    return list;
}

// The sub is not considered, so "register" gives "Sales Register" for every register. A key
// without a menu row, such as "payslip", is returned as it is.
std::string report_title(const std::string& key) {
    for (const MenuEntry& e : report_menu())
        if (e.key == key) return e.title;
    return key;
}

}  // namespace reports
