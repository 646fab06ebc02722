// The GSTR-1 tables PDF: the summary and the nine tables of the return built
// from one GSTR-1 data of the period and printed as one report table.
#include "gst/gstr1_pdf.h"

#include <algorithm>

#include "books/books.h"
#include "gst/gstr1.h"
#include "gst/gstr1_report.h"
#include "print/files/export_files.h"
#include "print/layouts/report_table.h"
#include "print/page/output.h"

namespace gst {

using reports::RQuery;
using reports::RTable;

namespace {

// The columns of a printed section in proportion to their longest text (the
// header, a row or the total; at most 40 bytes), so that the figures have
// their room beside the wide names, places and numbers of the tables.
void fit_columns(reports::RSection& s) {
    std::vector<int> wide(s.headers.size(), 1);
    auto take = [&wide](const std::vector<std::string>& cells) {
        for (std::size_t i = 0; i < cells.size() && i < wide.size(); ++i)
            wide[i] = std::max(wide[i], static_cast<int>(std::min<std::size_t>(cells[i].size(), 40)));
    };
    take(s.headers);
    for (const reports::RRow& r : s.rows) take(r.cells);
    if (s.has_total) take(s.total.cells);
    s.widths = std::move(wide);
}

}  // namespace

const std::vector<std::string> kGstr1PdfTables = {"b2b",   "b2cl",   "b2cs",   "cdnr", "cdnur",
                                                  "exemp", "hsnb2b", "hsnb2c", "docs"};

RTable gstr1_tables(Books& books, const RQuery& query, const Gstr1Data& data) {
    RQuery q = query;
    q.key = "gstr1";
    q.sub.clear();
    RTable t = gstr1_summary_table(books, q, data);
    t.key = q.key;
    t.id = 0;
    t.from = q.from;
    t.to = q.to;
    t.notes.clear();
    q.key = "gstr1sec";
    for (const std::string& sub : kGstr1PdfTables) {
        q.sub = sub;
        RTable part = gstr1_section_table(books, q, data);
        const std::size_t colon = part.title.find(':');
        const std::string caption =
            colon == std::string::npos ? part.title : part.title.substr(std::min(colon + 2, part.title.size()));
        for (reports::RSection& s : part.sections) {
            s.caption = caption;
            t.sections.push_back(std::move(s));
        }
    }
    for (reports::RSection& s : t.sections) fit_columns(s);
    if (books.working_branch != 0 || books.working_tender != 0) t.subtitle += "   |   " + books.place_caption();
    return t;
}

RTable gstr1_tables(Books& books, int from, int to) {
    RQuery q;
    q.key = "gstr1";
    q.from = from;
    q.to = to;
    return gstr1_tables(books, q, gstr1_invoices(books, from, to));
}

void print_gstr1_tables(prt::Page& page, Books& books, int from, int to) {
    prt::draw_report_table(page, books, gstr1_tables(books, from, to));
}

prt::Document gstr1_tables_page(Books& books, int from, int to) {
    return prt::report_document(books, gstr1_tables(books, from, to));
}

std::vector<std::string> write_gstr1_tables_pdf(Books& books, const RQuery& query, const std::string& path) {
    const reports::PlaceKeeper place(books, query);
    std::vector<std::string> notes;
    const std::string bytes = prt::make_pdf(gstr1_tables_page(books, query.from, query.to), &notes);
    prt::write_file(path, bytes);
    return notes;
}

std::string gstr1_tables_pdf_file(Books& books, const reports::RTable& table, std::vector<std::string>* notes) {
    return prt::make_pdf(gstr1_tables_page(books, table.from, table.to), notes);
}

}  // namespace gst
