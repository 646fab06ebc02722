// The report print form from the report screen's keys: the choices it offers
// by report and selection, where it starts, the print settings detour, and
// the PDF destination writing the report table, the Ledger Account and the
// vouchers behind the lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/progress_screen.h"
#include "print/layouts/report_table.h"
#include "print/reports/report_export.h"
#include "print/reports/report_print.h"
#include "tests/print/reports/report_fixture.h"
#include "tests/ui/classic/pick_pane_check.h"
#include "ui/classic/form_editor.h"

namespace fs = std::filesystem;

namespace {

// Drives the print form, and the export form for long reports, by key presses and by values set on
// the form, then checks the choices offered, the status line and the PDF files left on disk.
// PrintForm tests open a report, bring up the form with form_after and, for a PDF, hand it to
// to_pdf, which returns the written path. LongReportPdf tests export a made-up table of 3000 rows
// and step the application on until its progress screen is gone. The free helpers read the choices
// and fields of a form and count the pages of a file.
std::vector<std::string> texts(const std::vector<Opt>& opts) {
    std::vector<std::string> out;
    for (const Opt& o : opts) out.push_back(o.text);
    return out;
}

// Returns null when the form has no such field, which the tests also use to check whether a field
// is offered at all. The pointer leads into the form's own list, so it must not be kept after the
// form closes.
const FormField* field(FormEditor* f, const std::string& key) {
    for (const FormField& ff : f->fields)
        if (ff.key == key) return &ff;
    return nullptr;
}

// Pages of a PDF file we wrote, by its page objects.
int pdf_pages(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    int n = 0;
    // The search text also matches the page tree node, /Type /Pages, so comparing 12 characters
    // leaves that one out: one tree node and three pages give four matches and a count of 3.
    // Stepping 5 on keeps the search from finding the same match again.
    for (std::size_t at = 0; (at = bytes.find("/Type /Page", at)) != std::string::npos; at += 5)
        n += bytes.compare(at, 12, "/Type /Pages") != 0;
    return n;
}

class PrintForm : public prtest::ReportApp {
public:
    // The form after the keys on the opened report.
    FormEditor* form_after(const std::function<void()>& keys) {
        keys();
        return h.top<FormEditor>();
    }
    // Accepts the form for a PDF; the path from the status line.
    std::string to_pdf(FormEditor* f, const std::string& what) {
        f->values["what"] = what;
        f->values["to"] = prt::kToPdf;
        f->accept();
        h.pump();
        const std::string s = h.status();
        // Without the PDF prefix on the status line the result is an empty path, so callers assert
        // that it is not empty and print the status as the reason.
        return s.rfind("PDF: ", 0) == 0 ? s.substr(5) : std::string();
    }
};

TEST_F(PrintForm, OffersWhatTheReportAndSelectionHold) {
    struct Case {
        const char* name;
        const char* key;
        bool ledger;
        bool select;  // Space on the first line, then Ctrl+P
        std::vector<std::string> whats;
        const char* starts;
        const char* title;
    } cases[] = {
        {"trial balance, no voucher lines", "tb", false, false, {prt::kWhatReport}, prt::kWhatReport,
         "Print: Trial Balance"},
        {"day book, current line", "daybook", false, false,
         {prt::kWhatReport, prt::kWhatCurrentVoucher, prt::kWhatAllVouchers}, prt::kWhatReport, "Print: Day Book"},
        {"day book, a selected line", "daybook", false, true,
         {prt::kWhatReport, prt::kWhatSelected, prt::kWhatSelectedVouchers, prt::kWhatAllVouchers}, prt::kWhatSelected,
         "Print selected: Day Book"},
        {"ledger of one ledger", "ledger", true, false,
         {prt::kWhatReport, prt::kWhatCurrentVoucher, prt::kWhatAllVouchers}, prt::kWhatReport, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.key, 0, 0, c.ledger ? fx.cash : 0);
        FormEditor* f = form_after([&] {
            if (c.select) {
                // Space selects the current line and Ctrl+P prints the selection. The form then
                // starts on the selected lines instead of the whole report, and the selected
                // vouchers take the place of the current one.
                h.type(" ");
                h.ctrl('P');
            } else {
                h.alt('P');
            }
        });
        ASSERT_NE(f, nullptr);
        if (c.title) {
            EXPECT_EQ(f->title(), c.title);
        }
        // The comparison covers the order of the choices as well as their texts.
        EXPECT_EQ(texts(field(f, "what")->list()), c.whats);
        EXPECT_EQ(f->values["what"], c.starts);
        EXPECT_EQ(f->values["to"], prt::kToPrinter);
        EXPECT_EQ(f->values["cfg"], "No");
        // The format is a choice just for the ledger report, so for the others the field must be
        // absent.
        EXPECT_EQ(field(f, "fmt") != nullptr, c.ledger);
        if (c.ledger) {
            EXPECT_EQ(f->values["fmt"], prt::kFormatLedger);
        }
        // The first Escape closes the form and the second the report, so the next case starts from
        // the same screen.
        h.press(plat::VK_ESCAPE);
        h.press(plat::VK_ESCAPE);
    }
}

// In the keyboard mode every list of the print form opens beside the form:
// its title, labels and values show whole and every value box ends left of
// the list pane, at 900 x 600 and at 1024 x 768.
TEST_F(PrintForm, EveryValueStaysInViewBesideEachList) {
    app().classic_mode = true;
    const struct {
        const char* report;
        bool ledger;
        const char* field;
        const char* pane;
    } cases[] = {
        {"daybook", false, "what", "What to print"},
        {"daybook", false, "to", "Print to"},
        {"ledger", true, "fmt", "Format"},
        {"ledger", true, "to", "Print to"},
    };
    for (const auto& [w, hgt] : {std::pair{900, 600}, std::pair{1024, 768}}) {
        h.platform().resize(w, hgt);
        h.pump();
        h.platform().frame().set_trace(true);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.report) + " " + c.field + " at " + std::to_string(w));
            while (h.depth() > 1) app().pop();
            open(c.report, 0, 0, c.ledger ? fx.cash : 0);
            FormEditor* f = form_after([&] { h.alt('P'); });
            ASSERT_NE(f, nullptr);
            f->focus(c.field);
            // The list opens for the focused field, so the form is drawn again after the focus
            // moves and before the drawn frame is examined.
            h.repaint();
            ASSERT_TRUE(f->showing_list());
            const std::vector<std::string> faults = pick_test::beside_pane_faults(h.platform().frame(), *f, c.pane);
            EXPECT_TRUE(faults.empty()) << pick_test::lines(faults);
        }
    }
}

