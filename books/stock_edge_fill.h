#pragma once
// Storing the company's stock edges ahead of the first report: a company
// just imported, restored or upgraded holds no edge, so its first closing
// stock would walk every item line since the books began. The fill walks
// them once, a few thousand lines a step (behind the progress screen), up to
// the end of the financial year that holds the last voucher, storing every
// edge it passes as a report's walk does and keeping the closing stock of
// each year end beside its edge. A report then reads the year ends' values
// and walks only from the nearest edge. First it drops the month ends of
// earlier years, one a step (the walks leave them).
//
// Each edge is written in a savepoint of its own as the walk passes it: a
// fill stopped or killed half way leaves the edges it passed, good, and the
// next fill or report walks on from the latest of them. A report shown
// before the fill ends walks as it always does, and its figures are the
// same either way.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class Books;
class ClosingStockWalk;

// A fill is worth running: the books keep edges, the file may be written,
// and month ends of earlier years wait to be dropped (the company's or a
// place's), or the working place is the whole company and a walk to the
// latest year's end would read more than `lines` item lines from the edge
// it starts from. In a working place the fill only drops the month ends.
bool stock_edge_fill_wanted(Books& books, std::size_t lines = 20000);

// The fill in steps. The books and their working place must stay as they
// are while it runs (a change made meanwhile only means nothing more is
// stored: the edges check the books before they are written).
class StockEdgeFill {
public:
    explicit StockEdgeFill(Books& books);
    ~StockEdgeFill();
    StockEdgeFill(const StockEdgeFill&) = delete;
    StockEdgeFill& operator=(const StockEdgeFill&) = delete;
    // Drops one month end of an earlier year, or reads up to `rows` item
    // lines; false once the fill is over (the month ends dropped, the edges
    // stored and the year ends' values kept).
    bool step(std::size_t rows);
    // The item lines read so far, and about how many there are in all.
    std::int64_t rows_read() const;
    std::int64_t rows_total() const { return total_; }
    // The year ends filled, earliest first: every year end since the books
    // began up to the latest year's.
    const std::vector<int>& dates() const { return dates_; }

private:
    Books& books_;
    std::vector<int> dates_;
    std::unique_ptr<ClosingStockWalk> walk_;  // once the month ends are dropped
    std::int64_t changes_ = 0;
    std::uint64_t rollbacks_ = 0;
    std::int64_t total_ = 0;
    bool dropping_ = true;
    bool over_ = false;
};
