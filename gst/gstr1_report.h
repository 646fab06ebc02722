#pragma once
// GSTR-1 reports: the summary of a period (one line per table of the return
// and the total liability, report key gstr1) and one table of the return in
// full (report key gstr1sec, the table chosen by the query's sub-key).
namespace reports {
struct RQuery;
struct RTable;
}  // namespace reports

class Books;

namespace gst {

struct Gstr1Data;

// The summary; each table line links to "gstr1sec~" + its table's sub-key.
reports::RTable gstr1_report(Books& books, const reports::RQuery& query);

// One table by sub-key: b2b, b2cl, cdnr, cdnur, b2cs, exemp, eco, hsnb2b,
// hsnb2c; any other gives the documents issued. Document rows link to their
// voucher.
reports::RTable gstr1_section_report(Books& books, const reports::RQuery& query);

// The same two from the period's data built once by the caller (a document
// of several tables): the title, subtitle and section only, without the
// notes and the problem summary of the screens.
reports::RTable gstr1_summary_table(Books& books, const reports::RQuery& query, const Gstr1Data& data);
reports::RTable gstr1_section_table(Books& books, const reports::RQuery& query, const Gstr1Data& data);

}  // namespace gst
