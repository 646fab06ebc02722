// Report prints and exports read back by outside programs: the balance sheet
// on paper as a picture (pdftoppm) against a committed one, qpdf and
// pdfinfo on the report PDF, xmllint on the XML Spreadsheet, python3's csv
// on the CSV file, and LibreOffice turning the XML Spreadsheet (as .xls and
// .xml) and the HTML page into CSV with the same cells as the report's CSV
// text. Each check is skipped, saying so, where its program is missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "print/files/export_files.h"
#include "print/layouts/company_blocks.h"
#include "print/reports/report_export.h"
#include "print/reports/report_output.h"
#include "reports/report.h"
#include "tests/print/outside.h"
#include "tests/reports/fixture.h"
#include "tests/support/test_support.h"
#include "tests/ui/classic/png_image.h"

namespace fs = std::filesystem;
using printtest::have;
using printtest::run;

namespace {

const fs::path kHere = testsupport::source_dir() / "tests/print/reports";

class OutsideReports : public ::testing::Test {
public:
    testsupport::TempDir dir;
    Books books;

    void SetUp() override {
        rt::build_fixture(books, dir.str("books.db"));
        books.set_meta("prt.rpt_printed", "No");  // no date of today on the paper
    }
    reports::RTable report(const std::string& key) {
        reports::RQuery q;
        q.key = key;
        q.from = 20270401;
        q.to = 20280331;
        return reports::run_report(books, q);
    }
    std::string save(const std::string& name, const std::string& bytes) {
        const std::string path = dir.str(name);
        prt::write_file(path, bytes);
        return path;
    }
};

// A pixel differs when a colour is off by more than 64; 0.2 % may differ
// (font hinting and anti-aliasing vary a little between machines).
::testing::AssertionResult same_picture(const std::string& actual, const fs::path& golden) {
    if (std::getenv("KP_UPDATE_FIXTURES")) {
        fs::create_directories(golden.parent_path());
        fs::copy_file(actual, golden, fs::copy_options::overwrite_existing);
    }
    if (!fs::exists(golden)) return ::testing::AssertionFailure() << "no picture " << golden;
    const auto a = toolkit_test::read_png(actual);
    const auto g = toolkit_test::read_png(golden.string());
    if (a.width != g.width || a.height != g.height)
        return ::testing::AssertionFailure() << "size " << a.width << "x" << a.height << " against " << g.width << "x"
                                             << g.height;
    std::size_t differ = 0;
    for (std::size_t i = 0; i < a.rgb.size(); i += 3)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(a.rgb[i + c]) - int(g.rgb[i + c])) > 64) {
                ++differ;
                break;
            }
    const std::size_t pixels = a.rgb.size() / 3;
    if (differ * 500 > pixels) {
        fs::copy_file(actual, golden.parent_path() / (golden.stem().string() + ".actual.png"),
                      fs::copy_options::overwrite_existing);
        return ::testing::AssertionFailure() << differ << " of " << pixels << " pixels differ";
    }
    return ::testing::AssertionSuccess();
}

TEST_F(OutsideReports, BalanceSheetOnPaperLooksAsCommitted) {
    if (!have("pdftoppm")) GTEST_SKIP() << "pdftoppm is not installed";
    const reports::RTable bs = report("bs");
    ASSERT_EQ(bs.sections.size(), 2u);
    const std::string pdf = save("bs.pdf", prt::report_pdf_bytes(books, bs));
    const auto r = run("pdftoppm -r 60 -png -singlefile " + pdf + " " + dir.str("bs"));
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(same_picture(dir.str("bs.png"), testsupport::fixtures_dir() / "print" / "balance_sheet.png"));
}

TEST_F(OutsideReports, ReportPdfPassesQpdfOnA4) {
    if (!have("qpdf") || !have("pdfinfo")) GTEST_SKIP() << "qpdf or pdfinfo is not installed";
    const reports::RTable tb = report("tb");
    const std::string pdf = save("tb.pdf", prt::report_pdf_bytes(books, tb));
    auto r = run("qpdf --check " + pdf);
    EXPECT_EQ(r.status, 0) << r.output;
    r = run("pdfinfo " + pdf);
    EXPECT_NE(r.output.find("595.28 x 841.89"), std::string::npos) << r.output;
}

TEST_F(OutsideReports, XmlSpreadsheetIsWellFormedAndCsvReadsBack) {
    const reports::RTable tb = report("tb");
    if (have("xmllint")) {
        const std::string xls = save("tb.xls", prt::report_xml(books, tb));
        const auto r = run("xmllint --noout " + xls);
        EXPECT_EQ(r.status, 0) << r.output;
    } else {
        std::printf("xmllint is not installed: the XML check is skipped\n");
    }
    if (!have("python3")) GTEST_SKIP() << "python3 is not installed";
    const std::string csv = save("tb.csv", prt::report_csv(tb));
    const auto r = run("python3 -c \"import csv,sys; f=open(sys.argv[1],encoding='utf-8-sig',newline=''); "
                       "rows=list(csv.reader(f)); print(rows[0][0]); print(rows[3]); print(len(rows))\" " + csv);
    ASSERT_EQ(r.status, 0) << r.output;
    std::size_t lines = 0;
    const std::string text = reports::table_csv(tb);
    for (char c : text) lines += c == '\n';
    EXPECT_EQ(r.output, "Trial Balance\n['Particulars', 'Debit', 'Credit']\n" + std::to_string(lines) + "\n");
}

