#pragma once
// The stock edges (table stock_edges): every item's valuation state at the
// end of each financial year, and of each month of the year that holds the
// last voucher, kept in the company file so that a walk over the item lines
// starts from the nearest edge before its dates instead of the books'
// beginning. Month ends of earlier years are dropped by the edges' fill
// (the step job that runs on entering the company), not by the walks, where
// the first report of a new year would wait for them: their year ends
// serve, the walks pass them over, and the file does not grow by a month of
// states every month.
//
// An edge of date D holds, per item, the state after every item line dated up
// to D (the FIFO layers, the average pool, the last purchase rate, the
// quantities since the books began and by godown and batch), and a marker row
// (item 0) naming the books' beginning and financial year it was made for.
// The state holds every valuation method's figures, so a change of an item's
// method or standard rate leaves it good. Triggers on any change to an item
// line or to a voucher that holds one (a save, alteration, deletion,
// cancellation, batch save or import: every write path goes through them)
// mark the items of those lines stale at the edges from the change's date
// on: their rows there hold no state, while an item that has not moved by an
// edge has no row at all. A line saved or deleted only notes its item and
// date (table stock_edge_marks, one row an item with its earliest date), and
// the next walk marks the noted items before it reads the edges: a run of
// saves then costs a look-up a line, not a rewrite of each item's row at
// every later edge. An item's state depends only on its own openings
// and lines, so the other items' rows stay good, and a walk starting from
// (or passing) such an edge brings the stale items up to date from their own
// lines alone. A change of an item's openings or of a voucher type's base
// deletes every edge; the walks write them again when they pass a year end.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/db.h"

class Books;

// The financial years of the books, walked from the one that holds the books'
// beginning: last_day() is the year's last day, next() moves a year on.
class FinancialYears {
public:
    FinancialYears(int fy_from, int books_from) : md_(fy_from % 10000), year_(start_year(fy_from, books_from)) {}
    // The day before the same month and day one year after the start (month
    // and day carried over arithmetically, so 29 February is safe).
    int last_day() const;
    void next() { ++year_; }
    // The calendar year the financial year begins in.
    int year() const { return year_; }
    void set_year(int year) { year_ = year; }

private:
    static int start_year(int fy_from, int books_from);
    int md_;
    int year_;
};

// Makes the table and its triggers (empty; nothing is filled here). Runs
// inside the caller's savepoint; does nothing when they exist.
void ensure_stock_edges(Books& books);
// The same for the working places' edges (table stock_place_edges).
void ensure_stock_place_edges(Books& books);
// Replaces the triggers of both edge tables (those that exist) with the
// current ones, which mark items stale (or note a saved line's item) instead
// of deleting whole edges, and makes the table and indexes they use. The stored edges stay good. Runs inside the
// caller's savepoint.
void renew_stock_edge_triggers(Books& books);
// The triggers of both edge tables as the older layouts made them (which
// deleted every item's edges from the date of a change on, or marked a saved
// line's item stale at once): a file that waits for its upgrade holds them.
std::vector<std::string> older_stock_edge_triggers();

// Marks the items noted by saved and deleted lines (stock_edge_marks) stale
// at the edges from their dates on, as the walks find them, and forgets the
// notes; the rows written are no change of the books (db::Database::changes).
// Done by plan_stock_edges before it reads the edges; does nothing on a file
// open for reading only (a plan then passes over the edges from the earliest
// note on). A failure marks nothing and is left unsaid.
void apply_stock_edge_marks(Books& books);

// The working place's walk reads the lines of every godown (those of a godown
// the books do not know too): its stock is the whole company's.
bool place_reads_every_godown(const Books& books);

// One edge to store: the state bytes of every item that has moved by then.
// A patch of a stored edge holds only the items it brings up to date, and
// those that turned out not to have moved by then (`gone`). A whole edge may
// be written in parts, each in a savepoint of its own, so that no one write
// is long: the first part (`opens`) drops the date's old rows, and only the
// last (`closes`) writes the marker row that makes the edge stored. Rows
// written without their marker are no edge: no walk reads them, and the next
// walk that stores the edge drops them.
struct StockEdge {
    int date = 0;
    std::vector<std::pair<std::int64_t, std::string>> states;  // item id, state
    bool patch = false;
    std::vector<std::int64_t> gone;
    bool opens = true, closes = true;  // a whole edge's first and last part (not for a patch)
};

// What a walk over the item lines may do with the stored edges, worked out
// when it begins.
struct StockEdgePlan {
    int start = 0;               // the edge it starts from; 0: the books' beginning
    int to = 0;                  // the walk's last date
    std::vector<int> to_make;    // edge dates it passes and should store, earliest first
    std::vector<int> stored;     // the edges stored up to its last date, earliest first
    int latest_year = 0;         // first day of the financial year of the last voucher
    std::int64_t changes = 0;    // the connection's change count when planned
    std::uint64_t rollbacks = 0;
    bool by_place = false;       // the edges of one working place, not the company's
    std::int64_t branch = 0, tender = 0;  // that place (Books::working_branch, working_tender)
    std::string marker;          // the marker row the edges are made and read with
    // The stale items of each stored edge that has some (by date). An edge
    // with more than stock_edge_stale_limit() of them counts as not stored.
    std::map<int, std::vector<std::int64_t>> stale;
    bool writable = false;       // the walk may write edges (store, and the file is not read only)
};

