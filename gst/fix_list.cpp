// The GST correction list: the findings of the GST checks over the period,
// filtered by text, each linked so that Enter on it opens the correction.
#include "gst/fix_list.h"

#include <string>
#include <utility>
#include <vector>

#include "books/books.h"
#include "foundation/dates.h"
#include "foundation/text.h"
#include "gst/checks.h"
#include "reports/report.h"

namespace gst {

using reports::RRow;
using reports::RSection;
using reports::RTable;

RTable gst_fix_list(Books& books, const reports::RQuery& query) {
    RTable t;
    t.title = "GST - Correction Needed";
    t.subtitle = books.company.name + "   " + date_text(query.from) + " to " + date_text(query.to);
    RSection s({"Date", "Vch Type", "Vch No.", "Party", "Problem", "How to correct"}, {2, 2, 1, 4, 6, 6}, "llllll");
    for (const GstProblem& p : gst_check_voucher(books, query.from, query.to)) {
        if (!query.filter.empty() && !contains_nocase(p.party_name + " " + p.text, query.filter)) continue;
        s.rows.emplace_back(std::vector<std::string>{date_text(p.date), p.vtype, p.number, p.party_name, p.text, p.hint},
                            0, false,
                            "gstfix:" + std::to_string(p.voucher) + ":" + std::to_string(p.party) + ":" +
                                std::to_string(p.extra) + ":" + p.code);
    }
    if (s.rows.empty()) s.rows.emplace_back(std::vector<std::string>{"", "", "", "", "Nothing to correct", ""});
    t.sections.push_back(std::move(s));
    return t;
}

}  // namespace gst