TEST_F(OutsideReports, LibreOfficeReadsTheExportsAsTheReportsCells) {
    if (!have("soffice")) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    const std::string company = prt::company_print_name(books);
    // Besides two reports, a table of cells a spreadsheet would run as formulas.
    reports::RTable cells;
    cells.title = "Cells";
    cells.subtitle = "=1+1";
    reports::RSection s({"Particulars", "Amount"}, {3, 1}, "lr");
    for (const char* c : {"=1+2", "+3+4", "-5", "@SUM(1)"}) s.rows.push_back(reports::RRow({c, "(-)5.00"}));
    s.set_total({"Total", "(-)20.00"});
    cells.sections.push_back(s);
    // One LibreOffice run converts the three reports' files of one kind.
    struct File {
        std::string name, csv;
    };
    struct Kind {
        std::string ext, filter, mode;
        std::vector<File> files;
    } kinds[] = {{"xls", "", "xml", {}},
                 {"xml", "", "xml", {}},
                 {"html", "--infilter=\"HTML (StarCalc)\" ", "html", {}}};
    for (const char* key : {"tb", "bs", "cells"}) {
        const reports::RTable t = std::string(key) == "cells" ? cells : report(key);
        const std::string csv = save(std::string(key) + "-report.csv", prt::report_csv(t));
        for (Kind& k : kinds) {
            const std::string name = std::string(key) + "-" + k.ext.substr(0, 1) + "." + k.ext;
            save(name, k.ext == "html" ? prt::report_html(books, t) : prt::report_xml(books, t));
            k.files.push_back({name, csv});
        }
    }
    for (const Kind& k : kinds) {
        std::string names;
        for (const File& f : k.files) names += " " + dir.str(f.name);
        const fs::path out = dir.path() / ("lo-" + k.ext);
        const auto r = printtest::soffice(
            dir.path(),
            k.filter + "--convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false'" +
                names + " --outdir " + out.string());
        for (const File& f : k.files) {
            SCOPED_TRACE(f.name);
            const fs::path converted = out / (fs::path(f.name).stem().string() + ".csv");
            ASSERT_TRUE(fs::exists(converted)) << r.output;
            const auto cmp = run("python3 " + (kHere / "same_cells.py").string() + " " + converted.string() +
                                 " " + f.csv + " '" + company + "' " + k.mode);
            EXPECT_EQ(cmp.status, 0) << cmp.output;
        }
    }
}

// A day book and a balance column as LibreOffice reads the XML Spreadsheet
// (turned into xlsx) and python3's openpyxl reads that: dates are dates and
// amounts are numbers (Cr balances below nil), so a sheet sums and sorts
// them; voucher numbers and names stay text.
TEST_F(OutsideReports, LibreOfficeReadsDatesAndAmountsAsTyped) {
    if (!have("soffice")) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    if (run("/usr/bin/python3 -c 'import openpyxl'").status != 0) GTEST_SKIP() << "python3-openpyxl is not installed";
    reports::RTable t;
    t.title = "Day Book";
    reports::RSection s({"Date", "Particulars", "Vch No.", "Debit", "Credit", "Balance"}, {1, 3, 1, 1, 1, 1}, "llrrrr");
    s.rows.push_back(reports::RRow({"5-Dec-26", "Kaveri Stores", "1", "25,980.00", "", "25,980.00 Dr"}));
    s.rows.push_back(reports::RRow({"14-Dec-26", "Rent", "2", "", "15,000.00", "(-)1,230.00"}));
    s.rows.push_back(reports::RRow({"31-Mar-27", "Canara Bank", "3", "", "-450.50", "2,00,000.00 Cr"}));
    t.sections.push_back(s);
    save("daybook.xls", prt::report_xml(books, t));
    const fs::path out = dir.path() / "lo-xlsx";
    const auto r = printtest::soffice(dir.path(), "--convert-to xlsx " + dir.str("daybook.xls") + " --outdir " +
                                                      out.string());
    const fs::path xlsx = out / "daybook.xlsx";
    ASSERT_TRUE(fs::exists(xlsx)) << r.output;
    const std::string script = dir.str("sheet_cells.py");  // not types.py: that name is a module of python3's own
    std::ofstream(script) << "import sys, openpyxl\n"
                             "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                             "num = lambda v: isinstance(v, (int, float)) and not isinstance(v, bool)\n"
                             "for row in ws.iter_rows(min_row=6, max_row=8):\n"
                             "    print('|'.join('number:%g' % c.value if num(c.value) else\n"
                             "                   '%s:%s' % (type(c.value).__name__, c.value) for c in row))\n";
    const auto cells = run("/usr/bin/python3 " + script + " " + xlsx.string());
    ASSERT_EQ(cells.status, 0) << cells.output;
    EXPECT_EQ(cells.output,
              "datetime:2026-12-05 00:00:00|str:Kaveri Stores|str:1|number:25980|NoneType:None|number:25980\n"
              "datetime:2026-12-14 00:00:00|str:Rent|str:2|NoneType:None|number:15000|number:-1230\n"
              "datetime:2027-03-31 00:00:00|str:Canara Bank|str:3|NoneType:None|number:-450.5|number:-200000\n");
}

}  // namespace
