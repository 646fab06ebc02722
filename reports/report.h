#pragma once
// Reports: every report of the program is a request (RQuery) turned into a
// finished, display-independent table (RTable) of grids (RSection) of text
// rows (RRow). Builders are pure: books and a query in, a table out; the
// report screen, printing and export only show or write tables.
//
// Index of the files that implement the sections below:
//   model.cpp       records, cell texts, balance columns, CSV text
//   dispatch.cpp    run_report, chart, the login's scope, party regrouping,
//                   drill-down links, report menu and titles, the small
//                   built-in reports
//   figures.cpp     period figures (trading figures, stock, profit brought
//                   forward, working capital, statement lines) and the cache
//                   of totals and stock
//   dim_summary.cpp branch and tender figures
//   tree.cpp        account tree walkers and balance totals
//   statements.cpp  trial balance, group summary, balance sheet, profit and
//                   loss, cash and bank summary
//   books_views.cpp ledger vouchers and monthly summary, day book, registers,
//                   bills receivable and payable
//   cost_centres.cpp cost centre summary and breakup, pay sheet and pay slip
//   screen.cpp      the classic report screen (screen.h)
//   stock_reports.cpp, orders.cpp, history.cpp, stock_steps.cpp
//                   stock and godown summaries, item vouchers, item-wise
//                   gross profit, orders outstanding, history, and the
//                   stock figures worked out in steps (stock_reports.h)
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "books/books.h"

class App;
class LedgerTotalsWalk;

namespace reports {

// ===================================================================
// Records (model.cpp)
// ===================================================================

// What a report is asked for.
struct RQuery {
    std::string key;          // report key ("tb", "ledger", ...)
    std::int64_t id = 0;      // subject record; 0 = none
    int from = 0;             // period start (yyyymmdd); 0 = the working period
    int to = 0;               // period end or as-at date
    bool detailed = false;    // group trees open, day books show entry lines
    std::string filter;       // rows whose name contains it (no case); empty = all
    std::string sub;          // sub-key: voucher type, "Branch"/"Tender", ...
    bool c_open = false;      // Opening Balance column
    bool c_trans = false;     // Debit and Credit columns
    bool c_net = false;       // Net Transactions column
    bool c_close = true;      // Closing Balance column
    int names = 0;            // 0 name, 1 alias, 2 name (alias)
    bool running = false;     // running balance column
    bool narr = false;        // narrations
    bool invdet = false;      // inventory lines
    int det = 0;              // details: 0 ledgers and inventory, 1 ledgers, 2 inventory
    bool det_hsn = false;     // HSN/SAC and GST rate of inventory lines
    std::int64_t branch = 0;  // 0 all, negative head office, positive a branch
    std::int64_t tender = 0;  // 0 all, negative no tender, positive a tender
};

// One line of a grid.
struct RRow {
    std::vector<std::string> cells;
    int level = 0;            // depth in the report's tree
    bool bold = false;
    bool italic = false;
    bool band = false;        // subtotal band row
    std::string link;         // drill-down link key; empty = none
    std::string colours;      // one letter per cell: 'g' green, 'r' red

    RRow() = default;
    RRow(std::vector<std::string> c, int lvl = 0, bool b = false, std::string lnk = {})
        : cells(std::move(c)), level(lvl), bold(b), link(std::move(lnk)) {}
};

// One grid. The rows of a large grid are kept when it goes, for the next
// large grid to fill again (take_spare_rows).
struct RSection {
    std::string caption;
    std::vector<std::string> headers;
    std::vector<int> widths;  // relative column widths
    std::string align;        // one letter per column: l, r, c
    std::vector<RRow> rows;   // body rows
    RRow total;
    bool has_total = false;
    std::vector<RRow> head;   // above the body, never hidden
    std::vector<RRow> tail;   // after the total row

