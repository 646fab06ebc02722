// The GST return PDFs read by outside programs: the written files pass
// qpdf --check and pdfinfo gives their pages and paper; pdftotext finds in
// the text file of the same document every table of the GSTR-1 tables PDF
// with the totals of its reports, and every state and table of a FORM
// GSTR-3B whose 3.2 holds 36 places of supply, each page of 3.2 under its
// header row.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

#include "foundation/numbers.h"
#include "books/states.h"
#include "gst/gstr1_pdf.h"
#include "gst/gstr3b_pdf.h"
#include "gst/install.h"
#include "reports/report.h"
#include "tests/gst/gstr1_fixture.h"
#include "tests/gst/pdf/drawn_page.h"
#include "tests/support/run_command.h"
#include "tests/support/test_support.h"

namespace {

using testsupport::run_command;

bool outside_tools(std::string& missing) {
    for (const char* tool : {"qpdf", "pdfinfo", "pdftotext"})
        if (!testsupport::have_program(tool)) {
            missing = tool;
            return false;
        }
    return true;
}

// The text file of a document and the number of pages it drew.
std::string vector_file(const prt::Document& doc, const std::string& path, int* pages = nullptr) {
    gpdf::DrawnPage page;
    doc(page);
    testsupport::write_file(path, prt::write_vector_pdf(page));
    if (pages) *pages = page.pages_begun;
    return path;
}

std::string pdfinfo_field(const std::string& path, const std::string& field) {
    const auto r = run_command("pdfinfo '" + path + "'");
    EXPECT_EQ(r.status, 0) << r.output;
    std::istringstream in(r.output);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field + ":", 0) == 0) return line.substr(line.find_first_not_of(' ', field.size() + 1));
    return {};
}

void expect_sound_file(const std::string& path, int pages, const std::string& size) {
    const auto check = run_command("qpdf --check '" + path + "'");
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_EQ(pdfinfo_field(path, "Pages"), std::to_string(pages));
    EXPECT_EQ(pdfinfo_field(path, "Page size").rfind(size, 0), 0u) << pdfinfo_field(path, "Page size");
}

std::string pdf_text(const std::string& path, int page = 0) {
    const std::string pages = page ? " -f " + std::to_string(page) + " -l " + std::to_string(page) : "";
    const auto r = run_command("pdftotext -layout" + pages + " '" + path + "' -");
    EXPECT_EQ(r.status, 0) << r.output;
    return r.output;
}

class GstPdfOutside : public gt::Gstr1Company {
protected:
    std::string missing;
    void SetUp() override {
        if (!outside_tools(missing)) GTEST_SKIP() << missing << " is not installed";
        gt::Gstr1Company::SetUp();
        gst::install();
    }

    // The month with values as wide as a return's get: a buyer of a long
    // name, invoice numbers with the financial year in them, an eight-digit
    // HSN code sold by the kilogram and crores of taxable value with cess.
    void book_wide_month() {
        book_month();
        const std::int64_t works = party("Karnataka Heavy Engineering Works Private Limited",
                                         "Sundry Debtors", "Karnataka", "29AABCK1234L1ZI", "Regular");
        StockItem tubes;
        tubes.name = "Seamless Steel Tubes";
        tubes.gst_rate = 18;
        tubes.hsn = "73041910";
        tubes.unit = b.unit_by_symbol("Kg")->id;
        const std::int64_t tube = b.save_item(tubes);
        save("Sales", 20260906, works,
             {e(works, 1456789990), e(sales, -1234567788, {line(tube, 12345.675, 1234567788)}),
              e(igst, -222222202)},
             [](Voucher& x) { x.number = "KA/2026-27/000123"; });
        save("Sales", 20260929, local,
             {e(local, 1530864198), e(sales, -1234567890, {line(widget, 9999, 1234567890)}),
              e(cgst, -111111110), e(sgst, -111111110), e(cess, -74074088)},
             [](Voucher& x) { x.number = "RJ/2026-27/000124"; });
    }
};

// The blank-separated words of a text.
std::vector<std::string> words_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Whether every word of want stands whole among the words of the page text.
void expect_whole_words(const std::set<std::string>& page, const std::string& want) {
    for (const std::string& w : words_of(want))
        EXPECT_TRUE(page.count(w)) << "'" << w << "' of '" << want << "'";
}

}  // namespace

