// The GSTR-1 offline-tool workbook: the help sheet, the table sheets of the
// tool (amendment and advance tables left empty), their summaries and the two
// HSN summary sheets. Amounts are the JSON file's texts, summaries the sums
// of the entries as written, so the workbook and the JSON agree to the paisa.
#include "gst/gstr1_workbook.h"

#include <cstdio>
#include <map>
#include <set>

#include "books/books.h"
#include "books/gst_units.h"
#include "foundation/dates.h"
#include "foundation/numbers.h"
#include "gst/gstr1_json.h"
#include "reports/report.h"

namespace gst {

using prt::Sheet;
using prt::SheetCell;

namespace {

using Row = std::vector<SheetCell>;
using Labels = std::vector<std::pair<int, std::string>>;
using Values = std::vector<std::pair<int, SheetCell>>;

// Columns by spreadsheet letter.
enum Col : int { A, B, C, D, E, F, G, H, I, J, K, L, M };

// Text goes through utf8_text before it becomes a cell. The sheet builders use this for everything
// read from the books; only constant wording is put into a SheetCell directly.
SheetCell text_cell(const std::string& text) {
    return SheetCell{utf8_text(text)};
}
// The second member marks the cell as numeric, which fill_summary_rows tests before it chooses a
// style. Rates and HSN quantities come through here too, so they are cut to two decimals like the
// rupee amounts.
SheetCell amount_cell(double rupees) {
    return SheetCell{rounded2_text(rupees), true};
}
// Bare digits with no decimal point, 12 giving "12". In the summary row that missing point is what
// makes fill_summary_rows treat the number as a count, so counts must not go through amount_cell.
SheetCell count_cell(std::int64_t n) {
    return SheetCell{std::to_string(n), true};
}

// A total of amounts as the entries show them: each added after rounding to paise.
struct PaiseTotal {
    // Held as whole paise so that a long run of additions gathers no binary fraction error.
    std::int64_t paise = 0;
    // Rounding comes before adding, to match what the rows show. Two amounts of 0.004 each show as
    // nothing and add 0 + 0 paise, while rounding their sum of 0.008 would give a total of 0.01
    // that no row explains.
    void add(double rupees) { paise += to_paise(rupees); }
    // Back to rupees only for display: 12345 paise become 123.45, formatted by the same function
    // as the rows above it.
    SheetCell cell() const { return amount_cell(static_cast<double>(paise) / 100); }
};

// The totals of the rate lines of a document sheet.
struct LineTotals {
    // These grow at different levels: value once per document, taxable and cess once per rate
    // line.
    PaiseTotal value, taxable, cess;
    // A set, so a GSTIN with several documents counts once. The comparison is of exact text, so
    // two spellings of one GSTIN would count as two recipients. Only the B2B and CDNR summaries
    // show the size.
    std::set<std::string> recipients;
};

// "07-Apr-2025".
std::string entry_date(int date) {
    // Dates are whole numbers in the form yyyymmdd, and the month names are fixed here so that the
    // result does not depend on the locale.
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // For 20250407 the division gives 202504 and the remainder 4, which picks months[3], "Apr".
    const int month = date / 100 % 100;
    char buf[24];
    // The range test keeps the index inside the twelve names. A date of 0 therefore prints as
    // "00--0000" instead of reading before the array.
    std::snprintf(buf, sizeof buf, "%02d-%s-%04d", date % 100,
                  month >= 1 && month <= 12 ? months[month - 1] : "", date / 10000);
    return buf;
}

// Any non-zero flag counts as yes.
const char* yes_no(unsigned char flag) {
    return flag ? "Y" : "N";
}

// The rows of a document table: one per rate line, made by `row` from the
// document and the line; the totals count every document, rows or not.
template <class MakeRow>
LineTotals add_doc_rows(Sheet& sheet, const std::vector<GstDoc>& docs, MakeRow row) {
    LineTotals t;
    for (const GstDoc& d : docs) {
        // Done outside the line loop, so a document without rate lines still counts its recipient
        // although it gets no row.
        t.recipients.insert(d.gstin);
        // The document value belongs to the whole document and is added once. An invoice of 1180
        // with two rate lines makes two rows that both show 1180, yet adds 1180 to the total, so
        // this total can be less than the sum of its column.
        t.value.add(d.value);
        for (const GstRateLine& l : d.lines) {
            t.taxable.add(l.taxable);
            t.cess.add(l.cess);
            // The row goes below the frame that add_table_sheet has already made. Nothing checks
            // its width, so the cells made by `row` must be in the order and number of the sheet's
            // column heads.
            sheet.rows.push_back(row(d, l));
        }
    }
    return t;
}

// Built by hand as a single wide column, without add_table_sheet, so it has no head row and
// fill_summary_rows must not be used on it.
void add_help_sheet(std::vector<Sheet>& book, const Books& books, const Gstr1Data& d) {
    Sheet sh;
    sh.name = "Help Instruction";
    sh.col_widths = {110};
    sh.rows = {
        {text_cell("GSTR-1  -  " + books.company.name)},
        {text_cell("GSTIN " + books.company.gstin + "    Period " + date_text(d.from) + " to " +
                   date_text(d.to))},
        {},
        {SheetCell{"Help Instructions"}},
        {SheetCell{"Made by Kesto ERP. The sheets are in the order, names and columns of the GST offline "
                   "tool: import "
                   "this file in the tool to make the JSON, or upload the JSON made by Kesto ERP."}},
        {SheetCell{
            "Row 1 of every sheet names its table, rows 2-3 give its summary (counts and totals), row 4 the "
            "column heads; the entries start from row 5."}},
        {SheetCell{
            "Sales through an e-commerce operator (its GSTIN on the sales ledger) show the operator's GSTIN "
            "in B2B / B2CS and are summed in table 14 (sheet 'eco')."}},
    };
    // One style per row, in row order, the empty third row included. A row added or removed above
    // needs the same change here.
    sh.row_styles = {prt::kStyleSheetHeading, prt::kStyleNotes, prt::kStyleNotes, prt::kStyleSummaryHead,
                     prt::kStyleNotes,        prt::kStyleNotes, prt::kStyleNotes};
    // Pairs of row index, counted from 0, and height. Indexes 4 to 6 are the three long
    // paragraphs, so they shift when a row is put in before them.
    sh.row_heights = {{0, 28}, {4, 32}, {5, 32}, {6, 32}};
    book.push_back(std::move(sh));
}

// The pattern of all the filled sheets: make the frame, append the entries while summing them,
// then write the summary, which needs the finished totals and the head row.
void add_b2b(std::vector<Sheet>& book, const std::vector<GstDoc>& docs) {
    // The result is the sheet's index in `book`, not a reference, so it stays good even if the
    // vector moves its elements when it grows.
    const int s = prt::add_table_sheet(
        book, "b2b,sez,de", "Summary For B2B(4)",
        {"GSTIN/UIN of Recipient", "Receiver Name", "Invoice Number", "Invoice date", "Invoice Value",
         "Place Of Supply", "Reverse Charge", "Applicable % of Tax Rate", "Invoice Type", "E-Commerce GSTIN",
         "Rate", "Taxable Value", "Cess Amount"});
    // add_doc_rows holds a reference to this sheet while it works, so the row maker must not
    // append sheets to `book`.
    const LineTotals t = add_doc_rows(book[s], docs, [](const GstDoc& d, const GstRateLine& l) {
        // Thirteen cells for thirteen heads. The empty one keeps the place of "Applicable % of Tax
        // Rate"; without it every later cell would slide one column to the left.
        return Row{text_cell(d.gstin),       text_cell(d.party),
                   text_cell(d.number),      text_cell(entry_date(d.date)),
                   amount_cell(d.value),     text_cell(d.pos),
                   text_cell(yes_no(d.rcm)), SheetCell{},
                   text_cell("Regular B2B"), text_cell(d.eco_gstin),
                   amount_cell(l.rate),      amount_cell(l.taxable),
                   amount_cell(l.cess)};
    });
    // The invoice count is taken from the documents, not the rows: one invoice with lines at 5%
    // and 18% fills two rows but counts as one. The column letters must follow the heads above.
    fill_summary_rows(book, s,
                      {{A, "No. of Recipients"},
                       {C, "No. of Invoices"},
                       {E, "Total Invoice Value"},
                       {L, "Total Taxable Value"},
                       {M, "Total Cess"}},
                      {{A, count_cell(static_cast<std::int64_t>(t.recipients.size()))},
                       {C, count_cell(static_cast<std::int64_t>(docs.size()))},
                       {E, t.value.cell()},
                       {L, t.taxable.cell()},
                       {M, t.cess.cell()}});
}

// No recipient columns here, so the recipients gathered by add_doc_rows are not used. The
// operator's GSTIN comes last, which puts the taxable value in G and the cess in H.
void add_b2cl(std::vector<Sheet>& book, const std::vector<GstDoc>& docs) {
    const int s = prt::add_table_sheet(
        book, "b2cl", "Summary For B2CL(5)",
        {"Invoice Number", "Invoice date", "Invoice Value", "Place Of Supply", "Applicable % of Tax Rate",
         "Rate", "Taxable Value", "Cess Amount", "E-Commerce GSTIN"});
    const LineTotals t = add_doc_rows(book[s], docs, [](const GstDoc& d, const GstRateLine& l) {
        return Row{
            text_cell(d.number),   text_cell(entry_date(d.date)), amount_cell(d.value),   text_cell(d.pos),
            SheetCell{},           amount_cell(l.rate),           amount_cell(l.taxable), amount_cell(l.cess),
            text_cell(d.eco_gstin)};
    });
    fill_summary_rows(
        book, s,
        {{A, "No. of Invoices"}, {C, "Total Inv Value"}, {G, "Total Taxable Value"}, {H, "Total Cess"}},
        {{A, count_cell(static_cast<std::int64_t>(docs.size()))},
         {C, t.value.cell()},
         {G, t.taxable.cell()},
         {H, t.cess.cell()}});
}

// The entries are ready-made summary rows with no documents behind them. Each gives one row, so
// add_doc_rows does not apply and there is no count to show.
void add_b2cs(std::vector<Sheet>& book, const std::vector<B2csRow>& rows) {
    const int s = prt::add_table_sheet(book, "b2cs", "Summary For B2CS(7)",
                                       {"Type", "Place Of Supply", "Applicable % of Tax Rate", "Rate",
                                        "Taxable Value", "Cess Amount", "E-Commerce GSTIN"});
    PaiseTotal taxable, cess;
    for (const B2csRow& r : rows) {
        taxable.add(r.taxable);
        cess.add(r.cess);
        book[s].rows.push_back(Row{text_cell(r.typ), text_cell(r.pos), SheetCell{}, amount_cell(r.rate),
                                   amount_cell(r.taxable), amount_cell(r.cess), text_cell(r.eco_gstin)});
    }
    fill_summary_rows(book, s, {{E, "Total Taxable  Value"}, {F, "Total Cess"}},
                      {{E, taxable.cell()}, {F, cess.cell()}});
}

// Credit and debit notes share this sheet. Amounts are added with the sign they carry in the data;
// the note type is only shown and does not turn any amount negative, so the totals are not a net
// of the two kinds.
void add_cdnr(std::vector<Sheet>& book, const std::vector<GstDoc>& docs) {
    const int s = prt::add_table_sheet(
        book, "cdnr", "Summary For CDNR(9B)",
        {"GSTIN/UIN of Recipient", "Receiver Name", "Note Number", "Note Date", "Note Type",
         "Place Of Supply", "Reverse Charge", "Note Supply Type", "Note Value", "Applicable % of Tax Rate",
         "Rate", "Taxable Value", "Cess Amount"});
    const LineTotals t = add_doc_rows(book[s], docs, [](const GstDoc& d, const GstRateLine& l) {
        return Row{text_cell(d.gstin),       text_cell(d.party),
                   text_cell(d.number),      text_cell(entry_date(d.date)),
                   text_cell(d.note_type),   text_cell(d.pos),
                   text_cell(yes_no(d.rcm)), text_cell("Regular B2B"),
                   amount_cell(d.value),     SheetCell{},
                   amount_cell(l.rate),      amount_cell(l.taxable),
                   amount_cell(l.cess)};
    });
    fill_summary_rows(book, s,
                      {{A, "No. of Recipients"},
                       {C, "No. of Notes"},
                       {I, "Total Note Value"},
                       {L, "Total Taxable Value"},
                       {M, "Total Cess"}},
                      {{A, count_cell(static_cast<std::int64_t>(t.recipients.size()))},
                       {C, count_cell(static_cast<std::int64_t>(docs.size()))},
                       {I, t.value.cell()},
                       {L, t.taxable.cell()},
                       {M, t.cess.cell()}});
}

// Every row gets the fixed type "B2CL" in column A. There is no recipient to count, so the summary
// begins with the number of notes in B.
void add_cdnur(std::vector<Sheet>& book, const std::vector<GstDoc>& docs) {
    const int s = prt::add_table_sheet(
        book, "cdnur", "Summary For CDNUR(9B)",
        {"UR Type", "Note Number", "Note Date", "Note Type", "Place Of Supply", "Note Value",
         "Applicable % of Tax Rate", "Rate", "Taxable Value", "Cess Amount"});
    const LineTotals t = add_doc_rows(book[s], docs, [](const GstDoc& d, const GstRateLine& l) {
        return Row{text_cell("B2CL"),
                   text_cell(d.number),
                   text_cell(entry_date(d.date)),
                   text_cell(d.note_type),
                   text_cell(d.pos),
                   amount_cell(d.value),
                   SheetCell{},
                   amount_cell(l.rate),
                   amount_cell(l.taxable),
                   amount_cell(l.cess)};
    });
    fill_summary_rows(book, s,
                      {{B, "No. of Notes/Vouchers"},
                       {F, "Total Note Value"},
                       {I, "Total Taxable Value"},
                       {J, "Total Cess"}},
                      {{B, count_cell(static_cast<std::int64_t>(docs.size()))},
                       {F, t.value.cell()},
                       {I, t.taxable.cell()},
                       {J, t.cess.cell()}});
}

// Takes no data and writes no entries. Unlike the sheets from add_empty it still gets summary
// labels and zero totals.
void add_exp(std::vector<Sheet>& book) {
    const int s = prt::add_table_sheet(
        book, "exp", "Summary For EXP(6)",
        {"Export Type", "Invoice Number", "Invoice date", "Invoice Value", "Port Code",
         "Shipping Bill Number", "Shipping Bill Date", "Rate", "Taxable Value", "Cess Amount"});
    fill_summary_rows(book, s,
                      {{B, "No. of Invoices"},
                       {D, "Total Invoice Value"},
                       {F, "No. of Shipping Bill"},
                       {I, "Total Taxable Value"},
                       {J, "Total Cess"}},
                      {{B, count_cell(0)},
                       {D, amount_cell(0)},
                       {F, count_cell(0)},
                       {I, amount_cell(0)},
                       {J, amount_cell(0)}});
}

void add_exemp(std::vector<Sheet>& book, const Gstr1Data& d) {
    // The order is tied to the indexes of d.nil and d.exempt: 0 inter-State registered, 1
    // intra-State registered, 2 inter-State unregistered, 3 intra-State unregistered. Changing one
    // side alone would put amounts against the wrong description.
    static const char* const kinds[4] = {
        "Inter-State supplies to registered persons", "Intra-State supplies to registered persons",
        "Inter-State supplies to unregistered persons", "Intra-State supplies to unregistered persons"};
    const int s = prt::add_table_sheet(
        book, "exemp", "Summary For Nil rated, exempted and non GST outward supplies (8)",
        {"Description", "Nil Rated Supplies", "Exempted (other than nil rated/non GST supply )",
         "Non-GST supplies"});
    PaiseTotal nil, exempt;
    // All four rows are written, zero amounts included. The non-GST column is a constant 0 in the
    // rows and in the summary.
    for (int i = 0; i < 4; ++i) {
        nil.add(d.nil[i]);
        exempt.add(d.exempt[i]);
        book[s].rows.push_back(
            Row{text_cell(kinds[i]), amount_cell(d.nil[i]), amount_cell(d.exempt[i]), amount_cell(0)});
    }
    fill_summary_rows(
        book, s,
        {{B, "Total Nil Rated Supplies"}, {C, "Total Exempted Supplies"}, {D, "Total Non-GST Supplies"}},
        {{B, nil.cell()}, {C, exempt.cell()}, {D, amount_cell(0)}});
}

void add_docs(std::vector<Sheet>& book, const std::vector<DocSeries>& docs) {
    const int s = prt::add_table_sheet(
        book, "docs", "Summary of documents issued during the tax period (13)",
        {"Nature of Document", "Sr. No. From", "Sr. No. To", "Total Number", "Cancelled"});
    // Whole document counts, so they are summed as integers and need no PaiseTotal.
    std::int64_t total = 0, cancelled = 0;
    for (const DocSeries& ds : docs) {
        total += ds.total;
        cancelled += ds.cancelled;
        // The series ends are written as text, so a number such as "0007" keeps its zeros.
        book[s].rows.push_back(Row{text_cell(ds.nature), text_cell(ds.from_no), text_cell(ds.to_no),
                                   count_cell(ds.total), count_cell(ds.cancelled)});
    }
    fill_summary_rows(book, s, {{D, "Total Number"}, {E, "Total Cancelled"}},
                      {{D, count_cell(total)}, {E, count_cell(cancelled)}});
}

// One row per entry, with every tax summed separately. The operator count below is simply the
// number of rows, so it is right only while the data holds one row for each operator.
void add_eco(std::vector<Sheet>& book, const std::vector<EcoRow>& rows) {
    const int s = prt::add_table_sheet(
        book, "eco", "Summary For Supplies through ECO-14",
        {"Nature of Supply", "GSTIN of E-Commerce Operator", "E-Commerce Operator Name",
         "Net value of supplies", "Integrated tax", "Central tax", "State/UT tax", "Cess"});
    PaiseTotal value, igst, cgst, sgst, cess;
    for (const EcoRow& r : rows) {
        value.add(r.taxable);
        igst.add(r.igst);
        cgst.add(r.cgst);
        sgst.add(r.sgst);
        cess.add(r.cess);
        book[s].rows.push_back(Row{text_cell("Liable to collect tax u/s 52(TCS)"), text_cell(r.gstin),
                                   text_cell(r.name), amount_cell(r.taxable), amount_cell(r.igst),
                                   amount_cell(r.cgst), amount_cell(r.sgst), amount_cell(r.cess)});
    }
    fill_summary_rows(book, s,
                      {{B, "No. of E-Commerce Operators"},
                       {D, "Total Net Value"},
                       {E, "Total Integrated Tax"},
                       {F, "Total Central Tax"},
                       {G, "Total State/UT Tax"},
                       {H, "Total Cess"}},
                      {{B, count_cell(static_cast<std::int64_t>(rows.size()))},
                       {D, value.cell()},
                       {E, igst.cell()},
                       {F, cgst.cell()},
                       {G, sgst.cell()},
                       {H, cess.cell()}});
}

// A sheet of the tool that this program leaves empty: frame and heads only.
void add_empty(std::vector<Sheet>& book, const char* name, const char* title,
               const std::vector<std::string>& heads) {
    // The returned index is dropped because nothing more is written: rows 2 and 3 stay as
    // add_table_sheet leaves them.
    prt::add_table_sheet(book, name, title, heads);
}

}  // namespace

// The sheet must already have its head row at index 3, as add_table_sheet makes it; with fewer
// than four rows the accesses below would run past the end.
void fill_summary_rows(std::vector<Sheet>& book, int sheet, const Labels& labels, const Values& values) {
    Sheet& sh = book[static_cast<std::size_t>(sheet)];
    // The head row sets the width, so the summary rows cannot become wider or narrower than the
    // table.
    const std::size_t n = sh.rows[3].size();
    // Both rows are replaced whole, so a second call starts afresh and leaves nothing of the
    // first.
    sh.rows[1].assign(n, SheetCell{});
    sh.rows[2].assign(n, SheetCell{});
    // A column beyond the last head is passed over silently: with ten heads, M (12) writes
    // nothing. A label that does not appear usually means a letter that does not fit the heads.
    for (const auto& [col, text] : labels)
        if (static_cast<std::size_t>(col) < n) sh.rows[1][static_cast<std::size_t>(col)] = SheetCell{text};
    for (const auto& [col, cell] : values) {
        if (static_cast<std::size_t>(col) >= n) continue;
        SheetCell& c = sh.rows[2][static_cast<std::size_t>(col)];
        // Copied first, since the given values are constant and the style is set on the sheet's
        // own cell. Text cells and numbers with a decimal point keep the style they came with.
        c = cell;
        if (c.numeric && c.text.find('.') == std::string::npos) c.style = prt::kStyleSummaryCount;
    }
}

// Tries the fixed wordings, then the general unit list, then gives the code back, so it returns
// some text for any input.
std::string uqc_text(const std::string& code) {
    static const std::map<std::string, std::string, std::less<>> texts = {
        {"NOS", "NOS-NUMBERS"}, {"KGS", "KGS-KILOGRAMS"}, {"PCS", "PCS-PIECES"},  {"MTR", "MTR-METERS"},
        {"LTR", "LTR-LITRES"},  {"BOX", "BOX-BOX"},       {"SET", "SET-SETS"},    {"PAC", "PAC-PACKS"},
        {"BAG", "BAG-BAGS"},    {"TON", "TON-TONNES"},    {"GMS", "GMS-GRAMMES"}, {"OTH", "OTH-OTHERS"},
        {"NA", "NA"},
    };
    // These wordings win over the names in gst_units(), and "NA" is kept bare, without a dash and
    // a name.
    if (auto it = texts.find(code); it != texts.end()) return it->second;
    // The other codes of the portal's list, as the tool's pick list names them.
    if (is_gst_unit_code(code))
        for (const GstUnit& u : gst_units())
            if (code == u.code) return code + "-" + u.name;
    // Reached by an empty or unknown code, which then shows in the sheet exactly as it was
    // entered.
    return code;
}

// Used for both HSN sheets, which differ only in name and lines; the title and heads are the same.
void add_hsn_sheet(std::vector<Sheet>& book, const std::string& name, const std::vector<HsnRow>& lines) {
    const int s = prt::add_table_sheet(
        book, name, "Summary For HSN(12)",
        {"HSN", "Description", "UQC", "Total Quantity", "Total Value", "Rate", "Taxable Value",
         "Integrated Tax Amount", "Central Tax Amount", "State/UT Tax Amount", "Cess Amount"});
    // Quantity has no total because the lines may be in different units, pieces beside kilograms,
    // and such a sum would mean nothing.
    PaiseTotal value, taxable, igst, cgst, sgst, cess;
    for (const HsnRow& l : lines) {
        value.add(l.value);
        taxable.add(l.taxable);
        igst.add(l.igst);
        cgst.add(l.cgst);
        sgst.add(l.sgst);
        cess.add(l.cess);
        // The description cell is left empty but must stay, to keep the unit and the amounts under
        // their heads.
        book[s].rows.push_back(Row{text_cell(l.hsn), SheetCell{}, text_cell(uqc_text(l.uqc)),
                                   amount_cell(l.qty), amount_cell(l.value), amount_cell(l.rate),
                                   amount_cell(l.taxable), amount_cell(l.igst), amount_cell(l.cgst),
                                   amount_cell(l.sgst), amount_cell(l.cess)});
    }
    // "No. of HSN" is the number of lines, so a code listed at two rates counts twice.
    fill_summary_rows(book, s,
                      {{A, "No. of HSN"},
                       {E, "Total Value"},
                       {G, "Total Taxable Value"},
                       {H, "Total Integrated Tax"},
                       {I, "Total Central Tax"},
                       {J, "Total State/UT Tax"},
                       {K, "Total Cess"}},
                      {{A, count_cell(static_cast<std::int64_t>(lines.size()))},
                       {E, value.cell()},
                       {G, taxable.cell()},
                       {H, igst.cell()},
                       {I, cgst.cell()},
                       {J, sgst.cell()},
                       {K, cess.cell()}});
}

// Sheets appear in the file in the order of the calls below, since each call appends at the end.
// Moving a call moves its sheet.
std::string write_gstr1_workbook(const Books& books, const Gstr1Data& d) {
    std::vector<Sheet> book;
    // Room for the help sheet and the 21 table sheets, to spare moving them as the vector grows.
    // It is not a limit; a further sheet would only cost a reallocation.
    book.reserve(22);
    add_help_sheet(book, books, d);
    add_b2b(book, d.b2b);
    add_empty(book, "b2ba", "Summary For B2BA",
              {"GSTIN/UIN of Recipient", "Receiver Name", "Original Invoice Number", "Original Invoice date",
               "Revised Invoice Number", "Revised Invoice date", "Invoice Value", "Place Of Supply",
               "Reverse Charge", "Applicable % of Tax Rate", "Invoice Type", "E-Commerce GSTIN", "Rate",
               "Taxable Value", "Cess Amount"});
    add_b2cl(book, d.b2cl);
    add_empty(book, "b2cla", "Summary For B2CLA",
              {"Original Invoice Number", "Original Invoice date", "Original Place Of Supply",
               "Revised Invoice Number", "Revised Invoice date", "Invoice Value", "Applicable % of Tax Rate",
               "Rate", "Taxable Value", "Cess Amount", "E-Commerce GSTIN"});
    add_b2cs(book, d.b2cs);
    add_empty(book, "b2csa", "Summary For B2CSA",
              {"Financial Year", "Original Month", "Place Of Supply", "Type", "Applicable % of Tax Rate",
               "Rate", "Taxable Value", "Cess Amount", "E-Commerce GSTIN"});
    add_cdnr(book, d.cdnr);
    add_empty(book, "cdnra", "Summary For CDNRA",
              {"GSTIN/UIN of Recipient", "Receiver Name", "Original Note Number", "Original Note Date",
               "Revised Note Number", "Revised Note Date", "Note Type", "Place Of Supply", "Reverse Charge",
               "Note Supply Type", "Note Value", "Applicable % of Tax Rate", "Rate", "Taxable Value",
               "Cess Amount"});
    add_cdnur(book, d.cdnur);
    add_empty(book, "cdnura", "Summary For CDNURA",
              {"UR Type", "Original Note Number", "Original Note Date", "Revised Note Number",
               "Revised Note Date", "Note Type", "Place Of Supply", "Note Value", "Applicable % of Tax Rate",
               "Rate", "Taxable Value", "Cess Amount"});
    add_exp(book);
    add_empty(book, "expa", "Summary For EXPA",
              {"Export Type", "Original Invoice Number", "Original Invoice date", "Revised Invoice Number",
               "Revised Invoice date", "Invoice Value", "Port Code", "Shipping Bill Number",
               "Shipping Bill Date", "Rate", "Taxable Value", "Cess Amount"});
    add_empty(
        book, "at", "Summary For Advance Received (11B) ",
        {"Place Of Supply", "Applicable % of Tax Rate", "Rate", "Gross Advance Received", "Cess Amount"});
    add_empty(book, "ata", "Summary For Amended Tax Liability(Advance Received) ",
              {"Financial Year", "Original Month", "Original Place Of Supply", "Applicable % of Tax Rate",
               "Rate", "Gross Advance Received", "Cess Amount"});
    add_empty(
        book, "atadj", "Summary For Advance Adjusted (11B) ",
        {"Place Of Supply", "Applicable % of Tax Rate", "Rate", "Gross Advance Adjusted", "Cess Amount"});
    add_empty(book, "atadja", "Summary For Amendement Of Adjustment Advances",
              {"Financial Year", "Original Month", "Original Place Of Supply", "Applicable % of Tax Rate",
               "Rate", "Gross Advance Adjusted", "Cess Amount"});
    // Gets the whole data set because it needs both the nil rated and the exempt amounts.
    add_exemp(book, d);
    add_hsn_sheet(book, "hsn(b2b)", d.hsnb2b);
    add_hsn_sheet(book, "hsn(b2c)", d.hsnb2c);
    add_docs(book, d.docs);
    add_eco(book, d.eco);
    // The sheets are complete only here, and the whole file is returned as a string of bytes;
    // nothing is written to disk in this function.
    return prt::write_xlsx(book);
}

// Only the two dates of the report table are used. The figures are collected from the books again
// by gstr1_invoices, so whatever rows the table shows have no effect on the workbook.
std::string gstr1_workbook_file(Books& books, const reports::RTable& table) {
    return write_gstr1_workbook(books, gstr1_invoices(books, table.from, table.to));
}

}  // namespace gst
