#pragma once
// GST correction list (report keys gstfix and gstfix_list): the problems the
// GST checks find in a period's vouchers, each with how to correct it and a
// link the report screen turns into the correction.
#include <cstddef>
#include <memory>
#include <vector>

#include "gst/checks.h"
#include "reports/report.h"

class Books;

namespace gst {

// One section, one line per problem in the order the checks find them, kept
// when the query's filter is in the party's name or the problem's text. Each
// line links to "gstfix:" voucher ":" party ":" item ":" code. Reads only.
// The table the progress screen made for the query and the books as they are
// now is taken as it is (once).
reports::RTable gst_fix_list(Books& books, const reports::RQuery& query);

// The table of gst_fix_list made from problems found already, a run of
// problems at a time, so that a long list is made in steps.
class FixListBuild {
public:
    FixListBuild(Books& books, const reports::RQuery& query, std::shared_ptr<const std::vector<GstProblem>> problems);
    // Goes through up to the given number of problems (at least one); false
    // once all are gone through.
    bool step(std::size_t problems);
    // Problems gone through so far, and in all.
    std::size_t done() const { return next_; }
    std::size_t total() const { return problems_->size(); }
    // The table, once every problem is gone through.
    reports::RTable take();

private:
    std::string filter_;
    std::shared_ptr<const std::vector<GstProblem>> problems_;
    std::size_t next_ = 0;
    reports::RTable table_;
};

}  // namespace gst