TEST_F(GstPdfOutside, Gstr1TablesHoldEveryTableWithItsReportsTotals) {
    book_month();
    reports::RQuery q;
    q.key = "gstr1";
    q.from = kFrom;
    q.to = kTo;
    const std::string written = dir.str("gstr1.pdf");
    EXPECT_TRUE(gst::write_gstr1_tables_pdf(b, q, written).empty());
    int pages = 0;
    const std::string text_pdf = vector_file(gst::gstr1_tables_page(b, kFrom, kTo), dir.str("gstr1-text.pdf"), &pages);
    // The B2B table does not fit upright: the pages turn.
    expect_sound_file(written, pages, "841.89 x 595.28");
    expect_sound_file(text_pdf, pages, "841.89 x 595.28");

    const std::string text = pdf_text(text_pdf);
    for (const char* caption : {"B2B Invoices (4A, 4B, 6B, 6C)", "B2C (Large) Invoices (5)", "B2C (Others) (7)",
                                "Credit / Debit Notes - Registered (9B)", "Credit / Debit Notes - Unregistered (9B)",
                                "Nil rated, exempted and non-GST supplies (8)", "HSN-wise summary - B2B (12)",
                                "HSN-wise summary - B2C (12)", "Documents issued (13)",
                                "4A, 4B, 6B, 6C - B2B, SEZ, DE Invoices"})
        EXPECT_NE(text.find(caption), std::string::npos) << caption;
    EXPECT_EQ(text.find("e-commerce operators (14)"), std::string::npos);

    // The total lines, in order, hold the totals of the reports.
    std::vector<std::vector<std::string>> want;
    const reports::RTable summary = reports::run_report(b, q);
    want.push_back(summary.sections.at(0).total.cells);
    for (const std::string& sub : gst::kGstr1PdfTables) {
        reports::RQuery t = q;
        t.key = "gstr1sec";
        t.sub = sub;
        const reports::RTable part = reports::run_report(b, t);
        if (part.sections.at(0).has_total) want.push_back(part.sections.at(0).total.cells);
    }
    std::vector<std::string> lines;
    std::istringstream in(text);
    const std::regex total_line(R"(^\s*Total(\s.*)?$)");
    for (std::string line; std::getline(in, line);)
        if (std::regex_match(line, total_line)) lines.push_back(line);
    ASSERT_EQ(lines.size(), want.size()) << text;
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        EXPECT_EQ(lines[i].find(".."), std::string::npos);
        std::size_t at = 0;
        for (const std::string& cell : want[i]) {
            if (cell.empty()) continue;
            const std::size_t found = lines[i].find(cell, at);
            EXPECT_NE(found, std::string::npos) << cell;
            if (found != std::string::npos) at = found + cell.size();
        }
    }
}

// 35 states other than the company's own and one state the table does not
// know: every place and amount and every table of the form, on A4 and on A5,
// where 3.2 goes on over the pages under its header row.
TEST_F(GstPdfOutside, Gstr3bWithThirtySixPlacesShowsEveryStateAndTable) {
    std::vector<std::pair<std::string, std::int64_t>> places;  // state, taxable paise
    std::int64_t k = 0;
    std::vector<std::string> states = state_names();
    states.erase(std::find(states.begin(), states.end(), "Rajasthan"));
    states.push_back("Atlantis");
    for (const std::string& state : states) {
        ++k;
        Voucher v;
        v.vtype = b.vtype_by_name("Sales")->id;
        v.date = 20260910;
        v.ship_state = state;
        v.entries = {e(b.ledger_by_name("Cash")->id, k * 118000), e(sales, -k * 100000, {line(widget, 1, k * 100000)}),
                     e(igst, -k * 18000)};
        b.save_voucher(v);
        places.emplace_back(state, k * 100000);
    }
    reports::RQuery q;
    q.key = "gstr3b";
    q.from = kFrom;
    q.to = kTo;
    const gst::Gstr3bFigures f = gst::gstr3b_figures(b, kFrom, kTo);
    ASSERT_EQ(f.inter_unreg.size(), 36u);

    struct Case {
        const char* paper;
        const char* size;
        int table_pages;  // pages holding rows of 3.2
    } cases[] = {{"A4", "595.28 x 841.89", 2}, {"A5", "419.53 x 595.28", 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paper);
        b.set_meta("prt.paper", c.paper);
        const std::string written = dir.str(std::string("gstr3b-") + c.paper + ".pdf");
        EXPECT_TRUE(gst::write_gstr3b_pdf(b, q, written).empty());
        int pages = 0;
        const std::string text_pdf =
            vector_file(gst::gstr3b_page(b, f), dir.str(std::string("gstr3b-text-") + c.paper + ".pdf"), &pages);
        expect_sound_file(written, pages, c.size);
        expect_sound_file(text_pdf, pages, c.size);

        const std::string text = pdf_text(text_pdf);
        for (const auto& [state, taxable] : places) {
            SCOPED_TRACE(state);
            const std::string code = gst_state_code(state);
            const std::string place = (code.empty() ? "" : code + "-") + state.substr(0, state.find(' '));
            EXPECT_NE(text.find(place), std::string::npos);
            EXPECT_NE(text.find(format_paise(taxable)), std::string::npos);
            EXPECT_NE(text.find(format_paise(taxable * 18 / 100)), std::string::npos);
        }
        for (const char* title :
             {"FORM GSTR-3B", "3.1 Details of Outward Supplies", "3.2 Of the supplies shown in 3.1 (a) above",
              "4. Eligible ITC", "5. Values of exempt, nil-rated", "5.1 Interest & late fee payable",
              "6. Payment of tax", "7. TDS/TCS Credit", "Verification (by Authorised signatory)", "Instructions:",
              "Supplies made to Composition", "Supplies made to UIN holders", "Made by Kesto ERP from the books of"})
            EXPECT_NE(text.find(title), std::string::npos) << title;
        // Each page with rows of 3.2 shows its header row.
        int table_pages = 0;
        for (int p = 1; p <= pages; ++p) {
            const std::string page = pdf_text(text_pdf, p);
            if (page.find("Supplies made to") == std::string::npos) continue;
            ++table_pages;
            EXPECT_NE(page.find("Place of Supply"), std::string::npos) << "page " << p;
        }
        EXPECT_EQ(table_pages, c.table_pages);
    }
}