TEST_F(PrintForm, SettingsFirstOpensThePrintSettingsAndPrintsNothing) {
    open("tb");
    FormEditor* f = form_after([&] { h.alt('P'); });
    ASSERT_NE(f, nullptr);
    f->values["cfg"] = "Yes";
    // A PDF is asked for as well, to show that the settings detour wins over the destination.
    f->values["to"] = prt::kToPdf;
    f->accept();
    h.pump();
    EXPECT_EQ(h.top_title(), "Print Settings");
    // The exports folder may be missing or empty. Existence is tested first because is_empty
    // throws on a path that does not exist.
    EXPECT_FALSE(fs::exists(app().exports_dir) && !fs::is_empty(app().exports_dir));
}

TEST_F(PrintForm, PdfOfTheTableTheLedgerAndTheVouchers) {
    // The report table.
    open("tb");
    std::string path = to_pdf(form_after([&] { h.alt('P'); }), prt::kWhatReport);
    ASSERT_FALSE(path.empty()) << h.status();
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(app().exports_dir));
    // Finding the text at position 0 is a test for how the name starts; what follows the dash is
    // left open.
    EXPECT_EQ(fs::path(path).filename().string().rfind("Trial_Balance-", 0), 0u);
    EXPECT_GE(pdf_pages(path), 1);
    // The finished PDF is also handed to the platform to be opened.
    EXPECT_EQ(h.platform().opened().back(), path);
    h.press(plat::VK_ESCAPE);

    // The Ledger Account of the selected lines.
    auto* ledger = open("ledger", 0, 0, fx.cash);
    ASSERT_NE(ledger, nullptr);
    h.type(" ");
    path = to_pdf(form_after([&] { h.ctrl('P'); }), prt::kWhatSelected);
    ASSERT_FALSE(path.empty()) << h.status();
    // The name shows that the Ledger Account was printed and not the report's table.
    EXPECT_EQ(fs::path(path).filename().string().rfind("Ledger_Cash-", 0), 0u);
    h.press(plat::VK_ESCAPE);

    // Every voucher of the day book, each on pages of its own.
    auto* day = open("daybook", 20270601, 20270630);
    ASSERT_NE(day, nullptr);
    std::size_t lines = 0;
    // Only rows linked to a voucher count. That number is expected again at the start of the file
    // name, so three such rows would give 3_vouchers-.
    for (const auto& r : day->table.sections[0].rows) lines += r.link.rfind("voucher:", 0) == 0;
    ASSERT_GE(lines, 2u);
    path = to_pdf(form_after([&] { h.alt('P'); }), prt::kWhatAllVouchers);
    ASSERT_FALSE(path.empty()) << h.status();
    EXPECT_EQ(fs::path(path).filename().string().rfind(std::to_string(lines) + "_vouchers-", 0), 0u);
    // Vouchers do not share a page, so there are at least as many pages as vouchers; a long one
    // may take more.
    EXPECT_GE(pdf_pages(path), static_cast<int>(lines));
}

