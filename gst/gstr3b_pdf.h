#pragma once
// FORM GSTR-3B on paper: the header block, tables 3.1 to 7 in the
// government's layout filled with the GSTR-3B figures of a period, the
// verification and the instructions. A table that reaches the bottom of a
// page goes on over the next pages under its header rows.
#include <string>
#include <vector>

#include "gst/gstr3b.h"
#include "print/page/page.h"

class Books;

namespace reports {
struct RQuery;
}

namespace gst {

// Draws the whole form from the paper setting (upright) and the first page
// to the last. Reads only the company's name, mailing name and GSTIN.
void draw_gstr3b(prt::Page& page, Books& books, const Gstr3bFigures& figures);

// The document of the form for make_pdf, the preview or a printer; it owns
// the figures (the books must outlive it) and computes nothing.
prt::Document gstr3b_page(Books& books, Gstr3bFigures figures);

// Writes the form of the query's period to path (make_pdf: picture pages,
// the vector file as the fallback). Returns what the file could not keep,
// in the user's words, for the caller to show. Throws the errors of the
// GST builders and of writing the file.
std::vector<std::string> write_gstr3b_pdf(Books& books, const reports::RQuery& query, const std::string& path);
// The bytes of that PDF for the report shown (its period), for the export
// form; what the file could not keep goes to *notes.
std::string gstr3b_pdf_file(Books& books, const reports::RTable& table, std::vector<std::string>* notes);

}  // namespace gst