// Every value of every table of the GSTR-1 tables PDF (GSTINs, names,
// invoice numbers, dates, places, HSN codes, UQCs, quantities and amounts) is
// read back whole from the page text, on A4 and on A5: wide tables turn the
// page, draw smaller or wrap a name in its cell, never cut a value.
TEST_F(GstPdfOutside, Gstr1TablesPrintEveryValueWhole) {
    book_wide_month();
    const reports::RTable table = gst::gstr1_tables(b, kFrom, kTo);
    for (const char* paper : {"A4", "A5"}) {
        SCOPED_TRACE(paper);
        b.set_meta("prt.paper", paper);
        int pages = 0;
        const std::string pdf = vector_file(gst::gstr1_tables_page(b, kFrom, kTo),
                                            dir.str(std::string("gstr1-whole-") + paper + ".pdf"), &pages);
        const std::string text = pdf_text(pdf);
        EXPECT_EQ(text.find(".."), std::string::npos) << text;
        const std::vector<std::string> read = words_of(text);
        const std::set<std::string> page(read.begin(), read.end());
        std::size_t values = 0;
        for (const reports::RSection& s : table.sections) {
            SCOPED_TRACE(s.caption);
            std::vector<std::vector<std::string>> rows;
            for (const reports::RRow& r : s.rows) rows.push_back(r.cells);
            if (s.has_total) rows.push_back(s.total.cells);
            for (const std::vector<std::string>& cells : rows)
                for (const std::string& cell : cells) {
                    values += !cell.empty();
                    expect_whole_words(page, cell);
                }
        }
        EXPECT_GT(values, 300u);
        for (const char* wide :
             {"29AABCK1234L1ZI", "KA/2026-27/000123", "73041910", "KGS", "1,23,45,677.88", "22,22,222.02"})
            EXPECT_TRUE(page.count(wide)) << wide;
    }
}

// FORM GSTR-3B of the same month on A4 and A5: the GSTIN, the legal name
// and every figure of tables 3.1 to 6 read back whole from the page text.
TEST_F(GstPdfOutside, Gstr3bPrintsEveryFigureWhole) {
    book_wide_month();
    CompanyInfo info = b.company;
    info.mailing = "Sharma Traders and Distributors of Rajasthan Private Limited (Jaipur Head Office Unit)";
    b.save_company(info);
    const gst::Gstr3bFigures f = gst::gstr3b_figures(b, kFrom, kTo);
    std::vector<std::int64_t> amounts;
    for (const gst::GstTotals& t : {f.out_taxable, f.in_rcm, f.itc_rcm, f.itc_other})
        for (std::int64_t a : {t.taxable, t.igst, t.cgst, t.sgst, t.cess}) amounts.push_back(a);
    for (const auto& [state, pair] : f.inter_unreg) {
        amounts.push_back(pair.first);
        amounts.push_back(pair.second);
    }
    amounts.push_back(f.out_nil);
    amounts.push_back(f.in_exempt_inter);
    amounts.push_back(f.in_exempt_intra);
    const gst::GstTotals payable = gst::gstr3b_payable(f);
    for (std::int64_t a : {payable.igst, payable.cgst, payable.sgst, payable.cess})
        if (a > 0) amounts.push_back(a);
    ASSERT_GE(f.out_taxable.taxable, 2000000000);
    for (const char* paper : {"A4", "A5"}) {
        SCOPED_TRACE(paper);
        b.set_meta("prt.paper", paper);
        const std::string pdf =
            vector_file(gst::gstr3b_page(b, f), dir.str(std::string("gstr3b-whole-") + paper + ".pdf"));
        const std::string text = pdf_text(pdf);
        EXPECT_EQ(text.find(".."), std::string::npos) << text;
        const std::vector<std::string> read = words_of(text);
        const std::set<std::string> page(read.begin(), read.end());
        expect_whole_words(page, b.company.gstin);
        expect_whole_words(page, info.mailing);
        for (std::int64_t a : amounts)
            if (a != 0) expect_whole_words(page, format_paise(a));
    }
}
