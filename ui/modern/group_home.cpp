// The group home: loading the businesses' figures when the period changes,
// the table with the total row, the group report tiles and their openers.
#include "ui/modern/group_home.h"

#include <algorithm>
#include <exception>

#include "app/app.h"
#include "app/painter.h"
#include "app/theme.h"
#include "foundation/dates.h"
#include "reports/dashboard.h"
#include "reports/report.h"
#include "ui/classic/input_forms.h"
#include "ui/classic/navigation.h"
#include "ui/modern/helpers.h"
#include "ui/modern/look.h"
#include "ui/modern/mreport.h"

namespace mui {

// open_tile() decides by key: "partyall" and the empty key have their own openers, and other keys
// open a report with sub passed along, which is all that separates the two "grpdim" tiles. The
// count of 10 is repeated in draw(), whose scroll range also assumes three rows of tiles.
const GroupTile group_report_tiles[10] = {
    {"Group Balance Sheet", "grpbs", "", "the master balance sheet: each business + total"},
    {"Group Profit & Loss", "grppl", "", "each business + total"},
    {"Business-wise Summary", "grpsum", "", "income, profit, assets, liabilities"},
    {"Party in all Businesses", "partyall", "", "one party in every business"},
    {"All Parties", "grpparty", "", "who owes how much, in which business"},
    {"All Items", "grpitem", "", "stock of every item in every business"},
    {"Who Bought What", "grpbuy", "", "party > business / branch > items"},
    {"Branch-wise (all businesses)", "grpdim", "Branch", "every branch of every business"},
    {"Tender-wise (all businesses)", "grpdim", "Tender", "every tender of every business"},
    {"Business Group settings", "", "", "group name, common parties"},
};

GroupHome::GroupHome(App& app) { attach(app); }

GroupHome::~GroupHome() = default;

// Called by draw() while from and to differ from the App's period. Apart from the early return for
// a covered screen, each path ends with from and to set, even after an error; otherwise each paint
// would load again and repeat the message.
void GroupHome::load() {
    App& a = *app;
    // A large group is read one business per step behind the progress screen
    // first (it goes on top, so only while this screen is the top); the App
    // refreshes this screen when the run ends, and the next paint takes the
    // figures then remembered. They are the Business-wise Summary's figures.
    if (a.top_screen() != this) return;
    // Copies of the period asked for. If the run stops after the user has chosen another period,
    // the callback marks the old one, and the next paint still sees a difference and loads the new
    // one.
    const int pf = a.period_from, pt = a.period_to;
    try {
        reports::RQuery q;
        q.key = "grpsum";
        q.from = pf;
        q.to = pt;
        // The callback holds a plain this pointer and can outlive the screen. alive_ goes away
        // with the screen, so expired() has to be tested before any member is touched.
        std::weak_ptr<bool> alive = alive_;
        const auto stopped = [this, alive, pf, pt](const std::string& message) {
            if (alive.expired()) return;
            // No new attempt until the period changes or the screen is refreshed.
            rows.clear();
            from = pf;
            to = pt;
            app->show_message(message, true);
        };
        // True means that a run was started: rows still holds the earlier figures, and marking the
        // period keeps paints from starting another run. refresh() later sets from to 0, which
        // brings the next paint back to load().
        if (reports::prepare_report(a, q, [] {}, stopped)) {
            from = pf;
            to = pt;
            return;
        }
    } catch (const std::exception& e) {
        // A failure while preparing does not end the load; the figures are still read directly
        // below.
        a.show_message(e.what(), true);
    }
    // Set before the read, because the call takes them as its period and because a throw must not
    // leave the period unmarked.
    from = pf;
    to = pt;
    try {
        rows = business_figures(a.data_path, a.books, from, to);
    } catch (const std::exception& e) {
        // The rows loaded before stay; no new attempt until the period
        // changes or the screen is refreshed.
        a.show_message(e.what(), true);
    }
}

void GroupHome::open_business(const std::string& folder, const std::string& name) {
    App* a = app;
    // The callback keeps its own copy of folder, since the reference passed in may be gone when
    // the question is answered.
    a->confirm("Open " + name + " (its own data, for entries)?", [this, folder] { enter_business(folder); });
}

void GroupHome::enter_business(const std::string& folder) {
    App& a = *app;
    a.online_company = {};
    a.load_company(folder);
}

void GroupHome::open_tile(const GroupTile& tile) {
    App& a = *app;
    // Held as a std::string so that the comparisons below test the characters and not the pointer.
    const std::string key = tile.key;
    if (key == "partyall") {
        classic::pick_party_all(a);
    } else if (key.empty()) {
        classic::open_business_group_form(a);
    } else {
        reports::RQuery q;
        q.key = key;
        q.sub = tile.sub;
        // The period is taken from the App at the click, not from the from and to that rows was
        // loaded for.
        q.from = a.period_from;
        q.to = a.period_to;
        open_mreport(a, q);
    }
}

void GroupHome::draw(Painter& p, const plat::Rect& rc) {
    App& a = *app;
    // Must come before n is taken, because load() may replace or clear rows.
    if (from != a.period_from || to != a.period_to) load();
    const int w = rc.width();
    const int y0 = rc.y1 - scroll + 16;
    const int n = static_cast<int>(rows.size());

    p.text(20, y0, w - 40, 30, "Group: " + a.group_name, theme::text, 6, 'l');
    // rows includes the total row, so four rows read as 3 businesses; the max keeps an empty list
    // at 0 instead of -1.
    p.text(20, y0 + 34, w - 40, 20,
           std::to_string(std::max(0, n - 1)) + " businesses   |   " + date_text(from) + " to " + date_text(to) +
               "   |   view only - entries are made in each business",
           theme::muted, 2, 'l');
    App* ap = &a;
    // The period form gets the addresses of the App's own fields, so a change made there is
    // noticed by the comparison at the top of draw().
    kit.link(p, w - 220, y0, 200, 30, "Change period (Alt+F2)",
             [ap] { ap->push(classic::make_period(*ap, &ap->period_from, &ap->period_to, {})); }, 'r');

    // Rows start 72 below the card's top and take 38 each. Three rows end at 186 in a card 198
    // high, which leaves 12 below the last one.
    draw_card(p, 20, y0 + 70, w - 40, 38 * n + 84);
    p.text(40, y0 + 80, 400, 28, "Businesses", theme::text, 4, 'l');
    // The order must match cells below, and the net profit has to stay at index 3, where the ink
    // is chosen.
    std::vector<Column> cols = {{"Business", 0, 'l'},    {"Income", 130, 'r'},      {"Expenses", 130, 'r'},
                                {"Net Profit", 130, 'r'}, {"Receivable", 130, 'r'},  {"Payable", 130, 'r'},
                                {"Cash & Bank", 130, 'r'}, {"Stock", 120, 'r'}};
    fit_columns(cols, w - 60);
    draw_header(p, 30, y0 + 110, cols);
    int y = y0 + 142;
    for (const BusinessFigures& r : rows) {
        // Member 0 marks the total row: it is always highlighted and gets no click target, as it
        // has no business to open.
        const bool total = r.member == 0;
        if (total || (kit.mouse_x > 27 && kit.mouse_x < w - 28 && kit.mouse_y >= y && kit.mouse_y < y + 36))
            p.round_rect(28, y, w - 56, 36, 5, theme::panel);
        const std::string cells[8] = {r.name,
                                      money_text(r.income, true),
                                      money_text(r.expenses, true),
                                      money_text(r.net_profit, true),
                                      money_text(r.receivable, true),
                                      money_text(r.payable, true),
                                      money_text(r.cash_bank, true),
                                      money_text(r.stock, true)};
        int x = 30;
        for (std::size_t c = 0; c < cols.size(); ++c) {
            std::uint32_t ink = theme::text;
            if (c == 3) ink = r.net_profit >= 0 ? good_colour() : bad_colour();
            p.text(x + 10, y, cols[c].width - 20, 36, cells[c], ink, c == 0 || total ? 1 : 0, cols[c].align);
            x += cols[c].width;
        }
        if (!total) {
            // Copied because the target is used after this paint, when load() may have replaced
            // rows and left r dangling.
            const std::string folder = r.folder, name = r.name;
            kit.add_target(28, y, w - 56, 36, [this, folder, name] { open_business(folder, name); });
        }
        p.hline(38, w - 38, y + 37, soft_line_colour());
        y += 38;
    }

    // The card ends at y0 + 70 + 38 * n + 84; the other 20 is the gap above the heading.
    const int j = y0 + 70 + 38 * n + 104;
    p.text(20, j, w - 40, 26, "Group Reports", theme::muted, 3, 'l');
    // The 88 is two margins of 20 and three gaps of 16. With w 1000, k is 228, and four tiles with
    // their gaps fill 960.
    const int k = (w - 88) / 4;
    for (int t = 0; t < 10; ++t) {
        const GroupTile& tile = group_report_tiles[t];
        // Four tiles to a row: t = 5 is column 1 of row 1, so ty is j + 114.
        const int tx = 20 + (k + 16) * (t % 4), ty = j + 30 + 84 * (t / 4);
        draw_card(p, tx, ty, k, 70);
        if (kit.mouse_x >= tx && kit.mouse_x < tx + k && kit.mouse_y >= ty && kit.mouse_y < ty + 70)
            p.round_rect(tx, ty, k, 70, 8, theme::panel, theme::accent);
        p.text(tx + 16, ty + 10, k - 32, 26, tile.title, theme::text, 1, 'l');
        p.text(tx + 16, ty + 36, k - 32, 22, tile.description, theme::muted, 2, 'l');
        // Capturing tile by reference is fine here, unlike the rows above, because the array lives
        // as long as the program.
        kit.add_target(tx, ty, k, 70, [this, &tile] { open_tile(tile); });
    }
    // j already has scroll subtracted, so adding it back keeps the range the same at each scroll
    // position. The third tile row ends at j + 268, and 302 leaves 34 below it.
    scroll_max = std::max(0, j + scroll + 302 - rc.y2);
}

std::unique_ptr<MScreen> make_group_home(App& app) { return std::make_unique<GroupHome>(app); }

}  // namespace mui
