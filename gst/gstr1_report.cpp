// GSTR-1 summary and table reports: the GSTR-1 data of the period turned into
// report tables, with the drill-down from the summary to the tables and from
// the document rows to the vouchers.
#include "gst/gstr1_report.h"

#include <string>
#include <vector>

#include "books/books.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "gst/checks.h"
#include "gst/figures.h"
#include "gst/gstr1.h"
#include "gst/steps.h"
#include "reports/report.h"

namespace gst {

using reports::RQuery;
using reports::RRow;
using reports::RSection;
using reports::RTable;
using reports::rupees_cell;

namespace {

// The period comes from the query and not from the data, so a caller that passes ready-built data
// must have built it for the same dates, or the heading and the figures will disagree.
std::string subtitle(Books& books, const RQuery& q) {
    return books.company.name + "  GSTIN " + books.company.gstin + "   " + date_text(q.from) + " to " +
           date_text(q.to);
}

// A rate or quantity cell: empty for 0.
std::string qty_cell(double x) { return x == 0 ? std::string() : format_qty(x); }

// Sums of a summary line or a table, with the invoice or total value.
struct Line : GstSums {
    // Added up by hand next to add(), once per document or HSN row, because a document's value
    // belongs to the whole document and not to its rate lines.
    double value = 0;
};

// Gives eight cells in the order of the summary's headers. A false cess or value leaves its cell
// blank but still in place, so the columns after it do not shift.
std::vector<std::string> amount_cells(std::string text, std::string entries, const Line& l, bool cess, bool value) {
    return {std::move(text),         std::move(entries),     rupees_cell(l.taxable),
            rupees_cell(l.igst),     rupees_cell(l.cgst),    rupees_cell(l.sgst),
            cess ? rupees_cell(l.cess) : std::string(), value ? rupees_cell(l.value) : std::string()};
}

// The summary line of a document table. Its own amounts are as the documents
// carry them; what it adds to the liability is signed: invoices and debit
// notes add, credit notes subtract.
void doc_line(RSection& s, const std::string& title, const std::vector<GstDoc>& docs, const std::string& sub,
              bool notes, Line& liability) {
    // Two sums run side by side: shown is for this row alone and ignores the sign, while liability
    // is the caller's running total and carries on from table to table. With a credit note of 200
    // and a debit note of 50, the row shows 250 but liability changes by -150.
    Line shown;
    for (const GstDoc& d : docs) {
        // Any note type other than "D" is subtracted, an empty one included. For invoice tables
        // notes is false, so the type is not looked at and the sign stays 1.
        const double sign = notes && d.note_type != "D" ? -1 : 1;
        for (const GstRateLine& l : d.lines) {
            shown.add(l);
            liability.add(l, sign);
        }
        // Outside the rate loop on purpose: an invoice with two rates has two lines but one value,
        // which would otherwise be counted twice.
        shown.value += d.value;
    }
    // The entries are documents, not rate lines. The sub-key after "gstr1sec~" must be one that
    // gstr1_section_table compares against, since a misspelt key would open the documents issued
    // table instead.
    s.rows.emplace_back(amount_cells(title, std::to_string(docs.size()), shown, true, true), 0, true,
                        "gstr1sec~" + sub);
}

// Takes no liability, unlike doc_line: these rows group supplies by HSN code, and adding them to
// the document tables would count the same supplies twice. The cess cell is left blank.
void hsn_line(RSection& s, const std::string& title, const std::vector<HsnRow>& rows, const std::string& sub) {
    Line l;
    for (const HsnRow& r : rows) {
        l.add(r);
        l.value += r.value;
    }
    s.rows.emplace_back(amount_cells(title, std::to_string(rows.size()), l, false, true), 0, true, "gstr1sec~" + sub);
}

}  // namespace

// The bare summary is built first, then the regime note and the problem summary are added to the
// finished table. Callers that want the figures without these screen additions use
// gstr1_summary_table directly.
RTable gstr1_report(Books& books, const RQuery& q) {
    // The data and the checks from one pass over the period.
    const GstReportData data(books, q.from, q.to, true, false, true);
    RTable t = gstr1_summary_table(books, q, *data.gstr1);
    add_regime_note(books, q, t, "Regular");
    gst_problem_summary(*data.problems, t);
    return t;
}

RTable gstr1_summary_table(Books& books, const RQuery& q, const Gstr1Data& d) {
    RTable t;
    t.title = "GSTR-1";
    t.subtitle = subtitle(books, q);
    RSection s({"Table / Section", "Entries", "Taxable Value", "IGST", "CGST", "SGST", "Cess", "Invoice Value"},
               {6, 1, 2, 2, 2, 2, 1, 2}, "lrrrrrrr");

    // Collects the two invoice tables, B2C (Others) and the two note tables. The nil rated, HSN,
    // documents and e-commerce rows do not feed it, so the Taxable Value of the total is not the
    // sum of that column.
    Line liability;
    doc_line(s, "4A, 4B, 6B, 6C - B2B, SEZ, DE Invoices", d.b2b, "b2b", false, liability);
    // Counts the flagged documents for an extra row that appears only when there is at least one.
    // Its amounts are blank and it has no link, because these invoices are already part of the B2B
    // line above.
    std::size_t rcm = 0;
    for (const GstDoc& doc : d.b2b) rcm += doc.rcm;
    if (rcm > 0)
        s.rows.emplace_back(std::vector<std::string>{"    of which on Reverse Charge (4B)", std::to_string(rcm), "",
                                                     "", "", "", "", ""},
                            1, false);
    doc_line(s, "5 - B2C (Large) Invoices", d.b2cl, "b2cl", false, liability);

    // Summed on its own first so that the row shows this table alone, then added to liability in
    // one step. The rows give no invoice value here, hence the blank last cell.
    Line b2cs;
    for (const B2csRow& r : d.b2cs) b2cs.add(r);
    liability.add(b2cs);
    s.rows.emplace_back(amount_cells("7 - B2C (Others)", std::to_string(d.b2cs.size()), b2cs, true, false), 0, true,
                        "gstr1sec~b2cs");

    // Nil rated and exempted values of all four kinds of supply go into one figure, placed in
    // taxable only so that it prints in the Taxable Value column. Nil 100 and exempt 50 of one
    // kind add 150. It is kept out of liability.
    Line nil;
    for (int k = 0; k < 4; ++k) nil.taxable += d.nil[k] + d.exempt[k];
    s.rows.emplace_back(amount_cells("8 - Nil rated, exempted and non-GST supplies", "", nil, false, false), 0, true,
                        "gstr1sec~exemp");
    doc_line(s, "9B - Credit / Debit Notes (Registered)", d.cdnr, "cdnr", true, liability);
    doc_line(s, "9B - Credit / Debit Notes (Unregistered)", d.cdnur, "cdnur", true, liability);
    hsn_line(s, "12 - HSN-wise summary: B2B", d.hsnb2b, "hsnb2b");
    hsn_line(s, "12 - HSN-wise summary: B2C", d.hsnb2c, "hsnb2c");

    // The Entries cell holds the full total, cancelled numbers included, and the cancelled count
    // goes into the title. A series of 50 with 2 cancelled shows 50 here; the net 48 appears only
    // in the table itself.
    long total = 0, cancelled = 0;
    for (const DocSeries& ds : d.docs) {
        total += ds.total;
        cancelled += ds.cancelled;
    }
    s.rows.emplace_back(std::vector<std::string>{"13 - Documents issued (" + std::to_string(cancelled) + " cancelled)",
                                                 std::to_string(total), "", "", "", "", "", ""},
                        0, true, "gstr1sec~docs");
    // Summed for its own row only and not added to liability.
    Line eco;
    for (const EcoRow& r : d.eco) eco.add(r);
    s.rows.emplace_back(
        amount_cells("14 - Supplies through e-commerce operators", std::to_string(d.eco.size()), eco, false, false), 0,
        true, "gstr1sec~eco");

    // Must come after the last step that adds to liability. The value cell is blank because
    // doc_line adds document values to the row's own sum and not to liability.
    s.set_total(amount_cells("Total liability (net of notes)", "", liability, true, false));
    t.sections.push_back(std::move(s));
    return t;
}

namespace {

// The rows of a document table, one per rate line; registered and notes
// choose the layout.
void doc_rows(RSection& s, const std::vector<GstDoc>& docs, bool registered, bool notes) {
    // Unsigned, like the row sum in doc_line, so the total of a notes table agrees with its
    // summary line: credit and debit notes are added together, not netted.
    Line sum;
    for (const GstDoc& d : docs) {
        bool first = true;
        // A document without rate lines gives no row here, yet it still counts in the total's
        // document count.
        for (const GstRateLine& l : d.lines) {
            sum.add(l);
            // The document's value is printed on its first rate line only. An invoice of 1000 at
            // 18% and 500 at 5% has the value 1705, shown on the first row and blank on the
            // second, so that reading down the column does not count it twice.
            const std::string value = first ? rupees_cell(d.value) : std::string();
            first = false;
            std::vector<std::string> cells;
            // Each layout must match doc_headers and the widths and alignment in doc_section cell
            // for cell: 12 columns for registered invoices, 13 for registered notes, 8 for
            // unregistered. The totals below follow the same counts. Cess has no column in these
            // tables and shows only in the summary.
            if (registered && !notes)
                cells = {d.gstin, d.party, d.number, date_text(d.date), value, d.pos, d.rcm ? "Y" : "N",
                         qty_cell(l.rate), rupees_cell(l.taxable), rupees_cell(l.igst), rupees_cell(l.cgst),
                         rupees_cell(l.sgst)};
            else if (registered)
                cells = {d.gstin, d.party, d.number, date_text(d.date), d.note_type, d.pos, d.rcm ? "Y" : "N", value,
                         qty_cell(l.rate), rupees_cell(l.taxable), rupees_cell(l.igst), rupees_cell(l.cgst),
                         rupees_cell(l.sgst)};
            else
                cells = {d.number,         d.party, date_text(d.date),      value,
                         d.pos,            qty_cell(l.rate), rupees_cell(l.taxable), rupees_cell(l.igst)};
            // Every rate line of a document links to the same voucher, so any of its rows opens
            // it.
            s.rows.emplace_back(std::move(cells), 0, false, reports::link_key("voucher", d.id));
        }
    }
    // Counts documents, not rows: three invoices with five rate lines print five rows and "3
    // invoices".
    const std::string count = std::to_string(docs.size());
    if (registered && !notes)
        s.set_total({"Total", count + " invoices", "", "", "", "", "", "", rupees_cell(sum.taxable),
                     rupees_cell(sum.igst), rupees_cell(sum.cgst), rupees_cell(sum.sgst)});
    else if (registered)
        s.set_total({"Total", count + " notes", "", "", "", "", "", "", "", rupees_cell(sum.taxable),
                     rupees_cell(sum.igst), rupees_cell(sum.cgst), rupees_cell(sum.sgst)});
    else
        s.set_total({"Total", count, "", "", "", "", rupees_cell(sum.taxable), rupees_cell(sum.igst)});
}

// The quantity column has no total because the rows may be in different units, which cannot be
// added. A missing HSN code is shown as "(not given)" so that the row still stands out.
void hsn_rows(RSection& s, const std::vector<HsnRow>& rows) {
    Line sum;
    for (const HsnRow& r : rows) {
        sum.add(r);
        sum.value += r.value;
        s.rows.emplace_back(std::vector<std::string>{r.hsn.empty() ? "(not given)" : r.hsn, r.description, r.uqc,
                                                     qty_cell(r.qty), rupees_cell(r.value), qty_cell(r.rate),
                                                     rupees_cell(r.taxable), rupees_cell(r.igst),
                                                     rupees_cell(r.cgst), rupees_cell(r.sgst)});
    }
    s.set_total({"Total", "", "", "", rupees_cell(sum.value), "", rupees_cell(sum.taxable), rupees_cell(sum.igst),
                 rupees_cell(sum.cgst), rupees_cell(sum.sgst)});
}

// The lists are static, so the returned reference stays valid after the call. For unregistered
// parties notes makes no difference: large B2C invoices and unregistered notes share one layout.
const std::vector<std::string>& doc_headers(bool registered, bool notes) {
    static const std::vector<std::string> b2b = {"GSTIN/UIN",     "Receiver Name", "Invoice No.",     "Date",
                                                 "Invoice Value", "Place Of Supply", "RCM",           "Rate",
                                                 "Taxable Value", "IGST",            "CGST",          "SGST"};
    static const std::vector<std::string> cdnr = {"GSTIN/UIN", "Receiver Name", "Note No.", "Date", "Type",
                                                  "Place Of Supply", "RCM", "Note Value", "Rate", "Taxable Value",
                                                  "IGST", "CGST", "SGST"};
    static const std::vector<std::string> unreg = {"Invoice / Note No.", "Party", "Date", "Value",
                                                   "Place Of Supply",    "Rate",  "Taxable Value", "IGST"};
    return registered ? (notes ? cdnr : b2b) : unreg;
}

// The same two flags choose the headers, the widths and alignment, and the cells in doc_rows, so a
// new column has to be added in all three places.
RSection doc_section(const std::vector<GstDoc>& docs, bool registered, bool notes) {
    RSection s;
    s.headers = doc_headers(registered, notes);
    if (registered && !notes) {
        s.widths = {3, 4, 2, 2, 2, 3, 1, 1, 2, 2, 2, 2};
        s.align = "llllrllrrrrr";
    } else if (registered) {
        s.widths = {3, 4, 2, 2, 1, 3, 1, 2, 1, 2, 2, 2, 2};
        s.align = "lllllllrrrrrr";
    } else {
        s.widths = {2, 4, 2, 2, 3, 1, 2, 2};
        s.align = "lllrlrrr";
    }
    doc_rows(s, docs, registered, notes);
    return s;
}

}  // namespace

// Reads only the GSTR-1 data, without the problems that the summary report needs, and passes false
// as the last flag where the summary passes true.
RTable gstr1_section_report(Books& books, const RQuery& q) {
    const GstReportData data(books, q.from, q.to, true, false, false);
    return gstr1_section_table(books, q, *data.gstr1);
}

// The sub-key alone chooses title, layout and rows. The summary's links and the PDF's table list
// depend on these exact keys.
RTable gstr1_section_table(Books& books, const RQuery& q, const Gstr1Data& d) {
    RTable t;
    t.subtitle = subtitle(books, q);
    const std::string& k = q.sub;
    RSection s;
    if (k == "b2b") {
        t.title = "GSTR-1: B2B Invoices (4A, 4B, 6B, 6C)";
        s = doc_section(d.b2b, true, false);
    } else if (k == "b2cl") {
        t.title = "GSTR-1: B2C (Large) Invoices (5)";
        s = doc_section(d.b2cl, false, false);
    } else if (k == "cdnr") {
        t.title = "GSTR-1: Credit / Debit Notes - Registered (9B)";
        s = doc_section(d.cdnr, true, true);
    } else if (k == "cdnur") {
        t.title = "GSTR-1: Credit / Debit Notes - Unregistered (9B)";
        s = doc_section(d.cdnur, false, true);
    } else if (k == "b2cs") {
        t.title = "GSTR-1: B2C (Others) (7)";
        s = RSection({"Type", "Supply", "Place Of Supply", "Rate", "Taxable Value", "IGST", "CGST", "SGST", "Cess",
                      "E-Commerce GSTIN"},
                     {1, 1, 3, 1, 2, 2, 2, 2, 1, 3}, "lllrrrrrrl");
        Line sum;
        for (const B2csRow& r : d.b2cs) {
            sum.add(r);
            s.rows.emplace_back(std::vector<std::string>{r.typ, r.supply, r.pos, qty_cell(r.rate),
                                                         rupees_cell(r.taxable), rupees_cell(r.igst),
                                                         rupees_cell(r.cgst), rupees_cell(r.sgst),
                                                         rupees_cell(r.cess), r.eco_gstin});
        }
        s.set_total({"Total", "", "", "", rupees_cell(sum.taxable), rupees_cell(sum.igst), rupees_cell(sum.cgst),
                     rupees_cell(sum.sgst), rupees_cell(sum.cess), ""});
    } else if (k == "exemp") {
        t.title = "GSTR-1: Nil rated, exempted and non-GST supplies (8)";
        s = RSection({"Description", "Nil Rated Supplies", "Exempted", "Non-GST supplies"}, {5, 2, 2, 2}, "lrrr");
        // The order must match the indexes of the nil and exempt arrays, since each text is paired
        // with the amounts at the same position.
        static const char* const kinds[] = {
            "Inter-State supplies to registered persons", "Intra-State supplies to registered persons",
            "Inter-State supplies to unregistered persons", "Intra-State supplies to unregistered persons"};
        for (int i = 0; i < 4; ++i)
            s.rows.emplace_back(std::vector<std::string>{kinds[i], format_paise(to_paise(d.nil[i]), true),
                                                         format_paise(to_paise(d.exempt[i]), true), ""});
    } else if (k == "eco") {
        t.title = "GSTR-1: Supplies through e-commerce operators (14)";
        s = RSection({"Nature of Supply", "GSTIN of E-Commerce Operator", "Operator", "Net Value of Supplies", "IGST",
                      "CGST", "SGST", "Cess"},
                     {4, 3, 3, 2, 2, 2, 2, 1}, "lllrrrrr");
        Line sum;
        for (const EcoRow& r : d.eco) {
            sum.add(r);
            s.rows.emplace_back(std::vector<std::string>{"Liable to collect tax u/s 52 (TCS)", r.gstin, r.name,
                                                         rupees_cell(r.taxable), rupees_cell(r.igst),
                                                         rupees_cell(r.cgst), rupees_cell(r.sgst), ""});
        }
        s.set_total({"Total", "", "", rupees_cell(sum.taxable), rupees_cell(sum.igst), rupees_cell(sum.cgst),
                     rupees_cell(sum.sgst), ""});
    } else if (k == "hsnb2b" || k == "hsnb2c") {
        // Both HSN tables share one layout; the key is tested again only to choose the title and,
        // below, the rows.
        t.title = k == "hsnb2b" ? "GSTR-1: HSN-wise summary - B2B (12)" : "GSTR-1: HSN-wise summary - B2C (12)";
        s = RSection({"HSN", "Description", "UQC", "Total Quantity", "Total Value", "Rate", "Taxable Value", "IGST",
                      "CGST", "SGST"},
                     {2, 4, 2, 2, 2, 1, 2, 2, 2, 2}, "lllrrrrrrr");
        hsn_rows(s, k == "hsnb2b" ? d.hsnb2b : d.hsnb2c);
    } else {
        // Reached by "docs" and also by an empty or unknown sub-key, so a wrong key shows this
        // table and raises no error.
        t.title = "GSTR-1: Documents issued (13)";
        s = RSection({"Nature of Document", "Sr. No. From", "Sr. No. To", "Total Number", "Cancelled", "Net Issued"},
                     {4, 2, 2, 1, 1, 1}, "lllrrr");
        for (const DocSeries& ds : d.docs)
            s.rows.emplace_back(std::vector<std::string>{ds.nature, ds.from_no, ds.to_no, std::to_string(ds.total),
                                                         std::to_string(ds.cancelled),
                                                         std::to_string(ds.total - ds.cancelled)});
    }
    // Checked after all branches, so every empty table gets this one-cell row. A total set earlier
    // stays, so an empty B2B table still shows "0 invoices". The nil rated table does not come
    // here, as its four rows are written even when the amounts are zero.
    if (s.rows.empty()) s.rows.emplace_back(std::vector<std::string>{"(nothing in this table)"});
    t.sections.push_back(std::move(s));
    return t;
}

}  // namespace gst
