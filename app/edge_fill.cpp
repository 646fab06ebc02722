// The stock edges stored ahead of the first report (books/stock_edge_fill.h)
// as a step job behind the progress screen: when a company is entered and
// after an import, whenever a walk to the latest year's end would read many
// item lines. Stopping it keeps the edges stored so far; the next open goes
// on from them.
#include <memory>
#include <string>

#include "app/app.h"
#include "books/stock_edge_fill.h"
#include "foundation/numbers.h"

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
            if (!*fill) *fill = std::make_unique<StockEdgeFill>(books);
            StockEdgeFill& f = **fill;
            const bool more = f.step(kFillRows);
            st.total = static_cast<int>(std::max<std::int64_t>(f.rows_total(), f.rows_read()) / 1000 + 1);
            st.done = more ? static_cast<int>(f.rows_read() / 1000) : st.total;
            st.text = "Item lines read: " + int_text(f.rows_read());
            return more;
        },
        [fill] { fill->reset(); },
        [fill] { fill->reset(); }, "Stop preparing the stock figures? The first stock report will take longer");
}