    RSection() = default;
    RSection(std::vector<std::string> h, std::vector<int> w, std::string a)
        : headers(std::move(h)), widths(std::move(w)), align(std::move(a)) {}
    RSection(const RSection&) = default;
    RSection(RSection&&) noexcept = default;
    RSection& operator=(const RSection&) = default;
    RSection& operator=(RSection&&) noexcept = default;
    ~RSection();
    void set_total(std::vector<std::string> cells) {
        total = RRow(std::move(cells), 0, true);
        has_total = true;
    }
};

// A finished report.
struct RTable {
    std::string title;
    std::string subtitle;
    std::string key;
    std::int64_t id = 0;
    int from = 0, to = 0;
    std::vector<RSection> sections;
    std::vector<std::string> notes;
    std::string problems;
    int problem_count = -1;   // -1: the report makes no check
};

// What a report print is asked to do: built by the report screen, copied
// into the print form's accept action and the documents it makes.
struct ReportPrint {
    RTable table;                             // the report as shown
    RTable selected;                          // the report reduced to the selected lines
    bool has_selection = false;               // at least one line is selected
    std::vector<std::int64_t> vouchers;       // behind the selection, else the current line's
    std::vector<std::int64_t> all_vouchers;   // behind every line, in line order
    bool print_selected = false;              // Ctrl+P (the selection) rather than Alt+P
};

// The rows of the last large grid let go (of at least kSpareRowsLeast rows,
// at most kSpareRowsMost), handed over once, and then none until another
// such grid goes; empty when there are none. Each row keeps its cells and
// their texts' room: a builder that writes a row in place over a spare one
// (RRow::cells resized, each text assigned) makes the rows of a large report
// built again without asking the allocator for its memory again, nor for
// memory the allocator had handed back to the system meanwhile. Only the
// last such grid's rows are kept, shared by every thread.
constexpr std::size_t kSpareRowsLeast = 4096, kSpareRowsMost = 1 << 16;
std::vector<RRow> take_spare_rows();
// The next row to write of `rows`, `filled` counting those written so far:
// the spare row in that place with `cells` cells (their texts keep their
// room) and no level, marks, link or colours; a new row of `cells` empty
// cells when every row is written.
RRow& next_row(std::vector<RRow>& rows, std::size_t& filled, std::size_t cells);

// Lets go of a table a screen showed: its grids of more than kSpareRowsMost
// rows, and the texts kept beside their rows, go a part at a time through
// the function given (each call frees some thousands of rows and is true
// while more are left); the rest of the table goes at once. Freeing half a
// million rows at once would hold the window for tens of milliseconds. An
// empty function when nothing was that large.
std::function<bool()> let_go_in_parts(RTable&& table, std::vector<std::vector<std::string>>&& texts = {});

// "" for 0, else the magnitude with " Dr" (positive) or " Cr" (negative).
std::string drcr_cell(std::int64_t paise);
// format_paise with a blank zero for a sum held in 128 bits: beyond the int64
// range the same grouping, every digit kept.
std::string wide_paise(__int128 paise);
// drcr_cell of a sum held in 128 bits.
std::string wide_drcr_cell(__int128 paise);
// Rupees as a blank-zero amount cell (NaN gives "").
std::string rupees_cell(double rupees);
// kind + ":" + id.
std::string link_key(const std::string& kind, std::int64_t id);
// "   HSN <code> @ <rate>%" when the query asks for it and the item exists.
std::string hsn_note(const RQuery& q, Books& books, int date, std::int64_t item);

// The balance columns of the balance reports.
struct BalCols {
    bool opening = false;
    bool debit_credit = false;
    bool net = false;
    bool closing = true;
    bool split_closing = true;

