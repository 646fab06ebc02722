// The report list: the catalogue of 33 cards in nine groups, its drawing with
// the period line and the hover border, and the opening of a card (the party
// chooser, the GSTR-2B import and the Modern viewer).
#include "ui/modern/report_list.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "app/app.h"
#include "app/joins.h"
#include "app/painter.h"
#include "app/theme.h"
#include "foundation/dates.h"
#include "gst/itc_form.h"
#include "quick/lists.h"
#include "reports/report.h"
#include "ui/classic/menu.h"
#include "ui/classic/navigation.h"
#include "ui/modern/look.h"
#include "ui/modern/mreport.h"

namespace mui {

namespace {

enum ReportListFont : int { kRlCaptionFont = 1, kRlHintFont = 2, kRlGroupFont = 3, kRlPeriodFont = 4 };

constexpr int kRlCardH = 70, kRlLineStep = 84, kRlGap = 16;

// The request of a card for the App's current period.
reports::RQuery period_query(App& app, const std::string& key, const std::string& sub, std::int64_t id) {
    reports::RQuery q;
    q.key = key;
    q.sub = sub;
    q.id = id;
    q.from = app.period_from;
    q.to = app.period_to;
    return q;
}

// "Party Statement": every party, then the chosen party's ledger in the viewer.
void choose_party(App& app) {
    const std::vector<quick::PartyRow> parties = quick::party_list(app.books, 99991231);
    if (parties.empty()) {
        app.show_message("No parties yet");
        return;
    }
    MenuRows rows;
    rows.reserve(parties.size());
    App* a = &app;
    for (const quick::PartyRow& r : parties) {
        const std::int64_t id = r.id;
        rows.push_back({r.name, [a, id] {
                            a->pop();
                            open_mreport(*a, period_query(*a, "ledger", "", id));
                        }});
    }
    app.push(classic::pick_list("Party Statement - choose the party", rows));
}

}  // namespace

const std::vector<ReportGroup>& report_catalogue() {
    static const std::vector<ReportGroup> groups = {
        {"Transactions",
         {{"Sale Report", "register", "Sales", "every sale invoice"},
          {"Purchase Report", "register", "Purchase", "every purchase bill"},
          {"Day Book", "daybook", "", "all entries day by day"},
          {"Cash & Bank Book", "cashbank", "", "money in and out"}}},
        {"Parties",
         {{"Party Statement", "party", "", "one party's ledger"},
          {"Receivables (ageing)", "receivable", "", "who owes you"},
          {"Payables (ageing)", "payable", "", "whom you owe"},
          {"All Parties", "ledgers", "", "list with balances"}}},
        {"GST",
         {{"GSTR-1", "gstr1", "", "outward supplies"},
          {"GSTR-3B", "gstr3b", "", "monthly summary"},
          {"GST Corrections", "gstfix", "", "entries to fix before filing"}}},
        {"Statutory and ITC",
         {{"Statutory Tracker", "stattrack", "", "GST, TDS, TCS, PF, ESI: due, paid, overdue"},
          {"ITC Register", "itcreg", "", "every purchase's ITC, matched with GSTR-2B"},
          {"Import GSTR-2B", "import2b", "", "the JSON from the GST portal"}}},
        {"Items and Stock",
         {{"Stock Summary", "stock", "", "quantity and value"},
          {"Item List", "items", "", "HSN, GST, stock"},
          {"Item-wise Profit", "profit", "", "gross profit by item"}}},
        {"Salary and Security",
         {{"Salary Register", "salreg", "", "month, gross, PF, ESI, TDS, net, paid on, through whom"},
          {"Audit Trail", "audit", "", "who saved, altered or deleted what, and when"}}},
        {"Branches & Tenders",
         {{"Branch-wise Summary", "dimsum", "Branch", "profit and balances by branch"},
          {"Tender-wise Summary", "dimsum", "Tender", "profit and balances by tender / site"},
          {"Tender Register", "tenderreg", "", "value, billed, progress, deposit, retention"}}},
        {"Business Group",
         {{"Group Balance Sheet", "grpbs", "", "all businesses: each and the total"},
          {"Group Profit & Loss", "grppl", "", "all businesses: each and the total"},
          {"Party in all Businesses", "partyall", "", "one party's balance in every business"},
          {"All Parties (all businesses)", "grpparty", "", "who owes how much, in which business"},
          {"All Items (all businesses)", "grpitem", "", "stock in every business"},
          {"Who Bought What", "grpbuy", "", "party > business / branch > items"}}},
        {"Business Status",
         {{"Profit & Loss", "pl", "", "income and expenses"},
          {"Balance Sheet", "bs", "", "assets and liabilities"},
          {"Trial Balance", "tb", "", "all ledgers"},
          {"Cash Flow", "cashflow", "", "money in and out by month"},
          {"Ratio Analysis", "ratio", "", "key ratios"}}},
    };
    return groups;
}

Reports::Reports(App& app) { attach(app); }

Reports::~Reports() = default;

void Reports::open_report(App& app, const std::string& key, const std::string& sub) {
    if (key == "partyall") {
        classic::pick_party_all(app);
        return;
    }
    if (key == "import2b") {
        // Refused before a file is asked for, not after it was chosen.
        if (!app.has_right("import_data")) {
            try {
                app.require_right("import_data");
            } catch (const std::exception& e) {
                app.show_message(e.what(), true);
            }
            return;
        }
        gst::import_gstr2b_dialog(app);
        return;
    }
    if (key == "party") {
        choose_party(app);
        return;
    }
    open_mreport(app, period_query(app, key, sub, 0));
}

void Reports::draw(Painter& p, const plat::Rect& rc) {
    App& a = *app;
    const int x0 = rc.x1, width = rc.width(), top = rc.y1, bottom = rc.y2, s = scroll;
    p.text(x0 + 20, top + 16 - s, width - 40, 30,
           "Reports for " + date_text(a.period_from) + " to " + date_text(a.period_to), theme::text, kRlPeriodFont,
           'l');
    App* ap = &a;
    kit.link(
        p, x0 + width - 220, top + 16 - s, 200, 30, "Change period (Alt+F2)",
        [ap] {
            if (auto form = make_period(*ap, &ap->period_from, &ap->period_to, {})) ap->push(std::move(form));
        },
        'r');

    const int cw = (width - 88) / 4;
    int y = top + 60 - s;
    for (const ReportGroup& g : report_catalogue()) {
        p.text(x0 + 20, y, width - 40, 26, g.caption, theme::muted, kRlGroupFont, 'l');
        for (std::size_t i = 0; i < g.cards.size(); ++i) {
            const ReportCard& card = g.cards[i];
            const int x = x0 + 20 + static_cast<int>(i % 4) * (cw + kRlGap);
            const int c = y + 30 + kRlLineStep * static_cast<int>(i / 4);
            draw_card(p, x, c, cw, kRlCardH);
            if (kit.mouse_x >= x && kit.mouse_x < x + cw && kit.mouse_y >= c && kit.mouse_y < c + kRlCardH)
                p.round_rect(x, c, cw, kRlCardH, 8, theme::panel, theme::accent);
            p.text(x + 16, c + 10, cw - 32, 26, card.caption, theme::text, kRlCaptionFont, 'l');
            p.text(x + 16, c + 36, cw - 32, 22, card.hint, theme::muted, kRlHintFont, 'l');
            const std::string key = card.key, sub = card.sub;
            kit.add_target(x, c, cw, kRlCardH, [ap, key, sub] { open_report(*ap, key, sub); });
        }
        const int lines = static_cast<int>((g.cards.size() + 3) / 4);
        y += 30 + kRlLineStep * lines + 14;
    }
    p.text(x0 + 20, y, width - 40, 22,
           "Click a line to open it. Print and Export are on top of each report; Esc comes back.", theme::faint,
           kRlHintFont, 'l');
    scroll_max = std::max(0, y + s + 40 - bottom);
}

std::unique_ptr<MScreen> make_reports(App& app) { return std::make_unique<Reports>(app); }

}  // namespace mui
