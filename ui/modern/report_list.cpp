// The report list: the catalogue of 33 cards in nine groups, its drawing with
// the period line and the hover border, and the opening of a card (the party
// chooser, the GSTR-2B import and the Modern viewer).
#include "ui/modern/report_list.h"

#include <algorithm>
#include <exception>
#include <string>
#include <vector>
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

// Shows a fixed table of reports as a scrolling page of clickable cards and opens the one clicked.
// Drawing first measures the cards if the content width has changed, then walks the table in the
// same order as the measuring did, because the wrapped hints are matched to cards only by their
// running position. A click passes the card's key and sub-key to open_report, which sends three
// keys to dialogs of their own and the others to the viewer. The period is read from the App when
// a report is opened, not when the card is drawn.
enum ReportListFont : int { kRlCaptionFont = 1, kRlHintFont = 2, kRlGroupFont = 3, kRlPeriodFont = 4 };

// A card is 70 high and the next line of cards starts 84 further down, which leaves 14 between
// lines; kRlGap is the space between neighbours on a line.
constexpr int kRlCardH = 70, kRlLineStep = 84, kRlGap = 16;
constexpr int kRlHintLineH = 20;         // a line of a wrapped hint
constexpr std::size_t kRlHintLines = 3;  // the most lines a hint may take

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
    // The row actions run after this function has returned, so they capture a pointer to the App
    // and a copy of the id, nothing that refers to the local party list.
    App* a = &app;
    for (const quick::PartyRow& r : parties) {
        const std::int64_t id = r.id;
        rows.push_back({r.name, [a, id] {
                            // The chooser is closed before the report opens, so it does not stay
                            // on the stack beneath it.
                            a->pop();
                            open_mreport(*a, period_query(*a, "ledger", "", id));
                        }});
    }
    app.push(classic::pick_list("Party Statement - choose the party", rows));
}

}  // namespace

const std::vector<ReportGroup>& report_catalogue() {
    // Built once, on the first call. The order matters beyond looks: hint_lines_ holds one entry
    // per card in this order. A new card needs no further code if its key suits the viewer; only
    // "party", "partyall" and "import2b" are handled apart in open_report.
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
                // Called for its exception: the text it throws is what the user sees as the error.
                // The import ends here whether or not it throws.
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
    // Id 0 because no single party has been chosen; choose_party passes a real one.
    open_mreport(app, period_query(app, key, sub, 0));
}

// The 40 is a margin of 20 on each side. At a width of 1000 with four cards, (1000 - 40 - 48) / 4
// = 228; with two, (1000 - 40 - 16) / 2 = 472. The division drops any remainder, so a few pixels
// may stay free at the right.
int Reports::card_width(int width, int per_line) { return (width - 40 - kRlGap * (per_line - 1)) / per_line; }

namespace {

// A text shows whole on one line of `room` when the painter's narrowing (to
// 70 per cent of its width at most) lets it.
bool shows_on_one_line(int room, int need) { return room * 100 >= need * 70; }

}  // namespace