// How many stale items a stored edge may hold and still be used: each is
// walked over its own lines. Beyond that the walk reads every line as if the
// edge were not there, and stores it again whole.
std::size_t& stock_edge_stale_limit();

// One item's row of a stored edge of a plan.
enum class EdgeItemRow { none, stale, state };
EdgeItemRow read_edge_item(Books& books, const StockEdgePlan& plan, int date, std::int64_t item, std::string& state);

// The plan of a walk of the lines dated up to `to` that needs the state after
// every line dated up to `need` (0: none; the walk starts at the books'
// beginning). `store` false: the walk cannot give the state as an edge keeps
// it. Edges are used only when the books keep them (Books::stock_edges): the
// company's, or the working place's. An edge is stored when a voucher is
// dated after it, or when it is the walk's own last date (the latest year's
// end or one of its month ends, the closing stock asked for most): entering
// vouchers dated on or before that one deletes it once, none of the others.
StockEdgePlan plan_stock_edges(Books& books, int need, int to, bool store);

// The item rows of one stored edge of a plan (the marker row left out), read
// a few at a time so that a walk can restore a big edge over several steps.
// The books must stay as they are while the rows are read.
class StockEdgeRows {
public:
    using Take = std::function<void(std::int64_t, const unsigned char*, std::size_t)>;
    StockEdgeRows(Books& books, const StockEdgePlan& plan, int date);
    // Calls `take(item, bytes, size)` for up to `count` further rows (at
    // least one); false once every row has been taken.
    bool read(std::size_t count, const Take& take);

private:
    db::Statement st_;
    bool row_;  // the statement stands on a row not yet taken
};

// Stores the edges in one savepoint when the books are as they were when the
// walk was planned; their rows do not count as changes of the books
// (db::Database::changes). A patch replaces only its items' rows. A failure
// stores nothing and is left unsaid: the edges only save time. False when
// nothing was stored (the later parts of an edge then must not be written).
bool write_stock_edges(Books& books, const StockEdgePlan& plan, const std::vector<StockEdge>& edges);

// The latest stored edge of the working place (a place with edges of its
// own, not one that reads every godown) on or before `date` that holds no
// item: no line of the place's godowns, nor an opening, counted up to it.
// Later edges may hold stale items only. 0 when there is none such, or a
// later edge holds an item.
int place_edge_without_stock(Books& books, int date);

// The working place (one with edges of its own) is shown to hold no stock up
// to `date`: its latest stored edge on or before the date holds no item and
// none of its godowns has a line after that edge up to the date. Stores the
// edges a walk of the place up to `date` would store on its way, and those
// stored up to the date with stale items again (each with no item, as such a
// walk would store them), so that the next session shows
// the place empty from the latest of them, reading no line before it. The
// books must be as they were when the place was shown empty; nothing is
// stored when the books keep no edges or the file is open for reading only.
void store_empty_place_edges(Books& books, int date);

// The godowns of the item lines of the vouchers dated after `after` up to
// `to` (optional and cancelled ones too), each with its latest line's date.
std::map<std::int64_t, int> godowns_with_lines(Books& books, int after, int to);

// The whole company's closing stock values kept beside the stored edges of
// the dates (no value: not kept, kept for other item masters, the working
// place is not the whole company, or the books keep no edges), by position.
std::vector<std::optional<std::int64_t>> stored_stock_values(Books& books, const std::vector<int>& dates);
// Keeps the whole company's closing stock values (values[k] that of
// dates[k]) beside the stored edges of those dates, when the books are as
// they were at `changes` and `rollbacks` (those of the walk that valued
// them); the rows are no change of the books. A date without an edge keeps
// nothing, and a failure is left unsaid.
void keep_stock_values(Books& books, const std::vector<int>& dates, const std::vector<std::int64_t>& values,
                       std::int64_t changes, std::uint64_t rollbacks);

// Every year end from the books' beginning up to the end of the financial
// year that holds the last voucher, earliest first.
std::vector<int> stock_year_ends(Books& books);

// Month ends of the years before the latest (the company's or a working
// place's) are still stored: their year ends serve, and the walks neither
// read nor drop them. Dropping them costs a rewrite of many pages, so the
// edges' fill drops them (stock_edge_fill.h), one month end a step.
bool stock_month_ends_to_drop(Books& books);
// Drops one such month end in a savepoint of its own (no change of the
// books); true while more remain. Throws what SQLite reports.
bool drop_stock_month_end(Books& books);

// Deletes every stored edge, the company's and the places'.
void clear_stock_edges(Books& books);
