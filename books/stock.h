#pragma once
// Records of the stock ledger and its valuation, and the GST unit quantity
// codes.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// One movement of one item, in ledger order.
struct StockMove {
    int date = 0;                 // 0 for an opening row
    std::int64_t voucher = 0;     // 0 for an opening row
    std::string type_name;        // "Opening" for an opening row
    std::string number;
    std::int64_t party = 0;
    std::int64_t item = 0;
    std::int64_t godown = 0;
    std::string batch;
    double qty = 0;               // signed: positive in, negative out
    std::int64_t amount = 0;      // paise as stored; 0 for a physical count
    bool physical = false;        // a line of a Physical Stock voucher
    double line_qty = 0;          // quantity as stored on the line; 0 for an opening row
    std::string base;             // base type; "Opening" for an opening row
};

class Books;

// Every item's movements up to `to` from one pass over the openings and the
// item lines, handed to `take` one at a time: all openings first, then the
// lines in ledger order (date, voucher, line). The movements of one item come
// in the order and with the figures Books::stock_moves gives for it (a
// physical count settled against its godown and batch). The movement is
// reused for the next one, so copy what is kept.
void each_stock_move(Books& books, int to, const std::function<void(const StockMove&)>& take);

// An item's stock for a period.
struct StockValue {
    double opening_qty = 0;
    std::int64_t opening_value = 0;
    double inward_qty = 0;
    std::int64_t inward_value = 0;
    double outward_qty = 0;
    std::int64_t outward_value = 0;   // amounts of the outgoing lines as stored
    double closing_qty = 0;
    std::int64_t closing_value = 0;
    // Signed quantity up to the period's last day per (godown, batch).
    std::map<std::pair<std::int64_t, std::string>, double> by_place;
};

// Every stock item's figures of a period, each equal to what
// Books::stock_value gives for it, from one ordered pass over the item lines
// up to the period's last day: every item keeps its own valuation state, and
// the opening value (the closing value of the day before the period) is
// taken from that same state as the pass reaches the period. Read in slices
// so that a long pass can run behind the progress screen; the books and
// their working place must stay as they are until the pass ends.
class StockValuesWalk {
public:
    StockValuesWalk(Books& books, int from, int to);
    ~StockValuesWalk();
    StockValuesWalk(const StockValuesWalk&) = delete;
    StockValuesWalk& operator=(const StockValuesWalk&) = delete;
    // Reads up to `rows` item lines (at least one), or restores a part of
    // the stored edge the pass starts from, or stores a part of an edge it
    // passes (stock_edge_items_per_step items; no line is read then), or,
    // once the figures are worked out, lets go of as many items' states;
    // false once the pass is over and values() holds every item's figures.
    bool step(std::size_t rows);
    bool done() const;
    std::int64_t rows_read() const;
    // Item id -> figures, for every item of the books once the pass is over.
    std::map<std::int64_t, StockValue>& values();

private:
    struct State;
    std::unique_ptr<State> s_;
};

// One working place (Books::working_branch, working_tender) and the dates of
// its closing stock.
struct PlaceDates {
    std::int64_t branch = 0, tender = 0;
    std::vector<int> dates;
};

// The closing stock of several working places, each equal to what
// Books::closing_stocks gives with that place as the working place, from one
// pass over the item lines from the books' beginning: each line counts for
// every place whose walk reads its godown, each place keeping its own
// valuation state of each item it meets. Read in slices; the books must stay
// as they are until the pass ends (their working place is left as it is).
class PlacesStockWalk {
public:
    PlacesStockWalk(Books& books, std::vector<PlaceDates> places);
    ~PlacesStockWalk();
    PlacesStockWalk(const PlacesStockWalk&) = delete;
    PlacesStockWalk& operator=(const PlacesStockWalk&) = delete;
    // Reads up to `rows` item lines (at least one); false once the pass is
    // over and values() holds the figures.
    bool step(std::size_t rows);
    bool done() const;
    std::int64_t rows_read() const;
    // values()[p][k]: the closing stock of the p-th place on its k-th date.
    const std::vector<std::vector<std::int64_t>>& values() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

// The value of every item's openings in the working place's godowns (the
// opening stock of a period that begins with the books), from one query.
std::int64_t item_openings_value(Books& books);

// How many items' states a step of StockValuesWalk or ClosingStockWalk
// restores from the stored edge its pass starts from, or stores of an edge
// it passes (each such part written by itself), or a StockValuesWalk lets
// go of after its figures.
std::size_t& stock_edge_items_per_step();

// StockValuesWalk run to its end.
std::map<std::int64_t, StockValue> all_stock_values(Books& books, int from, int to);

// A GST unit quantity code and its formal name.
using UqcChoice = std::pair<std::string, std::string>;

// "Not Applicable" (empty name) first, then every code of the built-in units
// sorted by code and name without duplicates. Built once per process.
const std::vector<UqcChoice>& uqc_choices();
