#pragma once
// The Modern report viewer: one report drawn as cards side by side, with its
// period, dates, search, levels, export and print, and drill-down.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reports/report.h"
#include "ui/modern/screen.h"

class App;

namespace mui {

struct ViewerBuild;

// The viewer for a copy of the request, the report already run; null (with
// the refusal shown) when the role may not view reports. The caller pushes it.
std::unique_ptr<MScreen> make_mreport(App& app, const reports::RQuery& q);

// The request of a report opened from a card or list row: the report key and
// the record's id, from the books' beginning to the later of default_date and
// the end of the App's current period.
reports::RQuery card_query(App& app, const std::string& key, std::int64_t id);

// make_mreport, pushed when it is made.
void open_mreport(App& app, const reports::RQuery& q);

// Lets the reports' make_report_screen answer the Modern mode with this viewer.
void install_report_viewer();

// Vouchers in the period from which the viewer reads a day book in steps
// behind the progress screen.
std::int64_t& day_book_step_vouchers();
// The longest slice of that reading between two turns of the event loop, in ms.
int& day_book_slice_ms();
// Rows of a table built behind the progress screen above which its rows are
// folded for the search in steps of the run, and the most rows folded in one
// step (fewer where they take longer than a step's time).
std::size_t& viewer_fold_rows();
// Rows a search looks at above which it looks at them a part to a tick
// (App::read_soon), at most this many a tick, while the rows found last stay
// shown; and the rows one part looks at between two looks at the clock.
std::size_t& viewer_search_step_rows();
std::size_t& viewer_search_part_rows();

// One row the viewer shows: its section, the row in the viewer's table, and
// its kind: 0 head row, 1 ordinary row, 2 total row, 3 tail row.
struct VisibleRow {
    int section = 0;
    const reports::RRow* row = nullptr;
    int kind = 1;
};

class MReport : public MScreen {
public:
    MReport(App& app, const reports::RQuery& q);
    ~MReport() override;

    reports::RQuery query;  // what is shown; dates and detailed flag follow the fields and keys
    reports::RTable table;  // the last run's result
    bool loaded = false;    // table holds the result of query; else pending_work runs it
    int selected = -1;      // entry of the first section's visible rows; -1 none
    int top_row = 0;        // first visible-row entry drawn in each card
    int level = 99;         // detailed mode: rows of this indent level or deeper are hidden; 99 all
    int runs = 0;           // how many times the report was run (or its figures started in steps)

    bool key(const Key& k) override;
    void refresh() override { loaded = false; }
    // Runs the report when it is out of date (a large company's only once
    // the viewer is on top, where its steps can go over it).
    void pending_work() override;
    bool wheel(int delta) override;
    std::vector<plat::Rect> take_changed_parts() override;
    void draw(Painter& p, const plat::Rect& rc) override;
    bool on_key(const Key& k) override;

    // Runs the report (behind the progress screen first when a large
    // company's figures must be worked out in steps).
    void load();
    // The rows of a section passing the search and the level, kept until the
    // table, the search text, the level or the detailed flag change.
    const std::vector<VisibleRow>& visible_rows(int section);
    // A search over many rows is being looked for a part to a tick; the rows
    // of the search before it are shown until it is found.
    bool searching() const { return looking_.on; }
    // The deepest indent level of the ordinary rows; 0 when there are none.
    int max_level() const { return max_level_; }
    // The difference in opening balances the link under a balance sheet or
    // trial balance puts to capital; 0 when the openings balance.
    std::int64_t opening_gap() const { return opening_gap_; }
    // Opens what a row's link stands for.
    void open_row(const std::string& link);

private:
    void add_fields();
    void period_picked();
    void date_typed(bool from);
    void flip_detailed();
    void level_step(int step);
    // After a run: the deepest level and every row's text for the search
    // (taken from `folded` when it holds every row's, as a run's steps made it).
    void index_rows(std::vector<std::vector<std::string>> folded = {});
    bool large_company();
    // A day book of at least day_book_step_vouchers() vouchers.
    bool long_day_book();
    // Starts reading a long day book behind the progress screen; its end
    // hands the table over. False: the report is built at once.
    bool read_day_book_in_steps();
    void draw_header(Painter& p, int x0, int width, int top);
    void draw_card_rows(Painter& p, int k, int c, int y0, int W, int H, int start);
    // Asks, then puts the difference in opening balances to the owner's capital.
    void put_gap_to_capital();
    // Shows what a run built.
    void take(ViewerBuild&& b);
    // Gives the step run just put over the viewer a last step that builds
    // the report into `built`, and steps after it that fold a long table's
    // rows for the search.
    void build_in_last_step(const std::shared_ptr<ViewerBuild>& built);
    // An empty table under the progress screen, its note saying what is being done.
    void show_waiting(const std::string& title, const std::string& note);

    // The cards' rectangle in the last drawing (empty before one), and what
    // the last row key or wheel turn changed: the cards alone, since the
    // header above them stays as it is.
    plat::Rect cards_{};
    std::vector<plat::Rect> changed_;
    void rows_changed();
    // Where the last drawing put the rows of a one-section view: the card's
    // left edge and width, the first row's top, the first row shown and how
    // many fit (valid false: not drawn, or several sections).
    struct DrawnRows {
        bool valid = false;
        int x = 0, width = 0, top = 0, first = 0, fit = 0;
    } drawn_rows_;
    // After Up or Down moved the selection from `was`: the two rows alone
    // when the rows shown stay where they are, else the cards.
    void selection_moved(int was);

    int max_level_ = 0;
    std::int64_t opening_gap_ = 0;  // the difference in opening balances a balance sheet or trial balance shows
    bool large_ = false;            // the company is large enough for step runs (read once)
    std::uint64_t generation_ = 0;  // counts the runs: the kept rows belong to one
    using SectionRows = std::vector<std::vector<VisibleRow>>;
    // The rows one search shows, a list per section.
    struct Found {
        std::string search;
        SectionRows rows;
    };
    struct Kept {
        std::uint64_t generation = ~0ull;
        int level = -1;
        bool detailed = false;
        // What is shown (the last) and the shorter searches it was typed on
        // from, each starting the next: a key taken back shows one again,
        // and a key typed on looks only at the rows of the last.
        std::vector<Found> chain;
        // The room of rows no longer kept, written over by the next search.
        std::vector<SectionRows> spare;
    } kept_;
    // A search looked for a part at a time: among the rows of chain[base]
    // (or the table's, base -1), up to `at` of `section` looked at so far.
    struct Looking {
        bool on = false;
        std::string search;
        bool impossible = false;  // it holds a NUL, which could match across two cells
        int base = -1;
        std::size_t section = 0, at = 0;
        SectionRows rows;
    } looking_;
    // The rows kept are of the table, level and mode shown.
    bool same_view() const;
    // Makes the rows for the search typed: at once when they are kept or
    // few rows are to be looked at, else starts looking a part to a tick.
    void find_rows(const std::string& search);
    // Looks at up to n more rows for `l`; false once every row has been.
    bool look(Looking& l, std::size_t n);
    // Keeps what `l` found as the rows shown, after the search it started from.
    void keep(Looking&& l);
    // The next part of the search under way, a tick from now.
    void look_soon();
    // Room for a search's rows: that of a search no longer kept, when there is one.
    SectionRows take_room();
    // The lower-cased cells of every body row, joined by NULs, made by each run.
    std::vector<std::vector<std::string>> folded_;
    // Alive while the viewer is: the step run's callbacks check it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace mui
