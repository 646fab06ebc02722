#pragma once
// Text placement shared by every printed layout: a text clipped and aligned
// in a box, texts in table columns, word wrapping, the page frame and an
// amount spelled out in Indian English. Widths come from the page being
// drawn on, so the helpers behave alike on every back end.
#include <cstdint>
#include <string>
#include <vector>

#include "print/page/page.h"
#include "reports/report.h"

namespace prt {

// Alignment letters of printed layouts; anything else reads as left.
constexpr char kAlignLeft = 'l';
constexpr char kAlignRight = 'r';
constexpr char kAlignCentre = 'c';

// Draws the text at baseline y in the box from x, w wide, aligned by align;
// a text wider than w - 2 is cut at a whole character and ends in "..".
void text_in_box(Page& page, double x, double y, double w, const std::string& text, bool bold,
                 double size, char align, bool italic = false);

// The text in column index of a table given by its n + 1 boundaries, 2 points
// inside the column and 4 narrower. An index of -1 (a column the layout left
// out) draws nothing; an align of 0 takes the column's own letter from aligns.
void column_text(Page& page, const std::vector<double>& bounds, const std::vector<char>& aligns,
                 int index, double y, const std::string& text, bool bold, double size,
                 bool italic = false, char align = 0);

// As column_text for a column that may be narrow for its text: the text stands
// inset points inside the column's rules (column_text keeps 3) and one wider
// than the room between them is drawn smaller, down to min_size, before
// text_in_box cuts it. With an inset of 3 and min_size equal to size it draws
// exactly what column_text draws.
void fitted_column_text(Page& page, const std::vector<double>& bounds, const std::vector<char>& aligns,
                        int index, double y, const std::string& text, bool bold, double size, double inset,
                        double min_size, bool italic = false, char align = 0);

// A table cell at the fixed size 7.6, never italic.
void cell_text(Page& page, const std::vector<double>& bounds, int index, double y,
               const std::string& text, bool bold, char align);

// The placed columns of one printed report section: column i starts at x[i]
// and is width[i] wide, in points.
struct ColumnLayout {
    std::vector<double> x;
    std::vector<double> width;
};

// The header band of a report section at baseline y: a grey band over all
// columns, the headers bold 8.5 aligned by the section's letters, a rule under
// them; y moves down by 13.5.
void table_header_row(Page& page, const reports::RSection& section, const ColumnLayout& layout, double& y);

// The text split at blanks into lines that fit width at that weight and size;
// a word wider than width is a line of its own, never cut.
std::vector<std::string> wrap_text(Page& page, const std::string& text, double width, bool bold,
                                   double size);

// The lines a text takes in a column width wide: the text unchanged when it
// fits; else wrapped at blanks like wrap_text, a word wider than width broken
// between characters, so that every line fits (a single character wider than
// width is a line of its own). An empty text gives no line.
std::vector<std::string> column_lines(Page& page, const std::string& text, double width, bool bold, double size);

// The width of the widest blank-separated word of the text (0 for none): the
// least a column can be where its texts wrap at blanks and no word is cut.
double widest_word(Page& page, const std::string& text, bool bold, double size);

// A rectangle of 0.7-point lines, left edge at x = 30, from y = top down by height.
void page_frame(Page& page, double top, double width, double height);

// "Indian Rupees ... [and ... paise] Only"; the sign is dropped.
std::string amount_in_words(int64_t paise);
// A whole number in Indian grouping (Crore, Lakh, Thousand, Hundred), no "and".
std::string number_words(int64_t n);
// 0 to 99 in words; 0 gives an empty text.
std::string words_below_100(int k);

}  // namespace prt
