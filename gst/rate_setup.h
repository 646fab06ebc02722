#pragma once
// GST rate setup (report key gstsetup): how GST is set up in the masters,
// every stock item with its HSN/SAC, rate, unit and UQC, and every ledger
// that takes part in GST.
class Books;

namespace reports {
struct RTable;
}  // namespace reports

namespace gst {

// Two sections, items then ledgers, no totals. Items lacking an HSN/SAC or a
// rate are in italics. Reads only.
reports::RTable gst_rate_setup(Books& books);

}  // namespace gst
