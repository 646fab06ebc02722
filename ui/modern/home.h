#pragma once
// The Modern home: one page of the month's figures of the open company (what
// is to be received and paid, sales, purchases, expenses, six months of
// sales, cash, bank and stock, profit and the ageing of receivables, the
// largest debtors, best sellers, dues, branches and the latest transactions),
// gathered once per refresh, on a large company in steps behind the
// progress screen.
//
//   home.cpp         the screen: drawing, keys, the add menu and report openers
//   home_gather.cpp  the gathering of the figures, a step at a time
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "quick/records.h"
#include "ui/modern/screen.h"

class App;
class Books;
struct StepState;
namespace quick {
class PartyListWalk;
class MonthPartWalk;
class AgeingWalk;
}

namespace mui {

// A list card's line: its text and amount (paise).
using HomeLine = std::pair<std::string, std::int64_t>;

// The parts of the home page gathered one after another, as bits of
// HomeFigures::pending.
enum HomePart : unsigned {
    kPartFigures = 1,   // the month's figures: the five cards, the chart, cash, bank and stock
    kPartRecent = 2,    // the latest transactions
    kPartProfit = 4,
    kPartOwes = 8,
    kPartBest = 16,
    kPartAgeing = 32,
    kPartDues = 64,
    kPartBranches = 128,
    kAllHomeParts = 255,
};

// What a card still being worked out shows in place of its figures.
inline constexpr const char* kWorkingOut = "Working out...";

// Everything the home page shows, as gathered for one reference date.
struct HomeFigures {
    int date = 0;  // the reference date D (yyyymmdd)
    quick::MonthFigures figures;
    std::vector<quick::Txn> recent;       // at most 8, newest first
    std::vector<std::string> recent_kind;  // the kind name of each recent row
    std::int64_t net_profit = 0, gross_profit = 0, sales_total = 0;
    std::vector<HomeLine> owes, best, dues, branches;
    std::int64_t ageing[4] = {0, 0, 0, 0};  // 0-30, 31-60, 61-90, over 90 days
    // Why a part was not worked out (empty: it was). A card whose part has a
    // note says so instead of reading as "nothing".
    // The month figures or latest transactions were not gathered (a stopped
    // run): the page says so instead of showing zeros.
    std::string page_note;
    std::string profit_note, owes_note, best_note, ageing_note, dues_note, branches_note;
    // The parts (HomePart bits) not gathered yet: their cards say so while
    // the gathering goes on.
    unsigned pending = 0;
};

// The gathering of the home figures, a piece at a time, so that a large
// company shows the progress screen instead of a frozen window. The reference
// date, the month figures and the latest transactions fail the gathering
// (their errors go to the caller); every later part that fails keeps its
// error as its card's note and the gathering goes on.
class HomeWork {
public:
    HomeWork(Books& books, int date);
    // Does one piece; false once everything is gathered.
    bool step(StepState& state);
    void run_all();
    // Marks every part not reached as not worked out (a stopped run).
    void stop();
    HomeFigures& result() { return out_; }
    // A company whose gathering is not quick (many ledgers, or more
    // vouchers than home_step_vouchers() by the highest id).
    bool large() const;

private:
    bool step_stock(StepState& state);
    // A part of the ageing; true while more is left.
    bool gather_ageing_slice();
    Books& books_;
    HomeFigures out_;
    int stage_ = 0;
    int figure_part_ = 0;                // the next part of the month's figures
    std::int64_t edge_steps_ = -1;       // the steps the balances' ledger edges may still take (-1: not counted)
    std::int64_t month_steps_ = -1;      // the steps the month of sales being stored may still take (-1: not counted)
    bool ageing_started_ = false;
    std::shared_ptr<quick::AgeingWalk> ageing_;  // the debtors not kept bill by bill, while they are aged
    std::vector<std::int64_t> debtors_;          // the debtors kept bill by bill, aged one by one
    std::size_t next_debtor_ = 0;
    std::vector<std::int64_t> branches_;  // the places of the branch summary
    std::size_t next_branch_ = 0;
    __int128 aged_[4] = {0, 0, 0, 0};
    struct StockRun;
    std::shared_ptr<StockRun> stock_;
    struct DuesRun;
    std::shared_ptr<DuesRun> dues_;  // the statutory lines while the dues are read
    struct BestRun;
    std::shared_ptr<BestRun> best_;  // the month's sales by item while they are read
    std::shared_ptr<quick::PartyListWalk> owes_;  // the party list while it is read
    std::shared_ptr<quick::MonthPartWalk> month_part_;  // a part of the month's figures while it is read
};

// From this many vouchers (the highest voucher id), or this many ledgers,
// the home gathers its figures behind the progress screen from the start.
std::int64_t& home_step_vouchers();
std::int64_t& home_step_ledgers();
// A step of the ageing, the party list, the best sellers or the dues takes
// no more once it has run this long (what a debtor or a slice counts does
// not depend on the step).
std::chrono::milliseconds& home_step_time();

// The note of a part whose gathering failed.
std::string not_worked_out(const std::string& why);

// The width of bucket k of the ageing bar `width` wide: bucket x width / sum
// of the buckets (at least 1), worked out without overflow.
int ageing_width(const std::int64_t (&buckets)[4], int k, int width);

class Home : public MScreen {
public:
    explicit Home(App& app);
    ~Home() override;

