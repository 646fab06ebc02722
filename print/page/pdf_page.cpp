// The vector PDF back end: content streams with the standard Helvetica fonts,
// the text mapping to single bytes, the width tables and the PDF 1.4 file.
#include <cstdio>
#include <string>
#include <vector>

#include "print/page/page.h"

namespace prt {

// Turns the drawing calls of a document into PDF operators and packs them into a finished file.
// Between begin_page and end_page the calls append to one content string, which end_page copies
// into the page list; write_vector_pdf then wraps those streams in numbered objects and pdf_file
// adds the byte offsets. Measuring and writing both pass through to_pdf_text, so a width belongs
// to the bytes that are really written. Callers measure y from the top while PDF measures from the
// bottom, so each call subtracts from the page height, which must be set before drawing and kept
// until the file is written.
const int16_t helvetica_widths[95] = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,   // 32-47
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,   // 48-63
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,  // 64-79
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,   // 80-95
    333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,   // 96-111
    556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584};       // 112-126

// Indexed like the regular table, by byte minus 32: "A" (65) is entry 33, 722 here against 667
// there.
const int16_t helvetica_bold_widths[95] = {
    278, 333, 474, 556, 556, 889, 722, 238, 333, 333, 389, 584, 278, 333, 278, 278,   // 32-47
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 333, 333, 584, 584, 584, 611,   // 48-63
    975, 722, 722, 722, 722, 667, 611, 778, 722, 278, 556, 722, 611, 833, 722, 778,   // 64-79
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 333, 278, 333, 584, 556,   // 80-95
    333, 556, 611, 556, 611, 556, 333, 611, 611, 278, 278, 556, 278, 889, 611, 611,   // 96-111
    611, 611, 389, 556, 333, 611, 556, 778, 556, 556, 500, 389, 280, 389, 584};       // 112-126

std::string pdf_number(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

std::string to_pdf_text(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    const size_t n = utf8.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // E2 82 B9 is the rupee sign in UTF-8; the length test comes first so that the two later
        // bytes exist when read.
        if (c == 0xE2 && i + 2 < n && static_cast<unsigned char>(utf8[i + 1]) == 0x82 &&
            static_cast<unsigned char>(utf8[i + 2]) == 0xB9) {
            out += "Rs.";
            i += 3;
            continue;
        }
        out += '?';
        // The lead byte tells how many bytes follow, so a whole character becomes one "?": C3 A9
        // skips 1 and moves on by 2. A stray continuation byte (80 to BF) skips none and gets its
        // own "?".
        size_t skip = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (i + 1 + skip > n) break;  // a sequence cut short ends the text
        i += 1 + skip;
    }
    return out;
}

void PdfPage::begin_page() { content.clear(); }

void PdfPage::end_page() { pages.push_back(content); }

void PdfPage::text(double x, double y, const std::string& text, bool bold, double size,
                   bool italic) {
    // These names must match the font resources write_vector_pdf gives each page, where F1 to F4
    // are objects 3 to 6.
    const char* font = bold ? (italic ? "F4" : "F2") : (italic ? "F3" : "F1");
    std::string escaped;
    for (char c : to_pdf_text(text)) {
        // Brackets delimit a PDF string and the backslash escapes, so a bare one could end the
        // string early or change its text.
        if (c == '(' || c == ')' || c == '\\') escaped += '\\';
        escaped += c;
    }
    content += "BT /";
    content += font;
    content += ' ' + pdf_number(size) + " Tf " + pdf_number(x) + ' ' + pdf_number(height - y) + " Td (" +
               escaped + ") Tj ET\n";
}

void PdfPage::line(double x1, double y1, double x2, double y2, double w) {
    content += pdf_number(w) + " w " + pdf_number(x1) + ' ' + pdf_number(height - y1) + " m " +
               pdf_number(x2) + ' ' + pdf_number(height - y2) + " l S\n";
}

// The rectangle starts at its lower left corner, hence the height comes off too: y 100 and h 20 on
// an 842 point page give 722. Black is restored afterwards, or later text would take on this grey.
void PdfPage::fill(double x, double y, double w, double h, int grey) {
    content += pdf_number(grey / 255.0) + " g " + pdf_number(x) + ' ' + pdf_number(height - y - h) + ' ' +
               pdf_number(w) + ' ' + pdf_number(h) + " re f 0 g\n";
}

// A rupee sign at size 10 is measured as "Rs.": 722 + 500 + 278 = 1500 thousandths, so 15 points.
double PdfPage::text_width(const std::string& text, bool bold, double size) {
    const int16_t* widths = bold ? helvetica_bold_widths : helvetica_widths;
    long sum = 0;
    for (char ch : to_pdf_text(text)) {
        unsigned char c = static_cast<unsigned char>(ch);
        sum += (c >= 32 && c <= 126) ? widths[c - 32] : 556;
    }
    return sum * size / 1000;
}

void PdfPage::image(double, double, double, double, const std::string&) {}

std::string write_vector_pdf(const PdfPage& pdf) {
    std::vector<std::string> objs = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "",  // the page tree, filled in once the pages are known
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Oblique /Encoding /WinAnsiEncoding >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-BoldOblique /Encoding "
        "/WinAnsiEncoding >>",
    };
    const std::string box = pdf_number(pdf.width) + ' ' + pdf_number(pdf.height);
    std::string kids;
    for (const std::string& content : pdf.pages) {
        // Object numbers are positions plus one, so this must be read before the push: the first
        // page's content is object 7 and its page object 8.
        const size_t content_no = objs.size() + 1;
        objs.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                       "endstream");
        objs.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + box +
                       "] /Resources << /Font << /F1 3 0 R /F2 4 0 R /F3 5 0 R /F4 6 0 R >> >> "
                       "/Contents " +
                       std::to_string(content_no) + " 0 R >>");
        kids += std::to_string(objs.size()) + " 0 R ";
    }
    // Filled in by index, since the catalogue already refers to object 2.
    objs[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pdf.pages.size()) + " >>";

    return pdf_file(objs, "%PDF-1.4\n");
}

std::string pdf_file(const std::vector<std::string>& objs, const std::string& header) {
    size_t total = header.size() + 128;
    for (const std::string& o : objs) total += o.size() + 60;
    std::string out;
    out.reserve(total);
    out = header;
    std::vector<size_t> offsets;
    for (size_t i = 0; i < objs.size(); ++i) {
        // Taken before the object's number is written, because the table must point at its first
        // byte: after the 9 byte header "%PDF-1.4\n" object 1 lies at offset 9.
        offsets.push_back(out.size());
        out += std::to_string(i + 1);
        out += " 0 obj\n";
        out += objs[i];
        out += "\nendobj\n";
    }
    const size_t xref = out.size();
    // The count includes the free entry for object 0, so it is one more than the objects given.
    out += "xref\n0 " + std::to_string(objs.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t off : offsets) {
        char line[32];
        // Readers find entries by position, so each must be exactly 20 bytes, the space before the
        // line end included.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(objs.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
}

}  // namespace prt
