#pragma once
// The page surface every printed document draws on, and its vector back end.
// A document is a function of a Page: it may run several times (preview, then
// print or save), on different back ends, so it keeps no state between runs.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Books;

namespace prt {

// One document run's surface. Points from the page's top-left corner, y down;
// text is placed by its baseline; grey 0 is black, 255 white; text is UTF-8.
class Page {
public:
    double width = 595;       // page width in points
    double height = 842;      // page height in points
    bool size_fixed = false;  // the output device fixed the size; paper choice leaves it alone

    virtual ~Page() = default;
    // Takes the company's paper ("paper": A4, A5 or Letter) and, for report
    // tables, its orientation ("rpt_orient"); call before the first page. A
    // page whose size came from the output device keeps it. (print/page/paper.cpp)
    void set_paper(Books& books, bool report);
    virtual void begin_page() = 0;
    virtual void end_page() = 0;
    virtual void text(double x, double y, const std::string& text, bool bold, double size,
                      bool italic = false) = 0;
    virtual void line(double x1, double y1, double x2, double y2, double width) = 0;
    virtual void fill(double x, double y, double w, double h, int grey) = 0;
    // Width of the text in points as this back end draws it (italic does not change it).
    virtual double text_width(const std::string& text, bool bold, double size) = 0;
    // Draws an encoded picture (PNG or JPEG bytes) fitted into the box.
    virtual void image(double x, double y, double w, double h, const std::string& bytes) = 0;
};

using Document = std::function<void(Page&)>;

// Advance widths in thousandths of the font size of the bytes 32 to 126 in
// WinAnsiEncoding (39 is quotesingle, 96 grave): Helvetica and Helvetica-Bold.
extern const int16_t helvetica_widths[95];
extern const int16_t helvetica_bold_widths[95];

// The single-byte text the vector back end writes and measures: ASCII kept,
// the rupee sign as "Rs.", any other character as one "?".
std::string to_pdf_text(const std::string& utf8);

// Vector back end: records one PDF content stream per page with the four
// standard Helvetica fonts. Pictures are not drawn.
class PdfPage : public Page {
public:
    std::vector<std::string> pages;  // content stream of every finished page, in order
    std::string content;             // content stream of the page being drawn

    void begin_page() override;
    void end_page() override;
    void text(double x, double y, const std::string& text, bool bold, double size,
              bool italic = false) override;
    void line(double x1, double y1, double x2, double y2, double width) override;
    void fill(double x, double y, double w, double h, int grey) override;
    double text_width(const std::string& text, bool bold, double size) override;
    void image(double x, double y, double w, double h, const std::string& bytes) override;
};

// The bytes of a PDF 1.4 file of the recorded pages, every page of the
// PdfPage's width and height.
std::string write_vector_pdf(const PdfPage& pdf);

// A number written into PDF content: two decimals, rounded.
std::string pdf_number(double v);

// The bytes of a PDF file: `header` (the version line, and any marker line),
// object i + 1 for every objs[i] (object 1 is the catalogue), the
// cross-reference table and the trailer.
std::string pdf_file(const std::vector<std::string>& objs, const std::string& header);

}  // namespace prt
