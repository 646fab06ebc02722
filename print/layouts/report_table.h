#pragma once
// A finished report on paper, as the report screen shows it: the company and
// title heading, each section as a ruled table with columns scaled to the
// page, totals between rules, the notes, and a footer with the printing date
// and page number. The Balance Sheet and the Profit & Loss print their two
// sides next to each other.
#include <cstdint>
#include <string>

#include "books/books.h"
#include "print/layouts/text.h"
#include "print/page/page.h"
#include "reports/report.h"

namespace prt {

// Columns of the section filling `available` points from `left`, in
// proportion to its relative widths (a zero sum counts as 1).
ColumnLayout report_columns(const reports::RSection& section, double left, double available);

// One drawing of a report on a page, in slices: the report printer's state
// shared by the page heading, the rows and the footer. Long reports are drawn
// a slice at a time behind the progress screen; draw_report_table draws all.
class ReportTableRun {
public:
    // Sets the paper (report rule) and reads the report settings. The table
    // must outlive the run.
    ReportTableRun(Page& page, Books& books, const reports::RTable& table);

    // Draws at most `rows` further rows (headings, totals and notes come with
    // them); false once the last page is finished.
    bool step(std::size_t rows);
    // Rows drawn so far and rows in all (body, head, total and tail rows and notes).
    std::size_t done() const { return done_; }
    std::size_t total() const { return total_; }
    int pages() const { return pages_; }

    // One row of cells in the layout's columns at the running y; returns the new y.
    double draw_row(const reports::RRow& row, const reports::RSection& section, const ColumnLayout& layout,
                    bool bold);
    // Footer of the current page (rule, printing date, page number), then ends it.
    void footer();

private:
    Page& page_;
    Books& books_;
    const reports::RTable& table_;
    bool company_ = true, pageno_ = true, printed_ = true;
    int today_ = 0;
    int pages_ = 0;
    double y_ = 0;
    bool side_ = false;
    // Position: 0 not started, 1 sections, 2 notes, 3 finished.
    int phase_ = 0;
    std::size_t section_ = 0;   // section (or side-by-side line) being drawn
    int part_ = 0;              // within a section: 0 start, 1 rows, 2 tail, 3 end
    std::size_t index_ = 0;     // row within the part
    ColumnLayout layout_, right_;
    double divider_top_ = 0;
    std::size_t done_ = 0, total_ = 0;

    void heading(bool first);
    void below_step(std::size_t& budget);
    void side_step(std::size_t& budget);
};

// The whole report, from its first page to its last.
void draw_report_table(Page& page, Books& books, const reports::RTable& table);
// A document of the report that owns a copy of the table (the books must
// outlive it), so it may run again after the report screen is gone.
Document report_document(Books& books, reports::RTable table);

}  // namespace prt
