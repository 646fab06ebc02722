#pragma once
// The business figures of a group (the Business-wise Summary and the Modern
// group home show them) read one business per step behind the progress
// screen when the group is large, and remembered for the businesses as they
// are then, so the report and the home show them at once afterwards.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dims/bgroup_loop.h"
#include "reports/report.h"

class App;
class Books;

namespace bgroup {

// Above this many vouchers in all the businesses together (by their highest
// voucher id) the figures are read in steps; below it at once.
std::int64_t& group_step_vouchers();

// The figures remembered for the group as it is now: the same members, the
// open company unchanged, every other business's file untouched since it was
// read (size and modification time of its file and its -wal file), the same
// period, working date and signed-in user. Null when there are none.
struct RememberedFigures {
    std::string stamp;  // the group as it was read
    int from = 0, to = 0;
    std::vector<BusinessFigures> rows;
    std::vector<std::string> errors;  // "Name: why" of each business not read
};
const RememberedFigures* remembered_figures(const std::string& data_path, Books& books, int from, int to);
// Forgets every remembered group (tests).
void forget_group_figures();

// The remembered figures when there are some, else business_figures read at
// once; `errors` (when given) receives the businesses not read.
std::vector<BusinessFigures> group_figures(const std::string& data_path, Books& books, int from, int to,
                                           std::vector<std::string>* errors);

// The report screens' preparer for the key "grpsum" (the group home asks it
// with that key too): when the figures are not remembered and the group is
// large, reads them one business per step behind the progress screen,
// remembers them and calls `again` (or `stopped` with a message when the
// user stops it), and answers true; else false (build at once). True while
// such a run is still on the stack, so a screen refreshed under it does not
// start another.
bool prepare_group_figures(App& app, const reports::RQuery& q, std::function<void()> again,
                           std::function<void(const std::string&)> stopped);

}  // namespace bgroup