    HomeFigures data;
    bool loaded = false;
    // What the page shows: the figures gathered so far while a gathering runs,
    // else data.
    const HomeFigures& shown() const;

    void refresh() override;
    void draw(Painter& p, const plat::Rect& rc) override;
    bool on_key(const Key& k) override;
    bool key(const Key& k) override;
    bool wheel(int delta) override;
    std::vector<plat::Rect> take_changed_parts() override;

    // Times the figures were gathered (each refresh gathers once).
    int gatherings = 0;

private:
    // Gathers the figures: at once when that is quick, else hands the rest
    // to a step run behind the progress screen, once the page is on top.
    void gather();
    // Puts the gathering's rest behind the progress screen.
    void start_run();
    void take(HomeFigures&& figures);
    // The greeting and the buttons; returns how much lower than on a wide
    // page the cards begin (the buttons under the greeting when the page is
    // too narrow for both on a line).
    int draw_header(Painter& p, int w, int top);
    // The figure cards, in rows of as many as show their figures and titles
    // whole; returns the height they take beyond one row.
    int draw_cards(Painter& p, int w, int top);
    void draw_chart(Painter& p, int c, int top);
    void draw_money_rows(Painter& p, int c, int r, int top);
    void draw_profit(Painter& p, int u, int top);
    void draw_recent(Painter& p, int w, int top);
    std::shared_ptr<HomeWork> work_;  // a step run in progress, or one waiting for the page to be on top
    // work_ waits: the page was drawn under a pop-up when its gathering
    // outgrew the paint, and a progress screen over the pop-up would take
    // the keys meant for it.
    bool waiting_ = false;
    bool still_ = false;              // the last key or wheel turn changed nothing on the page
};

// A card with a title and lines of text and amount; `signed_amounts` colours
// the amounts by their sign. A note (a part not worked out) is shown in the
// bad colour in place of the empty text, or above the lines.
void draw_list_card(Painter& p, int x, int y, int w, int h, const std::string& title,
                    const std::vector<HomeLine>& lines, const std::string& empty_text, bool signed_amounts,
                    const std::string& note = {});

// The "+ Add More" menu.
void open_add_menu(App& app);

// The receivables, the statutory tracker and the branch summary in the
// Modern report viewer.
void open_receivable_report(App& app);
void open_stattrack_report(App& app);
void open_branch_summary_report(App& app);

// The section screen for "home"; the factory sets its title and section flag.
std::unique_ptr<MScreen> make_home(App& app);

// Above this many milliseconds of gathering inside one paint, by the window's
// clock (App::tick_count), the rest runs behind the progress screen (tests set
// 0 to force the step run; a large company never gathers inside a paint).
int& home_inline_budget_ms();

}  // namespace mui
