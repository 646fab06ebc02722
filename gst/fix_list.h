#pragma once
// GST correction list (report keys gstfix and gstfix_list): the problems the
// GST checks find in a period's vouchers, each with how to correct it and a
// link the report screen turns into the correction.
class Books;

namespace reports {
struct RQuery;
struct RTable;
}  // namespace reports

namespace gst {

// One section, one line per problem in the order the checks find them, kept
// when the query's filter is in the party's name or the problem's text. Each
// line links to "gstfix:" voucher ":" party ":" item ":" code. Reads only.
reports::RTable gst_fix_list(Books& books, const reports::RQuery& query);

}  // namespace gst
