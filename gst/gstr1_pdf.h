#pragma once
// The GSTR-1 tables PDF: the GSTR-1 summary of a period followed by the
// tables of the return (B2B to documents issued, without the e-commerce
// table), joined into one report table and printed as the report screens print.
#include <string>
#include <vector>

#include "print/page/page.h"
#include "reports/report.h"

class Books;

namespace gst {

struct Gstr1Data;

// The sub-keys of the tables that follow the summary, in print order.
extern const std::vector<std::string> kGstr1PdfTables;

// The joined table of the request's period (its dates only; no branch or
// tender filter): the summary's title, subtitle and section (every line,
// B2B first, and the total), then each table's section under its report title
// without "GSTR-1: "; no notes. Everything comes from the one data given.
reports::RTable gstr1_tables(Books& books, const reports::RQuery& query, const Gstr1Data& data);
// The same, with the period's GSTR-1 data built here, once.
reports::RTable gstr1_tables(Books& books, int from, int to);

// Draws the joined table from its first page to its last with every value
// whole: each column as wide as its widest value needs, the pages turned to
// landscape (unless the output fixed the page) when a table's words do not
// fit upright, a table still too wide drawn smaller down to 6.5 points, and
// a cell wrapped at blanks onto more lines of its row. Words are broken over
// lines only when they cannot fit even so; nothing is ever cut.
void draw_gstr1_tables(prt::Page& page, Books& books, const reports::RTable& table);

// Draws the whole document of the period on the page.
void print_gstr1_tables(prt::Page& page, Books& books, int from, int to);

// The document of the period for make_pdf, the preview or a printer: the
// joined table is built now, once, and owned by the document (the books must
// outlive it), so every run draws the same table.
prt::Document gstr1_tables_page(Books& books, int from, int to);

// Writes the PDF of the query's period to path (make_pdf: picture pages,
// the vector file as the fallback). Returns what the file could not keep,
// in the user's words, for the caller to show. Throws the errors of the
// GST builders and of writing the file.
std::vector<std::string> write_gstr1_tables_pdf(Books& books, const reports::RQuery& query, const std::string& path);
// The bytes of that PDF for the report shown (its period), for the export
// form; what the file could not keep goes to *notes.
std::string gstr1_tables_pdf_file(Books& books, const reports::RTable& table, std::vector<std::string>* notes);

}  // namespace gst
