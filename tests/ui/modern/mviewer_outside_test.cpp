// The viewer's Export and Print buttons through the program's print layer,
// the files read back by outside programs: the exported CSV by python3's
// csv module against the report's cells, the printed PDF (page pictures) by
// qpdf, pdfinfo and pdftoppm. Each check is skipped, saying so, where its program is missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/app.h"
#include "print/reports/report_export.h"
#include "print/reports/report_print.h"
#include "tests/support/run_command.h"
#include "tests/ui/classic/png_image.h"
#include "tests/ui/modern/mviewer_fixture.h"
#include "ui/classic/form_editor.h"

namespace mviewer_test {
namespace {

namespace fs = std::filesystem;

class ViewerOutside : public ViewerApp {
protected:
    void SetUp() override {
        ViewerApp::SetUp();
        books().set_meta("prt.rpt_printed", "No");  // no date of today on the paper
        voucher("Sales", 20260502, party, sales, 1180000, party);
        voucher("Receipt", 20260610, cash, party, 300000, party);
        voucher("Payment", 20260611, rent, bank, 45000, 0, "June rent");
    }
};

TEST_F(ViewerOutside, ExportedCsvHoldsTheReportsCells) {
    if (!testsupport::have_program("python3")) GTEST_SKIP() << "python3 is not installed";
    mui::MReport* r = open_report("tb");
    ASSERT_NE(r, nullptr);
    ASSERT_TRUE(click_text("Export"));
    auto* form = h.top<FormEditor>();
    ASSERT_NE(form, nullptr);
    const fs::path folder = h.home() / "exports";
    fs::create_directories(folder);
    form->values["fmt"] = prt::kFmtCsv;
    form->values["name"] = "trial";
    form->values["dir"] = folder.string();
    form->values["open"] = "No";
    form->accept();
    h.pump();
    const fs::path csv = folder / "trial.csv";
    ASSERT_TRUE(fs::exists(csv)) << h.status();
    EXPECT_EQ(h.top<mui::MReport>(), r) << "the form is gone, the viewer is back";

    // Every row of the report as python reads it: the title, then the cells.
    const auto run = testsupport::run_command(
        "/usr/bin/python3 -c \"import csv,sys; rows=list(csv.reader(open(sys.argv[1],encoding='utf-8-sig',"
        "newline=''))); print(rows[0][0]); print('|'.join(c for row in rows for c in row if c))\" '" +
        csv.string() + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.substr(0, run.output.find('\n')), "Trial Balance");
    for (const reports::RSection& s : r->table.sections)
        for (const reports::RRow& row : s.rows)
            for (const std::string& cell : row.cells)
                if (!cell.empty()) {
                    EXPECT_NE(run.output.find(cell), std::string::npos) << cell;
                }
}

TEST_F(ViewerOutside, PrintedPdfPassesQpdfAndShowsAPage) {
    if (!testsupport::have_program("qpdf") || !testsupport::have_program("pdfinfo") ||
        !testsupport::have_program("pdftoppm"))
        GTEST_SKIP() << "qpdf, pdfinfo or pdftoppm is not installed";
    mui::MReport* r = open_report("bs");
    ASSERT_NE(r, nullptr);
    h.press('P', false, true);  // Alt+P, as the Print button
    auto* form = h.top<FormEditor>();
    ASSERT_NE(form, nullptr);
    form->values["what"] = prt::kWhatReport;
    form->values["to"] = prt::kToPdf;
    form->accept();
    h.pump();
    const std::string status = h.status();
    ASSERT_EQ(status.rfind("PDF: ", 0), 0u) << status;
    const std::string pdf = status.substr(5);
    auto run = testsupport::run_command("qpdf --check '" + pdf + "'");
    EXPECT_EQ(run.status, 0) << run.output;
    // The report prints as page pictures: one A4 page, and ink on it.
    run = testsupport::run_command("pdfinfo '" + pdf + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::size_t pages = run.output.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << run.output;
    EXPECT_EQ(std::atoi(run.output.c_str() + pages + 6), 1) << run.output;
    EXPECT_NE(run.output.find("595.28 x 841.89"), std::string::npos) << run.output;
    const std::string png = (h.home() / "page").string();
    run = testsupport::run_command("pdftoppm -r 30 -png -singlefile '" + pdf + "' '" + png + "'");
    ASSERT_EQ(run.status, 0) << run.output;
    const auto picture = toolkit_test::read_png(png + ".png");
    std::size_t dark = 0;
    for (std::size_t i = 0; i + 2 < picture.rgb.size(); i += 3)
        dark += picture.rgb[i] < 128 && picture.rgb[i + 1] < 128 && picture.rgb[i + 2] < 128;
    EXPECT_GT(dark, 200u) << "the page holds the report's text";
}

}  // namespace
}  // namespace mviewer_test
