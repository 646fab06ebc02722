// Report tables on paper: the heading, the sections one below the other or
// side by side, notes and footers, drawn in slices so that a report of
// thousands of pages can run behind the progress screen.
#include "print/layouts/report_table.h"

#include <algorithm>
#include <ctime>
#include <memory>

#include "foundation/dates.h"
#include "foundation/text.h"
#include "print/layouts/company_blocks.h"
#include "print/settings/print_settings.h"

namespace prt {

using reports::RRow;
using reports::RSection;
using reports::RTable;

namespace {

constexpr double kMargin = 36;     // left and right margin, and the footer's bottom room
constexpr double kRowStep = 13.5;  // one printed row
constexpr double kRowSize = 8.5;   // text size of rows, headers and notes
constexpr double kLeastFigureSize = 6;  // a figure too wide for its column shrinks no further

int local_today() {
    // Packs the local date as year, month and day digits: 5 March 2024 gives 20240305. tm_year
    // counts from 1900 and tm_mon from 0, hence the two corrections.
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
}

// Needs exactly two sections as well as a matching title. A report with "Profit" in its title but
// three sections prints them one below the other.
bool prints_side_by_side(const RTable& t) {
    return t.sections.size() == 2 && (t.title == "Balance Sheet" || t.title.find("Profit") != std::string::npos);
}

}  // namespace

ColumnLayout report_columns(const RSection& section, double left, double available) {
    ColumnLayout out;
    double sum = 0;
    for (int w : section.widths) sum += w;
    if (sum == 0) sum = 1;
    double x = left;
    for (int w : section.widths) {
        // Each column gets its share of the space. Widths 3, 1, 1 over 500 points from 36 give
        // columns of 300, 100 and 100, starting at 36, 336 and 436.
        const double width = w * available / sum;
        out.x.push_back(x);
        out.width.push_back(width);
        x += width;
    }
    return out;
}

// Sets up and counts only; the first page is begun by the first step(). The total must count just
// what the steps add to done_, or the progress would not end at the full figure.
ReportTableRun::ReportTableRun(Page& page, Books& books, const RTable& table)
    : page_(page), books_(books), table_(table) {
    page_.set_paper(books_, true);
    company_ = print_setting_on(books_, "rpt_company");
    pageno_ = print_setting_on(books_, "rpt_pageno");
    printed_ = print_setting_on(books_, "rpt_printed");
    today_ = local_today();
    side_ = prints_side_by_side(table_);
    if (side_) {
        const RSection& a = table_.sections[0];
        const RSection& b = table_.sections[1];
        // One printed line carries a row from each side, so the longer side decides: 10 and 7 rows
        // count as 10. The totals beneath are not counted in this layout.
        total_ = std::max(a.rows.size(), b.rows.size());
    } else {
        for (const RSection& s : table_.sections) {
            // below_step() passes over sections without headers, so their rows must not be counted
            // either.
            if (s.headers.empty()) continue;
            total_ += s.head.size() + s.rows.size() + (s.has_total ? 1 : 0) + s.tail.size();
        }
    }
    total_ += table_.notes.size();
}

void ReportTableRun::heading(bool first) {
    report_page_start(page_, books_, first, pages_, y_, company_, table_.title, table_.subtitle);
}

// Draws inside the bottom 36 points, which the page-break limits of the rows and notes leave free.
// It ends the page, so heading() has to follow before anything more is drawn.
void ReportTableRun::footer() {
    const double W = page_.width, H = page_.height;
    page_.line(kMargin, H - 32, W - kMargin, H - 32, 0.3);
    if (printed_) text_in_box(page_, kMargin, H - 22, 200, "Printed " + date_text(today_), false, 7, kAlignLeft);
    if (pageno_) text_in_box(page_, W - 236, H - 22, 200, "Page " + std::to_string(pages_), false, 7, kAlignRight);
    page_.end_page();
}

double ReportTableRun::draw_row(const RRow& row, const RSection& section, const ColumnLayout& layout, bool bold) {
    const std::size_t cols = std::min(layout.x.size(), layout.width.size());
    // Cells beyond the last column are dropped, and a short row leaves its remaining columns
    // blank.
    for (std::size_t i = 0; i < row.cells.size() && i < cols; ++i) {
        double x = layout.x[i] + 2, w = layout.width[i] - 4;
        if (i == 0) {
            // Only the first cell is indented, 6 points a level. The width shrinks by the same
            // amount, so the column's right edge stays where it was.
            x += 6.0 * row.level;
            w -= 6.0 * row.level;
        }
        // Columns without an alignment entry fall back to left.
        const char a = i < section.align.size() ? section.align[i] : kAlignLeft;
        const std::string text = trim(row.cells[i]);
        const bool weight = row.bold || bold;
        // A figure wider than its column is drawn smaller, down to the least
        // size, before it is cut: a cut amount would print a wrong figure.
        double size = kRowSize;
        if (a == kAlignRight) {
            const double wide = page_.text_width(text, weight, size);
            // Scales the text to the free width. A figure 60 wide in a room of 50 goes from 8.5 to
            // about 7.08; the factor 0.999 keeps it a hair under the limit.
            if (wide > w - 2) size = std::max(kLeastFigureSize, size * (w - 2) / wide * 0.999);
        }
        text_in_box(page_, x, y_, w, text, weight, size, a);
    }
    y_ += kRowStep;
    return y_;
}

// Sections one below the other.
void ReportTableRun::below_step(std::size_t& budget) {
    // Works as a resumable sequence: section_, part_ and index_ hold the position, so a call that
    // runs out of budget returns and the next one goes on at the same row. Within one call the
    // parts follow each other without a break.
    const double W = page_.width, H = page_.height;
    const RSection& s = table_.sections[section_];
    // Called before a row is drawn. On a full page it closes the page, starts the next and repeats
    // this section's column headers.
    auto row_break = [&] {
        if (y_ > H - kMargin - 24) {
            footer();
            heading(false);
            table_header_row(page_, s, layout_, y_);
        }
    };
    if (part_ == 0) {
        if (s.headers.empty()) {
            ++section_;
            return;
        }
        layout_ = report_columns(s, kMargin, W - 2 * kMargin);
        // A new section asks for more room than a single row does, so that its caption and headers
        // are not left alone at the foot of a page.
        if (y_ > H - kMargin - 60) {
            footer();
            heading(false);
        }
        if (!s.caption.empty()) {
            text_in_box(page_, kMargin, y_, W - 2 * kMargin, s.caption, true, 9.5, kAlignLeft);
            y_ += kRowStep;
        }
        table_header_row(page_, s, layout_, y_);
        for (const RRow& r : s.head) {
            draw_row(r, s, layout_, false);
            // Head rows count as done but do not use up the budget, since they belong to the start
            // of the section.
            ++done_;
        }
        part_ = 1;
        index_ = 0;
    }
    if (part_ == 1) {
        for (; index_ < s.rows.size() && budget > 0; ++index_, --budget, ++done_) {
            row_break();
            draw_row(s.rows[index_], s, layout_, false);
        }
        // Rows are left only when the budget is spent. part_ stays 1, so the total is not drawn
        // before the last row.
        if (index_ < s.rows.size()) return;
        if (s.has_total) {
            // Both rules use the same offset, but draw_row() moves y_ on between them: the first
            // lies 9 points above the total's line and the second 4.5 points below it.
            page_.line(kMargin, y_ - 9, W - kMargin, y_ - 9, 0.8);
            draw_row(s.total, s, layout_, true);
            page_.line(kMargin, y_ - 9, W - kMargin, y_ - 9, 0.8);
            ++done_;
        }
        part_ = 2;
        index_ = 0;
    }
    if (part_ == 2) {
        for (; index_ < s.tail.size() && budget > 0; ++index_, --budget, ++done_) {
            row_break();
            draw_row(s.tail[index_], s, layout_, true);
        }
        if (index_ < s.tail.size()) return;
    }
    y_ += 8;
    ++section_;
    part_ = 0;
    index_ = 0;
}

// The two sections next to each other (Balance Sheet, Profit & Loss).
void ReportTableRun::side_step(std::size_t& budget) {
    const double W = page_.width, H = page_.height;
    const RSection& a = table_.sections[0];
    const RSection& b = table_.sections[1];
    auto both_headers = [&] {
        // Each header gets its own copy of y_, so both start on the same line instead of the right
        // one landing below the left. The divider's top is noted anew on each page.
        double ya = y_, yb = y_;
        table_header_row(page_, a, layout_, ya);
        table_header_row(page_, b, right_, yb);
        y_ = ya;
        divider_top_ = y_;
    };
    if (part_ == 0) {
        const double half = (W - 2 * kMargin) / 2;
        layout_ = report_columns(a, kMargin, half - 6);
        // Leaves a 12 point gutter around the middle of the page. With W = 592, half is 260, the
        // left side spans 36 to 290 and the right 302 to 556.
        right_ = report_columns(b, half + 42, half - 6);
        both_headers();
        part_ = 1;
        index_ = 0;
    }
    const std::size_t lines = std::max(a.rows.size(), b.rows.size());
    for (; index_ < lines && budget > 0; ++index_, --budget, ++done_) {
        if (y_ > H - kMargin - 30) {
            footer();
            heading(false);
            both_headers();
        }
        const double at = y_;
        if (index_ < a.rows.size()) draw_row(a.rows[index_], a, layout_, false);
        // draw_row() moves y_ on, so it is set back for the right side. Afterwards y_ goes one
        // step below the line even when only one side had a row.
        y_ = at;
        if (index_ < b.rows.size()) draw_row(b.rows[index_], b, right_, false);
        y_ = at + kRowStep;
    }
    if (index_ < lines) return;
    page_.line(kMargin, y_ - 9, W - kMargin, y_ - 9, 0.8);
    // Both totals stand on one line; the running y goes on below it.
    const double at = y_;
    if (a.has_total) draw_row(a.total, a, layout_, true);
    y_ = at;
    if (b.has_total) draw_row(b.total, b, right_, true);
    // Moves down only if at least one side printed a total, so the divider below ends at the last
    // printed line.
    y_ = at + (a.has_total || b.has_total ? kRowStep : 0);
    page_.line(W / 2, divider_top_ - 9, W / 2, y_ - 9, 0.3);
    // Both sections were drawn together, so the position jumps past the end and step() turns to
    // the notes.
    section_ = table_.sections.size();
}

bool ReportTableRun::step(std::size_t rows) {
    if (phase_ == 3) return false;
    // At least one row is allowed, so step(0) still makes progress and a caller looping until
    // false comes to an end.
    std::size_t budget = std::max<std::size_t>(rows, 1);
    if (phase_ == 0) {
        heading(true);
        phase_ = 1;
    }
    // A section can finish without using any budget, for instance when it has no headers, so the
    // loop goes on to the next section within the same call.
    while (phase_ == 1 && budget > 0) {
        if (section_ >= table_.sections.size()) {
            phase_ = 2;
            index_ = 0;
            break;
        }
        if (side_) side_step(budget);
        else below_step(budget);
    }
    // Catches the case where the last section used up the budget exactly. A report without notes
    // can then finish in this call instead of needing another one.
    if (phase_ == 1 && section_ >= table_.sections.size()) {
        phase_ = 2;
        index_ = 0;
    }
    if (phase_ == 2) {
        const double W = page_.width, H = page_.height;
        for (; index_ < table_.notes.size() && budget > 0; ++index_, --budget, ++done_) {
            if (y_ > H - kMargin - 20) {
                footer();
                heading(false);
            }
            text_in_box(page_, kMargin, y_, W - 2 * kMargin, table_.notes[index_], true, kRowSize, kAlignLeft);
            y_ += kRowStep;
        }
        // Also true at once when there are no notes, so the last footer is drawn in either case.
        // If notes remain, the phase stays 2 and the next call continues with them.
        if (index_ >= table_.notes.size()) {
            footer();
            phase_ = 3;
        }
    }
    return phase_ != 3;
}

void draw_report_table(Page& page, Books& books, const RTable& table) {
    ReportTableRun run(page, books, table);
    // -1 as a size_t is the largest possible value, so the budget does not run out in practice and
    // the report is drawn in one go.
    while (run.step(static_cast<std::size_t>(-1))) {
    }
}

Document report_document(Books& books, RTable table) {
    Books* b = &books;
    // Copies of the document share this one constant table instead of each holding its own, and it
    // lives as long as the last of them.
    auto t = std::make_shared<const RTable>(std::move(table));
    return [b, t](Page& page) { draw_report_table(page, *b, *t); };
}

}  // namespace prt