// A report of thousands of rows is drawn behind the progress screen, a slice
// at a time; stopping it writes nothing.
class LongReportPdf : public prtest::ReportApp {
public:
    // Builds the same table on each call, so a test can draw it a second time and compare. The row
    // count must stay high enough for the progress screen to be still up after the first pump.
    reports::RTable big() {
        reports::RTable t;
        t.title = "Long Day Book";
        reports::RSection s({"Date", "Particulars", "Amount"}, {1, 3, 1}, "llr");
        for (int i = 0; i < 3000; ++i)
            s.rows.push_back(reports::RRow({"1-Apr-27", "Line " + std::to_string(i + 1), "1,000.00"}));
        t.sections.push_back(s);
        return t;
    }
    FormEditor* export_form(const fs::path& folder) {
        prt::export_report(app(), big());
        FormEditor* f = h.top<FormEditor>();
        f->values["fmt"] = "PDF";
        f->values["name"] = "long";
        f->values["dir"] = folder.string();
        f->values["open"] = "No";
        return f;
    }
    void run_out() {
        // The limit on the steps ends the loop even if the progress screen never closes; the
        // checks after it then fail instead of the test hanging.
        for (int i = 0; i < 20000 && h.find<ProgressScreen>(); ++i) h.advance(40);
    }
};

TEST_F(LongReportPdf, RunsBehindTheProgressScreen) {
    const fs::path folder = h.home() / "long";
    export_form(folder)->accept();
    h.pump();
    ASSERT_NE(h.find<ProgressScreen>(), nullptr);
    // While the drawing is under way no file may stand under the final name.
    EXPECT_FALSE(fs::exists(folder / "long.pdf"));
    run_out();
    ASSERT_TRUE(fs::exists(folder / "long.pdf"));
    EXPECT_EQ(h.status(), "Exported: " + (folder / "long.pdf").string());
    // Draws the same table in one go in memory; equal page counts show that working in slices
    // neither loses nor adds a page.
    prt::PdfPage whole;
    prt::draw_report_table(whole, app().books, big());
    EXPECT_EQ(pdf_pages((folder / "long.pdf").string()), static_cast<int>(whole.pages.size()));
}

TEST_F(LongReportPdf, StoppingWritesNothing) {
    const fs::path folder = h.home() / "stopped";
    export_form(folder)->accept();
    h.pump();
    ASSERT_NE(h.find<ProgressScreen>(), nullptr);
    h.press(plat::VK_ESCAPE);
    // Escape alone does not stop the work: it asks first, and y confirms.
    h.type("y");
    run_out();
    // Shows that run_out ended because the screen closed and not because its step limit was
    // reached.
    EXPECT_EQ(h.find<ProgressScreen>(), nullptr);
    EXPECT_FALSE(fs::exists(folder / "long.pdf"));
    EXPECT_EQ(h.status(), "Stopped - no PDF was written");
}

}  // namespace
