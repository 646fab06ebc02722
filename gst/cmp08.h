#pragma once
// CMP-08: the quarterly statement of a composition dealer, turnover of the
// sales net of credit notes on the Composition dates and the tax at the
// composition rate, half central and half state tax, quarter by quarter.
class Books;

namespace reports {
struct RQuery;
struct RTable;
}  // namespace reports

namespace gst {

// The CMP-08 report of the request's period (report key cmp08): one row per
// quarter of the financial year, at most eight; a longer period gets a note
// naming the last quarter shown. Reads only.
reports::RTable cmp08_report(Books& books, const reports::RQuery& query);

}  // namespace gst