    // From the query's c_open, c_trans, c_net, c_close.
    static BalCols from_query(const RQuery& q);
    void add_headers(RSection& s) const;
    std::vector<std::string> cells(const std::string& name, const LedgerTotals& t) const;
};

// ===================================================================
// CSV text (model.cpp)
// ===================================================================
std::string csv_quote(const std::string& text);
void csv_row(std::string& out, const std::vector<std::string>& cells);
std::string table_csv(const RTable& table);

// ===================================================================
// Dispatch, links, menu (dispatch.cpp)
// ===================================================================
RTable run_report(Books& books, const RQuery& query);
// The refusal of a report that has no form for the place a login is kept to
// (a group's or the whole company's report); empty when it may be built.
std::string scope_refusal(const Books& books, const std::string& key);
RTable chart(Books& books, const RQuery& query);

// Keeps the books' working branch and tender and puts them back however the
// scope ends; given a query, sets the query's place for the scope first (a
// branch or tender of 0 leaves that one as it is), as run_report does, held
// inside the place the login is kept to (Books::scope_branch, scope_tender):
// a query for a place outside it throws the refusal.
struct PlaceKeeper {
    Books& b;
    std::int64_t branch, tender;
    explicit PlaceKeeper(Books& books);
    PlaceKeeper(Books& books, const RQuery& q);
    ~PlaceKeeper();
    PlaceKeeper(const PlaceKeeper&) = delete;
    PlaceKeeper& operator=(const PlaceKeeper&) = delete;
};

// Moves the party ledgers directly under Sundry Debtors / Sundry Creditors by
// the sign of their balance for the period, in memory, while it lives.
class PartyRegroup {
public:
    PartyRegroup(Books& books, int from, int to);
    ~PartyRegroup();
    PartyRegroup(const PartyRegroup&) = delete;
    PartyRegroup& operator=(const PartyRegroup&) = delete;

private:
    Books& books_;
    std::vector<std::pair<std::size_t, std::int64_t>> moved_;  // (position, old group)
};

RQuery parse_drill(const RQuery& current, const std::string& link);

struct MenuEntry {
    std::string title, key, sub, section;
};
const std::vector<MenuEntry>& report_menu();
std::string report_title(const std::string& key);

// The table of a report whose subsystem this build lacks.
RTable not_available(const std::string& name);

// Report builders of the modules above the reports (GST, ...), by report key:
// a module adds its keys from its install function, and chart() builds those
// keys with them instead of the "not available" stand-in. Adding a key again
// replaces its builder.
using ReportBuilder = std::function<RTable(Books&, const RQuery&)>;
void add_report_builder(const std::string& key, ReportBuilder builder);

// ===================================================================
// Period figures (figures.cpp)
// ===================================================================
struct TradingFigures {
    std::int64_t opening_stock = 0;
    std::int64_t closing_stock = 0;
    std::int64_t purchases = 0;
    std::int64_t direct_expenses = 0;
    std::int64_t sales = 0;
    std::int64_t direct_incomes = 0;
    std::int64_t indirect_expenses = 0;
    std::int64_t indirect_incomes = 0;
    std::int64_t gross_profit = 0;
    std::int64_t nett_profit = 0;
};

using TotalsMap = std::map<std::int64_t, LedgerTotals>;

// The period totals of every ledger for the working place, remembered until
// the books change (any write through the connection, a rolled-back
// savepoint, another working date or company).
const TotalsMap& period_totals(Books& books, int from, int to);
// Whether period_totals of the period are remembered for the books as they
// are now, in the working place.
bool totals_remembered(Books& books, int from, int to);
// period_totals worked out a part a call, for a run behind the progress
// screen (the books unchanged meanwhile, in one working place): step()
// answers true while there is more to do, and once it answers false
// period_totals of the period finds them remembered.
class PeriodTotalsWalk {
public:
    PeriodTotalsWalk(int from, int to);
    ~PeriodTotalsWalk();
    PeriodTotalsWalk(const PeriodTotalsWalk&) = delete;
    PeriodTotalsWalk& operator=(const PeriodTotalsWalk&) = delete;
    bool step(Books& books);

private:
    int from_, to_;
    std::string state_;  // the books' state at the first step
    HeldBackBalances held_;
    std::unique_ptr<LedgerTotalsWalk> walk_;
};
// For a run behind the progress screen that regroups the parties as
// PartyRegroup does: works out a part of the balances it regroups them by
// for the period (in `walk`, kept by the run); false once they are
// remembered, or at once when the parties keep their groups.
bool party_regroup_step(Books& books, std::optional<PeriodTotalsWalk>& walk, int from, int to);
// The closing stock value on the date for the working place; remembered until
// the books change.
std::int64_t closing_stock_value(Books& books, int date);
// Works out the closing stock of the dates not yet remembered in one walk.
void prefetch_stock(Books& books, const std::vector<int>& dates);
// The dates (each once) whose closing stock is not remembered for the books
// as they are now, in the working place.
std::vector<int> stock_not_remembered(Books& books, const std::vector<int>& dates);
// Keeps closing stock values worked out elsewhere (a step run) for the books
// as they are now, in the working place; values[k] is that of dates[k].
void remember_stock(Books& books, const std::vector<int>& dates, const std::vector<std::int64_t>& values);

// Marks one report build (run_report holds one).
class ReportRun {
public:
    ReportRun();
    ~ReportRun();
    ReportRun(const ReportRun&) = delete;
    ReportRun& operator=(const ReportRun&) = delete;

private:
    bool outer_;
};

// Forgets every remembered figure (tests and callers that change the books
// behind the connection's back).
void forget_figures();

TradingFigures trading_figures(Books& books, int from, int to);
// The sums of a period's groups by the opening rule that the trading figures
// are made of (each of them debit - credit, with the openings when the books
// began within the period).
struct TradingSums {
    std::int64_t direct_expenses = 0;    // the primary expense groups of the gross profit
    std::int64_t direct_incomes = 0;     // the primary income groups of the gross profit
    std::int64_t indirect_expenses = 0;  // the other primary expense groups
    std::int64_t indirect_incomes = 0;   // the other primary income groups
    std::int64_t purchases = 0;          // the group Purchase Accounts
    std::int64_t sales = 0;              // the group Sales Accounts
};
TradingFigures trading_from_sums(std::int64_t opening_stock, std::int64_t closing_stock, const TradingSums& sums);
std::int64_t primary_group_sums(Books& books, char nature, bool gross, const TotalsMap& totals, int from,
                                std::vector<std::pair<std::int64_t, std::int64_t>>* out);
std::int64_t named_group_total(Books& books, const std::string& name, const TotalsMap& totals, int from);
std::int64_t opening_stock(Books& books, int date);
// The nett profit from the books' beginning to the day before the date (0
// when the books begin on or after it): from the remembered totals of a
// period that begins on the date, when there are any, else by its own pass.
std::int64_t profit_brought_forward(Books& books, int date);
// The same from the remembered period_totals of a period that begins on the
// date (the balances before it that they hold or hold back), without a pass
// of its own; nothing when no such totals are remembered for the books as
// they are now in the working place, or a voucher is dated before the
// books' first financial year.
std::optional<std::int64_t> profit_brought_forward_from_totals(Books& books, int date);
// The same by the trading figures of a pass from the books' beginning to
// the day before the date.
std::int64_t profit_brought_forward_in_full(Books& books, int date);
bool is_cash_or_bank(Books& books, const Ledger& ledger);
// The first day of the financial year holding the date.
int fy_start(const Books& books, int date);

// Current assets and the closing stock less the current liabilities on a date.
std::int64_t working_capital(Books& books, int date);

// The figures of one branch or tender row of dim_summary (id -1: entries
// without one; id 0: the total over all entries).
struct DimFigures {
    std::int64_t id = 0;
    std::string name;
    std::int64_t income = 0;        // sales + direct incomes + indirect incomes
    std::int64_t expenses = 0;      // income - nett profit (carries the change in stock)
    std::int64_t gross_profit = 0;
    std::int64_t nett_profit = 0;
    std::int64_t assets = 0;        // primary asset groups + closing stock
    std::int64_t liabilities = 0;   // credit balance of the liability groups, less the Profit & Loss A/c balance
    std::int64_t cash_bank = 0;
    std::int64_t stock = 0;
    std::int64_t receivable = 0;
    std::int64_t payable = 0;
    std::int64_t difference = 0;    // assets - liabilities - profit to date
};
// kind "Branch" or "Tender": every dimension of the kind, the row without
// one and the total; the working place is restored before it returns.
std::vector<DimFigures> dim_summary(Books& books, const std::string& kind, int from, int to);
// The closing stock dim_summary of the same request reads and is not
// remembered: for each row's place (the books' working place with the row's
// value of the kind), the dates it lacks; empty when the rows or every value
// are remembered. Reads no item line.
struct PlaceStock {
    std::int64_t branch = 0, tender = 0;
    std::vector<int> dates;
};
std::vector<PlaceStock> dim_summary_stock(Books& books, const std::string& kind, int from, int to);
// Works out the closing stock of such places a slice at a time and remembers
// it (when the books are as they were at its start), without a walk for a
// place whose godowns are none of the books' (worth 0) and with one walk for
// every place that reads every godown's lines (the whole company's figure,
// read without a walk when the company's values on its dates are kept
// beside its stored edges, and kept there after the walk for the next
// session). A place whose stored edge and the lines after it show its
// godowns never had a line is worth 0 too (the edges its walk would store
// are stored, empty); one whose unread godowns are all such places' joins
// the whole company's walk. The others are walked together in one
// pass, or each by itself (from its stored edges) when they are few
// (dim_stock.h). The books' working place is left as it is.
class DimStockWalk {
public:
    DimStockWalk(Books& books, std::vector<PlaceStock> places);
    ~DimStockWalk();
    DimStockWalk(const DimStockWalk&) = delete;
    DimStockWalk& operator=(const DimStockWalk&) = delete;
    // One slice; false once every place is worked out.
    bool step();
    std::int64_t rows_read() const;  // item lines read so far, every walk
    std::string what() const;        // the walk under way, for the progress screen

private:
    struct State;
    std::unique_ptr<State> s_;
};
// dim_summary worked out a step at a time, for the progress screen: each
// row's closing stock through DimStockWalk, then the ledgers' sums of all
// places one range a step, then the rows, remembered (when the books are as
// they were at its start) so that dim_summary then reads nothing. The books'
// working place must stay as it was; each step leaves it so.
class DimSummaryWalk {
public:
    DimSummaryWalk(Books& books, std::string kind, int from, int to);
    ~DimSummaryWalk();
    DimSummaryWalk(const DimSummaryWalk&) = delete;
    DimSummaryWalk& operator=(const DimSummaryWalk&) = delete;
    // One step; false once the rows are made.
    bool step();
    std::int64_t rows_read() const;  // item lines read by the stock walks so far
    std::string what() const;        // the work under way, for the progress screen
    std::vector<DimFigures> take();  // the rows, once the walk is over
private:
    struct State;
    std::unique_ptr<State> s_;
};
// Whether the books hold enough item lines or entries (statement_step_lines)
// for DimSummaryWalk to run behind the progress screen.
bool dim_summary_in_steps(Books& books);
// The rows of dim_summary remembered for the books as they are now (as the
// period totals are), in the working place; null when there are none.
const std::vector<DimFigures>* remembered_dim_rows(Books& books, const std::string& kind, int from, int to);
void remember_dim_rows(Books& books, const std::string& kind, int from, int to, std::vector<DimFigures> rows);

// One line of a profit and loss account or balance sheet, keyed so that the
// lines of several companies can be matched.
struct StatementLine {
    std::string key;          // "g:capital account", "l:current assets/cash", "pl/cur", ...
    std::string label;        // the caption as the books spell it
    int level = 0;            // 0 main line, 1 a line under it
    char side = 'L';          // 'L' expenses, liabilities, results; 'R' incomes, assets
    std::int64_t amount = 0;  // positive on its natural side
    bool main = true;
};
// key "bs": balance sheet lines as at `to`; any other key: profit and loss
// lines of the period. Parties are regrouped by their balance meanwhile.
std::vector<StatementLine> pl_figures(Books& books, const std::string& key, int from, int to);

// ===================================================================
// Account tree rows (tree.cpp)
// ===================================================================
struct BalTotals {
    std::int64_t opening = 0, debit = 0, credit = 0, closing_dr = 0, closing_cr = 0;
    void add(const LedgerTotals& t);
};
std::string group_display_name(Books& books, std::int64_t group_id, int mode);
std::vector<std::string> balance_total_row(const BalCols& cols, const std::string& caption, const BalTotals& acc);
void tb_group_tree(Books& books, RSection& s, const BalCols& cols, const RQuery& q, std::int64_t group,
                   const TotalsMap& totals, bool show_all, int depth, BalTotals& acc, bool accumulate);
void coa_rows(Books& books, RSection& s, const RQuery& q, std::int64_t group, int depth);

// ===================================================================
// Builders (statements.cpp, books_views.cpp)
// ===================================================================
RTable trial_balance(Books& books, const RQuery& q);
RTable group_summary(Books& books, const RQuery& q);
RTable balance_sheet(Books& books, const RQuery& q);
RTable profit_loss(Books& books, const RQuery& q);
RTable cash_bank_summary(Books& books, const RQuery& q);
RTable ledger_vouchers(Books& books, const RQuery& q);
RTable ledger_monthly(Books& books, const RQuery& q);
RTable day_book(Books& books, const RQuery& q);

// The day book (or a voucher register) of day_book, read a run of days at a
// time: the rows come in the same order, so reading the period in any runs
// gives the table day_book gives. The books' working place must stay the
// same while it reads.
class DayBookBuilder {
public:
    DayBookBuilder(Books& books, const RQuery& q);
    ~DayBookBuilder();
    DayBookBuilder(const DayBookBuilder&) = delete;
    DayBookBuilder& operator=(const DayBookBuilder&) = delete;

