// The edges and sums stored ahead of the first figures (books/entry_fill.h)
// as a step job behind the progress screen: when a company is entered and
// after an import, whenever a walk to the latest year's end would read many
// item lines, or the books are large and more of the ledger edges to the
// working date or (in the Modern mode) of the home's months of party amounts
// is missing than one new month leaves (what its first readers store in
// their own steps). Stopping it keeps what was stored so far; the next open
// goes on from there.
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/app.h"
#include "books/entry_fill.h"

namespace {

// Item lines read by one step: a small part of a slice even on a slow machine.
constexpr std::size_t kFillRows = 4000;

}  // namespace

void App::offer_stock_edge_fill() {
    if (!company_open || books.read_only || !group_name.empty() || login_pending) return;
    // The Modern home's months of party amounts only where that home shows.
    const bool party_months = !classic_mode;
    bool wanted = false;
    try {
        wanted = entry_fill_wanted(books, party_months, entry_fill_vouchers());
    } catch (const std::exception&) {
        return;  // the edges only save time: the reports walk as they always do
    }
    if (!wanted) return;
    auto fill = std::make_shared<std::unique_ptr<EntryFill>>();
    run_steps(
        "Preparing the figures",
        [this, fill, party_months](StepState& st) {
            bool more = false;
            try {
                if (!*fill) *fill = std::make_unique<EntryFill>(books, party_months, entry_fill_vouchers());
                more = (*fill)->step(kFillRows);
            } catch (const std::exception&) {
                // The edges and sums only save time: what was stored stays
                // good, and the first readers store the rest.
                return false;
            }
            // The count of item lines is of every line; a walk from a stored
            // edge ends before it is reached.
            const EntryFill& f = **fill;
            const auto count = [](std::int64_t n) { return static_cast<int>(std::min<std::int64_t>(n, 2000000000)); };
            st.total = count(f.total());
            st.done = more ? std::min(count(f.done()), st.total) : st.total;
            st.text = f.text();
            return more;
        },
        [fill] { fill->reset(); },
        [fill] { fill->reset(); }, "Stop preparing the figures? The first report and the dashboard will take longer");
}
