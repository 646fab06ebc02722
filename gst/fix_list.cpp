// The GST correction list: the findings of the GST checks over the period,
// filtered by text, each linked so that Enter on it opens the correction.
#include "gst/fix_list.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "books/books.h"
#include "foundation/dates.h"
#include "foundation/text.h"
#include "gst/checks.h"
#include "gst/steps.h"
#include "reports/report.h"

namespace gst {

using reports::RRow;
using reports::RSection;
using reports::RTable;

// The problem list is shared, not copied, and must not be null: both the reserve below and step()
// read through it. It is const, so the position in next_ stays valid between steps.
FixListBuild::FixListBuild(Books& books, const reports::RQuery& query,
                           std::shared_ptr<const std::vector<GstProblem>> problems)
    : filter_(query.filter), problems_(std::move(problems)) {
    table_.title = "GST - Correction Needed";
    table_.subtitle = books.company.name + "   " + date_text(query.from) + " to " + date_text(query.to);
    table_.sections.emplace_back(std::vector<std::string>{"Date", "Vch Type", "Vch No.", "Party", "Problem", "How to correct"},
                                 std::vector<int>{2, 2, 1, 4, 6, 6}, "llllll");
    // Room for every line at once: a long list is never moved in one go.
    if (filter_.empty()) table_.sections.front().rows.reserve(problems_->size());
}

bool FixListBuild::step(std::size_t problems) {
    RSection& s = table_.sections.front();
    const std::vector<GstProblem>& all = *problems_;
    // The count is compared with what remains instead of being added to next_ first, because the
    // largest size_t, which gst_fix_list passes, would wrap round. With 10 problems and next_ at
    // 8, asking for 5 ends at 10, and asking for 0 still moves on to 9.
    const std::size_t end = all.size() - next_ <= problems ? all.size() : next_ + std::max<std::size_t>(problems, 1);
    for (; next_ < end; ++next_) {
        const GstProblem& p = all[next_];
        // A problem the filter drops still counts as gone through, so done() reaches total()
        // whatever the filter.
        if (!filter_.empty() && !contains_nocase(p.party_name + " " + p.text, filter_)) continue;
        s.rows.emplace_back(std::vector<std::string>{date_text(p.date), p.vtype, p.number, p.party_name, p.text, p.hint},
                            0, false,
                            "gstfix:" + std::to_string(p.voucher) + ":" + std::to_string(p.party) + ":" +
                                std::to_string(p.extra) + ":" + p.code);
    }
    return next_ < all.size();
}

RTable FixListBuild::take() {
    RSection& s = table_.sections.front();
    // Covers a period without problems as well as a filter that matched none. This row carries no
    // link, unlike the rows made in step().
    if (s.rows.empty()) s.rows.emplace_back(std::vector<std::string>{"", "", "", "", "Nothing to correct", ""});
    // The table is moved out, so a build can be taken only once.
    return std::move(table_);
}

// Tries the cheapest source first: a table already made for the query, then problems already held
// for the period, and only then a run of the checks.
RTable gst_fix_list(Books& books, const reports::RQuery& query) {
    if (std::optional<RTable> made = take_fix_table(books, query)) return std::move(*made);
    std::shared_ptr<const std::vector<GstProblem>> problems = held_problems(books, query.from, query.to);
    if (!problems) problems = std::make_shared<const std::vector<GstProblem>>(gst_check_voucher(books, query.from, query.to));
    FixListBuild build(books, query, std::move(problems));
    // One call goes through the whole list and returns false, so the loop needs no body.
    while (build.step(std::numeric_limits<std::size_t>::max())) {
    }
    return build.take();
}

}  // namespace gst