    // Reads the vouchers of the next `days` days of the period (at least
    // one); false once the period's last day is read.
    bool step(int days);
    // The vouchers of the period, counted elsewhere: the room for the rows is
    // made for them, rather than counted again in the first read.
    void expect(std::int64_t vouchers) { expected_ = std::max<std::int64_t>(vouchers, 0); }
    // Reads whatever is left and returns the table; the builder is spent.
    RTable finish();
    // Vouchers read so far.
    std::int64_t vouchers_read() const { return vouchers_; }
    bool done() const { return next_ > q_.to || next_ == 0; }

private:
    void read(int from, int to);
    Books& books_;
    RQuery q_;
    RTable t_;
    RSection s_;
    std::string base_;
    std::int64_t vtype_ = 0;
    std::int64_t dt_ = 0, ct_ = 0;
    bool running_ = false;
    std::vector<std::pair<std::size_t, std::int64_t>> runs_;
    int shown_date_ = -1;
    std::string date_shown_;
    int next_ = 0;  // the next day to read; 0 when every day is read
    std::int64_t vouchers_ = 0;
    bool reserved_ = false;  // room for the rows of the rest of the period was made
    std::int64_t expected_ = -1;  // the period's vouchers, when expect() was told them
    // Rows [0, filled_) of s_ are the day book's. When reusing_ (no detail
    // rows asked for), s_ began as the spare rows of a grid let go, written
    // over one by one; finish() drops those left over.
    bool reusing_ = false;
    std::size_t filled_ = 0;
    RRow& add_row();
};

// What run_report sets on every table it builds: the query's key, record and
// dates, and (when `place_caption`) the working place after the subtitle.
// The books hold the query's working place.
void label_report(Books& books, const RQuery& q, RTable& t, bool place_caption = true);

// The vouchers dated within the query's period (every type and place): how
// long a day book of it takes to read.
std::int64_t day_book_voucher_count(Books& books, const RQuery& q);
// The same counted no further than `limit`: whether a day book is long,
// known without counting a year's vouchers.
std::int64_t day_book_voucher_count(Books& books, const RQuery& q, std::int64_t limit);
RTable register_by_month(Books& books, const RQuery& q);

// Cost centre reports (cost_centres.cpp). The summary ("ccsum", "cc") of every
// cost centre, or with an id the ledgers its allocations went to; the pay
// sheet ("paysheet", "payslip") of the payroll vouchers' pay heads by
// employee, or with an id that employee's pay slip.
RTable cost_centre_summary(Books& books, const RQuery& q);
RTable pay_sheet(Books& books, const RQuery& q);
RTable bills_outstanding(Books& books, const RQuery& q, bool receivable);

// Company name + "  " + from + " to " + to.
std::string period_subtitle(Books& books, int from, int to);

// Appends the italic detail row of one inventory line of a voucher dated
// `date`: "    item   qty @ rate  = amount" (and the HSN note the query asks
// for) in the second cell, the other cells empty (at least six in all).
void inventory_detail_row(Books& books, const RQuery& q, int date, RSection& s, const InvLine& line);

}  // namespace reports
