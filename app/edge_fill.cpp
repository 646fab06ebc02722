// The stock edges stored ahead of the first report (books/stock_edge_fill.h)
// as a step job behind the progress screen: when a company is entered and
// after an import, whenever a walk to the latest year's end would read many
// item lines. Stopping it keeps the edges stored so far; the next open goes
// on from them.
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/app.h"
#include "books/stock_edge_fill.h"

namespace {

// Item lines read by one step: a small part of a slice even on a slow machine.
constexpr std::size_t kFillRows = 4000;

}  // namespace

void App::offer_stock_edge_fill() {
    if (!company_open || books.read_only || !group_name.empty() || login_pending) return;
    bool wanted = false;
    try {
        wanted = stock_edge_fill_wanted(books);
    } catch (const std::exception&) {
        return;  // the edges only save time: the reports walk as they always do
    }
    if (!wanted) return;
    auto fill = std::make_shared<std::unique_ptr<StockEdgeFill>>();
    run_steps(
        "Preparing the stock figures",
        [this, fill](StepState& st) {
            bool more = false;
            try {
                if (!*fill) *fill = std::make_unique<StockEdgeFill>(books);
                more = (*fill)->step(kFillRows);
            } catch (const std::exception&) {
                // The edges only save time: what was stored stays good, and
                // the reports walk the rest as they always do.
                return false;
            }
            // The count is of item lines; a walk from a stored edge ends
            // before the count of every line is reached.
            const StockEdgeFill& f = **fill;
            const auto lines = [](std::int64_t n) { return static_cast<int>(std::min<std::int64_t>(n, 2000000000)); };
            st.total = lines(std::max<std::int64_t>({f.rows_total(), f.rows_read(), 1}));
            st.done = more ? lines(f.rows_read()) : st.total;
            st.text = f.rows_read() == 0 ? "Dropping the month ends of earlier years" : "Reading the item lines";
            return more;
        },
        [fill] { fill->reset(); },
        [fill] { fill->reset(); }, "Stop preparing the stock figures? The first stock report will take longer");
}