void Reports::lay_out(Painter& p, int width) {
    // The most cards a line (four at most) for which every caption shows
    // whole and every hint within kRlHintLines lines; a hint that does not
    // show whole on one line wraps, and its line of cards grows to hold it.
    per_line_ = 1;
    // Tries four cards a line first and works down, so the first arrangement that fits is also the
    // densest.
    for (int per_line = 4; per_line >= 1; --per_line) {
        const int room = card_width(width, per_line) - 32;
        // Each try wraps for another card width, so the entries of the try before are useless and
        // would shift the positions.
        hint_lines_.clear();
        bool all = true;
        for (const ReportGroup& g : report_catalogue())
            for (const ReportCard& card : g.cards) {
                // A card that does not fit does not end the try: the loop goes on so that
                // hint_lines_ has an entry for every card, which draw relies on if this
                // arrangement is the one kept.
                all = all && shows_on_one_line(room, p.text_width(card.caption, kRlCaptionFont));
                std::vector<std::string> lines;
                // With a card 228 wide the room is 196: a hint needing 280 still shows on one
                // line, since 19600 >= 280 * 70, while one needing 281 wraps.
                if (!shows_on_one_line(room, p.text_width(card.hint, kRlHintFont)))
                    lines = p.wrapped_lines(card.hint, room, kRlHintFont);
                all = all && lines.size() <= kRlHintLines;
                hint_lines_.push_back(std::move(lines));
            }
        // Set before the test, so one card a line is kept even when something still does not fit
        // there.
        per_line_ = per_line;
        if (all) break;
    }
    laid_out_width_ = width;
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
            // The form gets the addresses of the App's own period fields. It may come back null,
            // and then nothing is pushed.
            if (auto form = make_period(*ap, &ap->period_from, &ap->period_to, {})) ap->push(std::move(form));
        },
        'r');

    // Measuring every caption and hint is too much for each paint, so it is repeated only when the
    // width changes.
    if (width != laid_out_width_) lay_out(p, width);
    const std::size_t per_line = static_cast<std::size_t>(per_line_);
    const int cw = card_width(width, per_line_);
    int y = top + 60 - s;
    std::size_t n = 0;  // the card's place in the catalogue
    for (const ReportGroup& g : report_catalogue()) {
        p.text(x0 + 20, y, width - 40, 26, g.caption, theme::muted, kRlGroupFont, 'l');
        int c = y + 30;
        for (std::size_t first = 0; first < g.cards.size(); first += per_line) {
            // A line of cards, as tall as its tallest hint needs.
            const std::size_t end = std::min(g.cards.size(), first + per_line);
            // Starts at 1 because a hint that shows on one line has an empty entry; such a line of
            // cards keeps the plain height of 70. A longest hint of three lines gives 70 + 2 * 20
            // = 110.
            std::size_t most = 1;
            for (std::size_t i = first; i < end; ++i) most = std::max(most, hint_lines_[n + i].size());
            const int card_h = kRlCardH + static_cast<int>(most - 1) * kRlHintLineH;
            for (std::size_t i = first; i < end; ++i) {
                const ReportCard& card = g.cards[i];
                const int x = x0 + 20 + static_cast<int>(i - first) * (cw + kRlGap);
                draw_card(p, x, c, cw, card_h);
                // The hover border is drawn with a filled panel, so it has to come before the
                // caption and hint or it would cover them.
                if (kit.mouse_x >= x && kit.mouse_x < x + cw && kit.mouse_y >= c && kit.mouse_y < c + card_h)
                    p.round_rect(x, c, cw, card_h, 8, theme::panel, theme::accent);
                p.text(x + 16, c + 10, cw - 32, 26, card.caption, theme::text, kRlCaptionFont, 'l');
                const std::vector<std::string>& lines = hint_lines_[n + i];
                for (std::size_t l = 0; l < lines.size(); ++l)
                    p.text(x + 16, c + 36 + static_cast<int>(l) * kRlHintLineH, cw - 32, kRlHintLineH, lines[l],
                           theme::muted, kRlHintFont, 'l');
                // An empty entry means the hint was not wrapped, so it is drawn whole and left to
                // the painter's narrowing.
                if (lines.empty())
                    p.text(x + 16, c + 36, cw - 32, 22, card.hint, theme::muted, kRlHintFont, 'l');
                const std::string key = card.key, sub = card.sub;
                kit.add_target(x, c, cw, card_h, [ap, key, sub] { open_report(*ap, key, sub); });
            }
            // The step grows by as much as the cards did, keeping the 14 between lines: 110 high
            // moves on by 124.
            c += kRlLineStep + (card_h - kRlCardH);
        }
        // Moves past the whole group; inside it, n + i is the card's place in hint_lines_.
        n += g.cards.size();
        y = c + 14;
    }
    p.text(x0 + 20, y, width - 40, 22,
           "Click a line to open it. Print and Export are on top of each report; Esc comes back.", theme::faint,
           kRlHintFont, 'l');
    // y already has the scroll taken off, so adding s back makes the limit independent of the
    // current position. With top 0, bottom 700 and y at 900 unscrolled the limit is 240; scrolled
    // by 240, y is 660 and the result is again 240.
    scroll_max = std::max(0, y + s + 40 - bottom);
}

std::unique_ptr<MScreen> make_reports(App& app) { return std::make_unique<Reports>(app); }

}  // namespace mui
